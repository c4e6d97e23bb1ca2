// Simulated tablet driver: a device held in memory, a packet queue per
// context, and switches that make single calls fail.
#include "wintab_sim.h"
#include "wintab_queue.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The button count and the name bytes are set independently, so nothing here guarantees that they
// agree. wtsim_set_cursor_button_bytes replaces the bytes and leaves the count alone.
struct Cursor {
    std::string name;
    bool active = false;
    WTUINT buttons = 0;
    std::string buttonBytes; // zero-terminated names one after another
};

using wtdriver::Context;
using wtdriver::Packet;
using wtdriver::answerBytes;
using wtdriver::answerText;
using wtdriver::answerValue;

// Handles run from 1 to this number, and the same number is reported as the interface's context
// limit.
constexpr int maxContexts = 254;

// One instance serves every call. The exported functions take the lock and the members do not, so
// a member that reads or changes state must be called with the lock held. The mutex is not
// recursive: an exported function must not call another one while it holds the lock.
struct Driver {
    std::mutex lock;
    std::string deviceName;
    std::string wintabId;
    WTUINT specVersion = 0;
    WTUINT implVersion = 0;
    WTUINT options = 0;
    WTUINT packetRate = 0;
    AXIS x{};
    AXIS y{};
    WTUINT firstCursor = 0;
    std::vector<Cursor> cursors;
    unsigned faults = 0;
    // One limit applies to every context's queue. It counts packets, not bytes.
    int queueSize = 8;
    int overflows = 0;
    // Serials are shared by all contexts, so a single context's queue may show gaps. They start at
    // 1 because wtsim_send_packet answers 0 when nothing was queued.
    WTUINT nextSerial = 1;
    std::map<HCTX, Context> contexts;

    Driver() { setDefaults(); }

    // Leaves the contexts alone. wtsim_reset therefore empties them first, before the serials
    // start again at 1.
    void setDefaults()
    {
        deviceName = "Simulated Digitizer";
        wintabId = "Simulated tablet driver 1.0";
        specVersion = 0x0101;
        implVersion = 0x0102;
        options = CXO_SYSTEM | CXO_PEN | CXO_MESSAGES | CXO_MARGIN | CXO_MGNINSIDE;
        packetRate = 125;
        // The resolution is 16.16 fixed point, so 1000u << 16 means 1000 counts per inch and 24000
        // counts span 24 inches.
        x = AXIS{0, 24000, TU_INCHES, 1000u << 16};
        y = AXIS{0, 18000, TU_INCHES, 1000u << 16};
        firstCursor = 0;
        cursors.clear();
        // The explicit length keeps the embedded zeros: 3 + 1 for the first name and 6 + 1 for the
        // second make 11. Without it the string would end after "Tip".
        cursors.push_back(Cursor{"Pressure Stylus", false, 2, std::string("Tip\0Barrel\0", 11)});
        cursors.push_back(Cursor{"16 button cursor", true, 16, {}});
        for (int i = 0; i < 16; ++i)
            cursors.back().buttonBytes += "Button " + std::to_string(i) + '\0';
        faults = 0;
        queueSize = 8;
        overflows = 0;
        nextSerial = 1;
    }

    // Gives back the window reference that WTOpenA took for each context. Contexts made by
    // wtsim_open_foreign have no window and are just dropped, as are all packets still queued.
    void releaseAll()
    {
        for (auto& [handle, ctx] : contexts)
            if (ctx.window)
                ctx.window->release(ctx.window);
        contexts.clear();
    }

    // Built anew on each request, so it follows the current axes and packet rate. A context that
    // is already open keeps the record it was opened with.
    LOGCONTEXTA defaultContext() const
    {
        LOGCONTEXTA c{};
        std::strncpy(c.lcName, "Default Digitizing", sizeof c.lcName - 1);
        c.lcOptions = CXO_SYSTEM;
        c.lcMsgBase = WT_DEFBASE;
        c.lcPktRate = packetRate;
        // These items decide what takePacket writes: buttons, x and y in that order, 4 bytes each,
        // 12 in all.
        c.lcPktData = PK_BUTTONS | PK_X | PK_Y;
        c.lcMoveMask = PK_X | PK_Y;
        c.lcBtnDnMask = c.lcBtnUpMask = 0xFFFFFFFFu;
        c.lcInExtX = c.lcOutExtX = x.axMax - x.axMin;
        c.lcInExtY = c.lcOutExtY = y.axMax - y.axMin;
        c.lcSensX = c.lcSensY = 1u << 16;
        return c;
    }

