// The evdev driver fed with recorded input_event records through a socket
// pair, and its answers when there is no device to read; where the machine
// has /dev/uinput, over a device the kernel makes.
#include "platform/wintab/evdev_devices.h"
#include "platform/wintab/wintab_evdev.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/input.h>

#include <linux/uinput.h>

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// The driver as an application would load it, at run time and by entry name. The members
// initialise in the order they are declared, so lib has to stay first: the get() calls below it
// read the handle.
struct Driver {
    // RTLD_NOW makes an unresolved symbol fail here with a null handle, which init() checks,
    // instead of at the first call of some entry.
    void* lib = dlopen(GRAVELON_EVDEV_DRIVER, RTLD_NOW | RTLD_LOCAL);
    template <class Fn>
    Fn get(const char* name) const
    {
        // A name the library does not export gives a null pointer here. A null lib does not stop
        // the lookup, since glibc reads it as RTLD_DEFAULT, so init() checks the handle as well as
        // attach.
        return reinterpret_cast<Fn>(dlsym(lib, name));
    }
    WTINFOA_FN info = get<WTINFOA_FN>(WT_ENTRY_INFO);
    WTOPENA_FN open = get<WTOPENA_FN>(WT_ENTRY_OPEN);
    WTCLOSE_FN close = get<WTCLOSE_FN>(WT_ENTRY_CLOSE);
    WTPACKET_FN packet = get<WTPACKET_FN>(WT_ENTRY_PACKET);
    WTQUEUEPACKETSEX_FN range = get<WTQUEUEPACKETSEX_FN>(WT_ENTRY_QUEUEPACKETSEX);
    WTNOTABLETREASONA_FN reason = get<WTNOTABLETREASONA_FN>(WT_ENTRY_NOTABLETREASON);
    // The test hooks. decltype takes the signature from the header without using the function, so
    // a changed signature follows by itself and the test needs no link against the driver for it.
    decltype(&wtevdev_attach) attach = get<decltype(&wtevdev_attach)>("wtevdev_attach");
    decltype(&wtevdev_reset) reset = get<decltype(&wtevdev_reset)>("wtevdev_reset");
    decltype(&wtevdev_fail_grab) failGrab = get<decltype(&wtevdev_fail_grab)>("wtevdev_fail_grab");
    decltype(&wtevdev_set_input_class) inputClass = get<decltype(&wtevdev_set_input_class)>("wtevdev_set_input_class");
    decltype(&wtevdev_set_keys_down) keysDown = get<decltype(&wtevdev_set_keys_down)>("wtevdev_set_keys_down");

    // Asks twice, as Wintab callers do: a null buffer gives the size, the second call fills the
    // buffer. The string is built with its length, so lists such as CSR_BTNNAMES keep the null
    // characters between their entries.
    std::string text(WTUINT category, WTUINT index) const
    {
        // The answer without its final terminator.
        const WTUINT size = info(category, index, nullptr);
        // One byte more than asked for, so the buffer has an element even when the size is 0.
        std::vector<char> buffer(size + 1, '\0');
        info(category, index, buffer.data());
        // With no device the size is 0; size - 1 would then turn into a huge length, so an empty
        // string is returned.
        return std::string(buffer.data(), size ? size - 1 : 0);
    }
    std::string why() const
    {
        char buffer[512] = {};
        // Reads the driver's text for having no tablet, cut to what 512 bytes hold.
        reason(buffer, sizeof buffer);
        return buffer;
    }
};

// A window that records what the driver posts to it.
struct Window {
    // The first field is what post() finds again as impl, so the driver can call back with the
    // WTWINDOW alone. It holds this object's address, which ties the window to its place in
    // memory. The two other callbacks do nothing.
    WTWINDOW iface{this, &Window::post, [](WTWINDOW*) {}, [](WTWINDOW*) {}};
    // Guards messages: the driver may post while the test polls. count() and last() copy their
    // result out under the lock.
    std::mutex lock;
    std::vector<std::pair<WTUINT, WTUINT>> messages; // offset from the base, serial

    static void post(WTWINDOW* w, WTUINT msg, WTWPARAM wParam, WTLPARAM)
    {
        auto* self = static_cast<Window*>(w->impl);
        std::lock_guard g(self->lock);
        // Stored less WT_DEFBASE, so tests compare with WT_PACKET and WT_INFOCHANGE directly. For
        // a WT_PACKET the second number is the serial to pass to packet().
        self->messages.emplace_back(msg - WT_DEFBASE, static_cast<WTUINT>(wParam));
    }
    std::size_t count()
    {
        std::lock_guard g(lock);
        return messages.size();
    }
    // Needs at least one message, as back() on an empty vector is undefined; tests wait on count()
    // before they call it.
    std::pair<WTUINT, WTUINT> last()
    {
        std::lock_guard g(lock);
        return messages.back();
    }
};

input_event ev(unsigned type, unsigned code, int value)
{
    // The braces zero the timestamp, so recorded events carry no time.
    input_event e{};
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    return e;
}

// Feeds the driver's end of the socket pair. The list must not be empty, or size - half below
// would wrap. A failed QCOMPARE marks the test as failed but returns from this function alone.
void send(int fd, const std::vector<input_event>& events)
{
    const auto* bytes = reinterpret_cast<const char*>(events.data());
    const std::size_t size = events.size() * sizeof(input_event);
    // Two writes that split a record, as a pipe may deliver it.
    const std::size_t half = sizeof(input_event) / 2;
    // With 24-byte records, four events are 96 bytes and go out as 12 and then 84. The driver has
    // to keep the first 12 until the rest of that record arrives.
    QCOMPARE(write(fd, bytes, half), ssize_t(half));
    QCOMPARE(write(fd, bytes + half, size - half), ssize_t(size - half));
}

