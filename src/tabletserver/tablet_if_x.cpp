/*
 * Loads a Wintab driver at run time, keeps at most one context open on it and turns its messages
 * into numbered events. The driver posts into a PostBox from any thread; Qt then delivers the
 * message to the window object, whose owner sorts it in WndProc and raises event 1 for a packet or
 * 4 for changed axes. Initialize has to come first, since it sets the library handle that
 * CheckLoaded tests and the context record that OpenContext fills in. A timer started there
 * compares device names, so that a tablet that comes, goes or is exchanged leads through the same
 * steps again. Status codes are negative on failure, and many getters return them in place of a
 * value.
 */
#include "tablet_if_x.h"

#include "platform/core/FileAccess.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace {

// Tried first with this library's own directory in front, then as a bare name that the loader
// looks up on its search path.
const char* const defaultLibrary = "libwintab32.so.1";

// The driver named by the environment, else the one installed beside this
// library, else the system's by name. A failure leaves the loader's reason.
TWintabLibrary loadLibrary(std::string& reason)
{
    // Kept loaded for the life of the process: drivers may hold our window
    // handle and call back into this library at any time.
    const char* configured = std::getenv("HOLLENBRAK_WINTAB_LIBRARY");
    // A configured driver is the only one tried: if it fails, the answer is 0 with its reason and
    // no fallback, so that a wrong setting shows instead of being hidden by another driver. An
    // empty variable counts as unset.
    if (configured && *configured) {
        // The loader would wait forever on a FIFO.
        if (const std::string why = gv::libraryFileProblem(configured); !why.empty()) {
            reason = std::string(configured) + ": " + why;
            return 0;
        }
        if (void* h = dlopen(configured, RTLD_NOW | RTLD_LOCAL))
            return reinterpret_cast<TWintabLibrary>(h);
        const char* why = dlerror();
        reason = why ? why : configured;
        return 0;
    }
    // dladdr on a function of this file gives the path of the library that contains it. From
    // /opt/app/libtablet.so the text up to the last slash is kept, giving
    // /opt/app/libwintab32.so.1; without a slash the bare name remains.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&loadLibrary), &self) != 0 && self.dli_fname) {
        std::string beside = self.dli_fname;
        const auto slash = beside.rfind('/');
        beside = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) + defaultLibrary;
        if (void* h = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
            return reinterpret_cast<TWintabLibrary>(h);
    }
    if (void* h = dlopen(defaultLibrary, RTLD_NOW | RTLD_LOCAL))
        return reinterpret_cast<TWintabLibrary>(h);
    // dlerror describes the latest failure, so when both attempts fail the reason is that of the
    // search by name, not of the copy beside this library.
    const char* why = dlerror();
    reason = why ? why : "the tablet driver library cannot be loaded";
    return 0;
}

