/*
 * Draws a cross-section sketch of a trench and runs the form that edits its definition. The
 * engine's Draw whitens the canvas and hands over to one routine per trench type, which scales the
 * stored sizes to the canvas and sets fDrawn once it has drawn. The panel binds its editors by
 * name to fields of its source's dataset, and record changes, a newly chosen type and focus moves
 * end in ChangeType or DrawTrench. Leaving the pipe, side bedding or width editor first brings
 * those three values back into agreement. Controls get their places in PositionControls, which
 * must run again whenever width, border, columns or the dimension caption change.
 */
#include "drawing/QMVTrenchDefPanel.h"

#include "drawing/QMVFloodFill.h"
#include "drawing/QMVPanZoom.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Lengths beyond this many pixels are off any canvas; clipping to it keeps
// the sums of a few of them inside int whatever a record holds.
constexpr double FarOff = 1 << 24;

// Toward zero, clipped to +-FarOff (NaN gives 0).
int Trunc(double v)
{
    // NaN has to be caught before the clamp: every comparison with it is false, so std::clamp
    // would hand it through, and converting NaN to int is undefined.
    if (std::isnan(v))
        return 0;
    // Infinities are clipped as well, so a ratio with a zero divisor still yields a usable int:
    // +infinity gives 16777216, while -7.9 simply gives -7.
    return static_cast<int>(std::clamp(std::trunc(v), -FarOff, FarOff));
}

const QColor SketchGrey(0x80, 0x80, 0x80);
const QColor PipeRed(128, 0, 0);
const QColor SoilOchre(170, 128, 5);
// Pattern codes for gv::hatchBrush: the first hatches the bedding, the second the flooded soil
// area.
constexpr int ForwardDiagonal = 2;
constexpr int BackwardDiagonal = 3;

// Flat caps end a line at its given points rather than half a pen width beyond them, and miter
// joins keep the polyline corners sharp.
QPen SketchPen(const QColor& colour)
{
    QPen pen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

} // namespace

// ---------------------------------------------------------------- sketch

double TQMVTrenchDrawEngine::RunInRiseUnits() const
{
    // Brings the run into the unit of the rise so that the two can be divided: a stored run of 2
    // becomes 2000 for code 0, 2 for code 1 and 24 for any other code.
    switch (fRiseUnits) {
    case 0: return fWallRun * 1000.0;
    case 1: return fWallRun;
    default: return fWallRun * 12.0;
    }
}

// Without a usable canvas nothing is touched, fDrawn included. Otherwise fDrawn is false on return
// if the type is unknown or its sizes cannot be drawn, and the canvas is then plain white.
void TQMVTrenchDrawEngine::Draw()
{
    if (!fCanvas || fCanvas->isNull())
        return;
    fDrawn = false;
    QPoint floodSeed;
    bool flood = false;
    {
        // The painter lives only in this block, so it has finished with the canvas before the
        // flood fill works on the same surface. Antialiasing is off to keep line pixels in the
        // pure pen colours, without blended edges.
        QPainter g(fCanvas);
        g.setRenderHint(QPainter::Antialiasing, false);
        g.fillRect(QRect(0, 0, fCanvasWidth, fCanvasHeight), Qt::white);
        g.setBrush(Qt::NoBrush);
        g.setPen(SketchPen(Qt::black));
        switch (fTrenchType) {
        case 0: DrawVBottom(g); break;
        case 1: DrawFlatBottom(g); break;
        case 2: flood = DrawPipe(g, floodSeed); break;
        default: break;
        }
    }
    if (flood)
        gv::floodFillSurface(*fCanvas, floodSeed, gv::hatchBrush(BackwardDiagonal, SoilOchre));
}

