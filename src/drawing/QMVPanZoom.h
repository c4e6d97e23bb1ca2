#pragma once

// The plan drawing engine and the plan view control.
//
// The engine draws in drawing units and never converts a point itself: every
// point goes through its owner's OnDrawingToScreen (a line's points through
// OnDrawingToScreenMany when the owner assigned it; grid points through
// OnDeskewGridPoint), so the same engine draws on the screen, a preview or
// paper. It also keeps the plan view's geometry (zoom, origin, pan).
//
// The plan view keeps a cached image of the plan. Its owner draws the plan
// in OnPaint, which runs only when the plan was invalidated; the drawing
// helpers draw straight into the cache. The tracking cross, the rubber band
// and the outline of an area being placed are painted from state over the
// cache in every paint.

#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;
class QScrollBar;
class QTimer;
class TQMVPanZoomPanel;

class e_MissingEventException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drawing point in, pixel out (written by the handler); sender last.
using TQMVOnDrawingToScreenEvent = gv::Event<const TQMVRealPoint&, QPoint&, QObject*>;
// A line's drawing points in, their pixels out (count of each), in one call.
using TQMVOnDrawingToScreenManyEvent = gv::Event<const TQMVRealPoint*, QPoint*, std::int32_t, QObject*>;
// Pixel in, drawing point out; declared for owners, raised by no engine.
using TQMVOnScreenToDrawingEvent = gv::Event<const QPoint&, TQMVRealPoint&, QObject*>;
using TQMVNotifyEvent = gv::Event<QObject*>;
// Button, modifier keys, X and Y on the paint surface, sender.
using TQMVMouseEvent = gv::Event<Qt::MouseButton, Qt::KeyboardModifiers, int, int, QObject*>;

// Nearest integer, halves to even; NaN gives 0 and values beyond the 32-bit
// range are clipped to it, so a conversion never fails in a paint. Inline and
// without a library call: a plan converts every vertex at each repaint.
inline std::int32_t RoundClipped(double v)
{
    // adding 2^52 leaves no fraction: the sum rounds as nearbyint does
    constexpr double kWhole = 4503599627370496.0;
    if (v >= 0) {
        if (v >= 2147483647.0)
            return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>((v + kWhole) - kWhole);
    }
    if (v < 0) {
        if (v <= -2147483648.0)
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(-static_cast<std::int64_t>((-v + kWhole) - kWhole));
    }
    return 0;
}

// Pen and symbol attributes and the zoom.
class TQMVDirtDrawEngine_Base : public QObject {
    Q_OBJECT
public:
    explicit TQMVDirtDrawEngine_Base(QObject* owner = nullptr);

    // The surface drawn on; the owner keeps it alive while it is set. An
    // image painted without a clip or transform is given a clip of its whole
    // self: Qt then draws thin lines straight into the pixels, the same
    // pixels several times faster.
    QPainter* Canvas() const { return fCanvas; }
    void SetCanvas(QPainter* canvas);

    bool InvertY() const { return fInvertY; }
    void SetInvertY(bool v) { fInvertY = v; }

    TColor LineColor() const { return fLineColor; }
    void SetLineColor(TColor v) { fLineColor = v; }
    std::int32_t LineWidth() const { return fLineWidth; }
    void SetLineWidth(std::int32_t v) { fLineWidth = v; }
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    std::int32_t LineStyle() const { return fLineStyle; }
    void SetLineStyle(std::int32_t v) { fLineStyle = v; }
    // 0 solid, 1 outline only, 2 and up hatch patterns
    std::int32_t FillStyle() const { return fFillStyle; }
    void SetFillStyle(std::int32_t v) { fFillStyle = v; }
    TZRPointStyle PointStyle() const { return fPointStyle; }
    void SetPointStyle(TZRPointStyle v) { fPointStyle = v; }
    TColor GridColor() const { return fGridColor; }
    void SetGridColor(TColor v) { fGridColor = v; }

    // One saved copy of the five line attributes (no stack).
    void SaveParameters();
    void RestoreParameters();

    double MaxZoom() const { return fMaxZoom; }
    void SetMaxZoom(double v) { fMaxZoom = v; }
    // Drawing units per view pixel.
    double Zoom() const { return fZoom; }
    void SetZoom(double v);

