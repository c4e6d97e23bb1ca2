#pragma once

#include <QApplication>

namespace gv {

// The program's QApplication: an exception that escapes an event handler is
// shown to the user instead of ending the program with the project unsaved.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace gv
