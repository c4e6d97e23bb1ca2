/*
 * Runs the tablet interface against a simulated Wintab driver and checks its return codes, events,
 * counters and texts. A test first puts the simulator into some state through the wtsim_ calls,
 * then takes a tablet object through Initialize, OpenContext and CloseTabletContext. Packets and
 * messages from the simulator wait in the Qt event queue, so a test has to run that queue before
 * it can see their effect. The simulator's state is shared by the whole process and is reset
 * before the next test function starts.
 */
#include "platform/wintab/wintab_sim.h"
#include "tabletserver/tablet_if_x.h"

#include <QCoreApplication>
#include <QtTest>

#include <limits>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// dladdr looks up which loaded object holds the address of wtsim_reset, which gives the path of
// the simulator already in this process. Loading that same path yields the same copy, so the
// wtsim_ calls act on the driver the interface talks to. The zeroed info leaves a null name, and
// so an empty path, if the lookup fails.
QByteArray simulatedDriverPath()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&wtsim_reset), &info);
    return QByteArray(info.dli_fname);
}

// Keeps the event ids in the order they came and, for event 1, the packet values. As the tests
// show, 1 is a packet, 2 an opened context, 3 a closed one and 4 an axis change.
struct Recorder {
    std::vector<int> events;
    std::vector<TMyPacket> packets;
    // Has to run before Initialize if the test wants to see event 4, which Initialize can raise
    // itself. It replaces a handler set earlier.
    void attach(TQMVTabletInterface_X& tablet)
    {
        tablet.OnWintabEvent = [this](std::int32_t id, TQMVTabletInterface_X* sender) {
            events.push_back(id);
            // The getters are read while the event is being handled, so the values stored are
            // those the sender holds for this very packet.
            if (id == 1)
                packets.push_back(TMyPacket{static_cast<std::uint32_t>(sender->GetPacketButtons()),
                                            sender->GetPacketX(), sender->GetPacketY()});
        };
    }
};

// OpenContext is called only after Initialize answered 0. Both must give exactly 0, so an open
// that answers -7 counts as a failure here although it leaves a context open.
bool initializeAndOpen(TQMVTabletInterface_X& tablet)
{
    return tablet.Initialize() == 0 && tablet.OpenContext(true) == 0;
}