// The driver's own word on why it has no device, when it gives one.
std::string noTabletReason(TWintabLibrary library)
{
    // The entry is looked up by name because a driver need not export it; without it there is
    // simply no reason to show.
    auto fn = reinterpret_cast<WTNOTABLETREASONA_FN>(dlsym(reinterpret_cast<void*>(library), WT_ENTRY_NOTABLETREASON));
    if (!fn)
        return {};
    const WTUINT size = fn(nullptr, 0);
    if (size == 0)
        return {};
    // The driver's size is capped at 4096 and one byte is added that the driver is not told about.
    // An answer of 10000 gives a buffer of 4097 with 4096 offered, so the last byte stays zero
    // even if the text arrives without a terminator.
    std::vector<char> text(std::min<WTUINT>(size, 4096) + 1, '\0');
    fn(text.data(), static_cast<WTUINT>(text.size() - 1));
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

// Counters a client may set to any value, and that a driver may push by
// any amount, stop at the largest int instead of overflowing.
void countUp(int& counter, std::int64_t by)
{
    // The sum is formed in 64 bits before it is clamped: 2147483647 plus 1 stays 2147483647, where
    // int arithmetic would be undefined.
    counter = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(counter) + by, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
}

// Each axis is judged alone, so inches on one and centimetres on the other pass. Only the low 16
// bits of the units are compared, and a resolution below one unit is refused.
bool axesUsable(const TAXIS& x, const TAXIS& y, double xRes, double yRes)
{
    auto unitOk = [](const TAXIS& a) {
        const WTUINT units = a.axUnits & 0xFFFF;
        return units == TU_INCHES || units == TU_CENTIMETERS;
    };
    return xRes >= 1.0 && yRes >= 1.0 && unitOk(x) && unitOk(y);
}

class PacketMessageEvent : public QEvent {
public:
    PacketMessageEvent(WTUINT msg, WTWPARAM wParam, WTLPARAM lParam)
        : QEvent(type()), msg(msg), wParam(wParam), lParam(lParam)
    {
    }
    // Static, and it hides QEvent::type() on purpose of use: the constructor needs the number
    // before its base exists, and event() compares it with the type of any incoming event.
    static QEvent::Type type()
    {
        // Registered once, on first use. Initialising a local static is thread-safe, which matters
        // because the first call may come from a driver thread.
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    WTUINT msg;
    WTWPARAM wParam;
    WTLPARAM lParam;
};

// The handle a driver posts to. Reference counted: the window holds one
// reference and every driver context another, so whichever side goes away
// first leaves the other with a valid object; posts after the window is gone
// are dropped.
struct PostBox {
    WTWINDOW iface{};
    std::atomic<int> refs{1};
    std::mutex lock;
    QObject* target = nullptr;

    static PostBox* of(WTWINDOW* w) { return static_cast<PostBox*>(w->impl); }

    // May run on any thread: postEvent only queues, takes ownership of the new event and leaves
    // delivery to the thread of the target. The lock is held across the call so that the window
    // cannot disappear between the test and the post.
    static void post(WTWINDOW* w, WTUINT msg, WTWPARAM wParam, WTLPARAM lParam)
    {
        if (!w)
            return;
        PostBox* box = of(w);
        std::lock_guard g(box->lock);
        if (box->target)
            QCoreApplication::postEvent(box->target, new PacketMessageEvent(msg, wParam, lParam));
    }
    // Relaxed order is enough here, because a caller can only add a reference through one that
    // already keeps the box alive.
    static void retain(WTWINDOW* w)
    {
        if (w)
            of(w)->refs.fetch_add(1, std::memory_order_relaxed);
    }
    // The side that brings the count from 1 to 0 deletes the box; acquire-release order makes the
    // other side's last writes visible before that.
    static void release(WTWINDOW* w)
    {
        if (w && of(w)->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete of(w);
    }

    // The driver sees only iface, and impl leads from there back to the box, so a box must stay at
    // the address where it was built.
    explicit PostBox(QObject* target) : target(target)
    {
        iface.impl = this;
        iface.post = &PostBox::post;
        iface.retain = &PostBox::retain;
        iface.release = &PostBox::release;
    }
};

} // namespace

// Gives the driver's messages a QObject to arrive at, so that they are handled in the event loop
// of the thread that made it rather than on the thread that posted them.
class TQMVTabletWindow : public QObject {
public:
    explicit TQMVTabletWindow(TQMVTabletInterface_X* owner) : owner(owner), box(new PostBox(this))
    {
        watch.setInterval(TQMVTabletInterface_X::PresenceInterval);
        // CheckPresence catches standard exceptions itself; Qt does not support exceptions thrown
        // through its event delivery.
        QObject::connect(&watch, &QTimer::timeout, this, [this] { this->owner->CheckPresence(); });
    }
    ~TQMVTabletWindow() override
    {
        {
            // The inner block matters: the lock must be given up before release, which may delete
            // the box and the mutex with it. Once target is null, a late post finds nobody and
            // does nothing.
            std::lock_guard g(box->lock);
            box->target = nullptr;
        }
        PostBox::release(&box->iface);
    }
    // Adds no reference; a context that keeps the pointer has to call retain.
    HWTWND handle() const { return &box->iface; }
    QTimer watch;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == PacketMessageEvent::type()) {
            auto* m = static_cast<PacketMessageEvent*>(e);
            owner->WndProc(m->msg, m->wParam, m->lParam);
            return true;
        }
        return QObject::event(e);
    }

private:
    TQMVTabletInterface_X* owner;
    PostBox* box;
};

TQMVTabletInterface_X::TQMVTabletInterface_X() : fHandle(std::make_unique<TQMVTabletWindow>(this)) {}