    TQMVRealPoint ProjectExtent() const { return fProjectExtent; }
    void SetProjectExtent(const TQMVRealPoint& v) { fProjectExtent = v; }
    TQMVRealPoint ProjectOrigin() const { return fProjectOrigin; }
    void SetProjectOrigin(const TQMVRealPoint& v) { fProjectOrigin = v; }
    std::int32_t PointUnitLength() const { return fPointUnitLength; }
    void SetPointUnitLength(std::int32_t v) { fPointUnitLength = v; }
    double Scale() const { return fScale; }
    void SetScale(double v) { fScale = v; }

    // Half size of a point symbol in pixels: 6 for width 1, 8 for width 2,
    // 10 otherwise.
    virtual int GetPointSize() const;
    virtual int DrawGrid(int GridFactor) = 0;

protected:
    // Puts on the canvas what an engine has kept back, before the canvas
    // changes or something else is drawn.
    virtual void FlushPending();

    QPainter* fCanvas = nullptr;
    bool fInvertY = false;
    TColor fLineColor = 0;
    std::int32_t fLineWidth = 0;
    std::int32_t fLineStyle = 0;
    std::int32_t fFillStyle = 0;
    TZRPointStyle fPointStyle = zrpsCross;
    TColor fSavedLineColor = 0;
    std::int32_t fSavedLineWidth = 0;
    std::int32_t fSavedLineStyle = 0;
    std::int32_t fSavedFillStyle = 0;
    TZRPointStyle fSavedPointStyle = zrpsCross;
    TColor fGridColor = 0;
    double fMaxZoom = 0.0;
    double fZoom = 0.0;
    TQMVRealPoint fProjectExtent;
    TQMVRealPoint fProjectOrigin;
    std::int32_t fPointUnitLength = 0;
    double fScale = 0.0;
};

// The frame the calculation grid is drawn in, in drawing units.
struct TGridFrame {
    TQMVRealPoint From;
    TQMVRealPoint To;
    int Columns = 0;
    int Rows = 0;
};

// The view geometry, the calculation grid and the drawing primitives.
class TQMVDirtDrawEngine : public TQMVDirtDrawEngine_Base {
    Q_OBJECT
public:
    explicit TQMVDirtDrawEngine(QObject* owner = nullptr);
    ~TQMVDirtDrawEngine() override;

    // Lines, areas and elevation labels drawn on a plan image between
    // BeginBatch and EndBatch are kept and painted at EndBatch, or before
    // anything else reaches the canvas, in horizontal bands on several
    // threads. Every pixel ends as drawing them one by one leaves it. The
    // owner ends the batch before it reads or draws on the canvas itself, or
    // calls FlushBatch.
    void BeginBatch();
    void EndBatch();
    void FlushBatch();

    // Size of the drawing space in drawing units.
    std::int32_t BitmapHeight() const { return fBitmapHeight; }
    void SetBitmapHeight(std::int32_t v) { fBitmapHeight = v; }
    std::int32_t BitmapWidth() const { return fBitmapWidth; }
    void SetBitmapWidth(std::int32_t v) { fBitmapWidth = v; }
    // Size of the view in pixels.
    std::int32_t CanvasWidth() const { return fCanvasWidth; }
    void SetCanvasWidth(std::int32_t v) { fCanvasWidth = v; }
    std::int32_t CanvasHeight() const { return fCanvasHeight; }
    void SetCanvasHeight(std::int32_t v) { fCanvasHeight = v; }
    // Pixels subtracted after converting a drawing point to a view pixel.
    QPoint Pan() const { return fPan; }
    void SetPan(const QPoint& v) { fPan = v; }
    // The drawing point at the view's centre, recorded by every origin change.
    TQMVRealPoint OldCenter() const { return fOldCenter; }
    TQMVRealPoint BmpMax() const { return fBmpMax; }
    void SetBmpMax(const TQMVRealPoint& v) { fBmpMax = v; }
    TQMVRealPoint GridOrigin() const { return fGridOrigin; }
    void SetGridOrigin(const TQMVRealPoint& v) { fGridOrigin = v; }
    // The drawing point shown at the view's top-left pixel; the setter keeps
    // the view inside the drawing space and raises OnOriginChange.
    TQMVRealPoint Origin() const { return fOrigin; }
    void SetOrigin(const TQMVRealPoint& request);
    double GridSize() const { return fGridSize; }
    void SetGridSize(double v) { fGridSize = v; }
    std::int32_t GridNumX() const { return fGridNumX; }
    void SetGridNumX(std::int32_t v) { fGridNumX = v; }
    std::int32_t GridNumY() const { return fGridNumY; }
    void SetGridNumY(std::int32_t v) { fGridNumY = v; }
    TQMVRealPoint CalculationOrigin() const { return fCalculationOrigin; }
    void SetCalculationOrigin(const TQMVRealPoint& v) { fCalculationOrigin = v; }
    TQMVRealPoint CalculationExtent() const { return fCalculationExtent; }
    void SetCalculationExtent(const TQMVRealPoint& v) { fCalculationExtent = v; }
    // Where the last primitive ended.
    TQMVRealPoint CurrentPoint() const { return fCurrentPoint; }
    void SetCurrentPoint(const TQMVRealPoint& v) { fCurrentPoint = v; }