    Context* find(HCTX h)
    {
        auto it = contexts.find(h);
        return it == contexts.end() ? nullptr : &it->second;
    }

    // Picks the lowest free number, so a closed handle can come back with the next open: with 1
    // and 3 in use the answer is 2. Zero means that all are taken.
    HCTX freeHandle() const
    {
        for (HCTX h = 1; h <= maxContexts; ++h)
            if (!contexts.count(h))
                return h;
        return 0;
    }
};

Driver& driver()
{
    static Driver d;
    return d;
}

} // namespace

extern "C" {

// Answers the size of the item in bytes and copies it only when out is given, so a caller can ask
// for the size first and fetch afterwards. Zero means that there is no such item.
WTUINT WTInfoA(WTUINT category, WTUINT index, void* out)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    // An empty device name stands for no tablet: the default context and most device items then
    // answer 0, and WTOpenA refuses to open.
    const bool device = !d.deviceName.empty();
    switch (category) {
    case WTI_INTERFACE:
        switch (index) {
        case IFC_WINTABID: return answerText(d.wintabId, out);
        case IFC_SPECVERSION: return answerValue<uint16_t>(static_cast<uint16_t>(d.specVersion), out);
        case IFC_IMPLVERSION: return answerValue<uint16_t>(static_cast<uint16_t>(d.implVersion), out);
        case IFC_NDEVICES: return answerValue<WTUINT>(device ? 1 : 0, out);
        case IFC_NCURSORS: return answerValue<WTUINT>(static_cast<WTUINT>(d.cursors.size()), out);
        case IFC_NCONTEXTS: return answerValue<WTUINT>(maxContexts, out);
        case IFC_CTXOPTIONS: return answerValue<WTUINT>(d.options, out);
        }
        return 0;
    case WTI_STATUS:
        if (index == STA_CONTEXTS)
            return answerValue<WTUINT>(static_cast<WTUINT>(d.contexts.size()), out);
        return 0;
    case WTI_DEFCONTEXT:
        if (!device || (d.faults & WTSIM_NO_DEFCONTEXT))
            return 0;
        return answerValue(d.defaultContext(), out);
    case WTI_DEVICES:
        switch (index) {
        case DVC_NAME: return answerText(d.deviceName, out);
        case DVC_NCSRTYPES: return device ? answerValue<WTUINT>(static_cast<WTUINT>(d.cursors.size()), out) : 0;
        case DVC_FIRSTCSR: return device ? answerValue<WTUINT>(d.firstCursor, out) : 0;
        case DVC_PKTRATE: return device ? answerValue<WTUINT>(d.packetRate, out) : 0;
        case DVC_X: return device ? answerValue(d.x, out) : 0;
        case DVC_Y: return device ? answerValue(d.y, out) : 0;
        }
        return 0;
    default:
        break;
    }
    // Cursor categories are shifted by firstCursor. With firstCursor 3 and two cursors,
    // WTI_CURSORS + 3 and + 4 are answered from entries 0 and 1, and WTI_CURSORS + 0 answers
    // nothing.
    if (category >= WTI_CURSORS + d.firstCursor && category < WTI_CURSORS + d.firstCursor + d.cursors.size()) {
        const Cursor& c = d.cursors[category - WTI_CURSORS - d.firstCursor];
        switch (index) {
        case CSR_NAME: return answerText(c.name, out);
        case CSR_ACTIVE: return answerValue<WTBOOL>(c.active ? 1 : 0, out);
        case CSR_BUTTONS: return answerValue<uint8_t>(static_cast<uint8_t>(c.buttons), out);
        // The bytes go out exactly as stored, with no terminator added, so a malformed list set by
        // a test reaches the caller unchanged.
        case CSR_BTNNAMES: return answerBytes(c.buttonBytes.data(), c.buttonBytes.size(), out);
        }
    }
    return 0;
}