// A 10 x 5 inch puck at 100 counts per millimetre.
WTEVDEV_DEVICE puck()
{
    WTEVDEV_DEVICE d{};
    std::snprintf(d.name, sizeof d.name, "Test Digitizer");
    // 25400 counts at 100 per millimetre are 254 mm, which is 10 inches; 12700 counts are 5
    // inches. The minimums stay 0 from the braces above.
    d.xMax = 25400;
    d.yMax = 12700;
    d.xResolution = d.yResolution = 100;
    d.puck = 1;
    // The first three take bits 0 to 2. BTN_0 + 9 keeps its own number as bit 9, which leaves a
    // gap between them that the button count has to span.
    const uint16_t codes[] = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_0 + 9};
    for (uint16_t c : codes)
        d.codes[d.nCodes++] = c;
    return d;
}

// Receives the raw bytes of a packet, so its fields must match PK_BUTTONS | PK_X | PK_Y in
// Wintab's order. Tests that leave lcPktData as the default context gives it rely on that default
// having the same layout.
struct Packet {
    uint32_t buttons;
    int32_t x;
    int32_t y;
};

// A described device: its name, key codes, properties and X range.
WTEVDEV_DEVICE described(const char* name, std::initializer_list<uint16_t> codes, uint32_t properties = 0,
                         int32_t range = 20000, int32_t resolution = 100)
{
    // Zeroed first, so nCodes starts at 0 and the loop below appends from the front.
    WTEVDEV_DEVICE d{};
    std::snprintf(d.name, sizeof d.name, "%s", name);
    // One range serves both axes. The default 20000 at 100 counts per millimetre is a 200 mm
    // square; the tablet pad row passes 1 for a device without a surface.
    d.xMax = d.yMax = range;
    d.xResolution = d.yResolution = resolution;
    d.properties = properties;
    for (uint16_t c : codes)
        d.codes[d.nCodes++] = c;
    return d;
}

// The kernel's list of input devices as sysfs shows it (/sys/class/input),
// with the devices a test puts there.
class InputClass {
public:
    // One event type with the codes the device supports of it, as one capability file of sysfs
    // holds them.
    struct Bits {
        unsigned type;
        std::initializer_list<unsigned> codes;
    };
    // eventN with its device number 13:(64 + N) and its capabilities.
    void add(int n, std::initializer_list<Bits> capabilities, std::initializer_list<unsigned> properties = {})
    {
        // Builds what a reader of sysfs looks for: eventN/dev, eventN/device/properties and the
        // bitmaps in eventN/device/capabilities. A type the test leaves out gets no file.
        const QString entry = fDir.filePath(QStringLiteral("event%1").arg(n));
        // mkpath makes the levels in between too, so device/ is there for the properties file.
        QVERIFY(QDir().mkpath(entry + "/device/capabilities"));
        write(entry + "/dev", QStringLiteral("13:%1\n").arg(64 + n));
        write(entry + "/device/properties", words(properties));
        std::vector<unsigned> types;
        for (const Bits& b : capabilities) {
            types.push_back(b.type);
            // Whatever is neither EV_KEY nor EV_REL lands in "abs", so EV_ABS is the one other
            // type a test may pass.
            const char* file = b.type == EV_KEY ? "key" : b.type == EV_REL ? "rel" : "abs";
            write(entry + "/device/capabilities/" + file, words(b.codes));
        }
        // The ev bitmap is derived from the types listed, so it cannot disagree with the files.
        // EV_KEY is 1 and EV_REL is 2, so a mouse with both gets the bits 1 and 2, written as "6".
        write(entry + "/device/capabilities/ev", words({types.begin(), types.end()}));
    }
    std::string path() const { return fDir.path().toStdString(); }

private:
    // As the kernel prints a bitmap: hexadecimal longs, the highest first,
    // leading zero words left out.
    static QString words(std::vector<unsigned> codes)
    {
        // The kernel's words are longs, so the grouping depends on the machine: 64 bits on a
        // 64-bit one, 32 on a 32-bit one.
        const unsigned per = sizeof(unsigned long) * 8;
        // Sized for the key bitmap, the longest of those written here; the shorter ones lose their
        // empty upper words below.
        std::vector<unsigned long> w(KEY_MAX / per + 1, 0);
        for (unsigned c : codes)
            w[c / per] |= 1UL << (c % per);
        // One word is kept even when it is zero, so an empty list is written as "0" and not as a
        // blank line.
        while (w.size() > 1 && w.back() == 0)
            w.pop_back();
        QStringList out;
        // With 64-bit longs BTN_LEFT (0x110, or 272) is bit 16 of word 4 and BTN_RIGHT is bit 17,
        // so the two print as "30000 0 0 0 0". Zero words below the highest have to stay, as a
        // reader finds a word's place by counting from the end.
        for (auto it = w.rbegin(); it != w.rend(); ++it)
            out << QString::number(*it, 16);
        return out.join(' ') + '\n';
    }
    static QString words(std::initializer_list<unsigned> codes) { return words(std::vector<unsigned>(codes)); }
    static void write(const QString& file, const QString& text)
    {
        QFile f(file);
        // A failure returns from this helper alone; the test goes on but is marked as failed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    // The directory is removed with the object, so a test keeps the object for as long as the
    // driver may read the path.
    QTemporaryDir fDir;
};

// A device made by the kernel through /dev/uinput; closed, it is unplugged.
class UinputDevice {
public:
    // Sets up the capabilities, then the axes, then the name, and creates the device last. On a
    // failure to open, set up or create, fFd is left at -1 and ok() says so, which lets a test
    // skip on a machine without uinput.
    UinputDevice(const char* name, std::initializer_list<uint16_t> keys)
    {
        fFd = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fFd < 0)
            return;
        // These bits have to be set before UI_DEV_CREATE; the kernel refuses changes to a device
        // that exists.
        ioctl(fFd, UI_SET_EVBIT, EV_KEY);
        ioctl(fFd, UI_SET_EVBIT, EV_ABS);
        ioctl(fFd, UI_SET_EVBIT, EV_SYN);
        for (uint16_t k : keys)
            ioctl(fFd, UI_SET_KEYBIT, k);
        ioctl(fFd, UI_SET_PROPBIT, INPUT_PROP_POINTER);
        for (int axis : {ABS_X, ABS_Y}) {
            // UI_ABS_SETUP also enables the axis, so no UI_SET_ABSBIT is needed. Both axes run
            // from 0 to 25400 at 100 counts per millimetre, a surface of 10 x 10 inches.
            uinput_abs_setup abs{};
            abs.code = static_cast<__u16>(axis);
            abs.absinfo.maximum = 25400;
            abs.absinfo.resolution = 100;
            ioctl(fFd, UI_ABS_SETUP, &abs);
        }
        uinput_setup setup{};
        std::snprintf(setup.name, sizeof setup.name, "%s", name);
        setup.id.bustype = BUS_VIRTUAL;
        if (ioctl(fFd, UI_DEV_SETUP, &setup) < 0 || ioctl(fFd, UI_DEV_CREATE) < 0) {
            ::close(fFd);
            fFd = -1;
        }
    }
    ~UinputDevice() { unplug(); }
    bool ok() const { return fFd >= 0; }
    void unplug()
    {
        // Makes a second call harmless: the test may unplug the device itself and the destructor
        // then finds -1.
        if (fFd < 0)
            return;
        ioctl(fFd, UI_DEV_DESTROY);
        ::close(fFd);
        fFd = -1;
    }
    void send(const std::vector<input_event>& events)
    {
        // Records are written whole, one at a time, as uinput refuses a part of one. The splitting
        // of the free send() is for the socket pair.
        for (const input_event& e : events)
            QCOMPARE(write(fFd, &e, sizeof e), ssize_t(sizeof e));
    }

private:
    int fFd = -1;
};

} // namespace

