#pragma once

// The document's table classes: binders that name the fields of the point,
// layer and soil tables, and the drawable object tables. A drawable table
// keeps the selection, paints one object by raising its object event, visits
// all its objects (Scan), restyles all objects of one kind (ChangeStyles)
// and hit-tests a drawing point (SelectTestReal).
//
// Field references are resolved once, when the document defines the fields;
// nothing here looks a field up by name while it walks records.

#include "geometry/QMV_Base_Const.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/core/Dataset.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A notification with the sender only.
using TNotifyEvent = gv::Event<void*>;

// One object of a visit: Object_No, Object_Type, Object_Color, LineWidth,
// LineStyle, PointStyle, FillStyle, Elevations, Proposed, Points (drawing
// units), Count, Negative, Sender (the table). The two lists live for the
// one call only; a handler copies what it keeps.
using TObjectChangeEvent =
    gv::Event<std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
              std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*>;

class eSelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Selected objects are drawn in fuchsia, or in aqua when fuchsia is their own colour.
constexpr TColor clSelection = 0xFF00FF;
constexpr TColor clSelectionAlt = 0xFFFF00;
constexpr TColor SelectionColor(TColor own, bool selected)
{
    if (!selected)
        return own;
    return own == clSelection ? clSelectionAlt : clSelection;
}

// Elevation a trench point carries in its object event when its elevation is
// still to be calculated.
constexpr double TrenchCalcElevation = -99999.0;

// ---- binders ----

class TQMVwwMemTableXY_Base : public TQMVwwMemTable {
public:
    using TQMVwwMemTable::TQMVwwMemTable;
    gv::Field* FldX = nullptr;
    gv::Field* FldY = nullptr;
    gv::Field* PointNoField = nullptr;
    gv::Field* ElevationField = nullptr;
};

class TQMVwwMemTableXY : public TQMVwwMemTableXY_Base {
public:
    using TQMVwwMemTableXY_Base::TQMVwwMemTableXY_Base;
};

class TQMVwwMemTableXYTrench : public TQMVwwMemTableXY {
public:
    using TQMVwwMemTableXY::TQMVwwMemTableXY;
    gv::Field* CalcElevationField = nullptr; // the point's elevation is to be calculated
    gv::Field* DepthField = nullptr;
    gv::Field* InverseElevationField = nullptr;
};

class TQMVwwMemTableLayer : public TQMVwwMemTable {
public:
    using TQMVwwMemTable::TQMVwwMemTable;
    gv::Field* DepthField = nullptr;
};

class TQMVwwMemTableBoring : public TQMVwwMemTableLayer {
public:
    using TQMVwwMemTableLayer::TQMVwwMemTableLayer;
    gv::Field* MaterialIDField = nullptr;
    gv::Field* PointNoField = nullptr;
    gv::Field* StrataNoField = nullptr;
};

class TQMVwwMemTableAreaLayer : public TQMVwwMemTableLayer {
public:
    using TQMVwwMemTableLayer::TQMVwwMemTableLayer;
    gv::Field* BackFillField = nullptr;
    gv::Field* IncludeOffsetField = nullptr;
    gv::Field* LayerNoField = nullptr;
    gv::Field* MaterialField = nullptr;
    gv::Field* VolumeField = nullptr;
};

class TQMVwwMemTableMaterial : public TQMVwwMemTable {
public:
    using TQMVwwMemTable::TQMVwwMemTable;
    gv::Field* ColorField = nullptr;
    gv::Field* CutField = nullptr;
    gv::Field* FillStyleField = nullptr;
    gv::Field* IndexField = nullptr;
    gv::Field* LineWidthField = nullptr;
    gv::Field* SwellFactorField = nullptr;
    gv::Field* TopsoilField = nullptr;
    gv::Field* UsableField = nullptr;
};

// ---- drawable tables ----

class TQMVMemTableDirt : public TQMVwwMemTable {
public:
    explicit TQMVMemTableDirt(std::string name = {});

