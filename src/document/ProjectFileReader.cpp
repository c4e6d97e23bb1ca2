/*
 * Fills a document's tables and header settings from the text of one saved project. Read clears
 * the per-file state, quiets the tables and runs ReadProjectFile, whose Loop picks a reading
 * method from the first letters of each bracketed tag. A record method consumes its tag line field
 * by field from the left, then pulls its own point, layer or strata lines from the same line
 * reader, so the order of calls is the file layout. The section flag and version set by earlier
 * lines steer how later records are read. Old files then get a derived project window, and regions
 * and areas are loaded last, only if the file was accepted.
 */
#include "document/ProjectFileReader.h"

#include <new>

#include "document/ProjectFileLines.h"
#include "document/dm_Dirt.h"
#include "geometry/QMVGridArrayBase.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/UpdateThrottle.h"

#include "platform/core/Cp1252.h"
#include "platform/core/NumberFormat.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// The reader sets the document's section, version and bulk-edit flags the
// way the document's own reading steps do. They are protected members; this
// names them for the reader.
struct DocAccess : TdmDirt_Base {
    using TdmDirt_Base::fInhibitPolyChange;
    using TdmDirt_Base::fProposed;
    using TdmDirt_Base::fRecsRead;
    using TdmDirt_Base::fUpdatingElevations;
    using TdmDirt_Base::fVersion;
};

// A field made writable for a scope.
class Writable {
public:
    // Remembers the state found on entry rather than assuming the field was read-only, so a field
    // that was already writable stays writable after the scope.
    explicit Writable(gv::Field& f) : f_(f), readOnly_(f.readOnly()) { f_.setReadOnly(false); }
    ~Writable() { f_.setReadOnly(readOnly_); }
    Writable(const Writable&) = delete;
    Writable& operator=(const Writable&) = delete;

private:
    gv::Field& f_;
    bool readOnly_;
};

// Exact comparison: only the single character 1 is true, so an empty or missing field, "True" or
// "01" all read as false.
bool IsOne(std::string_view text)
{
    return text == "1";
}

// Any other name, an empty field included, becomes shape 0, so a record without a known shape name
// still loads.
std::int32_t ShapeFromName(std::string_view name)
{
    if (name == "Circle2")
        return 1;
    if (name == "Circle3")
        return 2;
    if (name == "Rectangle3")
        return 3;
    return 0;
}

// A point, corner or layer count.
std::int32_t ReadCount(std::string_view text)
{
    // Zero passes and means that no detail lines follow. A negative count is refused here because
    // the loops that use it would simply not run, and the lines below would then be taken for
    // something else.
    const std::int32_t n = ReadStrictInt(text, "The count");
    if (n < 0)
        throw EProjectFileError("the count " + std::to_string(n) + " is negative");
    return n;
}

} // namespace

// Holds the state of one reading. Read resets that state before it starts, so it belongs to a
// single file and not to the life of the object.
struct TProjectFileReader::Impl {
    Impl(TdmDirt& d, std::string name) : doc(d), fileName(std::move(name)) {}

    TdmDirt& doc;
    std::string fileName;
    // Empty until Read puts the file's text in. reader() dereferences it unchecked, so it may be
    // called only from code that runs under Read; LinesRead tests it first.
    std::optional<TProjectLineReader> lines;
    TProjectLineReader& reader() { return *lines; }
    // Also tells FixUpOldFile whether version() came from the file, since version 0 is just the
    // reset value.
    bool headerSeen = false;
    bool checksumSeen = false;
    bool refused = false; // refused header or declined checksum: the user knows
    std::unordered_set<std::int32_t> boringNumbers; // borings read so far

    // ---- document state ----
    std::int32_t& counter(TdmDirt_Base::TCounter which) { return doc.Counter(which); }
    // False means the existing section and true the proposed one. The loop switches it on section
    // tags, and records copy it as they are read, so the order of lines in the file decides which
    // section an object belongs to.
    bool& proposed() { return doc.*(&DocAccess::fProposed); }
    std::int32_t& version() { return doc.*(&DocAccess::fVersion); }

    void Status(const std::string& text)
    {
        if (doc.OnStatusMessageEvent)
            doc.OnStatusMessageEvent.raise(text, &doc);
    }
    bool StatusWanted() const { return doc.OnStatusMessageEvent.assigned(); }
    // prefix + what + the line's first field (its number), made in one
    // buffer kept for the whole file: a file reports each of its point lines.
    std::string lineStatus;
    void LineStatus(const std::string& prefix, const char* what, const std::string& line)
    {
        if (!StatusWanted())
            return;
        lineStatus.assign(prefix).append(what).append(line, 0, line.find('\t'));
        Status(lineStatus);
    }
    std::string SectionPrefix() { return proposed() ? "Reading Proposed " : "Reading Existing "; }
    // The object a status prefix reads ("Proposed Contour Line 3").
    static std::string ObjectOf(const std::string& prefix) { return prefix.substr(std::string("Reading ").size()); }

    // ---- numbering ----
    // Contours, points, areas, regions, trenches, design lines and lengths
    // keep a stored number above the counter and are renumbered otherwise.
    static std::int32_t NextNumber(std::int32_t& ctr, std::int32_t stored)
    {
        // Setting the counter one below the stored number makes the common return below yield
        // exactly that number. With the counter at 4, a stored 9 moves it to 8 and returns 9,
        // while a stored 3 leaves it alone and returns 5.
        if (stored > ctr)
            ctr = stored - 1;
        // Checked before the addition, which would overflow. A stored number equal to the largest
        // integer still passes, since the counter then stands one below it.
        if (ctr == std::numeric_limits<std::int32_t>::max())
            throw EProjectFileError("the object numbers run past the largest number");
        return ctr + 1;
    }
    // Appends a record numbered by NextNumber and leaves the counter on it.
    void AppendNumbered(TQMVMemTableDirt& t, std::int32_t& ctr, std::int32_t stored)
    {
        // The number is worked out before the append, so running out of numbers throws before a
        // row has been started.
        const std::int32_t n = NextNumber(ctr, stored);
        t.append();
        Writable w(*t.IndexField);
        t.IndexField->setAsInteger(n);
        // NextNumber may have left the counter one below the new record, so it is brought level
        // here. Callers rely on this when they use the counter as the number of the record just
        // appended.
        ctr = n;
    }
    // Borings and soil types keep their stored number; the counter ends at
    // least one above it.
    static void AppendKeepingNumber(gv::Dataset& t, gv::Field& index, std::int32_t& ctr, std::int32_t stored)
    {
        // The largest integer is refused because the counter has to end one above the stored
        // number.
        if (stored >= std::numeric_limits<std::int32_t>::max())
            throw EProjectFileError("the number " + std::to_string(stored) + " is too large");
        if (ctr < stored)
            ctr = stored;
        // The value is taken before the append and the final counter is computed from it, so it
        // does not depend on what the append does to the counter. With the counter at 5, a stored
        // 3 is kept and the counter becomes 6; a stored 8 is kept and the counter becomes 9.
        const std::int32_t before = ctr;
        if (before == std::numeric_limits<std::int32_t>::max())
            throw EProjectFileError("the numbers run past the largest number after " + std::to_string(before));
        t.append();
        Writable w(index);
        index.setAsInteger(stored);
        ctr = before + 1;
    }

