#pragma once

// What the tablet tests share: the drivers and the server library of the
// build, loaded by path; the server registered in a class registry of the
// test's own; the simulated driver's packets.

#include "digitizing/TabletSound.h"
#include "document/TQMVMemTable_Dirt.h"
#include "digitizing/tablet_if.h"
#include "platform/automation/Automation.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"
#include "platform/wintab/wintab_sim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

namespace tablettest {

template <class Fn>
Fn symbol(const char* library, const char* name)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

// Messages go to the test's user interface, and the server is found only
// through the test's registry, never beside the test program.
inline void isolate(gv::IUserInterface& ui)
{
    gv::setUserInterface(&ui);
    TQMVTabletInterface::SetServerFallbackLibraries({});
}

// The simulated driver, its device back at the defaults, and the server
// registered in the given class registry file.
inline bool useSimulatedTablet(const QString& classesFile)
{
    qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_SIM_DRIVER);
    qputenv("HOLLENBRAK_CLASSES", classesFile.toUtf8());
    symbol<decltype(&wtsim_reset)>(GRAVELON_SIM_DRIVER, "wtsim_reset")();
    return symbol<gv::DllRegisterFn>(GRAVELON_TABLET_SERVER, "DllRegisterServer")() == gv::status::Ok;
}

// Puts a picture of the window where GRAVELON_SCREENSHOT_DIR says, for a
// person to look at (scripts/tablet-screenshots.sh).
inline void screenshot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("GRAVELON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Children added while the window shows appear with the next events.
    QCoreApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// The sounds asked for, in order.
class SoundLog final : public gv::tablet::SoundPlayer {
public:
    void PlayAlias(const std::string& alias) override { played.push_back(alias); }
    void PlayFile(const std::string& path) override { played.push_back("file:" + path); }
    std::vector<std::string> played;
};

// The objects of one kind as the document's visit gives them: points per object.
inline std::vector<std::vector<TQMVRealPoint>> objects(TObjectChangeEvent& event, const std::function<void()>& visit)
{
    std::vector<std::vector<TQMVRealPoint>> out;
    const TObjectChangeEvent saved = event;
    event = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle, std::int32_t,
                pElevationArray, bool, pXYRealArray pts, std::int32_t count, bool, void*) {
        out.emplace_back(pts, pts + count);
    };
    visit();
    event = saved;
    return out;
}

} // namespace tablettest
