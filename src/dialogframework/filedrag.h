#pragma once

// Lets its owner window take files dropped on it from a file manager.
// After a drop the three lists hold one line per dropped file, in the
// order the files came, and OnDrop is raised once.

#include "platform/core/Event.h"

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

class TFileDrag : public QObject {
    Q_OBJECT

public:
    // An owner that is no widget can take no drops; EnableDrop is then
    // only stored.
    explicit TFileDrag(QObject* owner = nullptr);
    ~TFileDrag() override;

    const QStringList& NameWithPath() const { return FNameWithPath; }
    const QStringList& NameOnly() const { return FNameOnly; }
    // The last suffix of each name, without its full stop; empty when the
    // name has none.
    const QStringList& Extension() const { return FExtension; }
    std::int32_t FileCount() const { return FNumDropped; }

    bool EnableDrop() const { return FEnabled; }
    void SetEnableDrop(bool value);

    // Suffixes (without the full stop, any case) of the files taken; empty
    // takes every file. A drop holding none of them is refused.
    const QStringList& AcceptedExtensions() const { return FAccepted; }
    void SetAcceptedExtensions(const QStringList& extensions) { FAccepted = extensions; }

    // The local files of the drag data this component would take.
    QStringList AcceptableFiles(const QMimeData* data) const;

    gv::Event<QObject*> OnDrop;
    // Called from OnDrop: the owner does not take the files, and the file
    // manager is told the drop was not taken.
    void RefuseDrop() { FRefused = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drop(const QStringList& files);

    QStringList FNameWithPath;
    QStringList FNameOnly;
    QStringList FExtension;
    std::int32_t FNumDropped = 0;
    bool FEnabled = false;
    QWidget* FWindow = nullptr;
    QStringList FAccepted;
    bool FRefused = false;
};