// Draws two equal slopes meeting at the bottom, in true proportion and as large as a 5% margin
// allows. Both rise and run must be positive, because each serves as a divisor, directly or
// through grade.
void TQMVTrenchDrawEngine::DrawVBottom(QPainter& g)
{
    const double run = RunInRiseUnits();
    if (!(fWallRise > 0) || !(run > 0))
        return;
    const int W = fCanvasWidth;
    const int H = fCanvasHeight;
    const int mx = RoundClipped(0.05 * W);
    const int my = RoundClipped(0.05 * H);
    const int w = W - 2 * mx;
    const int h = H - 2 * my;
    const double grade = fWallRise / run;
    // First tries the full width, where each side spans w / 2. On a 200 by 100 canvas, w is 180
    // and h is 90, so a grade of 0.5 gives v = 45 and u = 90.
    int v = Trunc(w * grade / 2);
    int u = 0;
    // Too steep for the height, so the height decides instead: with the same canvas and a grade of
    // 2, v would be 180, hence v becomes 90 and u becomes 45.
    if (h < v) {
        u = Trunc(h / grade);
        v = h;
    } else {
        u = w / 2;
    }
    // Centres the figure vertically: its top lies v above the apex, so the space over and under it
    // is equal. For v = 45 and H = 100 the apex is at 72 and the top at 27.
    const QPoint apex(W / 2, (v + H) / 2);
    g.drawLine(apex, QPoint(apex.x() - u, apex.y() - v));
    g.drawLine(apex, QPoint(apex.x() + u, apex.y() - v));
    fDrawn = true;
}

// Only the wall slope is to scale here. The trench width just has to be positive; the floor is
// drawn between fixed shares of the canvas width.
void TQMVTrenchDrawEngine::DrawFlatBottom(QPainter& g)
{
    const double run = RunInRiseUnits();
    if (!(fWallRise > 0) || !(run > 0) || !(fWidth > 0))
        return;
    const int W = fCanvasWidth;
    const int H = fCanvasHeight;
    const int s = RoundClipped(0.3 * W);
    const int mx = RoundClipped(0.05 * W);
    const double c = run / fWallRise;
    int hx = 0;
    int vy = 0;
    // The longer leg of the slope gets the full s, so neither leg exceeds 30% of the canvas width.
    // With s = 60, a run of twice the rise gives hx = 60 and vy = 30; a run of half the rise gives
    // 30 and 60.
    if (c > 1) {
        hx = s;
        vy = Trunc(s / c);
    } else {
        hx = Trunc(s * c);
        vy = s;
    }
    const int yb = (H + vy) / 2;
    const int xl = s + mx;
    const QPoint groundLeft(xl - hx, yb - vy);
    const QPoint groundRight(W - xl + hx, yb - vy);
    g.setPen(SketchPen(SketchGrey));
    // The grey ground runs from the margin to the top of the wall. Its length is s - hx, so it
    // shrinks to nothing when the slope takes the full s.
    g.drawLine(QPoint(mx, yb - vy), groundLeft);
    g.setPen(SketchPen(Qt::black));
    const QPoint walls[] = {groundLeft, QPoint(xl, yb), QPoint(W - xl, yb), groundRight};
    g.drawPolyline(walls, 4);
    g.setPen(SketchPen(SketchGrey));
    g.drawLine(groundRight, QPoint(W - mx, yb - vy));
    fDrawn = true;
}