    TQMVOnDrawingToScreenEvent OnDeskewGridPoint;
    TQMVOnDrawingToScreenEvent OnDrawingToScreen;
    // When assigned, converts the points of each line and area as
    // OnDrawingToScreen would one by one: a call per point cost a large
    // plan's repaint a fifth of its time.
    TQMVOnDrawingToScreenManyEvent OnDrawingToScreenMany;
    TQMVOnDrawingToScreenEvent OnDrawingToScreenSnap; // never raised
    TQMVOnScreenToDrawingEvent OnScreenToDrawing;     // never raised
    TQMVNotifyEvent OnOriginChange;

    // The view conversions; inline, as every vertex of a repaint goes through it.
    QPoint BMPtoPBox(const TQMVRealPoint& p) const
    {
        if (fZoom == 0.0)
            return QPoint(RoundClipped(p.X), RoundClipped(p.Y));
        const auto clip32 = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        };
        const std::int64_t x = RoundClipped((p.X - fOrigin.X) / fZoom);
        const std::int64_t y = RoundClipped((p.Y - fOrigin.Y) / fZoom);
        return QPoint(clip32(x - fPan.x()), clip32(y - fPan.y()));
    }
    void BMPtoPBox(const TQMVRealPoint* p, QPoint* px, std::int32_t count) const
    {
        for (std::int32_t i = 0; i < count; ++i)
            px[i] = BMPtoPBox(p[i]);
    }
    TQMVRealPoint PBoxtoBMP(const QPoint& px) const;

    void MoveTo(const TQMVRealPoint& thePoint);
    void LineTo(const TQMVRealPoint& thePoint);

    // Returns -1 without a grid size, 1 for more than 10,000 columns or rows
    // (nothing drawn), 0 when drawn. Where the names of neighbouring cells
    // would run into each other, only every n-th column and row is named
    // (the same ones wherever the view stands), so small squares do not hide
    // the plan.
    int DrawGrid(int GridFactor) override;
    // The frame DrawGrid draws: from the project origin, the whole squares
    // over the calculation extent and one more. Its result as DrawGrid's,
    // with 0 when the frame is filled in.
    int GridFrame(TGridFrame& frame) const;
    // The boxes of the cell names the last DrawGrid drew.
    const std::vector<QRect>& CellNameBoxes() const { return fCellNames; }
    // The canvas part a picture shows of the grid, where that is less than the
    // canvas: a square its edge cuts is named in the part shown. Empty: all.
    void SetGridNameArea(const QRect& area) { fGridNameArea = area; }
    virtual void AlignPointAt(const TQMVRealPoint& thePoint, bool First);
    virtual void PointAt(const TQMVRealPoint& thePoint);
    virtual void PolyLine(const TQMVRealPoint* pPoints, std::int32_t Count);
    virtual void Polygon(const TQMVRealPoint* pPoints, std::int32_t Count, bool bNegative);
    virtual void PrintElevation(const TQMVRealPoint& thePoint, const QString& theElevation);
    // The screen box PrintElevation fills with this text at this point; an
    // empty box without a canvas.
    QRect ElevationRect(const TQMVRealPoint& thePoint, const QString& theElevation);

    // How many primitives have reached the canvas; while the count stands,
    // the canvas holds what it held when the count was taken.
    std::uint64_t CanvasDraws() const { return fCanvasDraws; }
    // Counts pixels put on the canvas other than through the primitives.
    void NoteCanvasDrawn() { ++fCanvasDraws; }

