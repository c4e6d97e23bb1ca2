#pragma once

// What the picture programs share: their application, made as the real
// program's, and the pictures they save into the folder they were given.
//   int main(int argc, char* argv[])
//   {
//       ShotProgram program("editing shots", argc, argv);   // PROJECT OUT_DIR
//       if (!program.ok)
//           return 2;
//       ... shots::save(&w, "01-start"); shots::fail("no dialog");
//       return program.result();
//   }

#include "platform/ui/Application.h"
#include "platform/ui/SettingsLocation.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <cstdio>

namespace shots {

inline QString gOut;
inline int gFailures = 0;
inline const char* gName = "shots";

inline void fail(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", gName, qPrintable(what));
    ++gFailures;
}

inline void save(QWidget* w, const QString& name)
{
    QTest::qWait(150);
    if (!w->grab().save(gOut + QLatin1Char('/') + name + QStringLiteral(".png")))
        fail(QStringLiteral("cannot save ") + name);
}

// Native dialogs are asked for before the application exists.
inline int& withoutNativeDialogs(int& argc)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return argc;
}

} // namespace shots

class ShotProgram {
public:
    ShotProgram(const char* name, int& argc, char** argv)
        : ok(argc == 3), app(shots::withoutNativeDialogs(argc), argv), settings(prepare(name, argc, argv))
    {
    }

    // The project to open, as an absolute path.
    QString project() const { return fProject; }
    int result() const { return shots::gFailures == 0 ? 0 : 1; }

    const bool ok;

private:
    gv::SettingsFile prepare(const char* name, int argc, char** argv)
    {
        shots::gName = name;
        gv::Application::setApplicationName(QStringLiteral("Gravelon"));
        gv::Application::setOrganizationName(QStringLiteral("Hollenbrak"));
        if (!ok) {
            std::fprintf(stderr, "usage: %s PROJECT OUT_DIR\n", argv[0]);
        } else {
            fProject = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
            shots::gOut = QString::fromLocal8Bit(argv[2]);
        }
        return gv::prepareSettingsFile();
    }

    QString fProject;
    gv::Application app;

public:
    const gv::SettingsFile settings;
};