// Draws bedding, pipe, walls and ground line from one scale c, in pixels per size unit. It returns
// true with floodSeed set if it drew, and false with floodSeed untouched if the width is not
// positive.
bool TQMVTrenchDrawEngine::DrawPipe(QPainter& g, QPoint& floodSeed)
{
    if (!(fWidth > 0))
        return false;
    const int W = fCanvasWidth;
    const int H = fCanvasHeight;
    const int my = RoundClipped(0.05 * H);
    const int yb = H - my;
    int s = RoundClipped(0.3 * W);
    double c = s / fWidth;
    // Captures c by reference, so a second call after c has changed gives the height at the new
    // scale. Without a maximum wall height it falls back on a share of the canvas width.
    auto wallHeight = [&] { return fWallMax > 0 ? Trunc(c * fWallMax) : RoundClipped(0.9 * W); };
    int d = wallHeight();
    // The width sets the scale first; if the wall then takes over 75% of the height, the height
    // sets it. On a 200 by 200 canvas, width 3 and wall 10 give c = 20 and d = 200, which exceeds
    // 150, so c becomes 15, s 45 and d 150.
    if (d > Trunc(0.75 * H)) {
        if (fWallMax > 0) {
            c = 0.75 * H / fWallMax;
            s = Trunc(c * fWidth);
            d = wallHeight();
        } else {
            // No wall height to scale from: the default wall is cut to fit.
            d = Trunc(0.75 * H);
        }
    }
    const int w = Trunc(fWidth * c);
    int bh = Trunc(c * fBedBottom);
    // With side bedding the hatch surrounds the pipe and covers it; without, it is only the layer
    // beneath. At c = 20, bottom 0.5, pipe 1 and top 0.5 give 10 + 30 = 40 pixels.
    if (fBedSide > 0)
        bh += Trunc(c * (fPipeDia + fBedTop));
    const int p = Trunc(c * fPipeDia);
    const int bb = Trunc(c * fBedBottom);

    int hs = 0;
    int vs = 0;
    // Splits s as in DrawFlatBottom, with r the run over the rise. A zero rise makes r infinite,
    // which leads to vs = 0, a level line, rather than a failure.
    if (fWallRun > 0) {
        const double r = RunInRiseUnits() / fWallRise;
        if (r > 1) {
            hs = s;
            vs = Trunc(s / r);
        } else {
            hs = Trunc(s * r);
            vs = s;
        }
    }
    const int cx = W / 2;
    const int hw = w / 2;

    g.setPen(SketchPen(SketchGrey));
    g.setBrush(gv::hatchBrush(ForwardDiagonal, SketchGrey));
    g.setBrushOrigin(0, 0);
    g.drawRect(QRect(QPoint(cx - hw, yb - bh), QPoint(cx + hw, yb)));

    // Drawn after the bedding so that the white fill clears the hatch inside the pipe. The pipe
    // rests on the bottom layer, bb above the floor; a diameter under one pixel is left out.
    if (p > 0) {
        g.setBrush(Qt::white);
        g.setPen(SketchPen(PipeRed));
        g.drawEllipse(QRect(QPoint(cx - p / 2, yb - (p + bb)), QPoint(cx + p / 2, yb - bb)));
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(SketchPen(Qt::black));
    const QPoint walls[] = {QPoint(cx - hw, yb - d), QPoint(cx - hw, yb), QPoint(cx + hw, yb), QPoint(cx + hw, yb - d)};
    g.drawPolyline(walls, 4);

    // With a run, the slopes start at the tops of the vertical walls and the ground line joins
    // their outer ends. Without one, the ground line closes the walls directly.
    if (fWallRun > 0) {
        g.drawLine(QPoint(cx - hw, yb - d), QPoint(cx - hw - hs, yb - d - vs));
        g.drawLine(QPoint(cx + hw, yb - d), QPoint(cx + hw + hs, yb - d - vs));
        g.setPen(SketchPen(SoilOchre));
        g.drawLine(QPoint(cx + hw + hs, yb - d - vs), QPoint(cx - hw - hs, yb - d - vs));
    } else {
        g.setPen(SketchPen(SoilOchre));
        g.drawLine(QPoint(cx + hw, yb - d), QPoint(cx - hw, yb - d));
    }
    floodSeed = QPoint(cx, yb - d - 10);
    fDrawn = true;
    return true;
}

// ---------------------------------------------------------------- panel

TQMVTrenchDefPanel::TQMVTrenchDefPanel(QWidget* parent) : QScrollArea(parent), fContent(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // PositionControls sizes fContent itself, so the scroll area must not stretch it. setWidget
    // passes ownership of fContent to the scroll area, and the editors, being its children, go
    // with it.
    setWidgetResizable(false);
    setWidget(fContent);
    QWidget* c = fContent;

    fDBEName = new gv::DBEdit(c);
    fcmbLineColor = new gv::DBColorCombo(c);
    fcmbLineColor->setMaxVisibleItems(8);
    fSELineWidth = new gv::DBSpinEdit(c);
    fSELineWidth->setRange(1, 8);
    fSELineWidth->setSingleStep(1);
    fSELineWidth->setDecimals(0);
    fcmbLineStyle = new TQMVwwDBComboBox(c);
    fcmbLineStyle->setMaxVisibleItems(8);
    fcmbLineStyle->SetMapList(true);
    fcmbLineStyle->SetImageOffset(LineStyleImageOffset);
    fcmbLineStyle->SetItems(LineStyleItems());
    fRGTrenchType = new gv::DBRadioGroup(QStringLiteral("Trench Type"), c);
    fRGTrenchType->setItems({QStringLiteral("V Bottom Drain"), QStringLiteral("Flat Bottom Drain"),
                             QStringLiteral("Pipe/Conduit Trench")});
    fRGTrenchType->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    fCBLined = new gv::DBCheckBox(QStringLiteral("Lined"), c);
    fDBELiningDepth = new gv::DBEdit(c);
    fDBEPipeDiameter = new gv::DBEdit(c);
    fDBEBottomBed = new gv::DBEdit(c);
    fDBESideBed = new gv::DBEdit(c);
    fDBETopBed = new gv::DBEdit(c);
    fDBEWidth = new gv::DBEdit(c);
    fDBEMaxVert = new gv::DBEdit(c);
    fDBESlopeRise = new gv::DBEdit(c);
    fDBESlopeRun = new gv::DBEdit(c);
    fMemNotes = new gv::DBMemo(c);

    // Labels come after the editors because each one takes its editor as buddy, which LabelOf
    // later searches by. The dimensions label stands alone and has no buddy.
    fLBLName = MakeLabel(QStringLiteral("Name:"), fDBEName);
    fLBLLineColor = MakeLabel(QStringLiteral("Line Color:"), fcmbLineColor);
    fLBLLineWidth = MakeLabel(QStringLiteral("Line Width:"), fSELineWidth);
    fLBLLineStyle = MakeLabel(QStringLiteral("Line Style:"), fcmbLineStyle);
    fLBLDimensions = new QLabel(c);
    fLBLLiningDepth = MakeLabel(QStringLiteral("Lining Depth:"), fDBELiningDepth);
    fLBLPipeDiameter = MakeLabel(QStringLiteral("Pipe Diameter:"), fDBEPipeDiameter);
    fLBLBottomBed = MakeLabel(QStringLiteral("Bedding Depth:"), fDBEBottomBed);
    fLBLSideBed = MakeLabel(QStringLiteral("Side Bedding:"), fDBESideBed);
    fLBLTopBed = MakeLabel(QStringLiteral("Top Bedding:"), fDBETopBed);
    fLBLWidth = MakeLabel(QStringLiteral("Trench Width:"), fDBEWidth);
    fLBLMaxVert = MakeLabel(QStringLiteral("Max. Vertical Wall:"), fDBEMaxVert);
    fLBLSlopeRise = MakeLabel(QStringLiteral("Sloped Wall Rise:"), fDBESlopeRise);
    fLBLSlopeRun = MakeLabel(QStringLiteral("Sloped Wall Run:"), fDBESlopeRun);
    fLBLNotes = MakeLabel(QStringLiteral("Notes:"), fMemNotes);

    // Ties an editor to its dataset field and to the code stored when focus enters it; text marks
    // the editors whose loss of focus calls DrawTrench.
    struct Binding {
        QWidget* editor;
        const char* field;
        TQMVTrenchDefEdit which;
        bool text;
    };
    const Binding bindings[] = {
        {fRGTrenchType, "Trench_Type", qmv_te_Name, false},
        {fDBEName, "Trench_Name", qmv_te_LineColor, true},
        {fcmbLineColor, "LineColor", qmv_te_LineWidth, false},
        {fSELineWidth, "LineWidth", qmv_te_LineStyle, false},
        {fcmbLineStyle, "LineStyle", qmv_te_TrenchType, false},
        {fDBESlopeRise, "Slope_Wall_Rise", qmv_te_SlopeRise, true},
        {fDBESlopeRun, "Slope_Wall_Run", qmv_te_SlopeRun, true},
        {fDBEWidth, "Width", qmv_te_Width, true},
        {fDBEMaxVert, "Max_Vert_Wall", qmv_te_MaxVert, true},
        {fDBEPipeDiameter, "Pipe_Diameter", qmv_te_PipeDiameter, true},
        {fCBLined, "Lined", qmv_te_Lined, false},
        {fDBEBottomBed, "Bottom_Bed", qmv_te_BottomBed, true},
        {fDBESideBed, "Side_Bed", qmv_te_SideBed, true},
        {fDBELiningDepth, "Lining_Depth", qmv_te_LiningDepth, true},
        {fDBETopBed, "Top_Bed", qmv_te_TopBed, true},
        {fMemNotes, "Note", qmv_te_Notes, true},
    };
    // The order of the array is also the tab order, so moving an entry changes keyboard
    // navigation. Each editor must be a gv::DBFieldControl, or the reference cast throws
    // std::bad_cast.
    QWidget* previous = nullptr;
    for (const Binding& b : bindings) {
        dynamic_cast<gv::DBFieldControl&>(*b.editor).setDataField(b.field);
        Track(b.editor, b.which, b.text);
        if (previous)
            setTabOrder(previous, b.editor);
        previous = b.editor;
    }

    connect(fRGTrenchType, &gv::DBRadioGroup::itemChosen, this, [this] { ChangeType(); });
    connect(fCBLined, &QCheckBox::clicked, this, [this] { LinedClicked(); });
    // Handles the editor being left before the one being entered, so adjusted widths are written
    // before the second DrawTrench. Watching the application also covers focus that goes to or
    // comes from outside the panel.
    fFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus may sit in an inner widget of an editor, so the walk goes up through the parents
        // to the first one tagged by Track. It ends at the panel, or at null for a widget
        // elsewhere.
        for (QWidget* w = old; w && w != this; w = w->parentWidget()) {
            const QVariant leave = w->property("gvTrenchLeave");
            if (!leave.isValid())
                continue;
            // Leaving for another part of the same editor is no leaving.
            if (now && (now == w || w->isAncestorOf(now)))
                break;
            if (leave.toBool()) {
                if (w == fDBEPipeDiameter || w == fDBESideBed)
                    PipeOrSideBedLeft();
                else if (w == fDBEWidth)
                    WidthLeft();
                DrawTrench();
            }
            break;
        }
        for (QWidget* w = now; w && w != this; w = w->parentWidget()) {
            const QVariant which = w->property("gvTrenchEdit");
            if (!which.isValid())
                continue;
            // Focus moving within the same editor is not a new entry, so fTrenchDefEdit and the
            // sketch are left alone.
            if (old && (old == w || w->isAncestorOf(old)))
                break;
            fTrenchDefEdit = static_cast<TQMVTrenchDefEdit>(which.toInt());
            DrawTrench();
            break;
        }
    });

    ChangeType();
    PositionControls();
}

