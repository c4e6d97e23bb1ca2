/*
 * Exercises the automation server as a client would: a test registers the server library in a
 * class file of its own, creates the object by its ProgID, calls it through its interfaces and
 * checks statuses, reference counts and events. A simulated tablet driver takes the place of the
 * device; the wtsim_ calls change its state and send packets, which drainEvents() lets the server
 * handle before the results are read. The tests share environment variables, the simulated driver
 * and one temporary folder, so init() sets these up again before each test. Strings the server
 * hands out go back through the free function that create() obtains along with the object.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/HollenbrakWintab.h"
#include "platform/automation/ObjectCreation.h"
#include "platform/automation/RunningObjectTable.h"
#include "platform/wintab/wintab_sim.h"
#include "tabletserver/hollenbrak_wintabimpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

// Entry points of the server library, declared with C linkage so that the names match its exports.
// The tests call them directly, and DllCanUnloadNow() answers for the objects that create() makes.
extern "C" gv::HResult DllRegisterServer();
extern "C" gv::HResult DllUnregisterServer();
extern "C" gv::HResult DllCanUnloadNow();
// The reason for the last failed registration, as text; the registry tests look in it for the path
// and the cause.
extern "C" const char* DllGetErrorText();

namespace {

// Asks the dynamic linker which file holds wtsim_reset. Giving the server that same path makes its
// dlopen share the copy already loaded here, so the wtsim_ calls in the tests act on the driver
// the server talks to.
QByteArray simulatedDriverPath()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&wtsim_reset), &info);
    return QByteArray(info.dli_fname);
}

// A file that cannot be opened reads as an empty string, so a comparison of the contents before
// and after does not tell a missing file from an empty one.
std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the whole text is in the file
// before the caller goes on to load it.
void writeFile(const QString& path, const std::string& text)
{
    std::ofstream(path.toStdString(), std::ios::binary | std::ios::trunc) << text;
}

// Runs the application's pending events once. Call it between a wtsim_ call that sends something
// and the checks on its effect, since the tests have no running event loop of their own.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the sink reads back from the server while a packet event is being delivered.
struct Packet {
    std::uint32_t buttons;
    std::int32_t x;
    std::int32_t y;
};

// A client's sink: records the events and reads the packet during the
// packet event, as the program does.
class Sink final : public IHollenbrak_WintabEvents {
public:
    // Both identifiers get the same pointer, with a reference added for the receiver. Any other
    // identifier clears the output, so that a caller does not keep a stale pointer.
    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override
    {
        if (iid == gv::IID_IUnknown || iid == DIID_IHollenbrak_WintabEvents) {
            *object = static_cast<IHollenbrak_WintabEvents*>(this);
            AddRef();
            return gv::status::Ok;
        }
        *object = nullptr;
        return gv::status::NoInterface;
    }
    // Only counts: nothing is deleted at zero, because the sinks live on the stack of the test.
    // The tests read the count to see whether the server has let go.
    std::uint32_t AddRef() noexcept override { return ++refs; }
    std::uint32_t Release() noexcept override { return --refs; }
    // Records every event, but reads the packet members only for a packet event and only while a
    // server is set. A sink without a server is therefore a plain recorder.
    gv::HResult Invoke(std::int32_t dispid) noexcept override
    {
        events.push_back(dispid);
        if (dispid == DISPID_PacketReceivedEvent && server) {
            Packet p{};
            server->get_PacketButtons(&p.buttons);
            server->get_PacketX(&p.x);
            server->get_PacketY(&p.y);
            packets.push_back(p);
            // The member is cleared before the release, since the release may give up the last
            // reference, and a later event must not reach the server through the old pointer.
            if (releaseServerOnPacket) {
                IHollenbrak_Wintab* s = server;
                server = nullptr;
                s->Release();
            }
        }
        return gv::status::Ok;
    }

    // Starts at 1 for the test's own hold, so 1 at the end of a test means the server has returned
    // every reference it took.
    std::uint32_t refs = 1;
    // Borrowed: setting it adds no reference. With releaseServerOnPacket the sink gives up the
    // reference that the test got from create(), and the test must not release it again.
    IHollenbrak_Wintab* server = nullptr;
    bool releaseServerOnPacket = false;
    std::vector<std::int32_t> events;
    std::vector<Packet> packets;
};

// Stands in for a running server.
class FakeServer final : public gv::IUnknown {
public:
    // Knows IUnknown alone, which also makes it a sink without the event interface and a running
    // object that lacks the server's interface. Like Sink it lives on the stack and is not deleted
    // at zero.
    gv::HResult QueryInterface(const gv::Guid& iid, void** object) noexcept override
    {
        if (iid == gv::IID_IUnknown) {
            *object = this;
            AddRef();
            return gv::status::Ok;
        }
        *object = nullptr;
        return gv::status::NoInterface;
    }
    std::uint32_t AddRef() noexcept override { return ++refs; }
    std::uint32_t Release() noexcept override { return --refs; }
    std::uint32_t refs = 1;
};

} // namespace

// Each private slot is a test, and a slot with the same name plus _data supplies its rows. The
// folder lasts as long as this object, so files and links that one test leaves there are still
// present for the next.
class AutomationServerTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    QString fClasses;
    // Filled in by create(); takeString() needs the free function in it, so a server must have
    // been created before a string is taken.
    gv::ServerModule fModule;

    // Returns one reference that the caller must release, or null with the reason printed as a
    // warning. Passing the name of the free function is what gets fModule.freeString filled in.
    IHollenbrak_Wintab* create()
    {
        void* object = nullptr;
        std::string error;
        const gv::HResult hr = gv::CreateObjectFromProgID(HollenbrakWintabProgID, IID_IHollenbrak_Wintab, &object,
                                                          &fModule, &error, HollenbrakFreeStringSymbol);
        if (gv::Failed(hr))
            qWarning("%s", error.c_str());
        return static_cast<IHollenbrak_Wintab*>(object);
    }

    // The caller receives a reference to the point and must release it; the container's own
    // reference is dropped here. The result is null if the server offers no container or no such
    // point.
    static gv::IConnectionPoint* eventPoint(IHollenbrak_Wintab* server)
    {
        gv::IConnectionPointContainer* container = nullptr;
        server->QueryInterface(gv::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        gv::IConnectionPoint* point = nullptr;
        if (container) {
            container->FindConnectionPoint(DIID_IHollenbrak_WintabEvents, &point);
            container->Release();
        }
        return point;
    }

    // Copies the text before giving the string back, and turns a null string into an empty one.
    // The string belongs to the server library, so it is freed by that library's function and not
    // by delete or free.
    std::string takeString(gv::AutoString s)
    {
        std::string text = s ? s : "";
        fModule.freeString(s);
        return text;
    }

private slots:
    // Qt Test runs this before each test function and each data row. It undoes a driver path or
    // driver state that the previous test changed. The variables come before the registration,
    // because that writes to the file named in HOLLENBRAK_CLASSES.
    void init()
    {
        QVERIFY(fDir.isValid());
        fClasses = fDir.filePath("classes.ini");
        // If an earlier test left a link under this name, the link itself is removed and its
        // target stays. Each test thus starts from a class file holding only the entry written
        // below.
        QFile::remove(fClasses);
        qputenv("HOLLENBRAK_CLASSES", fClasses.toUtf8());
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", simulatedDriverPath());
        wtsim_reset();
        QCOMPARE(DllRegisterServer(), gv::status::Ok);
    }

    // Follows one registration through its whole life: the text in the file, the lookup, a created
    // object that answers, and the removal.
    void registersCreatesAndUnregisters()
    {
        const std::string text = readFile(fClasses);
        QVERIFY(text.find(std::string("[") + HollenbrakWintabProgID + "]") != std::string::npos);
        QVERIFY(text.find("ThreadingModel=Apartment") != std::string::npos);
        gv::ClassRegistry registry;
        QVERIFY(registry.load(fClasses.toStdString(), nullptr));
        const auto entry = registry.lookup(HollenbrakWintabProgID, nullptr);
        QVERIFY(entry.has_value());
        QVERIFY(entry->clsid == CLASS_hollenbrak_wintab);
        QVERIFY(QFileInfo(QString::fromStdString(entry->library)).fileName().contains("hollenbrak_wintab"));

        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        QVERIFY(fModule.freeString);
        gv::AutoString name = nullptr;
        QCOMPARE(server->get_DvcName(&name), gv::status::Ok);
        QVERIFY(name);
        QVERIFY(!takeString(name).empty());
        // -9 is the code OpenTabletContextEnabled() gives when the driver library cannot be
        // loaded; here only the presence of a text for it is checked.
        gv::AutoString message = nullptr;
        QCOMPARE(server->get_ErrorMessage(-9, &message), gv::status::Ok);
        QVERIFY(!takeString(message).empty());
        QCOMPARE(server->Release(), 0u);

        // Another registration keeps one entry; unregistering removes it.
        QCOMPARE(DllRegisterServer(), gv::status::Ok);
        // One removal after two registrations must leave no trace of the ProgID, which shows that
        // the second registration replaced the entry instead of adding another.
        QCOMPARE(DllUnregisterServer(), gv::status::Ok);
        QVERIFY(readFile(fClasses).find(HollenbrakWintabProgID) == std::string::npos);
        void* object = nullptr;
        std::string error;
        QCOMPARE(gv::CreateObjectFromProgID(HollenbrakWintabProgID, IID_IHollenbrak_Wintab, &object, nullptr, &error),
                 gv::status::ClassNotRegistered);
        QVERIFY(!object);
        QVERIFY(error.find("not registered") != std::string::npos);
        // Unregistering a class that is no longer there counts as success, so the call can be
        // repeated.
        QCOMPARE(DllUnregisterServer(), gv::status::Ok);
    }

    // Follows the count through every interface of one object: create() gives 1, AddRef 2, the
    // container 3 and the connection point 4, so releasing the point answers 3. The releases below
    // then go 2, 1, 0.
    void referenceCounting()
    {
        // Counted first because a test that failed halfway may have left an object alive; the
        // checks below are relative to this number.
        const long before = THollenbrak_Wintab::LiveObjects();
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        QCOMPARE(THollenbrak_Wintab::LiveObjects(), before + 1);
        QCOMPARE(server->AddRef(), 2u);
        gv::IConnectionPointContainer* container = nullptr;
        QCOMPARE(server->QueryInterface(gv::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
                 gv::status::Ok);
        gv::IConnectionPoint* point = nullptr;
        QCOMPARE(container->FindConnectionPoint(DIID_IHollenbrak_WintabEvents, &point), gv::status::Ok);
        // The connection point counts on its object.
        QCOMPARE(point->Release(), 3u);
        QCOMPARE(container->FindConnectionPoint(IID_IHollenbrak_Wintab, &point), gv::status::NoConnection);
        QVERIFY(!point);
        // Starts as a non-null pointer, so finding null afterwards proves that the failed query
        // cleared it.
        void* none = reinterpret_cast<void*>(1);
        QCOMPARE(server->QueryInterface(DIID_IHollenbrak_WintabEvents, &none), gv::status::NoInterface);
        QVERIFY(!none);
        QCOMPARE(server->QueryInterface(IID_IHollenbrak_Wintab, nullptr), gv::status::Pointer);

        QCOMPARE(container->Release(), 2u);
        QCOMPARE(server->Release(), 1u);
        QCOMPARE(THollenbrak_Wintab::LiveObjects(), before + 1);
        // One reference is still held, so the library must refuse to be unloaded. The opposite
        // answer after the last release is checked only if no object was alive at the start.
        QCOMPARE(DllCanUnloadNow(), gv::status::False);
        QCOMPARE(server->Release(), 0u);
        QCOMPARE(THollenbrak_Wintab::LiveObjects(), before);
        if (before == 0)
            QCOMPARE(DllCanUnloadNow(), gv::status::Ok);
    }

    // Covers the connection point from the first sink to the last: a refused stranger, one
    // accepted sink, a second one turned away, the order of events, and the freeing of the place.
    void eventsReachTheOneSink()
    {
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        gv::IConnectionPoint* point = eventPoint(server);
        QVERIFY(point);

        Sink sink;
        sink.server = server;
        Sink second;
        std::uint32_t cookie = 0;
        // Any value but 0 will do here: the refused Advise has to set it to 0, so that a caller
        // cannot take it for a valid cookie.
        std::uint32_t refused = 7;
        // A sink without the event interface is refused.
        FakeServer stranger;
        QCOMPARE(point->Advise(&stranger, &cookie), gv::status::NoInterface);
        QCOMPARE(stranger.refs, 1u);
        QCOMPARE(point->Advise(&sink, &cookie), gv::status::Ok);
        QVERIFY(cookie != 0);
        QCOMPARE(point->Advise(&second, &refused), gv::status::AdviseLimit);
        QCOMPARE(refused, 0u);
        QCOMPARE(second.refs, 1u);

        std::int32_t result = -1;
        // For this member 0 is success; with no driver it gives -9. The call raises the tablet
        // open event, the first in the list compared below.
        QCOMPARE(server->OpenTabletContextEnabled(&result), gv::status::Ok);
        QCOMPARE(result, 0);
        std::int32_t context = 0;
        server->get_hContext(&context);
        QVERIFY(context != 0);
        // Buttons 5, x 1234 and y 4321 must come out unchanged in sink.packets. The packet is
        // addressed to the handle just read, so the context has to be open by now.
        wtsim_send_packet(static_cast<HCTX>(context), 5, 1234, 4321, 1);
        drainEvents();
        QCOMPARE(server->CloseTabletContext(&result), gv::status::Ok);
        QCOMPARE(result, 0);

        // Axis change is raised when the driver's axes turn out unusable.
        const AXIS bad{0, 1000, TU_NONE, 1000u << 16};
        wtsim_set_axes(&bad, nullptr);
        // Calls the tablet object behind the interface, so that it takes up the axes set above
        // without a notice from the driver. The context is closed by then, which puts the axis
        // event last.
        static_cast<THollenbrak_Wintab*>(server)->TabletObject().Initialize();

        // Compares the whole list, so a missing, repeated or misplaced event fails as well as a
        // wrong one.
        QCOMPARE(sink.events, (std::vector<std::int32_t>{DISPID_TabletOpenEvent, DISPID_PacketReceivedEvent,
                                                         DISPID_TabletCloseEvent, DISPID_AxisChangeEvent}));
        QCOMPARE(sink.packets.size(), std::size_t(1));
        QCOMPARE(sink.packets[0].buttons, 5u);
        QCOMPARE(sink.packets[0].x, 1234);
        QCOMPARE(sink.packets[0].y, 4321);
        QVERIFY(second.events.empty());

        // A number that was not handed out is refused and leaves the connection in place; the
        // right cookie then succeeds and returns the sink's reference.
        QCOMPARE(point->Unadvise(cookie + 1), gv::status::NoConnection);
        QCOMPARE(point->Unadvise(cookie), gv::status::Ok);
        QCOMPARE(sink.refs, 1u);
        // Free again: the second sink may now connect.
        QCOMPARE(point->Advise(&second, &cookie), gv::status::Ok);
        // The point counts on the server, so it has to go first; otherwise the release of the
        // server would answer 1 and not 0.
        point->Release();
        QCOMPARE(server->Release(), 0u);
        // The last release lets go of the connected sink.
        QCOMPARE(second.refs, 1u);
    }

    // The reference from create() passes to the sink, which releases it inside the packet event.
    // The server thus loses its last reference while its own packet handling is still on the
    // stack, and must survive until that returns.
    void sinkReleasingTheServerDuringAnEvent()
    {
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        gv::IConnectionPoint* point = eventPoint(server);
        QVERIFY(point);
        Sink sink;
        sink.server = server;
        sink.releaseServerOnPacket = true;
        std::uint32_t cookie = 0;
        point->Advise(&sink, &cookie);
        // Leaves the reference held through the sink as the only one. If the point were kept, the
        // release during the event would not be the last and the case would not arise.
        point->Release();
        std::int32_t result = -1;
        server->OpenTabletContextEnabled(&result);
        std::int32_t context = 0;
        server->get_hContext(&context);
        // Taken while the server is alive, so one less than this means it is gone. After the
        // packet the local pointer must not be used.
        const long live = THollenbrak_Wintab::LiveObjects();
        wtsim_send_packet(static_cast<HCTX>(context), 1, 2, 3, 1);
        drainEvents();
        QCOMPARE(sink.packets.size(), std::size_t(1));
        // Freed once the packet handling has unwound.
        QTRY_COMPARE(THollenbrak_Wintab::LiveObjects(), live - 1);
        QCOMPARE(sink.refs, 1u);
    }

    // First the context handle and name with a driver present, then a second server whose driver
    // library does not exist. Creating that server still succeeds; the absence shows only in what
    // its members answer.
    void contextHandleAndMissingDriver()
    {
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        // The handle is stored as given and read back as the context's identifier. It is set to 0
        // again because 77 was not opened by this server.
        QCOMPARE(server->put_hContext(77), gv::status::Ok);
        std::int32_t id = 0;
        server->get_ContextID(&id);
        QCOMPARE(id, 77);
        server->put_hContext(0);
        std::int32_t handle = 0;
        server->get_LibHandle(&handle);
        QVERIFY(handle != 0);
        // A null name is accepted and reads back as an empty string.
        QCOMPARE(server->put_CtxName(nullptr), gv::status::Ok);
        gv::AutoString name = nullptr;
        QCOMPARE(server->get_CtxName(&name), gv::status::Ok);
        QCOMPARE(takeString(name), std::string());
        server->Release();

        // Set between the two servers, so only the one created next meets the missing library;
        // init() restores the path for the next test.
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", "/nonexistent/libwintab32.so.1");
        server = create();
        QVERIFY(server);
        std::int32_t result = 1;
        QCOMPARE(server->get_LibHandle(&handle), gv::status::Ok);
        QCOMPARE(handle, 0);
        // OpenTablet() answers 0 without a driver, while opening a context and enabling the tablet
        // answer -9. The start value of 1 makes sure that the 0 was written by the call.
        QCOMPARE(server->OpenTablet(&result), gv::status::Ok);
        QCOMPARE(result, 0);
        QCOMPARE(server->OpenTabletContextEnabled(&result), gv::status::Ok);
        QCOMPARE(result, -9);
        QCOMPARE(server->EnableTablet(gv::AutoFalse, &result), gv::status::Ok);
        QCOMPARE(result, -9);
        // A failure inside the tablet object becomes a failing status with
        // the string left empty.
        gv::AutoString options = reinterpret_cast<gv::AutoString>(1);
        QCOMPARE(server->get_WintabOptions(&options), gv::status::Fail);
        QVERIFY(!options);
        QCOMPARE(server->Release(), 0u);
    }

    // Two ways to have no tablet: the driver library cannot be loaded, or it loads but reports no
    // device.
    void noDriverAnswersEveryMember_data()
    {
        QTest::addColumn<bool>("library");
        QTest::newRow("no driver library") << false;
        QTest::newRow("driver without a tablet") << true;
    }

    // Without a driver or a tablet no member answers a boolean true or a
    // code read as data, and none fails.
    void noDriverAnswersEveryMember()
    {
        // The choice is made before create(), so the server finds this state from the start.
        QFETCH(bool, library);
        if (library)
            wtsim_set_device_name("");
        else
            qputenv("HOLLENBRAK_WINTAB_LIBRARY", "/nonexistent/libwintab32.so.1");
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        // Starts from true, so a member that succeeds without writing its output fails the check
        // too.
        auto boolean = [](auto member) {
            gv::AutoBool b = gv::AutoTrue;
            return gv::Succeeded(member(&b)) && b == gv::AutoFalse;
        };
        QVERIFY(boolean([&](gv::AutoBool* b) { return server->get_VirtualTablet(b); }));
        QVERIFY(boolean([&](gv::AutoBool* b) { return server->get_CursorActive(0, b); }));
        QVERIFY(boolean([&](gv::AutoBool* b) { return server->get_CursorActive(-1, b); }));
        gv::AutoBool none = gv::AutoFalse;
        // True only when a driver is loaded and reports no tablet. With no driver library the
        // question cannot be answered, and the result is false.
        QCOMPARE(server->get_NoTabletConnected(&none), gv::status::Ok);
        QCOMPARE(none, library ? gv::AutoTrue : gv::AutoFalse);
        std::uint32_t buttons = 1;
        QCOMPARE(server->get_PacketButtons(&buttons), gv::status::Ok);
        QCOMPARE(buttons, 0u);
        double res = 0;
        // Only the status is checked here, not the value.
        QCOMPARE(server->get_XRes(&res), gv::status::Ok);
        using IntMember = std::function<gv::HResult(std::int32_t*)>;
        // Members that return a number or a code. A positive answer could be taken for a real
        // count, size or handle, so each must give 0 or a negative code.
        const std::vector<std::pair<const char*, IntMember>> codes = {
            {"LibHandle", [&](std::int32_t* v) { return server->get_LibHandle(v); }},
            {"NumCursors", [&](std::int32_t* v) { return server->get_NumCursors(v); }},
            {"FirstCursor", [&](std::int32_t* v) { return server->get_FirstCursor(v); }},
            {"NumButtons", [&](std::int32_t* v) { return server->get_NumButtons(0, v); }},
            {"PacketRate", [&](std::int32_t* v) { return server->get_PacketRate(v); }},
            {"WintabContexts", [&](std::int32_t* v) { return server->get_WintabContexts(v); }},
            {"XAxisMax", [&](std::int32_t* v) { return server->get_XAxisMax(v); }},
            {"YAxisUnits", [&](std::int32_t* v) { return server->get_YAxisUnits(v); }},
            {"OpenTablet", [&](std::int32_t* v) { return server->OpenTablet(v); }},
            {"ReOpenTablet", [&](std::int32_t* v) { return server->ReOpenTablet(v); }},
            {"OpenTabletContextEnabled", [&](std::int32_t* v) { return server->OpenTabletContextEnabled(v); }},
            {"CloseTablet", [&](std::int32_t* v) { return server->CloseTablet(v); }},
            {"CloseTabletContext", [&](std::int32_t* v) { return server->CloseTabletContext(v); }},
        };
        for (const auto& [name, member] : codes) {
            // A positive start value: if a member succeeds but leaves its output untouched, 12345
            // remains and the check against 0 fails.
            std::int32_t v = 12345;
            QVERIFY2(gv::Succeeded(member(&v)), name);
            QVERIFY2(v <= 0, name);
        }
        // These string members share one signature, so they can be called in a loop through member
        // pointers. Each must succeed with an empty text.
        for (auto member : {&IHollenbrak_Wintab::get_DvcName, &IHollenbrak_Wintab::get_Pointer,
                            &IHollenbrak_Wintab::get_WintabID, &IHollenbrak_Wintab::get_WintabVersion,
                            &IHollenbrak_Wintab::get_WintabSpecVersion, &IHollenbrak_Wintab::get_CtxName}) {
            gv::AutoString text = nullptr;
            QCOMPARE((server->*member)(&text), gv::status::Ok);
            QCOMPARE(takeString(text), std::string());
        }
        // A negative button is an invalid argument, while 0 and 40 are merely unknown and succeed
        // with no name. In both cases the text is empty.
        for (std::int32_t button : {-1, 0, 40}) {
            gv::AutoString text = nullptr;
            QCOMPARE(server->get_ButtonName(0, button, &text), button < 0 ? gv::status::InvalidArgument : gv::status::Ok);
            QCOMPARE(takeString(text), std::string());
        }
        // The loader's reason reaches the user with the message.
        gv::AutoString message = nullptr;
        QCOMPARE(server->get_ErrorMessage(-9, &message), gv::status::Ok);
        const std::string text = takeString(message);
        // rfind with start position 0 matches only at the beginning, so the fixed sentence has to
        // come first and the loader's reason after it.
        QVERIFY2(text.rfind("Wintab not loaded.", 0) == 0, text.c_str());
        if (!library)
            QVERIFY2(text.find("/nonexistent/libwintab32.so.1") != std::string::npos, text.c_str());
        QCOMPARE(server->Release(), 0u);
    }

    // Pairs of the driver's first cursor and the client's number at the ends of the 32-bit range.
    // Added in 32 bits, 0xFFFFFFFF and 1 would wrap to 0, a number that looks valid, and
    // 0x7FFFFFFF twice gives 0xFFFFFFFE, which is negative when signed. The column types must
    // match those in QFETCH exactly.
    void numbersThatNameNoCursor_data()
    {
        QTest::addColumn<std::uint32_t>("first");
        QTest::addColumn<std::int32_t>("cursor");
        QTest::newRow("largest cursor") << 0u << std::numeric_limits<std::int32_t>::max();
        QTest::newRow("smallest cursor") << 0u << std::numeric_limits<std::int32_t>::min();
        QTest::newRow("past the cursor categories") << 0u << 100;
        QTest::newRow("driver's largest first cursor") << 0x7FFFFFFFu << 0;
        QTest::newRow("both largest") << 0x7FFFFFFFu << std::numeric_limits<std::int32_t>::max();
        QTest::newRow("driver's first cursor negative") << 0xFFFFFFFFu << 1;
    }

    // A client's number (or the driver's first cursor) that names no cursor
    // type reaches the driver as no category at all: every cursor member
    // answers nothing, and none fails.
    void numbersThatNameNoCursor()
    {
        QFETCH(std::uint32_t, first);
        QFETCH(std::int32_t, cursor);
        // Set before create(), so that the server does not see the usual first cursor beforehand.
        wtsim_set_first_cursor(first);
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        gv::AutoString text = nullptr;
        QCOMPARE(server->get_CursorName(cursor, &text), gv::status::Ok);
        QCOMPARE(takeString(text), std::string());
        std::int32_t buttons = 12345;
        QCOMPARE(server->get_NumButtons(cursor, &buttons), gv::status::Ok);
        QCOMPARE(buttons, 0);
        gv::AutoBool active = gv::AutoTrue;
        QCOMPARE(server->get_CursorActive(cursor, &active), gv::status::Ok);
        QCOMPARE(active, gv::AutoFalse);
        // Unlike the other cursor members, this one reports a negative cursor as an invalid
        // argument; of the rows only the smallest cursor is negative. The text must be empty
        // either way.
        for (const std::int32_t button : {0, std::numeric_limits<std::int32_t>::max()}) {
            QCOMPARE(server->get_ButtonName(cursor, button, &text),
                     cursor < 0 ? gv::status::InvalidArgument : gv::status::Ok);
            QCOMPARE(takeString(text), std::string());
        }
        // Selecting a cursor that does not exist is accepted, but the pointer's name must then not
        // fall back to that of a real stylus.
        QCOMPARE(server->put_CursorSelection(cursor), gv::status::Ok);
        QCOMPARE(server->get_Pointer(&text), gv::status::Ok);
        QVERIFY(takeString(text).find("Stylus") == std::string::npos);
        QCOMPARE(server->Release(), 0u);
    }

    // Uses a second build of the simulated driver, expected beside the first, with which a packet
    // cannot be fetched. The context still opens; the failure shows only once a packet arrives.
    void packetFailureIsShownAsWintabError()
    {
        const QByteArray partial = QFileInfo(QString::fromLocal8Bit(simulatedDriverPath()))
                                       .dir()
                                       .filePath("libwintab32_sim_partial.so")
                                       .toLocal8Bit();
        qputenv("HOLLENBRAK_WINTAB_LIBRARY", partial);
        std::vector<std::string> shown;
        // The presenter belongs to the class, not to one server, and refers to the local vector.
        // It is taken off again as soon as the events have run, before that vector goes out of
        // scope.
        THollenbrak_Wintab::SetPacketFailurePresenter([&](const std::string& text) { shown.push_back(text); });
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        std::int32_t result = -1;
        QCOMPARE(server->OpenTabletContextEnabled(&result), gv::status::Ok);
        QCOMPARE(result, 0);
        std::int32_t context = 0;
        server->get_hContext(&context);
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so this also proves
        // that the server opened the partial driver. It adds a reference to the library, which
        // dlclose() returns at the end.
        void* lib = dlopen(partial.constData(), RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(lib);
        // The wtsim_send_packet linked into this program belongs to the other driver library,
        // which does not know this context. The function is therefore looked up in the partial
        // one.
        auto send = reinterpret_cast<decltype(&wtsim_send_packet)>(dlsym(lib, "wtsim_send_packet"));
        send(static_cast<HCTX>(context), 1, 2, 3, 1);
        drainEvents();
        THollenbrak_Wintab::SetPacketFailurePresenter(nullptr);
        QCOMPARE(shown.size(), std::size_t(1));
        // The text shown must name the driver function involved, and it must appear once for one
        // packet.
        QVERIFY2(shown[0].find("WTQueuePacketsEx") != std::string::npos, shown[0].c_str());
        server->CloseTabletContext(&result);
        QCOMPARE(server->Release(), 0u);
        dlclose(lib);
    }

    // The driver announces new device data while a context is open; the server must read the axes
    // again and tell its client.
    void deviceInformationChangeRaisesAxisChange()
    {
        IHollenbrak_Wintab* server = create();
        QVERIFY(server);
        gv::IConnectionPoint* point = eventPoint(server);
        Sink sink;
        std::uint32_t cookie = 0;
        QCOMPARE(point->Advise(&sink, &cookie), gv::status::Ok);
        std::int32_t result = -1;
        server->OpenTabletContextEnabled(&result);
        const AXIS wider{0, 48000, TU_CENTIMETERS, 2000u << 16};
        // Changing the axes alone tells the server nothing; the notice that follows makes it read
        // them.
        wtsim_set_axes(&wider, &wider);
        wtsim_info_changed();
        drainEvents();
        // Only the last event is looked at, because opening the context has raised one before it.
        QCOMPARE(sink.events.back(), DISPID_AxisChangeEvent);
        std::int32_t max = 0;
        std::int32_t units = 0;
        server->get_XAxisMax(&max);
        server->get_XAxisUnits(&units);
        QCOMPARE(max, 48000);
        QCOMPARE(units, std::int32_t(TU_CENTIMETERS));
        server->CloseTabletContext(&result);
        point->Unadvise(cookie);
        point->Release();
        QCOMPARE(server->Release(), 0u);
    }

    // Each row gives the content of the class file, the status expected from creation and a part
    // of the message. Statuses are stored as int and converted back for the comparison. Empty
    // content stands for no file at all.
    void missingOrDamagedRegistry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << int(gv::status::ClassNotRegistered) << "not registered";
        QTest::newRow("garbage") << QByteArray("[hollenbrak_wintab.hollenbrak_wintab]\nthis is no entry\n")
                                 << int(gv::status::RegistryDamaged) << "damaged at line 2";
        QTest::newRow("open section") << QByteArray("[hollenbrak_wintab.hollenbrak_wintab\nCLSID=x\n")
                                      << int(gv::status::RegistryDamaged) << "damaged at line 1";
        // The file itself can be read; only this class is unusable, hence a class status and not
        // the one for a damaged file.
        QTest::newRow("bad class id") << QByteArray("[hollenbrak_wintab.hollenbrak_wintab]\nCLSID={nonsense}\n")
                                      << int(gv::status::ClassNotRegistered) << "invalid class identifier";
        QTest::newRow("no library")
            << QByteArray("[hollenbrak_wintab.hollenbrak_wintab]\nCLSID={5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}\n")
            << int(gv::status::ClassNotRegistered) << "no server library";
        // The library is found in two steps: the ProgID's section gives the class identifier, and
        // the section named after that gives the library.
        QTest::newRow("library gone")
            << QByteArray("[hollenbrak_wintab.hollenbrak_wintab]\nCLSID={5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}\n"
                          "[{5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}]\nLibrary=/nonexistent/libserver.so\n")
            << int(gv::status::ModuleNotFound) << "cannot be loaded";
        // The simulated driver is a library that does load, which separates this case from the one
        // above, where loading fails.
        QTest::newRow("not a server")
            << QByteArray("[hollenbrak_wintab.hollenbrak_wintab]\nCLSID={5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}\n"
                          "[{5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}]\nLibrary=" + simulatedDriverPath() + "\n")
            << int(gv::status::ClassNotAvailable) << "not a server library";
    }

    void missingOrDamagedRegistry()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QString, message);
        // init() has just registered the server, so the file must go first, or the row without a
        // file would find a valid entry.
        QFile::remove(fClasses);
        if (!content.isEmpty())
            writeFile(fClasses, content.toStdString());
        // A non-null start value shows that a failed creation clears the pointer.
        void* object = reinterpret_cast<void*>(1);
        std::string error;
        QCOMPARE(gv::CreateObjectFromProgID(HollenbrakWintabProgID, IID_IHollenbrak_Wintab, &object, nullptr, &error),
                 gv::HResult(status));
        QVERIFY(!object);
        QVERIFY2(error.find(message.toStdString()) != std::string::npos, error.c_str());
    }

    // Registering and unregistering both rewrite the file, so both must stop when it cannot be
    // understood; otherwise the entries of other programs would be lost.
    void damagedRegistryIsNeverWrittenOver()
    {
        const std::string damaged = "[a]\nno entry here\n";
        writeFile(fClasses, damaged);
        QCOMPARE(DllRegisterServer(), gv::status::RegistryDamaged);
        QCOMPARE(DllUnregisterServer(), gv::status::RegistryDamaged);
        QCOMPARE(readFile(fClasses), damaged);
    }

    // A FIFO, a device and an oversized file as the registry are refused at
    // once with the reason, and never written over.
    void registryThatIsNoFileIsRefused()
    {
        // Opening a FIFO for reading waits for a writer, and /dev/zero has no end, so a check made
        // only while reading would hang. The link leads to a device, so what it points to has to
        // be judged.
        const QString fifo = fDir.filePath("pipe.ini");
        QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
        const QString zero = fDir.filePath("zero.ini");
        QVERIFY(QFile::link("/dev/zero", zero));
        const QString huge = fDir.filePath("huge.ini");
        // The section line adds 4 bytes to the limit, so the file is just 4 bytes too large.
        writeFile(huge, "[a]\n" + std::string(gv::ClassRegistry::kMaxFileBytes, ';'));
        for (const auto& [path, reason] : std::vector<std::pair<QString, std::string>>{
                 {fifo, "it is not a regular file"}, {zero, "it is not a regular file"}, {huge, "it is larger than 1 MB"}}) {
            gv::ClassRegistry registry;
            std::string error;
            // Loading is tried directly first and then through the registration, since both must
            // name the path and the cause.
            QVERIFY(!registry.load(path.toStdString(), &error));
            QVERIFY2(error.find(reason) != std::string::npos && error.find(path.toStdString()) != std::string::npos,
                     error.c_str());
            qputenv("HOLLENBRAK_CLASSES", path.toUtf8());
            QCOMPARE(DllRegisterServer(), gv::status::RegistryDamaged);
            // The registration keeps the reason for its caller.
            const std::string kept = DllGetErrorText();
            QVERIFY2(kept.find(reason) != std::string::npos && kept.find(path.toStdString()) != std::string::npos,
                     kept.c_str());
        }
        // The FIFO is still no regular file and the large file is still over the limit, so the
        // refused registrations did not replace them.
        QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo(huge).size() > qint64(gv::ClassRegistry::kMaxFileBytes));
    }

    // Saved through a temporary file of a fresh name: a link planted at the
    // old fixed name is not written through, and a registry that is a link
    // is written at its target with the link kept.
    void registrySavesThroughAFreshTemporaryFile()
    {
        const QString victim = fDir.filePath("victim");
        writeFile(victim, "keep me");
        // If a save wrote to this fixed name, it would go through the link and change the victim.
        QVERIFY(QFile::link(victim, fClasses + ".tmp"));
        const QString real = fDir.filePath("real-classes.ini");
        // Moves the registered file aside and puts a link in its place, so the two saves below
        // have to go through that link.
        QVERIFY(QFile::rename(fClasses, real));
        QVERIFY(QFile::link(real, fClasses));
        QCOMPARE(DllUnregisterServer(), gv::status::Ok);
        QCOMPARE(DllRegisterServer(), gv::status::Ok);
        QCOMPARE(readFile(victim), std::string("keep me"));
        QVERIFY(QFileInfo(fClasses).isSymLink());
        QVERIFY(readFile(real).find(HollenbrakWintabProgID) != std::string::npos);
        // The exact list also shows that no temporary file is left behind: classes.ini.tmp is the
        // link planted above.
        QCOMPARE(QDir(fDir.path()).entryList({QStringLiteral("*classes.ini*")}, QDir::Files | QDir::System),
                 QStringList({QStringLiteral("classes.ini"), QStringLiteral("classes.ini.tmp"), QStringLiteral("real-classes.ini")}));
    }

    // Values that would add lines to the file if written as they are. The first would end the
    // library path early, open a section of its own and set a second library in it.
    void lineBreaksAreRefused_data()
    {
        QTest::addColumn<QByteArray>("progId");
        QTest::addColumn<QByteArray>("library");
        QTest::newRow("LF in the library") << QByteArray("a.b") << QByteArray("/x/lib\n[evil]\nLibrary=x.so");
        QTest::newRow("CR in the library") << QByteArray("a.b") << QByteArray("/x/lib\r[evil]");
        QTest::newRow("LF in the ProgID") << QByteArray("a.b\n[evil]") << QByteArray("/x/lib.so");
    }

    // Nothing with a line break reaches the registry file, and the refusal
    // says why.
    void lineBreaksAreRefused()
    {
        QFETCH(QByteArray, progId);
        QFETCH(QByteArray, library);
        // The file holds the server's own entry from init(), so an unchanged file here is not an
        // empty one.
        const std::string before = readFile(fClasses);
        gv::ClassEntry entry;
        entry.clsid = gv::Guid{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        entry.progId = progId.toStdString();
        entry.library = library.toStdString();
        std::string error;
        QCOMPARE(gv::RegisterClassInFile(entry, &error), gv::status::InvalidArgument);
        QVERIFY2(error.find("line break") != std::string::npos, error.c_str());
        QCOMPARE(readFile(fClasses), before);
        gv::ClassRegistry registry;
        // registerClass() takes the entry into memory without refusing it; the check is made again
        // on saving, so this way round RegisterClassInFile() is closed too.
        registry.registerClass(entry);
        QVERIFY(!registry.save(fClasses.toStdString(), &error));
        QVERIFY2(error.find("line break") != std::string::npos, error.c_str());
        QCOMPARE(readFile(fClasses), before);
    }

    // Many classes read in one pass; the last of a repeated key counts.
    void registryOfManyClasses()
    {
        std::string text;
        // 100000000000 + i has twelve digits for every i used, which fills the last group of the
        // identifier without padding. Each class gets two CLSID lines that differ in the first
        // group.
        for (int i = 0; i < 8000; ++i)
            text += "[class" + std::to_string(i) + "]\nCLSID={00000000-0000-0000-0000-" + std::to_string(100000000000 + i) +
                    "}\nCLSID={00000001-0000-0000-0000-" + std::to_string(100000000000 + i) + "}\n";
        writeFile(fClasses, text);
        gv::ClassRegistry registry;
        std::string error;
        QVERIFY2(registry.load(fClasses.toStdString(), &error), error.c_str());
        // The classes have no library, so the lookup must fail, and its message names the
        // identifier it used. For class 7999 that has to be the one starting with 00000001, from
        // the second line.
        QVERIFY(!registry.lookup("class7999", &error).has_value());
        QVERIFY2(error.find("{00000001-0000-0000-0000-100000007999}") != std::string::npos, error.c_str());
    }

    // Another program's entry must survive when this server is unregistered, with its library and
    // threading model intact.
    void registryKeepsOtherClasses()
    {
        gv::ClassRegistry registry;
        QVERIFY(registry.load(fClasses.toStdString(), nullptr));
        gv::ClassEntry other{gv::Guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}, "other.thing", "/opt/other.so", "Free"};
        registry.registerClass(other);
        QVERIFY(registry.save(fClasses.toStdString(), nullptr));
        QCOMPARE(DllUnregisterServer(), gv::status::Ok);
        // Loads into the same object, which still held the server's entry in memory. That entry
        // must be gone below, so loading replaces the old contents and does not add to them.
        QVERIFY(registry.load(fClasses.toStdString(), nullptr));
        const auto found = registry.lookup("other.thing", nullptr);
        QVERIFY(found.has_value());
        QCOMPARE(found->library, std::string("/opt/other.so"));
        QCOMPARE(found->threadingModel, std::string("Free"));
        QVERIFY(!registry.lookup(HollenbrakWintabProgID, nullptr).has_value());
        // An identifier written as text and parsed back must be the same.
        QCOMPARE(gv::GuidFromString(gv::GuidToString(other.clsid)), std::optional<gv::Guid>(other.clsid));
    }

    // Follows the count of a stack object through the table: 1 at first, 2 once registered, 3 when
    // a client gets it. The query for the missing interface adds none, so the release gives 2 and
    // the revocation 1.
    void runningObjectTable()
    {
        void* object = reinterpret_cast<void*>(1);
        QCOMPARE(gv::GetActiveObject(CLASS_hollenbrak_wintab, gv::IID_IUnknown, &object), gv::status::ObjectNotRunning);
        QVERIFY(!object);
        FakeServer fake;
        std::uint32_t cookie = 0;
        QCOMPARE(gv::RegisterActiveObject(&fake, CLASS_hollenbrak_wintab, &cookie), gv::status::Ok);
        QCOMPARE(fake.refs, 2u);
        QCOMPARE(gv::GetActiveObject(CLASS_hollenbrak_wintab, gv::IID_IUnknown, &object), gv::status::Ok);
        QCOMPARE(object, static_cast<void*>(&fake));
        QCOMPARE(gv::GetActiveObject(CLASS_hollenbrak_wintab, IID_IHollenbrak_Wintab, &object), gv::status::NoInterface);
        fake.Release();
        QCOMPARE(gv::RevokeActiveObject(cookie), gv::status::Ok);
        // A cookie is good for one revocation; the second is refused and must not release the
        // object again.
        QCOMPARE(gv::RevokeActiveObject(cookie), gv::status::InvalidArgument);
        QCOMPARE(fake.refs, 1u);
        QCOMPARE(gv::GetActiveObject(CLASS_hollenbrak_wintab, gv::IID_IUnknown, &object), gv::status::ObjectNotRunning);
    }

    // The class is unregistered while an instance is in the table, so the object can only come
    // from there; creating a new one would fail.
    void runningServerIsPreferredToCreation()
    {
        IHollenbrak_Wintab* running = create();
        QVERIFY(running);
        std::uint32_t cookie = 0;
        QCOMPARE(gv::RegisterActiveObject(running, CLASS_hollenbrak_wintab, &cookie), gv::status::Ok);
        QCOMPARE(DllUnregisterServer(), gv::status::Ok);

        void* object = nullptr;
        gv::ServerModule module;
        std::string error;
        QCOMPARE(gv::GetOrCreateObject(HollenbrakWintabProgID, CLASS_hollenbrak_wintab, IID_IHollenbrak_Wintab, &object,
                                       &module, &error, HollenbrakFreeStringSymbol),
                 gv::status::Ok);
        QCOMPARE(object, static_cast<void*>(running));
        // The free function must be found even though nothing was created and the class is no
        // longer in the file, as the client still needs it for the running server's strings.
        QVERIFY(module.freeString);
        gv::AutoString name = nullptr;
        running->get_DvcName(&name);
        module.freeString(name);
        // Returns the reference that GetOrCreateObject() added. The table's goes with the
        // revocation, which leaves only the one from create(), so the last release answers 0.
        static_cast<IHollenbrak_Wintab*>(object)->Release();

        // Once revoked, nothing is running and nothing is registered.
        QCOMPARE(gv::RevokeActiveObject(cookie), gv::status::Ok);
        QCOMPARE(gv::GetOrCreateObject(HollenbrakWintabProgID, CLASS_hollenbrak_wintab, IID_IHollenbrak_Wintab, &object,
                                       &module, &error),
                 gv::status::ClassNotRegistered);
        QVERIFY(!object);
        QCOMPARE(running->Release(), 0u);
    }
};

// Supplies main() and the application object that drainEvents() relies on. The .moc file has to be
// included below because the test class is defined in this source file and not in a header.
QTEST_MAIN(AutomationServerTest)
#include "tst_hollenbrak_wintabimpl.moc"
