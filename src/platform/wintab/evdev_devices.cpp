/*
 * Reads what Linux event devices can do and decides which of them can digitize. Scan opens the
 * nodes in number order, Describe fills a record from the kernel's answers, Rank scores it with
 * Refusal as the gate, and DrivesCursor marks the ones that act as the mouse. Automatic and
 * PointerOnly then work on the sorted result. OtherPointers takes a separate path through sysfs
 * text and opens no device. Nothing is remembered between calls.
 */
#include "evdev_devices.h"

#include <linux/input.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace wtevdev {

namespace {

// A surface narrower than this many counts is a pad's ring or strip, not a
// place to trace on.
constexpr int32_t minimumRange = 100;

// One word more than the division gives, so bit max itself fits: 767 with 64-bit words needs 767 /
// 64 + 1 = 12. A failed request reads as a device with no codes.
std::vector<unsigned long> readBits(int fd, unsigned type, unsigned max)
{
    std::vector<unsigned long> bits(max / (sizeof(unsigned long) * 8) + 1, 0);
    if (ioctl(fd, EVIOCGBIT(type, bits.size() * sizeof(unsigned long)), bits.data()) < 0)
        std::fill(bits.begin(), bits.end(), 0);
    return bits;
}

// Both ends of the range count. The second bound keeps the loop inside codes even when nCodes is
// larger.
bool hasAny(const WTEVDEV_DEVICE& d, unsigned first, unsigned last)
{
    for (uint32_t i = 0; i < d.nCodes && i < WTEVDEV_MAX_CODES; ++i)
        if (d.codes[i] >= first && d.codes[i] <= last)
            return true;
    return false;
}

int buttonCount(const WTEVDEV_DEVICE& d)
{
    int n = 0;
    for (uint32_t i = 0; i < d.nCodes && i < WTEVDEV_MAX_CODES; ++i)
        if (!IsTool(d.codes[i]))
            ++n;
    return n;
}

// Matches a word anywhere in the name, whatever its case.
bool virtualMachine(const char* name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"qemu", "virtualbox", "vmware", "virtual"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

// The flags do not exclude each other: a tablet may report both pen and puck, so callers test them
// in order of preference.
struct Kind {
    bool pen, puck, numbered, mouse;
};

Kind kindOf(const WTEVDEV_DEVICE& d)
{
    return Kind{HasCode(d, BTN_TOOL_PEN) || HasCode(d, BTN_STYLUS) || HasCode(d, BTN_TOOL_RUBBER),
                HasCode(d, BTN_TOOL_MOUSE) || HasCode(d, BTN_TOOL_LENS), hasAny(d, BTN_0, BTN_0 + 15),
                hasAny(d, BTN_LEFT, BTN_JOYSTICK - 1)};
}

// Compared as a number, because as text event10 would sort before event2. The last "event" is
// taken, so one in a directory name does no harm.
unsigned eventNumber(const std::string& path)
{
    const auto at = path.rfind("event");
    return at == std::string::npos ? 0u : static_cast<unsigned>(std::strtoul(path.c_str() + at + 5, nullptr, 10));
}

// A capability file of sysfs: hexadecimal words of the kernel's long, the
// most significant first.
std::vector<unsigned long> sysfsBits(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    std::vector<unsigned long> bits(words.size(), 0);
    // The first word read goes to the highest index: "3 0 5" gives bits[2] = 3 and bits[0] = 5.
    for (std::size_t i = 0; i < words.size(); ++i)
        bits[words.size() - 1 - i] = std::strtoul(words[i].c_str(), nullptr, 16);
    return bits;
}

bool anyBit(const std::vector<unsigned long>& bits, unsigned first, unsigned last)
{
    for (unsigned b = first; b <= last; ++b)
        if (TestBit(bits, b))
            return true;
    return false;
}

// What moves the pointer: a relative mouse, or anything with absolute X and
// Y and a button, touch or tool (not a joystick nor a motion sensor).
bool pointingDevice(const std::string& device)
{
    const auto ev = sysfsBits(device + "/capabilities/ev");
    const auto key = sysfsBits(device + "/capabilities/key");
    const bool mouseButton = anyBit(key, BTN_LEFT, BTN_TASK);
    // A device with relative axes that fails this test may still qualify by its absolute axes
    // below.
    if (TestBit(ev, EV_REL)) {
        const auto rel = sysfsBits(device + "/capabilities/rel");
        if (TestBit(rel, REL_X) && TestBit(rel, REL_Y) && mouseButton)
            return true;
    }
    // An accelerometer reports absolute X and Y too, so the property has to rule it out before the
    // axes are looked at.
    if (!TestBit(ev, EV_ABS) || TestBit(sysfsBits(device + "/properties"), INPUT_PROP_ACCELEROMETER))
        return false;
    const auto abs = sysfsBits(device + "/capabilities/abs");
    return TestBit(abs, ABS_X) && TestBit(abs, ABS_Y) &&
           (mouseButton || TestBit(key, BTN_TOUCH) || TestBit(key, BTN_TOOL_PEN) || TestBit(key, BTN_STYLUS) ||
            TestBit(key, BTN_TOOL_FINGER) || TestBit(key, BTN_TOOL_MOUSE));
}

} // namespace

bool HasCode(const WTEVDEV_DEVICE& d, unsigned code) { return hasAny(d, code, code); }

// The tool codes are not contiguous: touch and the stylus buttons lie between the quintuple and
// double taps, and those are buttons.
bool IsTool(unsigned code)
{
    return (code >= BTN_TOOL_PEN && code <= BTN_TOOL_QUINTTAP) || code == BTN_TOOL_DOUBLETAP ||
           code == BTN_TOOL_TRIPLETAP || code == BTN_TOOL_QUADTAP;
}

// A bit past the end reads as clear, so short arrays from sysfs need no padding. With 64-bit
// words, bit 70 is bit 6 of word 1.
bool TestBit(const std::vector<unsigned long>& bits, unsigned bit)
{
    const unsigned per = sizeof(unsigned long) * 8;
    return bit / per < bits.size() && (bits[bit / per] >> (bit % per)) & 1UL;
}

std::vector<unsigned long> KeysDown(int fd)
{
    std::vector<unsigned long> keys(KEY_MAX / (sizeof(unsigned long) * 8) + 1, 0);
    if (ioctl(fd, EVIOCGKEY(keys.size() * sizeof(unsigned long)), keys.data()) < 0)
        std::fill(keys.begin(), keys.end(), 0);
    return keys;
}

// The first matching reason wins, so the order of the tests is part of the result.
std::string Refusal(const WTEVDEV_DEVICE& d)
{
    const Kind k = kindOf(d);
    // The span counts, not the end value: 0 to 99 is refused, 0 to 100 passes.
    if (d.xMax - d.xMin < minimumRange || d.yMax - d.yMin < minimumRange)
        return "it has no surface to trace on";
    if (d.properties & (1u << INPUT_PROP_ACCELEROMETER))
        return "it is a motion sensor";
    // Must come before the touch tests: a pen tablet may also report fingers or be a display, and
    // would be refused there.
    if (k.pen || k.puck)
        return {};
    if (HasCode(d, BTN_TOOL_FINGER) || (d.properties & (1u << INPUT_PROP_BUTTONPAD)))
        return "it is a touchpad";
    if (d.properties & (1u << INPUT_PROP_DIRECT))
        return "it is a touchscreen";
    // This range takes in the game pad codes as well as the joystick ones.
    if (hasAny(d, BTN_JOYSTICK, BTN_DIGI - 1))
        return "it is a joystick or game pad";
    if (!k.numbered && !k.mouse)
        return "it has no pen or puck buttons";
    return {};
}

// Numbered buttons play no part here; mouse buttons count only without a pen or puck.
bool DrivesCursor(const WTEVDEV_DEVICE& d)
{
    const Kind k = kindOf(d);
    return virtualMachine(d.name) || (k.mouse && !k.pen && !k.puck);
}

// The answer points into found.tablets, so it is good only while that list lives unchanged.
const Candidate* Automatic(const ScanResult& found)
{
    for (const Candidate& c : found.tablets)
        if (!c.drivesCursor)
            return &c;
    return nullptr;
}

std::string PointerOnly(const ScanResult& found)
{
    if (found.tablets.empty() || Automatic(found))
        return {};
    // The list is not empty and Automatic rejected all of it, so the best entry is one that drives
    // the cursor.
    const Candidate& c = found.tablets.front();
    return "No tablet was found: " + std::string(c.device.name) + " (" + c.path +
           ") moves the desktop pointer, so it is taken only when chosen in Options > Setup > Digitizer Buttons.";
}

int OtherPointers(const std::string& classDirectory, dev_t self)
{
    int n = 0;
    DIR* dir = opendir(classDirectory.c_str());
    if (!dir)
        return 0;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "event", 5) != 0)
            continue;
        const std::string entry = classDirectory + "/" + e->d_name;
        unsigned major = 0;
        unsigned minor = 0;
        char colon = 0;
        std::ifstream number(entry + "/dev");
        // The file holds text such as "13:68". If it cannot be read, the entry is not taken for
        // self and goes on to the pointer test.
        if (self != 0 && number >> major >> colon >> minor && major == ::major(self) && minor == ::minor(self))
            continue;
        if (pointingDevice(entry + "/device"))
            ++n;
    }
    closedir(dir);
    return n;
}