// The editor's accessible name is the caption without its colon, so the buddy must already exist
// and may not be null.
QLabel* TQMVTrenchDefPanel::MakeLabel(const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, fContent);
    l->setBuddy(buddy);
    buddy->setAccessibleName(QString(caption).remove(QLatin1Char(':')));
    l->adjustSize();
    return l;
}

// The two properties are what the focus handler looks for; an editor without them is passed over
// as if it were an inner part of its parent.
void TQMVTrenchDefPanel::Track(QWidget* editor, TQMVTrenchDefEdit which, bool textEditor)
{
    editor->setProperty("gvTrenchEdit", static_cast<int>(which));
    editor->setProperty("gvTrenchLeave", textEditor);
}

// Finds a label through its buddy link, which only MakeLabel sets, and returns null for an editor
// without one.
QLabel* TQMVTrenchDefPanel::LabelOf(const QWidget* editor) const
{
    for (QLabel* l : fContent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == editor)
            return l;
    return nullptr;
}

TQMVTrenchDefPanel::~TQMVTrenchDefPanel()
{
    // The editors go after this part of the panel, moving the focus as they go.
    disconnect(fFocusWatch);
}

// A null source is accepted and detaches the editors and the link. The link is created once and
// then only pointed at the new dataset, so repeated calls do not pile up callbacks.
void TQMVTrenchDefPanel::setDataSource(gv::DataSource* source)
{
    fDataSource = source;
    for (QWidget* w : fContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* control = dynamic_cast<gv::DBFieldControl*>(w))
            control->setDataSource(source);
    if (!fLink) {
        fLink = std::make_unique<gv::DatasetLink>([this](gv::DataChange change, gv::Field*) {
            if (change == gv::DataChange::Scroll || change == gv::DataChange::DataSet ||
                change == gv::DataChange::Record)
                ChangeType();
        });
    }
    fLink->setDataSet(source ? source->dataSet() : nullptr);
    // Run directly so that visibility and sketch are brought up to date without relying on a
    // notification from the link.
    ChangeType();
}

