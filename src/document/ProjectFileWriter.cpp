/*
 * Turns the document's header, tables and balance list into the text lines of a project file, in
 * one fixed order. WriteProject drives it: it announces a step, then calls the writer for it,
 * which walks a table and puts out one tagged record line per object, followed where needed by
 * lines of points, layers or strata. The writers here send their lines to the shared fOut, so the
 * order of calls is the order of the file. The tables are the live ones of the document, so their
 * filters and current records are borrowed and put back.
 */
#include "document/ProjectFileWriter.h"

#include "document/dm_Dirt.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/core/ScopeGuard.h"

#include <stdexcept>

namespace {

constexpr char Tab = '\t';

// One record line: tag "=" fields separated by TAB.
class Line {
public:
    explicit Line(std::string_view tag) : s_(tag) { s_ += '='; }
    // The TAB goes before a field, not after it, so a record line has none at its end. An empty
    // field still keeps its place: tag 98 with an empty field and then 5 gives "98=", a TAB and
    // "5".
    Line& operator<<(std::string_view field)
    {
        if (!first_)
            s_ += Tab;
        first_ = false;
        s_ += field;
        return *this;
    }
    // Numbers, flags and text from a table take their file form in FieldText. Fields that need
    // another form, such as notes and 0/1 flags, must be converted before they are passed in.
    Line& operator<<(const gv::Field& f) { return *this << TProjectFileWriter::FieldText(f); }
    const std::string& str() const { return s_; }

private:
    std::string s_;
    bool first_ = true;
};

// Notes go through FileNote, while FieldText sends other text through FileText. Passing a note
// field straight to Line would therefore write it by the other rule.
std::string Note(const gv::Field& f)
{
    return FileNote(f.asString());
}

// Writes the points of the current object: `perLine` to a line, each as
// number, X, Y and the extra fields, every field followed by a TAB.
void WritePointLines(TProjectLineWriter& out, TQMVwwMemTableXY& xy, int perLine,
                     std::initializer_list<const gv::Field*> extra)
{
    // Collects points until the line is full. Unlike a record line, it has no tag and ends with a
    // TAB, because here the TAB follows each field.
    std::string line;
    int onLine = 0;
    for (xy.first(); !xy.eof(); xy.next()) {
        for (const gv::Field* f : {static_cast<const gv::Field*>(xy.PointNoField), static_cast<const gv::Field*>(xy.FldX),
                                   static_cast<const gv::Field*>(xy.FldY)}) {
            line += TProjectFileWriter::FieldText(*f);
            line += Tab;
        }
        for (const gv::Field* f : extra) {
            line += TProjectFileWriter::FieldText(*f);
            line += Tab;
        }
        if (++onLine == perLine) {
            out.WriteLine(line);
            line.clear();
            onLine = 0;
        }
    }
    // Writes the last, partly filled line. Ten points at four to a line give lines of 4, 4 and 2;
    // eight points give two lines and no empty third one.
    if (onLine > 0)
        out.WriteLine(line);
}

std::string Count(std::size_t n)
{
    return std::to_string(n);
}

} // namespace

TProjectFileWriter::TProjectFileWriter(TdmDirt& doc) : fDoc(doc) {}

// Puts the user's checking filters back when the writer goes away, not when WriteProject returns.
// With nothing paused there is nothing to do.
TProjectFileWriter::~TProjectFileWriter()
{
    if (!fPausedCheck)
        return;
    // A destructor must not let an exception out: that would end the program.
    try {
        fDoc.RestoreCheckFilters(*fPausedCheck);
    } catch (const std::exception&) {
        // The file is written either way; a check that cannot come back
        // leaves the normal filters, which show every object.
    }
}

std::string TProjectFileWriter::FieldText(const gv::Field& f)
{
    // An unset field becomes empty text, so it stays different from a stored 0 or False. The test
    // has to come before the typed reads below.
    if (f.isNull())
        return std::string();
    switch (f.dataType()) {
    case gv::FieldType::Integer: return std::to_string(f.asInteger());
    case gv::FieldType::Float: return FileReal(f.asFloat());
    // Uses the two words the field itself carries. Where the file wants 1 or 0 instead, the
    // writers call FileBool10 directly.
    case gv::FieldType::Boolean: return f.asBoolean() ? f.trueText() : f.falseText();
    case gv::FieldType::String:
    case gv::FieldType::Memo: return FileText(f.asString());
    }
    return std::string();
}

