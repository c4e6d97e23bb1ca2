#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace gv {

namespace {

// Once the folder is read, the dialog grows (as far as the screen allows)
// until Size, Type and Date show whole with room for the name beside them.
void fitColumns(QFileDialog& dlg, QTreeView& list)
{
    QHeaderView* head = list.header();
    const int nameRoom = list.fontMetrics().averageCharWidth() * 24;
    for (int round = 0; round < 3; ++round) {
        int columns = nameRoom;
        for (int c = 1; c < head->count(); ++c)
            if (!head->isSectionHidden(c))
                columns += head->sectionSize(c);
        const int shortfall = columns - list.viewport()->width();
        const QScreen* screen = dlg.screen();
        const int widest = screen ? screen->availableGeometry().width() : dlg.width() + shortfall;
        if (shortfall <= 0 || dlg.width() >= widest)
            return;
        dlg.resize(std::min(dlg.width() + shortfall, widest), dlg.height());
        if (QLayout* layout = dlg.layout())
            layout->activate();
    }
}

// The detail list shows Size, Type and Date whole; the name takes the rest.
void showEveryColumn(QFileDialog& dlg)
{
    dlg.resize(dlg.sizeHint().expandedTo(QSize(760, 460)));
    auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* head = list->header();
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(60);
    head->setSectionResizeMode(QHeaderView::ResizeToContents);
    head->setSectionResizeMode(0, QHeaderView::Stretch);
    // After the list has taken the folder's rows in, and again whenever a
    // column widens for what it has learned since (a file's type comes late).
    const auto fitLater = [&dlg, list] { QTimer::singleShot(0, &dlg, [&dlg, list] { fitColumns(dlg, *list); }); };
    if (auto* files = dlg.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dlg, fitLater);
    QObject::connect(head, &QHeaderView::sectionResized, &dlg, [fitLater](int column, int before, int after) {
        if (column > 0 && after > before)
            fitLater();
    });
}

} // namespace

std::optional<ChosenFile> chooseFile(QWidget* parent, const FileChoice& choice, bool save)
{
    QFileDialog dlg(parent, choice.title);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.filters.isEmpty())
        dlg.setNameFilter(choice.filters);
    if (!choice.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(choice.defaultSuffix);
    if (!choice.directory.isEmpty())
        dlg.setDirectory(choice.directory);
    if (!choice.fileName.isEmpty()) {
        const QFileInfo fi(choice.fileName);
        if (!fi.path().isEmpty() && fi.path() != QLatin1String("."))
            dlg.setDirectory(fi.path());
        dlg.selectFile(fi.fileName());
    }
    showEveryColumn(dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return ChosenFile{dlg.selectedFiles().first(), dlg.selectedNameFilter()};
}

} // namespace gv
