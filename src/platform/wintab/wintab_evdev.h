/* Control side of the evdev tablet driver, for tests and diagnostics: serve
   a device from any file descriptor that carries the kernel's input_event
   records (a pipe or a socket), without /dev/input.

   The driver itself is set up by the environment:
     HOLLENBRAK_EVDEV_DEVICE     the device file; else the best digitizer
                                 among /dev/input/event* that does not
                                 move the desktop pointer (a puck before a
                                 pen before a keyed digitizer)
     HOLLENBRAK_EVDEV_UNITS      "cm" for centimetre axes; inches otherwise
     HOLLENBRAK_EVDEV_BUTTONS    "code:bit,..." kernel key codes mapped to
                                 button bits over the built-in table
     HOLLENBRAK_EVDEV_RESOLUTION lines per inch of a device that does not
                                 report its resolution (1000 when unset)
   The environment is read again whenever no context is open, so a changed
   device choice takes effect without a restart. A tablet plugged in later
   is found when it is next asked for (at most once a second), and one
   unplugged is reported to the open contexts.
   Reading a device needs read access to it: the udev rule installed with
   the driver gives it to the user at the seat. */
#ifndef GRAVELON_WINTAB_EVDEV_H
#define GRAVELON_WINTAB_EVDEV_H

#include "wintab.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WTEVDEV_MAX_CODES 64

/* What the kernel would tell about a device. Axis values are the kernel's
   raw counts; resolutions are counts per millimetre, 0 when unknown. */
typedef struct tagWTEVDEV_DEVICE {
    char name[128];
    int32_t xMin, xMax, xResolution;
    int32_t yMin, yMax, yResolution;
    int32_t puck; /* 1: a puck (mouse-like cursor), 0: a pen */
    uint32_t properties; /* 1 << INPUT_PROP_* of the device */
    uint32_t nCodes;
    uint16_t codes[WTEVDEV_MAX_CODES]; /* the key codes from BTN_MISC on, tools included */
} WTEVDEV_DEVICE;

/* Serves the device from fd from now on; the driver owns fd and closes it
   on wtevdev_reset. Answers 0 on success. */
int wtevdev_attach(int fd, const WTEVDEV_DEVICE* device);
/* Closes every context and the device; the next call looks for a device
   again. */
void wtevdev_reset(void);
/* Packets lost because a context's queue was full. */
int wtevdev_overflows(void);
/* From now on grabbing the device fails with this errno (0: as the kernel
   answers), as when another program holds the device. */
void wtevdev_fail_grab(int error);
/* Looks for the other pointing devices under directory (the kernel's
   /sys/class/input, which a NULL or a reset restores) from now on. Without another
   one the device is never grabbed, so the desktop keeps a pointer. */
void wtevdev_set_input_class(const char* directory);
/* The keys the kernel holds down for an attached stream, as the driver
   reads them again after the kernel dropped events. */
void wtevdev_set_keys_down(const uint16_t* codes, int count);

#ifdef __cplusplus
}
#endif

#endif
