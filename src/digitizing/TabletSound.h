#pragma once

// The sounds of digitizer buttons and template commands: the system sound
// aliases the button map names, played as freedesktop event sounds, and
// sound files. Silent where there is no sound device.

#include <memory>
#include <string>

namespace gv::tablet {

// The system sound alias of a button's sound action (1 to 7); empty for
// 0, 8 (a sound file) and anything else.
std::string SoundAliasForAction(int soundAction);

// The freedesktop event sound nearest to a system sound alias; empty when
// the alias is unknown.
std::string FreedesktopSoundName(const std::string& alias);

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Both return at once; failures are silent.
    virtual void PlayAlias(const std::string& alias) = 0;
    virtual void PlayFile(const std::string& path) = 0;
};

// The player over libcanberra, made on first use.
SoundPlayer& SystemSoundPlayer();

} // namespace gv::tablet
