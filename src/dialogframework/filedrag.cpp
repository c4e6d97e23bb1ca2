/*
 * Lets a widget take files dropped on it by filtering its events, without subclassing it. Drag
 * enter, drag move and drop all ask AcceptableFiles, so the feedback during the drag matches what
 * the drop will do. An accepted list fills the name lists, then OnDrop is raised, and FRefused
 * decides afterwards whether the drop is reported as taken.
 */
#include "dialogframework/filedrag.h"

#include "platform/ui/GuardedCall.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// A full stop in a folder's name or the leading one of a hidden file's
// name starts no extension.
QString lastSuffix(const QString& fileName)
{
    // "photo.JPG" gives "JPG", "a.tar.gz" gives "gz" and ".profile" gives an empty string.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

} // namespace

TFileDrag::TFileDrag(QObject* owner) : QObject(owner)
{
    // An owner that is no widget leaves FWindow null, and enabling drops then only sets the flag.
    FWindow = qobject_cast<QWidget*>(owner);
    if (FWindow)
        FWindow->installEventFilter(this);
    SetEnableDrop(false);
}

// The window is left alone: it may be the one destroying this component,
// and without the filter it refuses every drop by itself.
TFileDrag::~TFileDrag() = default;

void TFileDrag::SetEnableDrop(bool value)
{
    FEnabled = value;
    if (FWindow)
        FWindow->setAcceptDrops(value);
}

QStringList TFileDrag::AcceptableFiles(const QMimeData* data) const
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        // An empty FAccepted lets everything through. Its entries must have no leading dot, as
        // lastSuffix returns none. In a mixed drag the files that do not match are left out and
        // the others still count.
        if (!FAccepted.isEmpty() && !FAccepted.contains(lastSuffix(QFileInfo(path).fileName()), Qt::CaseInsensitive))
            continue;
        files.append(path);
    }
    return files;
}

bool TFileDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FWindow || !FEnabled)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        if (AcceptableFiles(e->mimeData()).isEmpty())
            e->ignore();
        else
            e->acceptProposedAction();
        // Returning true keeps the event from the widget's own drag handlers.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList files = AcceptableFiles(e->mimeData());
        if (files.isEmpty()) {
            e->ignore();
            return true;
        }
        // Cleared before the handler runs, so a refusal of an earlier drop cannot carry over to
        // this one.
        FRefused = false;
        gv::guardedCall([&] { Drop(files); });
        if (FRefused)
            e->ignore();
        else
            e->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

// The three lists run in parallel: index i is the same file in each. They are replaced on each
// drop and complete before OnDrop is raised.
void TFileDrag::Drop(const QStringList& files)
{
    FNameWithPath.clear();
    FNameOnly.clear();
    FExtension.clear();
    FNumDropped = static_cast<std::int32_t>(files.size());
    for (const QString& path : files) {
        const QFileInfo info(path);
        FNameWithPath.append(QDir::toNativeSeparators(path));
        FNameOnly.append(info.fileName());
        FExtension.append(lastSuffix(info.fileName()));
    }
    OnDrop(this);
}
