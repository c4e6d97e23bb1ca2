// The plan painters: each object of the document's visits drawn in its own
// style through the plan view's engine, and the review display.

#include "frmEarth_Main.h"

#include "dialogs/def_values_dirt.h"
#include "document/TQMVMemTable_Dirt.h"
#include "drawing/QMVPanZoom.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/ui/UiServices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <vector>

namespace {
// LabelEach compares with this value exactly, so a vertex holding it is drawn without a label,
// while any other number, zero and negatives included, is printed.
constexpr double NoElevation = -99999.0;
// The index in the take-off combo box that shows the review display instead of one object kind.
// CreateReviewPanel uses the same 10 as its property page number, so the two must change together.
constexpr int ReviewKind = 10;
} // namespace

namespace {
// Calls restore on leaving the block, whichever return is taken, but only when saved is true. It
// holds the engine by reference, so it must stay a local of the paint that uses the engine.
struct PaintScope {
    PaintScope(TQMVDirtDrawEngine& engine, bool saved, std::function<void()> restore)
        : e(engine), saved(saved), restore(std::move(restore))
    {
    }
    ~PaintScope()
    {
        if (saved)
            restore();
    }
    TQMVDirtDrawEngine& e;
    bool saved;
    std::function<void()> restore;
};
} // namespace

// When page 10 is absent or its layout is not a box layout, no panel is made and fReviewPanel
// stays null, so users of ReviewPanel() must allow for that.
void TfrmEarthMain::CreateReviewPanel()
{
    QWidget* page = TakeoffPage()->propertyContent(10);
    auto* layout = page ? qobject_cast<QBoxLayout*>(page->layout()) : nullptr;
    if (!layout)
        return;
    // Each change repaints the plan once, a button's change of many boxes too.
    fReviewPanel = new TReviewPanel(fReview, [this] { InvalidatePlan(); });
    // Index 1 puts the panel after the layout's first item. Being inserted in the page's layout
    // also makes the page its parent, which then deletes it.
    layout->insertWidget(1, fReviewPanel);
}

// Ties the document's object events to the painters of this window. The Scan calls in DrawKind and
// DrawReview name no painter, so an event left unbound here would leave its kind undrawn.
void TfrmEarthMain::BindDrawEvents()
{
    // The stored handler captures the window and the painter by value, not the event reference, so
    // it stays valid after bind returns. It does keep a bare pointer to the window, which must
    // outlive the binding.
    const auto bind = [this](TObjectChangeEvent& e, void (TfrmEarthMain::*painter)(
                                                        std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t,
                                                        TZRPointStyle, std::int32_t, pElevationArray, bool,
                                                        pXYRealArray, std::int32_t, bool, void*)) {
        e = [this, painter](std::int32_t no, std::int32_t type, TColor color, std::int32_t width,
                            std::int32_t lineStyle, TZRPointStyle pointStyle, std::int32_t fill,
                            pElevationArray elev, bool proposed, pXYRealArray pts, std::int32_t count,
                            bool negative, void* sender) {
            (this->*painter)(no, type, color, width, lineStyle, pointStyle, fill, elev, proposed, pts, count,
                             negative, sender);
        };
    };
    bind(dmDirt->OnAreaEvent(), &TfrmEarthMain::DrawArea);
    bind(dmDirt->OnBoringEvent(), &TfrmEarthMain::DrawBoring);
    bind(dmDirt->OnContourEvent(), &TfrmEarthMain::DrawContour);
    bind(dmDirt->OnDesignLineEvent(), &TfrmEarthMain::DrawDesignLine);
    bind(dmDirt->OnLengthEvent(), &TfrmEarthMain::DrawLength);
    bind(dmDirt->OnPointEvent(), &TfrmEarthMain::DrawPoint);
    bind(dmDirt->OnRegionEvent(), &TfrmEarthMain::DrawRegion);
    bind(dmDirt->OnTrenchEvent(), &TfrmEarthMain::DrawTrench);
}

