/*
 * Merges the soil layers logged in separate borings into one numbered sequence of strata that fits
 * every boring, then writes one record per stratum and boring. Execute drives five steps in a
 * fixed order, each relying on what the earlier ones left in fStrata, fBorings and fLayers. The
 * tables are read into those vectors once and all splitting and renumbering happens there; the
 * work, analysis and strata tables are refilled from them. A layer points to its stratum by
 * position in fStrata, not by Strata_id, so strata may be appended during a run but not removed or
 * reordered.
 */
#include "geometry/QMVBoringLog.h"

#include "geometry/QMVTableView.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace {

// Both limits are inclusive: 256 passes and 257 aborts. The error texts spell out the number
// themselves, so a changed limit needs its message changed too.
constexpr std::int32_t MaxSoilTypes = 256;
constexpr std::int32_t MaxStrata = 256;

// Name does double duty: it is given to the table when the order is chosen, and Analysis_Index
// compares it to find out which order is active. The names must therefore stay distinct.
struct IndexChoice {
    const char* Name;
    const char* Fields;
};

// By Analysis_Index 0 to 4; the primary order stands for every other value.
constexpr std::array<IndexChoice, 5> AnalysisIndexes{{
    {"tblAnalysisMatl", "Material_id"},
    {"tblAnalysisTop", "Ave_Level_Top;Min_Top"},
    {"tblAnalysisBottom", "Ave_Level_Bottom"},
    {"tblAnalysisTopCount", "Ave_Level_Top;Min_Top;Use_Count"},
    {"tblAnalysisNo", "No"},
}};
constexpr IndexChoice AnalysisPrimary{"tblAnalysisPrimary", "Strata_id"};
// Position of "tblAnalysisNo" in AnalysisIndexes; it has to follow that entry if the array is
// rearranged.
constexpr std::int32_t AnalysisNoOrder = 4;

