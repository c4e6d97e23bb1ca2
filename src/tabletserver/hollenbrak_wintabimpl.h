/*
 * Presents one tablet interface object to automation clients and carries its events back to them.
 * Calls come in through noexcept methods that answer with a gv::HResult and put their value in an
 * out-pointer, while the driver work belongs to the TQMVTabletInterface_X that the object owns.
 * Events travel the other way, as a numeric code that has to end as a call on the connected sink.
 * Lifetime follows a reference count that starts at one, not the scope of a variable.
 */
#pragma once

// The server's automation object: one tablet object per client creation,
// served through IHollenbrak_Wintab, its four events raised to the one sink
// connected to its connection point.

#include "platform/automation/HollenbrakWintab.h"
#include "tabletserver/tablet_if_x.h"

#include <atomic>
#include <functional>
#include <string>
#include <memory>

class THollenbrak_Wintab;

// The single connection point for IHollenbrak_WintabEvents; it lives inside
// its object and counts references on it.
class THollenbrak_WintabConnectionPoint final : public gv::IConnectionPoint {
public:
    // The owner is kept as a plain reference because the point is held by the owner's own
    // unique_ptr and is destroyed along with it.
    explicit THollenbrak_WintabConnectionPoint(THollenbrak_Wintab& owner) : fOwner(owner) {}

    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override;
    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;
    gv::HResult GetConnectionInterface(gv::Guid* iid) noexcept override;
    gv::HResult Advise(gv::IUnknown* sink, std::uint32_t* cookie) noexcept override;
    gv::HResult Unadvise(std::uint32_t cookie) noexcept override;

    // The connected sink, or null; no reference is added.
    gv::IUnknown* Sink() const { return fSink; }
    void Clear() noexcept;

private:
    THollenbrak_Wintab& fOwner;
    // A raw pointer releases nothing when it is overwritten or destroyed, so any reference taken
    // on the sink must be given up explicitly before this is cleared.
    gv::IUnknown* fSink = nullptr;
    std::uint32_t fCookie = 0;
    // Starts at one while fCookie starts at zero, so the two differ until a cookie has been handed
    // out.
    std::uint32_t fNextCookie = 1;
};

// Starts with one reference, which belongs to whoever constructed it, and ends from inside its own
// members: the private destructor keeps it off the stack and out of a plain unique_ptr. Every
// interface method is noexcept, so an exception that got past one of them would end the process
// instead of reaching the client.
class THollenbrak_Wintab final : public IHollenbrak_Wintab, public gv::IConnectionPointContainer {
public:
    THollenbrak_Wintab();
    // Clients hold this object by its address and reference count, so a copy would be a second
    // object that nobody has counted.
    THollenbrak_Wintab(const THollenbrak_Wintab&) = delete;
    THollenbrak_Wintab& operator=(const THollenbrak_Wintab&) = delete;

    // Objects alive in this library, for the unload check.
    static long LiveObjects();
    // A failure while a packet was handled: shown in a "Wintab Error" box
    // where the program has widgets, logged otherwise. Tests put their own
    // presenter in place; null restores the box.
    static void ReportPacketFailure(const char* what);
    static void SetPacketFailurePresenter(std::function<void(const std::string&)> presenter);

    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override;
    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;

    gv::HResult FindConnectionPoint(const gv::Guid& iid, gv::IConnectionPoint** point) noexcept override;

