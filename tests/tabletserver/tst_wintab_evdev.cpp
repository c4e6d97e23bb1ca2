// The evdev driver fed with recorded input_event records through a socket
// pair, and its answers when there is no device to read.
#include "platform/wintab/wintab_evdev.h"

#include <QtTest>

#include <linux/input.h>

#include <dlfcn.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Driver {
    void* lib = dlopen(GRAVELON_EVDEV_DRIVER, RTLD_NOW | RTLD_LOCAL);
    template <class Fn>
    Fn get(const char* name) const
    {
        return reinterpret_cast<Fn>(dlsym(lib, name));
    }
    WTINFOA_FN info = get<WTINFOA_FN>(WT_ENTRY_INFO);
    WTOPENA_FN open = get<WTOPENA_FN>(WT_ENTRY_OPEN);
    WTCLOSE_FN close = get<WTCLOSE_FN>(WT_ENTRY_CLOSE);
    WTPACKET_FN packet = get<WTPACKET_FN>(WT_ENTRY_PACKET);
    WTQUEUEPACKETSEX_FN range = get<WTQUEUEPACKETSEX_FN>(WT_ENTRY_QUEUEPACKETSEX);
    WTNOTABLETREASONA_FN reason = get<WTNOTABLETREASONA_FN>(WT_ENTRY_NOTABLETREASON);
    decltype(&wtevdev_attach) attach = get<decltype(&wtevdev_attach)>("wtevdev_attach");
    decltype(&wtevdev_reset) reset = get<decltype(&wtevdev_reset)>("wtevdev_reset");

    std::string text(WTUINT category, WTUINT index) const
    {
        // The answer without its final terminator.
        const WTUINT size = info(category, index, nullptr);
        std::vector<char> buffer(size + 1, '\0');
        info(category, index, buffer.data());
        return std::string(buffer.data(), size ? size - 1 : 0);
    }
    std::string why() const
    {
        char buffer[512] = {};
        reason(buffer, sizeof buffer);
        return buffer;
    }
};

// A window that records what the driver posts to it.
struct Window {
    WTWINDOW iface{this, &Window::post, [](WTWINDOW*) {}, [](WTWINDOW*) {}};
    std::mutex lock;
    std::vector<std::pair<WTUINT, WTUINT>> messages; // offset from the base, serial

    static void post(WTWINDOW* w, WTUINT msg, WTWPARAM wParam, WTLPARAM)
    {
        auto* self = static_cast<Window*>(w->impl);
        std::lock_guard g(self->lock);
        self->messages.emplace_back(msg - WT_DEFBASE, static_cast<WTUINT>(wParam));
    }
    std::size_t count()
    {
        std::lock_guard g(lock);
        return messages.size();
    }
    std::pair<WTUINT, WTUINT> last()
    {
        std::lock_guard g(lock);
        return messages.back();
    }
};

input_event ev(unsigned type, unsigned code, int value)
{
    input_event e{};
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    return e;
}

void send(int fd, const std::vector<input_event>& events)
{
    const auto* bytes = reinterpret_cast<const char*>(events.data());
    const std::size_t size = events.size() * sizeof(input_event);
    // Two writes that split a record, as a pipe may deliver it.
    const std::size_t half = sizeof(input_event) / 2;
    QCOMPARE(write(fd, bytes, half), ssize_t(half));
    QCOMPARE(write(fd, bytes + half, size - half), ssize_t(size - half));
}

// A 10 x 5 inch puck at 100 counts per millimetre.
WTEVDEV_DEVICE puck()
{
    WTEVDEV_DEVICE d{};
    std::snprintf(d.name, sizeof d.name, "Test Digitizer");
    d.xMax = 25400;
    d.yMax = 12700;
    d.xResolution = d.yResolution = 100;
    d.puck = 1;
    const uint16_t codes[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_0 + 9};
    for (uint16_t c : codes)
        d.codes[d.nCodes++] = c;
    return d;
}

struct Packet {
    uint32_t buttons;
    int32_t x;
    int32_t y;
};

} // namespace

class EvdevDriverTest : public QObject {
    Q_OBJECT
    Driver fDriver;
    int fFeed = -1;

private slots:
    void init()
    {
        QVERIFY2(fDriver.lib && fDriver.attach, dlerror());
        qunsetenv("HOLLENBRAK_EVDEV_BUTTONS");
        qunsetenv("HOLLENBRAK_EVDEV_DEVICE");
        fDriver.reset();
    }
    void cleanup()
    {
        fDriver.reset();
        if (fFeed >= 0)
            ::close(fFeed);
        fFeed = -1;
    }