// Null before every value, as the tables order them.
template <typename T>
int CompareOptional(const std::optional<T>& a, const std::optional<T>& b)
{
    // Two nulls compare equal, which leaves their order to the stable sorts that use this. With
    // one null the side holding a value is the greater.
    if (!a || !b)
        return a.has_value() == b.has_value() ? 0 : (a ? 1 : -1);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// An empty optional clears the field instead of writing 0, so a stratum without layers stays
// distinguishable from one whose mean is really 0.
template <typename T>
void SetOptional(gv::Field& f, const std::optional<T>& v)
{
    if (v)
        f.setValue(gv::Value(*v));
    else
        f.clear();
}

// Re-hangs a table under the borings (or leaves it alone without them).
void AttachToBorings(gv::Dataset& table, gv::DataSource* borings)
{
    if (borings)
        table.setMasterLink(borings, "Point_No", "Point_No");
    else
        table.setMasterSource(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Binding and indexes

void TQMVBoringLog::RequireTables() const
{
    // All six tables are demanded at once, so a run cannot fail halfway through on a missing one
    // after it has already emptied others.
    if (!BoringTable || !BoringLogTable || !LogWorkTable || !AnalysisTable || !StrataTable || !MaterialTable)
        throw std::logic_error("TQMVBoringLog - a table is not assigned.");
}

// Looks up each field once so that the record loops need no lookup by name. The pointers belong to
// the tables assigned at this moment; after assigning another table this must be called again,
// because Execute calls it only while fMatId is null.
void TQMVBoringLog::Initialize()
{
    RequireTables();
    fBoringPointNo = &BoringTable->fieldByName("Point_No");
    fBoringElevation = &BoringTable->fieldByName("Elevation");
    fLogPointNo = &BoringLogTable->fieldByName("Point_No");
    fLogStrataNo = &BoringLogTable->fieldByName("Strata_No");
    fLogMaterial = &BoringLogTable->fieldByName("Material_id");
    fLogTop = &BoringLogTable->fieldByName("TopElevation");
    fLogBottom = &BoringLogTable->fieldByName("BottomElevation");
    fLogDepth = &BoringLogTable->fieldByName("Depth");
    fWorkPointNo = &LogWorkTable->fieldByName("Point_No");
    fWorkStrataNo = &LogWorkTable->fieldByName("Strata_No");
    fWorkStrataId = &LogWorkTable->fieldByName("Strata_id");
    fWorkTop = &LogWorkTable->fieldByName("TopElevation");
    fWorkBottom = &LogWorkTable->fieldByName("BottomElevation");
    fWorkDepth = &LogWorkTable->fieldByName("Depth");
    fWorkNo = &LogWorkTable->fieldByName("No");
    fAnaStrataId = &AnalysisTable->fieldByName("Strata_id");
    fAnaMaterial = &AnalysisTable->fieldByName("Material_id");
    fAnaNo = &AnalysisTable->fieldByName("No");
    fAnaUseCount = &AnalysisTable->fieldByName("Use_Count");
    fAnaDuplicateCount = &AnalysisTable->fieldByName("DuplicateCount");
    fAnaAveTop = &AnalysisTable->fieldByName("Ave_Level_Top");
    fAnaMinTop = &AnalysisTable->fieldByName("Min_Top");
    fAnaAveBottom = &AnalysisTable->fieldByName("Ave_Level_Bottom");
    fAnaMultipleUse = &AnalysisTable->fieldByName("Multiple_Use");
    fStrataPointNo = &StrataTable->fieldByName("Point_No");
    fStrataStrataNo = &StrataTable->fieldByName("Strata_No");
    fStrataMaterial = &StrataTable->fieldByName("Material_id");
    fStrataTop = &StrataTable->fieldByName("TopElevation");
    fStrataBottom = &StrataTable->fieldByName("BottomElevation");
    fMatTopsoil = &MaterialTable->fieldByName("Topsoil");
    // Stays the last assignment: Execute takes a set fMatId as the sign that all the other
    // pointers are set too.
    fMatId = &MaterialTable->fieldByName("Material_id");
}

void TQMVBoringLog::SetIndex(TQMVwwMemTable& table, const char* name, const char* fields)
{
    table.setIndexName(name);
    table.setIndexFieldNames(fields);
}

// Recovers the choice from the table's index name, with no copy kept here. The primary order, an
// unknown index and a missing table all give -1, and passing -1 to setAnalysis_Index selects the
// primary order again.
std::int32_t TQMVBoringLog::Analysis_Index() const
{
    if (!AnalysisTable)
        return -1;
    for (std::size_t i = 0; i < AnalysisIndexes.size(); ++i)
        if (AnalysisTable->IndexName() == AnalysisIndexes[i].Name)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TQMVBoringLog::setAnalysis_Index(std::int32_t value)
{
    RequireTables();
    const IndexChoice& c = value >= 0 && value < static_cast<std::int32_t>(AnalysisIndexes.size())
                               ? AnalysisIndexes[static_cast<std::size_t>(value)]
                               : AnalysisPrimary;
    SetIndex(*AnalysisTable, c.Name, c.Fields);
}

// Only the Material_id order reports 0; any other index, or no table at all, reports 1.
std::int32_t TQMVBoringLog::Material_Index() const
{
    return MaterialTable && MaterialTable->IndexName() == "tblMaterialIndex" ? 0 : 1;
}

void TQMVBoringLog::setMaterial_Index(std::int32_t value)
{
    RequireTables();
    if (value == 0)
        SetIndex(*MaterialTable, "tblMaterialIndex", "Material_id");
    else
        SetIndex(*MaterialTable, "tblMaterialDesc", "Description");
}

// Without a UserInterface the text is dropped, so callers also return false to report the failure.
void TQMVBoringLog::ShowError(const std::string& text)
{
    if (UserInterface)
        gv::showMessage(*UserInterface, gv::MsgIcon::Error, "Soil Type Error", text, gv::MsgButton::Ok);
}

// ---------------------------------------------------------------------------
// The run

bool TQMVBoringLog::Execute()
{
    RequireTables();
    // Field lookup is put off until the first run if Initialize was not called before.
    if (!fMatId)
        Initialize();
    static constexpr const char* texts[] = {"Check Topsoil Layers I", "Create Analysis Table",
                                            "Check Strata Order", "Create Strata", "Check Topsoil Layers II"};
    auto run = [this](std::int32_t step) {
        switch (step) {
        case 0: return CheckTopsoilLayers1();
        case 1: return CreateAnalysisTable();
        case 2: return CheckStrataOrder();
        case 3: return CreateStrata();
        default: return CheckTopsoilLayers2();
        }
    };
    for (std::int32_t step = 0; step < 5; ++step) {
        fProgress = step;
        bool cancel = false;
        OnStatusMessage(texts[step], step, 5, true, cancel, this);
        // The handler is asked before each step. A cancel before the first step returns false;
        // before a later one it returns true with the remaining steps not run, so true does not
        // prove that all five were completed.
        if (cancel)
            return step != 0;
        if (!run(step))
            return false;
    }
    return true;
}

// Having no topsoil is allowed: fTopsoilMaterial then stays -1, which makes the final topsoil
// check pass at once. With exactly one marked soil type its id is kept for CreateStrata and that
// final check.
bool TQMVBoringLog::CheckTopsoilLayers1()
{
    TTableAllRecords all(*MaterialTable, true);
    std::int32_t count = 0;
    fTopsoilMaterial = -1;
    ForEachRecord(*MaterialTable, [&](gv::Bookmark b) {
        if (BoolAt(*fMatTopsoil, b)) {
            ++count;
            fTopsoilMaterial = IntAt(*fMatId, b);
        }
    });
    if (count > 1) {
        ShowError("Only one soil type can be marked as topsoil.  Calculation aborted.");
        return false;
    }
    return true;
}

// Loads both tables into memory; fBorings keeps the order of the boring table, and each boring
// refers to its layers by index into fLayers. fLayers must not be resized or sorted after this, or
// those indexes would point to other layers.
void TQMVBoringLog::ReadBorings()
{
    fBorings.clear();
    fLayers.clear();
    {
        TTableAllRecords all(*BoringTable, true);
        ForEachRecord(*BoringTable, [&](gv::Bookmark b) {
            fBorings.push_back(Boring{IntAt(*fBoringPointNo, b), FloatAt(*fBoringElevation, b), {}});
        });
    }
    TTableAllRecords all(*BoringLogTable);
    // Remembers the data source the log hangs under, so that WriteWork and CreateStrata can link
    // their refilled tables to the same one. Null leaves them unlinked.
    fBoringSource = all.Master();
    ForEachRecord(*BoringLogTable, [&](gv::Bookmark b) {
        Layer l;
        l.Point_No = IntAt(*fLogPointNo, b);
        l.Strata_No = IntAt(*fLogStrataNo, b);
        l.Material_id = IntAt(*fLogMaterial, b);
        l.Top = FloatAt(*fLogTop, b);
        l.Bottom = FloatAt(*fLogBottom, b);
        l.Depth = FloatAt(*fLogDepth, b);
        fLayers.push_back(l);
    });
    // Each boring's layers from the top; a layer of no boring stays in the
    // work table only.
    std::map<std::int32_t, std::size_t> byNumber;
    // If two borings share a Point_No, emplace keeps the first, which gets all the layers; the
    // later one stays without layers.
    for (std::size_t i = 0; i < fBorings.size(); ++i)
        byNumber.emplace(fBorings[i].Point_No, i);
    for (std::size_t i = 0; i < fLayers.size(); ++i) {
        auto it = byNumber.find(fLayers[i].Point_No);
        if (it != byNumber.end())
            fBorings[it->second].Layers.push_back(i);
    }
    // Sorts only the index lists, so fLayers keeps the order read. Layers with equal Strata_No
    // stay in that order as well.
    for (Boring& b : fBorings)
        std::stable_sort(b.Layers.begin(), b.Layers.end(), [&](std::size_t x, std::size_t y) {
            return fLayers[x].Strata_No < fLayers[y].Strata_No;
        });
}

// Returns the position in fStrata, not the new id. The id is one above the highest in use, or 0
// for an empty list. The push_back may move the vector, so a reference to a stratum taken before
// the call must not be used after it.
std::int32_t TQMVBoringLog::AppendStratum(std::int32_t material)
{
    std::int32_t highest = -1;
    for (const Stratum& s : fStrata)
        highest = std::max(highest, s.Strata_id);
    Stratum s;
    s.Strata_id = highest + 1;
    s.Material_id = material;
    fStrata.push_back(s);
    return static_cast<std::int32_t>(fStrata.size() - 1);
}

// Leaves each boring with at most one layer per stratum, as CreateStrata writes one record for
// each pair. Example: soil types 5 and 7, and a boring with layers 5, 7, 5. The first layer keeps
// stratum 5; the third finds no later stratum of soil type 5, so one with id 8 is appended and
// takes it. With a fourth layer of type 5, both repeats move to 8, and when the loop reaches 8 the
// second of them moves on to 9.
void TQMVBoringLog::SplitRepeatedSoilTypes()
{
    // Visits the strata in Strata_id order; a new stratum takes the highest
    // id + 1 and so joins the end of that order, to be visited in the same pass.
    std::vector<std::int32_t> order(fStrata.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return fStrata[a].Strata_id < fStrata[b].Strata_id; });
    for (bool changed = true; changed;) {
        changed = false;
        // The size is read anew on each turn because order grows inside the loop. Repeats move
        // only to later positions, so strata already visited do not fill up again.
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::int32_t s = order[k];
            for (Boring& boring : fBorings) {
                std::vector<std::size_t> own;
                for (std::size_t l : boring.Layers)
                    if (fLayers[l].Stratum == s)
                        own.push_back(l);
                if (own.size() < 2)
                    continue;
                // The next stratum of the same soil type takes the repeats;
                // the layers of other soil types keep theirs.
                std::int32_t target = -1;
                // Searching after k first lets a stratum split off for one boring take the repeats
                // of the next borings too, instead of adding one per boring.
                for (std::size_t j = k + 1; j < order.size() && target < 0; ++j)
                    if (fStrata[order[j]].Material_id == fStrata[s].Material_id)
                        target = order[j];
                if (target < 0) {
                    target = AppendStratum(fStrata[s].Material_id);
                    // Provisional value; CountUses replaces it with the real count.
                    fStrata[target].Use_Count = 1;
                    ++fStrata[s].DuplicateCount;
                    order.push_back(target);
                }
                // Starts at 1 so that the topmost layer of the soil type keeps its stratum, which
                // also makes the splitting come to an end.
                for (std::size_t i = 1; i < own.size(); ++i)
                    fLayers[own[i]].Stratum = target;
                changed = true;
            }
        }
    }
}

// Gathers the figures the strata are ordered by. They are means of layer numbers, not of
// elevations: a stratum that is layer 1 in one boring and layer 2 in another gets Ave_Level_Top
// 1.5 and Ave_Level_Bottom (99 + 98) / 2 = 98.5. Layers that belong to no boring are not counted.
void TQMVBoringLog::CountUses()
{
    struct Sums {
        std::int32_t count = 0;
        double top = 0.0, bottom = 0.0;
        std::int32_t minTop = 1000;
        bool multiple = false;
    };
    std::vector<Sums> sums(fStrata.size());
    for (const Boring& boring : fBorings) {
        std::vector<std::int32_t> inBoring(fStrata.size(), 0);
        for (std::size_t l : boring.Layers) {
            const Layer& layer = fLayers[l];
            if (layer.Stratum < 0)
                continue;
            Sums& s = sums[static_cast<std::size_t>(layer.Stratum)];
            ++s.count;
            s.top += layer.Strata_No;
            s.bottom += 100 - layer.Strata_No;
            s.minTop = std::min(s.minTop, layer.Strata_No);
            if (++inBoring[static_cast<std::size_t>(layer.Stratum)] > 1)
                s.multiple = true;
        }
    }
    for (std::size_t i = 0; i < fStrata.size(); ++i) {
        Stratum& st = fStrata[i];
        const Sums& s = sums[i];
        st.Use_Count = s.count;
        // An unused stratum keeps its averages empty, which avoids a division by zero and sorts it
        // ahead of the used ones.
        if (s.count != 0) {
            st.Ave_Level_Top = s.top / s.count;
            st.Min_Top = s.minTop;
            st.Ave_Level_Bottom = s.bottom / s.count;
        }
        st.Multiple_Use = s.multiple;
    }
}

// Rewrites the table completely from fStrata, so anything changed in the table itself since the
// last call is lost.
void TQMVBoringLog::WriteAnalysis()
{
    TQMVwwMemTable& t = *AnalysisTable;
    EnsureOpen(t);
    gv::ControlsDisabled quiet(t);
    t.emptyTable();
    for (const Stratum& s : fStrata) {
        t.append();
        fAnaStrataId->setAsInteger(s.Strata_id);
        fAnaMaterial->setAsInteger(s.Material_id);
        SetOptional(*fAnaNo, s.No);
        SetOptional(*fAnaUseCount, s.Use_Count);
        fAnaDuplicateCount->setAsInteger(s.DuplicateCount);
        SetOptional(*fAnaAveTop, s.Ave_Level_Top);
        SetOptional(*fAnaMinTop, s.Min_Top);
        SetOptional(*fAnaAveBottom, s.Ave_Level_Bottom);
        fAnaMultipleUse->setAsBoolean(s.Multiple_Use);
        t.post();
    }
    t.first();
}

// The master link comes off first because the refill covers the layers of all borings, not those
// of one. Callers put it back with AttachToBorings once the records are in.
void TQMVBoringLog::StartRefill(TQMVwwMemTable& table, const char* indexName)
{
    table.setMasterSource(nullptr);
    SetIndex(table, indexName, "Point_No;Strata_No");
    table.emptyTable();
}

// Called twice in a run: first while No is still empty, then with the final numbers from
// CheckStrataOrder.
void TQMVBoringLog::WriteWork()
{
    TQMVwwMemTable& t = *LogWorkTable;
    EnsureOpen(t);
    gv::ControlsDisabled quiet(t);
    StartRefill(t, "tblBoringLogs_WorkIdx");
    for (const Layer& l : fLayers) {
        t.append();
        fWorkPointNo->setAsInteger(l.Point_No);
        fWorkStrataNo->setAsInteger(l.Strata_No);
        // Here the position in fStrata is turned into the Strata_id that the table stores. A layer
        // whose soil type is not in the material table has no stratum; its Material_id is written
        // instead and No is not set.
        if (l.Stratum >= 0) {
            const Stratum& s = fStrata[static_cast<std::size_t>(l.Stratum)];
            fWorkStrataId->setAsInteger(s.Strata_id);
            SetOptional(*fWorkNo, s.No);
        } else {
            fWorkStrataId->setAsInteger(l.Material_id);
        }
        fWorkTop->setAsFloat(l.Top);
        fWorkBottom->setAsFloat(l.Bottom);
        fWorkDepth->setAsFloat(l.Depth);
        t.post();
    }
    AttachToBorings(t, fBoringSource);
}

// Starts with one stratum per soil type, used or not, with the soil type's id as Strata_id, and
// then adds more where a boring repeats a soil type. The order of calls matters: splitting needs
// the layers assigned, and counting needs the splitting done.
bool TQMVBoringLog::CreateAnalysisTable()
{
    std::vector<std::int32_t> soilTypes;
    {
        TTableAllRecords all(*MaterialTable, true);
        ForEachRecord(*MaterialTable, [&](gv::Bookmark b) { soilTypes.push_back(IntAt(*fMatId, b)); });
    }
    if (static_cast<std::int32_t>(soilTypes.size()) > MaxSoilTypes) {
        ShowError("Too many soil types. Maximum allowed is 256. Calculation aborted.");
        return false;
    }
    setAnalysis_Index(-1);
    fStrata.clear();
    std::map<std::int32_t, std::int32_t> bySoilType;
    for (std::int32_t id : soilTypes) {
        Stratum s;
        s.Strata_id = s.Material_id = id;
        bySoilType.emplace(id, static_cast<std::int32_t>(fStrata.size()));
        fStrata.push_back(s);
    }

    ReadBorings();
    SetIndex(*BoringLogTable, "tblBoringLogsPrimary", "Point_No;Strata_No");
    // A soil type missing from the table gives -1, which the later steps test for and skip.
    for (Layer& l : fLayers) {
        auto it = bySoilType.find(l.Material_id);
        l.Stratum = it == bySoilType.end() ? -1 : it->second;
    }
    SplitRepeatedSoilTypes();
    CountUses();
    WriteWork();
    WriteAnalysis();
    // Checked only after both tables are written, so they hold the full list of strata when the
    // run aborts here.
    if (static_cast<std::int32_t>(fStrata.size()) > MaxStrata) {
        ShowError("Too many strata. Maximum allowed is 256. Calculation aborted.");
        return false;
    }
    return true;
}

// Gives the strata numbers that must rise from layer to layer in each boring, adding a stratum
// wherever one boring contradicts the order. Example: A is 1 and B is 2, but a boring has B above
// A. At A the number 1 is not above 2, so numbers over 2 move up by one and a new stratum of A's
// soil type gets 3 and takes that layer.
bool TQMVBoringLog::CheckStrataOrder()
{
    // Number the strata by their mean layer number, then their topmost one;
    // ties keep the order the records were made in, as the table's index does.
    std::vector<std::size_t> order(fStrata.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = CompareOptional(fStrata[a].Ave_Level_Top, fStrata[b].Ave_Level_Top);
        return c != 0 ? c < 0 : CompareOptional(fStrata[a].Min_Top, fStrata[b].Min_Top) < 0;
    });
    // Numbers start at 1. Unused strata have no mean and come first: with two of them, the first
    // used stratum gets 3.
    for (std::size_t i = 0; i < order.size(); ++i)
        fStrata[order[i]].No = static_cast<std::int32_t>(i + 1);

    auto noOf = [&](const Layer& l) { return l.Stratum < 0 ? 0 : fStrata[static_cast<std::size_t>(l.Stratum)].No.value_or(0); };
    // Each repair puts one layer into a new stratum just below the layer
    // above it; the limit guards against a log that never settles.
    const std::size_t passes = fBorings.size() * 255;
    bool ordered = false;
    // Each pass looks for the first layer out of order, from the first boring on, and repairs only
    // that one. The limit is tested after the search, so a log settled by the last allowed repair
    // still counts as ordered.
    for (std::size_t pass = 0;; ++pass) {
        Layer* offending = nullptr;
        std::int32_t above = 0;
        for (const Boring& boring : fBorings) {
            std::int32_t previous = 0;
            bool first = true;
            for (std::size_t l : boring.Layers) {
                Layer& layer = fLayers[l];
                if (layer.Stratum < 0)
                    continue;
                const std::int32_t no = noOf(layer);
                // Equal numbers offend too, since two layers of one boring may not share a
                // stratum.
                if (!first && no <= previous) {
                    offending = &layer;
                    above = previous;
                    break;
                }
                previous = no;
                first = false;
            }
            if (offending)
                break;
        }
        if (!offending) {
            ordered = true;
            break;
        }
        if (pass >= passes)
            break;
        // Opens a gap right after the layer above. The shift keeps the relative order of the
        // existing strata, so borings that were already in order remain so.
        for (Stratum& s : fStrata)
            if (s.No && *s.No > above)
                ++*s.No;
        const std::int32_t material = fStrata[static_cast<std::size_t>(offending->Stratum)].Material_id;
        const std::int32_t added = AppendStratum(material);
        fStrata[static_cast<std::size_t>(added)].No = above + 1;
        // The pointer is still valid because AppendStratum extends fStrata and leaves fLayers
        // alone.
        offending->Stratum = added;
    }
    // Written also when the limit was hit; the tables then show the unsettled numbering and the
    // false result ends the run, without a message from here.
    WriteWork();
    WriteAnalysis();
    setAnalysis_Index(AnalysisNoOrder);
    return ordered;
}

// Writes a full column for each boring, so that all borings have the same strata in the same
// order. Example: elevation 100, A from 100 to 96, no B, C from 96 to 90 gives B as 96 to 96.
// Unused strata, being numbered first, lie zero thick at the boring's elevation.
bool TQMVBoringLog::CreateStrata()
{
    fTopsoilStrata = -1;
    std::vector<std::size_t> byNo(fStrata.size());
    for (std::size_t i = 0; i < byNo.size(); ++i)
        byNo[i] = i;
    std::stable_sort(byNo.begin(), byNo.end(), [&](std::size_t a, std::size_t b) {
        return CompareOptional(fStrata[a].No, fStrata[b].No) < 0;
    });

    TQMVwwMemTable& t = *StrataTable;
    EnsureOpen(t);
    gv::ControlsDisabled quiet(t);
    StartRefill(t, "tblStrataPrimary");
    // Each boring continues below its last record; a boring without a layer
    // of a stratum gets it zero thick there.
    std::vector<double> lastBottom(fBorings.size());
    for (std::size_t b = 0; b < fBorings.size(); ++b)
        lastBottom[b] = fBorings[b].Elevation;
    for (std::size_t position = 0; position < byNo.size(); ++position) {
        const std::int32_t s = static_cast<std::int32_t>(byNo[position]);
        const Stratum& stratum = fStrata[byNo[position]];
        for (std::size_t b = 0; b < fBorings.size(); ++b) {
            double top = lastBottom[b], bottom = lastBottom[b];
            for (std::size_t l : fBorings[b].Layers)
                if (fLayers[l].Stratum == s) {
                    top = fLayers[l].Top;
                    bottom = fLayers[l].Bottom;
                }
            t.append();
            fStrataPointNo->setAsInteger(fBorings[b].Point_No);
            // Strata_No in this table is the position counted from 0, while No in the analysis
            // table counts from 1.
            fStrataStrataNo->setAsInteger(static_cast<std::int32_t>(position));
            fStrataMaterial->setAsInteger(stratum.Material_id);
            fStrataTop->setAsFloat(top);
            fStrataBottom->setAsFloat(bottom);
            t.post();
            // Must follow the writing of the record: the next stratum that this boring lacks is
            // placed at this depth.
            lastBottom[b] = bottom;
        }
        if (stratum.Material_id == fTopsoilMaterial)
            fTopsoilStrata = static_cast<std::int32_t>(position);
    }
    AttachToBorings(t, fBoringSource);
    return true;
}

// The first check looks at the soil types; this one looks at the strata made from them, since both
// the splitting and the order repairs can add another stratum of the topsoil's type. It runs after
// the strata table is filled, so a failure leaves those records in place.
bool TQMVBoringLog::CheckTopsoilLayers2()
{
    if (fTopsoilMaterial < 0)
        return true;
    std::int32_t count = 0;
    for (const Stratum& s : fStrata)
        if (s.Material_id == fTopsoilMaterial)
            ++count;
    if (count > 1) {
        ShowError("Multiple topsoil strata generated. All topsoil must be in one layer. Calculation aborted.");
        return false;
    }
    return true;
}
