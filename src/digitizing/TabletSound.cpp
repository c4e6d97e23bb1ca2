/*
 * Turns a button's sound action into a system alias, the alias into a freedesktop event name, and
 * plays that through libcanberra. Built without the library, the player keeps its interface and
 * does nothing. Unknown values become empty strings on the way, and the player skips those.
 */
#include "digitizing/TabletSound.h"

#ifdef GRAVELON_HAVE_CANBERRA
#include <canberra.h>
#endif

#include <array>
#include <utility>

namespace gv::tablet {

std::string SoundAliasForAction(int soundAction)
{
    static const std::array<const char*, 8> aliases = {
        "", "SystemAsterisk", "SystemQuestion", "SystemHand", "SystemExit", "SystemStart", "SystemExclamation", ".Default",
    };
    // Action 0 is empty by the table; negative numbers and 8 upwards are empty by the range test.
    return soundAction >= 0 && soundAction < static_cast<int>(aliases.size()) ? aliases[soundAction] : "";
}

std::string FreedesktopSoundName(const std::string& alias)
{
    static const std::pair<const char*, const char*> names[] = {
        {"SystemAsterisk", "dialog-information"}, {"SystemQuestion", "dialog-question"},
        {"SystemHand", "dialog-error"},           {"SystemExit", "service-logout"},
        {"SystemStart", "service-login"},         {"SystemExclamation", "dialog-warning"},
        {".Default", "bell"},
    };
    for (const auto& [from, to] : names)
        if (alias == from)
            return to;
    return {};
}

namespace {

class CanberraPlayer final : public SoundPlayer {
public:
    CanberraPlayer()
    {
#ifdef GRAVELON_HAVE_CANBERRA
        if (ca_context_create(&fContext) != CA_SUCCESS)
            fContext = nullptr;
#endif
    }
    ~CanberraPlayer() override
    {
#ifdef GRAVELON_HAVE_CANBERRA
        if (fContext)
            ca_context_destroy(fContext);
#endif
    }
    void PlayAlias(const std::string& alias) override
    {
        const std::string name = FreedesktopSoundName(alias);
#ifdef GRAVELON_HAVE_CANBERRA
        // The property list ends at the null pointer. The result is ignored, so a sound that
        // cannot play goes unnoticed.
        if (fContext && !name.empty())
            ca_context_play(fContext, 0, CA_PROP_EVENT_ID, name.c_str(), nullptr);
#endif
    }
    void PlayFile(const std::string& path) override
    {
#ifdef GRAVELON_HAVE_CANBERRA
        if (fContext && !path.empty())
            ca_context_play(fContext, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
#else
        (void)path;
#endif
    }

private:
#ifdef GRAVELON_HAVE_CANBERRA
    ca_context* fContext = nullptr;
#endif
};

} // namespace

SoundPlayer& SystemSoundPlayer()
{
    // Constructed on the first call and destroyed at program exit; callers share the one context.
    static CanberraPlayer player;
    return player;
}

} // namespace gv::tablet
