// The tablet chain without hardware: a driver, the real server library
// created by its ProgID, the event sink and the tablet component, down to
// digitizer-button events, a registration taken with the puck dialog and
// tablet points turned into drawing points.
#include "digitizing/DrawingRegistration.h"
#include "digitizing/TabletSound.h"
#include "digitizing/dlgDigBase.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"
#include "platform/wintab/wintab_evdev.h"
#include "platform/wintab/wintab_sim.h"
#include "support/TabletTestRig.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <linux/input.h>

#include <dlfcn.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tablettest::symbol;

struct Event {
    TMyPacket packet;
    bool moved;
    int action;
    int lastAction;
    int button;
};

using tablettest::SoundLog;

// Where the packets come from.
class Feeder {
public:
    virtual ~Feeder() = default;
    // A packet in driver counts (1000 per inch, Y up).
    virtual void send(std::uint32_t buttons, int x, int y) = 0;
};

class SimFeeder final : public Feeder {
public:
    SimFeeder() : fSend(symbol<decltype(&wtsim_send_packet)>(GRAVELON_SIM_DRIVER, "wtsim_send_packet")) {}
    void send(std::uint32_t buttons, int x, int y) override
    {
        // The component's context is the driver's first.
        fSend(1, buttons, x, y, 1);
    }

private:
    decltype(&wtsim_send_packet) fSend;
};

// A 10 x 10 inch tablet at 100 counts per millimetre: 2.54 counts per
// driver count, so multiples of 50 come out exact.
class EvdevFeeder final : public Feeder {
public:
    EvdevFeeder()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return;
        fWrite = fds[1];
        WTEVDEV_DEVICE d{};
        std::snprintf(d.name, sizeof d.name, "Recorded Digitizer");
        d.xMax = d.yMax = 25400;
        d.xResolution = d.yResolution = 100;
        d.puck = 1;
        for (std::uint16_t code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
            d.codes[d.nCodes++] = code;
        symbol<decltype(&wtevdev_attach)>(GRAVELON_EVDEV_DRIVER, "wtevdev_attach")(fds[0], &d);
    }
    ~EvdevFeeder() override
    {
        symbol<decltype(&wtevdev_reset)>(GRAVELON_EVDEV_DRIVER, "wtevdev_reset")();
        if (fWrite >= 0)
            ::close(fWrite);
    }
    void send(std::uint32_t buttons, int x, int y) override
    {
        std::vector<input_event> events;
        auto add = [&](unsigned type, unsigned code, int value) {
            input_event e{};
            e.type = static_cast<__u16>(type);
            e.code = static_cast<__u16>(code);
            e.value = value;
            events.push_back(e);
        };
        add(EV_ABS, ABS_X, x * 254 / 100);
        add(EV_ABS, ABS_Y, 25400 - y * 254 / 100);
        const unsigned codes[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};
        for (unsigned bit = 0; bit < 3; ++bit)
            if (((buttons ^ fButtons) >> bit) & 1u)
                add(EV_KEY, codes[bit], (buttons >> bit) & 1u);
        add(EV_SYN, SYN_REPORT, 0);
        fButtons = buttons;
        const auto size = static_cast<ssize_t>(events.size() * sizeof(input_event));
        if (::write(fWrite, events.data(), static_cast<std::size_t>(size)) != size)
            qWarning("short write");
    }