void TQMVTrenchDefPanel::setImageList(const TQMVImageList* list)
{
    fImageList = list;
    fcmbLineStyle->SetImageList(list);
}

void TQMVTrenchDefPanel::setDimensionCaption(const QString& text)
{
    // Every open sets the units' captions; the panel is laid out only when they change.
    fDimensionCaption = text;
    if (fLBLDimensions->text() == text)
        return;
    fLBLDimensions->setText(text);
    fLBLDimensions->adjustSize();
    // The height of this label feeds the row spacing and the start of the rows below, so a new
    // text needs a full layout.
    PositionControls();
}

void TQMVTrenchDefPanel::setExceptionCaption(const QString& text)
{
    // The text goes in before the colon, and any separating space must come with it: " (ft)" gives
    // "Sloped Wall Run (ft):".
    const QString caption = QStringLiteral("Sloped Wall Run") + text + QLatin1Char(':');
    fExceptionCaption = text;
    if (fLBLSlopeRun->text() == caption)
        return;
    fLBLSlopeRun->setText(caption);
    fLBLSlopeRun->adjustSize();
}

void TQMVTrenchDefPanel::setColumns(std::int32_t columns)
{
    fColumns = columns;
    // The radio group is given at least one column; the layout only asks whether fColumns is 2 or
    // more, so the raw value can be kept.
    fRGTrenchType->setColumns(std::max(1, columns));
    PositionControls();
}