// Lets a test table hold whole devices in a column and QFETCH take them out again. It has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(WTEVDEV_DEVICE)

class EvdevDriverTest : public QObject {
    Q_OBJECT
    Driver fDriver;
    // The test's end of the socket pair, or -1. The other end goes to the driver with attach() and
    // the tests do not close it themselves.
    int fFeed = -1;

private slots:
    void init()
    {
        QVERIFY2(fDriver.lib && fDriver.attach, dlerror());
        // Cleared here because some tests set them and a failed check leaves a test early. They go
        // before reset(), so the driver starts over without them.
        qunsetenv("HOLLENBRAK_EVDEV_BUTTONS");
        qunsetenv("HOLLENBRAK_EVDEV_DEVICE");
        fDriver.reset();
    }
    void cleanup()
    {
        // The driver is reset before the feed is closed, since it takes a closed feed for a device
        // that was unplugged.
        fDriver.reset();
        if (fFeed >= 0)
            ::close(fFeed);
        // A test that closes the feed itself sets this to -1 too, so no descriptor is closed
        // twice.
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
        // 10 inches at 1000 lines per inch; the raw 25400 counts must not show through. Y is 5
        // inches, so 5000.
        QCOMPARE(x.axMax, 10000);
        QCOMPARE(y.axMax, 5000);
        QCOMPARE(x.axUnits, WTUINT(TU_INCHES));
        // A 16.16 fixed point number: 1000.0 has the 1000 in its upper half.
        QCOMPARE(x.axResolution, WTFIX32(1000u << 16));
        // The count reaches up to the highest bit used. The four buttons of the puck therefore
        // count as ten, because one sits on bit 9.
        uint8_t buttons = 0;
        fDriver.info(WTI_CURSORS, CSR_BUTTONS, &buttons);
        // Left, Right, Middle and the tenth numbered button: bits 0..9.
        QCOMPARE(int(buttons), 10);
        const std::string names = fDriver.text(WTI_CURSORS, CSR_BTNNAMES);
        // 18 characters: 5, 6 and 7 with their terminators. The explicit length keeps the
        // comparison from stopping at the first null.
        QCOMPARE(names.substr(0, 18), std::string("Left\0Right\0Middle\0", 18));
        // No reason to give while a tablet is there, so the size of the text is 0.
        QCOMPARE(fDriver.reason(nullptr, 0), WTUINT(0));
    }

    void recordedEventsBecomePackets()
    {
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        // 0x111 is BTN_RIGHT, put on bit 4 instead of bit 1. Left and right together then read 0x1
        // | 0x10 = 0x11, which cannot be mistaken for the default 0x3.
        qputenv("HOLLENBRAK_EVDEV_BUTTONS", "0x111:4");
        const WTEVDEV_DEVICE d = puck();
        fDriver.attach(fds[0], &d);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        // Fixes the fields and so the layout of Packet, whatever the default context asks for.
        record.lcPktData = PK_BUTTONS | PK_X | PK_Y;
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);