void TfrmEarthMain::PaintPlan()
{
    if (rgTask()->ItemIndex() != tpTakeoff)
        return;
    pzPlan->SaveParameters();
    // The painters change colour, width and styles as they go. This scope puts the saved
    // parameters back on the early return for the review as well as at the end.
    PaintScope restore(*pzPlan->DrawEngine(), true, [this] { pzPlan->RestoreParameters(); });
    pzPlan->Clear();
    // Emptied together with the plan: boxes left from the last paint would count as taken, and the
    // same labels would be refused this time.
    fLabelBoxes.Clear();
    const int kind = TakeoffPage()->cmbTakeoff()->currentIndex();
    if (kind == ReviewKind) {
        DrawReviewView();
        return;
    }
    const bool sizeChosen = CalculationsPage()->rgGridSize()->ItemIndex() != -1;
    // The flag is set before the message is queued, so further paints that come before the box
    // opens do not queue a second one.
    if (GridSizeTic() == 0 && sizeChosen && !fGridMessageShown) {
        fGridMessageShown = true;
        // Not from inside the paint: the box would paint the plan again.
        QTimer::singleShot(0, this, [] {
            gv::MessageBoxRequest box;
            box.icon = gv::MsgIcon::Error;
            box.title = "Invalid grid size selection";
            box.text = "Grid size can not be zero.";
            gv::userInterface().messageBox(box);
        });
    }
    // The grid goes down before the objects, so that they are drawn over it.
    if (PlanShowsGrid())
        pzPlan->DrawGrid(RoundClipped(GridSizeTic()));
    DrawKind(kind);
}

bool TfrmEarthMain::PlanShowsGrid()
{
    if (!Menus().mnuViewTakeoffGrid->isChecked() || !(GridSizeTic() > 0))
        return false;
    // In the review the panel's own tick decides, and no choice in the grid size group is asked
    // for. For the other kinds an index of -1, no size chosen, hides the grid even when
    // GridSizeTic() is positive.
    if (TakeoffPage()->cmbTakeoff()->currentIndex() == ReviewKind)
        return fReview.Grid;
    return CalculationsPage()->rgGridSize()->ItemIndex() != -1;
}

// Turns the kind into document scans, whose events come back to the painters. Kind 5, for example,
// scans the boundaries through DrawRegion and then the areas through DrawArea. A kind without a
// case, such as -1 or 9, shows the boundaries alone.
void TfrmEarthMain::DrawKind(int kind)
{
    TdmDirt& d = *dmDirt;
    // The project boundaries as outlines under every other kind.
    if (kind != 0)
        d.ScanRegion(0, true, true, true);
    // These flags come from positions in the radio groups, so reordering the items changes what is
    // scanned. With nothing selected, index -1, all three are false.
    const bool proposed = TakeoffPage()->rgProposed()->ItemIndex() == 1;
    const bool both = TakeoffPage()->rgView()->ItemIndex() == 1;
    const bool include = TakeoffPage()->rgIncludeExclude()->ItemIndex() == 0;
    // While ticked, this check replaces the scan of the chosen kind; the boundaries scanned above
    // remain.
    if (Menus().mnuCheckingPointsinArea && Menus().mnuCheckingPointsinArea->isChecked()) {
        d.ShowArea();
        d.ScanPoint(proposed, both);
        return;
    }
    switch (kind) {
    case 0:
    case 1:
    case 2: d.ScanRegion(kind, include, both, false); break;
    case 3: d.ScanContour(proposed, both); break;
    case 4: d.ScanPoint(proposed, both); break;
    case 5: d.ScanArea(proposed, both); break;
    case 6: d.ScanTrench(); break;
    case 7: d.ScanDesignLine(proposed, both); break;
    case 8: d.ScanBoringLogs(proposed, both); break;
    default: break;
    }
}

void TfrmEarthMain::DrawReviewView()
{
    if (Menus().mnuViewTakeoffGrid->isChecked() && GridSizeTic() > 0) {
        const THeaderInfo& h = *dmDirt->HeaderInfo();
        // Set before the grid is drawn, and also when the review's own grid tick is off, since
        // only the View menu's tick and the size are tested here.
        pzPlan->SetGridOrigin(
            TQMVRealPoint{GridSizing().ModGrid(h.GridOffsetX), GridSizing().ModGrid(h.GridOffsetY)});
        if (PlanShowsGrid())
            pzPlan->DrawGrid(RoundClipped(GridSizeTic()));
    }
    DrawReview(fReview);
    pzPlan->RestoreParameters();
}

// The order of the scans is the stacking order: boundaries, topsoil, existing objects, proposed
// objects, trenches. Labels go the other way: the first one printed keeps its place, so an
// existing elevation wins over a proposed one at the same spot.
void TfrmEarthMain::DrawReview(const TReviewDisplay& r)
{
    TdmDirt& d = *dmDirt;
    if (r.Boundaries)
        d.ScanRegion(0, false, true, true);
    if (r.TopsoilStrip)
        d.ScanRegion(1, false, true, false);
    if (r.TopsoilRespread)
        d.ScanRegion(2, false, true, false);
    // The false passed second, the "both" flag of DrawKind, keeps each pass to its own side, so
    // existing and proposed objects follow their separate ticks.
    for (const bool proposed : {false, true}) {
        if (proposed ? r.PrContours : r.ExContours)
            d.ScanContour(proposed, false);
        if (proposed ? r.PrPoints : r.ExPoints)
            d.ScanPoint(proposed, false);
        if (proposed ? r.PrAreas : r.ExAreas)
            d.ScanArea(proposed, false);
        if (proposed ? r.PrDesignLines : r.ExDesignLines)
            d.ScanDesignLine(proposed, false);
        if (!proposed && r.ExBorings)
            d.ScanBoringLogs(false, false);
    }
    if (r.PrTrenches)
        d.ScanTrench();
}

