#pragma once

// What a user cannot read whole in a file dialog's detail list.

#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QtTest>

#include <algorithm>

// The heads of the detail list's columns that are cut short, hidden or
// pushed out of the list (the name column may be elided); "no list" when
// the folder shows no file.
inline QStringList cutFileColumns(QFileDialog* dlg)
{
    auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }))
        return {QStringLiteral("no list")};
    QStringList cut;
    // The dialog may still be fitting itself to the folder it has read.
    const bool fits = QTest::qWaitFor([&] {
        cut.clear();
        QHeaderView* head = list->header();
        for (int c = 0; c < head->count(); ++c) {
            int widest = head->sectionSizeHint(c);
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex i = list->model()->index(row, c, list->rootIndex());
                QStyleOptionViewItem option;
                option.initFrom(list);
                widest = std::max(widest, list->itemDelegateForIndex(i)->sizeHint(option, i).width());
            }
            const bool whole = head->sectionSize(c) >= widest;
            const bool inside = head->sectionViewportPosition(c) + head->sectionSize(c) <= list->viewport()->width();
            if (head->isSectionHidden(c) || (c > 0 && !whole) || !inside)
                cut << list->model()->headerData(c, Qt::Horizontal).toString();
        }
        return cut.isEmpty();
    }, 2000);
    return fits ? QStringList() : cut;
}