        // One inch right of and one inch below the top left corner, left
        // button pressed: Y counts up from the bottom edge.
        send(fFeed, {ev(EV_ABS, ABS_X, 2540), ev(EV_ABS, ABS_Y, 2540), ev(EV_KEY, BTN_LEFT, 1), ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(1));
        // A frame the kernel dropped is skipped; the next full frame counts.
        const uint16_t held[] = {BTN_LEFT};
        fDriver.keysDown(held, 1);
        send(fFeed, {ev(EV_ABS, ABS_X, 9999), ev(EV_SYN, SYN_DROPPED, 0), ev(EV_SYN, SYN_REPORT, 0),
                     ev(EV_KEY, BTN_RIGHT, 1), ev(EV_ABS, ABS_X, 5080), ev(EV_SYN, SYN_REPORT, 0),
                     ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(2));
        // Of this batch one frame counts: the 9999 is thrown away with the dropped frame, and the
        // last report, with nothing before it, brings no packet.
        const auto [offset, serial] = window.last();
        QCOMPARE(offset, WTUINT(WT_PACKET));
        WTUINT oldest = 0;
        WTUINT newest = 0;
        QVERIFY(fDriver.range(ctx, &oldest, &newest));
        QCOMPARE(newest, serial);
        // The first packet has not been read yet, so the queue holds exactly two.
        QCOMPARE(oldest, serial - 1);
        Packet p{};
        QVERIFY(fDriver.packet(ctx, serial, &p));
        // The configured table moved the right button to bit 4.
        QCOMPARE(p.buttons, 0x11u);
        // 5080 counts are 2 inches, so 2000 lines.
        QCOMPARE(p.x, 2000);
        // The last frame has no ABS_Y, so the first one's value stands: 1 inch down on a 5 inch
        // surface is 4 inches up, or 4000.
        QCOMPARE(p.y, 4000);
        // Reading the newest took the older packet with it.
        QVERIFY(!fDriver.packet(ctx, serial - 1, &p));

        // The device goes away: the context hears of the change and the
        // driver says why it has no tablet.
        ::close(fFeed);
        // Closed by the test, so cleanup() must leave it alone.
        fFeed = -1;
        QTRY_COMPARE(window.last().first, WTUINT(WT_INFOCHANGE));
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string());
        QVERIFY2(fDriver.why().find("disconnected") != std::string::npos, fDriver.why().c_str());
        // A context outlives its device and still has to be closed.
        QVERIFY(fDriver.close(ctx));
    }

    // Which devices serve as a digitizer, and which of them serves best.
    void ranksDigitizers_data()
    {
        QTest::addColumn<WTEVDEV_DEVICE>("device");
        // A part of the text Refusal() must give; empty for a device that is to be accepted.
        QTest::addColumn<QString>("refusal");
        // The INPUT_PROP constants are bit numbers, while the properties field is a mask.
        const uint32_t direct = 1u << INPUT_PROP_DIRECT;
        const uint32_t buttonpad = 1u << INPUT_PROP_BUTTONPAD;
        const uint32_t pointer = 1u << INPUT_PROP_POINTER;
        QTest::newRow("touchpad") << described("Touchpad", {BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH}, buttonpad) << "touchpad";
        QTest::newRow("touchscreen") << described("Touchscreen", {BTN_TOUCH}, direct) << "touchscreen";
        QTest::newRow("joystick") << described("Joystick", {BTN_TRIGGER, BTN_THUMB}) << "joystick";
        QTest::newRow("motion sensor")
            << described("Accelerometer", {}, 1u << INPUT_PROP_ACCELEROMETER) << "motion sensor";
        // BTN_STYLUS alone would suggest a pen, but an axis that ends at 1 leaves nothing to point
        // on.
        QTest::newRow("tablet pad") << described("Tablet Pad", {BTN_0, BTN_1, BTN_STYLUS}, 0, 1) << "no surface";
        QTest::newRow("nothing to press") << described("Position Sensor", {}) << "no pen or puck buttons";
        // Direct like the touchscreen above; the pen tool is what makes the difference.
        QTest::newRow("pen display") << described("Pen Display", {BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS}, direct) << "";
        QTest::newRow("absolute pointer, no resolution")
            << described("Digitizer", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, pointer, 20000, 0) << "";
    }
    void ranksDigitizers()
    {
        QFETCH(WTEVDEV_DEVICE, device);
        QFETCH(QString, refusal);
        const QString why = QString::fromStdString(wtevdev::Refusal(device));
        QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
        // The two functions must agree: a rank above 0 exactly when there is no refusal.
        QCOMPARE(wtevdev::Rank(device) > 0, refusal.isEmpty());
    }

