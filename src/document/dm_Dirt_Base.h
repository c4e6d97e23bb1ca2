#pragma once

// The project document: every object table of a project with its data
// source, the header records, the model components, the change flags, the
// events through which the document reports back, and the messages it posts
// to the main window. What it needs of the main window comes through the
// ports handed to it at construction.

#include "document/HeaderInfo.h"
#include "document/QMV_crc.h"
#include "document/TQMVMemTable_Dirt.h"
#include "geometry/QMVAreaPoly.h"
#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVNodeShares.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Dataset.h"
#include "platform/core/Event.h"
#include "platform/core/IBusyDialog.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IMessageSink.h"
#include "platform/core/IUserInterface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Model components the calculation builds on; the document holds one of each.
class TQMVBaseGridArray;
class TQMVCalcArray;
class TQMVPolyOffset;
class TQMVStrataArray;
class TQMVBoringLog;
class TdmSurfaceSource;
struct TAreaRecord;
struct TAreaVertex;

using TOnDMStatusEvent = gv::Event<const std::string&, void*>;
using TOnRegionDataChangeEvent = gv::Event<bool, void*>;
using TOnAreaDataChangeEvent = gv::Event<bool, void*>;
// A table's record filter: (Accept, the table).
using TFilterHandler = std::function<void(bool&, gv::Dataset&)>;

class e_dmDirtException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Index names of the tables.
inline constexpr const char* IdxBoringsPrimary = "tblBoringsPrimary";

class TdmDirt_Base {
public:
    TdmDirt_Base(gv::IDocumentHost& host, gv::IUserInterface& ui, gv::IBusyDialog& busyDialog,
                 gv::IMessageSink& messages);
    virtual ~TdmDirt_Base();
    TdmDirt_Base(const TdmDirt_Base&) = delete;
    TdmDirt_Base& operator=(const TdmDirt_Base&) = delete;

    // ---- tables and data sources ----
    // The soil types come first: the strata look their names up there.
    TQMVwwMemTableMaterial tblMaterial{"tblMaterial"};
    TQMVMemTableContour tblContour{"tblContour"};
    TQMVwwMemTableXY tblContourXY{"tblContourXY"};
    TQMVMemTablePoint tblPoint{"tblPoint"};
    TQMVMemTableArea tblPoly{"tblPoly"};
    TQMVwwMemTableXY tblPolyXY{"tblPolyXY"};
    TQMVwwMemTableXY tblPolyOffsetXY{"tblPolyOffsetXY"};
    TQMVwwMemTableAreaLayer tblPolyLayer{"tblPolyLayer"};
    TQMVMemTableRegion tblRegion{"tblRegion"};
    TQMVwwMemTableXY tblRegionXY{"tblRegionXY"};
    TQMVMemTableTrench tblTrench{"tblTrench"};
    TQMVwwMemTableXYTrench tblTrenchXY{"tblTrenchXY"};
    TQMVMemTableDesignLine tblDes_Line{"tblDes_Line"};
    TQMVwwMemTableXY tblDes_LineXY{"tblDes_LineXY"};
    TQMVMemTableContour tblLength{"tblLength"};
    TQMVwwMemTableXY tblLengthXY{"tblLengthXY"};
    TQMVMemTablePoint tblBorings{"tblBorings"};
    TQMVwwMemTableBoring tblBoringLogs{"tblBoringLogs"};
    TQMVwwMemTableBoring tblBoringLogs_Work{"tblBoringLogs_Work"};
    TQMVwwMemTableBoring tblStrata{"tblStrata"};
    TQMVwwMemTable tblAnalysis{"tblAnalysis"};
    TQMVwwMemTable tblGrid{"tblGrid"};
    TQMVwwMemTable tblSquare{"tblSquare"};
    TQMVwwMemTable tblViewGrid{"tblViewGrid"};

    gv::DataSource dsMaterial{&tblMaterial};
    gv::DataSource dsContour{&tblContour};
    gv::DataSource dsContourXY{&tblContourXY};
    gv::DataSource dsPoint{&tblPoint};
    gv::DataSource dsPoly{&tblPoly};
    gv::DataSource dsPolyXY{&tblPolyXY};
    gv::DataSource dsPolyOffsetXY{&tblPolyOffsetXY};
    gv::DataSource dsPolyLayer{&tblPolyLayer};
    gv::DataSource dsRegion{&tblRegion};
    gv::DataSource dsRegionXY{&tblRegionXY};
    gv::DataSource dsTrench{&tblTrench};
    gv::DataSource dsTrenchXY{&tblTrenchXY};
    gv::DataSource dsDes_Line{&tblDes_Line};
    gv::DataSource dsDes_LineXY{&tblDes_LineXY};
    gv::DataSource dsLength{&tblLength};
    gv::DataSource dsLengthXY{&tblLengthXY};
    gv::DataSource dsBorings{&tblBorings};
    gv::DataSource dsBoringLogs{&tblBoringLogs};
    gv::DataSource dsBoringLogs_Work{&tblBoringLogs_Work};
    gv::DataSource dsStrata{&tblStrata};
    gv::DataSource dsAnalysis{&tblAnalysis};
    gv::DataSource dsGrid{&tblGrid};
    gv::DataSource dsSquare{&tblSquare};
    gv::DataSource dsViewGrid{&tblViewGrid};