// The kind must match both the selected type and the combo box, so boundaries drawn beneath
// another kind are not marked. During a pick, and in modes other than tm_None and tm_Edit, the
// answer is false.
bool TfrmEarthMain::MarkedSelection(std::int32_t kind, std::int32_t objectNo)
{
    // The object picked of the kind shown stays marked until another is selected.
    if (fPicking || kind != fSelectedType || kind != TakeoffPage()->cmbTakeoff()->currentIndex() ||
        (TakeoffMode() != tm_None && TakeoffMode() != tm_Edit))
        return false;
    const TQMVMemTableDirt* table = dmDirt->KindTable(kind);
    return table && table->Selected() == objectNo;
}

// The answer steers two things in a painter. True means the parameters were saved, so PaintScope
// restores them and the defaults are left alone. False means nothing was saved and the painter
// passes the object's style on as its kind's default, so merely painting can change the defaults.
bool TfrmEarthMain::BeginPaint(bool marked)
{
    const bool examine = Menus().mnuCheckingExamine && Menus().mnuCheckingExamine->isChecked();
    if (marked || TakeoffMode() == tm_Edit || examine || fPicking) {
        pzPlan->SaveParameters();
        return true;
    }
    return false;
}

bool TfrmEarthMain::LabelsShown() const
{
    auto* a = const_cast<TfrmEarthMain*>(this)->Menus().mnuViewTakeoffElevations;
    return a && a->isChecked();
}

// Fixed notation with trailing zeros: with two decimals 101.5 is printed as 101.50.
void TfrmEarthMain::Label(const TQMVRealPoint& at, double value)
{
    Label(at, QString::number(value, 'f', fNumberDecimals_L));
}

// Space goes to whoever asks first, so the order in which objects and vertices are drawn decides
// which labels survive in a crowded place.
void TfrmEarthMain::Label(const TQMVRealPoint& at, const QString& text)
{
    TQMVDirtDrawEngine& e = *pzPlan->DrawEngine();
    // A label that would run into one already printed is left out.
    if (fLabelBoxes.Take(e.ElevationRect(at, text)))
        e.PrintElevation(at, text);
}

// Each point's elevation at its point, but for points without one.
void TfrmEarthMain::LabelEach(const TQMVRealPoint* points, const double* elevations, std::int32_t count)
{
    if (!LabelsShown() || !elevations)
        return;
    for (std::int32_t i = 0; i < count; ++i)
        if (elevations[i] != NoElevation)
            Label(points[i], elevations[i]);
}

// The pen of every painter: colour and width, then the kind's own attributes.
#define GV_PAINTER_ARGS                                                                                          \
    std::int32_t Object_No, std::int32_t Object_Type, TColor Object_Color, std::int32_t LineWidth,              \
        std::int32_t LineStyle, TZRPointStyle PointStyle, std::int32_t FillStyle, pElevationArray Elevations,   \
        bool Proposed, pXYRealArray Points, std::int32_t Count, bool Negative, void*


// Must open each painter, as it declares marked, saved, scope and e in the painter's own body and
// reads its parameters by name. The guard comes before anything is saved and makes Points[0] valid
// in the code below. Only the engine gets the selection colour; the defaults are given the plain
// Object_Color.
#define GV_BEGIN_PAINT_OF(kind)                                                                                  \
    if (!Points || Count <= 0)                                                                                   \
        return;                                                                                                  \
    const bool marked = MarkedSelection(kind, Object_No);                                                        \
    const bool saved = BeginPaint(marked);                                                                       \
    PaintScope scope(*pzPlan->DrawEngine(), saved, [this] { pzPlan->RestoreParameters(); });                     \
    TQMVDirtDrawEngine& e = scope.e;                                                                             \
    e.SetLineColor(SelectionColor(Object_Color, marked));                                                        \
    e.SetLineWidth(LineWidth)

void TfrmEarthMain::DrawArea(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(5);
    if (!saved)
        QMVDefaultValues_Dirt1().setAreaDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                 PointStyle, FillStyle, Proposed);
    e.SetLineStyle(LineStyle);
    // A negative area takes the fill style looked up from its parent, not the one it was given.
    e.SetFillStyle(Negative ? dmDirt->GetAreaParentFillStyle(Object_No, Proposed) : FillStyle);
    if (Count < 3)
        e.PolyLine(Points, Count);
    else
        e.Polygon(Points, Count, Negative);
    const bool labelled = static_cast<std::int32_t>(PointStyle) == 0 &&
                          (Object_Type == at_Surface || Object_Type == at_Basement) && !Negative;
    // A label is printed only where the elevation differs from the previous vertex. Elevations
    // 100, 100, 102, 102, 100 give labels at vertices 0, 2 and 4.
    if (LabelsShown() && labelled && Elevations)
        for (std::int32_t i = 0; i < Count; ++i)
            if (i == 0 || Elevations[i] != Elevations[i - 1])
                Label(Points[i], Elevations[i]);
}

