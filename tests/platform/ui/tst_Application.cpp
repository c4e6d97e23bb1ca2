/*
 * Sends events to an object whose handler fails and checks what reaches the user interface. The
 * failure leaves the handler inside sendEvent, and the running gv::Application has to stop it
 * there and report it, or stay quiet for a silent abort. Each test installs its own fake interface
 * and takes it out before the fake goes out of scope.
 */
#include "platform/core/Abort.h"
#include "platform/core/Fakes.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

#include <QtTest>

#include <new>
#include <stdexcept>

namespace {
// The event type picks the failure: User throws an ordinary exception, User + 1 aborts silently,
// User + 2 runs out of memory.
class Thrower : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("broken handler");
        if (e->type() == QEvent::User + 1)
            gv::abortSilently();
        if (e->type() == QEvent::User + 2)
            throw std::bad_alloc();
        return QObject::event(e);
    }
};
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void exceptionFromHandlerIsShown()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        Thrower t;
        QEvent e(QEvent::User);
        // QObject::event answers true for user events, so false shows that the handler was cut
        // short.
        QVERIFY(!QCoreApplication::sendEvent(&t, &e));
        QCOMPARE(ui.exceptions.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(ui.exceptions.front()), QStringLiteral("broken handler"));
        gv::setUserInterface(nullptr);
    }

    // Memory running out is named in words, not by its class name.
    void exhaustedMemoryIsNamed()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        Thrower t;
        QEvent e(static_cast<QEvent::Type>(QEvent::User + 2));
        QVERIFY(!QCoreApplication::sendEvent(&t, &e));
        QCOMPARE(ui.exceptions.size(), std::size_t(1));
        QVERIFY2(ui.exceptions.front().find("not enough memory") != std::string::npos &&
                     ui.exceptions.front().find("bad_alloc") == std::string::npos,
                 ui.exceptions.front().c_str());
        gv::setUserInterface(nullptr);
    }

    void aSilentAbortPassesQuietly()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        Thrower t;
        QEvent e(static_cast<QEvent::Type>(QEvent::User + 1));
        QVERIFY(!QCoreApplication::sendEvent(&t, &e));
        QVERIFY(ui.exceptions.empty());
        gv::setUserInterface(nullptr);
    }
};

int main(int argc, char** argv)
{
    // Must exist before any test sends an event, which is why this program has its own main
    // instead of QTEST_MAIN.
    gv::Application app(argc, argv);
    TestApplication t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_Application.moc"
