/*
 * Presents a TQMVTabletInterface_X as a reference-counted automation object and exports the C
 * functions that create, register and unload it. A client passes from DllGetClassObject through
 * the factory to an object whose members forward to the tablet object, with exceptions turned into
 * status codes where the call is guarded. Events run the other way, from the tablet object's
 * callback through WintabEventHandler to the one sink attached with Advise. The object and its
 * connection point share one reference count, and live objects and server locks together decide
 * whether the library may be unloaded.
 */
#include "tabletserver/hollenbrak_wintabimpl.h"

#include "platform/automation/ClassRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>

// C linkage keeps the exported names unmangled, so they can be looked up by plain name, and
// default visibility exports them even in a build that hides symbols.
#define HOLLENBRAK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Lowered only in the destructor, so an object whose deletion is postponed still keeps
// DllCanUnloadNow from answering Ok.
std::atomic<long> gLiveObjects{0};
std::atomic<long> gServerLocks{0};

// Copies the text with its terminator into malloc memory that passes to the client: "Pen" takes 4
// bytes. HollenbrakFreeString must release it, since the client may use another allocator.
gv::AutoString allocString(const std::string& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

gv::AutoBool autoBool(bool b) { return b ? gv::AutoTrue : gv::AutoFalse; }

// A 16.16 value as the signed 32 bits of its pattern.
std::int32_t fixedAsInt(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

} // namespace

// ---- connection point ----

gv::HResult THollenbrak_WintabConnectionPoint::QueryInterface(const gv::Guid& iid, void** object) noexcept
{
    if (!object)
        return gv::status::Pointer;
    // IUnknown is answered with the connection point itself, not the owning object, so the two
    // have separate identities although they share a count.
    if (iid == gv::IID_IUnknown || iid == gv::IID_IConnectionPoint) {
        *object = static_cast<gv::IConnectionPoint*>(this);
        AddRef();
        return gv::status::Ok;
    }
    *object = nullptr;
    return gv::status::NoInterface;
}

// Counting is passed to the owner, which holds this connection point by unique_ptr. A client
// keeping only the connection point therefore keeps the whole tablet object alive, and the last
// Release here may destroy both.
std::uint32_t THollenbrak_WintabConnectionPoint::AddRef() noexcept { return fOwner.AddRef(); }
std::uint32_t THollenbrak_WintabConnectionPoint::Release() noexcept { return fOwner.Release(); }

gv::HResult THollenbrak_WintabConnectionPoint::GetConnectionInterface(gv::Guid* iid) noexcept
{
    if (!iid)
        return gv::status::Pointer;
    *iid = DIID_IHollenbrak_WintabEvents;
    return gv::status::Ok;
}

gv::HResult THollenbrak_WintabConnectionPoint::Advise(gv::IUnknown* sink, std::uint32_t* cookie) noexcept
{
    if (!sink || !cookie)
        return gv::status::Pointer;
    *cookie = 0;
    // One sink at a time: a second Advise is refused with cookie 0 until the first sink is
    // removed.
    if (fSink)
        return gv::status::AdviseLimit;
    void* events = nullptr;
    // Asking for the events interface only proves that the sink supports it. That reference is
    // given back at once and the plain sink is held instead; WintabEventHandler asks again for
    // each event.
    if (gv::Failed(sink->QueryInterface(DIID_IHollenbrak_WintabEvents, &events)) || !events)
        return gv::status::NoInterface;
    static_cast<IHollenbrak_WintabEvents*>(events)->Release();
    sink->AddRef();
    fSink = sink;
    fCookie = fNextCookie++;
    *cookie = fCookie;
    return gv::status::Ok;
}

gv::HResult THollenbrak_WintabConnectionPoint::Unadvise(std::uint32_t cookie) noexcept
{
    // Each connection takes a new cookie, so a stale one cannot remove a later sink: if the first
    // sink had 1 and its successor has 2, Unadvise(1) answers NoConnection.
    if (!fSink || cookie != fCookie)
        return gv::status::NoConnection;
    Clear();
    return gv::status::Ok;
}

void THollenbrak_WintabConnectionPoint::Clear() noexcept
{
    // The fields are emptied before the sink is released, because its Release may run client code
    // that comes back here; it then finds no connection and cannot release the sink twice.
    gv::IUnknown* sink = fSink;
    fSink = nullptr;
    fCookie = 0;
    if (sink)
        sink->Release();
}

// ---- automation object ----

THollenbrak_Wintab::THollenbrak_Wintab()
    : FConnectionPoint(std::make_unique<THollenbrak_WintabConnectionPoint>(*this)),
      fTabletObject(std::make_unique<TQMVTabletInterface_X>())
{
    ++gLiveObjects;
    // The callback holds a bare pointer to this object, which is why the destructor removes it
    // before the tablet object goes.
    fTabletObject->OnWintabEvent = [this](std::int32_t code, TQMVTabletInterface_X*) { WintabEventHandler(code); };
    fTabletObject->OnApplicationException = [](const std::exception& e) { ReportPacketFailure(e.what()); };
    // A missing driver is answered by every member later, not here.
    fTabletObject->Initialize();
}

THollenbrak_Wintab::~THollenbrak_Wintab()
{
    // Order matters: the callback is cut first so that closing the tablet raises no event into a
    // half-destroyed object, then the tablet goes, and only then is the sink released.
    fTabletObject->OnWintabEvent = nullptr;
    fTabletObject.reset();
    FConnectionPoint->Clear();
    --gLiveObjects;
}

long THollenbrak_Wintab::LiveObjects() { return gLiveObjects.load(); }

namespace {

void showPacketFailure(const std::string& text)
{
    // Only a widget application can show a box; a faulty driver sends a
    // failure with every packet, so one box at a time.
    static bool showing = false;
    // Without a widget application, or while a box is already open, the text goes to the log
    // instead.
    if (showing || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("Wintab Error: %s", text.c_str());
        return;
    }
    // The box runs its own event loop, in which further packets can arrive and fail; the flag
    // sends those failures to the log rather than stacking boxes.
    showing = true;
    QMessageBox::critical(nullptr, QStringLiteral("Wintab Error"), QString::fromStdString(text));
    showing = false;
}

// Holds the current presenter in a function-local static, built on first use, so it is ready
// whichever code asks for it first.
std::function<void(const std::string&)>& failurePresenter()
{
    static std::function<void(const std::string&)> presenter = showPacketFailure;
    return presenter;
}

} // namespace

void THollenbrak_Wintab::ReportPacketFailure(const char* what)
{
    try {
        // A null reason is replaced by empty text, since appending a null pointer to a std::string
        // is undefined.
        const std::string text = std::string("Error detected while reading a tablet packet:\n") + (what ? what : "");
        if (failurePresenter())
            failurePresenter()(text);
    } catch (...) {
        // Nothing may leave the hidden window's message handling.
    }
}

void THollenbrak_Wintab::SetPacketFailurePresenter(std::function<void(const std::string&)> presenter)
{
    // An empty function restores the standard message box, so a caller can undo its own presenter
    // by passing nullptr.
    failurePresenter() = presenter ? std::move(presenter) : showPacketFailure;
}

gv::HResult THollenbrak_Wintab::QueryInterface(const gv::Guid& iid, void** object) noexcept
{
    if (!object)
        return gv::status::Pointer;
    // IUnknown and the tablet interface give the same pointer, as clients compare IUnknown
    // pointers to recognise an object. The container is a different base, so its cast may shift
    // the address and cannot be left out.
    if (iid == gv::IID_IUnknown || iid == IID_IHollenbrak_Wintab)
        *object = static_cast<IHollenbrak_Wintab*>(this);
    else if (iid == gv::IID_IConnectionPointContainer)
        *object = static_cast<gv::IConnectionPointContainer*>(this);
    else {
        *object = nullptr;
        return gv::status::NoInterface;
    }
    AddRef();
    return gv::status::Ok;
}

std::uint32_t THollenbrak_Wintab::AddRef() noexcept { return ++fRefCount; }

std::uint32_t THollenbrak_Wintab::Release() noexcept
{
    // The count left is kept in a local because the object may be gone before the return; no
    // member may be touched after the delete.
    const std::uint32_t left = --fRefCount;
    if (left != 0)
        return left;
    if (fEventDepth == 0) {
        delete this;
        return 0;
    }
    // Released by the sink during an event: the tablet object is still
    // inside its handler, so it may go only once that has returned.
    try {
        // Deletion waits for a later turn of the event loop, by which time the running event
        // handler has returned. Until then the object exists with a count of zero.
        QTimer::singleShot(0, [this] { delete this; });
    } catch (...) {
        // Without memory for the timer the object is kept rather than freed
        // under a running handler.
    }
    return 0;
}

gv::HResult THollenbrak_Wintab::FindConnectionPoint(const gv::Guid& iid, gv::IConnectionPoint** point) noexcept
{
    if (!point)
        return gv::status::Pointer;
    *point = nullptr;
    // Events are the only outgoing interface. The pointer handed out carries a reference, counted
    // on this object through the connection point.
    if (!(iid == DIID_IHollenbrak_WintabEvents))
        return gv::status::NoConnection;
    *point = FConnectionPoint.get();
    (*point)->AddRef();
    return gv::status::Ok;
}

void THollenbrak_Wintab::WintabEventHandler(std::int32_t code)
{
    // A local copy of the sink is used throughout, because the sink may call Unadvise during the
    // event and so empty the connection point's own pointer.
    gv::IUnknown* sink = FConnectionPoint->Sink();
    if (!sink)
        return;
    // The sink may release this object or disconnect itself during the
    // call; both stay alive until it returns.
    ++fEventDepth;
    AddRef();
    sink->AddRef();
    void* events = nullptr;
    if (gv::Succeeded(sink->QueryInterface(DIID_IHollenbrak_WintabEvents, &events)) && events) {
        auto* e = static_cast<IHollenbrak_WintabEvents*>(events);
        // The event number is 200 plus the tablet object's code, so code 3 reaches the sink as
        // 203.
        e->Invoke(200 + code);
        e->Release();
    }
    sink->Release();
    // Released while fEventDepth still counts this event. If this was the last reference, Release
    // then postpones the deletion, and the next line can still write to the object; swapping the
    // two lines would delete it first.
    Release();
    --fEventDepth;
}

// Runs the body and turns whatever it throws into a status. The members are noexcept, so an
// exception that got past this would end the process. Memory shortage keeps its own code and
// everything else becomes Fail.
template <class F>
gv::HResult THollenbrak_Wintab::Guarded(F&& body) noexcept
{
    try {
        body();
        return gv::status::Ok;
    } catch (const std::bad_alloc&) {
        return gv::status::OutOfMemory;
    } catch (...) {
        return gv::status::Fail;
    }
}

// The result is set to null before the text is fetched, so a failure in either the driver call or
// the allocation leaves the client nothing to free.
template <class F>
gv::HResult THollenbrak_Wintab::StringResult(gv::AutoString* value, F&& text) noexcept
{
    if (!value)
        return gv::status::Pointer;
    *value = nullptr;
    return Guarded([&] { *value = allocString(text()); });
}

// For values read without a guard: the expression must not throw, because the generated member is
// noexcept.
#define HW_FIELD_GET(Name, expr)                                                   \
    gv::HResult THollenbrak_Wintab::get_##Name(std::int32_t* value) noexcept       \
    {                                                                               \
        if (!value)                                                                 \
            return gv::status::Pointer;                                             \
        *value = (expr);                                                            \
        return gv::status::Ok;                                                      \
    }
// Assigns only once the expression has succeeded, so on Fail or OutOfMemory the client's variable
// keeps its former content.
#define HW_GUARDED_GET(Name, Type, expr)                                           \
    gv::HResult THollenbrak_Wintab::get_##Name(Type* value) noexcept               \
    {                                                                               \
        if (!value)                                                                 \
            return gv::status::Pointer;                                             \
        return Guarded([&] { *value = (expr); });                                   \
    }
#define HW_STRING_GET(Name, expr)                                                  \
    gv::HResult THollenbrak_Wintab::get_##Name(gv::AutoString* value) noexcept     \
    {                                                                               \
        return StringResult(value, [&] { return (expr); });                        \
    }
// Two answers must be told apart: the status says whether the call ran without an exception, while
// result carries the tablet object's own return code.
#define HW_METHOD(Name, expr)                                                      \
    gv::HResult THollenbrak_Wintab::Name(std::int32_t* result) noexcept            \
    {                                                                               \
        if (!result)                                                                \
            return gv::status::Pointer;                                             \
        return Guarded([&] { *result = (expr); });                                  \
    }

// hContext and ContextID both answer the same context handle, narrowed to 32 bits.
HW_FIELD_GET(CtxExtentX, fTabletObject->CtxExtentX())
HW_FIELD_GET(CtxExtentY, fTabletObject->CtxExtentY())
HW_FIELD_GET(CtxOriginX, fTabletObject->CtxOriginX())
HW_FIELD_GET(CtxOriginY, fTabletObject->CtxOriginY())
HW_FIELD_GET(hContext, static_cast<std::int32_t>(fTabletObject->Context()))
HW_FIELD_GET(ContextID, static_cast<std::int32_t>(fTabletObject->Context()))
HW_FIELD_GET(CursorSelection, fTabletObject->CursorSelection())
HW_FIELD_GET(PacketBusyErrors, fTabletObject->PacketBusyErrors())

gv::HResult THollenbrak_Wintab::put_CtxExtentX(std::int32_t v) noexcept { fTabletObject->SetCtxExtentX(v); return gv::status::Ok; }
// These setters forward the number as it comes and answer Ok; no range is checked at this level,
// and nothing is caught, so the tablet object's setters must not throw.
gv::HResult THollenbrak_Wintab::put_CtxExtentY(std::int32_t v) noexcept { fTabletObject->SetCtxExtentY(v); return gv::status::Ok; }
gv::HResult THollenbrak_Wintab::put_CtxOriginX(std::int32_t v) noexcept { fTabletObject->SetCtxOriginX(v); return gv::status::Ok; }
gv::HResult THollenbrak_Wintab::put_CtxOriginY(std::int32_t v) noexcept { fTabletObject->SetCtxOriginY(v); return gv::status::Ok; }
gv::HResult THollenbrak_Wintab::put_hContext(std::int32_t v) noexcept { fTabletObject->SetContext(static_cast<HCTX>(v)); return gv::status::Ok; }
gv::HResult THollenbrak_Wintab::put_CursorSelection(std::int32_t v) noexcept { fTabletObject->SetCursorSelection(v); return gv::status::Ok; }
gv::HResult THollenbrak_Wintab::put_PacketBusyErrors(std::int32_t v) noexcept { fTabletObject->SetPacketBusyErrors(v); return gv::status::Ok; }

gv::HResult THollenbrak_Wintab::get_LibHandle(std::int32_t* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    // A 64-bit handle does not fit; what callers test is whether one is held,
    // so a loaded library never answers 0.
    const TWintabLibrary h = fTabletObject->LibHandle();
    // The low half may come out negative, so clients should compare with 0 only. Handle
    // 0x7F1200000000 has a low half of 0 and is answered as 1; 0x7F1280000010 gives a negative
    // number.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(h & 0xFFFFFFFFu));
    *value = h == 0 ? 0 : (low != 0 ? low : 1);
    return gv::status::Ok;
}

gv::HResult THollenbrak_Wintab::get_XRes(double* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    *value = fTabletObject->XRes();
    return gv::status::Ok;
}

gv::HResult THollenbrak_Wintab::get_YRes(double* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    *value = fTabletObject->YRes();
    return gv::status::Ok;
}

gv::HResult THollenbrak_Wintab::get_NoTabletConnected(gv::AutoBool* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    *value = autoBool(fTabletObject->NoTabletConnected());
    return gv::status::Ok;
}

// These go through the guard because a call into the driver may throw. The two resolutions keep
// their 32-bit pattern: 4294901760 (FFFF0000) is answered as -65536. PacketButtons raises a
// negative code to 0, so that it cannot be taken for a mask with nearly every button pressed.
HW_GUARDED_GET(XAxisUnits, std::int32_t, fTabletObject->GetXAxisUnits())
HW_GUARDED_GET(YAxisUnits, std::int32_t, fTabletObject->GetYAxisUnits())
HW_GUARDED_GET(XAxisMin, std::int32_t, fTabletObject->GetXAxisMin())
HW_GUARDED_GET(XAxisMax, std::int32_t, fTabletObject->GetXAxisMax())
HW_GUARDED_GET(XAxisRes, std::int32_t, fixedAsInt(fTabletObject->GetXAxisRes()))
HW_GUARDED_GET(YAxisMin, std::int32_t, fTabletObject->GetYAxisMin())
HW_GUARDED_GET(YAxisMax, std::int32_t, fTabletObject->GetYAxisMax())
HW_GUARDED_GET(YAxisRes, std::int32_t, fixedAsInt(fTabletObject->GetYAxisRes()))
HW_GUARDED_GET(NumCursors, std::int32_t, fTabletObject->GetNumCursors())
HW_GUARDED_GET(FirstCursor, std::int32_t, fTabletObject->GetFirstCursor())
// Negative answers are the no-driver codes, never true.
HW_GUARDED_GET(VirtualTablet, gv::AutoBool, autoBool(fTabletObject->GetVirtualTablet() > 0))
HW_GUARDED_GET(PacketX, std::int32_t, fTabletObject->GetPacketX())
HW_GUARDED_GET(PacketY, std::int32_t, fTabletObject->GetPacketY())
HW_GUARDED_GET(PacketButtons, std::uint32_t,
               static_cast<std::uint32_t>(std::max<std::int64_t>(0, fTabletObject->GetPacketButtons())))
HW_GUARDED_GET(WintabContexts, std::int32_t, fTabletObject->GetWintabContexts())
HW_GUARDED_GET(PacketRate, std::int32_t, fTabletObject->GetPacketRate())

HW_STRING_GET(DvcName, fTabletObject->GetDvcName())
HW_STRING_GET(Pointer, fTabletObject->GetPointer())
HW_STRING_GET(WintabID, fTabletObject->GetWintabID())
HW_STRING_GET(WintabOptions, fTabletObject->GetWintabOptions())
HW_STRING_GET(WintabSpecVersion, fTabletObject->GetWintabSpecVersion())
HW_STRING_GET(WintabVersion, fTabletObject->GetWintabVersion())
HW_STRING_GET(CtxName, fTabletObject->GetCtxName())

HW_METHOD(CloseTablet, fTabletObject->CloseTablet())
HW_METHOD(CloseTabletContext, fTabletObject->CloseTabletContext())
HW_METHOD(OpenTablet, fTabletObject->OpenTablet())
HW_METHOD(ReOpenTablet, fTabletObject->ReOpenTablet())
HW_METHOD(OpenTabletContextEnabled, fTabletObject->OpenTabletContextEnabled())

gv::HResult THollenbrak_Wintab::EnableTablet(gv::AutoBool enable, std::int32_t* result) noexcept
{
    if (!result)
        return gv::status::Pointer;
    return Guarded([&] { *result = fTabletObject->enableTablet(enable != gv::AutoFalse); });
}

gv::HResult THollenbrak_Wintab::get_NumButtons(std::int32_t cursor, std::int32_t* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    return Guarded([&] { *value = fTabletObject->Get_NumButtons(cursor); });
}

gv::HResult THollenbrak_Wintab::get_ButtonName(std::int32_t cursor, std::int32_t button, gv::AutoString* value) noexcept
{
    // No cursor or button has a negative number.
    if (value && (cursor < 0 || button < 0)) {
        *value = nullptr;
        // Reached only with a usable value pointer; a null one skips this test and gets its
        // Pointer status from StringResult.
        return gv::status::InvalidArgument;
    }
    return StringResult(value, [&] { return fTabletObject->Get_ButtonName(cursor, button); });
}

gv::HResult THollenbrak_Wintab::get_CursorName(std::int32_t cursor, gv::AutoString* value) noexcept
{
    return StringResult(value, [&] { return fTabletObject->Get_CursorName(cursor); });
}

gv::HResult THollenbrak_Wintab::get_CursorActive(std::int32_t cursor, gv::AutoBool* value) noexcept
{
    if (!value)
        return gv::status::Pointer;
    // Only a positive answer means active; zero and negative codes both become false.
    return Guarded([&] { *value = autoBool(fTabletObject->Get_CursorActive(cursor) > 0); });
}

gv::HResult THollenbrak_Wintab::get_ErrorMessage(std::int32_t error, gv::AutoString* value) noexcept
{
    return StringResult(value, [&] { return fTabletObject->ErrorText(error); });
}

gv::HResult THollenbrak_Wintab::put_CtxName(const char* value) noexcept
{
    // A null name is taken as an empty one, because a std::string cannot be built from a null
    // pointer.
    return Guarded([&] { fTabletObject->SetCtxName(value ? value : ""); });
}

// ---- class factory and library exports ----

namespace {

// Why the last object could not be made (the driver's own words: "Error
// finding entry WTInfo in library ..."), or the last registration failed
// (the class registry's reason). Objects are made on the window's
// thread only; a library loaded at run time keeps no per-thread storage,
// which the leak checker cannot always walk.
std::string& lastError()
{
    // One text for the whole library, overwritten by each new creation or registration attempt.
    static std::string text;
    return text;
}

class THollenbrak_WintabFactory final : public gv::IClassFactory {
public:
    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override
    {
        if (!object)
            return gv::status::Pointer;
        // The factory is a static object, so its pointer is handed out without counting; AddRef
        // and Release answer fixed numbers and never destroy it.
        if (iid == gv::IID_IUnknown || iid == gv::IID_IClassFactory) {
            *object = static_cast<gv::IClassFactory*>(this);
            return gv::status::Ok;
        }
        *object = nullptr;
        return gv::status::NoInterface;
    }
    // One factory for the library's life.
    std::uint32_t AddRef() noexcept override { return 2; }
    std::uint32_t Release() noexcept override { return 1; }

    gv::HResult CreateInstance(gv::IUnknown* outer, const gv::Guid& iid, void** object) noexcept override
    {
        if (!object)
            return gv::status::Pointer;
        *object = nullptr;
        // The object cannot become part of another one's identity, so an outer object is refused
        // before anything is built.
        if (outer)
            return gv::status::NoAggregation;
        THollenbrak_Wintab* created = nullptr;
        // Cleared before the attempt so that an older failure is not reported for this one. Only a
        // std::exception leaves a text; a memory shortage is told by its status alone.
        lastError().clear();
        try {
            created = new THollenbrak_Wintab();
        } catch (const std::bad_alloc&) {
            return gv::status::OutOfMemory;
        } catch (const std::exception& e) {
            lastError() = e.what();
            return gv::status::Fail;
        } catch (...) {
            return gv::status::Fail;
        }
        const gv::HResult hr = created->QueryInterface(iid, object);
        // Gives up the creating reference. After a successful QueryInterface the client's
        // reference remains; after a refused interface this was the last one, and the object is
        // destroyed here.
        created->Release();
        return hr;
    }

    gv::HResult LockServer(bool lock) noexcept override
    {
        // Each lock needs a matching unlock, because DllCanUnloadNow answers Ok only at exactly
        // zero.
        if (lock)
            ++gServerLocks;
        else
            --gServerLocks;
        return gv::status::Ok;
    }
};

THollenbrak_WintabFactory gFactory;

std::string thisLibraryPath()
{
    Dl_info info{};
    // Looks up the address of a function private to this library, so the loader names this file
    // and not the program that loaded it. An empty path tells DllRegisterServer to give up.
    if (dladdr(reinterpret_cast<void*>(&allocString), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace

HOLLENBRAK_EXPORT gv::HResult DllGetClassObject(const gv::Guid* clsid, const gv::Guid* iid, void** object)
{
    if (!object || !clsid || !iid)
        return gv::status::Pointer;
    *object = nullptr;
    // The library serves a single class; for any other id the object pointer stays null.
    if (!(*clsid == CLASS_hollenbrak_wintab))
        return gv::status::ClassNotAvailable;
    return gFactory.QueryInterface(*iid, object);
}

HOLLENBRAK_EXPORT const char* DllGetErrorText()
{
    // The pointer leads into the shared text and stays good only until that text next changes, so
    // callers should copy it before another create or register call. It must not be passed to
    // HollenbrakFreeString.
    return lastError().c_str();
}

HOLLENBRAK_EXPORT gv::HResult DllCanUnloadNow()
{
    // Both counts must be zero: a client may hold a lock without an object, or an object without a
    // lock.
    return THollenbrak_Wintab::LiveObjects() == 0 && gServerLocks.load() == 0 ? gv::status::Ok : gv::status::False;
}

HOLLENBRAK_EXPORT gv::HResult DllRegisterServer()
{
    try {
        gv::ClassEntry entry;
        entry.clsid = CLASS_hollenbrak_wintab;
        entry.progId = HollenbrakWintabProgID;
        entry.library = thisLibraryPath();
        entry.threadingModel = "Apartment";
        // Emptied first, so that a text found after a failure belongs to this registration; the
        // registry call below writes its reason into the same string.
        lastError().clear();
        if (entry.library.empty()) {
            lastError() = "The server library cannot find its own path.";
            return gv::status::Fail;
        }
        return gv::RegisterClassInFile(entry, &lastError());
    } catch (const std::bad_alloc&) {
        return gv::status::OutOfMemory;
    } catch (...) {
        return gv::status::Fail;
    }
}

HOLLENBRAK_EXPORT gv::HResult DllUnregisterServer()
{
    try {
        lastError().clear();
        const gv::HResult hr = gv::UnregisterClassInFile(CLASS_hollenbrak_wintab, &lastError());
        // Not being registered is no failure of unregistration.
        return hr == gv::status::False ? gv::status::Ok : hr;
    } catch (const std::bad_alloc&) {
        return gv::status::OutOfMemory;
    } catch (...) {
        return gv::status::Fail;
    }
}

// The second argument is ignored; the flag alone chooses between registering and unregistering.
HOLLENBRAK_EXPORT gv::HResult DllInstall(bool install, const char*)
{
    return install ? DllRegisterServer() : DllUnregisterServer();
}

HOLLENBRAK_EXPORT void HollenbrakFreeString(gv::AutoString text)
{
    // Matches the malloc in allocString. Null is accepted, so a client may pass on the result of a
    // failed string call unchecked.
    std::free(text);
}
