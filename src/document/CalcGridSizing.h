#pragma once

// Laying the grid of squares over a project before it is calculated: the
// square size in project units and in drawing units, the project extents,
// the grid's origin, offset, columns and rows (written into the project
// header), an automatic square size for a new project, and the alignment of
// the grid to a point or to the boundary.
//
// The main window keeps one of these beside its grid-size choice and shows
// what it holds; a build without the window (the calculation tool, tests)
// uses it alone:
//
//   TCalcGridSizing sizing(doc);
//   sizing.SelectGridSizeButton(doc.GridSize());   // or SetAutoGridSize(true)
//   sizing.ComputeGridSize();                       // header's grid set up
//
// The document reads the square size in drawing units from its host
// (IDocumentHost::gridSizeTic); the host must answer GridSizeTic() of the
// sizing that laid the grid.

#include "geometry/QMV_Base_Const.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TdmDirt_Base;
struct THeaderInfo;

// The answers of the Align Grid dialog.
struct TGridAlignment {
    enum TKind { Reset, ToBoundary, ToPoint };
    // Horizontal: Left, Right, NoChange, ResetSide; vertical: Top, Bottom, NoChange, ResetSide.
    enum TSide { LeftOrTop = 0, RightOrBottom = 1, NoChange = 2, ResetSide = 3 };
    TKind Kind = Reset;
    TSide Horizontal = NoChange;
    TSide Vertical = NoChange;
    bool HalfGrid = false;
};

class TCalcGridSizing {
public:
    // The "Other" choice of the grid sizes.
    static constexpr std::int32_t OtherButton = 7;
    // Grid points of the 3-D view from which the size warning is shown.
    static constexpr double LargeViewPoints = 160001.0;

    explicit TCalcGridSizing(TdmDirt_Base& doc);

    // The square size of a choice (0 to 6) in feet or metres; 0 for others.
    static std::int32_t ButtonGridSize(std::int32_t button, bool metric);

    // ---- the window's choice ----
    // -1 while no grid size is chosen.
    std::int32_t SelectedButton() const { return fSelectedButton; }
    void setSelectedButton(std::int32_t button) { fSelectedButton = button; }
    // The Other edit's text (millimetres in a millimetre project).
    const std::string& OtherText() const { return fOtherText; }
    void setOtherText(const std::string& text) { fOtherText = text; }
    bool OtherVisible() const { return fSelectedButton == OtherButton; }
    // The square size the choice stands for, in project units; the Other
    // edit's whole number, 100 (100 m in a millimetre project) when it holds
    // no positive whole number.
    std::int32_t ChosenGridSize() const;
    // The square size a text of the Other edit stands for, in project
    // units; nothing when it lays out no squares (no whole number above 0,
    // or below 1000 in a millimetre project).
    std::optional<std::int32_t> OtherSize(const std::string& text) const;
    // What the user is told of a text OtherSize refuses.
    std::string OtherSizeRefusal(const std::string& text) const;

    // Shows a square size in the choice: its button, or Other with the size.
    void SelectGridSizeButton(std::int32_t size);

    // Told after every search for the extents and every request to lay out
    // the grid, whatever came of it, so that a view of the plan shows what
    // the header then holds.
    std::function<void()> OnExtentsFound;
    std::function<void()> OnGridSetUp;

    // ---- results ----
    double GridSizeTic() const { return fGridSizeTic; }
    std::int32_t ViewPerGrid() const { return fViewPerGrid; }
    double GridSizeView() const { return fGridSizeView; }
    // The size warning is shown once per size; loading a project inhibits it.
    bool InhibitGridMessage() const { return fInhibitGridMessage; }
    void setInhibitGridMessage(bool v) { fInhibitGridMessage = v; }
    bool GridMessageDisplayed() const { return fGridMessageDisplayed; }

    // ---- the steps ----
    // The document's grid size from the choice, its size in drawing units,
    // and the grid laid out (when the project has extents and a scale).
    void ComputeGridSize();
    // The boundary's extent into the header: Calc_Min/Max, ProjectExtents,
    // ProjectOrigin and ProjectView (5 % margins). False without a boundary.
    bool FindProjectExtents();
    // Origin, offset, size, columns and rows of the grid into the header,
    // the CAD origin and the drawing units per calculation node into the
    // document. Nothing without a chosen size, a size in drawing units or a
    // boundary.
    void SetupCalculationGrid();
    // Picks a square size giving about 40 squares shaped like the project,
    // when none is chosen and the drawing is ready for take-off. A boundary
    // without extent in X or Y is named to the user. True when a size was
    // picked.
    bool SetAutoGridSize(bool drawingReady);
    // The document asks for the grid: extents, automatic size, grid.
    void CalcGridSize(bool drawingReady);
    // Any change of the chosen size: the grid laid out again when a size is
    // chosen, the project marked changed as asked. True when the project
    // can then be calculated (a size is chosen and is not 0).
    bool GridSizeChanged(bool dataChanged);
    // The resolution choice (0 Low to 3 Very High) into the header, then as
    // any change of the size.
    bool ResolutionChanged(std::int32_t calcRes);

    // ---- alignment ----
    // False, after telling the user, when the project has no boundary.
    bool CanAlignGrid();
    // The grid offsets from the dialog's answers, then the grid laid out
    // again and the project marked changed. selected is the last selection
    // point; invertY whether the plan's Y grows downwards.
    void AlignGrid(const TGridAlignment& answer, const TQMVRealPoint& selected, bool invertY);
    // An offset reduced to the square size, truncated to a whole number.
    double ModGrid(double offset) const;
    // An offset moved by whole squares into [-T, 0]; unchanged for T <= 0.
    static double WrapOffset(double offset, double T);

private:
    bool LookForExtents();
    // found: whether the extents just found are there; null finds them.
    void SetUpGrid(const bool* found);
    void LayOutGrid(const bool* found);
    THeaderInfo& Header() const;
    bool Metric() const;
    bool Millimetres() const;

    TdmDirt_Base& fDoc;
    std::int32_t fSelectedButton = -1;
    std::string fOtherText = "100";
    double fGridSizeTic = 0.0;
    std::int32_t fViewPerGrid = 5;
    double fGridSizeView = 0.0;
    bool fInhibitGridMessage = false;
    bool fGridMessageDisplayed = false;
};
