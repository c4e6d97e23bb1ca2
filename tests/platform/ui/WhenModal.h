#pragma once

// Acts on a modal window once it is up: the way a test presses the buttons
// of a dialog that runs its own event loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template <class T>
void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Shortcuts such as F1 reach only the active window.
        if (!w->isActiveWindow()) {
            w->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}
