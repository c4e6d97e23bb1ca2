// Registers or unregisters an automation server library in the class
// registry by calling the library's own registration entry.
//
//   hollenbrak-regsvr [-u] [-s] LIBRARY
//     -u  unregister instead of register
//     -s  silent: report nothing on success

#include "platform/automation/Automation.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ObjectCreation.h"
#include "platform/core/FileAccess.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "Usage: hollenbrak-regsvr [-u] [-s] LIBRARY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "-s") == 0)
            silent = true;
        else if (argv[i][0] == '-' || library)
            return usage();
        else
            library = argv[i];
    }
    if (!library)
        return usage();
    const std::string shown = gv::OneLine(library);

    // dlopen searches the library path for a bare name; a file named on the
    // command line is meant as a file.
    std::string path = library;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (!ec)
        path = absolute.string();

    // The loader would wait forever on a FIFO.
    if (const std::string why = gv::libraryFileProblem(path); !why.empty()) {
        std::fprintf(stderr, "hollenbrak-regsvr: cannot load %s: %s\n", shown.c_str(), why.c_str());
        return 1;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        std::fprintf(stderr, "hollenbrak-regsvr: cannot load %s: %s\n", shown.c_str(), why ? why : "unknown error");
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<gv::DllRegisterFn>(dlsym(handle, entry));
    if (!call) {
        std::fprintf(stderr, "hollenbrak-regsvr: %s has no %s; it is not a server library.\n", shown.c_str(), entry);
        return 1;
    }
    const gv::HResult hr = call();
    if (gv::Failed(hr)) {
        // The library's own reason names the registry and what is wrong with it.
        std::string why = gv::StatusText(hr);
        if (auto text = reinterpret_cast<gv::DllGetErrorTextFn>(dlsym(handle, gv::DllGetErrorTextSymbol)))
            if (const char* t = text(); t && *t)
                why = t;
        std::fprintf(stderr, "hollenbrak-regsvr: %s of %s failed: %s\n", entry, shown.c_str(), why.c_str());
        return 1;
    }
    if (!silent)
        std::printf("%s of %s succeeded (class registry %s).\n", entry, shown.c_str(), gv::ClassRegistryPath().c_str());
    return 0;
}
