#pragma once

// Vertical sections through the calculated surfaces, drawn on any QPainter
// device inside a rectangle whose width and height set the scale:
//
//   TQMVSectionDrawEngine   the page layout, the grid ruler, the captions
//                           and the grid location names;
//   TQMVBoringDrawEngine    the soil strata under the existing ground along
//                           one calculation row or column through a boring,
//                           with the cut line; soil-type swatches;
//   TQMVXSectionDrawEngine  the existing and proposed ground along one grid
//                           line with an elevation scale, and the locator,
//                           a small plan of the grid squares to pick lines on.
//
// The owner sets the grid sizes, the surface model and the tables, then
// calls a draw operation with a painter and a rectangle. Drawing while a
// section of the same engine is being drawn is ignored. Nothing throws out
// of a draw operation.

#include "document/TQMVMemTable_Dirt.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class TQMVBaseGridArray;
class TQMVBoundsArray;
class TQMVStrataArray;
class TQMVBoringLog;
namespace gv {
class Dataset;
}

// Grid-line crossing (Col, Row) to a drawing point (X, Y; XD and YD are
// further answers no engine reads); sender last.
using TColRowToXYEvent = gv::Event<std::int32_t, std::int32_t, double&, double&, double&, double&, QObject*>;
// Drawing point to the calculation column and row; sender last.
using TXYtoColRowEvent = gv::Event<double, double, std::int32_t&, std::int32_t&, QObject*>;
// The soil lookup dialog's event: IsLookup, sender.
using TOnSetupMaterialDisplay = gv::Event<bool, QObject*>;

// The elevation range a section is scaled to: the range itself, or, when it
// has no height (a flat site), one around the elevation of half a percent of
// its size but at least one unit each way.
std::pair<double, double> SectionElevationRange(double minimum, double maximum);

class TQMVSectionDrawEngine : public QObject {
    Q_OBJECT

public:
    explicit TQMVSectionDrawEngine(QObject* owner = nullptr);

    // Row numbers count from the bottom.
    bool CADScaling() const { return fCADScaling; }
    void setCADScaling(bool v) { fCADScaling = v; }
    std::int32_t Col() const { return fCol; }
    void setCol(std::int32_t v) { fCol = v; }
    std::int32_t Row() const { return fRow; }
    void setRow(std::int32_t v) { fRow = v; }
    std::int32_t NumCols() const { return fNumCols; }
    void setNumCols(std::int32_t v) { fNumCols = v; }
    std::int32_t NumRows() const { return fNumRows; }
    void setNumRows(std::int32_t v) { fNumRows = v; }
    TColor GridColor() const { return fGridColor; }
    void setGridColor(TColor v) { fGridColor = v; }
    // The calculated surfaces; not owned.
    TQMVBaseGridArray* CalcArray() const { return fCalcArray; }
    void setCalcArray(TQMVBaseGridArray* v) { fCalcArray = v; }
    // Calculation cells per grid square.
    double CalcPerGrid() const { return fCalcPerGrid; }
    void setCalcPerGrid(double v) { fCalcPerGrid = v; }
    // Drawing for a report: the ruler and the grid-line caption are shown.
    bool Printing() const { return fPrinting; }
    void setPrinting(bool v) { fPrinting = v; }
    std::int32_t MarginTop() const { return fMarginTop; }

    // The grid square's name: column letters, then the row number (from the
    // bottom with CADScaling). (0, 0) is "A1", (26, 0) "BA1".
    QString MakeLocation(std::int32_t Col, std::int32_t Row) const;
    // "Northwest Corner: " and the location, as upright text at the right.
    virtual void LabelDrawingColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row);
    // Plot width and height 0.8, left margin 0.1 of the width, top margin
    // 0.1 of the height; Step, Scale and Bottom are the overrides' part.
    virtual void CalcLayout(const QRect& rect, int& PlotWidth, double& Step, double& Scale, double& Bottom,
                            int& LeftMargin, int& PlotHeight);

    // The column letters of a column ("A", "Z", "BA").
    static QString ColumnLetters(std::int32_t col);
    // The row number a row grid line is named by.
    std::int32_t RowNumber(std::int32_t row) const { return fCADScaling ? fNumRows - row : row + 1; }

