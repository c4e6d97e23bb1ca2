/*
 * Finds values that would spoil a calculation and puts the first one into a sentence for the user.
 * Before the run, UnusableCalcValue describes each kind of object as a table with its parts and
 * hands it to Check, which holds the stored fields against the limit. With the region set loaded,
 * NoNodeInsideProject looks for one grid node inside the project. After the run, NonFiniteQuantity
 * tests the results, from the site's quantities through the single objects to the totals. The
 * functions keep nothing between calls, and an empty string means there is nothing to refuse.
 */
#include "document/CalcChecks.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt_Base.h"
#include "geometry/QMVTableView.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Six significant digits, with an exponent once the value needs more than six places before the
// point: 2500000000 becomes 2.5E+09. Text of this form stays well within the 32 characters.
std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6G", v);
    return buf;
}

// The limit itself still passes: 1000000000 is accepted and 1000000001 is not. The finite test
// stands first, so NaN and the infinities never depend on the comparison.
bool Usable(double v) { return std::isfinite(v) && std::abs(v) <= kLargestCalcValue; }

// A value that is not a string gives empty text, which makes Named fall back on the object's
// number.
std::string TextAt(const gv::Field& f, gv::Bookmark b)
{
    const gv::Value v = f.valueAt(b);
    return v.type() == gv::Value::Type::String ? v.text() : std::string();
}

// Every record of a table, whatever it shows: a check moves no view and
// tells none, so that Calculate leaves the take-off's views alone.
template <typename Visit>
void StoredRecords(const gv::Dataset& t, Visit visit)
{
    for (const gv::Bookmark b : t.storedRecords())
        visit(b);
}

// Gives Region "North" for a named object and Region 4 for number 4 without a name.
std::string Named(const char* kind, const std::string& name, std::int32_t number)
{
    if (name.empty())
        return std::string(kind) + " " + std::to_string(number);
    return std::string(kind) + " \"" + name + "\"";
}

// Callers come here only after Usable has failed, so a finite value must be too large and isfinite
// alone can pick the wording. The limits in the last sentence are typed out and have to be changed
// together with kLargestCalcValue.
std::string Refusal(const std::string& object, const std::string& field, double v)
{
    return object + ": its " + field + " (" + Number(v) + ") " +
           (std::isfinite(v) ? "is too large to calculate with" : "is not a number") +
           ". Enter a value between -1000000000 and 1000000000.";
}

// One kind of object: its table, number and name fields, and the values of
// the object itself that the calculation reads (field, caption).
struct Kind {
    const char* name;
    gv::Dataset* table;
    const char* numberField;
    const char* nameField; // null: objects are named by number
    // May be empty: the objects are then walked only to collect their names for the parts.
    std::vector<std::pair<const char*, const char*>> values;
};

// Its points or layers: their table, the object's number in it, the
// point's own number, and the values read (field, caption).
struct Parts {
    gv::Dataset* table;
    const char* numberField;
    // When null, a refusal names the part by its caption without a number.
    const char* partField;
    const char* partCaption;
    std::vector<std::pair<const char*, const char*>> values;
};

// Walks a kind's objects, then its parts; the first refusal, or empty.
std::string Check(const Kind& kind, const std::vector<Parts>& parts,
                  const std::function<bool(gv::Bookmark)>& counts = {})
{
    // Maps object numbers to the names shown. The walk over the parts uses it twice: to skip parts
    // whose object was not collected, and to name the owner in a refusal.
    std::map<std::int32_t, std::string> names;
    std::string refused;
    {
        gv::Dataset& t = *kind.table;
        const gv::Field& number = t.fieldByName(kind.numberField);
        const gv::Field* name = kind.nameField ? &t.fieldByName(kind.nameField) : nullptr;
        StoredRecords(t, [&](gv::Bookmark b) {
            // The visitor cannot end the walk, so after the first refusal the remaining records
            // are passed over here. An object that `counts` turns down never enters the map, and
            // its parts are skipped with it.
            if (!refused.empty() || (counts && !counts(b)))
                return;
            const std::int32_t n = IntAt(number, b);
            const std::string object = Named(kind.name, name ? TextAt(*name, b) : std::string(), n);
            // If two records share a number, the later one's name replaces the earlier one's.
            names[n] = object;
            for (const auto& [field, caption] : kind.values) {
                const double v = FloatAt(t.fieldByName(field), b);
                if (!Usable(v)) {
                    refused = Refusal(object, caption, v);
                    return;
                }
            }
        });
    }
    for (const Parts& p : parts) {
        if (!refused.empty())
            break;
        gv::Dataset& t = *p.table;
        const gv::Field& number = t.fieldByName(p.numberField);
        const gv::Field* part = p.partField ? &t.fieldByName(p.partField) : nullptr;
        StoredRecords(t, [&](gv::Bookmark b) {
            if (!refused.empty())
                return;
            const auto owner = names.find(IntAt(number, b));
            if (owner == names.end())
                return; // a part of no object the calculation reads
            for (const auto& [field, caption] : p.values) {
                const double v = FloatAt(t.fieldByName(field), b);
                if (!Usable(v)) {
                    // Builds the field's description from caption and part: a Y of 2000000000 at
                    // corner 3 gives "Y of corner 3", and the sentence begins: Region "North": its
                    // Y of corner 3 (2E+09) is too large to calculate with.
                    const std::string which =
                        std::string(caption) + " of " + p.partCaption + (part ? " " + std::to_string(IntAt(*part, b)) : "");
                    refused = Refusal(owner->second, which, v);
                    return;
                }
            }
        });
    }
    return refused;
}

} // namespace

