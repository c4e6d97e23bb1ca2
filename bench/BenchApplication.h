#pragma once

// The Qt application a drawing benchmark needs for fonts and painting, made
// once, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QGuiApplication>

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