    // ---- fields ----
    static void Set(gv::Field& f, const std::string& text) { f.setAsString(text); }
    static void SetField(gv::Dataset& t, const char* name, const std::string& text)
    {
        t.fieldByName(name).setAsString(text);
    }

    // ---- points ----
    // Reads n points, `perLine` to a line, each as number, X, Y and the
    // extra fields; appends them numbered 1..n with the table's
    // before-insert handler off (the master's point counter is set from the
    // count), restored however the reading ends.
    template <typename Extra>
    // `object` names the object in messages ("Region 1").
    void ReadPoints(TQMVwwMemTableXY& t, std::int32_t n, int perLine, const std::string& statusPrefix,
                    const std::string& object, Extra&& extra)
    {
        // With the handler off, the point number and the master's last-point value must both be
        // set by the reader: the number below, the last point by the caller before it posts the
        // master.
        gv::ScopedValue detach(t.beforeInsert, nullptr);
        std::int32_t i = 0;
        while (i < n) {
            std::string line = reader().ReadLine();
            // A point line starts with a number: this one begins the next
            // record, so the count is more than the points there are.
            if (!line.empty() && line.front() == '[')
                throw EProjectFileError(object + " claims " + std::to_string(n) + " points, but its point lines end after " +
                                        std::to_string(i) + " (the count is wrong)");
            if (!statusPrefix.empty())
                LineStatus(statusPrefix, "Point ", line);
            // The last line may be partly filled: 10 points at 4 to a line take three lines
            // holding 4, 4 and 2. Testing i as well as k stops at the count, and anything left on
            // that line is ignored.
            for (int k = 0; k < perLine && i < n; ++k) {
                ++i;
                // The field must still be split off, or the number would be read as X.
                SplitTab(line); // the stored number is not used
                t.append();
                Writable w(*t.PointNoField);
                t.PointNoField->setAsInteger(i);
                // A value the table refuses is reported with the object and point it belongs to.
                // Only dataset errors are reworded; other exceptions pass through unchanged.
                try {
                    Set(*t.FldX, SplitTab(line));
                    Set(*t.FldY, SplitTab(line));
                    // The callback gets the remainder of the line by reference and must remove
                    // exactly its own fields, because the next point on the same line starts where
                    // it stops. It runs before the post, so it can still set fields of this point
                    // and read back X and Y.
                    extra(line);
                } catch (const gv::DatasetError& e) {
                    throw EProjectFileError(object + ", point " + std::to_string(i) + ": " + e.what());
                }
                t.post();
            }
        }
        PumpNow();
    }

    // The window paints while a long file is read, at most 20 times a
    // second and only once the reading has taken a twentieth of a second:
    // a short read paints nothing of the project it is replacing.
    gv::UpdateThrottle pumps = [] {
        gv::UpdateThrottle t;
        t.wait();
        return t;
    }();
    void PumpNow()
    {
        // Repaint only: the tables are half filled at this point, so the window is drawn but the
        // call asks for no other events to be handled.
        if (pumps.due())
            doc.UI().pumpEvents(gv::PumpMode::RepaintOnly);
    }

    // ---- the records ----
    void ReadRegion(std::string rest);
    void ReadContour(std::string rest);
    void ReadLength(std::string rest);
    void ReadPoint(std::string rest);
    void ReadArea(std::string rest);
    void ReadDesignLine(std::string rest);
    void ReadTrench(std::string rest);
    void ReadSoilType(std::string rest);
    void ReadBoring(std::string rest);
    void ReadBalance(std::string rest);
    // Returns false when the file is refused, after the user has been shown why; damaged header
    // values throw instead.
    bool ReadHeader(std::string line);
    void ReadHeaderLine(std::int32_t code, std::string rest);
    bool ReadProjectFile();
    bool Loop();
    void FixUpOldFile();
};

// ---------------------------------------------------------------------------
// The loop