protected:
    // Where a section along a row (or a column) of calculation nodes goes.
    struct SectionLayout {
        bool alongRow = true;
        int W = 0, H = 0;
        int PlotWidth = 0, LeftMargin = 0, PlotHeight = 0, MarginTop = 0;
        double Step = 0, Scale = 0, Bottom = 0;
        int Offset = 0;      // centres the shorter direction
        int Count = 0;       // nodes along the section
        int Lines = 0;       // rows (or columns) of nodes across
        int Line = 0;        // the row (or column) of nodes drawn
        // A line beyond the grid shows the nearest line of nodes.
        void setLine(int line) { Line = std::clamp(line, 0, std::max(0, Lines - 1)); }
        int x(int i) const;  // node i along the section
        int y(double elevation) const;
        int PlotBottom() const { return MarginTop + PlotHeight; }
        std::pair<int, int> node(int i) const { return alongRow ? std::pair{i, Line} : std::pair{Line, i}; }
    };
    // Lays a section out (line 0); false when there is no calculation grid.
    bool LayOutSection(const QRect& rect, bool alongRow, SectionLayout& out);
    // Runs a drawing once at a time, on a white rectangle, translated to it;
    // what fails part way leaves the drawing as far as it got.
    void DrawOnce(QPainter& g, const QRect& rect, const std::function<void()>& draw);
    // "Left" and "Right", or "Bottom" and "Top", beside the plot. The left
    // one starts at clearOf or after it (the scale's labels end there); where
    // that leaves it no room before the plot it is left out.
    void SideLabels(QPainter& g, const SectionLayout& s, int clearOf = 0) const;
    // The calculation grid's columns and rows; 0 without one.
    std::int32_t CalcCols() const;
    std::int32_t CalcRows() const;
    // Caption text turned to read upward from (x, y), bold black on white.
    void VerticalText(QPainter& g, const QString& text, int x, int y) const;
    void SideLabel(QPainter& g, const QString& text, int x, int h) const;
    void GridLineCaption(QPainter& g, const QString& text, int w, int h) const;
    static void ProfileLine(QPainter& g, const std::vector<QPoint>& points, TColor color, int width);
    void PositionLine(QPainter& g, int x, int h) const;
    void GridRuler(QPainter& g, int h, bool columns, int PlotWidth, int Offset, int LeftMargin, int Highlight,
                   int Count) const;
    bool fPaintingCrossSections = false;
    std::int32_t fMarginTop = 0;

private:
    bool fCADScaling = false;
    std::int32_t fCol = 0;
    std::int32_t fNumCols = 0;
    std::int32_t fNumRows = 0;
    TColor fGridColor = 0x808080;
    std::int32_t fRow = 0;
    TQMVBaseGridArray* fCalcArray = nullptr;
    double fCalcPerGrid = 1.0;
    bool fPrinting = false;
};

class TQMVBoringDrawEngine : public TQMVSectionDrawEngine {
    Q_OBJECT

public:
    explicit TQMVBoringDrawEngine(QObject* owner = nullptr);

