/*
 * Sets up a small soil database in memory and fills it for tests. The constructor defines the
 * fields of six tables and opens three of them: borings, logs and material. A caller adds soil
 * types first, uses the returned ids to build layers with Log, and passes those to AddBoring. Bind
 * then lends the tables to an analysis or strata engine by address, and Strata and CutOf read
 * results back. The tables are shared, not copied, so this object has to outlive the engines bound
 * to it.
 */
#pragma once

// The soil tables of a project as the model sees them: borings with their
// layers as a detail, the work, analysis and strata tables and the soil
// types, with helpers that add soil types and borings the way a user does.
// Used by the tests and the strata benchmark.

#include "geometry/QMVBoringLog.h"
#include "geometry/QMVStrataArray.h"
#include "geometry/QMVTableView.h"
#include "geometry/QMVwwMemTable.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Dataset.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gvtest {

// Depth is measured from the ground surface to the bottom of the layer, so it grows downwards and
// equals the thickness only for the first layer. The calculated Depth of the strata table is
// different: there it is top minus bottom of the one row.
struct LayerSpec {
    std::int32_t Material_id = 0;
    double Top = 0.0;
    double Bottom = 0.0;
    double Depth = 0.0;
};

// One record of the strata table as plain values. Equality is exact on the doubles too, so
// expected levels must be figures that the arithmetic reproduces bit for bit.
struct StrataRow {
    std::int32_t Point_No, Strata_No, Material_id;
    double Top, Bottom;
    friend bool operator==(const StrataRow&, const StrataRow&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const StrataRow& r)
{
    return os << "{" << r.Point_No << "," << r.Strata_No << "," << r.Material_id << "," << r.Top << ","
              << r.Bottom << "}";
}

// Must stay where it was constructed: dsBorings and the onCalcFields handler hold addresses into
// this object, and a copy would go on pointing at the original.
class SoilTables {
public:
    TQMVwwMemTable borings{"tblBorings"};
    TQMVwwMemTable logs{"tblBoringLogs"};
    TQMVwwMemTable work{"tblBoringLogs_Work"};
    TQMVwwMemTable analysisTable{"tblAnalysis"};
    TQMVwwMemTable strata{"tblStrata"};
    TQMVwwMemTable material{"tblMaterial"};
    // Declared after borings, so it is built once that table exists and destroyed before it.
    gv::DataSource dsBorings{&borings};

    SoilTables()
    {
        borings.addStringField("Boring_id", 30);
        borings.addFloatField("Elevation");
        borings.addIntegerField("Point_No");
        borings.addFloatField("X");
        borings.addFloatField("Y");
        borings.setIndexFieldNames("Point_No");
        logs.addFloatField("TopElevation");
        logs.addFloatField("BottomElevation");
        logs.addFloatField("Depth");
        logs.addIntegerField("Point_No");
        logs.addIntegerField("Strata_No");
        logs.addIntegerField("Material_id");
        logs.setIndexFieldNames("Point_No;Strata_No");
        work.addIntegerField("Point_No");
        work.addIntegerField("Strata_No");
        work.addIntegerField("Strata_id");
        work.addIntegerField("No");
        work.addFloatField("TopElevation");
        work.addFloatField("BottomElevation");
        work.addFloatField("Depth");
        strata.addIntegerField("Material_id");
        strata.addFloatField("TopElevation");
        strata.addFloatField("BottomElevation");
        strata.addIntegerField("Point_No");
        strata.addIntegerField("Strata_No");
        // The depth is the document's calculated field: top minus bottom.
        strata.addCalculatedField("Depth", gv::FieldType::Float);
        // Runs against the strata member through this, not through the dataset passed in.
        strata.onCalcFields = [this](gv::Dataset&) {
            strata.fieldByName("Depth").setAsFloat(strata.fieldByName("TopElevation").asFloat() -
                                                   strata.fieldByName("BottomElevation").asFloat());
        };
        analysisTable.addIntegerField("Strata_id");
        analysisTable.addIntegerField("No");
        analysisTable.addIntegerField("Use_Count");
        analysisTable.addFloatField("Ave_Level_Top");
        analysisTable.addIntegerField("Min_Top");
        analysisTable.addFloatField("Ave_Level_Bottom");
        analysisTable.addBooleanField("Multiple_Use");
        analysisTable.addIntegerField("DuplicateCount");
        // Spelled Material_Id here and in tblMaterial, but Material_id in the log and strata
        // tables. The code below uses each table's own spelling.
        analysisTable.addIntegerField("Material_Id");
        material.addStringField("Description", 50);
        material.addFloatField("SwellFactor");
        material.addBooleanField("Topsoil");
        material.addBooleanField("Usable");
        material.addIntegerField("Material_Id");
        material.addFloatField("Cut");
        material.setIndexFieldNames("Material_Id");
        // The work, analysis and strata tables are only defined here, not opened. Until something
        // opens strata, Strata() returns no rows.
        borings.open();
        logs.open();
        // Links the layers to their boring by Point_No. AddBoring posts the boring before its
        // layers, so the master record exists by the time a layer refers to it.
        logs.setMasterLink(&dsBorings, "Point_No", "Point_No");
        material.open();
    }

