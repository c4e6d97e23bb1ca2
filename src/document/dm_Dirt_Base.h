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
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Dataset.h"
#include "platform/core/Event.h"
#include "platform/core/IBusyDialog.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IMessageSink.h"
#include "platform/core/IUserInterface.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Model components the calculation builds on; the document holds one of each.
class TQMVCalcArray;
class TQMVPolyOffset;
class TQMVStrataArray;
class TQMVBoringLog;

using TOnDMStatusEvent = gv::Event<const std::string&, void*>;
using TOnRegionDataChangeEvent = gv::Event<bool, void*>;
using TOnAreaDataChangeEvent = gv::Event<bool, void*>;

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
    // "Surface", "Other", "Subgrade", "Basement" for area types 0 to 3, else "Unknown".
    static const char* AreaTypeName(std::int32_t type);

    // ---- visits ----
    void ScanContour(bool bProposed, bool bShowBoth);
    void ScanPoint(bool bProposed, bool bShowBoth);
    void ScanArea(bool bProposed, bool bShowBoth);
    void ScanDesignLine(bool bProposed, bool bShowBoth);
    void ScanBoringLogs(bool bProposed, bool bShowBoth);
    void ScanTrench();
    void ScanRegion(std::int32_t iType, bool bInclude, bool bShowBoth, bool BoundaryOnly);
    // Content tests: records of any section; borings, soil types and strata
    // only count while the project uses boring logs.
    bool HaveAreas();
    bool HaveBorings();
    bool HaveSoils();
    bool HaveStrata();

    // ---- user-defined fields 1 to 8 ----
    void getFieldInfo(std::string& sCaption, std::string& sText, bool& bVisible, std::int32_t iField) const;
    void setFieldInfo(const std::string& sCaption, const std::string& sText, bool bVisible, std::int32_t iField);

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
    double GridOffsetX() const { return fHeaderInfo.GridOffsetX; }
    double GridOffsetY() const { return fHeaderInfo.GridOffsetY; }
    std::int32_t GridSize() const { return fGridSize; }
    void setGridSize(std::int32_t v) { fGridSize = v; }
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
    // The overcut outline of the current area; nothing while no offset
    // polygon is there to compute it.
    virtual void CalculateOffset();
    // Sets a table's display filter for a visit: refilters only when the
    // flags change or the table is not filtered.
    void SetVisitFilter(TQMVMemTableDirt& table, bool bProposed, bool bShowBoth);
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
    std::string fProjectDir;
    std::string fININame;
    std::int32_t fVersion = 0;
    bool fProposed = false; // the section being read or written, or the kind being taken off
    std::int32_t fRecsRead = 0;
    bool fDataChanged = false;
    bool fHeaderChanged = false;
    bool fDataChangedAfterCalc = false;
    bool fCalculating = false;
    std::int32_t fInhibitPolyChange = 0;
    bool fUpdatingElevations = false;
    bool fRegionTypeChanged = false;
    std::int32_t fTakeoffMode = 0;
    bool fTakeoffProposed = false;
    std::int32_t fLastSoilLayer = 0;
    double fLastElevation = 0.0;
    std::int32_t fMaxOffsetPoint = 0;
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
    bool fElevChgBal = false;
    bool fIgnoreStrataPost = false;
    std::int32_t fCurrentStrata = 0;
    std::int32_t fMaxStrata = 0;
    bool fPolyFilter = false;
    bool fPolyChanged = false;

    // User-defined fields 1 to 8 (index 0 to 7).
    std::array<std::string, 8> fFieldCaption;
    std::array<std::string, 8> fFieldText;
    std::array<bool, 8> fFieldVisible{};

    TQMVCalcArray* fCalcArray = nullptr;
    TQMVPolyOffset* fPolyOffset = nullptr;
    TQMVStrataArray* fStrataArray = nullptr;
    TQMVBoringLog* fBoringLog = nullptr;

private:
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

    gv::IDocumentHost& fHost;
    gv::IUserInterface& fUI;
    gv::IBusyDialog& fBusyDialog;
    gv::IMessageSink& fMessages;
};