    void prefersPuckPenNumberedPointerThenVirtualMachine()
    {
        const int puck = wtevdev::Rank(described("Puck", {BTN_TOOL_MOUSE, BTN_LEFT, BTN_RIGHT}));
        const int pen = wtevdev::Rank(described("Pen", {BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS, BTN_STYLUS2}));
        const int numbered = wtevdev::Rank(described("Keyed", {BTN_0, BTN_1, BTN_2, BTN_3}));
        const int pointer = wtevdev::Rank(described("Pointer", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE}));
        // The same device as the one before but for its resolution, so the comparison below shows
        // what a missing resolution costs.
        const int unknown = wtevdev::Rank(described("Pointer", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE}, 0, 20000, 0));
        const int qemu = wtevdev::Rank(described("QEMU QEMU USB Tablet", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}));
        QVERIFY(puck > pen);
        QVERIFY(pen > numbered);
        QVERIFY(numbered > pointer);
        QVERIFY(pointer > unknown);
        QVERIFY(unknown > qemu);
        // Last in order, yet above 0: a rank of 0 would mean refused, and the user could no longer
        // choose it.
        QVERIFY(qemu > 0);
        // More buttons rank higher among equals.
        QVERIFY(wtevdev::Rank(described("Pointer", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA})) > pointer);
    }

    // Every button of the device gets a bit, also those the kernel leaves
    // unnamed: BTN_0 + 10 .. + 15 as buttons 10 to 15, others on the
    // lowest free bits.
    void everyButtonGetsABit()
    {
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        WTEVDEV_DEVICE d = described("Sixteen Button Puck", {});
        for (uint16_t c = BTN_0; c <= BTN_0 + 15; ++c)
            d.codes[d.nCodes++] = c;
        // 0x118 follows the named mouse buttons and has no name of its own. With the first sixteen
        // codes on bits 0 to 15, it takes bit 16 and BTN_TRIGGER_HAPPY bit 17.
        d.codes[d.nCodes++] = 0x118;
        d.codes[d.nCodes++] = BTN_TRIGGER_HAPPY;
        // Tells which tool is on the surface and is no button, so the count below stays at 16 + 2
        // = 18.
        d.codes[d.nCodes++] = BTN_TOOL_MOUSE;
        QCOMPARE(fDriver.attach(fds[0], &d), 0);
        uint8_t buttons = 0;
        fDriver.info(WTI_CURSORS, CSR_BUTTONS, &buttons);
        QCOMPARE(int(buttons), 18);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);
        const std::pair<uint16_t, uint32_t> presses[] = {
            {BTN_0 + 12, 1u << 12}, {BTN_0 + 15, 1u << 15}, {0x118, 1u << 16}, {BTN_TRIGGER_HAPPY, 1u << 17}};
        std::size_t sent = 0;
        for (const auto& [code, bit] : presses) {
            // Press and release are two frames, so two packets, and each bit is seen to come and
            // to go.
            send(fFeed, {ev(EV_KEY, code, 1), ev(EV_SYN, SYN_REPORT, 0), ev(EV_KEY, code, 0), ev(EV_SYN, SYN_REPORT, 0)});
            sent += 2;
            QTRY_COMPARE(window.count(), sent);
            WTUINT oldest = 0;
            WTUINT newest = 0;
            QVERIFY(fDriver.range(ctx, &oldest, &newest));
            Packet p{};
            // The press is read before the release, because reading a packet drops the older ones.
            // The read of the newest below also empties the queue, so oldest is the press again in
            // the next round.
            QVERIFY(fDriver.packet(ctx, oldest, &p));
            QCOMPARE(p.buttons, bit);
            QVERIFY(fDriver.packet(ctx, newest, &p));
            QCOMPARE(p.buttons, 0u);
        }
        QVERIFY(fDriver.close(ctx));
    }

    // A device that does not report its resolution counts as the other axis
    // does, else as the environment says, else at 1000 lines per inch.
    void unknownResolution_data()
    {
        QTest::addColumn<int>("xResolution");
        QTest::addColumn<int>("yResolution");
        QTest::addColumn<QByteArray>("linesPerInch");
        QTest::addColumn<int>("xMax");
        QTest::addColumn<int>("yMax");
        // 25400 x 12700 raw counts.
        QTest::newRow("both reported") << 100 << 100 << QByteArray() << 10000 << 5000;
        // Y borrows the 100 counts per millimetre of X, so 12700 counts are 5 inches again.
        QTest::newRow("Y from X") << 100 << 0 << QByteArray() << 10000 << 5000;
        // 25400 counts at 1000 per inch are 25.4 inches, reported as 25400 lines: the raw counts
        // come through unchanged.
        QTest::newRow("neither: 1000 per inch") << 0 << 0 << QByteArray() << 25400 << 12700;
        // 25400 / 2540 is 10 inches, so the result matches a device that reports 100 counts per
        // millimetre.
        QTest::newRow("neither: 2540 per inch") << 0 << 0 << QByteArray("2540") << 10000 << 5000;
        QTest::newRow("neither: nonsense taken as 1000") << 0 << 0 << QByteArray("-4") << 25400 << 12700;
    }
    void unknownResolution()
    {
        QFETCH(int, xResolution);
        QFETCH(int, yResolution);
        QFETCH(QByteArray, linesPerInch);
        QFETCH(int, xMax);
        QFETCH(int, yMax);
        if (linesPerInch.isEmpty())
            qunsetenv("HOLLENBRAK_EVDEV_RESOLUTION");
        else
            qputenv("HOLLENBRAK_EVDEV_RESOLUTION", linesPerInch);
        // init() does not clear this variable, and a failed check returns early, so the guard
        // keeps the value from reaching later tests.
        const auto restore = qScopeGuard([] { qunsetenv("HOLLENBRAK_EVDEV_RESOLUTION"); });
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        WTEVDEV_DEVICE d = puck();
        d.xResolution = xResolution;
        d.yResolution = yResolution;
        QCOMPARE(fDriver.attach(fds[0], &d), 0);
        AXIS x{};
        AXIS y{};
        fDriver.info(WTI_DEVICES, DVC_X, &x);
        fDriver.info(WTI_DEVICES, DVC_Y, &y);
        QCOMPARE(x.axMax, xMax);
        QCOMPARE(y.axMax, yMax);
        // The driver reports 1000 lines per inch in all rows; an unknown resolution changes the
        // extent of the axis instead.
        QCOMPARE(x.axResolution, WTFIX32(1000u << 16));
        // A position scales as the axis does: the far corner is the axis' end.
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        // Raw Y 0 is the top edge. Packets count up from the bottom, so it must come out as the
        // full yMax.
        send(fFeed, {ev(EV_ABS, ABS_X, 25400), ev(EV_ABS, ABS_Y, 0), ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(1));
        Packet p{};
        QVERIFY(fDriver.packet(ctx, window.last().second, &p));
        QCOMPARE(p.x, xMax);
        QCOMPARE(p.y, yMax);
        fDriver.close(ctx);
    }

    // A device another program has grabbed would send us nothing: the open
    // is refused and the driver says why.
    void grabbedByAnotherProgram()
    {
        InputClass desktop;
        // A mouse has to be there, or the driver would not try to grab at all and the refusal
        // would go unseen.
        desktop.add(3, {{EV_REL, {REL_X, REL_Y}}, {EV_KEY, {BTN_LEFT, BTN_RIGHT}}});
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        const WTEVDEV_DEVICE d = puck();
        fDriver.attach(fds[0], &d);
        fDriver.inputClass(desktop.path().c_str());
        // Makes the next grab fail as the kernel does when another handle holds the device.
        fDriver.failGrab(EBUSY);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        // The open fails as a whole; no context is left behind that would wait for events.
        QCOMPARE(fDriver.open(&window.iface, &record, 1), HCTX(0));
        QVERIFY2(fDriver.why().find("held by another program") != std::string::npos, fDriver.why().c_str());
        // The device itself is still there; once let go, it opens.
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string("Test Digitizer"));
        fDriver.failGrab(0);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);
        // The successful open has cleared the reason given before.
        QCOMPARE(fDriver.reason(nullptr, 0), WTUINT(0));
        QVERIFY(fDriver.close(ctx));
    }

    // Over a device the kernel makes: found among /dev/input, read, grabbed
    // (a second grab is refused), unplugged and plugged in again.
    void uinputDeviceIsFoundAndFollowed()
    {
        // A trial device, to learn whether this user may make one.
        UinputDevice probe("Gravelon Probe", {BTN_LEFT});
        if (!probe.ok())
            QSKIP("No /dev/uinput to make a device with: the recorded streams above stand in for it.");
        // Removed before the scan, so it cannot be found in place of the device under test.
        probe.unplug();
        // BTN_TOOL_MOUSE makes it a puck, which ranks high and is taken without being named. BTN_0
        // + 12 is a button the kernel has no name for.
        auto device = std::make_unique<UinputDevice>("Gravelon Test Puck", std::initializer_list<uint16_t>{
                                                         BTN_TOOL_MOUSE, BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_0 + 12});
        QVERIFY(device->ok());
        // Relies on Scan() listing the best tablet first.
        const auto best = [] {
            const auto tablets = wtevdev::Scan("/dev/input").tablets;
            return tablets.empty() ? std::string() : std::string(tablets.front().device.name);
        };
        // udev may take a moment to make the node.
        QTRY_VERIFY_WITH_TIMEOUT(!best().empty(), 10000);
        if (best() != "Gravelon Test Puck")
            QSKIP("A digitizer better than the test's own is attached to this machine.");
        // Starts the driver over now that the device node exists, so its search includes it.
        fDriver.reset();
        // Stands in for /sys/class/input, so the grab does not depend on whether this machine has
        // a mouse.
        InputClass desktop;
        desktop.add(3, {{EV_REL, {REL_X, REL_Y}}, {EV_KEY, {BTN_LEFT, BTN_RIGHT}}});
        fDriver.inputClass(desktop.path().c_str());
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string("Gravelon Test Puck"));
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);
        // Grabbed: nobody else may have it meanwhile.
        bool refused = false;
        for (const wtevdev::Candidate& c : wtevdev::Scan("/dev/input").tablets)
            if (std::string(c.device.name) == "Gravelon Test Puck") {
                const int other = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
                // Counts as refused only when the node opened and the grab failed with EBUSY; a
                // node that cannot be opened proves nothing about the grab. errno is read before
                // close() can change it.
                refused = other >= 0 && ioctl(other, EVIOCGRAB, 1) < 0 && errno == EBUSY;
                if (other >= 0)
                    ::close(other);
            }
        QVERIFY(refused);
        device->send({ev(EV_ABS, ABS_X, 2540), ev(EV_ABS, ABS_Y, 2540), ev(EV_KEY, BTN_0 + 12, 1),
                      ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_VERIFY(window.count() >= 1);
        Packet p{};
        QVERIFY(fDriver.packet(ctx, window.last().second, &p));
        QCOMPARE(p.buttons, 1u << 12);
        // 2540 counts are 1 inch. This surface is 10 inches high, so 1 inch from the top is 9000
        // from the bottom.
        QCOMPARE(p.x, 1000);
        QCOMPARE(p.y, 9000);
        // Unplugged: the context hears of it and the driver says why.
        device->unplug();
        QTRY_COMPARE(window.last().first, WTUINT(WT_INFOCHANGE));
        // Closed before the device comes back, so the search below starts with no context open.
        QVERIFY(fDriver.close(ctx));
        QVERIFY2(fDriver.why().find("disconnected") != std::string::npos, fDriver.why().c_str());
        // Plugged in again: found when next asked for.
        device = std::make_unique<UinputDevice>("Gravelon Test Puck", std::initializer_list<uint16_t>{
                                                    BTN_TOOL_MOUSE, BTN_LEFT, BTN_RIGHT});
        // Each poll asks the driver for the name anew, which is what makes it look again while
        // udev makes the node.
        QTRY_COMPARE_WITH_TIMEOUT(fDriver.text(WTI_DEVICES, DVC_NAME), std::string("Gravelon Test Puck"), 10000);
    }

    // A pointer that moves the desktop cursor (a virtual machine's tablet)
    // is never taken unasked; the user may still name it.
    void desktopPointersAreTakenOnlyWhenChosen_data()
    {
        QTest::addColumn<WTEVDEV_DEVICE>("device");
        QTest::addColumn<bool>("drivesCursor");
        const uint32_t pointer = 1u << INPUT_PROP_POINTER;
        QTest::newRow("QEMU tablet") << described("QEMU QEMU USB Tablet", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, pointer) << true;
        // Neither a pointer property nor a resolution is reported here, and it must still be
        // recognised.
        QTest::newRow("VirtualBox pointer")
            << described("VirtualBox USB Tablet", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, 0, 32767, 0) << true;
        QTest::newRow("absolute pointer with mouse buttons")
            << described("Digitizer", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, pointer) << true;
        QTest::newRow("puck") << described("Puck", {BTN_TOOL_MOUSE, BTN_LEFT, BTN_RIGHT}) << false;
        QTest::newRow("pen") << described("Pen", {BTN_TOOL_PEN, BTN_TOUCH, BTN_STYLUS}) << false;
        QTest::newRow("keyed digitizer") << described("Keyed", {BTN_0, BTN_1, BTN_2, BTN_3}) << false;
    }
    void desktopPointersAreTakenOnlyWhenChosen()
    {
        QFETCH(WTEVDEV_DEVICE, device);
        QFETCH(bool, drivesCursor);
        QCOMPARE(wtevdev::DrivesCursor(device), drivesCursor);
        // All rows can serve as tablets; moving the cursor bars a device from being picked
        // unasked, not from use.
        QVERIFY(wtevdev::Rank(device) > 0);
        // Alone, or ranked first, it is taken unasked only when it does not
        // move the pointer; a keyed digitizer ranked below it is taken instead.
        wtevdev::ScanResult found;
        // The path, the device, its rank and whether it moves the cursor. The paths are labels to
        // tell the two entries apart below.
        found.tablets.push_back({"/dev/input/event5", device, wtevdev::Rank(device), wtevdev::DrivesCursor(device)});
        QCOMPARE(wtevdev::Automatic(found) != nullptr, !drivesCursor);
        const QString why = QString::fromStdString(wtevdev::PointerOnly(found));
        QCOMPARE(why.isEmpty(), !drivesCursor);
        // The message has to name the device found and the place where the user can choose it.
        if (drivesCursor)
            QVERIFY2(why.contains(device.name) && why.contains("Digitizer Buttons"), qPrintable(why));
        const WTEVDEV_DEVICE keyed = described("Keyed", {BTN_0});
        // Rank 1 and last in the list, so it can win only because the first one moves the cursor,
        // not by its order.
        found.tablets.push_back({"/dev/input/event6", keyed, 1, false});
        QCOMPARE(QString::fromStdString(wtevdev::Automatic(found)->path),
                 drivesCursor ? "/dev/input/event6" : "/dev/input/event5");
        // Named by the user, it is served as any tablet.
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        // attach() stands for the user's choice and takes the rows that Automatic() passes over.
        QCOMPARE(fDriver.attach(fds[0], &device), 0);
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string(device.name));
    }

    // The device is grabbed only while the desktop has another pointing
    // device; a grab would otherwise take the user's last pointer away. A
    // grab tried is seen here as the refusal of a device held elsewhere.
    void neverGrabsTheLastPointingDevice_data()
    {
        QTest::addColumn<QString>("others");
        QTest::addColumn<bool>("grabs");
        QTest::newRow("nothing else") << "" << false;
        QTest::newRow("a keyboard") << "keyboard" << false;
        QTest::newRow("a joystick and a motion sensor") << "joystick,sensor" << false;
        QTest::newRow("a mouse") << "mouse" << true;
        QTest::newRow("a touchpad") << "touchpad" << true;
        // A touchscreen is refused as a tablet but still lets the user point, so it counts here.
        QTest::newRow("a keyboard and a touchscreen") << "keyboard,touchscreen" << true;
    }
    void neverGrabsTheLastPointingDevice()
    {
        QFETCH(QString, others);
        QFETCH(bool, grabs);
        InputClass desktop;
        int n = 0;
        // Without SkipEmptyParts the empty row would give one empty kind; with it the directory
        // simply stays empty.
        for (const QString& kind : others.split(',', Qt::SkipEmptyParts)) {
            if (kind == "keyboard")
                desktop.add(n++, {{EV_KEY, {KEY_A, KEY_ENTER, KEY_LEFTCTRL}}});
            else if (kind == "joystick")
                desktop.add(n++, {{EV_ABS, {ABS_X, ABS_Y}}, {EV_KEY, {BTN_TRIGGER, BTN_THUMB}}});
            else if (kind == "sensor")
                desktop.add(n++, {{EV_ABS, {ABS_X, ABS_Y, ABS_Z}}}, {INPUT_PROP_ACCELEROMETER});
            else if (kind == "mouse")
                desktop.add(n++, {{EV_REL, {REL_X, REL_Y, REL_WHEEL}}, {EV_KEY, {BTN_LEFT, BTN_RIGHT}}});
            else if (kind == "touchpad")
                desktop.add(n++, {{EV_ABS, {ABS_X, ABS_Y}}, {EV_KEY, {BTN_LEFT, BTN_TOOL_FINGER, BTN_TOUCH}}},
                            {INPUT_PROP_POINTER, INPUT_PROP_BUTTONPAD});
            else if (kind == "touchscreen")
                desktop.add(n++, {{EV_ABS, {ABS_X, ABS_Y}}, {EV_KEY, {BTN_TOUCH}}}, {INPUT_PROP_DIRECT});
        }
        // Device number 0 matches none of the entries, so nothing is left out of the count.
        QCOMPARE(wtevdev::OtherPointers(desktop.path(), 0) > 0, grabs);
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        const WTEVDEV_DEVICE d = described("QEMU QEMU USB Tablet", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE});
        QCOMPARE(fDriver.attach(fds[0], &d), 0);
        fDriver.inputClass(desktop.path().c_str());
        // With the grab set to fail, the open shows whether one was tried: no context means it
        // was, a context means the driver went on without it.
        fDriver.failGrab(EBUSY);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QCOMPARE(ctx == 0, grabs);
        // Without the grab the events must still arrive; the desktop merely sees them as well.
        if (ctx) {
            // Read all the same.
            send(fFeed, {ev(EV_ABS, ABS_X, 100), ev(EV_KEY, BTN_LEFT, 1), ev(EV_SYN, SYN_REPORT, 0)});
            QTRY_COMPARE(window.count(), std::size_t(1));
            fDriver.close(ctx);
        }
    }

    // The device itself is not another pointer: it is told apart by its
    // device number.
    void theDeviceItselfIsNotAnotherPointer()
    {
        InputClass desktop;
        desktop.add(3, {{EV_ABS, {ABS_X, ABS_Y}}, {EV_KEY, {BTN_LEFT, BTN_RIGHT}}}, {INPUT_PROP_POINTER});
        // event3 has the number 13:67, as 64 + 3 is 67. Given that number the entry is the device
        // itself and is left out; given 13:68 it is another device and counts.
        QCOMPARE(wtevdev::OtherPointers(desktop.path(), makedev(13, 67)), 0);
        QCOMPARE(wtevdev::OtherPointers(desktop.path(), makedev(13, 68)), 1);
        // A directory that is not there counts as no other pointers, so the driver would rather
        // not grab.
        QCOMPARE(wtevdev::OtherPointers(desktop.path() + "/missing", 0), 0);
    }

    // After the kernel dropped events the buttons are read again from the
    // kernel, so a release lost with them does not leave a button pressed.
    void buttonsAreReadAgainAfterADrop_data()
    {
        QTest::addColumn<QList<int>>("kernelKeys");
        QTest::addColumn<int>("buttons"); // after the drop; -1: nothing changed, nothing sent
        QTest::newRow("both released") << QList<int>{} << 0;
        QTest::newRow("right released") << QList<int>{BTN_LEFT} << 0x1;
        // The bits of puck(): left 0x1, right 0x2 and middle 0x4, together 0x7.
        QTest::newRow("middle pressed too") << QList<int>{BTN_LEFT, BTN_RIGHT, BTN_MIDDLE} << 0x7;
        QTest::newRow("as they were") << QList<int>{BTN_LEFT, BTN_RIGHT} << -1;
    }
    void buttonsAreReadAgainAfterADrop()
    {
        QFETCH(QList<int>, kernelKeys);
        QFETCH(int, buttons);
        int fds[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        fFeed = fds[1];
        const WTEVDEV_DEVICE d = puck();
        QCOMPARE(fDriver.attach(fds[0], &d), 0);
        Window window;
        LOGCONTEXTA record{};
        fDriver.info(WTI_DEFCONTEXT, 0, &record);
        const HCTX ctx = fDriver.open(&window.iface, &record, 1);
        QVERIFY(ctx != 0);
        // Leaves left and right down, 0x3, as the state before the drop.
        send(fFeed, {ev(EV_KEY, BTN_LEFT, 1), ev(EV_KEY, BTN_RIGHT, 1), ev(EV_SYN, SYN_REPORT, 0)});
        QTRY_COMPARE(window.count(), std::size_t(1));
        // For the row with nothing held this is empty, and data() may be null with a count of 0.
        std::vector<uint16_t> held(kernelKeys.begin(), kernelKeys.end());
        fDriver.keysDown(held.data(), int(held.size()));
        // What came after the drop marker up to the report is incomplete.
        send(fFeed, {ev(EV_SYN, SYN_DROPPED, 0), ev(EV_KEY, BTN_0 + 9, 1), ev(EV_SYN, SYN_REPORT, 0),
                     ev(EV_ABS, ABS_X, 2540), ev(EV_SYN, SYN_REPORT, 0)});
        // The first press and the move make two packets. The state read after the drop adds one
        // between them, but only if it differs from 0x3.
        const std::size_t expected = buttons < 0 ? 2 : 3;
        QTRY_COMPARE(window.count(), expected);
        Packet p{};
        if (buttons >= 0) {
            // The packet for the state read again. It is fetched before the last one, whose
            // reading would drop it.
            QVERIFY(fDriver.packet(ctx, window.messages[1].second, &p));
            QCOMPARE(p.buttons, uint32_t(buttons));
            // X has not moved yet at this point. BTN_0 + 9, sent inside the incomplete frame, must
            // not show in the buttons either.
            QCOMPARE(p.x, 0);
        }
        // The next frame goes on from the state read.
        QVERIFY(fDriver.packet(ctx, window.last().second, &p));
        // The last frame carries no key event, so its buttons are the state read from the kernel,
        // or the old 0x3 where nothing changed.
        QCOMPARE(p.buttons, uint32_t(buttons < 0 ? 0x3 : buttons));
        QCOMPARE(p.x, 1000);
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
        // Set before reset(), so the driver looks at the named device when it is next asked.
        // init() of the next test clears it.
        qputenv("HOLLENBRAK_EVDEV_DEVICE", device);
        fDriver.reset();
        QCOMPARE(fDriver.text(WTI_DEVICES, DVC_NAME), std::string());
        LOGCONTEXTA record{};
        // Without a device there is no default context: the size is 0, and the open below must
        // fail with the zeroed record.
        QCOMPARE(fDriver.info(WTI_DEFCONTEXT, 0, &record), WTUINT(0));
        Window window;
        QCOMPARE(fDriver.open(&window.iface, &record, 1), HCTX(0));
        const std::string why = fDriver.why();
        // The text has to name the path that was asked for as well as the cause.
        QVERIFY2(why.find(device.toStdString()) != std::string::npos, why.c_str());
        QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
        // A short buffer is filled and terminated, never overrun.
        char small[8];
        std::memset(small, 'x', sizeof small);
        // The result is the size of the whole text, not of the part that fitted, so a caller can
        // tell that it was cut.
        QVERIFY(fDriver.reason(small, 4) > 4);
        // Four bytes hold three characters and the terminator; the fifth must still be the 'x' put
        // there.
        QCOMPARE(small[3], '\0');
        QCOMPARE(small[4], 'x');
    }
};

// Runs on QCoreApplication, so the test needs no display. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(EvdevDriverTest)
#include "tst_wintab_evdev.moc"