HCTX WTOpenA(HWTWND window, LOGCONTEXTA* record, WTBOOL enable)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    if (!record || d.deviceName.empty() || (d.faults & WTSIM_OPEN_FAILS))
        return 0;
    HCTX h = d.freeHandle();
    if (!h)
        return 0;
    Context& c = d.contexts[h];
    c.record = *record;
    // The record comes from the caller, so its name may fill the whole array. The forced
    // terminator bounds every later read of it.
    c.record.lcName[WT_LCNAMELEN - 1] = '\0';
    if (c.record.lcName[0] == '\0')
        std::strncpy(c.record.lcName, "Default Digitizing", WT_LCNAMELEN - 1);
    c.window = window;
    // The context holds a reference to its window until WTClose or releaseAll gives it back.
    if (window)
        window->retain(window);
    return h;
}

WTBOOL WTClose(HCTX context)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    // Tested before anything is changed, so a failed close leaves the context open with its queue
    // and window reference intact.
    if (d.faults & WTSIM_CLOSE_FAILS)
        return 0;
    Context* c = d.find(context);
    if (!c)
        return 0;
    // Must come before the erase, because c points into the map entry that the erase destroys.
    if (c->window)
        c->window->release(c->window);
    d.contexts.erase(context);
    return 1;
}

// Fetching also discards: with 5, 6 and 7 queued, asking for 6 leaves only 7, even when out is
// null. A simulated failure leaves the queue untouched.
WTBOOL WTPacket(HCTX context, WTUINT serial, void* out)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    if (!c || (d.faults & WTSIM_PACKET_FAILS))
        return 0;
    return wtdriver::takePacket(*c, serial, out) ? 1 : 0;
}

int32_t WTQueueSizeGet(HCTX context)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return d.find(context) ? d.queueSize : 0;
}

WTBOOL WTGetA(HCTX context, LOGCONTEXTA* record)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    if (!c || !record)
        return 0;
    *record = c->record;
    return 1;
}

#ifndef WTSIM_WITHOUT_QUEUE_RANGE
// Looks at the queue without removing anything. When it answers 0, also for an empty queue,
// neither output is written. The fault bit makes the call fail at run time, while the macro around
// it leaves the function out of the build.
WTBOOL WTQueuePacketsEx(HCTX context, WTUINT* oldest, WTUINT* newest)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    if (!c || (d.faults & WTSIM_NO_QUEUE_RANGE))
        return 0;
    return wtdriver::queueRange(*c, oldest, newest) ? 1 : 0;
}
#endif

// These checks stop the build when a function's signature drifts from the pointer type declared
// for it.
static_assert(std::is_same_v<decltype(&WTInfoA), WTINFOA_FN>);
static_assert(std::is_same_v<decltype(&WTOpenA), WTOPENA_FN>);
static_assert(std::is_same_v<decltype(&WTClose), WTCLOSE_FN>);
static_assert(std::is_same_v<decltype(&WTPacket), WTPACKET_FN>);
static_assert(std::is_same_v<decltype(&WTQueueSizeGet), WTQUEUESIZEGET_FN>);
static_assert(std::is_same_v<decltype(&WTGetA), WTGETA_FN>);
#ifndef WTSIM_WITHOUT_QUEUE_RANGE
static_assert(std::is_same_v<decltype(&WTQueuePacketsEx), WTQUEUEPACKETSEX_FN>);
#endif

// ---- control side ----

void wtsim_reset(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.releaseAll();
    d.setDefaults();
}

void wtsim_set_faults(unsigned mask)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.faults = mask;
}

// A null or empty name takes the tablet away. Contexts that are already open stay open.
void wtsim_set_device_name(const char* name)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.deviceName = name ? name : "";
}

void wtsim_set_axes(const AXIS* x, const AXIS* y)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    if (x)
        d.x = *x;
    if (y)
        d.y = *y;
}