TQMVTabletInterface_X::~TQMVTabletInterface_X()
{
    // A context left open would keep the device with the driver and its
    // messages aimed at a window that is gone; close it quietly.
    if (fContext != 0 && fLibHandle != 0) {
        // An exception leaving a destructor would end the process, so a driver that fails here is
        // ignored. No close event is raised either, as the object is already on its way out.
        try {
            WTClose(fLibHandle, fContext);
        } catch (const std::exception&) {
        }
    }
}

// The common gate of the methods below: 0 means the driver can be asked, and a negative code is
// mostly passed straight on to the caller. A missing library handle is reported ahead of a missing
// tablet.
int TQMVTabletInterface_X::CheckLoaded() const
{
    if (fLibHandle == 0)
        return -9;
    if (fNoTabletConnected)
        return -1;
    return 0;
}

// Anything from zero up reads as success, including the 3 that OpenContext gives when there is
// nothing to open. An unknown negative code yields an empty text.
std::string TQMVTabletInterface_X::Get_ErrorMessage(int code)
{
    if (code >= 0)
        return "Success";
    switch (code) {
    case -1: return "No tablet connected.";
    case -2: return "WTInfo (system context) failed.";
    case -3: return "WTOpen failed. (System Context.)";
    case -4: return "WTInfo (default context) failed.";
    case -5: return "Open failed - no tablet connected.";
    case -6: return "WTOpen failed.";
    case -7: return "Invalid axis information..";
    case -8: return "WTClose failed.";
    case -9: return "Wintab not loaded.";
    }
    return {};
}

// The axis fields are overwritten before they are judged, so a false answer still leaves the new
// values in place for the getters.
bool TQMVTabletInterface_X::ReadAxes()
{
    GetAxes(fLibHandle, fXaxis, fYAxis, fXRes, fYRes);
    return axesUsable(fXaxis, fYAxis, fXRes, fYRes);
}

// May be called again after a device change. The library is loaded on the first call only, and a
// failed load is not retried; the device name and, while no context is open, the axes and default
// context are read each time.
int TQMVTabletInterface_X::Initialize()
{
    if (!fLoadTried) {
        fLoadTried = true;
        fLibrary = loadLibrary(fNoTabletReason);
        // A driver without a tablet yet may get one: look again now and then.
        if (fLibrary != 0)
            fHandle->watch.start();
    }
    // The previous call may have zeroed fLibHandle for want of a tablet, so it is taken again from
    // fLibrary, and the flag is cleared so that CheckLoaded judges the library alone.
    fLibHandle = fLibrary;
    fNoTabletConnected = false;
    int result = CheckLoaded();
    if (result != 0)
        return result;
    // The device name doubles as the test for a tablet: an empty one means none is connected.
    fDvcName = GetWintabText(fLibHandle, WTI_DEVICES, DVC_NAME, 255);
    if (fDvcName.empty()) {
        fNoTabletReason = noTabletReason(fLibHandle);
        fNoTabletConnected = true;
        fLibHandle = 0;
        return -1;
    }
    fNoTabletReason.clear();
    // With a context open, fTabletContext describes that context and must not be replaced by the
    // driver's defaults.
    if (fContext == 0) {
        if (ReadAxes()) {
            fVirtualTablet = fDvcName.find("Virtual Tablet Interface") != std::string::npos;
            // Read through a buffer of the driver's own size, so that a
            // driver answering a larger record cannot overrun ours.
            const WTUINT size = WTInfo(fLibHandle, WTI_DEFCONTEXT, 0, nullptr);
            // The buffer is never smaller than our record, so the fixed-size memcpy below stays
            // inside it, and a driver with a shorter record leaves the remaining fields zero.
            std::vector<unsigned char> buffer(std::max<std::size_t>(size, sizeof(tagLOGCONTEXT)), 0);
            const WTUINT read = size ? WTInfo(fLibHandle, WTI_DEFCONTEXT, 0, buffer.data()) : 0;
            if ((read & 0xFFFF) != 0) {
                std::memcpy(&fTabletContext, buffer.data(), sizeof fTabletContext);
                pTabletContext = &fTabletContext;
            } else {
                result = -4;
            }
        } else {
            // Unusable axes are not an error code here: clients get event 4, the default context
            // is not read, and result stays 0.
            OnWintabEvent(4, this);
        }
    }
    return result;
}

