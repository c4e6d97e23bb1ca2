#pragma once

// The Qt application a drawing benchmark needs for fonts and painting, made
// once, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QGuiApplication>

// App is QGuiApplication, or QApplication where a benchmark shows widgets.
template <typename App>
inline void ensureApplicationOf()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static App app(argc, argv);
}

inline void ensureGuiApplication() { ensureApplicationOf<QGuiApplication>(); }