    // The tablet object reads origin and extent only while opening a context, and only as a set:
    // if any of the four is -1, none is applied. A change made while a context is open therefore
    // waits for the next open.
    gv::HResult get_CtxExtentX(std::int32_t* value) noexcept override;
    gv::HResult put_CtxExtentX(std::int32_t value) noexcept override;
    gv::HResult get_CtxExtentY(std::int32_t* value) noexcept override;
    gv::HResult put_CtxExtentY(std::int32_t value) noexcept override;
    gv::HResult get_CtxOriginX(std::int32_t* value) noexcept override;
    gv::HResult put_CtxOriginX(std::int32_t value) noexcept override;
    gv::HResult get_CtxOriginY(std::int32_t* value) noexcept override;
    gv::HResult put_CtxOriginY(std::int32_t value) noexcept override;
    gv::HResult get_hContext(std::int32_t* value) noexcept override;
    gv::HResult put_hContext(std::int32_t value) noexcept override;
    gv::HResult get_LibHandle(std::int32_t* value) noexcept override;
    gv::HResult get_XAxisUnits(std::int32_t* value) noexcept override;
    gv::HResult get_YAxisUnits(std::int32_t* value) noexcept override;
    gv::HResult get_XAxisMin(std::int32_t* value) noexcept override;
    gv::HResult get_XAxisMax(std::int32_t* value) noexcept override;
    gv::HResult get_XAxisRes(std::int32_t* value) noexcept override;
    gv::HResult get_YAxisMin(std::int32_t* value) noexcept override;
    gv::HResult get_YAxisMax(std::int32_t* value) noexcept override;
    gv::HResult get_YAxisRes(std::int32_t* value) noexcept override;
    gv::HResult get_XRes(double* value) noexcept override;
    gv::HResult get_YRes(double* value) noexcept override;
    // Methods with a result parameter report on two levels: the HResult speaks for the call, the
    // result for the tablet, where zero or more reads as success and a negative code can be turned
    // into text.
    gv::HResult CloseTablet(std::int32_t* result) noexcept override;
    gv::HResult CloseTabletContext(std::int32_t* result) noexcept override;
    gv::HResult EnableTablet(gv::AutoBool enable, std::int32_t* result) noexcept override;
    gv::HResult OpenTablet(std::int32_t* result) noexcept override;
    gv::HResult ReOpenTablet(std::int32_t* result) noexcept override;
    gv::HResult OpenTabletContextEnabled(std::int32_t* result) noexcept override;
    gv::HResult get_DvcName(gv::AutoString* value) noexcept override;
    // Cursor and button numbers count from zero; a negative one is refused by the tablet object
    // with zero or an empty string.
    gv::HResult get_NumButtons(std::int32_t cursor, std::int32_t* value) noexcept override;
    gv::HResult get_NumCursors(std::int32_t* value) noexcept override;
    gv::HResult get_FirstCursor(std::int32_t* value) noexcept override;
    gv::HResult get_ButtonName(std::int32_t cursor, std::int32_t button, gv::AutoString* value) noexcept override;
    gv::HResult get_CursorName(std::int32_t cursor, gv::AutoString* value) noexcept override;
    gv::HResult get_CursorActive(std::int32_t cursor, gv::AutoBool* value) noexcept override;
    gv::HResult get_VirtualTablet(gv::AutoBool* value) noexcept override;
    gv::HResult get_PacketX(std::int32_t* value) noexcept override;
    gv::HResult get_PacketY(std::int32_t* value) noexcept override;
    gv::HResult get_PacketButtons(std::uint32_t* value) noexcept override;
    gv::HResult get_Pointer(gv::AutoString* value) noexcept override;
    gv::HResult get_WintabID(gv::AutoString* value) noexcept override;
    gv::HResult get_WintabContexts(std::int32_t* value) noexcept override;
    gv::HResult get_WintabOptions(gv::AutoString* value) noexcept override;
    gv::HResult get_WintabSpecVersion(gv::AutoString* value) noexcept override;
    gv::HResult get_WintabVersion(gv::AutoString* value) noexcept override;
    // In the tablet object -1 stands for no selection. Reading the pointer description can fill
    // the selection in, and a change of device puts it back to -1.
    gv::HResult get_CursorSelection(std::int32_t* value) noexcept override;
    gv::HResult put_CursorSelection(std::int32_t value) noexcept override;
    gv::HResult get_PacketRate(std::int32_t* value) noexcept override;
    gv::HResult get_ContextID(std::int32_t* value) noexcept override;
    gv::HResult get_PacketBusyErrors(std::int32_t* value) noexcept override;
    gv::HResult put_PacketBusyErrors(std::int32_t value) noexcept override;
    gv::HResult get_ErrorMessage(std::int32_t error, gv::AutoString* value) noexcept override;
    gv::HResult get_CtxName(gv::AutoString* value) noexcept override;
    gv::HResult put_CtxName(const char* value) noexcept override;
    gv::HResult get_NoTabletConnected(gv::AutoBool* value) noexcept override;

    // The reference is good only as long as this object lives, so a caller that keeps it must also
    // hold a count on the object.
    TQMVTabletInterface_X& TabletObject() { return *fTabletObject; }

private:
    ~THollenbrak_Wintab();
    // The tablet object raises 1 for a packet, 2 for an opened context, 3 for a closed one and 4
    // when the axes or the device have to be read again.
    void WintabEventHandler(std::int32_t code);
    // Both wrappers are noexcept themselves, so whatever the body throws must be caught within
    // them and returned as a failing HResult.
    template <class F> gv::HResult Guarded(F&& body) noexcept;
    template <class F> gv::HResult StringResult(gv::AutoString* value, F&& text) noexcept;

    std::atomic<std::uint32_t> fRefCount{1};
    int fEventDepth = 0;
    // Members are destroyed in reverse order, so the tablet object below goes first and the
    // connection point still exists while it closes its context. Swapping the two declarations
    // would reverse that.
    std::unique_ptr<THollenbrak_WintabConnectionPoint> FConnectionPoint;
    std::unique_ptr<TQMVTabletInterface_X> fTabletObject;
};