std::string UnusableCalcValue(TdmDirt_Base& d)
{
    const std::vector<std::pair<const char*, const char*>> xy{{"X", "X"}, {"Y", "Y"}};
    const std::vector<std::pair<const char*, const char*>> xyz{{"X", "X"}, {"Y", "Y"}, {"Elevation", "Elevation"}};
    const gv::Field& regionType = d.tblRegion.fieldByName("Type");
    // The checks all run while this array is filled, and the loop below picks the first refusal.
    // The order of the entries therefore decides which one the user sees when several objects have
    // unusable values.
    const std::string checks[] = {
        Check({"Region", &d.tblRegion, "Region_No", "Area_Name", {}}, {{&d.tblRegionXY, "Region_No", "Region_Point_No", "corner", xy}}),
        // A topsoil region's depth is a quantity's height.
        Check({"Region", &d.tblRegion, "Region_No", "Area_Name", {{"Depth", "Depth"}}}, {},
              [&regionType](gv::Bookmark b) {
                  // The corners of every region are tested by the entry above; the depth matters
                  // only for these two types, so a bad depth on another type does not stop the
                  // calculation.
                  const std::int32_t type = IntAt(regionType, b);
                  return type == 1 || type == 2;
              }),
        Check({"Contour line", &d.tblContour, "Contour_No", nullptr, {{"Elevation", "Elevation"}}},
              {{&d.tblContourXY, "Contour_No", "Contour_Point_No", "point", xy}}),
        Check({"Point elevation", &d.tblPoint, "Point_No", nullptr, {{"Elevation", "Elevation"}, {"X", "X"}, {"Y", "Y"}}},
              {}),
        Check({"Area", &d.tblPoly, "Poly_No", "Area_Name", {{"Offset", "Overcut"}}},
              {{&d.tblPolyXY, "Poly_No", "Poly_Point_No", "corner", xyz},
               {&d.tblPolyLayer, "Poly_No", "Poly_Layer_No", "layer", {{"Depth", "Depth"}}}}),
        Check({"Design line", &d.tblDes_Line, "Line_No", "Line_Name", {}},
              {{&d.tblDes_LineXY, "Line_No", "Line_Point_No", "point", xyz}}),
        Check({"Trench",
               &d.tblTrench,
               "Trench_No",
               "Trench_Name",
               {{"Slope_Wall_Rise", "Sloped Wall Rise"},
                {"Slope_Wall_Run", "Sloped Wall Run"},
                {"Width", "Width"},
                {"Max_Vert_Wall", "Max. Vertical Wall"},
                {"Pipe_Diameter", "Pipe Diameter"},
                {"Bottom_Bed", "Bottom Bedding"},
                {"Side_Bed", "Side Bedding"},
                {"Top_Bed", "Top Bedding"}}},
              {{&d.tblTrenchXY,
                "Trench_No",
                "Trench_Point_No",
                "point",
                {{"X", "X"}, {"Y", "Y"}, {"Inverse_Elevation", "Inverse Elevation"}}}}),
        Check({"Boring", &d.tblBorings, "Point_No", "Boring_id", {{"X", "X"}, {"Y", "Y"}, {"Elevation", "Surface Elevation"}}},
              {{&d.tblBoringLogs,
                "Point_No",
                "Strata_No",
                "stratum",
                {{"TopElevation", "Top Elevation"}, {"BottomElevation", "Bottom Elevation"}, {"Depth", "Depth"}}}}),
        Check({"Soil type", &d.tblMaterial, "Material_Id", "Description", {{"SwellFactor", "Swell Factor"}}}, {}),
    };
    for (const std::string& refused : checks)
        if (!refused.empty())
            return refused;
    return {};
}

