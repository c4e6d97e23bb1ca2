#pragma once

// The silent abort: an exception that cancels the operation in progress
// without a message. Whoever shows errors to the user (the application's
// event loop, the busy dialog) must let it pass quietly.

#include <exception>

namespace gv {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Cancels the running operation silently (for example from a BeforeDelete
// handler that refuses the deletion).
[[noreturn]] inline void abortSilently()
{
    throw Abort();
}

} // namespace gv