// The table keeps the shape as a number, the file as a name. Numbers other than 1, 2 and 3,
// including 0, are written as "Points".
std::string TProjectFileWriter::ShapeName(std::int32_t shape)
{
    switch (shape) {
    case 1: return "Circle2";
    case 2: return "Circle3";
    case 3: return "Rectangle3";
    default: return "Points";
    }
}

// Calls `each` once for every record of `t`, filtered out or not. The callback reads the current
// record and must not move `t` itself, since the loop steps on from wherever it stands. Returning
// early from the callback skips just that record.
void TProjectFileWriter::Walk(gv::Dataset& t, const std::function<void()>& each)
{
    gv::ControlsDisabled quiet(t);
    const bool wasFiltered = t.filtered();
    t.setFiltered(false);
    const gv::Bookmark here = t.bookmark();
    // Runs on an exception too, and before `quiet` is released because it was declared later, so
    // the controls wake up with the filter and the current record already back. A bookmark that is
    // not valid is not used.
    gv::ScopeGuard restore([&] {
        t.setFiltered(wasFiltered);
        if (here.valid())
            t.gotoBookmark(here);
    });
    for (t.first(); !t.eof(); t.next())
        each();
}

void TProjectFileWriter::SwitchCheckingFiltersOff()
{
    // Remembers the filters the first time only. A second call would otherwise store the
    // switched-off state, and the destructor would bring that back instead of the user's settings.
    if (!fPausedCheck)
        fPausedCheck = fDoc.CheckFilters();
    try {
        fDoc.setCheckFilters(0, false, false, false);
    } catch (const std::invalid_argument&) {
        // Elevation limits that do not parse leave the filters as they were;
        // every writer walks its table unfiltered whatever filter is on.
    }
}

bool TProjectFileWriter::WriteProject(const StepFn& step)
{
    SwitchCheckingFiltersOff();
    // Asks `step` before writing. A false answer stops the whole save at that point, since the &&
    // chain below calls nothing after the first false.
    auto run = [&](const char* status, const std::function<void()>& write) {
        if (!step(status))
            return false;
        write();
        return true;
    };
    // The contours, points, areas and design lines carry no existing/proposed flag in their
    // records; the section line written with the contours is what tells them apart. It must stay
    // ahead of those four writers. The drawing information step announces itself and writes
    // nothing. An empty balance list counts as done without calling `step`.
    const bool done =
        run("Writing Header", [&] { WriteHeader(); }) && run("Writing Drawing Information", [] {}) &&
        run("Writing Regions", [&] { WriteRegions(); }) &&
        run("Writing Existing Contours", [&] {
            WriteSection(false);
            WriteContours(false);
        }) &&
        run("Writing Existing Points", [&] { WritePoints(false); }) &&
        run("Writing Existing Areas", [&] { WriteAreas(false); }) &&
        run("Writing Existing Design Lines", [&] { WriteDesignLines(false); }) &&
        run("Writing Soil Types", [&] { WriteSoilTypes(); }) && run("Writing Boring Logs", [&] { WriteBorings(); }) &&
        run("Writing Proposed Contours", [&] {
            WriteSection(true);
            WriteContours(true);
        }) &&
        run("Writing Proposed Points", [&] { WritePoints(true); }) &&
        run("Writing Proposed Areas", [&] { WriteAreas(true); }) &&
        run("Writing Proposed Design Lines", [&] { WriteDesignLines(true); }) &&
        run("Writing Trenches", [&] { WriteTrenches(); }) && run("Writing Lengths", [&] { WriteLengths(); }) &&
        (fDoc.BalanceList().empty() || run("Writing BalanceAdjustments", [&] { WriteBalance(); }));
    // The checksum line comes last, after a complete run. A stopped run returns false with the
    // lines written so far still in fOut and no checksum behind them.
    if (done)
        WriteChecksum();
    return done;
}