void TQMVTabletInterface_X::CloseContextsNamed(const std::string& name)
{
    // An empty name would match every unnamed context of other programs.
    if (CheckLoaded() != 0 || name.empty())
        return;
    if (GetWintabInteger(WTI_STATUS, STA_CONTEXTS, fLibHandle) <= 0)
        return;
    // A stored name holds at most WT_LCNAMELEN - 1 characters, and OpenContext cuts its own in the
    // same way, so a longer name has to be shortened before it can match. The name is all that is
    // compared; programs sharing one would close each other's contexts.
    const std::string wanted = name.substr(0, WT_LCNAMELEN - 1);
    for (HCTX h = 0; h <= 254; ++h) {
        tagLOGCONTEXT record{};
        if (!WTGet(fLibHandle, h, &record))
            continue;
        if (std::string(record.lcName, strnlen(record.lcName, WT_LCNAMELEN)) == wanted)
            WTClose(fLibHandle, h);
    }
}

// Clears away contexts of the same name, checks that the device still answers, fills in the record
// and opens it. A 3 means nothing was done, because opening was not asked for or a context is
// already open.
int TQMVTabletInterface_X::OpenContext(bool Enable)
{
    const int loaded = CheckLoaded();
    if (loaded != 0)
        return loaded;
    if (!Enable || fContext != 0)
        return 3;
    CloseContextsNamed(fCtxName);
    fDvcName = GetWintabText(fLibHandle, WTI_DEVICES, DVC_NAME, 255);
    if (fDvcName.empty())
        return -5;
    // Without the driver's default context the record holds nothing to open.
    if (!pTabletContext)
        return -6;
    if (!fCtxName.empty()) {
        // Zeroing the whole field first leaves nothing of a longer earlier name and keeps the last
        // byte as terminator.
        std::memset(fTabletContext.lcName, 0, sizeof fTabletContext.lcName);
        std::memcpy(fTabletContext.lcName, fCtxName.data(), std::min<std::size_t>(fCtxName.size(), WT_LCNAMELEN - 1));
    }
    fTabletContext.lcOptions = CXO_MESSAGES;
    // The driver adds its message offsets to this base, which is why WndProc looks for
    // PacketMessage itself and for PacketMessage + WT_INFOCHANGE.
    fTabletContext.lcMsgBase = PacketMessage;
    fTabletContext.lcPktRate = 100;
    // WTPacket writes just the fields selected here, so TMyPacket must have exactly these members
    // in the driver's order. Adding a flag without its member would shift the others or overrun
    // the packet.
    fTabletContext.lcPktData = PK_BUTTONS | PK_X | PK_Y;
    fTabletContext.lcPktMode = 0;
    fTabletContext.lcMoveMask = PK_X | PK_Y;
    fTabletContext.lcBtnDnMask = 0xFFFFFFFFu;
    fTabletContext.lcBtnUpMask = 0xFFFFFFFFu;
    // Input and output areas are set equal, so coordinates arrive unscaled: with origin 0 and
    // extent 10000, a pen at 2500 reports 2500. With 0, 0, 10000 and -1 nothing is applied and the
    // record keeps its present area.
    if (fCtxOriginX != -1 && fCtxOriginY != -1 && fCtxExtentX != -1 && fCtxExtentY != -1) {
        fTabletContext.lcInOrgX = fTabletContext.lcOutOrgX = fCtxOriginX;
        fTabletContext.lcInOrgY = fTabletContext.lcOutOrgY = fCtxOriginY;
        fTabletContext.lcInExtX = fTabletContext.lcOutExtX = fCtxExtentX;
        fTabletContext.lcInExtY = fTabletContext.lcOutExtY = fCtxExtentY;
    }
    const HCTX handle = WTOpen(fLibHandle, fHandle->handle(), &fTabletContext, true);
    if (handle == 0)
        return -6;
    // The state is set before event 2 goes out, so that a client asking from within its handler
    // already finds the context open.
    fContext = handle;
    fTabletOpen = true;
    OnWintabEvent(2, this);
    // A -7 is returned with the context still open and fContext set, so it remains for the caller
    // to close.
    if (!ReadAxes())
        return -7;
    fPacketBusyErrors = 0;
    fMissedPackets = 0;
    fGetPacketErrors = 0;
    return 0;
}

