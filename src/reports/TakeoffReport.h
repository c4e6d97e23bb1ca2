#pragma once

// The take-off printed as a drawing: the chosen object kinds and elevation
// labels drawn by the plan drawing engine onto the report's picture, fitted
// to the page and turned a quarter when a wide drawing meets a tall page.

#include "ReportForms.h"

#include "geometry/QMV_Base_Const.h"

#include <QRectF>

#include <cstdint>
#include <string>

class TdmDirt_Base;

// What "Print Takeoff" prints.
struct TTakeoffChoices {
    bool Grid = true;
    bool ProjectBoundaries = true;
    bool TopsoilStrip = false;
    bool TopsoilRespread = false;
    // Existing
    bool ExContours = false, ExPoints = false, ExAreas = false, ExDesignLines = false, ExBorings = false;
    // Proposed
    bool PrContours = false, PrPoints = false, PrAreas = false, PrTrenches = false, PrDesignLines = false;
    // Elevation labels
    bool ElContours = false, ElPoints = false, ElAreas = false, ElTrenches = false, ElDesignLines = false;
};

// The choices named in a comma-separated list of layers ("grid",
// "boundaries", "existing-contours", ..., "all"), each ticked, the rest
// not. False, with the first name not known in unknown, when one is not.
bool TakeoffChoicesOf(const std::string& list, TTakeoffChoices& choices, std::string& unknown);
// The layer names the list takes, comma-separated, in the dialog's order.
std::string TakeoffLayerNames();

// How a drawing of the given extent fits a picture W wide and H high:
// drawing units per pixel, the offsets that centre it, and whether it is
// turned. Empty for an extent without area (nothing to fit).
struct TTakeoffFit {
    bool Empty = true;
    bool Rotate = false;
    double Zoom = 1.0;
    int OffsetX = 0;
    int OffsetY = 0;
    // The drawing's extent on the picture, from the picture's corner.
    QRectF Area;
};
TTakeoffFit FitTakeoff(const TQMVRealPoint& extent, double W, double H);

// Where the drawing is and what is printed of it.
struct TTakeoffDrawing {
    TQMVRealPoint Origin;            // drawing point at the picture's corner
    TQMVRealPoint Extent;            // the drawing's size to fit
    TQMVRealPoint CalculationOrigin; // the grid's corner and size
    TQMVRealPoint CalculationExtent;
    double GridSizeTic = 0.0;
    std::int32_t GridNumX = 0; // the grid's columns and rows, which name its squares
    std::int32_t GridNumY = 0;
    int NumberDecimals_E = 2;
    TTakeoffChoices Choices;
};

namespace gv {
class IDocumentHost;
}

// The document's drawing as the take-off print fits it: the project's view
// and the calculation grid, with the window's grid size and decimals.
TTakeoffDrawing TakeoffDrawingOf(TdmDirt_Base& doc, const gv::IDocumentHost& host);

class TfrmTakeoff_Rpt : public TfrmBase_Rpt_G2 {
public:
    explicit TfrmTakeoff_Rpt(TdmDirt_Base& doc);

    void setDrawing(const TTakeoffDrawing& d) { fDrawing = d; }
    const TTakeoffDrawing& Drawing() const { return fDrawing; }
    void AlignImages() override;

    // Draws the take-off into target (device pixels); an empty drawing gets
    // a note instead.
    void PaintTakeoff(QPainter& p, const QRectF& target);

private:
    TdmDirt_Base& fDoc;
    TTakeoffDrawing fDrawing;
};

// The note printed for a drawing with nothing to fit.
extern const char* const kEmptyTakeoffNote;
