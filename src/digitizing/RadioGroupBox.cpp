/*
 * Uses the item index as the button's id in an exclusive group, so the checked id is the item
 * index. User picks and program changes arrive through the same toggled signal, and fSetting holds
 * back the program's.
 */
#include "digitizing/RadioGroupBox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>

RadioGroupBox::RadioGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), fGroup(new QButtonGroup(this)), fGrid(new QGridLayout(this))
{
    // Toggled, not clicked: a screen reader's toggle is a pick too.
    connect(fGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A pick also switches the old button off; testing for on leaves one signal per pick.
        if (on && !fSetting)
            emit clicked(id);
    });
}

void RadioGroupBox::setItems(const QStringList& items, int columns)
{
    for (QAbstractButton* b : fGroup->buttons()) {
        fGroup->removeButton(b);
        delete b;
    }
    columns = std::max(columns, 1);
    // Rounds up and fills column by column: 5 items in 2 columns give 3 rows, and item 3 starts
    // the second column.
    const int perColumn = static_cast<int>((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        fGroup->addButton(b, i);
        fGrid->addWidget(b, i % std::max(perColumn, 1), i / std::max(perColumn, 1));
    }
}

int RadioGroupBox::count() const { return static_cast<int>(fGroup->buttons().size()); }

int RadioGroupBox::itemIndex() const { return fGroup->checkedId(); }

void RadioGroupBox::setItemIndex(int index)
{
    const QScopedValueRollback setting(fSetting, true); // the program's choice, not the user's
    if (QAbstractButton* b = fGroup->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot show "none" directly.
    fGroup->setExclusive(false);
    for (QAbstractButton* b : fGroup->buttons())
        b->setChecked(false);
    fGroup->setExclusive(true);
}
