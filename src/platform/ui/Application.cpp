/*
 * Runs event delivery inside guardedCall; a delivery that throws counts as unhandled, because
 * result stays false.
 */
#include "Application.h"

#include "GuardedCall.h"

namespace gv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = false;
    guardedCall([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace gv
