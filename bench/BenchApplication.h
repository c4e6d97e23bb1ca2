#pragma once

// The Qt application a drawing benchmark needs for fonts and painting, made
// once, on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <functional>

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

// A benchmark program's main with an App on main's stack: the application
// ends before the program's static objects do (ended among them, on xcb
// with the accessibility bus, it crashed the program at exit). prepare runs
// once the application exists, finish after the benchmarks, before it ends.
template <typename App>
int runBenchmarksWith(int argc, char** argv, const std::function<void()>& prepare = {},
                      const std::function<void()>& finish = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    return 0;
}