void TfrmEarthMain::DrawBoring(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(8);
    (void)Object_No, (void)Object_Type, (void)Elevations, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setBoringLogDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                      PointStyle, FillStyle, Proposed);
    e.SetPointStyle(PointStyle);
    e.PointAt(Points[0]);
    // Boring_ID() is given no object number, so it must be read here, while the document is
    // visiting this boring.
    if (LabelsShown())
        Label(Points[0], QString::fromStdString(dmDirt->Boring_ID()));
}

void TfrmEarthMain::DrawContour(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(3);
    (void)Object_No, (void)Object_Type, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setContourDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                    PointStyle, FillStyle, Proposed);
    e.SetLineStyle(LineStyle);
    e.PolyLine(Points, Count);
    // One label at the first vertex stands for the whole contour; later elevations are not looked
    // at.
    if (LabelsShown() && Elevations)
        Label(Points[0], Elevations[0]);
}

void TfrmEarthMain::DrawDesignLine(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(7);
    (void)Object_No, (void)Object_Type, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setDesignLineDefaults(Object_Color, LineWidth,
                                                       static_cast<std::uint8_t>(LineStyle), PointStyle, FillStyle,
                                                       Proposed);
    e.SetLineStyle(LineStyle);
    e.PolyLine(Points, Count);
    // Unlike a contour, each vertex is labelled with its own elevation, even when it equals its
    // neighbour's.
    LabelEach(Points, Elevations, Count);
}

void TfrmEarthMain::DrawLength(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(9);
    (void)Object_No, (void)Object_Type, (void)PointStyle, (void)FillStyle, (void)Proposed, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setLengthDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle));
    e.SetLineStyle(LineStyle);
    e.PolyLine(Points, Count);
    // The value comes from the first elevation, but the label sits at the middle vertex. Five
    // points give index 2, two points give index 1, the end, and one point gives index 0, so the
    // index stays in range.
    if (LabelsShown() && Elevations)
        Label(Points[Count / 2], Elevations[0]);
}

void TfrmEarthMain::DrawPoint(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(4);
    (void)Object_No, (void)Object_Type, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setPointDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                  PointStyle, FillStyle, Proposed);
    e.SetPointStyle(PointStyle);
    e.PointAt(Points[0]);
    if (LabelsShown() && Elevations)
        Label(Points[0], Elevations[0]);
}

void TfrmEarthMain::DrawRegion(GV_PAINTER_ARGS)
{
    // The region's type serves as its kind here, so a picked region is marked only while its own
    // type is the one shown.
    GV_BEGIN_PAINT_OF(Object_Type);
    (void)Elevations;
    if (!saved)
        QMVDefaultValues_Dirt1().setRegionDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                   PointStyle, FillStyle, Proposed, Object_Type);
    e.SetLineStyle(LineStyle);
    e.SetFillStyle(Negative ? dmDirt->GetRegionParentFillStyle(Object_No, Object_Type) : FillStyle);
    if (Count < 3) {
        e.PolyLine(Points, Count);
    } else if (FillStyle == 1) {
        // An outline is closed on screen as it is on paper.
        std::vector<TQMVRealPoint> ring(Points, Points + Count);
        // Points has room for Count entries only as far as this painter knows, so the closing
        // point goes into a copy: four corners become a line of five points ending where it began.
        ring.push_back(Points[0]);
        e.PolyLine(ring.data(), std::int32_t(ring.size()));
    } else {
        e.Polygon(Points, Count, Negative);
    }
}

void TfrmEarthMain::DrawTrench(GV_PAINTER_ARGS)
{
    GV_BEGIN_PAINT_OF(6);
    (void)Object_No, (void)PointStyle, (void)FillStyle, (void)Proposed, (void)Negative;
    if (!saved)
        QMVDefaultValues_Dirt1().setTrenchDefaults(Object_Color, LineWidth, static_cast<std::uint8_t>(LineStyle),
                                                   Object_Type);
    e.SetLineStyle(LineStyle);
    // The fill style passed in is ignored for trenches; they are drawn as an open line with style
    // 0 set.
    e.SetFillStyle(0);
    e.PolyLine(Points, Count);
    LabelEach(Points, Elevations, Count);
}
