#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace gv {

namespace {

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
