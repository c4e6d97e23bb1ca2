/*
 * Locates the user's settings file, fills it from the program folder when it is missing, and keeps
 * it open. prepareSettingsFile goes through path, folder, seed copy and opening in that order. A
 * failure at any of these steps ends in one shared exit that records the reason and warns the
 * user. The flag for that warning and the open file are process-wide, so later calls share them.
 */
#include "platform/ui/SettingsLocation.h"

#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace gv {

namespace {
bool g_reported = false;

// Holds a share of the open file, so it outlives the call that opened it.
std::shared_ptr<IniFile>& keptOpen()
{
    static std::shared_ptr<IniFile> ini;
    return ini;
}
} // namespace

QString settingsFilePath()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath() + QStringLiteral("/Documents");
    return QDir::cleanPath(docs + QStringLiteral("/Hollenbrak/Gravelon/Gravelon.ini"));
}

void reportSettingsProblem(const std::string& detail)
{
    if (g_reported)
        return;
    // Set before the box is shown, so a second report arriving while the box is still up returns
    // at once.
    g_reported = true;
    showMessage(userInterface(), MsgIcon::Warning, "Settings",
                "The settings cannot be saved:\n" + detail +
                    "\n\nThe program goes on with default settings; changes made now last until it closes.");
}

bool settingsProblemReported()
{
    return g_reported;
}

void resetSettingsProblemReport()
{
    g_reported = false;
}

SettingsFile prepareSettingsFile()
{
    return prepareSettingsFile(QCoreApplication::applicationDirPath());
}

SettingsFile prepareSettingsFile(const QString& programDir)
{
    SettingsFile result;
    result.path = settingsFilePath();
    const QFileInfo target(result.path);

    // Works on result by reference, so the path set above is also in the failed answer.
    auto fail = [&](const QString& why) {
        result.ok = false;
        result.problem = why;
        reportSettingsProblem(why.toStdString());
        return result;
    };

    if (!target.exists()) {
        if (!QDir().mkpath(target.absolutePath()))
            return fail(QStringLiteral("Cannot create the folder \"%1\".").arg(target.absolutePath()));
        const QString seed = QDir(programDir).filePath(QStringLiteral("Gravelon.ini"));
        // An empty programDir would make QDir look in the current directory, so it gets no seed.
        if (!programDir.isEmpty() && QFileInfo(seed).isFile()) {
            if (!QFile::copy(seed, result.path))
                return fail(QStringLiteral("Cannot copy \"%1\" to \"%2\".").arg(seed, result.path));
            // The copy takes over the seed's permissions; a read-only seed would otherwise leave
            // settings that cannot be written.
            QFile::setPermissions(result.path, QFile::permissions(result.path) | QFile::WriteOwner |
                                                   QFile::ReadOwner);
        }
    }
    try {
        auto ini = IniFile::open(result.path.toStdString());
        // Stored before create(), so the object stays held even when create() throws.
        keptOpen() = ini;
        ini->create();
    } catch (const IniFileError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    result.ok = true;
    return result;
}

} // namespace gv
