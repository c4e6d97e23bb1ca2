/*
 * Paints the fill pattern of one field in the colour of another and lets the user ask for a
 * different pattern. A click, F4 or Alt+Down leads to AskForPicker, which only emits OnCustomDlg;
 * the receiver has to call RunPicker or SetFillPattern. A change in the colour dataset calls
 * showField, which sets the button's state and asks for a repaint. Painting reads both fields
 * anew, so no pattern or colour is kept here.
 */
#include "dialogframework/dbFillStyle.h"

#include "dialogframework/FillStyleLookup.h"
#include "dialogframework/dlg_FillStyle.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

TQMVwwDBFillStyleDisplay::TQMVwwDBFillStyleDisplay(QWidget* parent)
    : QFrame(parent), gv::DBFieldControl(this),
      fDataLinkColor([this](gv::DataChange, gv::Field*) { showField(); })
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(21);
    fButton = new QToolButton(this);
    fButton->setIcon(FillStyleButtonGlyph());
    fButton->setIconSize(QSize(16, 16));
    // A click on the button then leaves the keyboard focus where it was, and F4 and Alt+Down are
    // handled by the frame itself.
    fButton->setFocusPolicy(Qt::NoFocus);
    fButton->setAccessibleName(QStringLiteral("Select Fill Pattern"));
    connect(fButton, &QToolButton::clicked, this, [this] { AskForPicker(); });
    resize(121, 23);
    LayoutButton();
    showField();
}

TQMVwwDBFillStyleDisplay::~TQMVwwDBFillStyleDisplay() = default;

void TQMVwwDBFillStyleDisplay::SetDataSetColor(gv::Dataset* dataSet)
{
    if (dataSet == fDataLinkColor.dataSet())
        return;
    fDataLinkColor.setDataSet(dataSet);
    update();
}

void TQMVwwDBFillStyleDisplay::SetDataSourceColor(gv::DataSource* source)
{
    // Only the dataset the source has at this moment is taken. The source is not kept, so a
    // dataset given to it later has to be set here again.
    SetDataSetColor(source ? source->dataSet() : nullptr);
}

void TQMVwwDBFillStyleDisplay::SetDataFieldColor(std::string_view fieldName)
{
    fColorFieldName = std::string(fieldName);
    update();
}

gv::Field* TQMVwwDBFillStyleDisplay::ColorField() const
{
    gv::Dataset* ds = fDataLinkColor.dataSet();
    if (!ds || fColorFieldName.empty() || !ds->active())
        return nullptr;
    // The field is looked up by name at each call, so no field pointer is held while the dataset
    // is closed and reopened.
    return ds->findField(fColorFieldName);
}

std::int32_t TQMVwwDBFillStyleDisplay::FillPattern() const
{
    const gv::Field* f = field();
    if (!f || f->isNull())
        return 0;
    return f->asInteger();
}

void TQMVwwDBFillStyleDisplay::SetFillPattern(std::int32_t value)
{
    gv::Field* f = field();
    if (!f || f->asInteger() == value)
        return;
    // This comes after the test for an equal value, so choosing the pattern already stored raises
    // no message even when the record cannot be changed.
    if (!canModify()) {
        RefuseChange();
        return;
    }
    // Failures are shown to the user and leave the field as it was.
    if (write(gv::Value(value)))
        update();
}

TColor TQMVwwDBFillStyleDisplay::LineColor() const
{
    const gv::Field* c = ColorField();
    if (!c || c->isNull())
        return 255;
    return c->asInteger();
}

void TQMVwwDBFillStyleDisplay::SetShowButton(bool value)
{
    fShowButton = value;
    fButton->setVisible(value);
    LayoutButton();
    update();
}

QRect TQMVwwDBFillStyleDisplay::SwatchRect() const
{
    const QRect c = contentsRect().adjusted(2, 2, -2, -2);
    // QRect counts its right edge as inside: with the button at x 98 the swatch ends at 96 and
    // pixel 97 stays free for the focus line.
    const int right = fShowButton ? fButton->x() - 2 : c.right();
    return QRect(QPoint(c.left(), c.top()), QPoint(right, c.bottom()));
}

void TQMVwwDBFillStyleDisplay::showField()
{
    // A record that cannot take a new pattern offers no picker.
    fButton->setEnabled(canModify());
    update();
}

void TQMVwwDBFillStyleDisplay::RefuseChange()
{
    gv::showMessage(gv::userInterface(), gv::MsgIcon::Warning, "Fill Style",
                    "The fill style of this record cannot be changed.");
}

void TQMVwwDBFillStyleDisplay::AskForPicker()
{
    // Hiding the button turns off the keyboard way to the picker as well.
    if (!fShowButton)
        return;
    // The button is disabled then; the keyboard gets told why.
    if (!canModify()) {
        RefuseChange();
        return;
    }
    emit OnCustomDlg(this);
}

void TQMVwwDBFillStyleDisplay::RunPicker(const QString& iniFile, const QString& helpFile)
{
    TdlgFillStyle picker(this);
    picker.SetINIFile(iniFile);
    picker.setHelpFile(helpFile);
    picker.setHelpContext(840);
    picker.SetLineColor(LineColor());
    picker.SetFillPattern(FillPattern());
    // SetFillPattern tests again whether the record can be changed and skips an unchanged pattern;
    // any result but OK writes nothing.
    if (picker.exec() == mrOk)
        SetFillPattern(picker.FillPattern());
}

void TQMVwwDBFillStyleDisplay::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutButton();
}

void TQMVwwDBFillStyleDisplay::LayoutButton()
{
    const QRect c = contentsRect();
    // The button is square until the inner height passes 22, then only its height grows. The + 1
    // below puts it flush with the inclusive right edge: for right() 119 and w 19, x is 101 and
    // the last pixel 119.
    const int w = std::min(c.height(), 22);
    fButton->setGeometry(c.right() + 1 - w, c.top(), w, c.height());
}

void TQMVwwDBFillStyleDisplay::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect r = SwatchRect();
    // QRect's right() and bottom() are the last pixels inside, while these edges are passed as one
    // beyond them.
    const TRect tr{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (field()) {
        // A null colour reads as 0; with no colour field bound the swatch
        // shows in the default red.
        const gv::Field* c = ColorField();
        const TColor colour = c ? (c->isNull() ? 0 : c->asInteger()) : LineColor();
        PaintFillSwatch(p, tr, FillPattern(), colour);
    } else {
        PaintFillSwatch(p, tr, 0, 0);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // A one-pixel pen draws one pixel further right and down than the rectangle's size, so
        // moving only the left and top edges puts the line just outside the swatch on all four
        // sides.
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

void TQMVwwDBFillStyleDisplay::keyPressEvent(QKeyEvent* event)
{
    // The keyboard way to the picker, as a drop-down's Alt+Down.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        AskForPicker();
        return;
    }
    QFrame::keyPressEvent(event);
}
