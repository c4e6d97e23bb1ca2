/*
 * Draws a grid of fill patterns, turns a click in it into a fill style number and shows that style
 * in a larger preview. The palette widget paints and forwards mouse positions; the dialog keeps
 * the last position, works out the cell and maps it through FillStyleOfCell. SetFillPattern stores
 * the result and repaints the preview, which reads style and colour back from the dialog. Painting
 * and hit testing each compute the cell size by the same integer division, so the two must change
 * together.
 */
#include "dialogframework/dlg_FillStyle.h"

#include "dialogframework/FillStyleLookup.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// 8 by 7 makes 56 cells for 54 styles, so cells 54 and 55, the end of the last row, carry none.
constexpr int PaletteColumns = 8;
constexpr int PaletteRows = 7;

} // namespace

TFillStylePalette::TFillStylePalette(TdlgFillStyle* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    // Qt does not erase the background of such a widget, so paintEvent has to cover its whole area
    // itself, which the white fill does before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFillStylePalette::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    const int cw = W / PaletteColumns;
    const int ch = H / PaletteRows;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillRect(rect(), Qt::white);
    // Besides leaving nothing to draw, a zero cell size would keep the grid loops below from ever
    // advancing.
    if (cw <= 0 || ch <= 0)
        return;
    auto cellRect = [&](int n) {
        // The inset of one pixel on each side leaves room for the grid lines. With cells of 52 by
        // 49, cell 10 is column 2, row 1, and fills 50 by 47 pixels from (105, 50).
        return QRect((n % PaletteColumns) * cw + 1, (n / PaletteColumns) * ch + 1, cw - 2, ch - 2);
    };
    // Cell 0 stays white: no fill.
    for (int n = 1; n <= 52; ++n)
        g.fillRect(cellRect(n), MakeGPHatchBrush(0, TdlgFillStyle::FillStyleOfCell(n), false));
    g.fillRect(cellRect(53), Qt::black);
    // The two unused cells merge with the panel beside them.
    g.fillRect(QRect(6 * cw, 6 * ch, 2 * cw, ch), owner_->Panel1->palette().color(QPalette::Window));

    g.setPen(QPen(Qt::black, 1));
    for (int y = ch; y < H; y += ch)
        g.drawLine(0, y, W, y);
    // The line between the two unused cells, at 7 * cw, stops above the last row so that they look
    // like one blank area.
    for (int x = cw; x < W; x += cw)
        g.drawLine(x, x == 7 * cw ? H - ch : H, x, 0);
}

void TFillStylePalette::mouseMoveEvent(QMouseEvent* event)
{
    owner_->PaletteMove(event->position().toPoint().x(), event->position().toPoint().y());
    QWidget::mouseMoveEvent(event);
}

void TFillStylePalette::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A click without a move before it still selects where it lands.
    owner_->PaletteMove(event->position().toPoint().x(), event->position().toPoint().y());
    owner_->PaletteClick();
}

TFillStylePreview::TFillStylePreview(TdlgFillStyle* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setObjectName(QStringLiteral("PaintBox2"));
}

void TFillStylePreview::paintEvent(QPaintEvent*)
{
    const std::int32_t fp = owner_->FillPattern();
    if (fp < 0 || fp > 53)
        return;
    QPainter g(this);
    PaintFillSwatch(g, TRect{0, 0, width(), height()}, fp, owner_->LineColor());
}