// ---------------------------------------------------------------------------

void TProjectFileWriter::WriteHeader()
{
    const THeaderInfo& h = *fDoc.HeaderInfo();
    const T3DInfo& p = *fDoc.Plot3DInfo();
    const THeaderInfo_GV& g = *fDoc.HeaderInfo_GV();
    const gv::IDocumentHost& host = fDoc.Host();
    // Short names for the header's number forms. Reals here use FileHeaderReal, while table fields
    // use FileReal, so the two are not interchangeable.
    auto r = [](double v) { return FileHeaderReal(v); };
    auto i = [](std::int64_t v) { return FileInt(v); };
    auto b = [](bool v) { return FileBool10(v); };

    fOut.WriteLine("[Header]=12");
    // All eight lines share the tag 0; the number that follows, 1 to 8, tells them apart.
    for (std::int32_t field = 1; field <= 8; ++field) {
        std::string caption, text;
        bool visible = false;
        fDoc.getFieldInfo(caption, text, visible, field);
        fOut.WriteLine((Line("0") << i(field) << FileText(caption) << FileText(text) << b(visible)).str());
    }
    fOut.WriteLine((Line("92") << b(h.BoringLogs) << b(h.BoringEnterDepths) << i(h.BoringSurfaceElevationType)
                                << r(h.BoringDefaultSwell) << b(h.TopsoilStrip) << r(h.BoringTopsoilSwell)
                                << b(h.DefaultUseAsFill))
                       .str());
    fOut.WriteLine((Line("94") << b(p.Scaled) << i(p.CenterX) << i(p.CenterY) << r(p.Mag) << b(p.Mesh)
                                << r(p.ScaleX) << r(p.ScaleY) << r(p.ScaleZ) << r(p.AngleX) << r(p.AngleZ)
                                << i(p.Plan_3D) << i(p.Existing_Proposed_CutFill) << b(p.Display_Outside))
                       .str());
    fOut.WriteLine((Line("95") << FileText(host.topsoilWasteFactor()) << FileText(host.topsoilSwell())
                                << FileText(host.topsoilShrink()) << FileText(host.subsoilShrink())
                                << FileText(host.subsoilSwell()))
                       .str());
    // The two grid offsets are written here and again in the 93 line, both times from the same
    // header values.
    fOut.WriteLine((Line("96") << i(fDoc.GridSize()) << b(fDoc.Smoothing()) << i(fDoc.CalcMethod())
                                << r(h.GridOffsetX) << r(h.GridOffsetY) << i(h.CopyLayer) << i(h.CopyTrench))
                       .str());
    fOut.WriteLine((Line("97") << i(h.Units) << FileText(h.Scale) << r(h.Factor) << i(h.Resolution) << i(h.CalcRes)
                                << r(h.TabletFactor) << i(h.Metric_Units))
                       .str());
    fOut.WriteLine((Line("98") << FileText(h.MinElevation) << FileText(h.MaxElevation)
                                << FileText(h.ContourIncrement) << b(h.Match_at_Boundary) << FileText(h.Match_Rise)
                                << FileText(h.Match_Run) << FileText(h.Match_Pitch))
                       .str());
    // Fields are known by position alone, so the order is part of the format. Note that the
    // drawing extent goes Y before X, while the origin and the alignment points go X before Y.
    fOut.WriteLine((Line("99") << r(h.DrawingExtent.Y) << r(h.DrawingExtent.X) << r(h.OriginalDistance)
                                << r(h.Skew) << r(h.Shrink) << r(h.Origin.X) << r(h.Origin.Y)
                                << b(h.UseCaptionInTitle) << i(h.GridTabView) << b(h.GridShowOB)
                                << b(g.MultipleDrawings) << r(g.AlignPoint0.X) << r(g.AlignPoint0.Y)
                                << r(g.AlignPoint1.X) << r(g.AlignPoint1.Y))
                       .str());
    // Follows the 99 line although its number is lower. The fixed zeros, two at each end, hold
    // places, so the first real value is the third of 18 fields.
    fOut.WriteLine((Line("93") << "0"
                                << "0" << r(h.CalculationSize.X) << r(h.CalculationSize.Y) << r(h.Calc_Min_X)
                                << r(h.Calc_Max_X) << r(h.Calc_Min_Y) << r(h.Calc_Max_Y) << r(h.ProjectExtents.X)
                                << r(h.ProjectExtents.Y) << r(h.ProjectOrigin.X) << r(h.ProjectOrigin.Y)
                                << r(h.GridOrigin.X) << r(h.GridOrigin.Y) << r(h.GridOffsetX) << r(h.GridOffsetY)
                                << "0"
                                << "0")
                       .str());
}