void TQMVTrenchDefPanel::setBorderWidth(std::int32_t width)
{
    fBorderWidth = width;
    PositionControls();
}

std::int32_t TQMVTrenchDefPanel::TrenchType() const
{
    // A negative index, with no item chosen, counts as type 0, the V bottom.
    return std::max(0, fRGTrenchType->itemIndex());
}

void TQMVTrenchDefPanel::setTrenchType(std::int32_t type)
{
    fRGTrenchType->setItemIndex(type);
}

// Gives null without a source, a dataset or an open dataset, so callers must check the result
// before use.
gv::Field* TQMVTrenchDefPanel::FieldOf(const char* name) const
{
    gv::Dataset* ds = fDataSource ? fDataSource->dataSet() : nullptr;
    if (!ds || !ds->active())
        return nullptr;
    return ds->findField(name);
}

// A field that cannot be reached reads as 0, which the calculations treat like a size not entered.
double TQMVTrenchDefPanel::FloatOf(const char* name) const
{
    const gv::Field* f = FieldOf(name);
    return f ? f->asFloat() : 0.0;
}

// Returns false without writing if the field cannot be reached or the dataset has no record to
// hold the value.
bool TQMVTrenchDefPanel::WriteFloat(const char* name, double value)
{
    gv::Field* f = FieldOf(name);
    if (!f || f->dataSet().isEmpty())
        return false;
    return gv::setFieldFromUser(*f, gv::Value(value));
}

double TQMVTrenchDefPanel::SlopeWallRise() const
{
    return FloatOf("Slope_Wall_Rise");
}

double TQMVTrenchDefPanel::SlopeWallRun() const
{
    return FloatOf("Slope_Wall_Run");
}

// Matches the visible editors to the chosen type, then calls DrawTrench. Visibility alone changes,
// never position, because PositionControls reserves a place for hidden rows too.
void TQMVTrenchDefPanel::ChangeType()
{
    const std::int32_t type = TrenchType();
    const bool pipe = type == 2;
    for (QWidget* w : {static_cast<QWidget*>(fDBEPipeDiameter), static_cast<QWidget*>(fDBESideBed),
                       static_cast<QWidget*>(fDBETopBed), static_cast<QWidget*>(fDBEMaxVert)})
        w->setVisible(pipe);
    fDBEWidth->setVisible(type == 1 || type == 2);
    fCBLined->setVisible(false);
    fDBELiningDepth->setVisible(!fCBLined->isHidden() && fCBLined->isChecked());
    fDBEBottomBed->setVisible(pipe || !fDBELiningDepth->isHidden());
    fLBLBottomBed->setText(pipe ? QStringLiteral("Bottom Bedding:") : QStringLiteral("Bedding Depth:"));
    fLBLBottomBed->adjustSize();
    // A screen reader is told of every name set, the same or not.
    if (const QString name = fLBLBottomBed->text().remove(QLatin1Char(':')); fDBEBottomBed->accessibleName() != name)
        fDBEBottomBed->setAccessibleName(name);
    // isHidden tells what was set on the editor itself, while isVisible is also false as long as
    // the panel is not on screen; with that, labels set up in the constructor would stay hidden.
    // Each editor listed needs a label from MakeLabel, since LabelOf is null otherwise.
    for (QWidget* e : {static_cast<QWidget*>(fDBEPipeDiameter), static_cast<QWidget*>(fDBEBottomBed),
                       static_cast<QWidget*>(fDBESideBed), static_cast<QWidget*>(fDBETopBed),
                       static_cast<QWidget*>(fDBEWidth), static_cast<QWidget*>(fDBEMaxVert),
                       static_cast<QWidget*>(fDBELiningDepth)})
        LabelOf(e)->setVisible(!e->isHidden());
    DrawTrench();
}

