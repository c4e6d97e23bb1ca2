// What an autosave must leave as it found it: the Takeoff page's current
// object, its current corner and, for areas and borings, the layer. The
// save walks the point tables, so the rows are found again by their keys.

#include "frmEarth_Base.h"

#include "TakeoffPage.h"

#include "document/ProjectFile.h"
#include "platform/core/ScopeGuard.h"

#include <QComboBox>

#include <algorithm>

namespace {

struct TPlaceTable {
    gv::Dataset* table;
    const char* keys;
};

// The tables of a kind's current place, object first, with their keys.
std::vector<TPlaceTable> placeTables(TdmDirt& d, int kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2: return {{&d.tblRegion, "Region_No"}, {&d.tblRegionXY, "Region_No;Region_Point_No"}};
    case 3: return {{&d.tblContour, "Contour_No"}, {&d.tblContourXY, "Contour_No;Contour_Point_No"}};
    case 4: return {{&d.tblPoint, "Point_No"}};
    case 5:
        return {{&d.tblPoly, "Poly_No"},
                {&d.tblPolyXY, "Poly_No;Poly_Point_No"},
                {&d.tblPolyLayer, "Poly_No;Poly_Layer_No"}};
    case 6: return {{&d.tblTrench, "Trench_No"}, {&d.tblTrenchXY, "Trench_No;Trench_Point_No"}};
    case 7: return {{&d.tblDes_Line, "Line_No"}, {&d.tblDes_LineXY, "Line_No;Line_Point_No"}};
    case 8: return {{&d.tblBorings, "Point_No"}, {&d.tblBoringLogs, "Point_No;Strata_No"}};
    case 9: return {{&d.tblLength, "Contour_No"}, {&d.tblLengthXY, "Contour_No;Length_Point_No"}};
    default: return {};
    }
}

std::vector<std::string> split(std::string_view keys)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at <= keys.size();) {
        const std::size_t end = std::min(keys.find(';', at), keys.size());
        out.emplace_back(keys.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

struct TPlaceRow {
    gv::Dataset* table;
    const char* keys;
    std::vector<gv::Value> values;
};

} // namespace

void TfrmEarthBase::SaveKeepingTakeoffPlace()
{
    std::vector<TPlaceRow> place;
    const int kind = CurrentPage() == tpTakeoff ? fTakeoff->cmbTakeoff()->currentIndex() : -1;
    for (const TPlaceTable& t : placeTables(*dmDirt, kind)) {
        gv::Dataset& table = *t.table;
        if (!table.active() || (table.bof() && table.eof()))
            continue;
        TPlaceRow row{t.table, t.keys, {}};
        for (const std::string& key : split(t.keys))
            row.values.push_back(table.fieldByName(key).value());
        place.push_back(std::move(row));
    }
    gv::ScopeGuard back([&] {
        for (const TPlaceRow& row : place)
            row.table->locate(row.keys, row.values);
    });
    StoreOverviewFields();
    TProjectFile file(*dmDirt);
    if (file.SaveFile())
        fLock.acquire(dmDirt->FileName());
}