void TProjectFileWriter::WriteSection(bool proposed)
{
    fOut.WriteLine(proposed ? "[Proposed]" : "[Existing]");
}

// A negative `regionType` takes regions of every type; zero or more takes only those of that type.
void TProjectFileWriter::WriteRegions(int regionType)
{
    TQMVMemTableRegion& t = fDoc.tblRegion;
    TQMVwwMemTableXY& xy = *t.TableXY();
    gv::Field& note = t.fieldByName("Note");
    gv::Field& shape = t.fieldByName("Shape");
    Walk(t, [&] {
        if (regionType >= 0 && t.TypeField->asInteger() != regionType)
            return;
        // The point table is read as the detail of the current region, so this counts that
        // region's points alone. The count goes into the record and matches the points written
        // after it: 6 points give a count of 6, then lines of 4 and 2. A region without points is
        // left out entirely.
        const std::size_t n = xy.recordCount();
        if (n == 0)
            return;
        fOut.WriteLine((Line("[Region]") << *t.IndexField << *t.TypeField << *t.IncExcField << *t.DepthField
                                         << *t.ColorField << *t.LineStyleField << *t.LineWidthField
                                         << *t.FillStyleField << Count(n) << *t.NameField << Note(note)
                                         << ShapeName(shape.asInteger()))
                           .str());
        WritePointLines(fOut, xy, 4, {});
    });
}

void TProjectFileWriter::WriteContours(bool takeProposed)
{
    TQMVMemTableContour& t = fDoc.tblContour;
    TQMVwwMemTableXY& xy = *t.TableXY();
    gv::Field& note = t.fieldByName("Note");
    gv::Field& shape = t.fieldByName("Shape");
    Walk(t, [&] {
        // One table holds both kinds, and the two calls divide it: a contour is written in the
        // pass that matches its flag and skipped in the other.
        if (t.ProposedField->asBoolean() != takeProposed)
            return;
        const std::size_t n = xy.recordCount();
        if (n == 0)
            return;
        fOut.WriteLine((Line("[Contour Line]") << *t.IndexField << *t.ElevationField << *t.ColorField
                                               << *t.LineStyleField << *t.LineWidthField << Count(n) << Note(note)
                                               << ShapeName(shape.asInteger()))
                           .str());
        WritePointLines(fOut, xy, 4, {});
    });
}

// A point elevation has its X and Y in the record itself, so there is no count and no line after
// it.
void TProjectFileWriter::WritePoints(bool takeProposed)
{
    TQMVMemTablePoint& t = fDoc.tblPoint;
    gv::Field& note = t.fieldByName("Note");
    Walk(t, [&] {
        if (t.ProposedField->asBoolean() != takeProposed)
            return;
        fOut.WriteLine((Line("[Point Elevation]") << *t.IndexField << *t.ElevationField << *t.ColorField
                                                  << *t.PointStyleField << *t.LineWidthField << *t.FldX << *t.FldY
                                                  << Note(note))
                           .str());
    });
}

