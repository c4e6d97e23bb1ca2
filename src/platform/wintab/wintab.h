/* The tablet driver interface: records, constants and the entry points a
   driver library exports. Plain C so that a driver can be written in either
   language; record sizes are fixed because drivers and the server are built
   separately. */
#ifndef GRAVELON_WINTAB_H
#define GRAVELON_WINTAB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t WTUINT;
typedef int32_t WTBOOL;
typedef int32_t WTLONG;
typedef uint32_t WTFIX32; /* 16.16 fixed point */
typedef uint32_t WTPKT;   /* packet data item bits */
typedef uint32_t HCTX;    /* context handle, 0 = none */
typedef uintptr_t WTWPARAM;
typedef intptr_t WTLPARAM;

/* Where a driver posts its messages. The server owns the object; a driver
   that keeps the pointer calls retain() and later release(), and post() may
   be called from any thread, also after the receiving side has gone. */
typedef struct tagWTWINDOW {
    void* impl;
    void (*post)(struct tagWTWINDOW* self, WTUINT msg, WTWPARAM wParam, WTLPARAM lParam);
    void (*retain)(struct tagWTWINDOW* self);
    void (*release)(struct tagWTWINDOW* self);
} WTWINDOW;
typedef WTWINDOW* HWTWND;

typedef struct tagAXIS {
    WTLONG axMin;
    WTLONG axMax;
    WTUINT axUnits;       /* low 16 bits: TU_* */
    WTFIX32 axResolution; /* counts per unit, 16.16 */
} AXIS;

#define WT_LCNAMELEN 40

typedef struct tagLOGCONTEXTA {
    char lcName[WT_LCNAMELEN];
    WTUINT lcOptions;
    WTUINT lcStatus;
    WTUINT lcLocks;
    WTUINT lcMsgBase;
    WTUINT lcDevice;
    WTUINT lcPktRate;
    WTPKT lcPktData;
    WTPKT lcPktMode;
    WTPKT lcMoveMask;
    uint32_t lcBtnDnMask;
    uint32_t lcBtnUpMask;
    WTLONG lcInOrgX;
    WTLONG lcInOrgY;
    WTLONG lcInOrgZ;
    WTLONG lcInExtX;
    WTLONG lcInExtY;
    WTLONG lcInExtZ;
    WTLONG lcOutOrgX;
    WTLONG lcOutOrgY;
    WTLONG lcOutOrgZ;
    WTLONG lcOutExtX;
    WTLONG lcOutExtY;
    WTLONG lcOutExtZ;
    WTFIX32 lcSensX;
    WTFIX32 lcSensY;
    WTFIX32 lcSensZ;
    WTBOOL lcSysMode;
    int32_t lcSysOrgX;
    int32_t lcSysOrgY;
    int32_t lcSysExtX;
    int32_t lcSysExtY;
    WTFIX32 lcSysSensX;
    WTFIX32 lcSysSensY;
} LOGCONTEXTA;

#ifdef __cplusplus
static_assert(sizeof(AXIS) == 16, "axis record is 16 bytes");
static_assert(sizeof(LOGCONTEXTA) == 172, "context record is 172 bytes");
static_assert(offsetof(LOGCONTEXTA, lcOptions) == 40, "context name is 40 bytes");
#else
_Static_assert(sizeof(AXIS) == 16, "axis record is 16 bytes");
_Static_assert(sizeof(LOGCONTEXTA) == 172, "context record is 172 bytes");
#endif

/* Information categories and indices */
#define WTI_INTERFACE 1
#define IFC_WINTABID 1
#define IFC_SPECVERSION 2
#define IFC_IMPLVERSION 3
#define IFC_NDEVICES 4
#define IFC_NCURSORS 5
#define IFC_NCONTEXTS 6
#define IFC_CTXOPTIONS 7
#define WTI_STATUS 2
#define STA_CONTEXTS 1
#define WTI_DEFCONTEXT 3
#define WTI_DEVICES 100
#define DVC_NAME 1
#define DVC_NCSRTYPES 3
#define DVC_FIRSTCSR 4
#define DVC_PKTRATE 5
#define DVC_X 12
#define DVC_Y 13
#define WTI_CURSORS 200
#define CSR_NAME 1
#define CSR_ACTIVE 2
#define CSR_BUTTONS 4
#define CSR_BTNNAMES 6
/* The first category past the cursors' */
#define WTI_EXTENSIONS 300

/* Context options */
#define CXO_SYSTEM 0x0001
#define CXO_PEN 0x0002
#define CXO_MESSAGES 0x0004
#define CXO_MARGIN 0x8000
#define CXO_MGNINSIDE 0x4000

/* Packet data items */
#define PK_BUTTONS 0x0040
#define PK_X 0x0080
#define PK_Y 0x0100

/* Axis units */
#define TU_NONE 0
#define TU_INCHES 1
#define TU_CENTIMETERS 2

/* Message offsets from lcMsgBase */
#define WT_DEFBASE 0x7FF0
#define WT_PACKET 0
#define WT_INFOCHANGE 6 /* device information changed; sent to open contexts */

/* Entry points, looked up by these names */
#define WT_ENTRY_INFO "WTInfoA"
#define WT_ENTRY_OPEN "WTOpenA"
#define WT_ENTRY_CLOSE "WTClose"
#define WT_ENTRY_PACKET "WTPacket"
#define WT_ENTRY_QUEUESIZEGET "WTQueueSizeGet"
#define WT_ENTRY_GET "WTGetA"
#define WT_ENTRY_QUEUEPACKETSEX "WTQueuePacketsEx"

/* Optional: why the driver reports no device, or why it refused the last
   open of a device it has. Copies the reason (at most size bytes,
   zero-terminated) and answers the bytes it needs, terminator included; 0
   when there is nothing to say. */
#define WT_ENTRY_NOTABLETREASON "WTNoTabletReasonA"
typedef WTUINT (*WTNOTABLETREASONA_FN)(char* buffer, WTUINT size);

typedef WTUINT (*WTINFOA_FN)(WTUINT category, WTUINT index, void* output);
typedef HCTX (*WTOPENA_FN)(HWTWND window, LOGCONTEXTA* context, WTBOOL enable);
typedef WTBOOL (*WTCLOSE_FN)(HCTX context);
typedef WTBOOL (*WTPACKET_FN)(HCTX context, WTUINT serial, void* packet);
typedef int32_t (*WTQUEUESIZEGET_FN)(HCTX context);
typedef WTBOOL (*WTGETA_FN)(HCTX context, LOGCONTEXTA* record);
typedef WTBOOL (*WTQUEUEPACKETSEX_FN)(HCTX context, WTUINT* oldest, WTUINT* newest);

#ifdef __cplusplus
}
#endif

#endif