    TObjectChangeEvent OnObjectChange;
    TNotifyEvent OnSelectionChange;

    gv::Field* ColorField = nullptr;
    gv::Field* FillStyleField = nullptr;
    gv::Field* IndexField = nullptr; // the object number
    gv::Field* LineStyleField = nullptr;
    gv::Field* LineWidthField = nullptr;
    gv::Field* PointStyleField = nullptr;

    bool XYReal() const { return fXYReal; }
    void setXYReal(bool v) { fXYReal = v; }

    // The selected object number, -1 for none. Writing only stores it.
    std::int32_t Selected() const { return fSelected; }
    virtual void setSelected(std::int32_t value);

    // While set, a visit highlights the selected object.
    bool Examine() const { return fExamine; }
    void setExamine(bool v) { fExamine = v; }
    // Filter state read by the document's record filters.
    bool Proposed() const { return fProposed; }
    void setProposed(bool v) { fProposed = v; }
    bool ShowBoth() const { return fShowBoth; }
    void setShowBoth(bool v) { fShowBoth = v; }
    // A visit or a hit test walks the table.
    bool Scanning() const { return fScanning; }
    void setScanning(bool v) { fScanning = v; }

    // Goes to the object whose index key equals iObject.
    virtual bool GoToObject(std::int32_t iObject);
    // Raises the object event for the current record.
    virtual void PaintCurrentObject(bool Selected) = 0;
    virtual void PaintObject(bool Selected);
    // Raises the object event for every record the filter lets through.
    virtual void Scan() = 0;
    // Copies the current record's drawing attributes to every object of its kind.
    virtual void ChangeStyles() = 0;
    // Hit test; on a hit thePoint becomes the exact position of the point hit.
    virtual bool SelectTestReal(TQMVRealPoint& thePoint, double Radius) = 0;

    // Goes to object n (unless -1) and paints it.
    void RepaintObject(std::int32_t n, bool Selected);

    // The last hit-test box (open on every side).
    double SelectionXMinus() const { return fSelectionXMinus; }
    double SelectionXPlus() const { return fSelectionXPlus; }
    double SelectionYMinus() const { return fSelectionYMinus; }
    double SelectionYPlus() const { return fSelectionYPlus; }

protected:
    std::int32_t CurrentObjectNo() const;
    // The current record's colour after the selection rule.
    TColor CurrentColor(bool Selected) const;
    void SetSelectionBox(const TQMVRealPoint& p, double Radius);
    bool InSelectionBox(double x, double y) const;
    // The visit walk: every record from the first, highlighted while Examine is set.
    void PaintAll();
    // Copies the listed attributes of the current record to every record whose
    // kindField equals the current one's (every record when kindField is null),
    // then goes back to the selected object.
    void CopyStyles(const std::vector<gv::Field*>& attributes, gv::Field* kindField);
    void RaiseObject(std::int32_t Object_Type, TColor color, std::int32_t LineStyle,
                     TZRPointStyle PointStyle, std::int32_t FillStyle, std::vector<double>& Elevations,
                     bool Proposed, std::vector<TQMVRealPoint>& Points, std::int32_t Count, bool Negative);

    static std::int32_t IntOf(const gv::Field* f) { return f ? f->asInteger() : 0; }
    static double FloatOf(const gv::Field* f) { return f ? f->asFloat() : 0.0; }
    static bool BoolOf(const gv::Field* f) { return f ? f->asBoolean() : false; }
    static TZRPointStyle PointStyleOf(std::int32_t value);

    double fSelectionXMinus = 0.0;
    double fSelectionXPlus = 0.0;
    double fSelectionYMinus = 0.0;
    double fSelectionYPlus = 0.0;
    std::int32_t fSelected = -1;
    bool fProposed = false;
    bool fShowBoth = false;
    bool fExamine = false;
    bool fXYReal = true;
    bool fScanning = false;
};

// An object table with a point detail table.
class TQMVMemTableDirtXY : public TQMVMemTableDirt {
public:
    using TQMVMemTableDirt::TQMVMemTableDirt;

