// Tablet driver over Linux evdev: takes the best digitizer among
// /dev/input/event* (or the one it is told), reports its axes in 1000 counts
// per inch (or centimetre) with Y up, grabs it while a context is open
// (unless the desktop has no other pointing device), and
// queues one packet per input frame. A tablet plugged in later is found when
// the driver is next asked for one; one unplugged is reported to the open
// contexts.
#include "wintab_evdev.h"
#include "evdev_devices.h"
#include "wintab_queue.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

constexpr int queueCapacity = 32;
constexpr int maxContexts = 16;
constexpr WTLONG countsPerUnit = 1000;
// What a device that does not report its resolution is taken to count.
constexpr double defaultLinesPerInch = 1000.0;
// How often the device list is looked at again when asked for a tablet.
constexpr auto rescanInterval = std::chrono::seconds(1);

struct ButtonCode {
    uint16_t code;
    int bit;
    const char* name;
};

// Kernel key codes to the driver's button bits. A device has one family of
// these, so the families may share bits. Numbered buttons 10 to 15 have no
// names in the kernel's table but are the same family.
const ButtonCode defaultButtons[] = {
    {BTN_LEFT, 0, "Left"}, {BTN_RIGHT, 1, "Right"}, {BTN_MIDDLE, 2, "Middle"}, {BTN_SIDE, 3, "Side"},
    {BTN_EXTRA, 4, "Extra"}, {BTN_FORWARD, 5, "Forward"}, {BTN_BACK, 6, "Back"}, {BTN_TASK, 7, "Task"},
    {BTN_TOUCH, 0, "Tip"}, {BTN_STYLUS, 1, "Barrel"}, {BTN_STYLUS2, 2, "Upper Barrel"}, {BTN_STYLUS3, 3, "Third Barrel"},
    {BTN_0, 0, nullptr}, {BTN_1, 1, nullptr}, {BTN_2, 2, nullptr}, {BTN_3, 3, nullptr}, {BTN_4, 4, nullptr},
    {BTN_5, 5, nullptr}, {BTN_6, 6, nullptr}, {BTN_7, 7, nullptr}, {BTN_8, 8, nullptr}, {BTN_9, 9, nullptr},
    {BTN_0 + 10, 10, nullptr}, {BTN_0 + 11, 11, nullptr}, {BTN_0 + 12, 12, nullptr}, {BTN_0 + 13, 13, nullptr},
    {BTN_0 + 14, 14, nullptr}, {BTN_0 + 15, 15, nullptr},
};

using wtdriver::Context;
using wtdriver::Packet;
using wtdriver::answerBytes;
using wtdriver::answerText;
using wtdriver::answerValue;

// Every button of the device gets a bit: the known families theirs, any
// other the lowest bit still free. "code:bit,code:bit" from the environment
// comes on top.
std::map<uint16_t, int> buttonTable(const WTEVDEV_DEVICE& device)
{
    std::map<uint16_t, int> table;
    uint32_t used = 0;
    for (const ButtonCode& b : defaultButtons)
        if (wtevdev::HasCode(device, b.code)) {
            table[b.code] = b.bit;
            used |= 1u << b.bit;
        }
    for (uint32_t i = 0; i < device.nCodes && i < WTEVDEV_MAX_CODES; ++i) {
        const uint16_t code = device.codes[i];
        if (wtevdev::IsTool(code) || table.count(code))
            continue;
        int bit = 0;
        while (bit < 32 && (used >> bit) & 1u)
            ++bit;
        if (bit == 32)
            break;
        table[code] = bit;
        used |= 1u << bit;
    }
    const char* custom = std::getenv("HOLLENBRAK_EVDEV_BUTTONS");
    for (const char* p = custom ? custom : ""; *p;) {
        char* end = nullptr;
        const long code = std::strtol(p, &end, 0);
        if (end == p || *end != ':')
            break;
        p = end + 1;
        const long bit = std::strtol(p, &end, 0);
        if (end == p)
            break;
        if (code >= 0 && code <= KEY_MAX && bit >= 0 && bit < 32)
            table[static_cast<uint16_t>(code)] = static_cast<int>(bit);
        p = *end == ',' ? end + 1 : end;
    }
    return table;
}

std::string buttonName(uint16_t code, int bit)
{
    for (const ButtonCode& b : defaultButtons)
        if (b.code == code && b.name)
            return b.name;
    return "Button " + std::to_string(bit);
}