void TQMVTrenchDefPanel::LinedClicked()
{
    const bool lined = fCBLined->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(fDBELiningDepth), static_cast<QWidget*>(fLBLLiningDepth),
                       static_cast<QWidget*>(fDBEBottomBed), static_cast<QWidget*>(fLBLBottomBed)})
        w->setVisible(lined);
    DrawTrench();
}

bool TQMVTrenchDefPanel::CheckTrenchDef()
{
    // A value still being typed counts.
    if (gv::Dataset* ds = fDataSource ? fDataSource->dataSet() : nullptr)
        gv::flushPendingEdits(*ds);
    // A rise without a run is refused, as with rise 1 and run 0. Both at 0 pass, meaning no sloped
    // wall, and so does a run without a rise.
    if (SlopeWallRise() != 0.0 && SlopeWallRun() == 0.0) {
        gv::showMessage(gv::userInterface(), gv::MsgIcon::Error, "",
                        "Slope Wall Run can not be 0 if Slope Wall Rise is not 0", gv::MsgButton::Ok);
        return false;
    }
    return true;
}

// Here pipe and side bedding lead and the width follows. Side 0.5 and pipe 1 set the width to 2.
// Without side bedding the width only grows: pipe 3 raises a width of 2 to 3, but pipe 1 leaves
// it.
void TQMVTrenchDefPanel::PipeOrSideBedLeft()
{
    const double side = FloatOf("Side_Bed");
    const double pipe = FloatOf("Pipe_Diameter");
    if (side > 0) {
        WriteFloat("Width", 2 * side + pipe);
    } else if (pipe > FloatOf("Width")) {
        WriteFloat("Width", pipe);
    }
    DrawTrench();
}

// The reverse of PipeOrSideBedLeft: the width leads and the other two are fitted into it. The type
// is checked because the width editor also serves the flat bottom, which has no pipe.
void TQMVTrenchDefPanel::WidthLeft()
{
    if (TrenchType() != 2)
        return;
    const double width = FloatOf("Width");
    double side = FloatOf("Side_Bed");
    double pipe = FloatOf("Pipe_Diameter");
    // Too narrow: the bedding gives way first, then the pipe. Pipe 3 with side 1 in width 4 leaves
    // side 0.5; in width 2 the side would be -0.5, so it becomes 0 and the pipe shrinks to 2.
    if (2 * side + pipe > width) {
        side = (width - pipe) / 2;
        if (side < 0) {
            side = 0;
            pipe = width;
        }
    }
    // Existing side bedding spreads to fill a wider trench: width 6, pipe 3 and side 1 give side
    // 1.5. A side of 0 stays 0, so none is introduced.
    if (2 * side + pipe < width && side > 0)
        side = (width - pipe) / 2;
    WriteFloat("Side_Bed", side);
    WriteFloat("Pipe_Diameter", pipe);
    DrawTrench();
}

void TQMVTrenchDefPanel::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the scroll area has dealt with the new size before the
    // controls are laid out.
    QScrollArea::resizeEvent(event);
    PositionControls();
}