// The kind sets the base, buttons add up to 32 and a known resolution adds 50. A pen with touch,
// two stylus buttons and a resolution gets 300 + 3 + 50 = 353. A bare puck starts at 400, above
// the best pen at 382.
int Rank(const WTEVDEV_DEVICE& d)
{
    if (!Refusal(d).empty())
        return 0;
    const Kind k = kindOf(d);
    int rank = k.puck ? 400 : k.pen ? 300 : k.numbered ? 250 : 200;
    rank += std::min(buttonCount(d), 32);
    if (d.xResolution > 0 && d.yResolution > 0)
        rank += 50;
    // A virtual mouse with three buttons and no resolution gets 200 + 3 - 150 = 53.
    if (virtualMachine(d.name))
        rank = std::max(rank - 150, 1);
    return rank;
}

// The record is cleared first and filled only after both axes have been read, so on false it holds
// nothing of the device.
bool Describe(int fd, WTEVDEV_DEVICE& d)
{
    d = WTEVDEV_DEVICE{};
    const auto abs = readBits(fd, EV_ABS, ABS_MAX);
    if (!TestBit(abs, ABS_X) || !TestBit(abs, ABS_Y))
        return false;
    input_absinfo x{};
    input_absinfo y{};
    if (ioctl(fd, EVIOCGABS(ABS_X), &x) < 0 || ioctl(fd, EVIOCGABS(ABS_Y), &y) < 0)
        return false;
    if (ioctl(fd, EVIOCGNAME(sizeof d.name - 1), d.name) < 0)
        std::strcpy(d.name, "Tablet");
    d.name[sizeof d.name - 1] = '\0';
    d.xMin = x.minimum;
    d.xMax = x.maximum;
    d.xResolution = x.resolution;
    d.yMin = y.minimum;
    d.yMax = y.maximum;
    d.yResolution = y.resolution;
    std::vector<unsigned long> props(INPUT_PROP_CNT / (sizeof(unsigned long) * 8) + 1, 0);
    // Properties are optional: when the request fails the mask stays 0. It has 32 bits, hence the
    // bound.
    if (ioctl(fd, EVIOCGPROP(props.size() * sizeof(unsigned long)), props.data()) >= 0)
        for (unsigned p = 0; p < 32 && p < INPUT_PROP_CNT; ++p)
            if (TestBit(props, p))
                d.properties |= 1u << p;
    const auto keys = readBits(fd, EV_KEY, KEY_MAX);
    // Starts above the keyboard keys, so only button and tool codes take up room, in ascending
    // order until the array is full.
    for (unsigned code = BTN_MISC; code <= KEY_MAX && d.nCodes < WTEVDEV_MAX_CODES; ++code)
        if (TestBit(keys, code))
            d.codes[d.nCodes++] = static_cast<uint16_t>(code);
    // A device that reports no pen tool counts as a puck, and so does one that reports both.
    d.puck = HasCode(d, BTN_TOOL_MOUSE) || HasCode(d, BTN_TOOL_LENS) || !HasCode(d, BTN_TOOL_PEN);
    return true;
}