int TQMVTabletInterface_X::OpenTablet()
{
    if (CheckLoaded() != 0 || fContext != 0)
        return 0;
    return OpenContext(true);
}

// Differs from OpenTablet in passing on the CheckLoaded code: without a driver it gives -9 where
// OpenTablet gives 0. A context that is already open is left alone, not closed and opened again.
int TQMVTabletInterface_X::ReOpenTablet()
{
    const int loaded = CheckLoaded();
    if (loaded != 0)
        return loaded;
    if (fContext != 0)
        return 0;
    return OpenContext(true);
}

int TQMVTabletInterface_X::CloseTabletContext()
{
    const int loaded = CheckLoaded();
    if (loaded != 0)
        return loaded;
    if (fContext == 0)
        return 0;
    if (!WTClose(fLibHandle, fContext)) {
        // A device that went took its context with it: the close has nothing
        // left to do, and the tablet is read again (clients hear of it by the
        // close and axis events) rather than failing every later close.
        if (GetWintabText(fLibHandle, WTI_DEVICES, DVC_NAME, 255) != fDvcName) {
            DeviceChanged();
            return 0;
        }
        return -8;
    }
    // Cleared before the event, so that a handler may open a new context at once.
    fTabletOpen = false;
    fContext = 0;
    OnWintabEvent(3, this);
    return 0;
}

// Adds the driver's or loader's explanation to the fixed text. Code -9 is included because
// Initialize zeroes the library handle when no device answers, so later calls give -9 although the
// stored reason is about the tablet. For -6 the driver is asked afresh through fLibrary.
std::string TQMVTabletInterface_X::ErrorText(int code) const
{
    std::string text = Get_ErrorMessage(code);
    if ((code == -1 || code == -5 || code == -9) && !fNoTabletReason.empty())
        text += " " + fNoTabletReason;
    // The driver's word on a refused open (the device held by another program).
    if (code == -6 && fLibrary != 0)
        if (const std::string why = noTabletReason(fLibrary); !why.empty())
            text += " " + why;
    return text;
}

void TQMVTabletInterface_X::HandleInfoChange(HCTX context)
{
    if (CheckLoaded() != 0 || fContext == 0 || context != fContext)
        return;
    if (GetWintabText(fLibHandle, WTI_DEVICES, DVC_NAME, 255) != fDvcName) {
        DeviceChanged();
        return;
    }
    ReadAxes();
    // Clients re-read the axes on this event.
    OnWintabEvent(4, this);
}

// Asks through fLibrary, since fLibHandle is zero while no tablet is there. When a tablet is
// unplugged, the name turns empty and DeviceChanged runs; later ticks only refresh the reason;
// once a name appears again, Initialize reads the new device and event 4 tells the clients.
void TQMVTabletInterface_X::CheckPresence()
{
    try {
        if (fLibrary == 0)
            return;
        const std::string name = GetWintabText(fLibrary, WTI_DEVICES, DVC_NAME, 255);
        if (fNoTabletConnected) {
            if (name.empty()) {
                fNoTabletReason = noTabletReason(fLibrary);
                return;
            }
            // Record and cursor number belong to the former device. They are dropped first, so
            // that nothing old remains if the new one cannot be read completely.
            pTabletContext = nullptr;
            FCursorSelection = -1;
            Initialize();
            OnWintabEvent(4, this);
        } else if (name != fDvcName) {
            DeviceChanged();
        }
    } catch (const std::exception& e) {
        // A driver that cannot answer this now will not later either.
        fHandle->watch.stop();
        qWarning("Tablet presence: %s", e.what());
    }
}

// Clients see a fixed order: event 3 if a context was open, then event 4 after the new state has
// been read, even when no tablet is left.
void TQMVTabletInterface_X::DeviceChanged()
{
    if (fContext != 0) {
        // The handle is kept aside and fContext zeroed before the driver is called, so messages
        // for the lost context no longer match. The result of WTClose is not looked at, as the
        // device may have taken the context with it.
        const HCTX lost = fContext;
        fContext = 0;
        fTabletOpen = false;
        WTClose(fLibrary, lost);
        OnWintabEvent(3, this);
    }
    pTabletContext = nullptr;
    FCursorSelection = -1;
    Initialize();
    OnWintabEvent(4, this);
}