void TProjectFileWriter::WriteAreas(bool takeProposed)
{
    TQMVMemTableArea& t = fDoc.tblPoly;
    TQMVwwMemTableXY& xy = *t.TableXY();
    TQMVwwMemTableAreaLayer& layers = *t.TableAreaLayer();
    // The material report may have bound the corners and layers elsewhere.
    fDoc.SetupDetailTable(xy, &fDoc.dsPoly, "tblPolyXYPrimary", "Poly_No;Poly_Point_No", "Poly_No", "Poly_No",
                          false);
    fDoc.SetupDetailTable(layers, &fDoc.dsPoly, "tblPolyLayerPrimary", "Poly_No;Poly_Layer_No", "Poly_No",
                          "Poly_No", false);
    gv::Field& note = t.fieldByName("Note");
    gv::Field& shape = t.fieldByName("Shape");
    gv::Field& group = t.fieldByName("Group");
    gv::Field& completed = t.fieldByName("Completed");
    gv::Field& layerNote = layers.fieldByName("Note");
    // The layers are gone through twice for each area, so their controls stay quiet for the whole
    // walk.
    gv::ControlsDisabled quietLayers(layers);
    Walk(t, [&] {
        if (t.ProposedField->asBoolean() != takeProposed)
            return;
        const std::size_t corners = xy.recordCount();
        if (corners == 0)
            return;
        // Layers the backfill calculation made are never saved.
        std::size_t layerCount = 0;
        // The count stands in the record, ahead of the layer lines, so it has to be taken first.
        // This loop and the writing loop below must leave out the same layers, or the count would
        // no longer match the lines.
        for (layers.first(); !layers.eof(); layers.next())
            if (!layers.BackFillField->asBoolean())
                ++layerCount;
        fOut.WriteLine((Line("[Area Elevation]") << *t.IndexField << *t.ColorField << *t.LineStyleField
                                                 << *t.LineWidthField << *t.FillStyleField << Count(layerCount)
                                                 << Count(corners) << *t.NameField << "False" << *t.TypeField
                                                 << group << *t.NegativeField << Note(note)
                                                 << ShapeName(shape.asInteger()) << *t.OffsetField
                                                 << FileBool10(completed.asBoolean()))
                           .str());
        for (layers.first(); !layers.eof(); layers.next()) {
            if (layers.BackFillField->asBoolean())
                continue;
            // A layer line has no tag or "=", just fields with TABs between them. The stored layer
            // number is kept: with layers 1, 2 and 3, where 2 is a backfill layer, the count is 2
            // and the lines carry 1 and 3.
            std::string line = FieldText(*layers.LayerNoField);
            for (const std::string& f : {FieldText(*layers.DepthField), FieldText(*layers.MaterialField),
                                         FileBool10(layers.IncludeOffsetField->asBoolean()), Note(layerNote)}) {
                line += Tab;
                line += f;
            }
            fOut.WriteLine(line);
        }
        // Corners come after the layers, four to a line, each with its elevation: 16 fields on a
        // full line.
        WritePointLines(fOut, xy, 4, {xy.ElevationField});
    });
}

void TProjectFileWriter::WriteDesignLines(bool takeProposed)
{
    TQMVMemTableDesignLine& t = fDoc.tblDes_Line;
    TQMVwwMemTableXY& xy = *t.TableXY();
    gv::Field& note = t.fieldByName("Note");
    Walk(t, [&] {
        if (t.ProposedField->asBoolean() != takeProposed)
            return;
        const std::size_t n = xy.recordCount();
        if (n == 0)
            return;
        fOut.WriteLine((Line("[Line - Design]") << *t.IndexField << *t.ColorField << *t.LineStyleField
                                                << *t.LineWidthField << Count(n) << *t.NameField << Note(note))
                           .str());
        // Two points to a line here, not four, each with its own elevation, so a full line has 8
        // fields.
        WritePointLines(fOut, xy, 2, {xy.ElevationField});
    });
}

// Soil types belong to neither section, so the whole table is written in one pass. Description and
// notes both go through the note form.
void TProjectFileWriter::WriteSoilTypes()
{
    TQMVwwMemTableMaterial& t = fDoc.tblMaterial;
    gv::Field& demolition = t.fieldByName("Demolition");
    gv::Field& description = t.fieldByName("Description");
    gv::Field& notes = t.fieldByName("Notes");
    Walk(t, [&] {
        fOut.WriteLine((Line("[Soil Types]") << *t.IndexField << *t.ColorField << *t.FillStyleField
                                             << *t.LineWidthField << *t.SwellFactorField << demolition
                                             << Note(description) << Note(notes) << *t.TopsoilField
                                             << *t.UsableField)
                           .str());
    });
}

