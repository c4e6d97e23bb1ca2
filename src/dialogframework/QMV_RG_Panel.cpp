/*
 * Shares the space inside a bevelled frame among its child widgets and keeps the speed buttons in
 * step with a current index. The bevel and border setters lay the buttons out again, because the
 * inset comes from those values. An index change announces the new value, stores it, updates the
 * buttons and their colours, and then reports the change. While loading is on, the index still
 * changes but neither event is raised.
 */
#include "dialogframework/QMV_RG_Panel.h"

#include "platform/ui/ButtonAccessibility.h"
#include "platform/ui/GuardedCall.h"

#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

TQMVSpeedButton::TQMVSpeedButton(QWidget* parent) : QToolButton(parent)
{
    gv::installButtonAccessibility();
    // The down state is the checked state, and Qt ignores setChecked on a button that is not
    // checkable.
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button can be reached with the Tab key, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void TQMVSpeedButton::SetFontColor(const QColor& color)
{
    // Starting from the parent's palette rather than the button's own drops any colour set
    // earlier, which is how an invalid colour resets the caption.
    QPalette p = parentWidget() ? parentWidget()->palette() : QPalette();
    if (color.isValid()) {
        p.setColor(QPalette::ButtonText, color);
        p.setColor(QPalette::WindowText, color);
    }
    setPalette(p);
}

// ---------------------------------------------------------------- TQMVRGPanel_Base

TQMVRGPanel_Base::TQMVRGPanel_Base(QWidget* parent) : QFrame(parent)
{
    resize(185, 41);
}

void TQMVRGPanel_Base::SetVertical(bool value)
{
    if (value == fVertical)
        return;
    fVertical = value;
    LayoutButtons();
}

void TQMVRGPanel_Base::SetBevelInner(TBevelCut value) { fBevelInner = value; LayoutButtons(); update(); }
void TQMVRGPanel_Base::SetBevelOuter(TBevelCut value) { fBevelOuter = value; LayoutButtons(); update(); }
void TQMVRGPanel_Base::SetBevelWidth(int value) { fBevelWidth = qMax(1, value); LayoutButtons(); update(); }
void TQMVRGPanel_Base::SetBorderStyle(TBorderStyle value) { fBorderStyle = value; LayoutButtons(); update(); }
void TQMVRGPanel_Base::SetBorderWidth(int value) { fBorderWidth = qMax(0, value); LayoutButtons(); update(); }

int TQMVRGPanel_Base::Inset() const
{
    // The enum values serve as multipliers of the bevel width. With a lowered inner bevel, a
    // raised outer one, bevel width 2 and a single border of 3, the inset is (1 + 2) * 2 + 3 = 9.
    // paintEvent shrinks its rectangle by the same amounts, so the two must change together.
    int m = (static_cast<int>(fBevelInner) + static_cast<int>(fBevelOuter)) * fBevelWidth;
    if (fBorderStyle == bsSingle)
        m += fBorderWidth;
    return m;
}

void TQMVRGPanel_Base::EndLoading()
{
    // Cleared first, so that an index change made from Loaded raises its events. The flag does not
    // count: one call ends loading however often it was begun.
    fLoading = false;
    Loaded();
}

QList<TQMVSpeedButton*> TQMVRGPanel_Base::Buttons() const
{
    return findChildren<TQMVSpeedButton*>(Qt::FindDirectChildrenOnly);
}

void TQMVRGPanel_Base::updateFontColors()
{
    if (!fChangeFontColor)
        return;
    for (TQMVSpeedButton* b : Buttons())
        b->SetFontColor(b->Down() ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void TQMVRGPanel_Base::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutButtons();
    gv::guardedCall([&] { OnResize(this); });
}

void TQMVRGPanel_Base::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    QRect r = rect();
    if (fBorderStyle == bsSingle && fBorderWidth > 0) {
        qDrawPlainRect(&g, r, palette().color(QPalette::WindowText), fBorderWidth);
        r.adjust(fBorderWidth, fBorderWidth, -fBorderWidth, -fBorderWidth);
    }
    // The outer bevel, then the inner one; a space bevel is left blank.
    for (TBevelCut cut : {fBevelOuter, fBevelInner}) {
        if (cut == bvNone)
            continue;
        // A raised bevel takes twice the bevel width and a space bevel three times, though the
        // drawn edge is one bevel width thick.
        const int w = fBevelWidth * static_cast<int>(cut);
        if (cut == bvLowered || cut == bvRaised)
            qDrawShadePanel(&g, r, palette(), cut == bvLowered, fBevelWidth);
        r.adjust(w, w, -w, -w);
    }
}

// ---------------------------------------------------------------- TQMVRGPanel

TQMVRGPanel::TQMVRGPanel(QWidget* parent) : TQMVRGPanel_Base(parent) {}

TQMVRGPanel::~TQMVRGPanel() = default;

void TQMVRGPanel::LayoutButtons()
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Every direct child widget gets a cell, but just the speed buttons are moved into theirs. At
    // width 185 with inset 2, three children share 181 pixels: cells of 60, 60 and 61, starting at
    // 2, 62 and 122.
    const int n = static_cast<int>(children.size());
    if (n == 0)
        return;
    const int m = Inset();
    const int d = (fVertical ? height() : width()) - 2 * m;
    const int cell = d / n;
    for (int i = 0; i < n; ++i) {
        auto* b = qobject_cast<TQMVSpeedButton*>(children[i]);
        if (!b)
            continue;
        // The last cell takes what the division leaves over.
        const int size = i == n - 1 ? d - cell * (n - 1) : cell;
        if (fVertical)
            b->setGeometry(m, m + cell * i, width() - 2 * m, size);
        else
            b->setGeometry(m + cell * i, m, size, height() - 2 * m);
    }
}

void TQMVRGPanel::SetItemIndexImpl(std::int32_t value)
{
    if (value == fItemIndex)
        return;
    // Comes before the assignment, so an exception leaving a handler keeps the old index and
    // buttons.
    if (!fLoading)
        OnChanging(value, this);
    fItemIndex = value;
    // A value that matches no Tag, such as -1, leaves all buttons up.
    for (TQMVSpeedButton* b : Buttons())
        b->SetDown(b->Tag == value);
    // Must follow the loop above, since the colours are chosen from the down states.
    updateFontColors();
    if (!fLoading)
        OnChange(this);
}