struct Driver {
    std::mutex lock;
    bool probed = false;
    std::chrono::steady_clock::time_point lastScan{};
    std::string chosen;        // the device named by the environment at the last look
    std::string reason;        // why there is no device
    std::string openFailure;   // why the last open was refused
    std::string path;          // the device file; empty when attached
    dev_t node = 0;            // its device number, to notice a replacement
    int fd = -1;
    bool attached = false;
    bool grabbed = false;
    int grabError = 0;
    std::string inputClass = "/sys/class/input"; // where the other pointing devices are listed
    std::vector<uint16_t> attachedKeys;           // the keys an attached stream's kernel holds down
    WTEVDEV_DEVICE device{};
    double xPerMm = 0.0;       // counts per millimetre, as reported or assumed
    double yPerMm = 0.0;
    bool present = false;
    WTUINT units = TU_INCHES;
    std::map<uint16_t, int> buttons;
    std::vector<std::string> buttonNames;
    std::map<HCTX, Context> contexts;
    WTUINT nextSerial = 1;
    int overflows = 0;
    std::thread reader;
    int wake[2] = {-1, -1};

    // Scaled state of the frame being read.
    uint32_t mask = 0;
    int32_t rawX = 0;
    int32_t rawY = 0;
    bool frameChanged = false;
    bool dropping = false;
};

Driver& driver()
{
    static Driver d;
    return d;
}

double mmPerUnit(const Driver& d) { return d.units == TU_CENTIMETERS ? 10.0 : 25.4; }

// Counts per millimetre of one axis: its own, else the other axis's, else
// what the environment says, else the usual digitizer's 1000 lines per inch.
double perMm(int32_t own, int32_t other)
{
    if (own > 0)
        return own;
    if (other > 0)
        return other;
    const char* configured = std::getenv("HOLLENBRAK_EVDEV_RESOLUTION");
    const double lpi = configured ? std::strtod(configured, nullptr) : 0.0;
    return (lpi > 0.0 && std::isfinite(lpi) ? lpi : defaultLinesPerInch) / 25.4;
}

// Raw counts to driver counts.
int32_t scale(const Driver& d, int64_t counts, double perMillimetre)
{
    const double v = static_cast<double>(counts) * countsPerUnit / perMillimetre / mmPerUnit(d);
    return static_cast<int32_t>(std::llround(std::clamp(v, -2.0e9, 2.0e9)));
}

AXIS axis(const Driver& d, int32_t min, int32_t max, double perMillimetre)
{
    return AXIS{0, scale(d, static_cast<int64_t>(max) - min, perMillimetre), d.units,
                static_cast<WTFIX32>(countsPerUnit) << 16};
}
AXIS xAxis(const Driver& d) { return axis(d, d.device.xMin, d.device.xMax, d.xPerMm); }
AXIS yAxis(const Driver& d) { return axis(d, d.device.yMin, d.device.yMax, d.yPerMm); }

void adopt(Driver& d, const WTEVDEV_DEVICE& device)
{
    d.device = device;
    d.device.name[sizeof d.device.name - 1] = '\0';
    d.present = true;
    d.reason.clear();
    d.openFailure.clear();
    // Nothing of another device's state carries over.
    d.mask = 0;
    d.rawX = device.xMin;
    d.rawY = device.yMin;
    d.frameChanged = d.dropping = false;
    d.xPerMm = perMm(device.xResolution, device.yResolution);
    d.yPerMm = perMm(device.yResolution, device.xResolution);
    d.buttons = buttonTable(device);
    d.buttonNames.clear();
    for (const auto& [code, bit] : d.buttons) {
        if (!wtevdev::HasCode(device, code))
            continue;
        if (d.buttonNames.size() <= static_cast<std::size_t>(bit))
            d.buttonNames.resize(static_cast<std::size_t>(bit) + 1);
        if (d.buttonNames[static_cast<std::size_t>(bit)].empty())
            d.buttonNames[static_cast<std::size_t>(bit)] = buttonName(code, bit);
    }
    for (std::size_t i = 0; i < d.buttonNames.size(); ++i)
        if (d.buttonNames[i].empty())
            d.buttonNames[i] = "Button " + std::to_string(i);
}

std::string disconnected(const Driver& d) { return "The tablet " + std::string(d.device.name) + " was disconnected."; }

