#pragma once

// The program's side of the tablet: obtains the tablet server by its ProgID,
// connects an event sink to it, turns packets into digitizer-button events
// with a button action, plays the buttons' sounds, and forwards the tablet
// operations and queries the windows need.
//
// Without a registered server the component still exists: it answers as a
// tablet without driver (LibHandle 0) and ServerError() says why.

#include "platform/automation/HollenbrakWintab.h"
#include "platform/automation/ObjectCreation.h"
#include "platform/core/Event.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QTimer;
class TQMVButtonHandler;
namespace gv::tablet {
class SoundPlayer;
}

struct TMyPacket {
    std::uint32_t pkButtons = 0;
    std::int32_t pkX = 0;
    std::int32_t pkY = 0;
};

struct TAxisInfo {
    std::int32_t axMin = 0;
    std::int32_t axMax = 0;
    std::int32_t axUnits = 0; // 1 inches, 2 centimetres
    std::int32_t axResolution = 0; // 16.16
};

// The event sink: the server calls Invoke with the event's DispID.
class TWintabSink final : public IHollenbrak_WintabEvents {
public:
    TWintabSink() = default;
    TWintabSink(const TWintabSink&) = delete;
    TWintabSink& operator=(const TWintabSink&) = delete;

    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override;
    std::uint32_t AddRef() noexcept override;
    std::uint32_t Release() noexcept override;
    gv::HResult Invoke(std::int32_t dispid) noexcept override;

    // Raised on the server's thread, synchronously; a handler that fails
    // is caught here, as nothing may leave the server's event call.
    std::function<void()> FOnPacketReceived;
    std::function<void()> FOnContextOpened;
    std::function<void()> FOnContextClosed;
    std::function<void()> FOnAxisChange;
    std::function<void(const std::string&)> FOnFailure;

private:
    ~TWintabSink() = default;
    std::atomic<std::uint32_t> fRefCount{1};
};

class TQMVTabletInterface : public QObject {
    Q_OBJECT
public:
    using TOnTabletOpenChange = gv::Event<bool, TQMVTabletInterface*>;
    using TOnDigitizerButton = gv::Event<const TMyPacket&, bool, std::int32_t, std::int32_t, std::int32_t, TQMVTabletInterface*>;
    using TOnDigitizerCommand = gv::Event<const TMyPacket&, bool, bool&, TQMVTabletInterface*>;
    using TOnUpdateCursor = gv::Event<const TMyPacket&, TQMVTabletInterface*>;
    using TNotifyEvent = gv::Event<TQMVTabletInterface*>;

    explicit TQMVTabletInterface(QObject* owner = nullptr);
    ~TQMVTabletInterface() override;

    // Where the server library is looked for when its ProgID is not
    // registered; by default beside the program (lib/hollenbrak and lib).
    static void SetServerFallbackLibraries(std::vector<std::string> paths);

    // --- presence
    bool ServerAvailable() const { return FWintabServer != nullptr; }
    // Why there is no server or no tablet, for the status bar; empty when a
    // tablet is there.
    QString NoTabletReason() const;
    const QString& ServerError() const { return fServerError; }

    // --- tablet operations (negative results are shown, then returned)
    int CloseTablet();
    int CloseTabletContext();
    int enableTablet(bool Enable);
    int OpenTablet();
    int ReOpenTablet();
    // The server opens its context with the tablet; there is nothing to open here.
    int OpenTabletContext() { return 0; }

    // --- queries forwarded to the server
    std::uint32_t LibHandle() const;
    bool NoTabletConnected() const;
    int PacketBusyErrors() const;
    void SetPacketBusyErrors(int value);
    QString DvcName() const;
    int NumCursors() const;
    int FirstCursor() const;
    int NumButtons(int Cursor) const;
    QString ButtonName(int Cursor, int Button) const;
    QString CursorName(int Cursor) const;
    bool CursorActive(int Cursor) const;
    bool VirtualTablet() const;
    int PacketRate() const;
    QString Pointer() const;
    QString WintabID() const;
    int WintabContexts() const;
    QString WintabOptions() const;
    QString WintabSpecVersion() const;
    QString WintabVersion() const;
    QString CtxName() const;
    void SetCtxName(const QString& name);

