// The random user's puck, the tablet that comes and goes, saves made often
// for runs that are killed, and the damaged projects a user may be handed.

#include "RandomSession.h"

#include "digitizing/frmEarth_Main.h"
#include "document/CalcRunner.h"
#include "document/ProjectFileLines.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/MainMenus.h"
#include "platform/wintab/wintab_sim.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

constexpr auto kHostilePrefix = "hostile-";
constexpr auto kOriginalsList = "originals.txt";

// The project with value in place of the first match of pattern past its
// first group, ended by a checksum the reader accepts.
QByteArray rewritten(const QByteArray& project, const char* pattern, const char* value)
{
    const QRegularExpression re(QString::fromLatin1(pattern));
    QStringList lines = QString::fromLatin1(project).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String("[X]=")))
        lines.removeLast();
    for (QString& line : lines)
        if (const auto m = re.match(line); m.hasMatch()) {
            line = m.captured(1) + QLatin1String(value) + line.mid(m.capturedEnd(0));
            break;
        }
    TProjectLineWriter out;
    for (const QString& line : lines)
        out.WriteLine(line.toStdString());
    out.WriteChecksumLine();
    return QByteArray::fromStdString(out.TakeBytes());
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

template <class Fn>
Fn simSymbol(void* handle, const char* name)
{
    return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

// The actions of take-off a user reaches from the Takeoff menu, its keys and
// the puck's buttons.
const char* const kTakeoffActions[] = {
    "actProjPosDwg",   "actDeleteLastPoint", "actStopTakeoff",     "actProjectBoundary",    "actTopsoilStrip",
    "actTopsoilRespread", "actContourLine",  "actPointElevation",  "actAreaElevation",      "actTrench",
    "actDesignLine",   "actBoringLog",       "actLength",          "actArc",                "actCircleCenterRadius",
    "actCircle3Points", "actRectangle",      "actNewObject",       "actInclude",            "actExclude",
    "actProposed",     "actExisting",        "actIncreaseElevation", "actDecreaseElevation", "actReview"};

} // namespace

bool isHostileProject(const QString& path) { return QFileInfo(path).fileName().startsWith(QLatin1String(kHostilePrefix)); }

QStringList writeHostileProjects(const QString& dir, const QString& good)
{
    const QByteArray whole = readAll(good);
    if (whole.isEmpty())
        return {};
    const auto at = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(kHostilePrefix) + QLatin1String(name); };
    QStringList written;
    const auto put = [&](const char* name, const QByteArray& bytes) {
        if (writeFile(at(name), bytes))
            written << at(name);
    };
    put("truncated.ewd", whole.left(whole.size() / 3));
    QByteArray badSum = whole;
    if (const qsizetype x = badSum.lastIndexOf("[X]="); x >= 0)
        badSum.replace(x + 4, 4, badSum.mid(x + 4, 4) == "0000" ? "FFFF" : "0000");
    put("checksum.ewd", badSum);
    put("bom.ewd", QByteArray("\xEF\xBB\xBF") + whole);
    // Fields at their type's limits, with a checksum that lets them through.
    // The grid size, the ninth field of the header's line 94.
    put("limit-grid.ewd", rewritten(whole, R"(^(94=(?:[^\t]*\t){8})[^\t]*)", "2147483647"));
    put("limit-elevation.ewd", rewritten(whole, R"(^(\[Point Elevation\]=\d+\t)[^\t]*)", "1E308"));
    // A region's count of corners.
    put("huge-count.ewd", rewritten(whole, R"(^(\[Region\]=(?:[^\t]*\t){8})\d+)", "2000000000"));
    put("not-a-project.ewd", QByteArray("PK\x03\x04 this is no project\n"));
    const QString fifo = at("fifo.ewd");
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
        written << fifo;
    return written;
}

QStringList checkAfterKill(const QString& root)
{
    QStringList wrong;
    const QString projects = root + QStringLiteral("/projects");
    QFile list(root + QLatin1Char('/') + QLatin1String(kOriginalsList));
    if (!list.exists())
        return {}; // killed before the session began: nothing was handed to the program
    if (!list.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read the list of originals in %1").arg(root)};
    QHash<QString, QString> originals; // path -> sha1
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            originals.insert(line.mid(tab + 1), line.left(tab));
    }
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        const QString& path = it.key();
        if (!QFileInfo::exists(path)) {
            wrong << path + QStringLiteral(": no file at the project's name");
            continue;
        }
        if (sha1(readAll(path)) == it.value())
            continue;
        try {
            headless::Calculator reader;
            reader.Open(path.toStdString());
        } catch (const std::exception& e) {
            wrong << path + QStringLiteral(": ") + QString::fromStdString(e.what());
        }
    }
    // Whatever a save left beside a project, the next save there succeeds;
    // a project the session wrote under a new name is whole too.
    QDirIterator it(projects, {QStringLiteral("*.ewd")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isHostileProject(path) || !QFileInfo(path).isWritable())
            continue;
        headless::Calculator doc;
        try {
            doc.Open(path.toStdString());
        } catch (const std::exception& e) {
            const QString line = path + QStringLiteral(": ") + QString::fromStdString(e.what());
            const bool damagedFromTheStart = originals.value(path) == sha1(readAll(path));
            if (!damagedFromTheStart && !wrong.contains(line))
                wrong << line;
            continue;
        }
        try {
            doc.Save(path.toStdString());
            headless::Calculator again;
            again.Open(path.toStdString());
        } catch (const std::exception& e) {
            wrong << path + QStringLiteral(": saving again: ") + QString::fromStdString(e.what());
        }
    }
    return wrong;
}

