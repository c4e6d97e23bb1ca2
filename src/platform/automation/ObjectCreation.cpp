/*
 * Turns a ProgID or class identifier into a live object. GetOrCreateObject first asks for a
 * running object and creates one only if there is none; CreateObjectFromProgID finds the library
 * in the class registry, and CreateObjectFromLibrary loads it, gets its class factory and has that
 * make the object. Each step has its own status and message, so a caller can tell an unregistered
 * class from a library that will not load. On success an optional ServerModule receives the
 * library's handle and string free function.
 */
#include "platform/automation/ObjectCreation.h"

#include "platform/core/FileAccess.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/RunningObjectTable.h"

#include <cstdio>
#include <dlfcn.h>

namespace gv {

namespace {

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

HResult CreateObjectFromProgID(const std::string& progId, const Guid& iid, void** object, ServerModule* module,
                               std::string* error, const char* freeStringSymbol)
{
    // A null object pointer is answered by status alone, without a message. Clearing *object next
    // means that every later failure leaves the caller with null.
    if (!object)
        return status::Pointer;
    *object = nullptr;
    const std::string path = ClassRegistryPath();
    if (path.empty()) {
        setError(error, "The class \"" + progId + "\" is not registered: no class registry can be found.");
        return status::ClassNotRegistered;
    }
    ClassRegistry registry;
    // load() has set the message already. A missing file is no failure here: it loads as an empty
    // registry, and the lookup below then reports the class as not registered.
    if (!registry.load(path, error))
        return status::RegistryDamaged;
    const auto entry = registry.lookup(progId, error);
    if (!entry)
        return status::ClassNotRegistered;

    return CreateObjectFromLibrary(entry->library, entry->clsid, iid, object, module, error, freeStringSymbol);
}

HResult CreateObjectFromLibrary(const std::string& library, const Guid& clsid, const Guid& iid, void** object,
                                ServerModule* module, std::string* error, const char* freeStringSymbol)
{
    if (!object)
        return status::Pointer;
    *object = nullptr;
    // Holds the identifier's text, as no ProgID reaches this function; the messages below quote
    // it.
    const std::string progId = GuidToString(clsid);
    // The loader would wait forever on a FIFO named in the registry.
    if (const std::string why = libraryFileProblem(library); !why.empty()) {
        setError(error, "The server library " + library + " cannot be loaded: " + why + ".");
        return status::ModuleNotFound;
    }
    // RTLD_NOW resolves all functions at once, so a missing one fails here with a message and not
    // at some later call. RTLD_LOCAL keeps the server's symbols from serving libraries loaded
    // after it.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read at once, because dlerror() reports only the latest failure and may answer null.
        const char* why = dlerror();
        setError(error, "The server library " + library + " cannot be loaded: " + (why ? why : "unknown error") + ".");
        return status::ModuleNotFound;
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        setError(error, "The library " + library + " is not a server library.");
        return status::ClassNotAvailable;
    }
    IClassFactory* factory = nullptr;
    HResult hr = getClassObject(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // A success status with no factory counts as a failure too, and is turned into
    // ClassNotAvailable so that the caller does not get a good status.
    if (Failed(hr) || !factory) {
        setError(error, "The library " + library + " does not serve the class \"" + progId + "\".");
        return Failed(hr) ? hr : status::ClassNotAvailable;
    }
    hr = factory->CreateInstance(nullptr, iid, object);
    // The factory is needed for this one object and is released whether or not the creation
    // worked.
    factory->Release();
    if (Failed(hr)) {
        *object = nullptr;
        std::string why = StatusText(hr);
        // The server's own reason, if it exports the function and has one, replaces the general
        // status text. It is kept per thread, so it must be asked for on the thread that called
        // CreateInstance.
        if (auto text = reinterpret_cast<DllGetErrorTextFn>(dlsym(handle, DllGetErrorTextSymbol)))
            if (const char* t = text(); t && *t)
                why = t;
        setError(error, "The server of \"" + progId + "\" could not create its object: " + why);
        return hr;
    }
    // Filled only on success. The library must stay loaded while the object is in use, since its
    // methods lie there. freeString is null if no symbol was asked for or the library lacks it.
    if (module) {
        module->handle = handle;
        module->freeString = freeStringSymbol
            ? reinterpret_cast<AutoStringFree>(dlsym(handle, freeStringSymbol))
            : nullptr;
    }
    return hr;
}

HResult GetOrCreateObject(const std::string& progId, const Guid& clsid, const Guid& iid, void** object,
                          ServerModule* module, std::string* error, const char* freeStringSymbol)
{
    const HResult running = GetActiveObject(clsid, iid, object);
    // Only ObjectNotRunning leads on to creation. Another failure means that a running object was
    // found but not obtained, and is returned without starting a second one.
    if (running != status::ObjectNotRunning) {
        if (Failed(running)) {
            setError(error, "The running object of \"" + progId + "\" refused: " + StatusText(running));
            return running;
        }
        if (module) {
            // The object's table of methods lies in the library that made it.
            module->handle = nullptr;
            module->freeString = nullptr;
            Dl_info info{};
            // An object with virtual methods starts with the pointer to its method table, and
            // dladdr() tells which loaded file that address belongs to.
            void* table = *static_cast<void**>(*object);
            if (dladdr(table, &info) != 0 && info.dli_fname) {
                // RTLD_NOLOAD gives a handle only to a library that is already in memory and never
                // loads one. If that fails, both fields stay null although the object itself is
                // usable.
                module->handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
                if (module->handle && freeStringSymbol)
                    module->freeString = reinterpret_cast<AutoStringFree>(dlsym(module->handle, freeStringSymbol));
            }
        }
        return running;
    }
    return CreateObjectFromProgID(progId, iid, object, module, error, freeStringSymbol);
}

std::string StatusText(HResult hr)
{
    switch (hr) {
    case status::Ok: return "Success.";
    case status::False: return "Success (nothing to do).";
    case status::NotImplemented: return "Not implemented.";
    case status::NoInterface: return "The object does not support the interface asked for.";
    case status::Pointer: return "A required pointer was missing.";
    case status::Fail: return "The operation failed.";
    case status::OutOfMemory: return "Out of memory.";
    case status::InvalidArgument: return "An argument is invalid.";
    case status::ModuleNotFound: return "The server library cannot be loaded.";
    case status::NoAggregation: return "The class cannot be aggregated.";
    case status::ClassNotAvailable: return "The server library does not serve the class.";
    case status::ClassNotRegistered: return "The class is not registered.";
    case status::RegistryDamaged: return "The class registry is damaged.";
    case status::NoConnection: return "No such connection.";
    case status::AdviseLimit: return "The connection point already has a sink.";
    case status::ObjectNotRunning: return "No object of the class is running.";
    default: break;
    }
    // A code without a case above is shown as a number: Unexpected gives "Status 0x8000FFFF.". The
    // cast to unsigned makes the negative value print as its eight hex digits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Status 0x%08X.", static_cast<unsigned>(hr));
    return buffer;
}

} // namespace gv
