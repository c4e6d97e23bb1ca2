/*
 * Passes failure texts to the program's user interface, at once or through the event queue, and
 * swallows whatever goes wrong on the way.
 */
#include "GuardedCall.h"

#include "UiServices.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace gv {

void reportHandlerFailure(const std::string& what) noexcept
{
    try {
        userInterface().showException(what.empty() ? "An unexpected error occurred." : what);
    } catch (...) {
        // Nothing sensible is left to tell the user with.
    }
}

void reportHandlerFailureLater(const std::string& what) noexcept
{
    try {
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        // Copies the text, since the caller's string may be gone when the queued call runs.
        QMetaObject::invokeMethod(app, [what] { reportHandlerFailure(what); }, Qt::QueuedConnection);
    } catch (...) {
    }
}

} // namespace gv