    // ---- model components ----
    TQMVBoundsArray baProject{rt_IncludeExclude};
    TQMVBoundsArray baTopsoilStrip{rt_TopsoilStrip};
    TQMVBoundsArray baTopsoilSpread{rt_TopsoilSpread};
    TQMVAreaArray aaProposed;
    TQMVAreaArray aaExisting;
    // Built by the calculation; empty until then.
    TQMVCalcArray* CalcArray() const { return fCalcArray; }
    TQMVPolyOffset* PolyOffset() const { return fPolyOffset; }
    TQMVStrataArray* StrataArray() const { return fStrataArray; }
    TQMVBoringLog* QMVBoringLog1() const { return fBoringLog; }

    gv::IBusyDialog& BusyDialog() const { return fBusyDialog; }
    TQMVCRC_16 QMVCRC_16;
    // The open and save dialogs' settings.
    gv::FileDialogRequest dlgOpen;
    gv::FileDialogRequest dlgSave;

    // ---- events ----
    TOnDMStatusEvent OnStatusMessageEvent;
    TNotifyEvent OnOpenFile;
    TNotifyEvent OnDataChange;
    TNotifyEvent OnStateChange;     // sender: the data source (void* to gv::DataSource)
    TNotifyEvent OnSelectionChange; // sender: the document
    TNotifyEvent OnCalcGridSize;
    TOnRegionDataChangeEvent OnRegionDataChange;
    TOnAreaDataChangeEvent OnAreaDataChange;
    TNotifyEvent OnAfterBoringScroll;
    TOnMakeRXY OnMakeRXY; // stored only

    // The object events live in the tables; these name them.
    TObjectChangeEvent& OnAreaEvent() { return tblPoly.OnObjectChange; }
    TObjectChangeEvent& OnBoringEvent() { return tblBorings.OnObjectChange; }
    TObjectChangeEvent& OnContourEvent() { return tblContour.OnObjectChange; }
    TObjectChangeEvent& OnLengthEvent() { return tblLength.OnObjectChange; }
    TObjectChangeEvent& OnPointEvent() { return tblPoint.OnObjectChange; }
    TObjectChangeEvent& OnRegionEvent() { return tblRegion.OnObjectChange; }
    TObjectChangeEvent& OnTrenchEvent() { return tblTrench.OnObjectChange; }
    TObjectChangeEvent& OnDesignLineEvent() { return tblDes_Line.OnObjectChange; }

    // ---- header records ----
    pHeaderinfo HeaderInfo() { return &fHeaderInfo; }
    pT3DInfo Plot3DInfo() { return &fPlot3DInfo; }

    // ---- life cycle and change tracking ----
    // Starts a new, empty project. Leaves the file name, the change flags and
    // the user-defined fields to the caller.
    virtual void Initialize();
    void CloseTables();
    // Opens the table first when bOpen; an empty source makes it stand alone.
    void SetupDetailTable(gv::Dataset& theTable, gv::DataSource* theDataSource,
                          const std::string& sIndexName, const std::string& sIndexFields,
                          const std::string& sMasterFields, const std::string& sDetailFields, bool bOpen);
    // DataChanged sets all three data flags; HeaderChanged the header flag.
    void setChanged(bool DataChanged, bool HeaderChanged);
    void ResetChanged();
    bool Changed() const { return fHeaderChanged || fDataChanged; }
    bool DataChanged() const { return fDataChanged; }
    bool HeaderChanged() const { return fHeaderChanged; }
    bool DataChangedAfterCalc() const { return fDataChangedAfterCalc; }
    void setDataChangedAfterCalc(bool v) { fDataChangedAfterCalc = v; }
    // Pending edits of the current object kind.
    void SaveChanges();
    void CancelChanges();
    bool CheckEdit();

    // ---- numbering of new records ----
    // A master table numbers a new record from its counter (counter + 1;
    // borings and soil types count from 0, after a table opened at -1);
    // points, corners and layers take their master's LastPoint or LastLayer
    // raised by 1; strata are numbered 2, 4, 6 ... below their boring.
    enum TCounter {
        ctContour, ctPoint, ctPoly, ctRegion, ctTrench, ctDesign, ctLength, ctBoring, ctMaterial,
        ctOffsetPoint, // corners of overcut outlines, one counter for the whole table
        ctSoilLayer    // the number the next stratum of the current boring takes
    };
    std::int32_t& Counter(TCounter which);
    // Whoever adds records that keep numbers of their own (a reader, a
    // copy) suspends the numbering for a scope and keeps the counters at or
    // above the numbers it stores:
    //   { TdmDirt_Base::NumberingSuspension keep(doc);
    //     t.append(); t.IndexField->setAsInteger(stored); t.post();
    //     doc.Counter(TdmDirt_Base::ctContour) = std::max(doc.Counter(...), stored); }
    // While suspended a new record gets its defaults but no number, a new
    // point or layer leaves its master's counter alone. Suspensions nest.
    class NumberingSuspension {
    public:
        explicit NumberingSuspension(TdmDirt_Base& doc) : doc_(doc) { ++doc_.fNumberingSuspended; }
        ~NumberingSuspension() { --doc_.fNumberingSuspended; }
        NumberingSuspension(const NumberingSuspension&) = delete;
        NumberingSuspension& operator=(const NumberingSuspension&) = delete;

    private:
        TdmDirt_Base& doc_;
    };
    bool NumberingSuspended() const { return fNumberingSuspended > 0; }

    // ---- soil types and strata ----
    // Appends a soil type with the defaults and this description; returns its id.
    std::int32_t AddMaterial(const std::string& Description);
    // Gives the current stratum this soil type.
    void setSoilType(std::int32_t SoilType_ID);
    // Renumbers the current boring's strata 2, 4, 6 ..., chains each top to
    // the bottom above it and recomputes bottoms or depths.
    void RefreshBorings();
    // Clears the flag that a tracked region field changed.
    void ResetTypeChanged() { fRegionTypeChanged = false; }
    bool RegionTypeChanged() const { return fRegionTypeChanged; }
    // The next stratum of the current boring: its number and top elevation.
    std::int32_t LastSoilLayer() const { return fLastSoilLayer; }
    double LastElevation() const { return fLastElevation; }