// Unlike objects with points, a boring without strata is still written, with a count of 0 and no
// lines after it.
void TProjectFileWriter::WriteBorings()
{
    TQMVMemTablePoint& t = fDoc.tblBorings;
    TQMVwwMemTableBoring& strata = fDoc.tblBoringLogs;
    gv::Field& id = t.fieldByName("Boring_id");
    gv::Field& notes = t.fieldByName("Notes");
    gv::Field& top = strata.fieldByName("TopElevation");
    gv::Field& bottom = strata.fieldByName("BottomElevation");
    gv::ControlsDisabled quietStrata(strata);
    Walk(t, [&] {
        fOut.WriteLine((Line("[Boring Logs]") << *t.IndexField << id << *t.FldX << *t.FldY << *t.ElevationField
                                              << *t.ColorField << *t.LineWidthField << *t.PointStyleField
                                              << Count(strata.recordCount()) << Note(notes))
                           .str());
        // Each stratum line is its number, "=", the material, then top, bottom and depth with TABs
        // between them. The loop relies on `strata` showing the current boring's rows, as the
        // count above does.
        for (strata.first(); !strata.eof(); strata.next())
            fOut.WriteLine(FieldText(*strata.StrataNoField) + "=" + FieldText(*strata.MaterialIDField) + Tab +
                           FieldText(top) + Tab + FieldText(bottom) + Tab + FieldText(*strata.DepthField));
    });
}

void TProjectFileWriter::WriteTrenches()
{
    TQMVMemTableTrench& t = fDoc.tblTrench;
    TQMVwwMemTableXYTrench& xy = *t.TableTrenchXY();
    gv::Field& note = t.fieldByName("Note");
    // The fields are looked up once, before the walk. The order of the names is their order in the
    // record, so moving one changes the file format.
    std::vector<const gv::Field*> dims;
    for (const char* name : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Max_Vert_Wall", "Pipe_Diameter",
                             "Bottom_Bed", "Side_Bed", "Top_Bed"})
        dims.push_back(&t.fieldByName(name));
    Walk(t, [&] {
        const std::size_t n = xy.recordCount();
        if (n == 0)
            return;
        Line line("[Trench]");
        line << *t.IndexField << *t.TrenchTypeField << *t.NameField << *t.ColorField << *t.LineStyleField
             << *t.LineWidthField << Count(n);
        for (const gv::Field* f : dims)
            line << *f;
        line << Note(note);
        fOut.WriteLine(line.str());
        // Each point carries two elevations after X and Y, which makes 5 fields a point and 10 on
        // a full line.
        WritePointLines(fOut, xy, 2, {xy.InverseElevationField, xy.CalcElevationField});
    });
}

void TProjectFileWriter::WriteLengths()
{
    TQMVMemTableContour& t = fDoc.tblLength;
    TQMVwwMemTableXY& xy = *t.TableXY();
    gv::Field& note = t.fieldByName("Note");
    // This "Length" field belongs to the points, not to the length object; it is written after
    // each point's X and Y.
    gv::Field& segment = xy.fieldByName("Length");
    Walk(t, [&] {
        const std::size_t n = xy.recordCount();
        if (n == 0)
            return;
        fOut.WriteLine((Line("[Length]") << *t.IndexField << *t.ElevationField << *t.ColorField << *t.LineStyleField
                                         << *t.LineWidthField << Count(n) << Note(note))
                           .str());
        WritePointLines(fOut, xy, 4, {&segment});
    });
}

// The heading gives the number of entries, and the entries are numbered from 1: a list of three
// gives "[Balance]=3", then lines starting "1=", "2=" and "3=".
void TProjectFileWriter::WriteBalance()
{
    const std::vector<std::string>& list = fDoc.BalanceList();
    fOut.WriteLine("[Balance]=" + Count(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        fOut.WriteLine(Count(i + 1) + "=" + FileText(list[i]));
}