    // The borings ("X", "Y" of the current one), the soil types ("Material_Id",
    // "Color", "LineWidth", "Fill") and the strata ("Strata_No",
    // "Material_id"); not owned.
    gv::Dataset* BoringTable() const { return fBoringTable; }
    void setBoringTable(gv::Dataset* v) { fBoringTable = v; }
    gv::Dataset* MaterialTable() const { return fMaterialTable; }
    void setMaterialTable(gv::Dataset* v) { fMaterialTable = v; }
    gv::Dataset* StrataTable() const { return fStrataTable; }
    void setStrataTable(gv::Dataset* v) { fStrataTable = v; }
    TQMVStrataArray* StrataArray() const { return fStrataArray; }
    void setStrataArray(TQMVStrataArray* v) { fStrataArray = v; }
    TQMVBoringLog* BoringLog() const { return fBoringLog; }
    void setBoringLog(TQMVBoringLog* v) { fBoringLog = v; }
    TQMVBoundsArray* RespreadArray() const { return fRespreadArray; }
    void setRespreadArray(TQMVBoundsArray* v) { fRespreadArray = v; }
    TQMVBoundsArray* BoundsArray() const { return fBoundsArray; }
    void setBoundsArray(TQMVBoundsArray* v) { fBoundsArray = v; }
    const TQMVRealPoint& Origin() const { return fOrigin; }
    void setOrigin(const TQMVRealPoint& v) { fOrigin = v; }

    // Bottom a tenth of the elevation range below the minimum, so the strata
    // under the lowest ground show.
    void CalcLayout(const QRect& rect, int& PlotWidth, double& Step, double& Scale, double& Bottom, int& LeftMargin,
                    int& PlotHeight) override;

    // The row section through the current boring, marking its column.
    void DrawHorizontal(QPainter& g, const QRect& rect);
    void DrawHorizontalColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row);
    // The column section through the current boring, marking its row.
    void DrawVertical(QPainter& g, const QRect& rect);
    void DrawVerticalColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row);

    // A soil swatch: filled by the fill style (0 solid, 1 none, 2 on hatch)
    // and outlined with a pen of the width, all inside the rectangle.
    static void PaintStrata(const QRect& rect, QPainter& g, TColor StrataColor, std::int32_t StrataStyle,
                            std::int32_t StrataWidth);

private:
    struct Style {
        TColor Color = 0;
        std::int32_t Width = 1;
        std::int32_t Fill = 1;
    };
    // The soil type of a stratum, read without moving either table.
    Style StratumStyle(std::int32_t stratum) const;
    bool CurrentBoringNode(std::int32_t& col, std::int32_t& row) const;
    void DrawSection(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row, bool alongRow);
    // The strata, each under the one above it, from the ground down.
    void PaintStrataUnder(QPainter& g, const SectionLayout& s, std::vector<QPoint> top) const;

    gv::Dataset* fBoringTable = nullptr;
    gv::Dataset* fMaterialTable = nullptr;
    gv::Dataset* fStrataTable = nullptr;
    TQMVStrataArray* fStrataArray = nullptr;
    TQMVBoringLog* fBoringLog = nullptr;
    TQMVBoundsArray* fRespreadArray = nullptr;
    TQMVRealPoint fOrigin;
    TQMVBoundsArray* fBoundsArray = nullptr;
};

class TQMVXSectionDrawEngine : public TQMVSectionDrawEngine {
    Q_OBJECT

public:
    explicit TQMVXSectionDrawEngine(QObject* owner = nullptr);

    TQMVBoundsArray* StripArray() const { return fStripArray; }
    void setStripArray(TQMVBoundsArray* v) { fStripArray = v; }
    TQMVBoundsArray* RespreadArray() const { return fRespreadArray; }
    void setRespreadArray(TQMVBoundsArray* v) { fRespreadArray = v; }
    TColRowToXYEvent OnColRowToXY;
    TXYtoColRowEvent OnXYtoColRow;
    double GridSizeTic() const { return fGridSizeTic; }
    void setGridSizeTic(double v) { fGridSizeTic = v; }
    TColor BoundaryColor() const { return fBoundaryColor; }
    void setBoundaryColor(TColor v) { fBoundaryColor = v; }
    TColor ExistingColor() const { return fExistingColor; }
    void setExistingColor(TColor v) { fExistingColor = v; }
    TColor ProposedColor() const { return fProposedColor; }
    void setProposedColor(TColor v) { fProposedColor = v; }
    // Raised while the locator is drawn; the owner has the regions visited
    // with TakeoffDrawRegion as their object event.
    gv::Event<QObject*> OnDrawBoundary;
    // The proposed profile shows the ground before the respread topsoil.
    bool BeforeRespread() const { return fBeforeRespread; }
    void setBeforeRespread(bool v) { fBeforeRespread = v; }
    // The existing profile shows the ground after the topsoil strip.
    bool AfterStrip() const { return fAfterStrip; }
    void setAfterStrip(bool v) { fAfterStrip = v; }