protected:
    void FlushPending() override;
    void RequireDrawingToScreen() const;
    QPoint ToScreen(const TQMVRealPoint& p);
    QPoint GridToScreen(const TQMVRealPoint& p);
    void DrawPointSymbol(const QPoint& at);

    std::int32_t fBitmapHeight = 0;
    std::int32_t fBitmapWidth = 0;
    std::int32_t fCanvasWidth = 0;
    std::int32_t fCanvasHeight = 0;
    QPoint fPan;
    TQMVRealPoint fOldCenter;
    TQMVRealPoint fBmpMax;
    TQMVRealPoint fGridOrigin;
    TQMVRealPoint fOrigin;
    double fGridSize = 0.0;
    std::int32_t fGridNumX = 0;
    std::int32_t fGridNumY = 0;
    TQMVRealPoint fCalculationOrigin;
    TQMVRealPoint fCalculationExtent;
    TQMVRealPoint fCurrentPoint;
    QPoint fCurrentPointScreen;
    std::uint64_t fCanvasDraws = 0;
    // The screen points of the line or area being drawn, kept between calls.
    std::vector<QPoint> fScreenPoints;

private:
    struct TBatch;
    // The batch what is drawn now is kept in; none when it must be drawn now.
    TBatch* Holding();
    void DrawPoints(const TQMVRealPoint* pPoints, std::int32_t Count, bool area, bool negative);

    bool fBatching = false;
    std::unique_ptr<TBatch> fBatch;
    // Label widths by text, for the font and resolution they were measured
    // at: a repaint measures the same labels again.
    QHash<QString, int> fLabelWidths;
    QFont fLabelFont;
    std::array<int, 3> fLabelDevice{}; // dpi x, dpi y, line height
    std::vector<QRect> fCellNames;
    QRect fGridNameArea;
};

// The paint surface of the plan view: forwards paint and mouse to the panel.
class TQMVPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TQMVPaintBox(TQMVPanZoomPanel* panel);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    TQMVPanZoomPanel* fPanel;
};

// The plan view: zoom, pan, scroll bars, the tracking cross, the rubber band
// and the outline of an area being placed.
class TQMVPanZoomPanel : public QFrame {
    Q_OBJECT
public:
    enum TBorderStyle { bsNone, bsSingle };

    explicit TQMVPanZoomPanel(QWidget* owner = nullptr);
    ~TQMVPanZoomPanel() override;

    TQMVDirtDrawEngine* DrawEngine() const { return fDrawEngine; }
    TQMVPaintBox* PaintBox() const { return fPaintBox; }
    QScrollBar* HorizScrollBar() const { return fHorizScrollBar; }
    QScrollBar* VertScrollBar() const { return fVertScrollBar; }

    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void SetBorderStyle(TBorderStyle v);

    // The engine's attributes.
    TColor LineColor() const { return fDrawEngine->LineColor(); }
    void SetLineColor(TColor v) { fDrawEngine->SetLineColor(v); }
    std::int32_t LineWidth() const { return fDrawEngine->LineWidth(); }
    void SetLineWidth(std::int32_t v) { fDrawEngine->SetLineWidth(v); }
    std::int32_t LineStyle() const { return fDrawEngine->LineStyle(); }
    void SetLineStyle(std::int32_t v) { fDrawEngine->SetLineStyle(v); }
    std::int32_t FillStyle() const { return fDrawEngine->FillStyle(); }
    void SetFillStyle(std::int32_t v) { fDrawEngine->SetFillStyle(v); }
    TColor GridColor() const { return fDrawEngine->GridColor(); }
    void SetGridColor(TColor v) { fDrawEngine->SetGridColor(v); }
    TZRPointStyle PointStyle() const { return fDrawEngine->PointStyle(); }
    void SetPointStyle(TZRPointStyle v) { fDrawEngine->SetPointStyle(v); }
    std::int32_t BitmapHeight() const { return fDrawEngine->BitmapHeight(); }
    std::int32_t BitmapWidth() const { return fDrawEngine->BitmapWidth(); }
    TQMVRealPoint CalculationExtent() const { return fDrawEngine->CalculationExtent(); }
    void SetCalculationExtent(const TQMVRealPoint& v) { fDrawEngine->SetCalculationExtent(v); }
    TQMVRealPoint CalculationOrigin() const { return fDrawEngine->CalculationOrigin(); }
    void SetCalculationOrigin(const TQMVRealPoint& v) { fDrawEngine->SetCalculationOrigin(v); }
    TQMVRealPoint CurrentPoint() const { return fDrawEngine->CurrentPoint(); }
    void SetCurrentPoint(const TQMVRealPoint& v) { fDrawEngine->SetCurrentPoint(v); }
    std::int32_t GridNumX() const { return fDrawEngine->GridNumX(); }
    void SetGridNumX(std::int32_t v) { fDrawEngine->SetGridNumX(v); }
    std::int32_t GridNumY() const { return fDrawEngine->GridNumY(); }
    void SetGridNumY(std::int32_t v) { fDrawEngine->SetGridNumY(v); }
    TQMVRealPoint GridOrigin() const { return fDrawEngine->GridOrigin(); }
    void SetGridOrigin(const TQMVRealPoint& v) { fDrawEngine->SetGridOrigin(v); }
    double GridSize() const { return fDrawEngine->GridSize(); }
    void SetGridSize(double v) { fDrawEngine->SetGridSize(v); }
    TQMVRealPoint ProjectExtent() const { return fDrawEngine->ProjectExtent(); }
    void SetProjectExtent(const TQMVRealPoint& v) { fDrawEngine->SetProjectExtent(v); }
    TQMVRealPoint ProjectOrigin() const { return fDrawEngine->ProjectOrigin(); }
    void SetProjectOrigin(const TQMVRealPoint& v) { fDrawEngine->SetProjectOrigin(v); }
    double Zoom() const { return fDrawEngine->Zoom(); }
    bool Zooming() const { return fZoomMode != zm_None; }