    // ---- object kinds and selection ----
    std::int32_t TakeoffMode() const { return fTakeoffMode; }
    void setTakeoffMode(std::int32_t Value);
    void GoToSelection();
    // Clears the selection of one kind, or of every kind for -1.
    void ResetSelections(std::int32_t TakeoffType);
    // The drawable table of an object kind (regions for 0 to 2); null for others.
    TQMVMemTableDirt* KindTable(std::int32_t kind);
    gv::DataSource* KindDataSource(std::int32_t kind);
    // The eight drawable tables.
    std::vector<TQMVMemTableDirt*> KindTables();
    // Every table of the document.
    std::vector<gv::Dataset*> AllTables();
    // "Surface", "Other", "Subgrade", "Basement" for area types 0 to 3, else "Unknown".
    static const char* AreaTypeName(std::int32_t type);

    // Hit test of a kind's table; true on a hit (thePoint moves to the point hit).
    bool SelectTest(std::int32_t Takeoff_Type, bool bProposed, TQMVRealPoint& thePoint, double Radius);
    // Step to the next (updUp) or previous (updDown) object and select it;
    // returns the selection (-1 for an empty table).
    std::int32_t stepArea(TUpDownDirection Direction);
    std::int32_t StepBoring(TUpDownDirection Direction);
    std::int32_t StepContour(TUpDownDirection Direction);
    std::int32_t StepLength(TUpDownDirection Direction);
    std::int32_t StepPoint(TUpDownDirection Direction);
    std::int32_t StepRegion(TUpDownDirection Direction);
    std::int32_t StepTrench(TUpDownDirection Direction);
    std::int32_t StepDesignLine(TUpDownDirection Direction);
    // Deletes the current object of the current kind with its points, layers and strata.
    void DeleteObject();
    // Drops the last point of the current object of a kind. True when no
    // point is left (or the kind's object is a point itself); otherwise
    // newPoint is the new last point.
    bool DeleteLastPoint(std::int32_t TakeoffType, TQMVRealPoint& newPoint);
    // Gives every object of the current object's kind its drawing attributes.
    void ChangeObject();
    // Every corner of the current surface or basement area takes this elevation.
    void ChangeAreaElevation(double newElevation);
    // Closes the current area on its first corner; X, Y become that corner.
    bool CloseArea(double& X, double& Y);
    // Completes the current area (or drops it when it has no corner) and adds it to its set.
    void CloseAreaEndLine();
    // Closes the current region on its first point and adds it to its set;
    // its points are cleaned as its ring in the set keeps them.
    bool CloseRegion(double& X, double& Y);
    // Copies the layers of area idxOld to area idxNew.
    void CopyPolyLayers(std::int32_t idxOld, std::int32_t idxNew);
    // Appends the cursor's corners to area idxNew, moved so that its origin lies at Position.
    void CopyPolyPoints(std::int32_t idxNew, const TCopyAreaCursor& CopyAreaCursor, const TQMVRealPoint& Position);
    // The section (existing or proposed, or both) a kind's table shows.
    void DisplayFilter(std::int32_t TakeOffType, bool newProposed, bool newShowBoth);
    // Examine mode: one kind's objects shown one by one.
    void setExamine(bool Value, std::int32_t Takeoff, std::int32_t Filter_Value);
    // The checking filters: objects of a kind that fail a check. None of the
    // flags set puts the normal filters back. Outside (spot elevations): the
    // spots that take no part in the surface (ProposedSpotsOutside).
    virtual void setCheckFilters(std::int32_t iTOIdx, bool Min, bool Max, bool Point, bool Outside = false);
    // The check last set: its kind and flags (none set: no check).
    struct TCheckFilters {
        std::int32_t Kind = -1;
        bool Min = false;
        bool Max = false;
        bool Point = false;
        bool Outside = false;
        bool On() const { return Min || Max || Point || Outside; }
    };
    const TCheckFilters& CheckFilters() const { return fCheckFilters; }
    // Sets a check again as it was, each object table keeping its record
    // and selection; nothing for no check. A check that cannot be set again
    // (its limits no longer read as numbers) leaves the normal filters on.
    void RestoreCheckFilters(const TCheckFilters& check);
    // The point table shows the points inside the selected area.
    void SetupPointinAreaFilter();
    // Installs a record filter (filter on only when one is given).
    static void setFilter(gv::Dataset& theTable, const TFilterHandler& theFilter);
    std::int32_t GetAreaParentFillStyle(std::int32_t AreaNo, bool Proposed) const;
    // The number of boring-log errors over all borings.
    std::int32_t CheckLogs();
    // The section has elevations to build a surface from.
    bool HaveElevations(bool Proposed);
    // The extent of the included project boundaries; false when there is none.
    bool FindBoundsMinMax(double& MinX, double& MaxX, double& MinY, double& MaxY);
    void getTotals(double& totCut, double& totFill, double& totTopsoilCut, double& totTopsoilFill, double& totSubCut,
                   double& totSubFill, double& fSubsoilCutLoose, double& fAvailableFill,
                   double& fAvailbleFillLoose);
    void GoToLast();

