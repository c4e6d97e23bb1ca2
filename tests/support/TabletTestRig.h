#pragma once

// What the tablet tests and the window benchmark share: the drivers and the
// server library of the build, loaded by path; the server registered in a
// class registry of the test's own; the simulated driver's packets.

#include "digitizing/TabletSound.h"
#include "document/TQMVMemTable_Dirt.h"
#include "digitizing/tablet_if.h"
#include "platform/automation/Automation.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"
#include "platform/wintab/wintab_sim.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

namespace tablettest {

// The objects of one kind as a document's visit gives them: points per object.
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

// The first elevation of each object a document's visit gives.
inline QList<double> firstElevations(TObjectChangeEvent& event, const std::function<void()>& visit)
{
    QList<double> out;
    const TObjectChangeEvent saved = event;
    event = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle, std::int32_t,
                pElevationArray e, bool, pXYRealArray, std::int32_t, bool, void*) { out << e[0]; };
    visit();
    event = saved;
    return out;
}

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

// Runs act on the modal window of type T once it is up. A window that act
// leaves open (a check failed and returned) is closed, so the test ends.
template <class T>
void whenUp(std::function<void(T*)> act)
{
    QTimer::singleShot(10, qApp, [act] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) {
            whenUp<T>(act);
            return;
        }
        act(w);
        if (w->isVisible())
            QTimer::singleShot(0, w, [w] { w->reject(); });
    });
}

// The simulated puck on the tablet component's open context: each packet
// is waited for until the component took it (a button change starts the
// settle wait, which is run out at once; the wait may also have run out by
// itself, and the component has then passed the packet on).
class SimPuck {
public:
    explicit SimPuck(TQMVTabletInterface& tablet)
        : fTablet(tablet), fSend(symbol<decltype(&wtsim_send_packet)>(GRAVELON_SIM_DRIVER, "wtsim_send_packet"))
    {
        const auto cursor = tablet.OnUpdateCursor;
        tablet.OnUpdateCursor = [this, cursor](const TMyPacket& p, TQMVTabletInterface* t) {
            ++fTaken;
            cursor(p, t);
        };
        const auto button = tablet.OnDigitizerButton;
        tablet.OnDigitizerButton = [this, button](const TMyPacket& p, bool moved, std::int32_t action,
                                                  std::int32_t lastAction, std::int32_t buttonNo,
                                                  TQMVTabletInterface* t) {
            ++fTaken;
            button(p, moved, action, lastAction, buttonNo, t);
        };
        const auto command = tablet.OnTestCommand;
        tablet.OnTestCommand = [this, command](const TMyPacket& p, bool changed, bool& isCommand,
                                               TQMVTabletInterface* t) {
            ++fTaken;
            command(p, changed, isCommand, t);
        };
    }
    // The buttons (bit 0 the first) held at tablet position x, y; false when
    // the tablet component took nothing.
    bool send(std::uint32_t buttons, int x, int y)
    {
        return fSend(1, buttons, x, y, 1) != 0 && settle();
    }
    // A press of the first button at x, y and its release.
    bool tap(int x, int y) { return press(1u, x, y); }
    bool press(std::uint32_t buttons, int x, int y) { return send(buttons, x, y) && send(0, x, y); }

private:
    bool settle()
    {
        const int before = fTaken;
        const QDeadlineTimer bound(5000);
        while (!fTablet.SettleTimerActive() && fTaken == before && !bound.hasExpired())
            QCoreApplication::processEvents();
        if (fTablet.SettleTimerActive())
            fTablet.TimerExpired();
        return fTaken > before;
    }
    TQMVTabletInterface& fTablet;
    decltype(&wtsim_send_packet) fSend;
    int fTaken = 0;
};

// The sounds asked for, in order.
class SoundLog final : public gv::tablet::SoundPlayer {
public:
    void PlayAlias(const std::string& alias) override { played.push_back(alias); }
    void PlayFile(const std::string& path) override { played.push_back("file:" + path); }
    std::vector<std::string> played;
};

} // namespace tablettest