// For a packet, wParam carries the serial number and lParam the context; an info change uses only
// lParam. Standard exceptions, including those from event handlers, stop here instead of passing
// through Qt's event loop.
void TQMVTabletInterface_X::WndProc(WTUINT msg, WTWPARAM wParam, WTLPARAM lParam)
{
    if (msg != PacketMessage && msg != PacketMessage + WT_INFOCHANGE)
        return;
    try {
        if (msg == PacketMessage)
            HandlePacketMessage(static_cast<WTUINT>(wParam), static_cast<HCTX>(lParam));
        else
            HandleInfoChange(static_cast<HCTX>(lParam));
    } catch (const std::exception& e) {
        if (OnApplicationException)
            OnApplicationException(e);
        else
            qWarning("Tablet packet: %s", e.what());
    }
}

void TQMVTabletInterface_X::HandlePacketMessage(WTUINT serial, HCTX context)
{
    if (CheckLoaded() != 0)
        return;
    // Messages still queued for a context closed since belong to nobody.
    if (fContext == 0 || context != fContext)
        return;
    WTUINT oldest = 0;
    WTUINT newest = 0;
    if (WTQueueSizeGet(fLibHandle, fContext) != 0 && WTQueuePacketsEx(fLibHandle, fContext, &oldest, &newest)) {
        // The newest queued packet is taken instead of the one the message names, so a slow client
        // follows the pen's present position rather than working through old ones.
        serial = newest;
        countUp(fMissedPackets, std::int64_t(newest - oldest) + 1);
    }
    // Fetched into a local, so a failed read leaves the current packet as it was.
    TMyPacket packet;
    if (!WTPacket(fLibHandle, fContext, serial, &packet)) {
        countUp(fGetPacketErrors, 1);
        return;
    }
    // Tested after the fetch: a packet that arrives while a handler runs its own event loop is
    // taken off the driver's queue, counted and dropped, not handled inside the first one.
    if (fPacketBusy) {
        countUp(fPacketBusyErrors, 1);
        return;
    }
    DoPacket(packet);
    fLastPacket = packet;
}

// The packet is stored before event 1 because the handler reads it back through the packet
// getters.
void TQMVTabletInterface_X::DoPacket(const TMyPacket& packet)
{
    // Cleared by a destructor, so a throwing handler cannot leave the flag set and have every
    // later packet dropped as busy.
    struct BusyFlag {
        bool& flag;
        explicit BusyFlag(bool& f) : flag(f) { flag = true; }
        ~BusyFlag() { flag = false; }
    } busy(fPacketBusy);
    fCurrentPacket = packet;
    OnWintabEvent(1, this);
}

// Value and status share one int: a negative answer may be a CheckLoaded code, so callers must
// look at the sign first.
int TQMVTabletInterface_X::LoadedInteger(WTUINT category, WTUINT index) const
{
    const int loaded = CheckLoaded();
    return loaded != 0 ? loaded : GetWintabInteger(category, index, fLibHandle);
}

std::string TQMVTabletInterface_X::GetDvcName() const
{
    return CheckLoaded() != 0 ? std::string() : fDvcName;
}

std::string TQMVTabletInterface_X::GetCtxName() const
{
    if (CheckLoaded() != 0 || fContext == 0)
        return {};
    return std::string(fTabletContext.lcName, strnlen(fTabletContext.lcName, WT_LCNAMELEN));
}

int TQMVTabletInterface_X::GetNumCursors() const { return LoadedInteger(WTI_DEVICES, DVC_NCSRTYPES); }

int TQMVTabletInterface_X::GetFirstCursor() const { return LoadedInteger(WTI_DEVICES, DVC_FIRSTCSR); }

int TQMVTabletInterface_X::GetPacketRate() const { return LoadedInteger(WTI_DEVICES, DVC_PKTRATE); }

int TQMVTabletInterface_X::GetWintabContexts() const { return LoadedInteger(WTI_INTERFACE, IFC_NCONTEXTS); }