    // The calculation column and row of the current crossing (last layout).
    std::int32_t CalcCol() const { return fCalcCol; }
    std::int32_t CalcRow() const { return fCalcRow; }
    // The locator's geometry (last DrawControl).
    QPoint LocatorOrigin() const { return fOrigin; }
    double LocatorGridSize() const { return fGridSize; }
    double LocatorScaleFactor() const { return fScaleFactor; }

    // Bottom at the minimum elevation, the range filling the plot height.
    void CalcLayout(const QRect& rect, int& PlotWidth, double& Step, double& Scale, double& Bottom, int& LeftMargin,
                    int& PlotHeight) override;

    // The section along the row grid line Row, and along the column line Col.
    void DrawHorizontal(QPainter& g, const QRect& rect);
    void DrawVertical(QPainter& g, const QRect& rect);
    // The locator.
    void DrawControl(QPainter& g, const QRect& rect);
    // Decimals of the elevation scale's labels for a range of elevations.
    static int ScaleDecimals(double range) { return range >= 10 ? 0 : range >= 1 ? 1 : 2; }
    // The font the locator's square names are drawn in: the given one, made
    // smaller until every name fits its square; none when even a small one
    // would not, and the names are left out.
    std::optional<QFont> LocatorNameFont(const QFont& font) const;
    // The grid lines nearest to a locator pixel.
    void TextClick(int X, int Y, std::int32_t& Col, std::int32_t& Row) const;
    // An object event handler: one region's outline on the locator.
    void TakeoffDrawRegion(std::int32_t Object_No, std::int32_t Object_Type, TColor Object_Color,
                           std::int32_t LineWidth, std::int32_t LineStyle, TZRPointStyle PointStyle,
                           std::int32_t FillStyle, pElevationArray Elevations, bool Proposed, pXYRealArray Points,
                           std::int32_t Count, bool Negative, void* Sender);

private:
    void DrawSection(QPainter& g, const QRect& rect, bool alongRow);
    // The elevation scale's ticks: where each stands and its label.
    struct ScaleTick {
        int y = 0;
        QString text;
    };
    std::array<ScaleTick, 3> ScaleTicks(int PlotHeight, double Bottom, double Scale) const;
    static int ScaleX(int LeftMargin) { return LeftMargin / 8; }
    // The first x right of the scale's labels.
    int ScaleLabelsRight(const QPainter& g, int LeftMargin, int PlotHeight, double Bottom, double Scale) const;
    void ElevationScale(QPainter& g, int LeftMargin, int PlotHeight, double Bottom, double Scale) const;

    TQMVBoundsArray* fStripArray = nullptr;
    TQMVBoundsArray* fRespreadArray = nullptr;
    std::int32_t fCalcCol = 0;
    std::int32_t fCalcRow = 0;
    double fGridSizeTic = 0.0;
    TColor fBoundaryColor = 0;
    QPoint fOrigin;
    int fGridHeight = 0;
    double fGridSize = 0.0;
    double fScaleFactor = 0.0;
    TColor fExistingColor = 0x008000;
    TColor fProposedColor = 0x0000FF;
    QPainter* fPBCanvas = nullptr;
    bool fBeforeRespread = false;
    bool fAfterStrip = false;
};