void TQMVTrenchDefPanel::PositionControls()
{
    // Resizing fContent can show or hide the scroll bar, which resizes the viewport and calls
    // resizeEvent again; the flag stops that nested call from starting a second layout.
    if (fPositioning)
        return;
    fPositioning = true;
    const int B = fBorderWidth;
    const bool scrollBar = verticalScrollBar()->isVisible();
    const int panelWidth = width();
    // F is the full editor width, with more held back when the scroll bar shows. For a panel 300
    // wide and border 8 it is 268 without the bar and 236 with it, and never under 40.
    const int F = std::max(40, scrollBar ? panelWidth - 2 * B - 48 : panelWidth - 2 * B - 16);
    const int X2 = scrollBar ? (panelWidth - 32) / 2 : panelWidth / 2;
    const bool two = fColumns >= 2;
    // In two columns an editor stops short of X2: with the same numbers and no scroll bar, X2 is
    // 150 and E is 122, so the left editors span 24 to 146 and the right ones begin at 166.
    const int E = two ? std::max(40, X2 - (3 * B) / 2 - 16) : F;
    // Every layout takes the view back to the top.
    verticalScrollBar()->setValue(0);

    auto place = [](QWidget* w, int x, int y, int width) {
        w->setGeometry(x, y, width, w->sizeHint().height());
    };
    auto placeLabel = [](QLabel* l, int x, int y) {
        l->adjustSize();
        l->move(x, y);
    };
    // QRect::bottom is the last row inside the rectangle, so adding 2 leaves one free pixel
    // between label and editor. The label must be placed first, as the editor's position comes
    // from it.
    auto under = [&](QWidget* editor, QLabel* label) { place(editor, label->x() + 16, label->geometry().bottom() + 2, E); };

    placeLabel(fLBLName, B, B);
    place(fDBEName, B + 16, fLBLName->geometry().bottom() + 2, F);
    placeLabel(fLBLLineColor, B, fDBEName->geometry().bottom() + 8);
    under(fcmbLineColor, fLBLLineColor);
    if (two)
        placeLabel(fLBLLineWidth, X2, fLBLLineColor->y());
    else
        placeLabel(fLBLLineWidth, B, fcmbLineColor->geometry().bottom() + 8);
    under(fSELineWidth, fLBLLineWidth);
    placeLabel(fLBLLineStyle, B, fSELineWidth->geometry().bottom() + 8);
    under(fcmbLineStyle, fLBLLineStyle);
    fRGTrenchType->setGeometry(B, fcmbLineStyle->geometry().bottom() + 8, F + 16, two ? 65 : 95);
    placeLabel(fLBLDimensions, B, fRGTrenchType->geometry().bottom() + 15);

    // Height of one row, label plus editor plus gap: 16 and 24 pixels give 50. The dimensions
    // label stands for the height of the other labels, and T is the top of the first row.
    const int P = fLBLDimensions->height() + fDBESlopeRise->sizeHint().height() + 10;
    const int T = fLBLDimensions->geometry().bottom() + 8;
    placeLabel(fLBLSlopeRise, B, T);
    placeLabel(fLBLSlopeRun, B, T + P);
    placeLabel(fLBLWidth, B, T + 2 * P);
    placeLabel(fLBLMaxVert, B, T + 3 * P);
    if (two) {
        placeLabel(fLBLPipeDiameter, X2, T);
        placeLabel(fLBLBottomBed, X2, T + P);
        placeLabel(fLBLSideBed, X2, T + 2 * P);
        // Lining depth and side bedding share one slot, in both column layouts.
        placeLabel(fLBLLiningDepth, X2, T + 2 * P);
        placeLabel(fLBLTopBed, X2, T + 3 * P);
        placeLabel(fLBLNotes, B, T + 4 * P);
    } else {
        placeLabel(fLBLPipeDiameter, B, T + 4 * P);
        placeLabel(fLBLBottomBed, B, T + 5 * P);
        placeLabel(fLBLSideBed, B, T + 6 * P);
        placeLabel(fLBLLiningDepth, B, T + 6 * P);
        placeLabel(fLBLTopBed, B, T + 7 * P);
        placeLabel(fLBLNotes, B, T + 8 * P);
    }
    for (auto [editor, label] : {std::pair<QWidget*, QLabel*>{fDBESlopeRise, fLBLSlopeRise},
                                 {fDBESlopeRun, fLBLSlopeRun},
                                 {fDBEWidth, fLBLWidth},
                                 {fDBEMaxVert, fLBLMaxVert},
                                 {fDBEPipeDiameter, fLBLPipeDiameter},
                                 {fDBEBottomBed, fLBLBottomBed},
                                 {fDBESideBed, fLBLSideBed},
                                 {fDBELiningDepth, fLBLLiningDepth},
                                 {fDBETopBed, fLBLTopBed}})
        under(editor, label);
    fCBLined->setGeometry(fDBEPipeDiameter->x(), fDBEPipeDiameter->y(), 97, fCBLined->sizeHint().height());
    fMemNotes->setGeometry(fDBEName->x(), fLBLNotes->geometry().bottom() + 2, F, 150);

    // The height ends one border below the notes, the lowest control; the added 1 turns the last
    // row into a height. The flag is released only after this resize, which may bring on the
    // nested call.
    fContent->resize(std::max(1, viewport()->width()), fMemNotes->geometry().bottom() + 1 + B);
    fPositioning = false;
}