    gv::Field* ProposedField = nullptr;
    gv::Field* DepthField = nullptr;
    gv::Field* NameField = nullptr;
    gv::Field* TypeField = nullptr;

    TQMVwwMemTableXY* TableXY() const { return fTableXY; }
    virtual void setTableXY(TQMVwwMemTableXY* table) { fTableXY = table; }
    TQMVwwMemTableXY* TableOffsetXY() const { return fTableOffsetXY; }
    void setTableOffsetXY(TQMVwwMemTableXY* table) { fTableOffsetXY = table; }

    // Number of the point last hit, -1 for none.
    std::int32_t SelectedXY() const { return fSelectedXY; }
    void setSelectedXY(std::int32_t v) { fSelectedXY = v; }
    // Name of the point table's point-number field.
    const std::string& IndexXY() const { return fIndexXY; }

    // Derives the point-number field from the point table's index field
    // names (the part after the first ";"); call once the tables are bound.
    void Loaded();

    void Scan() override;
    bool SelectTestReal(TQMVRealPoint& thePoint, double Radius) override;
    virtual bool SelectTestXY(TQMVwwMemTableXY& table, TQMVRealPoint& thePoint, double Radius);

protected:
    // Regions and areas close back to their first corner.
    virtual bool ClosedOutline() const { return false; }
    // A pick that found no corner: the object whose line passes within the
    // radius (the nearest), else the one whose outline holds the point (the
    // smallest); thePoint becomes the object's corner nearest the point.
    bool HitLineOrInside(TQMVwwMemTableXY& table, TQMVRealPoint& thePoint, double Radius, std::int32_t& hitObject,
                         std::int32_t& hitPoint);
    // Contours and design lines go to the end after a visit when the selected
    // object is not of the table's section.
    virtual bool ScanChecksProposed() const { return false; }
    // Reads the current object's points (and elevations when asked) from a
    // point table, in its order. At most maxCount points when maxCount >= 0.
    // The current object's points from TableXY (elevations from its
    // ElevationField when asked); false when there is nothing to raise:
    // no handler assigned or no point.
    bool ReadObject(std::vector<TQMVRealPoint>& points, std::vector<double>* elevations);
    static void ReadPoints(TQMVwwMemTableXY& table, std::vector<TQMVRealPoint>& points,
                           std::vector<double>* elevations, gv::Field* elevationField,
                           std::int32_t maxCount = -1);

    TQMVwwMemTableXY* fTableXY = nullptr;
    TQMVwwMemTableXY* fTableOffsetXY = nullptr;
    std::int32_t fSelectedXY = -1;
    std::string fIndexXY;
    gv::Field* fPointNoXY = nullptr; // the field named fIndexXY
};

// The base of the tables whose objects are existing or proposed.
class TQMVMemTableDirtXY_Prop : public TQMVMemTableDirtXY {
public:
    using TQMVMemTableDirtXY::TQMVMemTableDirtXY;
};

class TQMVMemTableRegion : public TQMVMemTableDirtXY {
public:
    using TQMVMemTableDirtXY::TQMVMemTableDirtXY;

    gv::Field* IncExcField = nullptr; // the region is included
    // The region name is NameField; the point table is TableXY.

    // Regions raised as outlines only (fill style 1).
    bool ClearFill() const { return fClearFill; }
    void setClearFill(bool v) { fClearFill = v; }
    // The region type the record filter passes.
    std::int32_t RegionType() const { return fType; }
    void setRegionType(std::int32_t v) { fType = v; }
    // For regions the section flag selects included or excluded regions.
    bool Include() const { return fProposed; }
    void setInclude(bool v) { fProposed = v; }

    void PaintCurrentObject(bool Selected) override;
    void ChangeStyles() override;

protected:
    bool ClosedOutline() const override { return true; }

private:
    bool fClearFill = false;
    std::int32_t fType = 0;
};