std::string TQMVTabletInterface_X::GetWintabID() const
{
    return CheckLoaded() != 0 ? std::string() : GetWintabText(fLibHandle, WTI_INTERFACE, IFC_WINTABID, 255);
}

// Clients count cursors from zero, while the driver numbers its cursor categories from
// DVC_FIRSTCSR on. Without a category the callers answer 0 or an empty string.
std::optional<WTUINT> TQMVTabletInterface_X::CursorCategory(int Cursor) const
{
    if (Cursor < 0)
        return std::nullopt;
    return CursorInfoCategory(GetWintabInteger(WTI_DEVICES, DVC_FIRSTCSR, fLibHandle), Cursor);
}

int TQMVTabletInterface_X::Get_NumButtons(int Cursor) const
{
    const int loaded = CheckLoaded();
    if (loaded != 0)
        return loaded;
    const std::optional<WTUINT> category = CursorCategory(Cursor);
    // Only the low byte is the button count, so an answer of 0x0103 means 3 buttons.
    return category ? GetWintabInteger(*category, CSR_BUTTONS, fLibHandle) & 0xFF : 0;
}

std::string TQMVTabletInterface_X::Get_CursorName(int Cursor) const
{
    if (CheckLoaded() != 0)
        return {};
    const std::optional<WTUINT> category = CursorCategory(Cursor);
    return category ? GetWintabText(fLibHandle, *category, CSR_NAME, 1000) : std::string();
}

int TQMVTabletInterface_X::Get_CursorActive(int Cursor) const
{
    const int loaded = CheckLoaded();
    if (loaded != 0)
        return loaded;
    const std::optional<WTUINT> category = CursorCategory(Cursor);
    return category && GetWintabInteger(*category, CSR_ACTIVE, fLibHandle) != 0 ? 1 : 0;
}

std::string TQMVTabletInterface_X::Get_ButtonName(int Cursor, int Button) const
{
    // Get_NumButtons gives zero or a negative code when it has no cursor to ask, so the upper
    // bound also turns away unknown cursors.
    if (CheckLoaded() != 0 || Button < 0 || Button >= Get_NumButtons(Cursor))
        return {};
    const WTUINT category = *CursorCategory(Cursor); // a cursor with buttons has one
    const WTUINT size = WTInfo(fLibHandle, category, CSR_BTNNAMES, nullptr);
    if (size == 0)
        return {};
    std::vector<char> names(size, '\0');
    WTInfo(fLibHandle, category, CSR_BTNNAMES, names.data());
    // Walk the names within the answered size: a missing terminator or too
    // few names gives an empty or shortened name, never a read beyond.
    std::size_t pos = 0;
    // The names stand one after another, each ended by a zero byte. With Tip and Barrel, button 1
    // skips 3 + 1 bytes and starts at 4, which yields Barrel; button 2 would start at 11, past
    // both names.
    for (int i = 0; i < Button && pos < names.size(); ++i)
        pos += strnlen(names.data() + pos, names.size() - pos) + 1;
    if (pos >= names.size())
        return {};
    return std::string(names.data() + pos, strnlen(names.data() + pos, names.size() - pos));
}

std::string TQMVTabletInterface_X::CursorDescription(int Cursor) const
{
    int buttons = 0;
    bool active = false;
    std::string name;
    GetCursorInfo(fLibHandle, Cursor, GetWintabInteger(WTI_DEVICES, DVC_FIRSTCSR, fLibHandle), buttons, active, name);
    // A Stylus with 2 buttons becomes "Stylus with 2 buttons", while a name that already contains
    // "button" in lower case is kept as it is.
    if (name.find("button") == std::string::npos)
        name += " with " + std::to_string(buttons) + " buttons";
    return name;
}