    // ---- visits ----
    void ScanContour(bool bProposed, bool bShowBoth);
    void ScanPoint(bool bProposed, bool bShowBoth);
    void ScanArea(bool bProposed, bool bShowBoth);
    void ScanDesignLine(bool bProposed, bool bShowBoth);
    void ScanBoringLogs(bool bProposed, bool bShowBoth);
    void ScanTrench();
    void ScanRegion(std::int32_t iType, bool bInclude, bool bShowBoth, bool BoundaryOnly);
    // Paints the selected area unselected.
    void ShowArea();
    // The area table's section filter (on or off as bFilter says); the table
    // is walked to its end and back to its start.
    void AreaFilter(bool bProposed, bool bShowBoth, bool bFilter);
    // The settings file of the save-phase dialog.
    const std::string& GetININame() const { return fININame; }
    // Content tests: records of any section; borings, soil types and strata
    // only count while the project uses boring logs.
    bool HaveAreas();
    bool HaveBorings();
    bool HaveSoils();
    bool HaveStrata();

    // ---- region and area sets ----
    // Rebuild the three region sets (with their areas) and the two area sets
    // from the tables. A polygon that cannot be built is named to the user
    // (who may delete its record) and the load stops silently (gv::Abort).
    void LoadRegions();
    void LoadAreas();
    // Fill pattern of the region enclosing a region, in the set of its type; 1 for others.
    std::int32_t GetRegionParentFillStyle(std::int32_t RegionNo, std::int32_t RegionType) const;

    // ---- user-defined fields 1 to 8 ----
    void getFieldInfo(std::string& sCaption, std::string& sText, bool& bVisible, std::int32_t iField) const;
    void setFieldInfo(const std::string& sCaption, const std::string& sText, bool bVisible, std::int32_t iField);

    // ---- units, formats and options ----
    // English (1, 3) or metric (2) units; the tablet factor starts at 1.
    void setUnits(std::int32_t newUnits);
    // Metres (1) or millimetres (0) for the elevations and depths of a metric
    // project; the stored values are converted.
    void ConvertMetric(std::int32_t iMetric);
    // Unit captions of the depth, area and volume columns.
    void updateLabels(bool UseExponents);
    // Display formats of every real field of tag 0 (lengths), 1 (areas), 2 (volumes).
    void setDisplayFormat_L(const std::string& Value);
    void setDisplayFormat_A(const std::string& Value);
    void setDisplayFormat_V(const std::string& Value);
    // 0 orders the grid and square tables by row, 1 by column.
    void SetGridIndex(std::int32_t Index);
    void setGridShowOB(bool Value);
    void setBoringDefaults(const std::string& DefaultSwell, const std::string& TopsoilSwell, bool DefaultUse);
    void setBoringProperties(bool EnterDepths, std::int32_t SurfaceElevationType, bool Strip);
    // Layers ordered by material with their areas as details, and back.
    void setMaterialReport(bool ModeOn);
    // The current area's corners cleaned as its ring loads them, its overcut
    // outline, its area and perimeter figures and its layer volumes. An area
    // that cannot be measured (too few corners, no scale yet) keeps the
    // figures it had; the user is told why, unless the scale is missing.
    virtual void CalculateOffset();
    // The same; tellUser false leaves the user's messages to the caller (a
    // file being read tells of its areas its own way).
    void LoadCurrentAreaOffset(bool tellUser);
    // The warning for an area whose ring the program closed; area names it.
    static void WarnAreaClosed(gv::IUserInterface& ui, const std::string& area);
    // The same when the last LoadCurrentAreaOffset took out a last corner
    // near the first one; false (nothing said) when it did not.
    bool WarnAreaClosedOnFirstCorner(const std::string& area);
    // The area's number, and its name when it has one, as messages name it.
    static std::string AreaLabel(std::int32_t polyNo, const std::string& name);

