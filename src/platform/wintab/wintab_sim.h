/* Control side of the simulated tablet driver, for tests: the device it
   reports, scripted packets and switches that make calls fail. */
#ifndef GRAVELON_WINTAB_SIM_H
#define GRAVELON_WINTAB_SIM_H

#include "wintab.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    WTSIM_OPEN_FAILS = 1,       /* WTOpenA answers no context */
    WTSIM_CLOSE_FAILS = 2,      /* WTClose answers false */
    WTSIM_PACKET_FAILS = 4,     /* WTPacket answers false */
    WTSIM_NO_DEFCONTEXT = 8,    /* the default context cannot be read */
    WTSIM_NO_QUEUE_RANGE = 16   /* WTQueuePacketsEx answers false */
};

/* Back to the default device, no contexts, no faults. Contexts still open
   release their windows. */
void wtsim_reset(void);
void wtsim_set_faults(unsigned mask);
/* Empty name: the driver runs without a device. */
void wtsim_set_device_name(const char* name);
void wtsim_set_axes(const AXIS* x, const AXIS* y);
void wtsim_set_interface(WTUINT specVersion, WTUINT implVersion, WTUINT options);
void wtsim_clear_cursors(void);
void wtsim_set_first_cursor(WTUINT first);
/* buttonNames holds nButtons names; null gives none. */
void wtsim_add_cursor(const char* name, int active, WTUINT nButtons, const char* const* buttonNames);
/* Raw button-name bytes for the cursor, for drivers that answer badly. */
void wtsim_set_cursor_button_bytes(WTUINT cursor, const char* bytes, WTUINT size);
void wtsim_set_queue_size(int size);

/* A context opened by some other program, without a window. */
HCTX wtsim_open_foreign(const char* name);
int wtsim_is_open(HCTX context);
int wtsim_open_count(void);
int wtsim_queued(HCTX context);
int wtsim_overflows(void);

/* Queue a packet on the context and, when post is non-zero, post its packet
   message to the context's window. Answers its serial, 0 when the context is
   unknown or the queue is full (the packet is lost and counted). Any thread. */
WTUINT wtsim_send_packet(HCTX context, uint32_t buttons, int32_t x, int32_t y, int post);
/* Post a packet message without queueing anything. */
void wtsim_post_message(HCTX context, WTUINT serial);

/* The device information changed: every open context's window is told. */
void wtsim_info_changed(void);

/* The driver shuts down: every context is closed and its window released. */
void wtsim_shutdown(void);

#ifdef __cplusplus
}
#endif

#endif