// Describes the selected cursor or, without a selection, looks for an active one and remembers it,
// so later calls need no scan until the selection is reset.
std::string TQMVTabletInterface_X::GetPointer()
{
    if (CheckLoaded() != 0)
        return {};
    if (FCursorSelection != -1)
        return CursorDescription(FCursorSelection);
    int count = 0;
    int first = 0;
    GetCursorTypeCount(fLibHandle, count, first);
    std::string answer;
    for (int i = 0; i < count; ++i) {
        int buttons = 0;
        bool active = false;
        std::string name;
        GetCursorInfo(fLibHandle, i, first, buttons, active, name);
        if (!active)
            continue;
        // The selection was -1 before the loop, so any other value here means that an earlier turn
        // already found an active cursor.
        if (FCursorSelection != -1)
            return "Multiple Cursor Types.";
        FCursorSelection = i;
        answer = CursorDescription(i);
    }
    return FCursorSelection == -1 ? std::string("Error getting cursor information.") : answer;
}

std::string TQMVTabletInterface_X::GetWintabOptions() const
{
    // The option bits are in the low 16 bits. With CXO_SYSTEM and CXO_MESSAGES set the text is
    // "System, Messages"; bits without an entry in the table are left out.
    const WTUINT options = static_cast<WTUINT>(GetWintabInteger(WTI_INTERFACE, IFC_CTXOPTIONS, fLibHandle)) & 0xFFFF;
    static const struct {
        WTUINT bit;
        const char* name;
    } names[] = {{CXO_SYSTEM, "System"}, {CXO_PEN, "Pen"}, {CXO_MESSAGES, "Messages"},
                 {CXO_MARGIN, "Margin"}, {CXO_MGNINSIDE, "Margin Inside"}};
    std::string answer;
    for (const auto& n : names) {
        if (!(options & n.bit))
            continue;
        if (!answer.empty())
            answer += ", ";
        answer += n.name;
    }
    return answer;
}

std::string TQMVTabletInterface_X::VersionText(WTUINT index) const
{
    if (CheckLoaded() != 0)
        return {};
    const WTUINT version = static_cast<WTUINT>(GetWintabInteger(WTI_INTERFACE, index, fLibHandle)) & 0xFFFF;
    if (version == 0)
        return {};
    // The high byte is the major number and the low byte counts hundredths: 0x0104 gives 1 + 4 /
    // 100, shown as 1.04, and 0x010A gives 1.10. Zero was already answered with an empty text.
    const double value = static_cast<double>(version >> 8) + static_cast<double>(version & 0xFF) / 100.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string TQMVTabletInterface_X::GetWintabSpecVersion() const { return VersionText(IFC_SPECVERSION); }
std::string TQMVTabletInterface_X::GetWintabVersion() const { return VersionText(IFC_IMPLVERSION); }

int TQMVTabletInterface_X::GetVirtualTablet() const
{
    const int loaded = CheckLoaded();
    return loaded != 0 ? loaded : (fVirtualTablet ? 1 : 0);
}

// Stamps out getters that give the stored field while the driver is usable and the CheckLoaded
// code otherwise. They never ask the driver, so the values are as fresh as the last packet or axis
// reading.
#define GV_TABLET_FIELD(type, name, expr)                                                                              \
    type TQMVTabletInterface_X::name() const                                                                           \
    {                                                                                                                  \
        const int loaded = CheckLoaded();                                                                              \
        return loaded != 0 ? type(loaded) : type(expr);                                                                \
    }

// Returned in 64 bits so that a mask with bit 31 set, 2147483648, stays positive and cannot be
// taken for a status code.
GV_TABLET_FIELD(std::int64_t, GetPacketButtons, fCurrentPacket.pkButtons)
GV_TABLET_FIELD(int, GetPacketX, fCurrentPacket.pkX)
GV_TABLET_FIELD(int, GetPacketY, fCurrentPacket.pkY)
GV_TABLET_FIELD(int, GetXAxisMin, fXaxis.axMin)
GV_TABLET_FIELD(int, GetXAxisMax, fXaxis.axMax)
GV_TABLET_FIELD(int, GetXAxisUnits, fXaxis.axUnits & 0xFFFF)
GV_TABLET_FIELD(std::int64_t, GetXAxisRes, fXaxis.axResolution)
GV_TABLET_FIELD(int, GetYAxisMin, fYAxis.axMin)
GV_TABLET_FIELD(int, GetYAxisMax, fYAxis.axMax)
GV_TABLET_FIELD(int, GetYAxisUnits, fYAxis.axUnits & 0xFFFF)
GV_TABLET_FIELD(std::int64_t, GetYAxisRes, fYAxis.axResolution)

#undef GV_TABLET_FIELD