    // The conversions the engine uses; handed to the engine at once.
    void SetOnDeskewGridPoint(const TQMVOnDrawingToScreenEvent& e) { fDrawEngine->OnDeskewGridPoint = e; }
    void SetOnDrawingToScreen(const TQMVOnDrawingToScreenEvent& e) { fDrawEngine->OnDrawingToScreen = e; }
    void SetOnDrawingToScreenMany(const TQMVOnDrawingToScreenManyEvent& e) { fDrawEngine->OnDrawingToScreenMany = e; }

    // The tracking cross, in view pixels; (-1, -1) when none is shown.
    QPoint CursorXY() const { return fCursor; }
    void SetCursorXY(const QPoint& p);
    bool ShowCursor() const { return fShowCursor; }
    void SetShowCursor(bool v);
    bool SelectionCursor() const { return fSelectionCursor; }
    void SetSelectionCursor(bool v);
    bool ShowScrollBars() const { return fShowScrollBars; }
    void SetShowScrollBars(bool v);
    TQMVZoomMode ZoomMode() const { return fZoomMode; }
    void SetZoomMode(TQMVZoomMode mode);
    // The mouse cursor shown in a zoom mode (the owner sets its own).
    void SetZoomModeCursor(TQMVZoomMode mode, const QCursor& cursor);

    // The outline of an area being placed; shown in place of the cross while
    // CopyArea is on. Pixel offsets in Cursor are relative to CursorXY.
    TCopyAreaCursor& CopyAreaCursor() { return fCopyAreaCursor; }
    bool CopyArea() const { return fCopyArea; }
    void SetCopyArea(bool v);

    TQMVRealPoint DrawingExtent() const { return fDrawingExtent; }
    void SetDrawingExtent(const TQMVRealPoint& v) { fDrawingExtent = v; }
    TQMVRealPoint DrawingOrigin() const { return fDrawingOrigin; }
    void SetDrawingOrigin(const TQMVRealPoint& v) { fDrawingOrigin = v; }

    void setBitMapSize(std::int32_t iHeight, std::int32_t iWidth);
    void ZoomDrawing();
    void ZoomProject(const TQMVRealPoint& newCenter, double newZoom);
    // Zooms about the middle of the drawing's rectangle lo..hi so that it
    // shows whole in width by height pixels of the view.
    void ZoomToShow(const TQMVRealPoint& lo, const TQMVRealPoint& hi, int width, int height);
    void MouseWheel(bool WheelUp);
    virtual void KeyPressed(Qt::KeyboardModifiers Shift);

