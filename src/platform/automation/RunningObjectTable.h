#pragma once

// The process's running objects by class: "get the running object" answers
// from here, and a test may put a stand-in server in place.

#include "platform/automation/Automation.h"

#include <cstdint>

namespace gv {

// Holds a reference to the object until revoked. Answers a cookie for
// RevokeActiveObject; a class registered again is served by the newest.
HResult RegisterActiveObject(IUnknown* object, const Guid& clsid, std::uint32_t* cookie);
HResult RevokeActiveObject(std::uint32_t cookie);
// ObjectNotRunning when no object of the class is registered.
HResult GetActiveObject(const Guid& clsid, const Guid& iid, void** object);

} // namespace gv
