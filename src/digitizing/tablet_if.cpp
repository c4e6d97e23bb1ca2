/*
 * Links the program to the tablet server, a reference-counted object reached through interface
 * pointers. The constructor obtains the server, attaches an event sink and reads the axes; from
 * then on the server's events arrive through the sink's Invoke. A packet is either processed at
 * once while tracing, or its button change waits for the settle timer, before ProcessPacket scales
 * it and reports it to the program. Without a server the queries answer fallback values. A failing
 * server status becomes an exception, which the sink and the timer turn into a message box.
 */
#include "digitizing/tablet_if.h"

#include "digitizing/DrawingRegistration.h"
#include "digitizing/TabletSound.h"
#include "digitizing/qmvbutton.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace {

// Null means the default paths. An override with an empty list still counts as an override and
// leaves no fallback library to try.
std::vector<std::string>* fallbackOverride = nullptr;

std::vector<std::string> fallbackLibraries()
{
    if (fallbackOverride)
        return *fallbackOverride;
    // The install puts the server in lib/hollenbrak beside bin; the build
    // tree keeps every library in lib.
    const QDir bin(QCoreApplication::applicationDirPath());
    return {bin.absoluteFilePath("../lib/hollenbrak/libhollenbrak_wintab.so").toStdString(),
            bin.absoluteFilePath("../lib/libhollenbrak_wintab.so").toStdString()};
}

// Derives from std::runtime_error so that the handlers for std::exception in the sink, the timer
// and the constructor catch it and can show its text.
class TabletServerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// ---- sink ----

gv::HResult TWintabSink::QueryInterface(const gv::Guid& iid, void** object) noexcept
{
    if (!object)
        return gv::status::Pointer;
    if (iid == gv::IID_IUnknown || iid == DIID_IHollenbrak_WintabEvents) {
        *object = static_cast<IHollenbrak_WintabEvents*>(this);
        // The caller receives a reference of its own and has to give it back with Release.
        AddRef();
        return gv::status::Ok;
    }
    *object = nullptr;
    return gv::status::NoInterface;
}

std::uint32_t TWintabSink::AddRef() noexcept { return ++fRefCount; }

std::uint32_t TWintabSink::Release() noexcept
{
    // The count is copied because the member no longer exists once the object has deleted itself.
    const std::uint32_t left = --fRefCount;
    if (left == 0)
        delete this;
    return left;
}

// The server calls this for each event. The function is noexcept, so an exception leaving a
// handler would end the program; it is passed to FOnFailure instead and the server still gets Ok.
// Events with other numbers are accepted and ignored.
gv::HResult TWintabSink::Invoke(std::int32_t dispid) noexcept
{
    const std::function<void()>* handler = nullptr;
    switch (dispid) {
    case DISPID_PacketReceivedEvent: handler = &FOnPacketReceived; break;
    case DISPID_TabletOpenEvent: handler = &FOnContextOpened; break;
    case DISPID_TabletCloseEvent: handler = &FOnContextClosed; break;
    case DISPID_AxisChangeEvent: handler = &FOnAxisChange; break;
    default: return gv::status::Ok;
    }
    try {
        // An empty handler is skipped. DisconnectSink relies on this when it clears the handlers
        // of a sink the server may still hold.
        if (*handler)
            (*handler)();
    } catch (const std::exception& e) {
        if (FOnFailure)
            FOnFailure(e.what());
    } catch (...) {
        if (FOnFailure)
            FOnFailure("unknown failure");
    }
    return gv::status::Ok;
}

// ---- component ----

