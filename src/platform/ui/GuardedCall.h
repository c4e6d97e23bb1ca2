#pragma once

// Qt is not built to pass exceptions through its event loop. Every slot,
// event handler and paint handler of a window runs its body through one of
// these, so that a failure becomes a message and the window stays usable.

#include "platform/core/Abort.h"
#include "platform/core/FailureText.h"

#include <exception>
#include <string>
#include <utility>

namespace gv {

// Shows the failure through the program's user interface at once. Never
// throws; an empty text stands for an unknown failure.
void reportHandlerFailure(const std::string& what) noexcept;
// The same after the current event: for paint handlers, which must not
// open a window while they paint.
void reportHandlerFailureLater(const std::string& what) noexcept;

// Runs body; a failure goes to report (an Abort passes silently). True
// when body returned normally.
template <class F>
bool guardedRun(F&& body, void (*report)(const std::string&) noexcept) noexcept
{
    try {
        body();
        return true;
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        report(failureText(e));
    } catch (...) {
        report(std::string());
    }
    return false;
}

// For slots and event handlers: the failure is shown at once.
template <class F>
bool guardedCall(F&& body) noexcept
{
    return guardedRun(std::forward<F>(body), &reportHandlerFailure);
}

// For paint handlers: the report waits for the next event.
template <class F>
bool guardedPaint(F&& body) noexcept
{
    return guardedRun(std::forward<F>(body), &reportHandlerFailureLater);
}

} // namespace gv