// Whether the device file still leads to the device taken.
bool stillThere(const Driver& d)
{
    struct stat st{};
    return stat(d.path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == d.node;
}

void take(Driver& d, const std::string& path, const WTEVDEV_DEVICE& device)
{
    struct stat st{};
    d.path = path;
    d.node = stat(path.c_str(), &st) == 0 ? st.st_rdev : 0;
    adopt(d, device);
}

// Looks for the device, again when none is there, when the one taken went
// away or when the environment names another; never while a context is open,
// and at most once a second unless the choice changed.
void probe(Driver& d)
{
    if (d.attached)
        return;
    const char* env = std::getenv("HOLLENBRAK_EVDEV_DEVICE");
    const std::string named = env ? env : "";
    if (d.probed) {
        if (!d.contexts.empty())
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool choiceChanged = named != d.chosen;
        if (!choiceChanged && now - d.lastScan < rescanInterval)
            return;
        d.lastScan = now;
        if (d.present && !choiceChanged && stillThere(d))
            return;
        if (d.present && !choiceChanged)
            d.reason = disconnected(d);
        d.present = false;
    } else {
        d.lastScan = std::chrono::steady_clock::now();
    }
    const std::string lost = d.probed && !d.present ? d.reason : std::string();
    d.probed = true;
    d.chosen = named;
    d.path.clear();
    const char* units = std::getenv("HOLLENBRAK_EVDEV_UNITS");
    d.units = units && std::strcmp(units, "cm") == 0 ? TU_CENTIMETERS : TU_INCHES;
    if (!named.empty()) {
        const int fd = open(named.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            d.reason = wtevdev::OpenFailure(named, errno);
            return;
        }
        WTEVDEV_DEVICE device{};
        const bool described = wtevdev::Describe(fd, device);
        close(fd);
        if (!described) {
            d.reason = named + " is not a tablet: it reports no absolute X and Y.";
            return;
        }
        take(d, named, device);
        return;
    }
    const wtevdev::ScanResult found = wtevdev::Scan("/dev/input");
    if (const wtevdev::Candidate* best = wtevdev::Automatic(found)) {
        take(d, best->path, best->device);
        return;
    }
    if (!found.tablets.empty())
        d.reason = wtevdev::PointerOnly(found);
    else if (!found.refused.empty())
        d.reason = found.refused;
    else if (lost.find("disconnected") != std::string::npos)
        d.reason = lost;
    else
        d.reason = "No tablet was found among /dev/input/event*.";
}

LOGCONTEXTA defaultContext(const Driver& d)
{
    LOGCONTEXTA c{};
    std::strncpy(c.lcName, "Default Digitizing", sizeof c.lcName - 1);
    c.lcOptions = CXO_MESSAGES;
    c.lcMsgBase = WT_DEFBASE;
    c.lcPktRate = 100;
    c.lcPktData = PK_BUTTONS | PK_X | PK_Y;
    c.lcMoveMask = PK_X | PK_Y;
    c.lcBtnDnMask = c.lcBtnUpMask = 0xFFFFFFFFu;
    const AXIS x = xAxis(d);
    const AXIS y = yAxis(d);
    c.lcInExtX = c.lcOutExtX = x.axMax;
    c.lcInExtY = c.lcOutExtY = y.axMax;
    c.lcSensX = c.lcSensY = 1u << 16;
    return c;
}

void postAll(Driver& d, WTUINT offset, WTUINT serial)
{
    for (auto& [handle, ctx] : d.contexts)
        if (ctx.window)
            ctx.window->post(ctx.window, ctx.record.lcMsgBase + offset, serial, static_cast<WTLPARAM>(handle));
}

void emitPacket(Driver& d)
{
    const int32_t x = scale(d, static_cast<int64_t>(d.rawX) - d.device.xMin, d.xPerMm);
    const int32_t y = scale(d, static_cast<int64_t>(d.device.yMax) - d.rawY, d.yPerMm);
    const WTUINT serial = d.nextSerial++;
    for (auto& [handle, ctx] : d.contexts) {
        if (static_cast<int>(ctx.queue.size()) >= queueCapacity) {
            ++d.overflows;
            continue;
        }
        ctx.queue.push_back(Packet{serial, d.mask, x, y});
        if (ctx.window)
            ctx.window->post(ctx.window, ctx.record.lcMsgBase + WT_PACKET, serial, static_cast<WTLPARAM>(handle));
    }
}

// The buttons and position as the kernel holds them now, for a device
// read afresh or after the kernel dropped events (a release among them).
void readKernelState(Driver& d)
{
    std::vector<unsigned long> keys;
    if (d.attached) {
        keys.assign(KEY_MAX / (sizeof(unsigned long) * 8) + 1, 0);
        for (const uint16_t code : d.attachedKeys)
            keys[code / (sizeof(unsigned long) * 8)] |= 1UL << (code % (sizeof(unsigned long) * 8));
    } else {
        keys = wtevdev::KeysDown(d.fd);
    }
    d.mask = 0;
    for (const auto& [code, bit] : d.buttons)
        if (wtevdev::TestBit(keys, code))
            d.mask |= 1u << bit;
    input_absinfo a{};
    if (ioctl(d.fd, EVIOCGABS(ABS_X), &a) >= 0)
        d.rawX = a.value;
    if (ioctl(d.fd, EVIOCGABS(ABS_Y), &a) >= 0)
        d.rawY = a.value;
}

void handleEvent(Driver& d, const input_event& e)
{
    if (e.type == EV_SYN) {
        if (e.code == SYN_DROPPED) {
            d.dropping = true;
        } else if (e.code == SYN_REPORT && d.dropping) {
            // The frame after a drop is incomplete: what the kernel holds now
            // replaces it, and a change from what was last sent is sent.
            const uint32_t mask = d.mask;
            const int32_t x = d.rawX;
            const int32_t y = d.rawY;
            readKernelState(d);
            if (d.mask != mask || d.rawX != x || d.rawY != y)
                emitPacket(d);
            d.dropping = false;
            d.frameChanged = false;
        } else if (e.code == SYN_REPORT) {
            if (d.frameChanged)
                emitPacket(d);
            d.frameChanged = false;
        }
        return;
    }
    if (d.dropping)
        return;
    if (e.type == EV_ABS && (e.code == ABS_X || e.code == ABS_Y)) {
        (e.code == ABS_X ? d.rawX : d.rawY) = e.value;
        d.frameChanged = true;
    } else if (e.type == EV_KEY) {
        auto it = d.buttons.find(e.code);
        if (it == d.buttons.end())
            return;
        const uint32_t bit = 1u << it->second;
        d.mask = e.value ? (d.mask | bit) : (d.mask & ~bit);
        d.frameChanged = true;
    }
}

void deviceLost(Driver& d, const std::string& why)
{
    d.present = false;
    d.reason = why;
    postAll(d, WT_INFOCHANGE, 0);
}

void readLoop(int fd, int wakeFd)
{
    Driver& d = driver();
    std::vector<unsigned char> pending;
    unsigned char buffer[64 * sizeof(input_event)];
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        std::lock_guard g(d.lock);
        if (n <= 0) {
            deviceLost(d, disconnected(d));
            return;
        }
        // A pipe may split a record; keep the rest for the next read.
        pending.insert(pending.end(), buffer, buffer + n);
        std::size_t used = 0;
        for (; pending.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
            input_event e{};
            std::memcpy(&e, pending.data() + used, sizeof e);
            handleEvent(d, e);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// Called with the lock held.
bool startReading(Driver& d)
{
    if (d.reader.joinable())
        return true;
    if (d.fd < 0) {
        d.fd = open(d.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (d.fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENODEV)
                deviceLost(d, disconnected(d));
            else
                d.openFailure = wtevdev::OpenFailure(d.path, error);
            return false;
        }
    }
    // Grabbed, so that the puck does not also move the desktop pointer. A
    // device that another program has grabbed sends it everything and us
    // nothing; a recorded stream cannot be grabbed and needs no grab.
    // The last pointing device is never grabbed: that would freeze the
    // desktop pointer (a virtual machine's only mouse, say) while digitizing.
    const bool mayGrab = wtevdev::OtherPointers(d.inputClass, d.node) > 0;
    const int grab = !mayGrab ? (errno = 0, -1) : d.grabError ? (errno = d.grabError, -1) : ioctl(d.fd, EVIOCGRAB, 1);
    if (grab < 0 && errno == EBUSY) {
        d.openFailure = "The tablet " + std::string(d.device.name) +
                        " is held by another program, which takes all of its input. Close that program and "
                        "start again.";
        if (!d.attached) {
            close(d.fd);
            d.fd = -1;
        }
        return false;
    }
    d.grabbed = grab == 0;
    if (pipe2(d.wake, O_CLOEXEC) < 0) {
        d.openFailure = std::string("The tablet cannot be read: ") + std::strerror(errno) + ".";
        return false;
    }
    // A device read afresh starts from the kernel's state of its keys and
    // axes; a descriptor kept open continues where it left off.
    if (!d.attached)
        readKernelState(d);
    d.frameChanged = d.dropping = false;
    d.openFailure.clear();
    d.reader = std::thread(readLoop, d.fd, d.wake[0]);
    return true;
}

// Called without the lock: the reader takes it for every record.
void stopReading(std::unique_lock<std::mutex>& held)
{
    Driver& d = driver();
    if (!d.reader.joinable())
        return;
    const char stop = 1;
    [[maybe_unused]] const ssize_t w = write(d.wake[1], &stop, 1);
    std::thread reader = std::move(d.reader);
    held.unlock();
    reader.join();
    held.lock();
    close(d.wake[0]);
    close(d.wake[1]);
    d.wake[0] = d.wake[1] = -1;
    if (d.grabbed && d.fd >= 0)
        ioctl(d.fd, EVIOCGRAB, 0);
    d.grabbed = false;
    if (!d.attached && d.fd >= 0) {
        close(d.fd);
        d.fd = -1;
    }
}

void closeAll(std::unique_lock<std::mutex>& held)
{
    Driver& d = driver();
    for (auto& [handle, ctx] : d.contexts)
        if (ctx.window)
            ctx.window->release(ctx.window);
    d.contexts.clear();
    stopReading(held);
}

} // namespace

extern "C" {

WTUINT WTInfoA(WTUINT category, WTUINT index, void* out)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    probe(d);
    const bool device = d.present;
    const WTUINT nButtons = static_cast<WTUINT>(std::max<std::size_t>(d.buttonNames.size(), 1));
    switch (category) {
    case WTI_INTERFACE:
        switch (index) {
        case IFC_WINTABID: return answerText("Hollenbrak evdev tablet driver 1.0", out);
        case IFC_SPECVERSION: return answerValue<uint16_t>(0x0101, out);
        case IFC_IMPLVERSION: return answerValue<uint16_t>(0x0100, out);
        case IFC_NDEVICES: return answerValue<WTUINT>(device ? 1 : 0, out);
        case IFC_NCURSORS: return answerValue<WTUINT>(device ? 1 : 0, out);
        case IFC_NCONTEXTS: return answerValue<WTUINT>(maxContexts, out);
        case IFC_CTXOPTIONS: return answerValue<WTUINT>(CXO_MESSAGES, out);
        }
        return 0;
    case WTI_STATUS:
        return index == STA_CONTEXTS ? answerValue<WTUINT>(static_cast<WTUINT>(d.contexts.size()), out) : 0;
    case WTI_DEFCONTEXT:
        return device ? answerValue(defaultContext(d), out) : 0;
    case WTI_DEVICES:
        switch (index) {
        case DVC_NAME: return answerText(device ? d.device.name : "", out);
        case DVC_NCSRTYPES: return device ? answerValue<WTUINT>(1, out) : 0;
        case DVC_FIRSTCSR: return device ? answerValue<WTUINT>(0, out) : 0;
        case DVC_PKTRATE: return device ? answerValue<WTUINT>(100, out) : 0;
        case DVC_X: return device ? answerValue(xAxis(d), out) : 0;
        case DVC_Y: return device ? answerValue(yAxis(d), out) : 0;
        }
        return 0;
    case WTI_CURSORS:
        if (!device)
            return 0;
        switch (index) {
        case CSR_NAME: return answerText(d.device.puck ? "Puck" : "Pen", out);
        case CSR_ACTIVE: return answerValue<WTBOOL>(1, out);
        case CSR_BUTTONS: return answerValue<uint8_t>(static_cast<uint8_t>(nButtons), out);
        case CSR_BTNNAMES: {
            std::string bytes;
            for (const std::string& name : d.buttonNames)
                bytes += name + '\0';
            return bytes.empty() ? answerText("Button 0", out) : answerBytes(bytes.data(), bytes.size(), out);
        }
        }
        return 0;
    default:
        return 0;
    }
}

WTUINT WTNoTabletReasonA(char* buffer, WTUINT size)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    probe(d);
    const std::string& why = d.present ? d.openFailure : d.reason;
    if (why.empty())
        return 0;
    if (buffer && size) {
        const std::size_t n = std::min<std::size_t>(why.size(), size - 1);
        std::memcpy(buffer, why.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<WTUINT>(why.size() + 1);
}

HCTX WTOpenA(HWTWND window, LOGCONTEXTA* record, WTBOOL enable)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    probe(d);
    if (!record || !d.present || d.contexts.size() >= static_cast<std::size_t>(maxContexts))
        return 0;
    if (!startReading(d))
        return 0;
    HCTX h = 1;
    while (d.contexts.count(h))
        ++h;
    Context& c = d.contexts[h];
    c.record = *record;
    c.record.lcName[WT_LCNAMELEN - 1] = '\0';
    c.record.lcStatus = enable ? 0 : 1;
    c.window = window;
    if (window)
        window->retain(window);
    return h;
}

WTBOOL WTClose(HCTX context)
{
    Driver& d = driver();
    std::unique_lock g(d.lock);
    auto it = d.contexts.find(context);
    if (it == d.contexts.end())
        return 0;
    if (it->second.window)
        it->second.window->release(it->second.window);
    d.contexts.erase(it);
    if (d.contexts.empty())
        stopReading(g);
    return 1;
}

WTBOOL WTPacket(HCTX context, WTUINT serial, void* out)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    auto c = d.contexts.find(context);
    if (c == d.contexts.end())
        return 0;
    return wtdriver::takePacket(c->second, serial, out) ? 1 : 0;
}

int32_t WTQueueSizeGet(HCTX context)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return d.contexts.count(context) ? queueCapacity : 0;
}