std::string NoNodeInsideProject(TdmDirt_Base& d, std::int32_t cols, std::int32_t rows)
{
    // One node is enough, so the scan usually ends early and visits the whole grid only when it is
    // about to refuse it. With no columns or no rows the loops find nothing, and the grid is
    // refused too.
    for (std::int32_t c = 0; c < cols; ++c)
        for (std::int32_t r = 0; r < rows; ++r)
            if (d.baProject.InCalculation(c, r))
                return {};
    const THeaderInfo& h = *d.HeaderInfo();
    // The document holds the grid size in whole metres even when the project is shown in
    // millimetres, so a size of 2 is reported as 2000 mm. The product is widened first so that a
    // large size cannot overflow 32 bits.
    const bool mm = h.Units == 2 && h.Metric_Units == 0;
    const std::string size = mm ? std::to_string(static_cast<long long>(d.GridSize()) * 1000) + " mm"
                                : std::to_string(d.GridSize()) + (h.Units == 2 ? " m" : " ft");
    return "The grid size of " + size +
           " leaves no grid point inside the project boundary, so nothing can be measured. Choose a smaller grid "
           "size on the Calculations page.";
}

std::string NonFiniteQuantity(TdmDirt_Base& d, const TEarthworkTotals& t)
{
    const auto bad = [](double v) { return !std::isfinite(v); };
    const auto refusal = [](const std::string& what) {
        return what + " is not a finite number, so the calculation cannot give it. Check the values it is made of.";
    };
    // These are tested before the objects and totals, so a site quantity is the one named when
    // several results fail.
    const std::pair<const char*, double> site[] = {{"The project area", d.baProject.Area()},
                                                   {"The subsoil cut", d.GridTotalSubCut()},
                                                   {"The subsoil fill", d.GridTotalSubFill()},
                                                   {"The topsoil strip", d.GridTotalStrip()},
                                                   {"The topsoil respread", d.GridTotalRespread()}};
    for (const auto& [what, v] : site)
        if (bad(v))
            return refusal(what);
    std::string refused;
    const auto walk = [&](gv::Dataset& table, const char* kind, const char* numberField, const char* nameField,
                          std::initializer_list<const char*> fields) {
        StoredRecords(table, [&](gv::Bookmark b) {
            // Once `refused` is filled, the later fields and records are no longer tested. A
            // trench named A with an infinite Cut is reported as Trench "A"'s Cut.
            for (const char* f : fields)
                if (refused.empty() && bad(FloatAt(table.fieldByName(f), b)))
                    refused = refusal(Named(kind, TextAt(table.fieldByName(nameField), b),
                                            IntAt(table.fieldByName(numberField), b)) +
                                      "'s " + f);
        });
    };
    walk(d.tblTrench, "Trench", "Trench_No", "Trench_Name", {"Length", "Cut", "Fill", "Bedding"});
    // Leaving out the second walk after a refusal only saves time, as the visitor would test
    // nothing by then.
    if (refused.empty() && d.BoringsCalculated())
        walk(d.tblMaterial, "Soil type", "Material_Id", "Description", {"Cut"});
    if (!refused.empty())
        return refused;
    // The loose quantities that are products are formed here, so an overflow in the multiplication
    // is caught even when both factors are finite. Zero times an infinite swell gives NaN, which
    // fails the same test.
    const std::pair<const char*, double> totals[] = {
        {"The topsoil strip (loose)", t.TopsoilCut * t.TopsoilSiteSwell},
        {"The topsoil respread (loose)", t.TopsoilFillLoose},
        {"The topsoil import (loose)", t.TopsoilRequired * t.TopsoilImportSwell},
        {"The subsoil cut (loose)", t.SubsoilCutLoose},
        {"The subsoil available for fill (loose)", t.AvailableFillLoose},
        {"The subsoil spoil (loose)", t.SubSoilSpoilLoose},
        {"The subsoil borrow (loose)", t.SubSoilBorrowLoose},
        {"The subsoil fill (loose)", t.SubSoilFillLoose},
        {"The site balance", t.Balance}};
    for (const auto& [what, v] : totals)
        if (bad(v))
            return refusal(what);
    return {};
}
