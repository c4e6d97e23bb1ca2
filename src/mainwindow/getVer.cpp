/*
 * Supplies version texts for the running program from the build's constants, and packs a version
 * text into a number. Execute compares FileName with the application's own path and takes over the
 * build's texts only on a match, so for another existing file the earlier texts remain.
 */
#include "getVer.h"

#include "gravelon_version.h"

#include <QCoreApplication>
#include <QFileInfo>

TQMVGetVersionInfo::TQMVGetVersionInfo(QObject* owner) : QObject(owner) {}

QString TQMVGetVersionInfo::RevisionNumber() const
{
    if (!OnGetRevisionNumber)
        return fRevisionNumber;
    QString revision = fRevisionNumber;
    // The handler receives a copy that starts with the stored revision, so a handler that leaves
    // it alone gives the stored text.
    OnGetRevisionNumber(FileName, revision, const_cast<TQMVGetVersionInfo*>(this));
    return revision;
}

QString TQMVGetVersionInfo::BuildProductVersion() { return QStringLiteral(GRAVELON_VERSION_STRING); }

QString TQMVGetVersionInfo::BuildFileVersion() { return BuildProductVersion() + QStringLiteral(".0"); }

void TQMVGetVersionInfo::Execute()
{
    const QFileInfo file(FileName);
    if (FileName.isEmpty() || !file.exists())
        throw eGetVerException("File does not exist: " + FileName.toStdString());
    // Only the running program carries version information.
    if (!QCoreApplication::instance())
        return;
    const QFileInfo self(QCoreApplication::applicationFilePath());
    // Canonical paths resolve symbolic links, so a link to the program counts as the program.
    if (file.canonicalFilePath() != self.canonicalFilePath())
        return;
    fFileVerNum = BuildFileVersion();
    fProdVerNum = BuildProductVersion();
}

std::uint32_t StringToVersion(const QString& text)
{
    const QChar separator = text.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
    QString rest = text;
    std::uint64_t result = 0;
    for (int field = 0; field < 4; ++field) {
        QString part;
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            part = rest;
            rest.clear();
        } else {
            part = rest.left(at);
            rest = rest.mid(at + 1);
        }
        bool ok = false;
        qulonglong value = part.trimmed().toULongLong(&ok);
        if (!ok)
            value = 0;
        // result stays within 32 bits, so the product stays within 64.
        if (value > 0xFFFFFFFFull || (result = result * 256 + value) > 0xFFFFFFFFull)
            throw std::overflow_error("Version number out of range: " + text.toStdString());
    }
    return static_cast<std::uint32_t>(result);
}