    // ---- the calculation ----
    // The whole calculation at a resolution (0 Low, 1 Medium, 2 High, 3 Very
    // High) under the busy dialog: the surface model set up from the header
    // and built when needed, the grid and square tables filled, the boring
    // logs analysed into strata and the cut spread over them, the totals.
    // Returns normally; the busy dialog's cancel state tells whether it ran
    // to its end.
    void createGrid(std::int32_t iRes);
    // Nodes per square side for a resolution (5, 10, 20, 50); the drawing
    // units between nodes for the main window's square size (or the one given).
    double calculationResolution(std::int32_t iRes);
    double calculationResolution(std::int32_t iRes, double gridSizeTic);
    // Columns and rows of the calculation grid the header's calculation size
    // holds at the current node spacing; false before the grid is laid out
    // (or when it would exceed the largest grid).
    bool CalcGridSize(std::int32_t& Cols, std::int32_t& Rows) const;
    // A proposed spot elevation that takes no part in the surface: it lies
    // outside the project, too far from any node inside (about half a node
    // past a straight boundary, less off a sharp corner).
    struct TSpotOutside {
        std::int32_t Object_No = 0;
        TQMVRealPoint Point; // drawing units
        double Elevation = 0.0;
    };
    // The proposed spots that take no part, on the grid the project is laid
    // out on (as Calculate lays it out); none before a grid is laid out.
    std::vector<TSpotOutside> ProposedSpotsOutside();
    // The node spacing in project units; 0 before a resolution is chosen.
    double GetRes() const;
    // Drawing units per calculation node of the project boundary set.
    double GetTicPerGrid() const { return baProject.TicPerGrid(); }
    // Prepares the surface model and builds it when needed; returns the
    // area of one node in square project units.
    virtual double SetupGridArray();
    // Width and Height of the square record being written.
    virtual void SetSquareSize(std::int32_t Col, std::int32_t Row);
    // Grid node (Col, Row) in project units (X, Y) and drawing units (XD, YD).
    void ColRowToXY(std::int32_t Col, std::int32_t Row, double& X, double& Y, double& XD, double& YD) const;
    // The calculation node nearest to a drawing point.
    void XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row) const;
    // A square's name: column letters and row number (A1, Z1, BA1).
    static std::string MakeLocation(std::int32_t Col, std::int32_t Row);
    // The six totals from the square table.
    void CalculateGridTotals();
    // Cut and fill inside one area (cubic project units): proposed against
    // existing surface at every calculation node inside its polygon.
    void PolyCutFill(std::int32_t PolyNo, double& Cut, double& Fill, std::string& PolyName);

    // ---- the site balance ----
    // Moves every proposed elevation (contours, spot elevations, area
    // corners, design lines) by Balance (feet or metres) and records it.
    void BalanceProject(double Balance);
    // Takes the last recorded balance back. std::out_of_range when there is none.
    void UndoBalanceProject();

    // ---- capture while digitizing ----
    // An object appender adds and posts the header of a new object at once,
    // so the object is in the document whatever happens after any point.
    // Contours, areas and design lines take the Existing/Proposed state of
    // their table (the Proposed argument only says the same); numbers and
    // defaults come from the tables' insert rules.
    void SaveContour(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth, double Elevation,
                     bool Proposed, const std::string& Note);
    // Posts WM_NEWAREA (previous area, new area) when there was an area
    // before and the header's CopyLayer is not 1.
    virtual void SaveArea(TColor LineColor, std::int32_t LineStyle, std::int32_t FillStyle, std::int32_t LineWidth,
                          bool Proposed, std::int32_t iType);
    void SaveRegion(TColor LineColor, std::int32_t LineStyle, std::int32_t FillStyle, std::int32_t LineWidth,
                    bool Include, const std::string& Note, double Depth, std::int32_t iType);
    // Copies the selected (or last) trench's definition as CopyTrench says
    // (0 copies, 2 asks); named "Number n".
    void SaveTrench(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth);
    void SaveDesignLine(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth, bool Proposed);
    void SaveLength(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth);
    // A point elevation; fills in a record that was made without a position (X -1).
    void SavePoint(TColor LineColor, std::int32_t PointStyle, std::int32_t LineWidth, double Elevation, bool Proposed,
                   double X, double Y, const std::string& Note);
    void SaveBoringLog(TColor LineColor, std::int32_t PointStyle, std::int32_t LineWidth, double Elevation, double X,
                       double Y);
    // Point appenders: one point of the current object of the kind, posted.
    void SaveContourPoint(double X, double Y);
    void SaveAreaPoint(double X, double Y, double Elevation);
    void SaveRegionPoint(double X, double Y);
    void SaveTrenchPoint(double X, double Y, double Elevation, bool bCalculate);
    void SaveDesignLinePoint(double X, double Y, double Elevation);
    // The length record grows by Length.
    void SaveLengthPoint(double X, double Y, double Length);
    // The distance between two drawing points in the project's length units.
    double CalculateLength(const TQMVRealPoint& pt1, const TQMVRealPoint& pt2) const;

    // ---- copying objects ----
    // Copies that the target kind's rules change (an overcut on an area type
    // that takes none) are stored as those rules say, and the user is told
    // what changed.
    // A copy of the selected area, with its layers, placed at Position.
    void CopyArea(const TCopyAreaCursor& CopyAreaCursor, const TQMVRealPoint& Position);
    // The current area's outline (its overcut outline when it has one) as a
    // new contour line or design line.
    virtual void CopyAreaToContour();
    virtual void CopyAreaToDesignLine();
    // The current area's outline as a new region of type iNewType.
    void CopyAreaToRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                          std::int32_t iFillStyle, bool bInclude, const std::string& sArea_Name,
                          const std::string& sNote, double dDepth);
    // CopyArea: the area as a region; else types 1 and 2: the selected
    // region as a region of that type; any other type: as an area.
    void CopyRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                    std::int32_t iFillStyle, bool CopyArea, bool bInclude, const std::string& sArea_Name,
                    const std::string& sNote, double dDepth);
    // The selected region as an area: existing when bInclude, corners at dDepth.
    virtual void CopyRegionToArea(TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                                  std::int32_t iFillStyle, bool bInclude, const std::string& sArea_Name,
                                  const std::string& sNote, double dDepth);

    // ---- the current area as a plain record ----
    // Its corners, overcut outline and layers.
    TAreaRecord ReadCurrentArea();
    // Writes back what differs from before: the corners (as the load cleaned
    // them), area figures, layer volumes, the backfill layer and the overcut
    // outline.
    void StoreCurrentArea(const TAreaRecord& rec, const TAreaRecord& before);

    // ---- soil-type views ----
    // Boring-log view (IsLookup) or soil-type editing view.
    void SetupMaterialDisplay(bool IsLookup);

    // ---- properties ----
    std::int32_t BalanceAdjustmentCount() const { return static_cast<std::int32_t>(fBalanceList.size()); }
    std::vector<std::string>& BalanceList() { return fBalanceList; }
    std::string Boring_ID() const;
    bool BoringsCalculated();
    bool StrataCalculated();
    double CADOriginY() const { return fCADOriginY; }
    void setCADOriginY(double v) { fCADOriginY = v; }
    std::int32_t CalcMethod() const { return fCalcMethod; }
    void setCalcMethod(std::int32_t v) { fCalcMethod = v; }
    bool Calculating() const { return fCalculating; }
    virtual void SetCalculating(bool Value);
    // While a project file is read: every record marks the data changed,
    // but OnDataChange is raised once, when the reading ends.
    void DeferDataChange(bool Value);
    double CalcPerGrid() const { return fCalcPerGrid; }
    bool CalcSubsoil() const { return fCalcSubsoil; }
    void setCalcSubsoil(bool v) { fCalcSubsoil = v; }
    bool CheckAbove() const { return fCheckAbove; }
    void setCheckAbove(bool v) { fCheckAbove = v; }
    bool CheckBelow() const { return fCheckBelow; }
    void setCheckBelow(bool v) { fCheckBelow = v; }
    bool CheckCount() const { return fCheckCount; }
    void setCheckCount(bool v) { fCheckCount = v; }
    bool CheckPoint() const { return fCheckPoint; }
    void setCheckPoint(bool v) { fCheckPoint = v; }
    bool CheckOutside() const { return fCheckFilters.Outside; }
    bool CheckInvalidSoilTypes() const;
    bool CheckInvalidStrata() const;
    std::int32_t DefaultCopyLayer() const { return fDefaultCopyLayer; }
    void setDefaultCopyLayer(std::int32_t v) { fDefaultCopyLayer = v; }
    std::int32_t DefaultCopyTrench() const { return fDefaultCopyTrench; }
    void setDefaultCopyTrench(std::int32_t v) { fDefaultCopyTrench = v; }
    bool DisplayBoringElevation() const { return fHeaderInfo.BoringSurfaceElevationType == 0; }
    const std::string& DisplayFormat_L() const { return fDisplayFormat_L; }
    const std::string& DisplayFormat_A() const { return fDisplayFormat_A; }
    const std::string& DisplayFormat_V() const { return fDisplayFormat_V; }
    const std::string& FileName() const { return fFileName; }
    void SetFileName(const std::string& Value);
    // The file the project was last read from or written to, and what
    // identified that file's content then: a save over it asks first when
    // the file has changed since.
    struct TDiskCopy {
        std::string fileName;
        std::string stamp;
    };
    const TDiskCopy& DiskCopy() const { return fDiskCopy; }
    void setDiskCopy(TDiskCopy v) { fDiskCopy = std::move(v); }
    double GridOffsetX() const { return fHeaderInfo.GridOffsetX; }
    double GridOffsetY() const { return fHeaderInfo.GridOffsetY; }
    std::int32_t GridSize() const { return fGridSize; }
    void setGridSize(std::int32_t v) { fGridSize = v; }
    // The memory a calculation may use; 0: what the machine has.
    void setMemoryLimit(std::uint64_t bytes) { fMemoryLimit = bytes; }
    bool GridShowOB() const { return fHeaderInfo.GridShowOB; }
    double GridTotalCut() const { return fGridTotalCut; }
    double GridTotalFill() const { return fGridTotalFill; }
    double GridTotalStrip() const { return fGridTotalStrip; }
    double GridTotalRespread() const { return fGridTotalRespread; }
    double GridTotalSubCut() const { return fGridTotalSubCut; }
    double GridTotalSubFill() const { return fGridTotalSubFill; }
    const std::string& ININame() const { return fININame; }
    void setININame(const std::string& v) { fININame = v; }
    std::int32_t MaxBoring() const { return fMaxBoring; }
    std::int32_t MaxContour() const { return fMaxContour; }
    std::int32_t MaxPoint() const { return fMaxPoint; }
    std::int32_t MaxPoly() const { return fMaxPoly; }
    std::int32_t MaxRegion() const { return fMaxRegion; }
    std::int32_t MaxStrata() const { return fMaxStrata; }
    std::int32_t MaxTrench() const { return fMaxTrench; }
    bool PolyFilter() const { return fPolyFilter; }
    void setPolyFilter(bool v) { fPolyFilter = v; }
    const std::string& ProjectDir() const { return fProjectDir; }
    void setProjectDir(const std::string& v) { fProjectDir = v; }
    double ProjectWidth() const { return fProjectWidth; }
    void setProjectWidth(double v) { fProjectWidth = v; }
    double ProjectHeight() const { return fProjectHeight; }
    void setProjectHeight(double v) { fProjectHeight = v; }
    bool TakeoffProposed() const { return fTakeoffProposed; }
    void setTakeoffProposed(bool Value);
    TAreaType SelectedAreaType() const;
    bool Smoothing() const { return fSmoothing; }
    void setSmoothing(bool v) { fSmoothing = v; }
    double TicPerSquare() const { return fTicPerSquare; }
    void setTicPerSquare(double v) { fTicPerSquare = v; }
    std::int32_t Version() const { return fVersion; }

    // ---- what the document reads of the main window ----
    gv::IDocumentHost& Host() const { return fHost; }
    gv::IUserInterface& UI() const { return fUI; }

