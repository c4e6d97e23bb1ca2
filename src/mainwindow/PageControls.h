#pragma once

// Small set-up helpers the task pages share.

#include "dialogframework/QMV_RadioGroup.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QStringList>
#include <QToolButton>

#include <utility>

// Fills a radio group, picks its item and names it for screen readers; the
// group's change event calls onChange.
template <class F>
void setupRadioGroup(TQMVRadioGroup* group, const QStringList& items, int index, const QString& name, F&& onChange)
{
    group->SetItems(items);
    group->SetItemIndex(index);
    group->setAccessibleName(name);
    group->OnChange = [f = std::forward<F>(onChange)](QObject*) { f(); };
}

// Sets a choice without running its change handler.
inline void setQuietly(TQMVRadioGroup* group, int index)
{
    const auto change = std::exchange(group->OnChange, nullptr);
    group->SetItemIndex(index);
    group->OnChange = change;
}

// A one-button toggle that may be up: down means ItemIndex 0.
template <class F>
void setupToggle(TQMVRadioGroup* group, const QString& caption, bool down, F&& onChange)
{
    group->SetAllowAllUp(true);
    setupRadioGroup(group, QStringList{caption}, down ? 0 : -1, caption, std::forward<F>(onChange));
}

// The button runs the action and mirrors its caption and enabled state.
inline void showAction(QToolButton* button, QAction* action)
{
    if (action)
        button->setDefaultAction(action);
}

// Binds a grid to a table, with the table's leading columns locked.
inline void bindGrid(gv::DBGrid* grid, TQMVwwMemTable& table)
{
    grid->setDataSet(&table);
    grid->setLockedColumns(table.LockCols());
}
