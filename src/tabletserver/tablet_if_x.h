#pragma once

// The tablet as the automation server sees it: loads the driver library,
// keeps one context of its own, receives the driver's packet messages on a
// hidden window and publishes the newest packet through an event. Every
// failure becomes a result code with a text. Every two seconds it asks the
// driver whether the tablet is still the one it has: a tablet plugged in
// later, unplugged or replaced raises the axis change (and a context lost
// with it the context-closed event).

#include "Zrwintab.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct TMyPacket {
    std::uint32_t pkButtons = 0;
    std::int32_t pkX = 0;
    std::int32_t pkY = 0;
};
static_assert(sizeof(TMyPacket) == 12, "packet of buttons, X and Y");

class TQMVTabletWindow;

class TQMVTabletInterface_X {
public:
    // 1 packet, 2 context opened, 3 context closed, 4 axis information
    // unusable or changed by the driver, or the tablet came or went.
    using TWintabEvent = gv::Event<std::int32_t, TQMVTabletInterface_X*>;

    static constexpr WTUINT PacketMessage = 0x500;
    static constexpr int PresenceInterval = 2000; // ms

    TQMVTabletInterface_X();
    ~TQMVTabletInterface_X();
    TQMVTabletInterface_X(const TQMVTabletInterface_X&) = delete;
    TQMVTabletInterface_X& operator=(const TQMVTabletInterface_X&) = delete;

    int Initialize();
    int OpenContext(bool Enable);
    int OpenTabletContextEnabled() { return OpenContext(true); }
    int enableTablet(bool b) { return b ? OpenContext(true) : CloseTabletContext(); }
    int OpenTablet();
    int ReOpenTablet();
    int CloseTabletContext();
    int CloseTablet() { return CloseTabletContext(); }
    int CheckLoaded() const;
    // Asks the driver for its device: one that came, went or changed since
    // the last look raises the axis change. The presence timer's work.
    void CheckPresence();

    static std::string Get_ErrorMessage(int code);
    // The message with the reason the driver or the loader gave for having
    // no tablet, for the codes that mean no tablet.
    std::string ErrorText(int code) const;
    const std::string& NoTabletReason() const { return fNoTabletReason; }

    std::string GetDvcName() const;
    std::string GetCtxName() const;
    void SetCtxName(const std::string& name) { fCtxName = name; }
    int GetNumCursors() const;
    int GetFirstCursor() const;
    int Get_NumButtons(int Cursor) const;
    std::string Get_CursorName(int Cursor) const;
    int Get_CursorActive(int Cursor) const;
    std::string Get_ButtonName(int Cursor, int Button) const;
    std::string GetPointer();
    int GetPacketRate() const;
    std::string GetWintabID() const;
    int GetWintabContexts() const;
    std::string GetWintabOptions() const;
    std::string GetWintabSpecVersion() const;
    std::string GetWintabVersion() const;
    int GetVirtualTablet() const;
    std::int64_t GetPacketButtons() const;
    int GetPacketX() const;
    int GetPacketY() const;
    int GetXAxisMin() const;
    int GetXAxisMax() const;
    int GetXAxisUnits() const;
    std::int64_t GetXAxisRes() const;
    int GetYAxisMin() const;
    int GetYAxisMax() const;
    int GetYAxisUnits() const;
    std::int64_t GetYAxisRes() const;

    // State read by the automation object and by tests.
    TWintabLibrary LibHandle() const { return fLibHandle; }
    bool NoTabletConnected() const { return fNoTabletConnected; }
    bool TabletOpen() const { return fTabletOpen; }
    HCTX Context() const { return fContext; }
    // Replaces the handle without telling the driver.
    void SetContext(HCTX context) { fContext = context; }
    int PacketBusyErrors() const { return fPacketBusyErrors; }
    void SetPacketBusyErrors(int n) { fPacketBusyErrors = n; }
    int MissedPackets() const { return fMissedPackets; }
    int GetPacketErrors() const { return fGetPacketErrors; }
    double XRes() const { return fXRes; }
    double YRes() const { return fYRes; }
    const TMyPacket& LastPacket() const { return fLastPacket; }
    int CursorSelection() const { return FCursorSelection; }
    void SetCursorSelection(int cursor) { FCursorSelection = cursor; }
    int CtxOriginX() const { return fCtxOriginX; }
    int CtxOriginY() const { return fCtxOriginY; }
    int CtxExtentX() const { return fCtxExtentX; }
    int CtxExtentY() const { return fCtxExtentY; }
    void SetCtxOriginX(int v) { fCtxOriginX = v; }
    void SetCtxOriginY(int v) { fCtxOriginY = v; }
    void SetCtxExtentX(int v) { fCtxExtentX = v; }
    void SetCtxExtentY(int v) { fCtxExtentY = v; }
    const tagLOGCONTEXT& TabletContext() const { return fTabletContext; }

    TWintabEvent OnWintabEvent;
    // Failures escaping the packet handling; without a handler they are logged.
    std::function<void(const std::exception&)> OnApplicationException;

    // The hidden window's message procedure.
    void WndProc(WTUINT msg, WTWPARAM wParam, WTLPARAM lParam);

private:
    void HandlePacketMessage(WTUINT serial, HCTX context);
    void HandleInfoChange(HCTX context);
    // The device went or another took its place: the context on it is
    // closed and the tablet read again.
    void DeviceChanged();
    void DoPacket(const TMyPacket& packet);
    void CloseContextsNamed(const std::string& name);
    bool ReadAxes();
    // Empty for a number that names no cursor type of the device.
    std::optional<WTUINT> CursorCategory(int Cursor) const;
    int LoadedInteger(WTUINT category, WTUINT index) const;
    std::string CursorDescription(int Cursor) const;
    std::string VersionText(WTUINT index) const;

    HCTX fContext = 0;
    std::string fCtxName;
    std::string fDvcName;
    std::string fNoTabletReason;
    tagLOGCONTEXT fTabletContext{};
    tagLOGCONTEXT* pTabletContext = nullptr;
    bool fTabletOpen = false;
    TAXIS fXaxis{0, 1200, TU_INCHES, 1000u << 16};
    TAXIS fYAxis{0, 1200, TU_INCHES, 1000u << 16};
    double fXRes = 12000.0;
    double fYRes = 12000.0;
    TWintabLibrary fLibHandle = 0;
    TWintabLibrary fLibrary = 0; // the loaded driver, kept while no tablet is there
    bool fLoadTried = false;
    bool fPacketBusy = false;
    int fPacketBusyErrors = 0;
    int fMissedPackets = 0;
    int fGetPacketErrors = 0;
    std::unique_ptr<TQMVTabletWindow> fHandle;
    int fMinMove = 10;
    bool fAllowTrace = false;
    int fCtxOriginX = -1;
    int fCtxOriginY = -1;
    int fCtxExtentX = -1;
    int fCtxExtentY = -1;
    TMyPacket fCurrentPacket;
    TMyPacket fLastPacket;
    bool fVirtualTablet = false;
    bool fNoTabletConnected = false;
    int FCursorSelection = -1;
};