    void reportsTheDeviceInInches()
    {
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        const WTEVDEV_DEVICE d = puck();
        QCOMPARE(fDriver.attach(fds[0], &d), 0);
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string("Test Digitizer"));
        AXIS x{};
        AXIS y{};
        QCOMPARE(fDriver.info(WTI_DEVICES, DVC_X, &x), WTUINT(sizeof x));
        fDriver.info(WTI_DEVICES, DVC_Y, &y);
        QCOMPARE(x.axMax, 10000);
        QCOMPARE(y.axMax, 5000);
        QCOMPARE(x.axUnits, WTUINT(TU_INCHES));
        QCOMPARE(x.axResolution, WTFIX32(1000u << 16));
        uint8_t buttons = 0;
        fDriver.info(WTI_CURSORS, CSR_BUTTONS, &buttons);
        // Left, Right, Middle and the tenth numbered button: bits 0..9.
        QCOMPARE(int(buttons), 10);
        const std::string names = fDriver.text(WTI_CURSORS, CSR_BTNNAMES);
        QCOMPARE(names.substr(0, 18), std::string("Left\0Right\0Middle\0", 18));
        QCOMPARE(fDriver.reason(nullptr, 0), WTUINT(0));
    }

    void recordedEventsBecomePackets()
    {
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        qputenv("HOLLENBRAK_EVDEV_BUTTONS", "0x111:4");
        const WTEVDEV_DEVICE d = puck();
        fDriver.attach(fds[0], &d);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        record.lcPktData = PK_BUTTONS | PK_X | PK_Y;
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);

        // One inch right of and one inch below the top left corner, left
        // button pressed: Y counts up from the bottom edge.
        send(fFeed, {ev(EV_ABS, ABS_X, 2540), ev(EV_ABS, ABS_Y, 2540), ev(EV_KEY, BTN_LEFT, 1), ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(1));
        // A frame the kernel dropped is skipped; the next full frame counts.
        send(fFeed, {ev(EV_ABS, ABS_X, 9999), ev(EV_SYN, SYN_DROPPED, 0), ev(EV_SYN, SYN_REPORT, 0),
                     ev(EV_KEY, BTN_RIGHT, 1), ev(EV_ABS, ABS_X, 5080), ev(EV_SYN, SYN_REPORT, 0),
                     ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(2));
        const auto [offset, serial] = window.last();
        QCOMPARE(offset, WTUINT(WT_PACKET));
        WTUINT oldest = 0;
        WTUINT newest = 0;
        QVERIFY(fDriver.range(ctx, &oldest, &newest));
        QCOMPARE(newest, serial);
        QCOMPARE(oldest, serial - 1);
        Packet p{};
        QVERIFY(fDriver.packet(ctx, serial, &p));
        // The configured table moved the right button to bit 4.
        QCOMPARE(p.buttons, 0x11u);
        QCOMPARE(p.x, 2000);
        QCOMPARE(p.y, 4000);
        // Reading the newest took the older packet with it.
        QVERIFY(!fDriver.packet(ctx, serial - 1, &p));

        // The device goes away: the context hears of the change and the
        // driver says why it has no tablet.
        ::close(fFeed);
        fFeed = -1;
        QTRY_COMPARE(window.last().first, WTUINT(WT_INFOCHANGE));
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string());
        QVERIFY2(fDriver.why().find("disconnected") != std::string::npos, fDriver.why().c_str());
        QVERIFY(fDriver.close(ctx));
    }

    void noTabletGivesTheReason_data()
    {
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray("/nonexistent/event7") << "No such file";
        QTest::newRow("not an input device") << QByteArray("/dev/null") << "is not a tablet";
    }

    void noTabletGivesTheReason()
    {
        QFETCH(QByteArray, device);
        QFETCH(QString, reason);
        qputenv("HOLLENBRAK_EVDEV_DEVICE", device);
        fDriver.reset();
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string());
        LOGCONTEXTA record{};
        QCOMPARE(fDriver.info(WTI_DEFCONTEXT, 0, &record), WTUINT(0));
        Window window;
        QCOMPARE(fDriver.open(&window.iface, &record, 1), HCTX(0));
        const std::string why = fDriver.why();
        QVERIFY2(why.find(device.toStdString()) != std::string::npos, why.c_str());
        QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
        // A short buffer is filled and terminated, never overrun.
        char small[8];
        std::memset(small, 'x', sizeof small);
        QVERIFY(fDriver.reason(small, 4) > 4);
        QCOMPARE(small[3], '\0');
        QCOMPARE(small[4], 'x');
    }
};

QTEST_GUILESS_MAIN(EvdevDriverTest)
#include "tst_wintab_evdev.moc"