std::string OpenFailure(const std::string& path, int error)
{
    if (error == EACCES || error == EPERM)
        return "The tablet " + path + " may not be read by this user (" + std::strerror(error) +
               "). Install the tablet server with 'cmake --install', which installs the udev rule that lets the "
               "user at the seat read it, then plug the tablet in again; or add the user to the 'input' group "
               "and log in again.";
    return "The tablet " + path + " cannot be opened: " + std::strerror(error) + ".";
}

ScanResult Scan(const std::string& directory)
{
    ScanResult result;
    std::vector<std::string> paths;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strncmp(e->d_name, "event", 5) == 0)
                paths.push_back(directory + "/" + e->d_name);
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return eventNumber(a) < eventNumber(b); });
    bool deniedSeen = false;
    for (const std::string& path : paths) {
        // Non-blocking, and closed again below: the scan only asks for capabilities and holds no
        // device.
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const bool denied = errno == EACCES || errno == EPERM;
            // The first failure is kept, but the first refused permission replaces an earlier
            // failure of another kind. With ENODEV, EACCES, EACCES in turn, the second is
            // reported.
            if (result.refused.empty() || (denied && !deniedSeen))
                result.refused = OpenFailure(path, errno);
            deniedSeen = deniedSeen || denied;
            continue;
        }
        Candidate c;
        c.path = path;
        // When Describe fails the rank stays 0 and the device is dropped below.
        if (Describe(fd, c.device)) {
            c.rank = Rank(c.device);
            c.drivesCursor = DrivesCursor(c.device);
        }
        close(fd);
        if (c.rank > 0)
            result.tablets.push_back(c);
    }
    // A stable sort, so equal ranks keep the event number order made above.
    std::stable_sort(result.tablets.begin(), result.tablets.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
    return result;
}

} // namespace wtevdev