WTBOOL WTGetA(HCTX context, LOGCONTEXTA* record)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    auto c = d.contexts.find(context);
    if (c == d.contexts.end() || !record)
        return 0;
    *record = c->second.record;
    return 1;
}

WTBOOL WTQueuePacketsEx(HCTX context, WTUINT* oldest, WTUINT* newest)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    auto c = d.contexts.find(context);
    return c != d.contexts.end() && wtdriver::queueRange(c->second, oldest, newest) ? 1 : 0;
}

static_assert(std::is_same_v<decltype(&WTInfoA), WTINFOA_FN>);
static_assert(std::is_same_v<decltype(&WTOpenA), WTOPENA_FN>);
static_assert(std::is_same_v<decltype(&WTClose), WTCLOSE_FN>);
static_assert(std::is_same_v<decltype(&WTPacket), WTPACKET_FN>);
static_assert(std::is_same_v<decltype(&WTQueueSizeGet), WTQUEUESIZEGET_FN>);
static_assert(std::is_same_v<decltype(&WTGetA), WTGETA_FN>);
static_assert(std::is_same_v<decltype(&WTQueuePacketsEx), WTQUEUEPACKETSEX_FN>);
static_assert(std::is_same_v<decltype(&WTNoTabletReasonA), WTNOTABLETREASONA_FN>);