bool TProjectFileReader::Impl::Loop()
{
    // Stays false until something vouches for the file: a header of a version below 8, or an
    // accepted checksum line. A file that ends before either returns false, and Read turns that
    // into an error.
    bool result = false;
    std::string line;
    while (reader().NextLine(line)) {
        // True at each multiple of 1024 lines. Records consume lines of their own and can step
        // over such a multiple, so the longer ones also call PumpNow themselves.
        if ((reader().LineNo() & 1023) == 0)
            PumpNow();
        // Counts the lines this loop takes, not the detail lines that a record method reads for
        // itself.
        ++(doc.*(&DocAccess::fRecsRead));
        if (line.empty() || line.front() != '[')
            continue;
        // Needed before line[1] is used as the tag letter. The third character is optional and
        // becomes a null character, which matches none of the tests below.
        if (line.size() < 2)
            throw EProjectFileError("a line holds only \"[\"");
        const char second = line[1];
        const char third = line.size() > 2 ? line[2] : '\0';
        // The tag line joins the checksum before the method runs, because the call always concerns
        // the last line read and the method will read further ones. The method then receives the
        // text after the equals sign.
        auto record = [&](void (Impl::*read)(std::string)) {
            reader().AddLastLineToChecksum();
            std::string rest = line;
            SplitEquals(rest);
            (this->*read)(std::move(rest));
        };
        // Tags are told apart by their second character alone, with the third used only where two
        // kinds share a letter: B, L and P. The rest of the tag is not compared here.
        switch (second) {
        case 'A': record(&Impl::ReadArea); break;
        case 'B':
            if (third == 'o')
                record(&Impl::ReadBoring);
            else
                record(&Impl::ReadBalance);
            break;
        case 'C': record(&Impl::ReadContour); break;
        case 'D': break; // drawing information: accepted and ignored
        case 'E':
            reader().AddLastLineToChecksum();
            proposed() = false;
            break;
        case 'H':
            if (!ReadHeader(line))
                return result;
            // Versions below 8 are accepted without a checksum line. A version 7 file is good from
            // here on, while a version 8 file stays false until its checksum line is reached.
            result = version() < 8;
            break;
        case 'L':
            if (third == 'e')
                record(&Impl::ReadLength);
            else
                record(&Impl::ReadDesignLine);
            break;
        case 'P':
            if (third == 'r') {
                reader().AddLastLineToChecksum();
                proposed() = true;
            } else {
                record(&Impl::ReadPoint);
            }
            break;
        case 'R': record(&Impl::ReadRegion); break;
        case 'S': record(&Impl::ReadSoilType); break;
        case 'T': record(&Impl::ReadTrench); break;
        case 'X': {
            checksumSeen = true;
            // Takes the four characters after a four-character lead: "[X]=1A2B" gives "1A2B". A
            // line with nothing after the lead gives an empty text instead of reading past its
            // end.
            const std::string stored = line.size() > 4 ? line.substr(4, 4) : std::string();
            if (reader().Checksum().Compare(stored)) {
                result = true;
            } else {
                // No is the default button, so the data is used only after a deliberate Yes.
                // Declining sets the refused flag, which keeps Read from raising a second message
                // about the same file.
                result = gv::showMessage(doc.UI(), gv::MsgIcon::Warning, "Checksum Error",
                                         "Checksum error detected on input file " + fileName +
                                             ". File may have been modified. Use data anyway?",
                                         gv::MsgButton::Yes | gv::MsgButton::No,
                                         gv::MsgButton::No) == gv::MsgButton::Yes;
                refused = !result;
            }
            break;
        }
        // Unknown tags are passed over and, like the drawing lines, are not added to the checksum
        // here. Their detail lines do not start with a bracket and are skipped one by one by the
        // loop.
        default: break;
        }
    }
    return result;
}

bool TProjectFileReader::Impl::ReadProjectFile()
{
    // Reading comes first because both later steps work on finished tables: the fix-up measures
    // the drawing's bounds, and the loaders build their arrays from the records.
    const bool result = Loop();
    FixUpOldFile();
    // A polygon the sets cannot take was shown to the user by the loader;
    // the project still opens, and the next calculation reports it again.
    auto load = [this, result](gv::Dataset& t, void (TdmDirt_Base::*loader)()) {
        // Nothing is loaded from a file that was not accepted, nor from a table that is closed or
        // has no records.
        if (!result || !t.active() || t.isEmpty())
            return;
        try {
            (doc.*loader)();
        } catch (...) {
        }
    };
    Status("Loading Region Arrays.");
    load(doc.tblRegion, &TdmDirt_Base::LoadRegions);
    Status("Loading Area Arrays.");
    load(doc.tblPoly, &TdmDirt_Base::LoadAreas);
    Status("");
    return result;
}

// ---------------------------------------------------------------------------
// Header

bool TProjectFileReader::Impl::ReadHeader(std::string line)
{
    reader().AddLastLineToChecksum();
    headerSeen = true;
    std::string rest = line;
    const std::string tag = SplitEquals(rest);
    // The loop comes here for any tag starting with H, so the full name is checked now. A
    // different name is treated as a file of the other product and refused.
    if (tag != "[Header]") {
        gv::showMessage(doc.UI(), gv::MsgIcon::Warning, "Invalid data file",
                        "This appears to be a Gravelon/OS data file. Gravelon can not read Gravelon/OS data files.");
        refused = true;
        return false;
    }
    // A version that cannot be read counts as 1, the oldest layout.
    const std::int32_t v = ReadIntField(rest, 1);
    version() = v;
    if (v >= 13) {
        gv::showMessage(doc.UI(), gv::MsgIcon::Warning, "Invalid data file",
                        "This file was created with a newer version of Gravelon. This version of Gravelon can not "
                        "read the file.");
        refused = true;
        return false;
    }
    // The header has a fixed number of lines for each version and no end mark. Too low a count
    // would leave header lines to the loop, which skips them; too high a count would swallow the
    // first records. Versions 9 to 12 keep the 16.
    int lines = 16;
    if (v == 1 || v == 2)
        lines = 11;
    else if (v == 3)
        lines = 12;
    else if (v == 4)
        lines = 13;
    else if (v >= 5 && v <= 8)
        lines = 14;

    doc.setGridSize(100);
    doc.setSmoothing(false);
    doc.setCalcMethod(1);
    for (int i = 0; i < lines; ++i) {
        std::string text = reader().ReadLine();
        const std::string codeText = SplitEquals(text);
        Status("Reading Header Line " + codeText + ".");
        // The code in front of the equals sign selects the layout, so header lines may come in any
        // order. A code that is not an integer throws, while an integer without a case is ignored.
        ReadHeaderLine(ReadStrictInt(codeText, "The header line code"), std::move(text));
    }
    return true;
}

