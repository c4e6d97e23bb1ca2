#pragma once

// Creating a server object by its ProgID: the class registry names the
// library, which is loaded and asked for its class factory.

#include "platform/automation/Automation.h"

#include <string>

namespace gv {

struct ServerModule {
    void* handle = nullptr;               // stays loaded for the process's life
    AutoStringFree freeString = nullptr;  // the server's string free function
};

// On failure the object is null, the status says why and the error, when
// asked for, holds a message for the user.
HResult CreateObjectFromProgID(const std::string& progId, const Guid& iid, void** object,
                               ServerModule* module = nullptr, std::string* error = nullptr,
                               const char* freeStringSymbol = nullptr);

// The same from a named library, without the registry: for a server
// found beside the program.
HResult CreateObjectFromLibrary(const std::string& library, const Guid& clsid, const Guid& iid, void** object,
                                ServerModule* module = nullptr, std::string* error = nullptr,
                                const char* freeStringSymbol = nullptr);

// The running object of the class when there is one, else a new object
// created by ProgID. For a running object the string free function is
// looked up in the library its code lives in.
HResult GetOrCreateObject(const std::string& progId, const Guid& clsid, const Guid& iid, void** object,
                          ServerModule* module = nullptr, std::string* error = nullptr,
                          const char* freeStringSymbol = nullptr);

// A message for a status the creation or a server answered.
std::string StatusText(HResult hr);

} // namespace gv