    // --- the program's settings
    bool AllowTrace() const { return fAllowTrace; }
    void SetAllowTrace(bool v) { fAllowTrace = v; }
    int MinimumMove() const { return fMinMove; }
    void SetMinimumMove(int v) { fMinMove = v; }
    int Resolution() const { return fResolution; }
    // Lines per axis unit; a value below 1 is taken as 1.
    void SetResolution(int value);
    TQMVButtonHandler* ButtonHandler() const;
    void SetButtonHandler(TQMVButtonHandler* handler);
    int Units() const { return fUnits; }
    void SetUnits(int units) { fUnits = units; }
    void SetSoundPlayer(gv::tablet::SoundPlayer* player);

    // --- state shared with the owner
    bool TabletOpen() const { return fTabletOpen; }
    const TAxisInfo& XAxis() const { return fXaxis; }
    const TAxisInfo& YAxis() const { return fYAxis; }
    double XRes() const { return fXRes; }
    double YRes() const { return fYRes; }
    int LastButtonAction() const { return fLastButtonAction; }
    void SetLastButtonAction(int action) { fLastButtonAction = action; }
    bool FirstPoint() const { return fFirstPoint; }
    void SetFirstPoint(bool v) { fFirstPoint = v; }
    bool IgnoreStateChange() const { return fIgnoreStateChange; }
    void SetIgnoreStateChange(bool v) { fIgnoreStateChange = v; }
    void setOld(int X, int Y);
    int OldX() const { return fOld_X; }
    int OldY() const { return fOld_Y; }

    double GetTabletFactor() const;
    // The button number (lowest set bit) and its action; action 15 and
    // button 0 for an empty mask.
    int GetButtonAction(const TMyPacket& packet, int& ButtonNo) const;
    // "Wintab Error": "Error <code> detected:" and the server's message.
    void ShowWintabError(int code) const;
    // The message of a failing result, when it tells the user something new.
    void ShowResult(int code) const;

    // The settle timer: tests fire it instead of waiting.
    bool SettleTimerActive() const;
    void TimerExpired();

    TOnTabletOpenChange OnTabletOpenChange;
    TOnDigitizerButton OnDigitizerButton;
    TOnDigitizerCommand OnTestCommand;
    TOnUpdateCursor OnUpdateCursor;
    TNotifyEvent OnChangeAxisSettings;

    // The sink's handlers; public for the sink and for tests.
    void PacketReceived();
    void ContextOpened();
    void ContextClosed();
    void AxisChanged();
    void ProcessPacket(const TMyPacket& packet);

private:
    void ObtainServer();
    void ConnectSink();
    void DisconnectSink();
    // A failing status of a server call: the caller gets an exception.
    static void Check(gv::HResult hr, const char* member);
    QString TakeString(gv::AutoString text) const;
    int Operation(gv::HResult (IHollenbrak_Wintab::*member)(std::int32_t*) noexcept, const char* name);
    void PlayButtonSound(int ButtonNo);
    void ReportFailure(const std::string& what) const;

    bool fTabletOpen = false;
    TAxisInfo fXaxis;
    TAxisInfo fYAxis;
    double fXRes = 0.0;
    double fYRes = 0.0;
    int fLastButtonAction = 15;
    std::uint32_t fLastButtons = 0;
    std::uint32_t fLastButtonsPressed = 0;
    int fOld_X = 0;
    int fOld_Y = 0;
    bool fFirstPoint = true;
    QPointer<TQMVButtonHandler> fButtonHandler;
    int fResolution = 100;
    int fMinMove = 0;
    bool fAllowTrace = false;
    TMyPacket fLastPacket;
    QTimer* fTimer = nullptr;
    int fUnits = 3;
    bool fIgnoreStateChange = false;
    std::uint32_t FSinkCookie = 0;
    TWintabSink* fWintabSink = nullptr;
    IHollenbrak_Wintab* FWintabServer = nullptr;
    gv::ServerModule fModule;
    mutable int fShownError = 0; // the failure last shown, until a call succeeds
    QString fServerError;
    gv::tablet::SoundPlayer* fSound = nullptr;
};