void wtsim_set_interface(WTUINT specVersion, WTUINT implVersion, WTUINT options)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.specVersion = specVersion;
    d.implVersion = implVersion;
    d.options = options;
}

void wtsim_clear_cursors(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.cursors.clear();
}

void wtsim_set_first_cursor(WTUINT first)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.firstCursor = first;
}

// A null entry in buttonNames still adds its terminator, so later names keep their positions:
// "Tip" and null give 5 bytes. With no array at all the count is kept and the name bytes stay
// empty.
void wtsim_add_cursor(const char* name, int active, WTUINT nButtons, const char* const* buttonNames)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Cursor c{name ? name : "", active != 0, nButtons, {}};
    for (WTUINT i = 0; buttonNames && i < nButtons; ++i)
        c.buttonBytes += std::string(buttonNames[i] ? buttonNames[i] : "") + '\0';
    d.cursors.push_back(std::move(c));
}

// The cursor is a position in the list, not shifted by firstCursor; one out of range is ignored.
// The explicit size allows embedded zeros or a missing final terminator.
void wtsim_set_cursor_button_bytes(WTUINT cursor, const char* bytes, WTUINT size)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    if (cursor < d.cursors.size())
        d.cursors[cursor].buttonBytes.assign(bytes ? bytes : "", bytes ? size : 0);
}

// Shrinking drops nothing already queued; new packets are refused until the queue falls below the
// new limit.
void wtsim_set_queue_size(int size)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.queueSize = std::max(1, size);
}

// Opens a context that belongs to no window, so it gets no messages but takes up a handle and
// counts as open. It ignores the fault switches and the absence of a device.
HCTX wtsim_open_foreign(const char* name)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    HCTX h = d.freeHandle();
    if (!h)
        return 0;
    Context& c = d.contexts[h];
    c.record = d.defaultContext();
    std::memset(c.record.lcName, 0, sizeof c.record.lcName);
    std::strncpy(c.record.lcName, name ? name : "", WT_LCNAMELEN - 1);
    return h;
}

int wtsim_is_open(HCTX context)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return d.find(context) ? 1 : 0;
}

int wtsim_open_count(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return static_cast<int>(d.contexts.size());
}

int wtsim_queued(HCTX context)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    return c ? static_cast<int>(c->queue.size()) : 0;
}

int wtsim_overflows(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    return d.overflows;
}

// Answers the new serial, or 0 when the handle is unknown or the queue is full. With post zero the
// packet is queued silently.
WTUINT wtsim_send_packet(HCTX context, uint32_t buttons, int32_t x, int32_t y, int post)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    if (!c)
        return 0;
    // The newest packet is the one lost, and it uses up no serial. With the default size of 8, a
    // ninth unread packet only raises the overflow count.
    if (static_cast<int>(c->queue.size()) >= d.queueSize) {
        ++d.overflows;
        return 0;
    }
    const WTUINT serial = d.nextSerial++;
    c->queue.push_back(Packet{serial, buttons, x, y});
    // Runs with the lock held, so the window's post must not call back into the driver on the same
    // thread.
    if (post && c->window)
        c->window->post(c->window, c->record.lcMsgBase + WT_PACKET, serial, static_cast<WTLPARAM>(context));
    return serial;
}

// Queues nothing and does not check the serial, so a test can announce a packet that WTPacket will
// not find.
void wtsim_post_message(HCTX context, WTUINT serial)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    Context* c = d.find(context);
    if (c && c->window)
        c->window->post(c->window, c->record.lcMsgBase + WT_PACKET, serial, static_cast<WTLPARAM>(context));
}

void wtsim_info_changed(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    for (auto& [handle, ctx] : d.contexts)
        if (ctx.window)
            ctx.window->post(ctx.window, ctx.record.lcMsgBase + WT_INFOCHANGE, 0, static_cast<WTLPARAM>(handle));
}

// Unlike wtsim_reset, this keeps the settings, the fault switches and the serial counter.
void wtsim_shutdown(void)
{
    Driver& d = driver();
    std::lock_guard g(d.lock);
    d.releaseAll();
}

} // extern "C"