    // The analysis over these tables, in soil-type number order.
    void Bind(TQMVBoringLog& a)
    {
        // All six tables are assigned before Initialize is called, and the material order is
        // chosen last.
        a.BoringTable = &borings;
        a.BoringLogTable = &logs;
        a.LogWorkTable = &work;
        a.AnalysisTable = &analysisTable;
        a.StrataTable = &strata;
        a.MaterialTable = &material;
        a.Initialize();
        a.setMaterial_Index(0);
    }

    // This engine gets four of the tables, without the logs and the work table, and no further
    // call is made on it; any other set-up is left to the caller.
    void Bind(TQMVStrataArray& m)
    {
        m.TableBorings = &borings;
        m.TableStrata = &strata;
        m.TableMaterial = &material;
        m.TableAnalysis = &analysisTable;
    }

    std::int32_t AddMaterial(const std::string& description, bool topsoil = false, double swell = 1.25,
                             bool usable = true)
    {
        // Counts up from -1, so the first soil type has id 0. Zero is therefore a real soil type
        // here and cannot stand for "none".
        const std::int32_t id = ++materialId;
        material.append();
        material.fieldByName("Material_Id").setAsInteger(id);
        material.fieldByName("Description").setAsString(description);
        material.fieldByName("Topsoil").setAsBoolean(topsoil);
        material.fieldByName("Usable").setAsBoolean(usable);
        material.fieldByName("SwellFactor").setAsFloat(swell);
        material.post();
        return id;
    }

    // Layers of the given thicknesses from the surface down.
    static std::vector<LayerSpec> Log(double surface, const std::vector<std::pair<std::int32_t, double>>& layers)
    {
        std::vector<LayerSpec> out;
        double top = surface;
        for (const auto& [soil, thickness] : layers) {
            // Each layer starts where the one above ended. With surface 100 and thicknesses 2 and
            // 3, the first is 100 to 98 with depth 2, the second 98 to 95 with depth 100 - 95 = 5.
            out.push_back({soil, top, top - thickness, surface - (top - thickness)});
            top -= thickness;
        }
        return out;
    }

    // A boring numbered after the last one, its layers numbered 2, 4, 6 ...
    std::int32_t AddBoring(TQMVRealPoint at, double surface, const std::vector<LayerSpec>& layers)
    {
        // The first boring is number 0 and is named "B-0".
        const std::int32_t no = ++boringNo;
        borings.append();
        borings.fieldByName("Point_No").setAsInteger(no);
        borings.fieldByName("Boring_id").setAsString("B-" + std::to_string(no));
        borings.fieldByName("Elevation").setAsFloat(surface);
        borings.fieldByName("X").setAsFloat(at.X);
        borings.fieldByName("Y").setAsFloat(at.Y);
        borings.post();
        // Starts again for each boring, so a layer is identified only by Point_No and Strata_No
        // together, the pair the logs are indexed on.
        std::int32_t n = 0;
        for (const LayerSpec& l : layers) {
            logs.append();
            logs.fieldByName("Point_No").setAsInteger(no);
            logs.fieldByName("Strata_No").setAsInteger(n += 2);
            logs.fieldByName("Material_id").setAsInteger(l.Material_id);
            logs.fieldByName("TopElevation").setAsFloat(l.Top);
            logs.fieldByName("BottomElevation").setAsFloat(l.Bottom);
            // Stored as given, not worked out from the levels; a hand-written LayerSpec has to
            // keep its three figures consistent.
            logs.fieldByName("Depth").setAsFloat(l.Depth);
            logs.post();
        }
        return no;
    }

    std::vector<StrataRow> Strata()
    {
        std::vector<StrataRow> rows;
        // A table that was never opened counts as empty, so a test can ask before any strata were
        // built.
        if (!strata.active())
            return rows;
        TTableAllRecords all(strata);
        ForEachRecord(strata, [&](gv::Bookmark b) {
            // Values are read at the bookmark handed in, and rows come out in the order the table
            // is walked.
            rows.push_back({IntAt(strata.fieldByName("Point_No"), b), IntAt(strata.fieldByName("Strata_No"), b),
                            IntAt(strata.fieldByName("Material_id"), b),
                            FloatAt(strata.fieldByName("TopElevation"), b),
                            FloatAt(strata.fieldByName("BottomElevation"), b)});
        });
        return rows;
    }

    double CutOf(std::int32_t soil)
    {
        // AddMaterial does not fill Cut, so there is a figure here only after other code has
        // written one.
        return material.lookup("Material_Id", {gv::Value(soil)}, "Cut").real();
    }

    // Last numbers given out; -1 means none yet, as both are raised before use.
    std::int32_t boringNo = -1;
    std::int32_t materialId = -1;
};

} // namespace gvtest