// Contour lines, and length measurements (ElevationField bound to the length).
class TQMVMemTableContour : public TQMVMemTableDirtXY_Prop {
public:
    using TQMVMemTableDirtXY_Prop::TQMVMemTableDirtXY_Prop;

    gv::Field* ElevationField = nullptr;

    void PaintCurrentObject(bool Selected) override;
    void ChangeStyles() override;

protected:
    bool ScanChecksProposed() const override { return true; }
};

class TQMVMemTableArea : public TQMVMemTableDirtXY_Prop {
public:
    using TQMVMemTableDirtXY_Prop::TQMVMemTableDirtXY_Prop;

    gv::Field* AreaField = nullptr;
    gv::Field* PerimeterField = nullptr;
    gv::Field* OffsetPerimeterField = nullptr;
    gv::Field* OffsetAreaField = nullptr;
    gv::Field* NegativeField = nullptr;
    gv::Field* OffsetField = nullptr;
    // The area name is NameField, the corners TableXY, the overcut outline
    // TableOffsetXY (one point per corner).

    TQMVwwMemTableAreaLayer* TableAreaLayer() const { return fTableLayer; }
    void setTableAreaLayer(TQMVwwMemTableAreaLayer* table) { fTableLayer = table; }

    bool Negative() const { return fNegative; }
    void setNegative(bool v) { fNegative = v; }
    // While set, an area with an overcut is raised once, with its own corners.
    bool InhibitOffsetPaint() const { return fInhibitOffsetPaint; }
    void setInhibitOffsetPaint(bool v) { fInhibitOffsetPaint = v; }

    void PaintCurrentObject(bool Selected) override;
    void ChangeStyles() override;

    // Fills the cursor with the selected area's corners, anchored at the
    // selected corner. Throws eSelectionError when nothing is selected or
    // the cursor is already allocated.
    void GetSelectedAreaReal(TCopyAreaCursor& cursor);

protected:
    bool ClosedOutline() const override { return true; }

private:
    TQMVwwMemTableAreaLayer* fTableLayer = nullptr;
    bool fNegative = false;
    bool fInhibitOffsetPaint = false;
};

// Point elevations and borings: one point per record, no point table.
class TQMVMemTablePoint : public TQMVMemTableDirt {
public:
    using TQMVMemTableDirt::TQMVMemTableDirt;

    gv::Field* FldX = nullptr;
    gv::Field* FldY = nullptr;
    gv::Field* ElevationField = nullptr;
    gv::Field* ProposedField = nullptr;

    // A visit or a hit test runs.
    bool Scan_or_Test() const { return fScan_or_Test; }
    void setScan_or_Test(bool v) { fScan_or_Test = v; }

    void PaintCurrentObject(bool Selected) override;
    void Scan() override;
    void ChangeStyles() override;
    bool SelectTestReal(TQMVRealPoint& thePoint, double Radius) override;

private:
    bool fScan_or_Test = false;
};

class TQMVMemTableTrench : public TQMVMemTableDirtXY_Prop {
public:
    explicit TQMVMemTableTrench(std::string name = {});

    gv::Field* TrenchTypeField = nullptr;

    std::int32_t TrenchType() const { return fType; }
    void setTrenchType(std::int32_t v) { fType = v; }

    TQMVwwMemTableXYTrench* TableTrenchXY() const { return fTableXYTrench; }
    // Sets both the trench point table and TableXY.
    void setTableTrenchXY(TQMVwwMemTableXYTrench* table);
    void setTableXY(TQMVwwMemTableXY* table) override;

    void PaintCurrentObject(bool Selected) override;
    void ChangeStyles() override;

private:
    std::int32_t fType = 0;
    TQMVwwMemTableXYTrench* fTableXYTrench = nullptr;
};

class TQMVMemTableDesignLine : public TQMVMemTableDirtXY_Prop {
public:
    using TQMVMemTableDirtXY_Prop::TQMVMemTableDirtXY_Prop;

    void PaintCurrentObject(bool Selected) override;
    void ChangeStyles() override;

protected:
    bool ScanChecksProposed() const override { return true; }
};