TdlgFillStyle::TdlgFillStyle(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlgFillStyle"));
    setWindowTitle(QStringLiteral("Select Fill Pattern"));
    resize(534, 363);

    PaintBox1 = new TFillStylePalette(this, this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(116);
    Panel1->setFrameStyle(QFrame::NoFrame);

    btnOK->setParent(Panel1);
    btnOK->setGeometry(8, 8, btnOK->width(), btnOK->height());
    btnCancel->setParent(Panel1);
    btnCancel->setGeometry(8, btnOK->y() + btnOK->height() + 8, btnCancel->width(), btnCancel->height());
    btnOK->setDefault(true);
    btnCancel->setDefault(false);
    setTabOrder(btnOK, btnCancel);

    Label1 = new QLabel(QStringLiteral("Selected:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(10, 132);
    Label1->adjustSize();

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setLineWidth(1);
    Panel2->setGeometry(10, 157, 95, 183);
    // Installed only once Panel2 exists, because the filter resizes Panel2 on each resize of
    // Panel1.
    Panel1->installEventFilter(this);
    PaintBox2 = new TFillStylePreview(this, Panel2);
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(1, 1, 1, 1);
    p2->addWidget(PaintBox2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* part = new QLabel(StatusBar1);
        part->setFixedWidth(200);
        StatusBar1->addWidget(part);
    }

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // The palette takes all spare width, as Panel1 is fixed at 116. At 534 by 363 it gets 418 by
    // 344, hence cells of 52 by 49 with 2 pixels left over on the right and 1 below.
    top->addWidget(PaintBox1, 1);
    top->addWidget(Panel1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(top, 1);
    outer->addWidget(StatusBar1);

    // The preview needs its panel's height for the buttons and label above.
    setMinimumSize(300, 300);

    PosSaver->setIniSection(QStringLiteral("Fill Style Dialog"));
    PosSaver->UsePlacement = false;
    PosSaver->DefaultWidth = 414;
    PosSaver->DefaultHeight = 308;
}

// A Panel1 height of 344 gives 344 - 157 - 4 = 183, the height set in the constructor; the floor
// of 20 keeps the preview from vanishing in a very low panel. The event is still passed on, so the
// base class sees it too.
bool TdlgFillStyle::eventFilter(QObject* watched, QEvent* event)
{
    // The preview panel ends just above the panel's bottom edge, whatever
    // the dialog's height, instead of running under the status bar.
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Panel2->setGeometry(10, 157, 95, std::max(20, Panel1->height() - 157 - 4));
    return TdlgBase::eventFilter(watched, event);
}

void TdlgFillStyle::SetLineColor(TColor value)
{
    fLineColor = value;
    PaintBox2->update();
}

void TdlgFillStyle::SetFillPattern(std::int32_t value)
{
    fFillPattern = value;
    PaintBox2->update();
}

// Styles 1 and 0 sit at the two ends of the grid and the rest shift by one between them, so cell
// 10 gives style 11 and each style from 0 to 53 has exactly one cell.
std::int32_t TdlgFillStyle::FillStyleOfCell(int cell)
{
    if (cell == 0)
        return 1;
    if (cell == 53)
        return 0;
    if (cell >= 1 && cell <= 52)
        return cell + 1;
    return -1;
}

void TdlgFillStyle::PaletteMove(int x, int y)
{
    fMouseX = x;
    fMouseY = y;
}

void TdlgFillStyle::PaletteClick()
{
    const int cw = PaintBox1->width() / PaletteColumns;
    const int ch = PaintBox1->height() / PaletteRows;
    // Negative positions are refused before dividing, since integer division rounds towards zero
    // and would turn -3 / 52 into column 0.
    if (cw <= 0 || ch <= 0 || fMouseX < 0 || fMouseY < 0)
        return;
    const int col = fMouseX / cw;
    const int row = fMouseY / ch;
    // The right and bottom slack of a size not divisible by 8 or 7 is no cell.
    if (col >= PaletteColumns || row >= PaletteRows)
        return;
    // For 52 by 49 cells, a click at (110, 60) is column 2, row 1, so cell 10 and style 11. Cells
    // 54 and 55 pass the range check above but give -1, which leaves the selection as it was.
    const std::int32_t fs = FillStyleOfCell(row * PaletteColumns + col);
    if (fs >= 0)
        SetFillPattern(fs);
}
