// Which Linux input devices can serve as a digitizer, and which of them
// serves best. Shared by the evdev tablet driver, which takes the best one
// (or the one it is told), and by the program's digitizer setup, which
// lists them for the user to choose from.
#pragma once

#include "wintab_evdev.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace wtevdev {

// How well the device suits as a digitizer; 0 when it does not: no usable
// absolute X and Y, nothing to press, or a touchpad, touchscreen, joystick,
// tablet pad or motion sensor. A puck ranks above a pen, a pen above an
// absolute pointer with mouse buttons; a device that reports its
// resolution and has more buttons ranks higher; a virtual machine's pointer
// ranks below every real device.
int Rank(const WTEVDEV_DEVICE& device);

// Why Rank refused the device, for messages; empty when it did not.
std::string Refusal(const WTEVDEV_DEVICE& device);

// The device moves the desktop pointer: an absolute pointer with mouse
// buttons and no pen or puck (a virtual machine's tablet among them), or a
// virtual machine's pointer of any kind. Grabbing it would take the user's
// mouse away, so it is taken only when the user names it.
bool DrivesCursor(const WTEVDEV_DEVICE& device);

// What the kernel tells about the open device. False when it has no
// absolute X and Y.
bool Describe(int fd, WTEVDEV_DEVICE& device);

// The device has this key code.
bool HasCode(const WTEVDEV_DEVICE& device, unsigned code);
// A key code that names the tool in use (pen, puck, finger), not a button.
bool IsTool(unsigned code);
// Which of the open device's keys are down now, as a kernel bit array.
std::vector<unsigned long> KeysDown(int fd);
bool TestBit(const std::vector<unsigned long>& bits, unsigned bit);

struct Candidate {
    std::string path;
    WTEVDEV_DEVICE device{};
    int rank = 0;
    bool drivesCursor = false; // DrivesCursor(device)
};

struct ScanResult {
    std::vector<Candidate> tablets; // best first; equal ranks in device order
    std::string refused;            // why a device could not be read, when one could not
};

// The digitizers among directory/event*. A device that cannot be opened
// leaves its reason in refused (a refused permission before other reasons).
ScanResult Scan(const std::string& directory);

// The best digitizer to take unasked: the first that does not move the
// desktop pointer; nullptr when there is none.
const Candidate* Automatic(const ScanResult& found);

// Why Automatic found nothing among the digitizers found, naming one that
// moves the desktop pointer; empty when it found one or none was there.
std::string PointerOnly(const ScanResult& found);

// How many pointing devices (mice, touchpads, touchscreens, tablets,
// absolute pointers) other than the device numbered self (0: none left out)
// the kernel lists under classDirectory, its /sys/class/input. Read from
// sysfs, which every user may read, unlike the devices themselves.
int OtherPointers(const std::string& classDirectory, dev_t self);

// "The tablet <path> may not be read by this user ...", for an open error.
std::string OpenFailure(const std::string& path, int error);

} // namespace wtevdev
