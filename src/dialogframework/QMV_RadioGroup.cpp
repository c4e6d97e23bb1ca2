/*
 * Makes one speed button per line of text and turns clicks into index changes. New lines reuse the
 * existing buttons when the count is unchanged; otherwise all are deleted and built again. A click
 * goes through the inherited index setter, after which the buttons are matched to the index that
 * results. During a hold, enabled states are read from and written to a stored list, which is
 * applied on release.
 */
#include "dialogframework/QMV_RadioGroup.h"

#include "platform/ui/GuardedCall.h"

TQMVRadioGroup::TQMVRadioGroup(QWidget* parent) : TQMVRGPanel(parent) {}

TQMVRadioGroup::~TQMVRadioGroup()
{
    FreeButtons();
}

void TQMVRadioGroup::FreeButtons()
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deletes at once rather than later, so that old buttons are not counted when the new ones are
    // laid out. Any other direct child widget goes too.
    for (QWidget* w : children)
        delete w;
}

void TQMVRadioGroup::SetItems(const QStringList& lines)
{
    fItems = lines;
    ItemsChanged();
}

void TQMVRadioGroup::ItemsChanged()
{
    // Relabelling keeps the widgets, and with them their enabled states and focus.
    if (fItems.size() == Buttons().size() && !fItems.isEmpty())
        Relabel();
    else
        RebuildButtons();
}

void TQMVRadioGroup::SetFlat(bool value)
{
    if (value == fFlat)
        return;
    fFlat = value;
    Relabel();
}

void TQMVRadioGroup::SetAllowAllUp(bool value)
{
    if (value == fAllowAllUp)
        return;
    fAllowAllUp = value;
    Relabel();
}

void TQMVRadioGroup::Loaded()
{
    RebuildButtons();
}

void TQMVRadioGroup::RebuildButtons()
{
    FreeButtons();
    if (fItems.isEmpty())
        return;
    for (int i = 0; i < fItems.size(); ++i) {
        auto* b = new TQMVSpeedButton(this);
        b->setText(fItems[i]);
        b->Tag = i;
        b->SetFlat(fFlat);
        b->setFont(font());
        b->SetDown(i == fItemIndex);
        // Qt sends clicked for user clicks but not for setChecked, so SetDown cannot lead back
        // into ButtonClick.
        connect(b, &QToolButton::clicked, this, [this, b] { ButtonClick(b); });
        // A child added to a parent that is already visible stays hidden until shown.
        b->show();
    }
    LayoutButtons();
}

void TQMVRadioGroup::Relabel()
{
    const QList<TQMVSpeedButton*> buttons = Buttons();
    for (int i = 0; i < buttons.size() && i < fItems.size(); ++i) {
        buttons[i]->setText(fItems[i]);
        buttons[i]->SetFlat(fFlat);
    }
}

void TQMVRadioGroup::ButtonClick(TQMVSpeedButton* button)
{
    // A checkable button toggles on every click; the group decides which
    // button is down, so a click on the down button without all-up mode
    // leaves it down.
    // A failing handler is shown; the buttons still show the index it left.
    const bool nowDown = button->Down();
    // With all-up allowed, clicking the down button of index 2 toggles it up and the index becomes
    // -1. Without it, the index stays 2 and the setter returns early, leaving the loop below to
    // press the button down again.
    gv::guardedCall([&] { SetItemIndex(nowDown || !fAllowAllUp ? button->Tag : -1); });
    for (TQMVSpeedButton* b : Buttons())
        b->SetDown(b->Tag == fItemIndex);
    gv::guardedCall([&] { OnClick(this); });
}

bool TQMVRadioGroup::getButtonEnabled(int Index) const
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (Index < 0 || Index >= children.size())
        return true;
    // Answers with the pending state during a hold; children beyond the stored list answer for
    // themselves.
    if (fHeldEnabled && Index < static_cast<int>(fHeldEnabled->size()))
        return (*fHeldEnabled)[Index];
    return children[Index]->isEnabled();
}

void TQMVRadioGroup::setButtonEnabled(int Index, bool Value)
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (Index < 0 || Index >= children.size())
        return;
    if (fHeldEnabled && Index < static_cast<int>(fHeldEnabled->size()))
        (*fHeldEnabled)[Index] = Value;
    else
        children[Index]->setEnabled(Value);
}

void TQMVRadioGroup::holdButtonStates()
{
    // Holds do not nest: a second one keeps the first list, and one release ends both.
    if (fHeldEnabled)
        return;
    std::vector<bool> states;
    for (const QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        states.push_back(w->isEnabled());
    fHeldEnabled = std::move(states);
}

void TQMVRadioGroup::releaseButtonStates()
{
    if (!fHeldEnabled)
        return;
    const std::vector<bool> states = std::move(*fHeldEnabled);
    // Must be empty before the loop, or setButtonEnabled would write to the held list instead of
    // the buttons. States whose button has since gone are ignored there.
    fHeldEnabled.reset();
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        setButtonEnabled(i, states[i]);
}
