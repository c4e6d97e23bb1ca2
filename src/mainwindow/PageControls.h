#pragma once

// Small set-up helpers the task pages share.

#include "dialogframework/QMV_RadioGroup.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/ui/DBGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPalette>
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

// Sets an edit's text as setText does, but leaves an edit that already shows
// the text as the program put it there (cursor at its end, nothing selected,
// nothing to undo): a reopened project sets most texts to what they are.
inline void showText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text && edit->cursorPosition() == text.size() && !edit->hasSelectedText() &&
        !edit->isUndoAvailable() && !edit->isRedoAvailable() && !edit->isModified())
        return;
    edit->setText(text);
}

// A value out of range or no value at all in red, otherwise in the widget's
// own colour: a palette colour, which costs far less to change than a style
// sheet at every open.
inline void markWarning(QWidget* widget, QPalette::ColorRole role, bool warn)
{
    if (widget->testAttribute(Qt::WA_SetPalette) == warn)
        return;
    if (!warn) {
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(role, QColor(0xff, 0x00, 0x00));
    widget->setPalette(palette);
}

// Binds a grid to a table, with the table's leading columns locked.
inline void bindGrid(gv::DBGrid* grid, TQMVwwMemTable& table)
{
    grid->setDataSet(&table);
    grid->setLockedColumns(table.LockCols());
}