// Handles what is pending and returns without waiting for more. Tests that depend on a timer use
// the QTRY macros instead, which keep the event loop running until the condition holds or time
// runs out.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TabletServerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, so settings such as faults, device names and
    // the library path do not leak into the next one. It does not run between the blocks inside
    // one function; those call wtsim_reset themselves.
    void init()
    {
        wtsim_reset();
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", simulatedDriverPath());
    }

    void missingLibraryAnswersNotLoaded()
    {
        // The variable must be changed before Initialize, which reads the library path from the
        // surroundings; init() puts the simulator's path back for the next test.
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", "/nonexistent/libwintab32.so.1");
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), -9);
        QCOMPARE(tablet.LibHandle(), TWintabLibrary(0));
        QCOMPARE(tablet.OpenContext(true), -9);
        // OpenTablet answers 0 here just as it does with an open context, so its result does not
        // tell whether anything was opened.
        QCOMPARE(tablet.OpenTablet(), 0);
        QCOMPARE(tablet.ReOpenTablet(), -9);
        QCOMPARE(tablet.CloseTabletContext(), -9);
        QCOMPARE(tablet.GetNumCursors(), -9);
        QCOMPARE(tablet.Get_NumButtons(0), -9);
        QCOMPARE(tablet.GetPacketX(), -9);
        QCOMPARE(tablet.GetXAxisRes(), std::int64_t(-9));
        QCOMPARE(tablet.GetDvcName(), std::string());
        QCOMPARE(tablet.GetPointer(), std::string());
        // Unlike the calls above, which turn a missing library into -9 or an empty string, this
        // one lets the exception through to the caller.
        try {
            tablet.GetWintabOptions();
            QFAIL("options asked without a library");
        } catch (const ELibException& e) {
            QCOMPARE(std::string(e.what()), std::string("WTInfo - Library (WINTAB32.DLL) not loaded"));
        }
    }

    // The library loads but reports no device, so the answer is -1 instead of -9. The handle is 0
    // afterwards all the same, because the interface does not keep a library without a tablet.
    void emptyDeviceNameMeansNoTablet()
    {
        wtsim_set_device_name("");
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), -1);
        QVERIFY(tablet.NoTabletConnected());
        QCOMPARE(tablet.LibHandle(), TWintabLibrary(0));
        QCOMPARE(tablet.OpenTablet(), 0);
        QCOMPARE(wtsim_open_count(), 0);
    }

    // Qt Test pairs this table with errorMessages() by name and runs that function once for each
    // row. Zero and the positive codes read as success, among them the 3 that OpenContext gives
    // when a context is already open; the unknown code -10 gives an empty text.
    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Success";
        QTest::newRow("3") << 3 << "Success";
        QTest::newRow("7") << 7 << "Success";
        QTest::newRow("-1") << -1 << "No tablet connected.";
        QTest::newRow("-4") << -4 << "WTInfo (default context) failed.";
        QTest::newRow("-5") << -5 << "Open failed - no tablet connected.";
        QTest::newRow("-6") << -6 << "WTOpen failed.";
        QTest::newRow("-7") << -7 << "Invalid axis information..";
        QTest::newRow("-8") << -8 << "WTClose failed.";
        QTest::newRow("-9") << -9 << "Wintab not loaded.";
        QTest::newRow("-10") << -10 << "";
    }
    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(TQMVTabletInterface_X::Get_ErrorMessage(code)), text);
    }

    void openAndCloseContext()
    {
        TQMVTabletInterface_X tablet;
        Recorder rec;
        rec.attach(tablet);
        QCOMPARE(tablet.Initialize(), 0);
        // The axis resolution is a 16.16 fixed-point number, so the driver's 1000 << 16 divided by
        // 65536 gives 1000.0. It is known after Initialize, before any context is open.
        QCOMPARE(tablet.XRes(), 1000.0);
        QCOMPARE(tablet.OpenContext(true), 0);
        QVERIFY(tablet.TabletOpen());
        QVERIFY(wtsim_is_open(tablet.Context()));
        // Reads the context back from the driver, so the checks cover what the driver really
        // received and not the interface's own copy.
        LOGCONTEXTA record{};
        QVERIFY(WTGet(tablet.LibHandle(), tablet.Context(), &record));
        QCOMPARE(record.lcOptions, WTUINT(CXO_MESSAGES));
        QCOMPARE(record.lcMsgBase, WTUINT(0x500));
        QCOMPARE(record.lcPktRate, WTUINT(100));
        QCOMPARE(record.lcPktData, WTPKT(0x1C0));
        QCOMPARE(record.lcPktMode, WTPKT(0));
        // The move mask is the packet data mask without one bit: 0x1C0 - 0x40 = 0x180.
        QCOMPARE(record.lcMoveMask, WTPKT(0x180));
        QCOMPARE(record.lcBtnDnMask, 0xFFFFFFFFu);
        QCOMPARE(record.lcBtnUpMask, 0xFFFFFFFFu);
        QCOMPARE(tablet.GetCtxName(), std::string("Default Digitizing"));

        // With a context open, a further OpenContext answers 3 whatever its argument. The driver
        // still counts one context, and the event list below holds a single 2 and a single 3, so
        // neither these calls nor ReOpenTablet close and open it again.
        QCOMPARE(tablet.OpenContext(true), 3);
        QCOMPARE(tablet.OpenContext(false), 3);
        QCOMPARE(tablet.ReOpenTablet(), 0);
        QCOMPARE(tablet.OpenTablet(), 0);
        QCOMPARE(wtsim_open_count(), 1);

        QCOMPARE(tablet.CloseTabletContext(), 0);
        QVERIFY(!tablet.TabletOpen());
        QCOMPARE(wtsim_open_count(), 0);
        // Closing when nothing is open is a success as long as the library is loaded; without the
        // library the same call answers -9.
        QCOMPARE(tablet.CloseTabletContext(), 0);
        QCOMPARE(tablet.GetCtxName(), std::string());
        QCOMPARE(rec.events, (std::vector<int>{2, 3}));

        QCOMPARE(tablet.enableTablet(true), 0);
        // A close the driver refuses gives -8 and leaves the tablet marked as open, so the caller
        // can try again. The fault has to be cleared before enableTablet(false) can do so.
        wtsim_set_faults(WTSIM_CLOSE_FAILS);
        QCOMPARE(tablet.CloseTabletContext(), -8);
        QVERIFY(tablet.TabletOpen());
        wtsim_set_faults(0);
        QCOMPARE(tablet.enableTablet(false), 0);
        QCOMPARE(wtsim_open_count(), 0);
    }

    void openFailures()
    {
        {
            TQMVTabletInterface_X tablet;
            QCOMPARE(tablet.Initialize(), 0);
            wtsim_set_faults(WTSIM_OPEN_FAILS);
            QCOMPARE(tablet.OpenContext(true), -6);
            QVERIFY(!tablet.TabletOpen());
            wtsim_set_faults(0);
            // The name is emptied after a successful Initialize, so the -5 shows that OpenContext
            // checks for the tablet again instead of relying on the earlier answer.
            wtsim_set_device_name("");
            QCOMPARE(tablet.OpenContext(true), -5);
            QCOMPARE(wtsim_open_count(), 0);
        }
        // The block above has already destroyed its tablet, so the reset does not pull a context
        // away from a living object.
        wtsim_reset();
        {
            // Without the default context nothing is opened at all.
            wtsim_set_faults(WTSIM_NO_DEFCONTEXT);
            TQMVTabletInterface_X tablet;
            QCOMPARE(tablet.Initialize(), -4);
            QCOMPARE(tablet.OpenContext(true), -6);
            QCOMPARE(wtsim_open_count(), 0);
        }
    }

    void unusableAxes()
    {
        const AXIS bad{0, 1000, TU_NONE, 1000u << 16};
        {
            wtsim_set_axes(&bad, nullptr);
            TQMVTabletInterface_X tablet;
            Recorder rec;
            rec.attach(tablet);
            // An axis without units does not make Initialize fail. It is reported through event 4,
            // which a start with usable axes does not raise.
            QCOMPARE(tablet.Initialize(), 0);
            QCOMPARE(rec.events, std::vector<int>{4});
        }
        wtsim_reset();
        {
            TQMVTabletInterface_X tablet;
            QCOMPARE(tablet.Initialize(), 0);
            const AXIS coarse{0, 1000, TU_CENTIMETERS, 0x8000}; // 0.5 counts per unit
            // Changed after Initialize, so the new resolution can only come from a fresh read
            // during OpenContext. 0x8000 / 0x10000 gives the 0.5 checked below.
            wtsim_set_axes(nullptr, &coarse);
            QCOMPARE(tablet.OpenContext(true), -7);
            // -7 is unlike the other open errors: the context exists in spite of it, and the
            // caller still has to close it.
            QVERIFY(tablet.TabletOpen());
            QCOMPARE(tablet.YRes(), 0.5);
            QCOMPARE(tablet.CloseTabletContext(), 0);
        }
    }

    void namedContextReplacesOthersOfThatName()
    {
        const HCTX same = wtsim_open_foreign("Earthwork digitizer");
        const HCTX other = wtsim_open_foreign("Another program");
        const HCTX unnamed = wtsim_open_foreign("");
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        tablet.SetCtxName("Earthwork digitizer");
        QCOMPARE(tablet.OpenContext(true), 0);
        // The driver may give the closed context's handle to the new one. An open handle equal to
        // the tablet's own is therefore accepted as proof that the old context went.
        QVERIFY(!wtsim_is_open(same) || tablet.Context() == same);
        QVERIFY(wtsim_is_open(other));
        QVERIFY(wtsim_is_open(unnamed));
        QCOMPARE(tablet.GetCtxName(), std::string("Earthwork digitizer"));
        QCOMPARE(tablet.CloseTabletContext(), 0);

        // A Wintab context name has room for 40 characters with its terminator, so 39 of the 60
        // remain.
        tablet.SetCtxName(std::string(60, 'n'));
        QCOMPARE(tablet.OpenContext(true), 0);
        QCOMPARE(tablet.GetCtxName(), std::string(39, 'n'));
        QCOMPARE(tablet.CloseTabletContext(), 0);
        // Reopening with the long name closes nothing but its own kind.
        QCOMPARE(tablet.OpenContext(true), 0);
        // The three are the two foreign contexts with other names and the tablet's own. The one
        // that shared the first name was closed by the first open.
        QCOMPARE(wtsim_open_count(), 3);
    }

    void contextAreaOnlyWhenAllFourSet()
    {
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        tablet.SetCtxOriginX(100);
        tablet.SetCtxOriginY(200);
        tablet.SetCtxExtentX(3000);
        QCOMPARE(tablet.OpenContext(true), 0);
        // Three of the four values are set, yet the origin stays 0 and not 100: an incomplete area
        // is ignored as a whole.
        QCOMPARE(tablet.TabletContext().lcInOrgX, 0);
        QCOMPARE(tablet.CloseTabletContext(), 0);
        tablet.SetCtxExtentY(4000);
        // The three values set before the first open are still remembered, so adding the fourth
        // completes the area. It then applies to the input and the output side of the context
        // alike.
        QCOMPARE(tablet.OpenContext(true), 0);
        LOGCONTEXTA record{};
        QVERIFY(WTGet(tablet.LibHandle(), tablet.Context(), &record));
        QCOMPARE(record.lcInOrgX, 100);
        QCOMPARE(record.lcOutOrgY, 200);
        QCOMPARE(record.lcInExtX, 3000);
        QCOMPARE(record.lcOutExtY, 4000);
        QCOMPARE(tablet.CloseTabletContext(), 0);
    }

    void newestPacketFromAnotherThread()
    {
        TQMVTabletInterface_X tablet;
        Recorder rec;
        rec.attach(tablet);
        QVERIFY(initializeAndOpen(tablet));
        rec.events.clear();
        const HCTX ctx = tablet.Context();
        std::thread driver([ctx] {
            wtsim_send_packet(ctx, 1, 10, 20, 1);
            wtsim_send_packet(ctx, 2, 11, 21, 1);
            wtsim_send_packet(ctx, 4, 12, 22, 1);
        });
        // Joining before the queue is run makes sure all three packets are waiting when the first
        // message is handled. Otherwise some could be delivered one by one and the counts below
        // would vary.
        driver.join();
        drainEvents();
        // Three messages lead to one event, which carries the values of the last packet (4, 12,
        // 22), and the driver's queue ends up empty.
        QCOMPARE(rec.packets.size(), std::size_t(1));
        QCOMPARE(rec.packets[0].pkButtons, 4u);
        QCOMPARE(rec.packets[0].pkX, 12);
        QCOMPARE(rec.packets[0].pkY, 22);
        QCOMPARE(tablet.LastPacket().pkX, 12);
        QCOMPARE(tablet.GetPacketY(), 22);
        // Counts all three packets found waiting, including the one that was delivered, not just
        // the two skipped.
        QCOMPARE(tablet.MissedPackets(), 3);
        QCOMPARE(tablet.GetPacketErrors(), 2); // the messages of the skipped packets
        QCOMPARE(wtsim_queued(ctx), 0);

        // A single packet is delivered as it is.
        wtsim_send_packet(ctx, 0, 5, 6, 1);
        drainEvents();
        QCOMPARE(rec.packets.size(), std::size_t(2));
        QCOMPARE(rec.packets[1].pkX, 5);

        // A failing read drops the message.
        wtsim_set_faults(WTSIM_PACKET_FAILS);
        wtsim_send_packet(ctx, 0, 7, 8, 1);
        drainEvents();
        QCOMPARE(rec.packets.size(), std::size_t(2));
        // The two errors from before plus this failed read make 3; no event is raised for it.
        QCOMPARE(tablet.GetPacketErrors(), 3);
        wtsim_set_faults(0);

        // Reopening resets the counters.
        QCOMPARE(tablet.CloseTabletContext(), 0);
        QCOMPARE(tablet.OpenContext(true), 0);
        QCOMPARE(tablet.MissedPackets(), 0);
        QCOMPARE(tablet.GetPacketErrors(), 0);
    }

    void fullQueueLosesNewPackets()
    {
        wtsim_set_queue_size(2);
        TQMVTabletInterface_X tablet;
        QVERIFY(initializeAndOpen(tablet));
        QVERIFY(wtsim_send_packet(tablet.Context(), 0, 1, 1, 0) != 0);
        QVERIFY(wtsim_send_packet(tablet.Context(), 0, 2, 2, 0) != 0);
        // With room for two, the third packet is refused with 0 and counted as an overflow; the
        // two already waiting stay.
        QCOMPARE(wtsim_send_packet(tablet.Context(), 0, 3, 3, 0), WTUINT(0));
        QCOMPARE(wtsim_overflows(), 1);
        // The packets were sent with 0 as last argument, so the test posts the message itself.
        // That one message brings the newest packet still queued, 2, and not the lost 3.
        wtsim_post_message(tablet.Context(), 1);
        drainEvents();
        QCOMPARE(tablet.LastPacket().pkX, 2);
    }

    void packetDuringPacketEventIsDropped()
    {
        TQMVTabletInterface_X tablet;
        QVERIFY(initializeAndOpen(tablet));
        const HCTX ctx = tablet.Context();
        int delivered = 0;
        tablet.OnWintabEvent = [&](std::int32_t id, TQMVTabletInterface_X*) {
            if (id != 1)
                return;
            ++delivered;
            // Only the first delivery sends another packet; without this check a nested delivery
            // would send yet another and never end.
            if (delivered == 1) {
                // A handler that pumps messages, as a modal box does.
                wtsim_send_packet(ctx, 0, 99, 99, 1);
                drainEvents();
            }
        };
        wtsim_send_packet(ctx, 0, 1, 1, 1);
        drainEvents();
        QCOMPARE(delivered, 1);
        QCOMPARE(tablet.PacketBusyErrors(), 1);
        // The dropped packet with 99 does not overwrite the one still being handled.
        QCOMPARE(tablet.LastPacket().pkX, 1);

        // A failing handler leaves the object ready for the next packet.
        std::string caught;
        // An exception from the event handler ends up here instead of leaving through the Qt event
        // loop. The next packet is delivered again, taking the count from 1 to 2, so the busy
        // state is lifted on this path too.
        tablet.OnApplicationException = [&](const std::exception& e) { caught = e.what(); };
        tablet.OnWintabEvent = [](std::int32_t id, TQMVTabletInterface_X*) {
            if (id == 1)
                throw std::runtime_error("handler failed");
        };
        wtsim_send_packet(ctx, 0, 2, 2, 1);
        drainEvents();
        QCOMPARE(caught, std::string("handler failed"));
        tablet.OnWintabEvent = [&](std::int32_t id, TQMVTabletInterface_X*) { delivered += id == 1; };
        wtsim_send_packet(ctx, 0, 3, 3, 1);
        drainEvents();
        QCOMPARE(delivered, 2);
        QCOMPARE(tablet.PacketBusyErrors(), 1);
    }

    // A count a client set to the largest int stays there when one more
    // packet is dropped.
    void droppedPacketCountStopsAtTheLargestInt()
    {
        TQMVTabletInterface_X tablet;
        QVERIFY(initializeAndOpen(tablet));
        const HCTX ctx = tablet.Context();
        // Adding one to the largest int would be a signed overflow, which C++ leaves undefined, so
        // the count has to stop before that.
        tablet.SetPacketBusyErrors(std::numeric_limits<int>::max());
        bool nested = false;
        tablet.OnWintabEvent = [&](std::int32_t id, TQMVTabletInterface_X*) {
            if (id != 1 || nested)
                return;
            nested = true;
            wtsim_send_packet(ctx, 0, 99, 99, 1);
            drainEvents();
        };
        wtsim_send_packet(ctx, 0, 1, 1, 1);
        drainEvents();
        // Without this check the test would also pass if no packet event had come at all, since
        // the count would simply be untouched.
        QVERIFY(nested);
        QCOMPARE(tablet.PacketBusyErrors(), std::numeric_limits<int>::max());
    }

    void messagesOfAClosedContextAreIgnored()
    {
        TQMVTabletInterface_X tablet;
        Recorder rec;
        rec.attach(tablet);
        QVERIFY(initializeAndOpen(tablet));
        wtsim_send_packet(tablet.Context(), 0, 1, 1, 1);
        QCOMPARE(tablet.CloseTabletContext(), 0);
        drainEvents();
        QVERIFY(rec.packets.empty());
        // The late message is ignored rather than counted. An error is counted only while the
        // context is still the tablet's own, as serverOutlivesDriver() shows.
        QCOMPARE(tablet.GetPacketErrors(), 0);
    }

    void driverOutlivesServer()
    {
        HCTX ctx = 0;
        {
            auto tablet = std::make_unique<TQMVTabletInterface_X>();
            QCOMPARE(tablet->Initialize(), 0);
            QCOMPARE(tablet->OpenContext(true), 0);
            ctx = tablet->Context();
            wtsim_send_packet(ctx, 0, 1, 1, 1); // pending when the window goes
            wtsim_set_faults(WTSIM_CLOSE_FAILS); // the driver keeps the context
        }
        QVERIFY(wtsim_is_open(ctx));
        // The tablet object is gone but its context lives on in the driver, which keeps sending
        // from another thread. Neither these messages nor the one left pending may reach the
        // destroyed object.
        std::thread driver([ctx] {
            for (int i = 0; i < 20; ++i) {
                wtsim_send_packet(ctx, 0, i, i, 1);
                wtsim_post_message(ctx, 1);
            }
        });
        driver.join();
        drainEvents();
        wtsim_set_faults(0);
        wtsim_reset(); // releases the last reference
        QCOMPARE(wtsim_open_count(), 0);
    }

    void serverClosesItsContextWhenDestroyed()
    {
        {
            TQMVTabletInterface_X tablet;
            QCOMPARE(tablet.Initialize(), 0);
            QCOMPARE(tablet.OpenContext(true), 0);
        }
        QCOMPARE(wtsim_open_count(), 0);
    }

    // The tablet still believes its context is open when the driver stops. The pending message
    // then fails to read and counts as one error, and the close answers -8.
    void serverOutlivesDriver()
    {
        TQMVTabletInterface_X tablet;
        Recorder rec;
        rec.attach(tablet);
        QVERIFY(initializeAndOpen(tablet));
        wtsim_send_packet(tablet.Context(), 0, 1, 1, 1);
        wtsim_shutdown();
        drainEvents();
        QVERIFY(rec.packets.empty());
        QCOMPARE(tablet.GetPacketErrors(), 1);
        QCOMPARE(tablet.CloseTabletContext(), -8);
    }

    // A tablet plugged in after the server started is found by the
    // presence timer; one unplugged while open closes the context with it;
    // plugged in again it is found again. Each change is an axis change.
    void tabletComesAndGoes()
    {
        wtsim_set_device_name("");
        TQMVTabletInterface_X tablet;
        Recorder rec;
        rec.attach(tablet);
        QCOMPARE(tablet.Initialize(), -1);
        QVERIFY(tablet.NoTabletConnected());
        QCOMPARE(tablet.LibHandle(), TWintabLibrary(0));

        wtsim_set_device_name("Late Tablet");
        // The presence timer fires only while the event loop runs, which this macro sees to. Three
        // intervals leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(tablet.LibHandle() != 0, 3 * TQMVTabletInterface_X::PresenceInterval);
        QCOMPARE(rec.events, std::vector<int>{4});
        QVERIFY(!tablet.NoTabletConnected());
        QCOMPARE(tablet.GetDvcName(), std::string("Late Tablet"));
        QCOMPARE(tablet.GetXAxisMax(), 24000);
        QCOMPARE(tablet.OpenContext(true), 0);

        // Unplugged: the driver tells the open context.
        const HCTX lost = tablet.Context();
        wtsim_set_device_name("");
        wtsim_info_changed();
        QTRY_COMPARE(tablet.LibHandle(), TWintabLibrary(0));
        // The first 4 and the 2 come from finding and opening the tablet. On loss the context is
        // closed first (3), and the axis change (4) follows.
        QCOMPARE(rec.events, (std::vector<int>{4, 2, 3, 4}));
        QVERIFY(!tablet.TabletOpen());
        QCOMPARE(tablet.Context(), HCTX(0));
        QVERIFY(!wtsim_is_open(lost));
        QVERIFY(tablet.NoTabletConnected());
        QCOMPARE(tablet.OpenTablet(), 0);
        QCOMPARE(tablet.CloseTabletContext(), -9);

        // Another tablet in its place while nothing is open.
        wtsim_set_device_name("Second Tablet");
        QTRY_VERIFY_WITH_TIMEOUT(tablet.LibHandle() != 0, 3 * TQMVTabletInterface_X::PresenceInterval);
        QCOMPARE(tablet.GetDvcName(), std::string("Second Tablet"));
        wtsim_set_device_name("Third Tablet");
        // No context is open and no change is announced to one, so the timer alone has to notice
        // that the device name differs. Each of the two tablets adds one 4 to the list.
        QTRY_COMPARE_WITH_TIMEOUT(tablet.GetDvcName(), std::string("Third Tablet"),
                                  3 * TQMVTabletInterface_X::PresenceInterval);
        QCOMPARE(rec.events, (std::vector<int>{4, 2, 3, 4, 4, 4}));
        QCOMPARE(tablet.OpenContext(true), 0);
        QCOMPARE(tablet.CloseTabletContext(), 0);
    }

    void deviceQueries()
    {
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        QCOMPARE(tablet.GetDvcName(), std::string("Simulated Digitizer"));
        QCOMPARE(tablet.GetNumCursors(), 2);
        QCOMPARE(tablet.GetFirstCursor(), 0);
        // This is the device's own rate; the context the interface opens asks for 100, as
        // openAndCloseContext() checks.
        QCOMPARE(tablet.GetPacketRate(), 125);
        QCOMPARE(tablet.GetWintabContexts(), 254);
        QCOMPARE(tablet.GetWintabID(), std::string("Simulated tablet driver 1.0"));
        QCOMPARE(tablet.GetWintabOptions(), std::string("System, Pen, Messages, Margin, Margin Inside"));
        QCOMPARE(tablet.GetWintabSpecVersion(), std::string("1.01"));
        QCOMPARE(tablet.GetWintabVersion(), std::string("1.02"));
        QCOMPARE(tablet.GetVirtualTablet(), 0);
        QCOMPARE(tablet.GetXAxisMin(), 0);
        QCOMPARE(tablet.GetXAxisMax(), 24000);
        QCOMPARE(tablet.GetYAxisMax(), 18000);
        QCOMPARE(tablet.GetXAxisUnits(), 1);
        // The raw fixed-point value, 65536000, where XRes() gives the same resolution as 1000.0.
        QCOMPARE(tablet.GetXAxisRes(), std::int64_t(1000) << 16);
        QCOMPARE(tablet.GetYAxisRes(), std::int64_t(1000) << 16);

        QCOMPARE(tablet.Get_CursorName(0), std::string("Pressure Stylus"));
        QCOMPARE(tablet.Get_CursorActive(0), 0);
        QCOMPARE(tablet.Get_CursorActive(1), 1);
        QCOMPARE(tablet.Get_NumButtons(1), 16);
        QCOMPARE(tablet.Get_ButtonName(0, 1), std::string("Barrel"));
        QCOMPARE(tablet.Get_ButtonName(1, 15), std::string("Button 15"));
        // Cursor 1 has 16 buttons, numbered 0 to 15, so 16 is the first number past the end and
        // gives an empty name.
        QCOMPARE(tablet.Get_ButtonName(1, 16), std::string());
        QCOMPARE(tablet.Get_ButtonName(1, -1), std::string());
        QCOMPARE(tablet.Get_CursorName(-1), std::string());

        // Names the driver answers without terminator or too few of them.
        wtsim_set_cursor_button_bytes(0, "Tip", 3);
        QCOMPARE(tablet.Get_ButtonName(0, 0), std::string("Tip"));
        QCOMPARE(tablet.Get_ButtonName(0, 1), std::string());

        // GetPointer also makes a choice when none was made: it selects cursor 1, the only active
        // one. A selection set by the client is then kept, even for the inactive cursor 0.
        QCOMPARE(tablet.GetPointer(), std::string("16 button cursor"));
        QCOMPARE(tablet.CursorSelection(), 1);
        tablet.SetCursorSelection(0);
        QCOMPARE(tablet.GetPointer(), std::string("Pressure Stylus with 2 buttons"));
    }

    void pointerChoice()
    {
        wtsim_clear_cursors();
        wtsim_add_cursor("Pen", 0, 2, nullptr);
        wtsim_add_cursor("Mouse", 0, 3, nullptr);
        {
            TQMVTabletInterface_X tablet;
            QCOMPARE(tablet.Initialize(), 0);
            // Neither cursor is active, so there is nothing to choose and the selection stays at
            // -1.
            QCOMPARE(tablet.GetPointer(), std::string("Error getting cursor information."));
            QCOMPARE(tablet.CursorSelection(), -1);
        }
        wtsim_add_cursor("Puck", 1, 4, nullptr);
        wtsim_add_cursor("Lens cursor", 1, 12, nullptr);
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        // With two active cursors, 2 and 3, the first call reports that there are several and
        // selects the lower one. The second call finds that selection and describes it.
        QCOMPARE(tablet.GetPointer(), std::string("Multiple Cursor Types."));
        QCOMPARE(tablet.CursorSelection(), 2);
        QCOMPARE(tablet.GetPointer(), std::string("Puck with 4 buttons"));
    }

    void deviceDetails()
    {
        // Fractional resolution, version 0, no options, a virtual device and a
        // name longer than the device-name buffer.
        const AXIS x{-500, 500, TU_CENTIMETERS, (400u << 16) | 0x4000};
        wtsim_set_axes(&x, nullptr);
        wtsim_set_interface(0, 0x020A, 0);
        wtsim_set_device_name(("Virtual Tablet Interface " + std::string(300, 'x')).c_str());
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        QCOMPARE(tablet.XRes(), 400.25);
        QCOMPARE(tablet.GetXAxisMin(), -500);
        QCOMPARE(tablet.GetXAxisUnits(), 2);
        QCOMPARE(tablet.GetWintabSpecVersion(), std::string());
        // The high byte is the major version and the low byte the minor one in decimal: 0x020A
        // gives 2 and 10.
        QCOMPARE(tablet.GetWintabVersion(), std::string("2.10"));
        QCOMPARE(tablet.GetWintabOptions(), std::string());
        QCOMPARE(tablet.GetVirtualTablet(), 1);
        // The name set above has 25 + 300 = 325 characters, of which 254 are kept.
        QCOMPARE(tablet.GetDvcName().size(), std::size_t(254));
    }

    void bindingMessages()
    {
        try {
            GetWintabProc(0, WT_ENTRY_INFO);
            QFAIL("no library");
        } catch (const ELibException& e) {
            QCOMPARE(std::string(e.what()), std::string("Library (WINTAB32.DLL) not loaded"));
        }
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        try {
            GetWintabProc(tablet.LibHandle(), "WTMissingEntry");
            QFAIL("missing entry");
        } catch (const ELibException& e) {
            const QString text = QString::fromUtf8(e.what());
            // The end of the text comes from the dynamic loader and may start with a library path,
            // so only the fixed beginning and the symbol part are matched.
            QVERIFY2(QRegularExpression("^Error finding entry WTMissingEntry in library WINTAB32.DLL: .*undefined symbol: WTMissingEntry")
                         .match(text)
                         .hasMatch(),
                     qPrintable(text));
        }
        // The wrappers put their own name before the message, which a direct GetWintabProc call
        // does not. They must check the library handle before using the other arguments, many of
        // which are null here.
        const std::vector<std::pair<std::string, std::function<void()>>> wrappers = {
            {"WTInfo", [] { WTInfo(0, 1, 1, nullptr); }},
            {"WTOpen", [] { WTOpen(0, nullptr, nullptr, true); }},
            {"WTClose", [] { WTClose(0, 1); }},
            {"WTPacket", [] { WTPacket(0, 1, 1, nullptr); }},
            {"WTQueueSizeGet", [] { WTQueueSizeGet(0, 1); }},
            {"WTGet", [] { WTGet(0, 1, nullptr); }},
            {"WTQueuePacketsEx", [] { WTQueuePacketsEx(0, 1, nullptr, nullptr); }},
        };
        for (const auto& [name, call] : wrappers) {
            try {
                call();
                QFAIL("no library");
            } catch (const ELibException& e) {
                QCOMPARE(std::string(e.what()), name + " - Library (WINTAB32.DLL) not loaded");
            }
        }
    }

    void missingEntryReachesTheExceptionHandler()
    {
        const QByteArray partial =
            QFileInfo(QString::fromLocal8Bit(simulatedDriverPath())).dir().filePath("libwintab32_sim_partial.so").toLocal8Bit();
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", partial);
        TQMVTabletInterface_X tablet;
        // Opening works although WTQueuePacketsEx is absent from this library: an entry is looked
        // up when it is needed, so the gap shows only once a packet arrives.
        QVERIFY(initializeAndOpen(tablet));
        // RTLD_NOLOAD gives a handle only if the interface has already loaded this library. The
        // packet must be sent through the function found in it, because the wtsim_ functions
        // linked into the test belong to another simulator with its own contexts.
        void* lib = dlopen(partial.constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(lib);
        auto send = reinterpret_cast<decltype(&wtsim_send_packet)>(dlsym(lib, "wtsim_send_packet"));
        QVERIFY(send);
        std::string caught;
        tablet.OnApplicationException = [&](const std::exception& e) { caught = e.what(); };
        Recorder rec;
        rec.attach(tablet);
        send(tablet.Context(), 0, 1, 1, 1);
        drainEvents();
        QVERIFY(rec.packets.empty());
        QVERIFY2(QRegularExpression("^Error finding entry WTQueuePacketsEx in library WINTAB32.DLL: .*libwintab32_sim_partial.so.*WTQueuePacketsEx")
                     .match(QString::fromStdString(caught))
                     .hasMatch(),
                 caught.c_str());
        QCOMPARE(tablet.CloseTabletContext(), 0);
        // The lookup with RTLD_NOLOAD added a reference of its own, which is given back here.
        dlclose(lib);
    }

    void cursorHelpers()
    {
        TQMVTabletInterface_X tablet;
        QCOMPARE(tablet.Initialize(), 0);
        int count = -1;
        int first = -1;
        QVERIFY(GetCursorTypeCount(tablet.LibHandle(), count, first));
        QCOMPARE(count, 2);
        QCOMPARE(first, 0);
        int buttons = -1;
        bool active = true;
        std::string name;
        // The driver reports two cursors, so 5 does not exist. The call still succeeds but clears
        // its results; active starts as true and buttons as -1 to make that visible.
        QVERIFY(GetCursorInfo(tablet.LibHandle(), 5, first, buttons, active, name));
        QCOMPARE(buttons, 0);
        QVERIFY(!active);
        QCOMPARE(name, std::string());
        wtsim_set_device_name("");
        // The library is still loaded, yet the count fails as soon as the driver names no device.
        QVERIFY(!GetCursorTypeCount(tablet.LibHandle(), count, first));
    }
};

// Creates a QCoreApplication, so the tests have the event loop they need for messages and timers
// but no display.
QTEST_GUILESS_MAIN(TabletServerTest)
#include "tst_tablet_if_x.moc"