protected:
    // Raised after a table was posted or deleted: unless calculating, sets
    // the data flags and raises OnDataChange.
    void DoDataChange();
    // Raises OnStatusMessageEvent.
    void StatusMessage(const std::string& text);
    void PostMessage(std::uint32_t msg) { fMessages.postMessage(msg); }
    // Sets a table's display filter for a visit: refilters only when the
    // flags change or the table is not filtered.
    void SetVisitFilter(TQMVMemTableDirt& table, bool bProposed, bool bShowBoth);
    // The point-in-area record filter of the point table.
    virtual void PointInAreaFilterRecord(bool& Accept, gv::Dataset& DataSet);
    // Runs a set load; tells the user about a polygon that cannot be built
    // (offering to delete its record) and then stops silently. What adding
    // one object told, the reload of the sets its change queued does not
    // tell again.
    template <typename F>
    void GuardSetLoad(F&& load, bool addingOne = false);
    // Drawing point to real-world point.
    void MakeRXYReal(const TQMVRealPoint& thePoint, RXYCoord& RXY, void* Sender);
    void MakeRXY(std::int32_t X, std::int32_t Y, RXYCoord& RXY, void* Sender);

    THeaderInfo fHeaderInfo;
    T3DInfo fPlot3DInfo;

    // Numbering counters.
    std::int32_t fMaxContour = 0;
    std::int32_t fMaxPoint = 0;
    std::int32_t fMaxPoly = 0;
    std::int32_t fMaxRegion = 0;
    std::int32_t fMaxTrench = 0;
    std::int32_t fMaxDesign = 0;
    std::int32_t fMaxLength = 0;
    std::int32_t fMaxBoring = 0;
    std::int32_t fLastMaterial = 0;

    std::vector<std::string> fBalanceList;
    std::string fFileName;
    TDiskCopy fDiskCopy;
    std::string fProjectDir;
    std::string fININame;
    std::int32_t fVersion = 0;
    bool fProposed = false; // the section being read or written, or the kind being taken off
    std::int32_t fRecsRead = 0;
    bool fDataChanged = false;
    bool fHeaderChanged = false;
    bool fDataChangedAfterCalc = false;
    bool fCalculating = false;
    bool fDataChangeDeferred = false;
    bool fDataChangePending = false;
    std::int32_t fInhibitPolyChange = 0;
    bool fUpdatingElevations = false;
    bool fRegionTypeChanged = false;
    std::int32_t fTakeoffMode = 0;
    bool fTakeoffProposed = false;
    std::int32_t fLastSoilLayer = 0;
    double fLastElevation = 0.0;
    std::int32_t fMaxOffsetPoint = 0;
    TCheckFilters fCheckFilters;
    bool fCheckBelow = false;
    bool fCheckAbove = false;
    bool fCheckPoint = false;
    bool fCheckCount = false;
    double fMaxElevation = 0.0;
    double fMinElevation = 0.0;
    std::string fDisplayFormat_L;
    std::string fDisplayFormat_A;
    std::string fDisplayFormat_V;
    std::int32_t fGridSize = 100;
    bool fSmoothing = false;
    std::int32_t fCalcMethod = 0;
    double fProjectWidth = 0.0;
    double fProjectHeight = 0.0;
    double fCADOriginY = 0.0;
    std::int32_t fDefaultCopyLayer = 0;
    std::int32_t fDefaultCopyTrench = 0;
    TQMVAreaPoly fAreaPoly;
    double fGridTotalCut = 0.0;
    double fGridTotalFill = 0.0;
    double fGridTotalStrip = 0.0;
    double fGridTotalRespread = 0.0;
    double fGridTotalSubCut = 0.0;
    double fGridTotalSubFill = 0.0;
    bool fBoringsCalculated = false;
    bool fCutsCalculated = false;
    bool fCalcSubsoil = false;
    double fCalcPerGrid = 0.0;
    double fTicPerSquare = 0.0;
    double fElevChgBal = 0.0; // the balance shift being applied
    bool fIgnoreStrataPost = false;
    std::int32_t fCurrentStrata = 0;
    std::int32_t fMaxStrata = 0;
    bool fPolyFilter = false;
    bool fPolyChanged = false;
    std::int32_t fNumberingSuspended = 0;
    // While closing an area: its set says once what is wrong with its ring.
    std::int32_t fQuietAreaErrors = 0;
    // What adding one area or region to its set told the user, until the
    // next reload of the sets.
    std::string fSetErrorTold;

    // User-defined fields 1 to 8 (index 0 to 7).
    std::array<std::string, 8> fFieldCaption;
    std::array<std::string, 8> fFieldText;
    std::array<bool, 8> fFieldVisible{};

    TQMVCalcArray* fCalcArray = nullptr;
    TQMVPolyOffset* fPolyOffset = nullptr; // owned by fPolyOffsetOwned
    std::unique_ptr<TQMVPolyOffset> fPolyOffsetOwned;
    TQMVStrataArray* fStrataArray = nullptr;
    TQMVBoringLog* fBoringLog = nullptr;