int wtevdev_attach(int fd, const WTEVDEV_DEVICE* device)
{
    if (fd < 0 || !device)
        return -1;
    wtevdev_reset();
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.probed = true;
    d.units = TU_INCHES;
    d.attached = true;
    d.fd = fd;
    d.path.clear();
    adopt(d, *device);
    return 0;
}

void wtevdev_reset(void)
{
    Driver& d = driver();
    std::unique_lock g(d.lock);
    closeAll(g);
    if (d.fd >= 0)
        close(d.fd);
    d.fd = -1;
    d.attached = false;
    d.grabbed = false;
    d.grabError = 0;
    d.inputClass = "/sys/class/input";
    d.attachedKeys.clear();
    d.present = false;
    d.probed = false;
    d.chosen.clear();
    d.reason.clear();
    d.openFailure.clear();
    d.path.clear();
    d.node = 0;
    d.overflows = 0;
}

int wtevdev_overflows(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return d.overflows;
}

void wtevdev_fail_grab(int error)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.grabError = error;
}

void wtevdev_set_input_class(const char* directory)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.inputClass = directory ? directory : "/sys/class/input";
}

void wtevdev_set_keys_down(const uint16_t* codes, int count)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.attachedKeys.clear();
    for (int i = 0; codes && i < count; ++i)
        if (codes[i] <= KEY_MAX)
            d.attachedKeys.push_back(codes[i]);
}

} // extern "C"