    // The device goes away.
    void unplug()
    {
        ::close(fWrite);
        fWrite = -1;
    }

private:
    int fWrite = -1;
    std::uint32_t fButtons = 0;
};

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TabletChainTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    gv::FakeUserInterface fUi;
    SoundLog fSounds;
    std::unique_ptr<TQMVButtonHandler> fButtons;
    std::unique_ptr<TQMVTabletInterface> fTablet;
    std::vector<Event> fEvents;
    int fProcessed = 0;

    void createTablet()
    {
        fTablet = std::make_unique<TQMVTabletInterface>();
        fTablet->SetSoundPlayer(&fSounds);
        fTablet->SetButtonHandler(fButtons.get());
        fTablet->OnDigitizerButton = [this](const TMyPacket& p, bool moved, int action, int last, int button,
                                            TQMVTabletInterface* sender) {
            fEvents.push_back(Event{p, moved, action, last, button});
            // The window remembers the action, as its dispatch does.
            sender->SetLastButtonAction(action);
        };
        // Every processed packet passes the template's test first.
        fTablet->OnTestCommand = [this](const TMyPacket&, bool, bool&, TQMVTabletInterface*) { ++fProcessed; };
    }

    // Waits until the component has the packet, then lets the settle timer
    // run out at once.
    void settle(int processedBefore)
    {
        QTRY_VERIFY(fTablet->SettleTimerActive() || fProcessed > processedBefore);
        if (fTablet->SettleTimerActive())
            fTablet->TimerExpired();
    }

    void press(Feeder& feeder, int x, int y)
    {
        feeder.send(1, x, y);
        settle(fProcessed);
    }

    void click(Feeder& feeder, int x, int y)
    {
        press(feeder, x, y);
        feeder.send(0, x, y);
        settle(fProcessed);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
    }

    void init()
    {
        fEvents.clear();
        fSounds.played.clear();
        fUi.boxes.clear();
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
        fButtons = std::make_unique<TQMVButtonHandler>();
        fButtons->entry(0) = TButtonInfo{daPoint, 1, {}};
        fButtons->entry(1) = TButtonInfo{daStopDigitizing, 8, "/sounds/stop.wav"};
        fButtons->entry(2) = TButtonInfo{daNewObject, 0, {}};
    }

    void cleanup()
    {
        fTablet.reset();
        fButtons.reset();
    }

    void packetsBecomeDigitizerButtons_data()
    {
        QTest::addColumn<bool>("evdev");
        QTest::newRow("simulated driver") << false;
        QTest::newRow("recorded evdev events") << true;
    }

    void packetsBecomeDigitizerButtons()
    {
        QFETCH(bool, evdev);
        std::unique_ptr<Feeder> feeder;
        if (evdev) {
            qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_EVDEV_DRIVER);
            feeder = std::make_unique<EvdevFeeder>();
        } else {
            feeder = std::make_unique<SimFeeder>();
        }
        createTablet();
        QVERIFY2(fTablet->ServerAvailable(), qPrintable(fTablet->ServerError()));
        QVERIFY(fTablet->LibHandle() != 0);
        QCOMPARE(fTablet->XAxis().axUnits, 1);
        QVERIFY(fTablet->NoTabletReason().isEmpty());
        bool open = false;
        fTablet->OnTabletOpenChange = [&](bool state, TQMVTabletInterface*) { open = state; };
        fTablet->SetResolution(1000);
        fTablet->SetMinimumMove(5);

        // The registration dialog takes the three corners from the puck.
        TdlgRegister_1 dialog;
        dialog.SetINIFile(fDir.filePath("Gravelon.ini"));
        dialog.SetINISection("Register Dialog");
        dialog.SetTabletInterface(fTablet.get());
        dialog.show();
        QVERIFY(open);
        click(*feeder, 1000, 9000);
        // The same spot again is no new point.
        click(*feeder, 1000, 9000);
        QCOMPARE(dialog.State(), 1);
        click(*feeder, 1000, 1000);
        // The last corner closes the dialog while the button is still down;
        // its release reaches no open context.
        press(*feeder, 8000, 1000);
        QCOMPARE(dialog.result(), int(mrOk));
        feeder->send(0, 8000, 1000);
        QVERIFY(!open);
        QVERIFY(!fTablet->TabletOpen());
        QCOMPARE(dialog.fRegisterPoint0, RealPoint(1000, 9000));
        QCOMPARE(dialog.fRegisterPoint2, RealPoint(8000, 1000));

        THeaderInfo header;
        QCOMPARE(gv::tablet::RegisterDrawing(header, dialog.fRegisterPoint0, dialog.fRegisterPoint1, dialog.fRegisterPoint2),
                 gv::tablet::RegisterResult::FirstPositioned);

        // Digitizing: the window's handler is back and gets every press and
        // release; the point comes out in drawing coordinates.
        fEvents.clear();
        fSounds.played.clear();
        fTablet->SetResolution(300);
        header.Origin = RealPoint(300, 300);
        header.Shrink = 1000.0 / 300.0;
        header.DrawingExtent = RealPoint(7001, 8001);
        QCOMPARE(fTablet->OpenTablet(), 0);
        click(*feeder, 4500, 5000);
        QCOMPARE(fEvents.size(), std::size_t(2));
        const Event press = fEvents[0];
        QCOMPARE(press.action, int(daPoint));
        QCOMPARE(press.lastAction, int(daNoAction));
        QCOMPARE(press.button, 0);
        QCOMPARE(press.packet.pkX, 1350);
        QCOMPARE(press.packet.pkY, 1500);
        QCOMPARE(fEvents[1].action, int(daNoAction));
        const TQMVRealPoint drawing =
            gv::tablet::TabletToDrawing(header, RealPoint(press.packet.pkX, press.packet.pkY));
        QCOMPARE(drawing, RealPoint(3500, 8001 - 4000));

        // The second button plays its sound file.
        feeder->send(2, 4600, 5000);
        settle(fProcessed);
        QCOMPARE(fEvents.back().action, int(daStopDigitizing));
        QCOMPARE(fEvents.back().button, 1);
        QCOMPARE(fSounds.played, (std::vector<std::string>{"SystemAsterisk", "file:/sounds/stop.wav"}));
        QCOMPARE(fTablet->CloseTablet(), 0);
        QVERIFY(fUi.boxes.empty());
    }

    void unpluggedTabletTellsTheClient()
    {
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_EVDEV_DRIVER);
        EvdevFeeder feeder;
        createTablet();
        int axisChanges = 0;
        fTablet->OnChangeAxisSettings = [&](TQMVTabletInterface*) { ++axisChanges; };
        QCOMPARE(fTablet->XAxis().axMax, 10000);
        QCOMPARE(fTablet->OpenTablet(), 0);
        QVERIFY(fTablet->TabletOpen());
        feeder.unplug();
        // The context went with the tablet, and the client hears that the
        // tablet is gone: no driver handle, the reason to show.
        QTRY_COMPARE(axisChanges, 1);
        QVERIFY(!fTablet->TabletOpen());
        QCOMPARE(fTablet->LibHandle(), 0u);
        QVERIFY(fTablet->NoTabletConnected());
        QVERIFY2(fTablet->NoTabletReason().contains("Recorded Digitizer was disconnected"),
                 qPrintable(fTablet->NoTabletReason()));
        QVERIFY(fUi.boxes.empty());
    }

    void settleTimerAndStreamMode()
    {
        SimFeeder feeder;
        createTablet();
        fTablet->SetResolution(1000);
        fTablet->SetMinimumMove(10);
        QCOMPARE(fTablet->OpenTablet(), 0);

        // Three changes before the buttons settle: the last one counts.
        feeder.send(1, 100, 100);
        feeder.send(4, 200, 200);
        feeder.send(3, 300, 300);
        drain();
        QVERIFY(fTablet->SettleTimerActive());
        QVERIFY(fEvents.empty());
        fTablet->TimerExpired();
        QCOMPARE(fEvents.size(), std::size_t(1));
        // Two bits: the lower one's button.
        QCOMPARE(fEvents[0].button, 0);
        QCOMPARE(fEvents[0].packet.pkX, 300);

        // Without stream mode, moving with the button held gives nothing.
        feeder.send(3, 900, 900);
        drain();
        QVERIFY(!fTablet->SettleTimerActive());
        QCOMPARE(fEvents.size(), std::size_t(1));

        // Stream mode: point-button packets that moved farther than the
        // threshold arrive at once; exactly the threshold is no movement.
        fTablet->SetAllowTrace(true);
        feeder.send(1, 300, 300);
        drain();
        QCOMPARE(fEvents.size(), std::size_t(2));
        fTablet->setOld(300, 300);
        feeder.send(1, 310, 310);
        feeder.send(1, 321, 300);
        drain();
        QCOMPARE(fEvents.size(), std::size_t(3));
        QVERIFY(fEvents.back().moved);
        QCOMPARE(fEvents.back().packet.pkX, 321);
        // Another button waits for the timer even in stream mode.
        feeder.send(4, 321, 300);
        drain();
        QVERIFY(fTablet->SettleTimerActive());
        fTablet->TimerExpired();
        QCOMPARE(fEvents.back().action, int(daNewObject));
        fTablet->CloseTablet();
    }

    void soundActionsPlayFreedesktopSounds_data()
    {
        QTest::addColumn<int>("soundAction");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("sound");
        QTest::newRow("asterisk") << 1 << "SystemAsterisk" << "dialog-information";
        QTest::newRow("question") << 2 << "SystemQuestion" << "dialog-question";
        QTest::newRow("hand") << 3 << "SystemHand" << "dialog-error";
        QTest::newRow("exit") << 4 << "SystemExit" << "service-logout";
        QTest::newRow("start") << 5 << "SystemStart" << "service-login";
        QTest::newRow("exclamation") << 6 << "SystemExclamation" << "dialog-warning";
        QTest::newRow("default") << 7 << ".Default" << "bell";
        QTest::newRow("none") << 0 << "" << "";
        QTest::newRow("file") << 8 << "" << "";
    }

    void soundActionsPlayFreedesktopSounds()
    {
        QFETCH(int, soundAction);
        QFETCH(QString, alias);
        QFETCH(QString, sound);
        QCOMPARE(QString::fromStdString(gv::tablet::SoundAliasForAction(soundAction)), alias);
        QCOMPARE(QString::fromStdString(gv::tablet::FreedesktopSoundName(alias.toStdString())), sound);
        // Without a sound device playing is silent and returns.
        gv::tablet::SystemSoundPlayer().PlayAlias(alias.toStdString());
    }

    void unregisteredServerIsNoTabletDriver()
    {
        qputenv("HOLLENBRAK_CLASSES", fDir.filePath("empty-classes.ini").toUtf8());
        createTablet();
        QVERIFY(!fTablet->ServerAvailable());
        QCOMPARE(fTablet->LibHandle(), 0u);
        QVERIFY2(fTablet->NoTabletReason().contains("not registered"), qPrintable(fTablet->NoTabletReason()));
        QCOMPARE(fTablet->OpenTablet(), -9);
        QVERIFY(!fTablet->VirtualTablet());
        QCOMPARE(fTablet->DvcName(), QString());
        QVERIFY(fUi.boxes.empty());
    }

    void unregisteredServerIsFoundBesideTheProgram()
    {
        qputenv("HOLLENBRAK_CLASSES", fDir.filePath("empty-classes.ini").toUtf8());
        TQMVTabletInterface::SetServerFallbackLibraries({fDir.filePath("missing/libhollenbrak_wintab.so").toStdString(),
                                                         GRAVELON_TABLET_SERVER});
        createTablet();
        TQMVTabletInterface::SetServerFallbackLibraries({});
        QVERIFY(fTablet->ServerAvailable());
        QVERIFY(fTablet->LibHandle() != 0);
        QCOMPARE(fTablet->DvcName(), QString("Simulated Digitizer"));
    }

    void negativeResultsAreShownAsWintabError()
    {
        symbol<decltype(&wtsim_set_faults)>(GRAVELON_SIM_DRIVER, "wtsim_set_faults")(WTSIM_OPEN_FAILS);
        createTablet();
        QCOMPARE(fTablet->OpenTablet(), -6);
        QCOMPARE(fUi.boxes.size(), std::size_t(1));
        QCOMPARE(fUi.boxes[0].title, std::string("Wintab Error"));
        QCOMPARE(fUi.boxes[0].text, std::string("Error -6 detected:\nWTOpen failed."));
        QCOMPARE(fTablet->ButtonName(0, -1), QString());
    }

    void noTabletGivesTheDriversReason()
    {
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_EVDEV_DRIVER);
        qputenv("HOLLENBRAK_EVDEV_DEVICE", "/nonexistent/event3");
        symbol<decltype(&wtevdev_reset)>(GRAVELON_EVDEV_DRIVER, "wtevdev_reset")();
        createTablet();
        qunsetenv("HOLLENBRAK_EVDEV_DEVICE");
        QVERIFY(fTablet->ServerAvailable());
        QCOMPARE(fTablet->LibHandle(), 0u);
        QVERIFY2(fTablet->NoTabletReason().contains("/nonexistent/event3"), qPrintable(fTablet->NoTabletReason()));
    }

    // A driver library without the entry points: the loader's words reach
    // the user, not a bare "The operation failed.", whether the server is
    // registered or found beside the program.
    void driverWithoutEntryPointsIsNamed_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("registered server") << true;
        QTest::newRow("server beside the program") << false;
    }
    void driverWithoutEntryPointsIsNamed()
    {
        QFETCH(bool, registered);
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_TABLET_SERVER);
        if (!registered) {
            qputenv("HOLLENBRAK_CLASSES", fDir.filePath("empty-classes.ini").toUtf8());
            TQMVTabletInterface::SetServerFallbackLibraries({GRAVELON_TABLET_SERVER});
        }
        createTablet();
        TQMVTabletInterface::SetServerFallbackLibraries({});
        QVERIFY(!fTablet->ServerAvailable());
        const QString reason = fTablet->NoTabletReason();
        QVERIFY2(reason.contains("Error finding entry WTInfo"), qPrintable(reason));
        QVERIFY2(!reason.contains("The operation failed"), qPrintable(reason));
        QVERIFY2(!reason.contains("not registered"), qPrintable(reason));
    }

    // A FIFO named as the driver is refused at once; loading it would wait for
    // a writer for ever.
    void fifoAsDriverIsRefused()
    {
        const QByteArray fifo = fDir.filePath("libwintab32.so.1").toLocal8Bit();
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", fifo);
        createTablet();
        QCOMPARE(fTablet->LibHandle(), 0u);
        const QString reason = fTablet->NoTabletReason();
        QVERIFY2(reason.contains(fifo) && reason.contains("not a regular file"), qPrintable(reason));
        ::unlink(fifo.constData());
    }
};

QTEST_MAIN(TabletChainTest)
#include "tst_tablet_if.moc"