private:
    friend class TdmSurfaceSource;
    std::unique_ptr<TQMVCalcArray> fCalcArrayOwned;
    std::unique_ptr<TQMVStrataArray> fStrataArrayOwned;
    std::unique_ptr<TQMVBoringLog> fBoringLogOwned;
    std::unique_ptr<TdmSurfaceSource> fSurfaceSource;
    // The resolution of the calculation running (the busy dialog's tag).
    std::int32_t fCalcTag = 0;
    std::uint64_t fMemoryLimit = 0;
    // The nodes whose cells a region's edge crosses, for the volumes.
    TNodeShares fNodeShares;
    // How far from its first corner the last area loaded ended, when its
    // load took that last corner out; -1 otherwise.
    double fAreaClosingGap = -1;

    // The calculation's parts.
    void BindModel();
    void CalculationRun();
    // Names the proposed spots that take no part in the calculation.
    void ReportSpotsOutside();
    // Gives a grid the calculation's node layout: cols x rows nodes at the
    // current node spacing, placed as the project boundary set places them.
    void LayOutGrid(TQMVBaseGridArray& grid, std::int32_t cols, std::int32_t rows) const;
    bool GridPass();
    void BoringPass(double nodeArea);
    bool SquarePass(double nodeArea);
    bool StrataAnalysis();
    bool DistributeCuts();
    // The strip depth at a calculation node, as the volumes take it.
    double StripDepth(std::int32_t col, std::int32_t row, bool boringsCalculated, bool stakes);
    // The stake (proposed - existing, plus the strip unless stakes are
    // reported before it) of a grid record's node.
    double StakeAt(double prop, double exist, std::int32_t col, std::int32_t row, bool boringsCalculated);
    std::string StakeText(double stake) const;
    // Whether a calculation node is a node of the surface model inside the project.
    bool NodeInProject(std::int32_t col, std::int32_t row) const;
    void CalcArrayCaptionMessage(const std::string& caption, bool& Cancel, void* Sender);
    void CalcArrayStatusMessage(const std::string& message, std::int32_t Position, std::int32_t Max,
                                bool ShowProgress, bool& Cancel, void* Sender);
    void CalcArrayInCalculation(const TXYPoint& thePoint, bool& IsOut, void* Sender);
    void CalcArrayInCalculationColumn(std::int32_t Column, std::int32_t LastRow, std::uint8_t* In, void* Sender);
    void CalcArraySetPIPFilter(void* Sender);
    void CalcArrayResetPIPFilter(void* Sender);
    void CalcArrayCalculateBackfill(void* Sender);
    void PolyOffsetGetElevation(std::int32_t Col, std::int32_t Row, bool Proposed, double& Elevation, void* Sender);
    void PolyOffsetXYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row, void* Sender);
    void QMVBoringLog1StatusMessage(const std::string& message, std::int32_t Position, std::int32_t Max,
                                    bool ShowProgress, bool& Cancel, void* Sender);
    // The calculated fields of the grid, square and strata tables, and the grid's filter.
    void tblGridCalcFields();
    void tblSquareCalcFields();
    void tblGridFilterRecord(bool& Accept);
    // The point table shows the points inside one area.
    void SetupPointinAreaFilterOf(std::int32_t AreaNo);
    // The shift of the site balance (the busy dialog's operation), run
    // under the busy dialog; true when it ran to its end.
    void ShiftProposedElevations();
    bool RunBalanceShift();
    // The calculation node at the corner of grid square (Col, Row).
    void SquareNode(std::int32_t Col, std::int32_t Row, std::int32_t& C, std::int32_t& R) const;
    // The six sums of the square table: total cut and fill, strip,
    // respread, subsoil cut and fill.
    std::array<double, 6> SquareTotals();

    void DefineFields();
    void BindTables();
    void BindHandlers();
    void ClearModel();
    // The table holds a record, whatever its filter shows.
    static bool HoldsRecords(gv::Dataset& table);
    void InstallPostError(gv::Dataset& table, const char* text);
    // The tables whose pending edits belong to an object kind.
    std::vector<gv::Dataset*> PendingTables(std::int32_t kind);
    // The layers' overcut column is shown for surface and basement areas with an overcut.
    void UpdateIncludeOffsetColumn();
    // The next stratum of the current boring continues below its last one.
    void SetLastStratum();

    // Table rules: numbering, defaults, checks before posting, cascades.
    void BindTableRules();
    // A new point, corner or layer raises its master's counter (LastPoint or LastLayer).
    void RaiseMasterCounter(TQMVMemTableDirt& master, const char* counterField);
    // The next number of a master counter; a range error rather than wrapping.
    static std::int32_t NextNumber(std::int32_t& counter);
    // Deletes every record the detail table shows for its master's current record.
    static void DeleteDetails(gv::Dataset& detail);
    // The master's current object gets these points, numbered 1, 2, 3 ...
    // With a master given, numbered by this call alone, its LastPoint
    // counter kept at or above the last number.
    void ReplacePoints(TQMVwwMemTableXY& xy, const std::vector<TAreaVertex>& points, TQMVMemTableDirt* master);
    // The region source's points, as its ring in the set of that type kept them.
    void CleanRegionPoints(const TAreaPolySource& source, std::int32_t type);
    // The strata of a new record: where it goes and its number.
    void BeforeStratumInsert();
    // The normal record filter of a table (null when it has none).
    TFilterHandler NormalFilter(gv::Dataset& table) const;
    // The normal filters back on regions, contours, areas, points and design lines.
    void RestoreNormalFilters();
    // Steps a kind's table.
    static std::int32_t Step(TQMVMemTableDirt& table, TUpDownDirection Direction);
    // The region set of a region type (null for others) and the area set of a section.
    TQMVBoundsArray* RegionSet(std::int32_t type);
    TQMVAreaArray& AreaSet(bool proposed) { return proposed ? aaProposed : aaExisting; }
    // Settings of a set before polygons are added to it.
    TBoundsLoadSettings SetSettings(double ticPerGrid) const;
    // The current region or area as a source of its set.
    TAreaPolySource CurrentRegionSource();
    TAreaPolySource CurrentAreaSource();
    // The current area or region joins the set of its section or type.
    void AddCurrentAreaToSet();
    void AddCurrentRegionToSet();
    // The selected region as a new region of type 1 or 2.
    void CopyRegionToRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                            std::int32_t iFillStyle, bool bInclude, const std::string& sArea_Name,
                            const std::string& sNote, double dDepth);
    // The boring checks: CheckAccept on every boring.
    void CheckBorings();
    // Multiplies a field of every record of a table (filters off) by factor.
    static void ScaleAll(gv::Dataset& table, const std::vector<const char*>& fields,
                         const std::function<double(double)>& convert);
    void ApplyDisplayFormat(int tag, const std::string& format, const std::vector<gv::Dataset*>& tables);

    std::vector<std::pair<gv::Dataset*, TFilterHandler>> fNormalFilters;
    // A stratum inserted above the current one takes this number (none: at the end).
    std::int32_t fStratumInsertNo = 0;
    double fStratumInsertTop = 0.0;
    bool fStratumInsertInMiddle = false;
    // Internal walks of the borings move their cursor without telling the window.
    class QuietBorings;

    gv::IDocumentHost& fHost;
    gv::IUserInterface& fUI;
    gv::IBusyDialog& fBusyDialog;
    gv::IMessageSink& fMessages;
};
