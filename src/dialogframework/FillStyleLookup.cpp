/*
 * Paints fill-style swatches and runs the panel that shows one beside a lookup button. Colour and
 * pattern setters store their value and request a repaint, while border and bevel setters also
 * rerun LayoutButton, which places the button at the right edge and has CalcDisplayRect take the
 * space left of it. paintEvent then draws the frame first and the swatch into that rectangle. A
 * click on the button only emits OnLookup; the pattern changes when SetFillPattern is called.
 */
#include "dialogframework/FillStyleLookup.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>

void PaintFillSwatch(QPainter& canvas, const TRect& rect, std::int32_t fillStyle, TColor color)
{
    const QRect r(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The saved state keeps the switched-off antialiasing from leaking into the caller's later
    // drawing.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(r, Qt::white);
    // Style 1 matches neither branch, so the white ground is its whole swatch.
    if (fillStyle == 0)
        canvas.fillRect(r, MakeGPSolidBrush(color, false));
    else if (fillStyle != 1)
        canvas.fillRect(r, MakeGPHatchBrush(color, fillStyle, false));
    canvas.restore();
}

QPixmap FillStyleButtonGlyph()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The dots cover columns 2-3, 7-8 and 12-13 on rows 6 and 7.
    for (int x0 : {2, 7, 12})
        for (int y = 6; y <= 7; ++y)
            for (int x = x0; x <= x0 + 1; ++x)
                img.setPixel(x, y, qRgb(0, 0, 0));
    return QPixmap::fromImage(img);
}

TFillStyleDisplay::TFillStyleDisplay(QWidget* parent) : QFrame(parent)
{
    fButton = new QToolButton(this);
    fButton->setAccessibleName(QStringLiteral("Select Fill Pattern"));
    fButton->setAutoRaise(false);
    fButton->setText(QString());
    fButton->setIcon(FillStyleButtonGlyph());
    fButton->setIconSize(QSize(16, 16));
    fButton->setFocusPolicy(Qt::NoFocus);
    connect(fButton, &QToolButton::clicked, this, [this] { emit OnLookup(this); });
    setMinimumHeight(21);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(fBevelWidth);
    resize(121, 21);
    // Qt may hold back the resize event until the widget is shown, so the rectangles are computed
    // here too.
    LayoutButton();
}

TFillStyleDisplay::~TFillStyleDisplay() = default;

void TFillStyleDisplay::SetLineColor(TColor value)
{
    fLineColor = value;
    update();
}

void TFillStyleDisplay::SetFillPattern(std::int32_t value)
{
    fFillPattern = value;
    emit OnChange(this);
    update();
}

void TFillStyleDisplay::SetEnabled(bool value)
{
    fButton->setEnabled(value);
    setEnabled(value);
}

void TFillStyleDisplay::SetBorderWidth(int value)
{
    fBorderWidth = std::max(0, value);
    setContentsMargins(fBorderWidth, fBorderWidth, fBorderWidth, fBorderWidth);
    LayoutButton();
    update();
}

void TFillStyleDisplay::SetBevelWidth(int value)
{
    fBevelWidth = std::max(0, value);
    setFrameStyle(fBevelWidth > 0 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(fBevelWidth);
    LayoutButton();
    update();
}

void TFillStyleDisplay::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutButton();
}

void TFillStyleDisplay::LayoutButton()
{
    // At 121 x 21 with border 0 and bevel 1, e is 1 and h and w are 19, so the button starts at x
    // = 101 and the swatch rectangle becomes 2, 2, 100, 19.
    const int e = fBorderWidth + fBevelWidth;
    const int h = std::max(0, height() - 2 * e);
    const int w = std::min(h, 22);
    fButton->setGeometry(width() - w - e, (height() - h) / 2, w, h);
    CalcDisplayRect();
}

void TFillStyleDisplay::CalcDisplayRect()
{
    const int i = fBorderWidth + fBevelWidth + 1;
    fDisplayRect = TRect{i, i, fButton->x() - 1, height() - i};
}

void TFillStyleDisplay::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    PaintFillSwatch(p, fDisplayRect, fFillPattern, fLineColor);
}