    // Drawing helpers: draw through the engine into the plan and move the
    // tracking cross to the point's pixel.
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void PointAt(int X, int Y);
    void MoveToPoint(const TQMVRealPoint& p);
    void LineToPoint(const TQMVRealPoint& p);
    void PointAtPoint(const TQMVRealPoint& p);
    void PrintElevation(const TQMVRealPoint& thePoint, const QString& theElevation);
    int DrawGrid(int GridFactor);
    void SaveParameters() { fDrawEngine->SaveParameters(); }
    void RestoreParameters() { fDrawEngine->RestoreParameters(); }
    QPoint BmptoPBox(const TQMVRealPoint& p) const { return fDrawEngine->BMPtoPBox(p); }
    void BmptoPBox(const TQMVRealPoint* p, QPoint* px, std::int32_t count) const { fDrawEngine->BMPtoPBox(p, px, count); }
    TQMVRealPoint PBoxtoBmp(const QPoint& px) const { return fDrawEngine->PBoxtoBMP(px); }

    // Fills the whole plan white and sets the canvas brush to the line colour.
    void Clear();
    // Has the owner draw the plan again at the next paint.
    void Invalidate();

    // The cached plan as last drawn (for tests and printing the view).
    const QImage& PlanImage() const { return fPlan; }

    TQMVNotifyEvent OnMouseEnter;
    TQMVNotifyEvent OnMouseLeave;
    TQMVNotifyEvent OnPaint;
    TQMVNotifyEvent OnZoomModeChange;
    TQMVMouseEvent OnMouseDown;
    TQMVMouseEvent OnMouseMove;
    TQMVMouseEvent OnMouseUp;

protected:
    friend class TQMVPaintBox;
    virtual void PaintBoxPaint(QPaintEvent* e);
    // Makes the cached plan match the paint surface (a new one is dirty).
    void EnsurePlan();
    void PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& at);
    void PaintBoxMouseMove(Qt::KeyboardModifiers mods, const QPoint& at);
    void PaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& at);
    void PaintBoxEnter();
    void PaintBoxLeave();
    void resizeEvent(QResizeEvent* e) override;

private:
    void LayoutChildren();
    void ZoomAt(const TQMVRealPoint& centre, double zoom);
    void ZoomAtPixel(const QPoint& px, double zoom);
    void UpdateScrollBars();
    void FollowOrigin();
    void ScrollBarMoved(bool horizontal, int value);
    std::optional<double> FitZoom(double extentX, double extentY) const;
    void PaintOverlays(QPainter& p);
    void UpdateView(); // schedules a repaint of the view

    // Everything the grid's pixels are drawn from. A fine grid names
    // thousands of cells, which costs far more than the objects over it, so
    // the plan as it stood after Clear and DrawGrid is kept and reused while
    // its key stays the same.
    struct GridLayerKey {
        std::array<double, 11> reals{};
        std::array<std::int64_t, 15> ints{};
        std::array<QPoint, 5> probes{};
        QFont font;
        bool operator==(const GridLayerKey&) const = default;
    };
    std::optional<GridLayerKey> GridKey(int GridFactor) const;

    TQMVDirtDrawEngine* fDrawEngine = nullptr;
    TBorderStyle fBorderStyle = bsSingle;
    TQMVPaintBox* fPaintBox = nullptr;
    QTimer* fTimer = nullptr;
    bool fCursorVisible = true;
    bool fShowCursor = false;
    QPoint fCursor{-1, -1};
    bool fSelectionCursor = false;
    TQMVZoomMode fZoomMode = zm_None;
    QPoint fPanStart{-1, -1};
    QPoint fSelStart{-1, -1};
    QPoint fSelEnd{-1, -1};
    QScrollBar* fHorizScrollBar = nullptr;
    QScrollBar* fVertScrollBar = nullptr;
    QCursor fSavedCursor;
    bool fPanning = false;
    bool fUpdatingBars = false;
    bool fSettingBarPosition = false;
    TCopyAreaCursor fCopyAreaCursor;
    bool fCopyArea = false;
    TQMVRealPoint fDrawingExtent;
    TQMVRealPoint fDrawingOrigin;
    bool fShowScrollBars = false;
    std::array<QCursor, 6> fModeCursors;

    QImage fPlan;
    std::unique_ptr<QPainter> fPlanPainter;
    bool fPlanDirty = true;
    bool fPainting = false;
    // Whether the plan is plain white since Clear: no primitive drew since.
    bool fCleared = false;
    std::uint64_t fDrawsAtClear = 0;
    QImage fGridLayer;
    std::optional<GridLayerKey> fGridLayerKey;
};