TQMVTabletInterface::TQMVTabletInterface(QObject* owner) : QObject(owner)
{
    fTimer = new QTimer(this);
    fTimer->setSingleShot(true);
    fTimer->setInterval(25);
    // The slot runs from the Qt event loop, which exceptions must not cross, so a server failure
    // is reported here.
    connect(fTimer, &QTimer::timeout, this, [this] {
        try {
            TimerExpired();
        } catch (const std::exception& e) {
            ReportFailure(e.what());
        }
    });
    ObtainServer();
    if (!FWintabServer)
        return;
    // The sink is attached before the axes are read, so a change that the server announces in
    // between is not missed.
    ConnectSink();
    try {
        AxisChanged();
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

TQMVTabletInterface::~TQMVTabletInterface()
{
    // The sink goes first, because detaching it needs the server that is released next.
    DisconnectSink();
    if (FWintabServer)
        FWintabServer->Release();
}

void TQMVTabletInterface::SetServerFallbackLibraries(std::vector<std::string> paths)
{
    // The static vector keeps the paths alive after the call, since fallbackOverride only points
    // to them. The new list affects interfaces constructed later, as the server is looked up in
    // the constructor.
    static std::vector<std::string> stored;
    stored = std::move(paths);
    fallbackOverride = &stored;
}

void TQMVTabletInterface::ObtainServer()
{
    void* object = nullptr;
    std::string error;
    gv::HResult hr = gv::GetOrCreateObject(HollenbrakWintabProgID, CLASS_hollenbrak_wintab, IID_IHollenbrak_Wintab,
                                           &object, &fModule, &error, HollenbrakFreeStringSymbol);
    // Only a class that is not registered leads to the fallback libraries. Any other failure keeps
    // its own error text, which NoTabletReason shows later.
    if (hr == gv::status::ClassNotRegistered) {
        for (const std::string& library : fallbackLibraries()) {
            if (!QFileInfo::exists(QString::fromStdString(library)))
                continue;
            // Each library gets a text of its own, so a library that is absent does not overwrite
            // the message of an earlier one. If several are present and fail, the last message
            // stays.
            std::string why;
            hr = gv::CreateObjectFromLibrary(library, CLASS_hollenbrak_wintab, IID_IHollenbrak_Wintab, &object,
                                             &fModule, &why, HollenbrakFreeStringSymbol);
            if (gv::Succeeded(hr))
                break;
            // The server that is there says why it cannot serve (a damaged
            // driver, say); a registration would not change that.
            error = why;
        }
    }
    if (gv::Failed(hr) || !object) {
        fServerError = QString::fromStdString(error.empty() ? gv::StatusText(hr) : error);
        return;
    }
    // The cast matches the interface asked for above. The reference that came with the object is
    // kept until the destructor releases it.
    FWintabServer = static_cast<IHollenbrak_Wintab*>(object);
}

void TQMVTabletInterface::ConnectSink()
{
    gv::IConnectionPointContainer* container = nullptr;
    // A server without connection points is still usable for queries and operations; it just sends
    // no events.
    if (gv::Failed(FWintabServer->QueryInterface(gv::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        !container)
        return;
    gv::IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(DIID_IHollenbrak_WintabEvents, &point);
    container->Release();
    if (!point)
        return;
    auto* sink = new TWintabSink();
    // The handlers capture this object, not a guarded pointer, so they must be cleared before it
    // is destroyed. DisconnectSink does that.
    sink->FOnPacketReceived = [this] { PacketReceived(); };
    sink->FOnContextOpened = [this] { ContextOpened(); };
    sink->FOnContextClosed = [this] { ContextClosed(); };
    sink->FOnAxisChange = [this] { AxisChanged(); };
    sink->FOnFailure = [this](const std::string& what) { ReportFailure(what); };
    // On success the reference from the creation is kept in fWintabSink for DisconnectSink to
    // release. On failure nobody else needs the sink, and the Release gives up that reference.
    if (gv::Succeeded(point->Advise(sink, &FSinkCookie)))
        fWintabSink = sink;
    else
        sink->Release();
    point->Release();
}

void TQMVTabletInterface::DisconnectSink()
{
    // No stored sink means that Advise never succeeded or that the sink was already detached, so
    // there is nothing to undo.
    if (!fWintabSink || !FWintabServer)
        return;
    gv::IConnectionPointContainer* container = nullptr;
    FWintabServer->QueryInterface(gv::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (container) {
        gv::IConnectionPoint* point = nullptr;
        container->FindConnectionPoint(DIID_IHollenbrak_WintabEvents, &point);
        container->Release();
        if (point) {
            point->Unadvise(FSinkCookie);
            point->Release();
        }
    }
    // The server may still hold the sink a moment; it must not call back.
    fWintabSink->FOnPacketReceived = nullptr;
    fWintabSink->FOnContextOpened = nullptr;
    fWintabSink->FOnContextClosed = nullptr;
    fWintabSink->FOnAxisChange = nullptr;
    fWintabSink->FOnFailure = nullptr;
    // Gives up this object's own reference only. The sink lives on, with empty handlers, for as
    // long as the server holds another one.
    fWintabSink->Release();
    fWintabSink = nullptr;
}

void TQMVTabletInterface::Check(gv::HResult hr, const char* member)
{
    if (gv::Failed(hr))
        throw TabletServerFailure(std::string("The tablet server failed in ") + member + ": " + gv::StatusText(hr));
}

// Takes over a string allocated by the server. The text is copied before the server module's own
// function frees it, since memory has to be freed by the allocator it came from. A null string
// gives an empty result.
QString TQMVTabletInterface::TakeString(gv::AutoString text) const
{
    const QString result = text ? QString::fromUtf8(text) : QString();
    if (text && fModule.freeString)
        fModule.freeString(text);
    return result;
}

void TQMVTabletInterface::ReportFailure(const std::string& what) const
{
    gv::MessageBoxRequest box;
    box.icon = gv::MsgIcon::Error;
    box.title = "Wintab Error";
    box.text = what;
    gv::userInterface().messageBox(box);
}

QString TQMVTabletInterface::NoTabletReason() const
{
    // The cases run from the outside in: no server object, then a loaded library, which means
    // there is no reason to give, then a driver without a tablet or no driver. The calls below
    // need the server, so this test must stay first.
    if (!FWintabServer)
        return QStringLiteral("No tablet driver: ") + fServerError;
    if (LibHandle() != 0)
        return {};
    // A driver without a tablet, or no driver at all.
    const bool driver = NoTabletConnected();
    gv::AutoString text = nullptr;
    // Code -1 fetches the server's text for a missing tablet and -9 the one for a missing driver.
    // Only the latter gets the "No tablet driver: " prefix below.
    if (gv::Failed(FWintabServer->get_ErrorMessage(driver ? -1 : -9, &text)))
        return QStringLiteral("No tablet driver.");
    return (driver ? QString() : QStringLiteral("No tablet driver: ")) + TakeString(text);
}

// ---- operations ----

int TQMVTabletInterface::Operation(gv::HResult (IHollenbrak_Wintab::*member)(std::int32_t*) noexcept, const char* name)
{
    // Without a server the answer is -9 and no message appears; the reason is available from
    // NoTabletReason.
    if (!FWintabServer)
        return -9;
    std::int32_t result = 0;
    // Two kinds of failure are kept apart: a failing status throws, while a negative result is
    // shown to the user and still returned to the caller.
    Check((FWintabServer->*member)(&result), name);
    ShowResult(result);
    return result;
}

void TQMVTabletInterface::ShowResult(int code) const
{
    if (code >= 0) {
        // A success forgets the last error, so the same one can be told again. With a tablet
        // present, the results -3, -3, 0, -3 show a message for the first and the last only.
        fShownError = 0;
        return;
    }
    // No tablet (or none any more) is the state the window reports itself,
    // once, as the tablet comes and goes; and a failure repeated by the next
    // call (a close after a close) was told already.
    if (((code == -9 || code == -1) && LibHandle() == 0) || code == fShownError)
        return;
    fShownError = code;
    ShowWintabError(code);
}

int TQMVTabletInterface::CloseTablet() { return Operation(&IHollenbrak_Wintab::CloseTablet, "CloseTablet"); }
int TQMVTabletInterface::CloseTabletContext() { return Operation(&IHollenbrak_Wintab::CloseTabletContext, "CloseTabletContext"); }
int TQMVTabletInterface::OpenTablet() { return Operation(&IHollenbrak_Wintab::OpenTablet, "OpenTablet"); }
int TQMVTabletInterface::ReOpenTablet() { return Operation(&IHollenbrak_Wintab::ReOpenTablet, "ReOpenTablet"); }

// Works like Operation, which cannot be used here because its member pointer takes no argument
// besides the result.
int TQMVTabletInterface::enableTablet(bool Enable)
{
    if (!FWintabServer)
        return -9;
    std::int32_t result = 0;
    Check(FWintabServer->EnableTablet(Enable ? gv::AutoTrue : gv::AutoFalse, &result), "EnableTablet");
    ShowResult(result);
    return result;
}

void TQMVTabletInterface::ShowWintabError(int code) const
{
    QString message;
    if (FWintabServer) {
        gv::AutoString text = nullptr;
        // A failing status is not thrown here, so the user still sees the error number, with no
        // text after it.
        if (gv::Succeeded(FWintabServer->get_ErrorMessage(code, &text)))
            message = TakeString(text);
    }
    ReportFailure("Error " + std::to_string(code) + " detected:\n" + message.toStdString());
}

// ---- queries ----

namespace {

// The answer of one server call; a failing status becomes an exception.
template <class T, class F>
T call(IHollenbrak_Wintab* server, const char* name, T fallback, F&& member)
{
    if (!server)
        return fallback;
    // The value starts as the fallback, so a member that succeeds without writing a result also
    // answers the fallback.
    T value = fallback;
    const gv::HResult hr = member(server, &value);
    if (gv::Failed(hr))
        throw TabletServerFailure(std::string("The tablet server failed in ") + name + ": " + gv::StatusText(hr));
    return value;
}

// Adapts a server property that takes nothing but the result pointer. Properties with an index,
// such as NumButtons, use call directly with a lambda.
template <class T>
T query(IHollenbrak_Wintab* server, gv::HResult (IHollenbrak_Wintab::*member)(T*) noexcept, const char* name, T fallback)
{
    return call(server, name, fallback, [member](IHollenbrak_Wintab* s, T* v) { return (s->*member)(v); });
}

} // namespace

// Defines a getter for an integer property. Without a server it answers -9, so a caller must not
// take NumCursors, for example, as a count before checking its sign. The getter's name goes into
// the error text.
#define TI_INT(Name, Member)                                                                                           \
    int TQMVTabletInterface::Name() const                                                                              \
    {                                                                                                                  \
        return query<std::int32_t>(FWintabServer, &IHollenbrak_Wintab::Member, #Name, -9);                             \
    }
#define TI_STRING(Name, Member)                                                                                        \
    QString TQMVTabletInterface::Name() const                                                                          \
    {                                                                                                                  \
        return TakeString(query<gv::AutoString>(FWintabServer, &IHollenbrak_Wintab::Member, #Name, nullptr));          \
    }

TI_INT(PacketBusyErrors, get_PacketBusyErrors)
TI_INT(NumCursors, get_NumCursors)
TI_INT(FirstCursor, get_FirstCursor)
TI_INT(PacketRate, get_PacketRate)
TI_INT(WintabContexts, get_WintabContexts)
TI_STRING(DvcName, get_DvcName)
TI_STRING(Pointer, get_Pointer)
TI_STRING(WintabID, get_WintabID)
TI_STRING(WintabOptions, get_WintabOptions)
TI_STRING(WintabSpecVersion, get_WintabSpecVersion)
TI_STRING(WintabVersion, get_WintabVersion)
TI_STRING(CtxName, get_CtxName)

#undef TI_INT
#undef TI_STRING

std::uint32_t TQMVTabletInterface::LibHandle() const
{
    // The fallback is 0 here, not -9, because callers test for 0 to learn that no tablet library
    // is loaded. A missing server then reads the same way.
    return static_cast<std::uint32_t>(query<std::int32_t>(FWintabServer, &IHollenbrak_Wintab::get_LibHandle, "LibHandle", 0));
}

bool TQMVTabletInterface::NoTabletConnected() const
{
    // Without a server the answer is true. The comparison is with false, so any other value counts
    // as true.
    return query<gv::AutoBool>(FWintabServer, &IHollenbrak_Wintab::get_NoTabletConnected, "NoTabletConnected",
                               gv::AutoTrue) != gv::AutoFalse;
}

void TQMVTabletInterface::SetPacketBusyErrors(int value)
{
    if (FWintabServer)
        Check(FWintabServer->put_PacketBusyErrors(value), "PacketBusyErrors");
}

int TQMVTabletInterface::NumButtons(int Cursor) const
{
    return call<std::int32_t>(FWintabServer, "NumButtons", -9,
                              [&](IHollenbrak_Wintab* s, std::int32_t* v) { return s->get_NumButtons(Cursor, v); });
}

QString TQMVTabletInterface::ButtonName(int Cursor, int Button) const
{
    // Negative numbers are answered with an empty name without asking the server, so they cannot
    // raise a failure.
    if (Cursor < 0 || Button < 0)
        return {};
    return TakeString(call<gv::AutoString>(FWintabServer, "ButtonName", nullptr, [&](IHollenbrak_Wintab* s, gv::AutoString* v) {
        return s->get_ButtonName(Cursor, Button, v);
    }));
}

QString TQMVTabletInterface::CursorName(int Cursor) const
{
    return TakeString(call<gv::AutoString>(FWintabServer, "CursorName", nullptr, [&](IHollenbrak_Wintab* s, gv::AutoString* v) {
        return s->get_CursorName(Cursor, v);
    }));
}

bool TQMVTabletInterface::CursorActive(int Cursor) const
{
    return call<gv::AutoBool>(FWintabServer, "CursorActive", gv::AutoFalse, [&](IHollenbrak_Wintab* s, gv::AutoBool* v) {
               return s->get_CursorActive(Cursor, v);
           }) != gv::AutoFalse;
}

bool TQMVTabletInterface::VirtualTablet() const
{
    return query<gv::AutoBool>(FWintabServer, &IHollenbrak_Wintab::get_VirtualTablet, "VirtualTablet", gv::AutoFalse) !=
           gv::AutoFalse;
}

void TQMVTabletInterface::SetCtxName(const QString& name)
{
    // The temporary UTF-8 buffer lives until the end of this full expression, which covers the
    // call that reads it.
    if (FWintabServer)
        Check(FWintabServer->put_CtxName(name.toUtf8().constData()), "CtxName");
}

// ---- settings and state ----

void TQMVTabletInterface::SetResolution(int value) { fResolution = value < 1 ? 1 : value; }

TQMVButtonHandler* TQMVTabletInterface::ButtonHandler() const { return fButtonHandler; }

void TQMVTabletInterface::SetButtonHandler(TQMVButtonHandler* handler) { fButtonHandler = handler; }

// With a null player, PlayButtonSound uses the system player.
void TQMVTabletInterface::SetSoundPlayer(gv::tablet::SoundPlayer* player) { fSound = player; }

// Sets the point from which ProcessPacket measures movement, so it has to be in scaled
// coordinates. ProcessPacket does not move this point itself.
void TQMVTabletInterface::setOld(int X, int Y)
{
    fOld_X = X;
    fOld_Y = Y;
}

double TQMVTabletInterface::GetTabletFactor() const { return gv::tablet::TabletFactor(fUnits, fXaxis.axUnits); }

int TQMVTabletInterface::GetButtonAction(const TMyPacket& packet, int& ButtonNo) const
{
    ButtonNo = 0;
    if (packet.pkButtons == 0)
        return daNoAction;
    // The lowest set bit wins when several buttons are held: mask 6 (binary 110) gives button 1.
    // The empty mask is handled above, because it would give 32. Without a handler the button
    // number itself is the action, so button 1 acts as daPoint.
    ButtonNo = std::countr_zero(packet.pkButtons);
    return fButtonHandler ? fButtonHandler->getAction(ButtonNo) : ButtonNo;
}

bool TQMVTabletInterface::SettleTimerActive() const { return fTimer->isActive(); }

// ---- events ----

void TQMVTabletInterface::AxisChanged()
{
    if (!FWintabServer)
        return;
    auto get = [this](gv::HResult (IHollenbrak_Wintab::*member)(std::int32_t*) noexcept, const char* name) {
        return query<std::int32_t>(FWintabServer, member, name, 0);
    };
    fXaxis.axMin = get(&IHollenbrak_Wintab::get_XAxisMin, "XAxisMin");
    fXaxis.axMax = get(&IHollenbrak_Wintab::get_XAxisMax, "XAxisMax");
    // Only the low 16 bits are kept, so 0x10002 becomes 2 and can be compared with plain unit
    // codes.
    fXaxis.axUnits = get(&IHollenbrak_Wintab::get_XAxisUnits, "XAxisUnits") & 0xFFFF;
    fXaxis.axResolution = get(&IHollenbrak_Wintab::get_XAxisRes, "XAxisRes");
    fYAxis.axMin = get(&IHollenbrak_Wintab::get_YAxisMin, "YAxisMin");
    fYAxis.axMax = get(&IHollenbrak_Wintab::get_YAxisMax, "YAxisMax");
    fYAxis.axUnits = get(&IHollenbrak_Wintab::get_YAxisUnits, "YAxisUnits") & 0xFFFF;
    fYAxis.axResolution = get(&IHollenbrak_Wintab::get_YAxisRes, "YAxisRes");
    fXRes = query<double>(FWintabServer, &IHollenbrak_Wintab::get_XRes, "XRes", 0.0);
    fYRes = query<double>(FWintabServer, &IHollenbrak_Wintab::get_YRes, "YRes", 0.0);
    // Listeners are told last, when both axes and resolutions are up to date. If a query throws
    // midway, the fields read so far stay and nobody is told.
    OnChangeAxisSettings(this);
}

void TQMVTabletInterface::ContextOpened()
{
    fTabletOpen = true;
    // A release while no context was open never arrived: a fresh context
    // starts with no button held, so the next press counts.
    fLastPacket.pkButtons = 0;
    fLastButtons = 0;
    fLastButtonsPressed = 0;
    // The flag holds back only the notification; the open state and the cleared buttons are kept
    // up to date either way.
    if (!fIgnoreStateChange)
        OnTabletOpenChange(true, this);
}

void TQMVTabletInterface::ContextClosed()
{
    fTabletOpen = false;
    if (!fIgnoreStateChange)
        OnTabletOpenChange(false, this);
}

void TQMVTabletInterface::PacketReceived()
{
    TMyPacket packet;
    packet.pkButtons = query<std::uint32_t>(FWintabServer, &IHollenbrak_Wintab::get_PacketButtons, "PacketButtons", 0u);
    packet.pkX = query<std::int32_t>(FWintabServer, &IHollenbrak_Wintab::get_PacketX, "PacketX", 0);
    packet.pkY = query<std::int32_t>(FWintabServer, &IHollenbrak_Wintab::get_PacketY, "PacketY", 0);
    int button = 0;
    const int action = GetButtonAction(packet, button);
    // While tracing, packets with no button, no action or a point action are processed one by one
    // without waiting. Other actions still go through the settle timer.
    if (fAllowTrace && (action == 0 || action == 1 || action == daNoAction)) {
        ProcessPacket(packet);
        fLastPacket = packet;
    } else if (packet.pkButtons != fLastPacket.pkButtons) {
        // A button change is acted on once the buttons have settled.
        fTimer->stop();
        // Each change restarts the wait: masks changing at 0 ms and 10 ms lead to one expiry at
        // about 35 ms, with the second mask. The cursor update is skipped for these packets.
        fTimer->start(25);
        fLastPacket = packet;
        return;
    }
    // Reached by traced packets and by packets with unchanged buttons. The latter do not touch
    // fLastPacket, so a settling press keeps the position where the button changed.
    OnUpdateCursor(packet, this);
}

void TQMVTabletInterface::TimerExpired()
{
    fTimer->stop();
    ProcessPacket(fLastPacket);
}

void TQMVTabletInterface::ProcessPacket(const TMyPacket& packet)
{
    // Both tests need the previous masks and must come before the assignments below. They differ
    // for an empty mask: a second packet without buttons is not changed but still counts as a new
    // state.
    const bool changed = packet.pkButtons != fLastButtons;
    const bool newState = packet.pkButtons == 0 || packet.pkButtons != fLastButtonsPressed;
    fLastButtons = packet.pkButtons;
    fLastButtonsPressed = packet.pkButtons;
    if (OnTestCommand) {
        bool isCommand = false;
        // The command test sees the raw tablet coordinates, not the scaled ones. A packet it
        // claims causes no sound and no button event, but its mask is already remembered.
        OnTestCommand(packet, changed, isCommand, this);
        if (isCommand)
            return;
    }
    const int lastAction = fLastButtonAction;
    TMyPacket scaled = packet;
    scaled.pkX = gv::tablet::ScaleTabletCoordinate(packet.pkX, fResolution);
    scaled.pkY = gv::tablet::ScaleTabletCoordinate(packet.pkY, fResolution);
    // Each axis is tested alone and must exceed the minimum: with fMinMove 3, a shift of 3 is no
    // move and a shift of 4 is. The difference is made in long long because two distant int values
    // could overflow.
    const bool moved = std::abs(static_cast<long long>(fOld_X) - scaled.pkX) > fMinMove ||
                       std::abs(static_cast<long long>(fOld_Y) - scaled.pkY) > fMinMove;
    int button = 0;
    const int action = GetButtonAction(packet, button);
    // A sound marks a change of action, so packets that repeat the last action stay silent. The
    // handler test is required, as PlayButtonSound uses the handler without checking it.
    if (action != lastAction && action != daNoAction && fButtonHandler)
        PlayButtonSound(button);
    // A new state is reported even without movement. Movement alone is reported while tracing or
    // when there is no action, so dragging with a held button outside tracing does not repeat its
    // action.
    if (OnDigitizerButton && (newState || (moved && (fAllowTrace || action == daNoAction))))
        OnDigitizerButton(scaled, moved, action, lastAction, button, this);
}

void TQMVTabletInterface::PlayButtonSound(int ButtonNo)
{
    gv::tablet::SoundPlayer& player = fSound ? *fSound : gv::tablet::SystemSoundPlayer();
    const int soundAction = fButtonHandler->getSoundAction(ButtonNo);
    // Sound action 8 plays the button's own file. The others are looked up as system aliases, and
    // an empty alias means silence.
    if (soundAction == 8) {
        player.PlayFile(fButtonHandler->getSound(ButtonNo));
        return;
    }
    const std::string alias = gv::tablet::SoundAliasForAction(soundAction);
    if (!alias.empty())
        player.PlayAlias(alias);
}
