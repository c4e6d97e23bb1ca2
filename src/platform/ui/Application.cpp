#include "Application.h"

#include "UiServices.h"

#include "platform/core/Abort.h"

#include <exception>

namespace gv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort&) {
        // Stopped on purpose: nothing to tell.
    } catch (const std::exception& e) {
        userInterface().showException(e.what());
    } catch (...) {
        userInterface().showException("An unexpected error occurred.");
    }
    return false;
}

} // namespace gv