// Each helper call below removes one field from the front of s. The order of the statements is
// therefore the order of fields in the file; moving, adding or dropping one shifts all later
// values on that line.
void TProjectFileReader::Impl::ReadHeaderLine(std::int32_t code, std::string s)
{
    THeaderInfo& h = *doc.HeaderInfo();
    auto real = [&s](double def) { return ReadHeaderReal(SplitTab(s), def); };
    auto integer = [&s](std::int32_t def) { return ReadIntField(SplitTab(s), def); };
    auto flag = [&s]() { return IsOne(SplitTab(s)); };
    auto text = [&s]() { return SplitTab(s); };
    switch (code) {
    case 0: {
        const std::int32_t field = ReadStrictInt(SplitTab(s), "The user field number");
        if (field < 1 || field > 8)
            throw EProjectFileError("the user field number " + std::to_string(field) + " is not between 1 and 8");
        // Caption and value are read into locals first because C++ does not fix the order in which
        // arguments are evaluated. Only one field is left to be read inside the call.
        const std::string caption = text();
        const std::string value = text();
        doc.setFieldInfo(caption, value, flag(), field);
        break;
    }
    case 92:
        h.BoringLogs = flag();
        h.BoringEnterDepths = flag();
        h.BoringSurfaceElevationType = integer(0);
        h.BoringDefaultSwell = real(1.31);
        h.TopsoilStrip = flag();
        h.BoringTopsoilSwell = real(1.31);
        h.DefaultUseAsFill = flag();
        break;
    case 94: {
        T3DInfo& p = *doc.Plot3DInfo();
        p.Scaled = flag();
        // When the first flag is off, the rest of the line is ignored and the other view settings
        // keep the values they had.
        if (!p.Scaled)
            break;
        p.CenterX = integer(100);
        p.CenterY = integer(100);
        p.Mag = real(0);
        p.Mesh = flag();
        p.ScaleX = real(1);
        p.ScaleY = real(1);
        p.ScaleZ = real(1);
        p.AngleX = real(50);
        p.AngleZ = real(45);
        p.Plan_3D = integer(0);
        p.Existing_Proposed_CutFill = integer(0);
        p.Display_Outside = integer(0) == 1;
        break;
    }
    case 95: {
        gv::IDocumentHost& host = doc.Host();
        host.setTopsoilWasteFactor(text());
        host.setTopsoilSwell(text());
        host.setTopsoilShrink(text());
        host.setSubsoilShrink(text());
        host.setSubsoilSwell(text());
        break;
    }
    case 96: {
        // A size that lays out no squares is refused with a word, not put in
        // silently: the project then has no size, which Calculate picks and
        // shows, as for a project that never had one.
        const std::string size = text();
        // An empty size keeps 100 and a text such as "50" gives 50. A text such as "abc" or "-5"
        // brings up the message and leaves 0 as the mark for no chosen size.
        std::int32_t squares = 100;
        if (!size.empty() && (!gv::parseInt32(size, squares) || squares < 0)) {
            gv::showMessage(doc.UI(), gv::MsgIcon::Warning, "Grid Size",
                            "The grid size \"" + size +
                                "\" in the project file is not a whole number above 0, so no grid size is chosen. "
                                "Calculate picks one, or choose one on the Calculations page.");
            squares = 0;
        }
        doc.setGridSize(squares);
        doc.setSmoothing(flag());
        // The field is read and dropped so that the grid offsets after it stay in step.
        text(); // the calculation method is always 1 now
        doc.setCalcMethod(1);
        h.GridOffsetX = real(0);
        h.GridOffsetY = real(0);
        h.CopyLayer = integer(2);
        h.CopyTrench = integer(2);
        break;
    }
    case 97:
        h.Units = integer(3);
        h.Scale = text();
        h.Factor = real(0);
        h.Resolution = integer(100);
        h.CalcRes = integer(0);
        h.TabletFactor = real(1);
        h.Metric_Units = integer(1);
        break;
    case 98:
        h.MinElevation = text();
        h.MaxElevation = text();
        h.ContourIncrement = text();
        h.Match_at_Boundary = flag();
        h.Match_Rise = text();
        h.Match_Run = text();
        h.Match_Pitch = text();
        break;
    case 99: {
        // Within this case, gv followed by a dot is this record and not the namespace.
        THeaderInfo_GV& gv = *doc.HeaderInfo_GV();
        // Y comes before X for the drawing extent, unlike the other pairs on this line.
        h.DrawingExtent.Y = real(0);
        h.DrawingExtent.X = real(0);
        h.OriginalDistance = real(0);
        h.Skew = real(0);
        h.Shrink = real(0);
        h.Origin.X = real(-1);
        h.Origin.Y = real(-1);
        h.UseCaptionInTitle = flag();
        h.GridTabView = integer(1);
        h.GridShowOB = flag();
        gv.MultipleDrawings = flag();
        gv.AlignPoint0.X = real(-1);
        gv.AlignPoint0.Y = real(-1);
        gv.AlignPoint1.X = real(-1);
        gv.AlignPoint1.Y = real(-1);
        break;
    }
    case 93:
        // Two leading fields are skipped; without these calls they would be taken as the
        // calculation size.
        text();
        text();
        h.CalculationSize.X = real(0);
        h.CalculationSize.Y = real(0);
        // The fallbacks put the minimum above the maximum, which marks an empty range. Falling
        // back to 0 would look like a real bound at the origin.
        h.Calc_Min_X = real(1e300);
        h.Calc_Max_X = real(-1e300);
        h.Calc_Min_Y = real(1e300);
        h.Calc_Max_Y = real(-1e300);
        h.ProjectExtents.X = real(0);
        h.ProjectExtents.Y = real(0);
        h.ProjectOrigin.X = real(0);
        h.ProjectOrigin.Y = real(0);
        h.GridOrigin.X = real(0);
        h.GridOrigin.Y = real(0);
        h.GridOffsetX = real(0);
        h.GridOffsetY = real(0);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Records

void TProjectFileReader::Impl::ReadRegion(std::string s)
{
    TQMVMemTableRegion& t = doc.tblRegion;
    t.setSelected(-1);
    const std::int32_t stored = ReadStrictInt(SplitTab(s), "The region number");
    AppendNumbered(t, counter(TdmDirt_Base::ctRegion), stored);
    // Taken from the field and not from the file, since the region may have been renumbered; the
    // messages then name the record the user will find.
    const std::string number = t.IndexField->asString();
    Status("Reading Region " + number + ".");
    Set(*t.TypeField, SplitTab(s));
    Set(*t.IncExcField, SplitTab(s));
    Set(*t.DepthField, SplitTab(s));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    Set(*t.FillStyleField, SplitTab(s));
    // The count sits in the middle of the line, so it is kept until the region has been posted and
    // its points can be read.
    const std::int32_t n = ReadCount(SplitTab(s));
    Set(*t.NameField, SplitTab(s));
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.fieldByName("Shape").setAsInteger(ShapeFromName(SplitTab(s)));
    t.fieldByName("LastPoint").setAsInteger(n);
    t.post();
    // An empty status prefix turns off the per-point messages; the object name is still passed for
    // errors.
    ReadPoints(*t.TableXY(), n, 4, std::string(), "Region " + number, [](std::string&) {});
}

void TProjectFileReader::Impl::ReadContour(std::string s)
{
    TQMVMemTableContour& t = doc.tblContour;
    // A contour number that is not an integer is renumbered.
    const std::int32_t stored = ReadIntField(SplitTab(s), -1);
    AppendNumbered(t, counter(TdmDirt_Base::ctContour), stored);
    const std::string prefix = SectionPrefix() + "Contour Line " + t.IndexField->asString();
    Status(prefix + ".");
    t.ElevationField->setAsFloat(ReadFloatField(SplitTab(s), 0));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    const std::int32_t n = ReadCount(SplitTab(s));
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.fieldByName("Shape").setAsInteger(ShapeFromName(SplitTab(s)));
    t.fieldByName("LastPoint").setAsInteger(n);
    // The section is stored with the contour itself, because the flag may change before the next
    // record.
    t.ProposedField->setAsBoolean(proposed());
    t.post();
    ReadPoints(*t.TableXY(), n, 4, prefix + ", ", ObjectOf(prefix), [](std::string&) {});
}

// Lengths use the contour table type but carry no shape field, and each point has one more field,
// the segment's length.
void TProjectFileReader::Impl::ReadLength(std::string s)
{
    TQMVMemTableContour& t = doc.tblLength;
    const std::int32_t stored = ReadStrictInt(SplitTab(s), "The length number");
    AppendNumbered(t, counter(TdmDirt_Base::ctLength), stored);
    Status("Reading Length " + t.IndexField->asString() + ".");
    t.ElevationField->setAsFloat(ReadFloatField(SplitTab(s), 0));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    const std::int32_t n = ReadCount(SplitTab(s));
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.fieldByName("LastPoint").setAsInteger(n);
    // Lengths are stored as proposed whichever section the line stands in.
    t.ProposedField->setAsBoolean(true);
    t.post();
    TQMVwwMemTableXY& xy = *t.TableXY();
    // Looked up once, outside the point loop, since the lookup is by name and would otherwise be
    // repeated for each point.
    gv::Field& segment = xy.fieldByName("Length");
    ReadPoints(xy, n, 4, std::string(), "Length " + t.IndexField->asString(),
               [&segment](std::string& line) { Set(segment, SplitTab(line)); });
}

// A point elevation fits on its one line: X and Y are fields of the record itself, so no detail
// lines are read.
void TProjectFileReader::Impl::ReadPoint(std::string s)
{
    TQMVMemTablePoint& t = doc.tblPoint;
    const std::int32_t stored = ReadStrictInt(SplitTab(s), "The point number");
    AppendNumbered(t, counter(TdmDirt_Base::ctPoint), stored);
    Status(SectionPrefix() + "Point Elevation " + t.IndexField->asString() + ".");
    Set(*t.ElevationField, SplitTab(s));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.PointStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    Set(*t.FldX, SplitTab(s));
    Set(*t.FldY, SplitTab(s));
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.ProposedField->setAsBoolean(proposed());
    t.post();
}

void TProjectFileReader::Impl::ReadArea(std::string s)
{
    TQMVMemTableArea& t = doc.tblPoly;
    const std::int32_t v = version();
    // The text is kept because version 1 files have no name field and the name is built from the
    // number as stored. An area stored as 12 but renumbered to 15 is still called "Area 12".
    const std::string storedText = SplitTab(s);
    const std::int32_t stored = ReadStrictInt(storedText, "The area number");
    // A reference to the live counter. After AppendNumbered it equals this area's number, which is
    // how the closing warnings further down use it.
    std::int32_t& areas = counter(TdmDirt_Base::ctPoly);
    // The surface model codes an area's edges by its number.
    if (stored > kMaxAreaNumber || areas >= kMaxAreaNumber)
        throw EProjectFileError("the area number " + std::to_string(std::max(stored, areas)) +
                                " is too large (at most " + std::to_string(kMaxAreaNumber) + ")");
    AppendNumbered(t, areas, stored);
    const std::string prefix = SectionPrefix() + "Area Elevation " + t.IndexField->asString();
    Status(prefix + ".");
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    Set(*t.FillStyleField, SplitTab(s));
    const std::int32_t layers = ReadCount(SplitTab(s));
    const std::int32_t corners = ReadCount(SplitTab(s));
    std::string discard = "False";
    // The name, discard and type fields exist from version 2 on. Reading them from an older line
    // would take the note and shape for them.
    if (v <= 1) {
        Set(*t.NameField, "Area " + storedText);
        t.TypeField->setAsInteger(0);
    } else {
        Set(*t.NameField, SplitTab(s));
        discard = SplitTab(s);
        Set(*t.TypeField, SplitTab(s));
    }
    // Group and the negative flag were added with version 7; older areas get an empty group and
    // count as not negative.
    if (v < 7) {
        SetField(t, "Group", std::string());
        t.NegativeField->setAsBoolean(false);
    } else {
        SetField(t, "Group", SplitTab(s));
        Set(*t.NegativeField, SplitTab(s));
    }
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.fieldByName("Shape").setAsInteger(ShapeFromName(SplitTab(s)));
    t.OffsetField->setAsFloat(ReadFloatField(SplitTab(s), 0));
    {
        std::int32_t c = 0;
        const std::string completed = SplitTab(s);
        // A text that is not an integer means completed, so a line without this field yields a
        // completed area. Of the integers only 1 means completed; 0 or 2 do not.
        t.fieldByName("Completed").setAsBoolean(!gv::parseInt32(completed, c) || c == 1);
    }
    t.fieldByName("LastLayer").setAsInteger(layers);
    t.fieldByName("LastPoint").setAsInteger(corners);
    t.ProposedField->setAsBoolean(proposed());

    // Only the exact text "False" keeps the area; any other text drops it. The whole line has been
    // read by now, so the layer and corner counts needed for skipping are known.
    const bool dropped = discard != "False";
    if (dropped) {
        t.cancel();
        // Its layer and corner lines belong to no area: read past them.
        for (std::int32_t i = 0; i < layers; ++i)
            reader().ReadLine();
        // Corners stand four to a line, so 10 corners skip three lines. The index is 64 bits wide
        // because adding 4 near the largest 32-bit count would overflow.
        for (std::int64_t i = 0; i < corners; i += 4)
            reader().ReadLine();
        return;
    }
    t.post();

    TQMVwwMemTableAreaLayer& layer = *t.TableAreaLayer();
    {
        // As in ReadPoints, the insert handler is off while the layers are numbered 1 to the
        // count, and the inner block switches it back on before the corners are read.
        gv::ScopedValue detach(layer.beforeInsert, nullptr);
        gv::Field& note = layer.fieldByName("Note");
        for (std::int32_t i = 1; i <= layers; ++i) {
            std::string line = reader().ReadLine();
            LineStatus(prefix, ", Layer ", line);
            SplitTab(line);
            layer.append();
            Writable w(*layer.LayerNoField);
            layer.LayerNoField->setAsInteger(i);
            Set(*layer.DepthField, SplitTab(line));
            Set(*layer.MaterialField, SplitTab(line));
            // The offset flag is a field from version 11 on. In older lines the note follows the
            // material directly, so reading a flag there would eat part of the note.
            if (v < 11)
                layer.IncludeOffsetField->setAsBoolean(false);
            else
                layer.IncludeOffsetField->setAsBoolean(IsOne(SplitTab(line)));
            // The note is the last field, so the whole remainder of the line is decoded without
            // being split first.
            note.setAsString(DecodeNote(line));
            layer.post();
        }
    }

    TQMVwwMemTableXY& xy = *t.TableXY();
    bool first = true;
    TQMVRealPoint firstPoint, lastPoint;
    ReadPoints(xy, corners, 4, prefix + ", ", ObjectOf(prefix), [&](std::string& line) {
        Set(*xy.ElevationField, SplitTab(line));
        // Read back from the fields and not from the text, so the first and last corners are
        // compared as the table holds them.
        lastPoint = TQMVRealPoint{xy.FldX->asFloat(), xy.FldY->asFloat()};
        if (first)
            firstPoint = lastPoint;
        first = false;
    });
    // With fewer than two corners there is nothing to close, and with none firstPoint and
    // lastPoint were never set.
    if (corners > 1) {
        doc.LoadCurrentAreaOffset(false);
        // The user sees at most one of the two warnings. If the first check reports true, the
        // second is skipped; otherwise a last corner that is not exactly equal to the first brings
        // up the plain closing message.
        if (!doc.WarnAreaClosedOnFirstCorner(TdmDirt_Base::AreaLabel(areas, t.NameField->asString())) &&
            !(firstPoint.X == lastPoint.X && firstPoint.Y == lastPoint.Y))
            TdmDirt_Base::WarnAreaClosed(doc.UI(), std::to_string(areas));
    }
}

void TProjectFileReader::Impl::ReadDesignLine(std::string s)
{
    TQMVMemTableDesignLine& t = doc.tblDes_Line;
    const std::int32_t stored = ReadStrictInt(SplitTab(s), "The design line number");
    AppendNumbered(t, counter(TdmDirt_Base::ctDesign), stored);
    const std::string prefix = SectionPrefix() + "Design Line " + t.IndexField->asString();
    Status(prefix + ".");
    t.ProposedField->setAsBoolean(proposed());
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    const std::int32_t n = ReadCount(SplitTab(s));
    Set(*t.NameField, SplitTab(s));
    // The note ends the line here, so all that is left is decoded; records with fields after the
    // note use SplitNoteField instead.
    SetField(t, "Note", DecodeNote(s));
    t.fieldByName("LastPoint").setAsInteger(n);
    t.post();
    TQMVwwMemTableXY& xy = *t.TableXY();
    // Design line points stand two to a line, each with its own elevation: 5 points take three
    // lines.
    ReadPoints(xy, n, 2, prefix + ", ", ObjectOf(prefix), [&xy](std::string& line) { Set(*xy.ElevationField, SplitTab(line)); });
}

void TProjectFileReader::Impl::ReadTrench(std::string s)
{
    TQMVMemTableTrench& t = doc.tblTrench;
    const std::string storedText = SplitTab(s);
    const std::int32_t stored = ReadStrictInt(storedText, "The trench number");
    AppendNumbered(t, counter(TdmDirt_Base::ctTrench), stored);
    Status("Reading Trench Line " + t.IndexField->asString() + ".");
    t.ProposedField->setAsBoolean(proposed());
    Set(*t.TrenchTypeField, SplitTab(s));
    // Before version 6 a trench line has no name field, so the name comes from the stored number,
    // for example "Number 7", even when the trench itself was renumbered.
    if (version() < 6)
        Set(*t.NameField, "Number " + storedText);
    else
        Set(*t.NameField, SplitTab(s));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    const std::int32_t n = ReadCount(SplitTab(s));
    // The names stand in the order of the fields on the line. Reordering the list would put values
    // into the wrong columns without any error.
    for (const char* name : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Max_Vert_Wall", "Pipe_Diameter",
                             "Bottom_Bed", "Side_Bed", "Top_Bed"})
        SetField(t, name, SplitTab(s));
    SetField(t, "Note", DecodeNote(SplitNoteField(s)));
    t.fieldByName("LastPoint").setAsInteger(n);
    t.post();
    TQMVwwMemTableXYTrench& xy = *t.TableTrenchXY();
    // Each trench point carries two values after X and Y, and both must be taken off for the
    // second point on the line to start at the right place.
    ReadPoints(xy, n, 2, std::string(), "Trench Line " + t.IndexField->asString(), [&xy](std::string& line) {
        Set(*xy.InverseElevationField, SplitTab(line));
        Set(*xy.CalcElevationField, SplitTab(line));
    });
}

void TProjectFileReader::Impl::ReadSoilType(std::string s)
{
    TQMVwwMemTableMaterial& t = doc.tblMaterial;
    const std::int32_t stored = ReadStrictInt(SplitTab(s), "The soil type number");
    // The stored number is kept and not replaced, so the record is found under the same number as
    // in the file.
    AppendKeepingNumber(t, *t.IndexField, counter(TdmDirt_Base::ctMaterial), stored);
    Status("Reading Soil Type " + std::to_string(stored) + ".");
    // These two fields are set at the end of the line, so they are held writable until the method
    // returns, after the post.
    Writable topsoil(*t.TopsoilField);
    Writable usable(*t.UsableField);
    Set(*t.ColorField, SplitTab(s));
    Set(*t.FillStyleField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    Set(*t.SwellFactorField, SplitTab(s));
    SetField(t, "Demolition", SplitTab(s));
    SetField(t, "Description", DecodeNote(SplitNoteField(s)));
    SetField(t, "Notes", DecodeNote(SplitNoteField(s)));
    Set(*t.TopsoilField, SplitTab(s));
    Set(*t.UsableField, SplitTab(s));
    t.post();
}

void TProjectFileReader::Impl::ReadBoring(std::string s)
{
    TQMVMemTablePoint& t = doc.tblBorings;
    std::int32_t stored = ReadStrictInt(SplitTab(s), "The boring number");
    std::int32_t& borings = counter(TdmDirt_Base::ctBoring);
    // Two borings of one number would share their strata, and every save
    // would double them: a repeated number takes the next free one.
    if (boringNumbers.count(stored) != 0) {
        // The search starts at the counter, which stands above the borings read so far, and so
        // usually ends at once. After borings 1 and 2 the counter is 3, and a second boring 2
        // becomes 3. A later boring stored as 3 is then itself a repeat and moves on to 4.
        stored = std::max(borings, stored);
        while (boringNumbers.count(stored) != 0) {
            if (stored == std::numeric_limits<std::int32_t>::max())
                throw EProjectFileError("the boring numbers run past the largest number");
            ++stored;
        }
    }
    AppendKeepingNumber(t, *t.IndexField, borings, stored);
    // Recorded only after the append went through, and with the number actually given, so later
    // borings are checked against the renumbered ones too.
    boringNumbers.insert(stored);
    Status("Reading Boring Log " + std::to_string(stored) + ".");
    // Borings are stored as not proposed, even when they stand in the proposed section.
    t.ProposedField->setAsBoolean(false);
    SetField(t, "Boring_id", SplitTab(s));
    Set(*t.FldX, SplitTab(s));
    Set(*t.FldY, SplitTab(s));
    Set(*t.ElevationField, SplitTab(s));
    Set(*t.ColorField, SplitTab(s));
    Set(*t.LineWidthField, SplitTab(s));
    Set(*t.PointStyleField, SplitTab(s));
    const std::int32_t n = ReadCount(SplitTab(s));
    SetField(t, "Notes", DecodeNote(SplitNoteField(s)));
    t.post();

    TQMVwwMemTableBoring& strata = doc.tblBoringLogs;
    {
        // Marks the elevations as being rebuilt while top, bottom and depth are put in as stored.
        // The earlier value comes back at the end of the block, also when a line throws.
        gv::ScopedValue rebuilding(doc.*(&DocAccess::fUpdatingElevations), true);
        gv::Field& top = strata.fieldByName("TopElevation");
        gv::Field& bottom = strata.fieldByName("BottomElevation");
        for (std::int32_t i = 0; i < n; ++i) {
            std::string line = reader().ReadLine();
            // A strata line has its number before an equals sign, unlike point and layer lines,
            // where a tab follows it.
            const std::string number = SplitEquals(line);
            strata.append();
            // After the append: the table's new-record step sets its own read-only states.
            Writable w1(*strata.StrataNoField), w2(*strata.MaterialIDField), w3(top), w4(bottom),
                w5(*strata.DepthField);
            Set(*strata.StrataNoField, number);
            Set(*strata.MaterialIDField, SplitTab(line));
            Set(top, SplitTab(line));
            Set(bottom, SplitTab(line));
            Set(*strata.DepthField, SplitTab(line));
            strata.post();
        }
    }
    // Called after the block, so the refresh sees the complete strata and the updating flag back
    // at its former value.
    doc.RefreshBorings();
    PumpNow();
}

void TProjectFileReader::Impl::ReadBalance(std::string s)
{
    Status("Reading Balancing Info.");
    const std::int32_t n = ReadCount(SplitTab(s));
    std::vector<std::string>& list = doc.BalanceList();
    for (std::int32_t i = 0; i < n; ++i) {
        std::string line = reader().ReadLine();
        SplitEquals(line);
        // Only the text after the equals sign is kept. Lines are added to what the list already
        // holds; nothing is cleared here.
        list.push_back(line);
    }
}

// ---------------------------------------------------------------------------
// Old files: the project window is derived from the drawing.

void TProjectFileReader::Impl::FixUpOldFile()
{
    // Without a header the version is still 0 and would pass for an old one, so headerSeen is
    // tested first.
    if (!headerSeen || version() >= 9)
        return;
    THeaderInfo& h = *doc.HeaderInfo();
    h.GridOffsetX = 0;
    h.GridOffsetY = 0;
    // The margin is five percent of the drawing's size plus one: an extent of 999 gives 50.
    const double mX = (h.DrawingExtent.X + 1) * 5 / 100;
    const double mY = (h.DrawingExtent.Y + 1) * 5 / 100;

    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const bool any = doc.FindBoundsMinMax(minX, maxX, minY, maxY);
    h.Calc_Min_X = minX;
    h.Calc_Max_X = maxX;
    h.Calc_Min_Y = minY;
    h.Calc_Max_Y = maxY;
    if (any) {
        // The origin is held at 0 or above, while the extents are the objects' size plus a margin
        // on both sides. Objects from 30 to 430 with a margin of 50 give an origin of 0 and an
        // extent of 500.
        h.ProjectOrigin = TQMVRealPoint{std::max(minX - mX, 0.0), std::max(minY - mY, 0.0)};
        h.ProjectExtents = TQMVRealPoint{maxX - minX + 2 * mX, maxY - minY + 2 * mY};
    } else {
        // With no objects to measure, the window is laid around the drawing's own origin and
        // extent.
        h.ProjectOrigin = TQMVRealPoint{std::max(h.Origin.X - mX, 0.0), std::max(h.Origin.Y - mY, 0.0)};
        h.ProjectExtents = TQMVRealPoint{h.DrawingExtent.X + 1 + 2 * mX, h.DrawingExtent.Y + 1 + 2 * mY};
    }
    // The drawing starts one more margin outside the project window, again not below 0.
    h.DrawingOrigin = TQMVRealPoint{std::max(h.ProjectOrigin.X - mX, 0.0), std::max(h.ProjectOrigin.Y - mY, 0.0)};
    // Must come last, because the project extents above use the old extent. Four margins are
    // added, two for each side: 999 becomes 1199 with a margin of 50.
    h.DrawingExtent.X += 4 * mX;
    h.DrawingExtent.Y += 4 * mY;
}

// ---------------------------------------------------------------------------

TProjectFileReader::TProjectFileReader(TdmDirt& doc, std::string fileName)
    : d(std::make_unique<Impl>(doc, std::move(fileName)))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which exists only in
// this file.
TProjectFileReader::~TProjectFileReader() = default;

std::int64_t TProjectFileReader::LinesRead() const
{
    return d->lines ? d->lines->LineNo() : 0;
}

// Returns true when the project may be used and false when the user has already been told why not.
// Other failures throw, and the guards below put the document's filters and flags back in each
// case.
bool TProjectFileReader::Read(std::string bytes)
{
    // A project saved again by a text editor as UTF-8 with its byte-order
    // mark: read as the Windows-1252 text it was (the checksum then holds
    // when no character was lost on the way).
    if (constexpr std::string_view mark = "\xEF\xBB\xBF"; std::string_view(bytes).substr(0, mark.size()) == mark) {
        // The view points into bytes, so the converted text is built completely before it replaces
        // the string.
        const std::string_view text = std::string_view(bytes).substr(mark.size());
        if (!IsValidUtf8(text))
            throw EProjectFileError("it begins with the mark of UTF-8 text, but the rest is not UTF-8");
        bytes = Utf8ToCp1252(text);
    }
    TdmDirt& doc = d->doc;
    // A fresh line reader starts the line count and checksum anew, so the same object can read
    // again. The text is moved in, and bytes must not be used after this.
    d->lines.emplace(std::move(bytes));
    d->headerSeen = d->checksumSeen = d->refused = false;
    d->boringNumbers.clear();
    doc.*(&DocAccess::fRecsRead) = 0;
    d->proposed() = false;
    d->version() = 0;

    // Every record must be reachable while reading; area changes wait.
    std::vector<gv::Dataset*> filtered;
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&doc.tblContour, &doc.tblPoly, &doc.tblPoint,
                                                              &doc.tblRegion, &doc.tblTrench, &doc.tblDes_Line})
        if (t->filtered()) {
            // Only tables that really were filtered are remembered, so no filter is switched on
            // later that was off before.
            t->setFiltered(false);
            filtered.push_back(t);
        }
    // The window's controls follow the tables once the file is read, not
    // field by field: with thousands of objects that was most of the time.
    std::vector<std::unique_ptr<gv::ControlsDisabled>> quiet;
    // These objects are declared before the restore guard and so destroyed after it. Cancelling
    // half-read records and refiltering therefore still happen with the controls quiet.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
             &doc.tblRegion, &doc.tblRegionXY, &doc.tblContour, &doc.tblContourXY, &doc.tblLength, &doc.tblLengthXY,
             &doc.tblPoint, &doc.tblPoly, &doc.tblPolyLayer, &doc.tblPolyXY, &doc.tblDes_Line, &doc.tblDes_LineXY,
             &doc.tblTrench, &doc.tblTrenchXY, &doc.tblMaterial, &doc.tblBorings, &doc.tblBoringLogs})
        quiet.push_back(std::make_unique<gv::ControlsDisabled>(*t));
    std::int32_t& inhibit = doc.*(&DocAccess::fInhibitPolyChange);
    // Held for the whole reading and put back to 0, not to an earlier value, by the guard below.
    inhibit = 1;
    // Runs on every way out, by return or exception. Cancelling comes first because setting a
    // filter on a table with an open record could post it.
    gv::ScopeGuard restore([&] {
        // A record left half-read is dropped, not posted by the refilter.
        for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
                 &doc.tblRegion, &doc.tblRegionXY, &doc.tblContour, &doc.tblContourXY, &doc.tblLength,
                 &doc.tblLengthXY, &doc.tblPoint, &doc.tblPoly, &doc.tblPolyLayer, &doc.tblPolyXY,
                 &doc.tblDes_Line, &doc.tblDes_LineXY, &doc.tblTrench, &doc.tblTrenchXY, &doc.tblMaterial,
                 &doc.tblBorings, &doc.tblBoringLogs})
            if (t->state() == gv::DatasetState::Insert || t->state() == gv::DatasetState::Edit)
                t->cancel();
        for (gv::Dataset* t : filtered)
            t->setFiltered(true);
        inhibit = 0;
    });

    // The file's own numbers are kept; the reader numbers what it appends.
    TdmDirt_Base::NumberingSuspension numbering(doc);
    bool result = false;
    try {
        // An error from anywhere below is caught here and gets the number of the last line read,
        // which for a record with detail lines is the line that failed and not its tag line.
        result = d->ReadProjectFile();
    } catch (const gv::Abort&) {
        // A table's own check refused a record and told the user why.
        throw EProjectFileError("line " + std::to_string(d->reader().LineNo()) + ": the record was refused");
    } catch (const std::bad_alloc&) {
        throw; // the caller names it
    } catch (const std::exception& e) {
        throw EProjectFileError("line " + std::to_string(d->reader().LineNo()) + ": " + e.what());
    }
    // A false result without a refusal means that no message has been shown yet, so it has to
    // become an error. With neither header nor checksum line the text is no project; with a header
    // of version 8 or later but no checksum line, its end is missing.
    if (!result && !d->refused) {
        if (!d->headerSeen && !d->checksumSeen)
            throw EProjectFileError("it is not a project file: it has no header line");
        throw EProjectFileError("the checksum line is missing: the file is incomplete");
    }
    return result;
}
