#pragma once

// Boring-log analysis: from the layers of every boring (soil type, top,
// bottom, depth) one common, ordered list of strata, and for every boring
// one strata record per stratum, zero thick where the boring lacks it.
//
//   log.BoringTable = &borings; ... (the six tables)
//   log.Initialize();              // binds the fields by name
//   if (log.Execute()) ...         // strata table filled, TopsoilStrata set
//
// The boring logs themselves are read only; the work, analysis and strata
// tables are rebuilt by every run. A failing step tells the user why (through
// UserInterface) and ends the run with false.

#include "geometry/QMVGridArrayBase.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/core/Dataset.h"
#include "platform/core/IUserInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TQMVBoringLog {
public:
    TQMVBoringLog() = default;
    TQMVBoringLog(const TQMVBoringLog&) = delete;
    TQMVBoringLog& operator=(const TQMVBoringLog&) = delete;

    // Borings: "Point_No", "Elevation" (the surface).
    TQMVwwMemTable* BoringTable = nullptr;
    // Layers: "Point_No", "Strata_No", "Material_id", "TopElevation",
    // "BottomElevation", "Depth".
    TQMVwwMemTable* BoringLogTable = nullptr;
    // The layers as the analysis assigns them: "Point_No", "Strata_No",
    // "Strata_id", "TopElevation", "BottomElevation", "Depth", "No".
    TQMVwwMemTable* LogWorkTable = nullptr;
    // One record per stratum: "Strata_id", "Material_id", "No", "Use_Count",
    // "DuplicateCount", "Ave_Level_Top", "Min_Top", "Ave_Level_Bottom",
    // "Multiple_Use".
    TQMVwwMemTable* AnalysisTable = nullptr;
    // The result: "Point_No", "Strata_No", "Material_id", "TopElevation",
    // "BottomElevation".
    TQMVwwMemTable* StrataTable = nullptr;
    // Soil types: "Topsoil", "Material_id".
    TQMVwwMemTable* MaterialTable = nullptr;

    // The step shown (Position 0 to 4 of 5); Cancel stops the run.
    TOnStatusMessageEvent OnStatusMessage;
    // The error boxes; without one they are skipped.
    gv::IUserInterface* UserInterface = nullptr;

    // Binds the field references by name; a DatasetError names a missing field.
    void Initialize();
    // The five steps; false when one failed or the user cancelled before the
    // first. A cancel before a later step ends the run with true (the owner
    // reads its own cancel state).
    bool Execute();

    // The soil type marked topsoil, -1 for none.
    std::int32_t TopsoilMaterial() const { return fTopsoilMaterial; }
    // The 0-based position of the topsoil stratum, -1 for none.
    std::int32_t TopsoilStrata() const { return fTopsoilStrata; }
    // The step being run (0 to 4).
    std::int32_t Progress() const { return fProgress; }

    // The analysis table's order: 0 "tblAnalysisMatl", 1 "tblAnalysisTop",
    // 2 "tblAnalysisBottom", 3 "tblAnalysisTopCount", 4 "tblAnalysisNo",
    // any other "tblAnalysisPrimary" (read back as -1).
    std::int32_t Analysis_Index() const;
    void setAnalysis_Index(std::int32_t value);
    // The soil types' order: 0 by "Material_id" ("tblMaterialIndex"), any
    // other by "Description" ("tblMaterialDesc"); read back as 0 or 1.
    std::int32_t Material_Index() const;
    void setMaterial_Index(std::int32_t value);

    // The steps, in order; each returns false when it failed.
    bool CheckTopsoilLayers1();
    bool CreateAnalysisTable();
    bool CheckStrataOrder();
    bool CreateStrata();
    bool CheckTopsoilLayers2();

private:
    struct Layer {
        std::int32_t Point_No = 0;
        std::int32_t Strata_No = 0;
        std::int32_t Material_id = 0;
        double Top = 0.0;
        double Bottom = 0.0;
        double Depth = 0.0;
        std::int32_t Stratum = -1; // index into fStrata; -1: a soil type no record lists
    };
    struct Stratum {
        std::int32_t Strata_id = 0;
        std::int32_t Material_id = 0;
        std::optional<std::int32_t> No;
        std::optional<std::int32_t> Use_Count;
        std::int32_t DuplicateCount = 0;
        std::optional<double> Ave_Level_Top;
        std::optional<std::int32_t> Min_Top;
        std::optional<double> Ave_Level_Bottom;
        bool Multiple_Use = false;
    };
    struct Boring {
        std::int32_t Point_No = 0;
        double Elevation = 0.0;
        std::vector<std::size_t> Layers; // into fLayers, top to bottom
    };

    void ShowError(const std::string& text);
    void RequireTables() const;
    void ReadBorings();
    std::int32_t AppendStratum(std::int32_t material);
    void SplitRepeatedSoilTypes();
    void CountUses();
    void WriteAnalysis();
    void WriteWork();
    void SetIndex(TQMVwwMemTable& table, const char* name, const char* fields);
    // A per-boring table standing alone, in boring and layer order, emptied.
    void StartRefill(TQMVwwMemTable& table, const char* indexName);

    std::int32_t fTopsoilMaterial = -1;
    std::int32_t fTopsoilStrata = -1;
    std::int32_t fProgress = 0;

    // Where the borings' details hang (the boring logs' master source).
    gv::DataSource* fBoringSource = nullptr;
    std::vector<Boring> fBorings;
    std::vector<Layer> fLayers;     // every boring-log record, in the log table's order
    std::vector<Stratum> fStrata;   // in the order the records were made

    // Field references, bound by Initialize.
    gv::Field* fBoringPointNo = nullptr;
    gv::Field* fBoringElevation = nullptr;
    gv::Field* fLogPointNo = nullptr;
    gv::Field* fLogStrataNo = nullptr;
    gv::Field* fLogMaterial = nullptr;
    gv::Field* fLogTop = nullptr;
    gv::Field* fLogBottom = nullptr;
    gv::Field* fLogDepth = nullptr;
    gv::Field* fWorkPointNo = nullptr;
    gv::Field* fWorkStrataNo = nullptr;
    gv::Field* fWorkStrataId = nullptr;
    gv::Field* fWorkTop = nullptr;
    gv::Field* fWorkBottom = nullptr;
    gv::Field* fWorkDepth = nullptr;
    gv::Field* fWorkNo = nullptr;
    gv::Field* fAnaStrataId = nullptr;
    gv::Field* fAnaMaterial = nullptr;
    gv::Field* fAnaNo = nullptr;
    gv::Field* fAnaUseCount = nullptr;
    gv::Field* fAnaDuplicateCount = nullptr;
    gv::Field* fAnaAveTop = nullptr;
    gv::Field* fAnaMinTop = nullptr;
    gv::Field* fAnaAveBottom = nullptr;
    gv::Field* fAnaMultipleUse = nullptr;
    gv::Field* fStrataPointNo = nullptr;
    gv::Field* fStrataStrataNo = nullptr;
    gv::Field* fStrataMaterial = nullptr;
    gv::Field* fStrataTop = nullptr;
    gv::Field* fStrataBottom = nullptr;
    gv::Field* fMatTopsoil = nullptr;
    gv::Field* fMatId = nullptr;
};
