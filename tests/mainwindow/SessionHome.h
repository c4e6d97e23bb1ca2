#pragma once

// A session program's own home: the settings file, the documents folder and
// every file the program writes stay under root, which also becomes the
// current folder. Call before the application exists.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

inline void UseSessionHome(const QString& root)
{
    const QByteArray home = QFile::encodeName(root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/home/Documents"));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir::setCurrent(root);
}