bool sessionBegun(const QString& root)
{
    return QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(kOriginalsList));
}

void writeOriginalsList(const QString& root, const QHash<QString, QByteArray>& originals)
{
    // Whole or not at all: a run killed while it is written has not begun.
    const QString name = root + QLatin1Char('/') + QLatin1String(kOriginalsList);
    QFile list(name + QStringLiteral(".new"));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        if (it.key().endsWith(QLatin1String(".ewd")) && !isHostileProject(it.key()))
            list.write((sha1(it.value()) + QLatin1Char('\t') + it.key() + QLatin1Char('\n')).toUtf8());
    list.close();
    QFile::remove(name);
    QFile::rename(list.fileName(), name);
}

void RandomSession::loadTablet()
{
    if (fOpt.simDriver.isEmpty())
        return;
    fSim = dlopen(QFile::encodeName(fOpt.simDriver).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!fSim)
        fprintf(stderr, "random session: no simulated tablet: %s\n", dlerror());
}

// A move, a press or a release of one of the puck's buttons, inside the
// tablet's area or off it; buttons held stay held until a later step lets
// go of them, in any order.
void RandomSession::puck()
{
    const auto send = simSymbol<decltype(&wtsim_send_packet)>(fSim, "wtsim_send_packet");
    if (!send || fTabletGone)
        return;
    const int r = pick(100);
    if (r < 30) { // a short move
        fPuckX += pick(1201) - 600;
        fPuckY += pick(1201) - 600;
    } else if (r < 45) { // anywhere, now and then off the tablet's area
        fPuckX = pick(25001) - 500;
        fPuckY = pick(19001) - 500;
    }
    const int bit = chance(0.6) ? 0 : pick(chance(0.8) ? 6 : 16);
    std::uint32_t buttons = fHeld;
    QString what = QStringLiteral("move");
    if (r >= 45 && r < 80) { // a tap: the user's point
        fHeld = 0;
        note(QStringLiteral("puck button %1 tapped at %2,%3").arg(bit + 1).arg(fPuckX).arg(fPuckY));
        if (send(1, buttons | (1u << bit), fPuckX, fPuckY, 1) == 0)
            return; // no context open: the tablet takes nothing
        ++fCounts.puckPackets;
        if (bit == 0)
            ++fCounts.puckPoints;
        if (send(1, 0, fPuckX, fPuckY, 1) != 0)
            ++fCounts.puckPackets;
        return;
    }
    if (r >= 80) { // one button down or up, whatever else is held
        fHeld ^= 1u << bit;
        buttons = fHeld;
        what = QStringLiteral("button %1 %2").arg(bit + 1).arg(fHeld & (1u << bit) ? QStringLiteral("down")
                                                                                 : QStringLiteral("up"));
    }
    note(QStringLiteral("puck %1 at %2,%3").arg(what).arg(fPuckX).arg(fPuckY));
    if (send(1, buttons, fPuckX, fPuckY, 1) != 0)
        ++fCounts.puckPackets;
}

void RandomSession::takeoffCommand()
{
    QList<QAction*> offered;
    for (const char* name : kTakeoffActions)
        if (auto* a = fWindow->findChild<QAction*>(QLatin1String(name)); a && a->isEnabled())
            offered << a;
    if (offered.isEmpty())
        return;
    QAction* a = offered[pick(offered.size())];
    note(QStringLiteral("take-off command %1").arg(a->text()));
    a->trigger();
}

// The device is unplugged, or the driver stops; later it comes back.
void RandomSession::tabletComesAndGoes()
{
    if (!fSim)
        return;
    if (!fTabletGone) {
        note(QStringLiteral("the tablet is unplugged"));
        if (auto name = simSymbol<decltype(&wtsim_set_device_name)>(fSim, "wtsim_set_device_name"))
            name("");
        if (chance(0.5)) {
            if (auto changed = simSymbol<decltype(&wtsim_info_changed)>(fSim, "wtsim_info_changed"))
                changed();
        } else if (auto down = simSymbol<decltype(&wtsim_shutdown)>(fSim, "wtsim_shutdown"))
            down();
        fTabletGone = true;
        fHeld = 0;
        ++fCounts.tabletLosses;
    } else {
        note(QStringLiteral("the tablet is back"));
        if (auto reset = simSymbol<decltype(&wtsim_reset)>(fSim, "wtsim_reset"))
            reset();
        if (auto changed = simSymbol<decltype(&wtsim_info_changed)>(fSim, "wtsim_info_changed"))
            changed();
        fTabletGone = false;
    }
}

// Save, Save As or an autosave falling due, as often as a killed run needs.
void RandomSession::saveNow()
{
    TMainMenus& m = fWindow->Menus();
    const int r = pick(3);
    if (r == 0 && m.actProjSave->isEnabled()) {
        note(QStringLiteral("menu Save"));
        ++fCounts.saves;
        m.actProjSave->trigger();
    } else if (r == 1 && m.actProjSaveAs->isEnabled()) {
        note(QStringLiteral("menu Save As"));
        ++fCounts.saves;
        m.actProjSaveAs->trigger();
    } else if (QTimer* t = fWindow->timAutoSave()) {
        note(QStringLiteral("autosave falls due"));
        ++fCounts.saves;
        t->start(1);
    }
}

// A project damaged since the user last had it open, in Recent Projects.
void RandomSession::hostileToRecent()
{
    if (fHostile.isEmpty() || !fWindow->MRUFileList())
        return;
    const QString path = fHostile[pick(fHostile.size())];
    note(QStringLiteral("recent projects gain %1").arg(path));
    fWindow->MRUFileList()->InsertItem(0, path);
}
