/*
 * Works trenches into a finished surface grid in two walks over the trench table. The first
 * spreads the known inverts along each trench and stores inverts, depths and length; the second
 * reads those inverts back from the point table and sums the volumes, so it must run after the
 * first. Both rely on WalkTrenches to make one trench current at a time, on ReadPoints to copy its
 * points into memory, and on SurfaceElevationAt for the surface above a point. fFields, filled by
 * setTrenchTables, is the shared switch: while it is null the trench steps do nothing.
 */
#include "geometry/QMVViewArray.h"

#include "geometry/QMVTableView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr const char* PitchText = "Unable to calclulate pitch and other elevations.";

double Distance(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

// To 2 decimals, halves to even (the default rounding mode).
double Round2(double v)
{
    // Scaling by 100 turns the cents into whole numbers for rounding: 0.125 becomes 12.5, then 12,
    // then 0.12, while 0.375 becomes 37.5, then 38, then 0.38.
    return std::nearbyint(v * 100.0) / 100.0;
}

} // namespace

// A point record copied into memory, so that a whole trench can be worked out before anything is
// written. At leads WritePoint back to the record it came from.
struct TQMVCalcArray::TrenchPoint {
    gv::Bookmark At;
    double X = 0.0, Y = 0.0;
    double Invert = 0.0;
    // True when the invert is to be worked out from its neighbours, false when Invert was entered
    // and serves as a fixed height.
    bool Calculate = false;
    double Depth = 0.0;
};

// Field pointers looked up once, so the walks need no search by name. They belong to the two
// tables and are valid only as long as those tables and their fields are.
struct TQMVCalcArray::Fields {
    gv::Field *No, *Name, *Type, *Width, *MaxVertWall, *PipeDiameter, *BottomBed, *TopBed, *SideBed, *Rise, *Run,
        *Length, *Cut, *Fill, *Bedding;
    gv::Field *PointTrenchNo, *X, *Y, *Invert, *Calculate, *Depth;
};

// Constructor and destructor are defined here because Fields is incomplete in the header, and the
// unique_ptr to it can be destroyed only where the type is complete.
TQMVCalcArray::TQMVCalcArray() = default;
TQMVCalcArray::~TQMVCalcArray() = default;

void TQMVCalcArray::setTrenchTables(TQMVwwMemTable* trenches, TQMVwwMemTable* points)
{
    fTableTrench = trenches;
    fTableTrenchXY = points;
    // Dropped before the lookups begin: if one of them throws, fFields stays null and no pointer
    // into the earlier tables is left in use.
    fFields.reset();
    if (!trenches || !points)
        return;
    auto f = std::make_unique<Fields>();
    gv::Dataset& t = *trenches;
    f->No = &t.fieldByName("Trench_No");
    f->Name = &t.fieldByName("Trench_Name");
    f->Type = &t.fieldByName("Trench_Type");
    f->Width = &t.fieldByName("Width");
    f->MaxVertWall = &t.fieldByName("Max_Vert_Wall");
    f->PipeDiameter = &t.fieldByName("Pipe_Diameter");
    f->BottomBed = &t.fieldByName("Bottom_Bed");
    f->TopBed = &t.fieldByName("Top_Bed");
    f->SideBed = &t.fieldByName("Side_Bed");
    f->Rise = &t.fieldByName("Slope_Wall_Rise");
    f->Run = &t.fieldByName("Slope_Wall_Run");
    f->Length = &t.fieldByName("Length");
    f->Cut = &t.fieldByName("Cut");
    f->Fill = &t.fieldByName("Fill");
    f->Bedding = &t.fieldByName("Bedding");
    gv::Dataset& p = *points;
    f->PointTrenchNo = &p.fieldByName("Trench_No");
    f->X = &p.fieldByName("X");
    f->Y = &p.fieldByName("Y");
    f->Invert = &p.fieldByName("Inverse_Elevation");
    f->Calculate = &p.fieldByName("Calculate _Elevation");
    f->Depth = &p.fieldByName("Depth");
    fFields = std::move(f);
}

void TQMVCalcArray::DeAllocate()
{
    // The table links and fFields are kept, so a later createViewGrid can calculate the trenches
    // again without another setTrenchTables.
    TQMVGridArray::DeAllocate();
}

void TQMVCalcArray::createViewGrid()
{
    // The surfaces must stand first, because depths and volumes are both read from the grid nodes.
    TQMVGridArray::createViewGrid();
    if (!fFields)
        return;
    if (Caption("Calculating Trench Elevations"))
        return;
    CalcTrenchElevations();
    if (Caption("Calculating Trench Cut/Fill"))
        return;
    CalcTrenchCutFill();
}

// ---------------------------------------------------------------------------
// Surface elevation at a point

double TQMVCalcArray::SurfaceElevationAt(bool Proposed, double X, double Y)
{
    const std::int32_t cols = NumCols(), rows = NumRows();
    // Without a grid there is no node to read, and the elevation counts as 0.
    if (!Allocated() || cols <= 0 || rows <= 0)
        return 0.0;
    const double g = GridFactor();
    std::int32_t C = 0, R = 0;
    XYtoColRow(X, Y, C, R);
    // A point off the grid reads the grid's edge.
    C = std::clamp(C, 0, cols - 1);
    R = std::clamp(R, 0, rows - 1);
    double Xn = 0, Yn = 0;
    ColRowToXY(C, R, Xn, Yn);
    double dx = std::clamp(X - Xn, -g / 2, g / 2);
    // With CAD coordinates the rows run against Y.
    double dy = std::clamp(CADCoordinates() ? Yn - Y : Y - Yn, -g / 2, g / 2);
    // On the last column or row the cell before it serves, extended: there
    // is no node beyond to read.
    if (C == cols - 1) {
        // Stepping back one cell and adding g to dx keeps the same place. With g = 10 and 5
        // columns, a point on the last node goes from C = 4, dx = 0 to C = 3, dx = 10, and the
        // weights below then give node 4 everything.
        if (cols == 1)
            dx = 0;
        else {
            --C;
            dx += g;
        }
    }
    if (R == rows - 1) {
        if (rows == 1)
            dy = 0;
        else {
            --R;
            dy += g;
        }
    }
    const std::size_t s = Proposed ? 1 : 0;
    const std::int32_t C1 = std::min(C + 1, cols - 1), R1 = std::min(R + 1, rows - 1);
    auto e = [&](std::int32_t c, std::int32_t r) { return ViewPoint(c, r).GridPoints[s].Elevation; };
    // Blends along the rows within one column; the return line then blends the two columns the
    // same way. With g = 10 and dx = 2.5, column C counts 0.75 and column C1 0.25.
    auto f = [&](std::int32_t c) { return ((g - dy) * e(c, R) + dy * e(c, R1)) / g; };
    return ((g - dx) * f(C) + dx * f(C1)) / g;
}

// ---------------------------------------------------------------------------
// The trench walk

std::vector<TQMVCalcArray::TrenchPoint> TQMVCalcArray::ReadPoints(std::int32_t trenchNo)
{
    // Needs fFields to be set, which the callers ensure before they start a walk. The points come
    // back in record order, and that order is the course of the trench: neighbours in the list are
    // joined by a run.
    std::vector<TrenchPoint> out;
    const Fields& f = *fFields;
    gv::Dataset& p = *fTableTrenchXY;
    // A detail shows the current trench's points; a table standing alone
    // holds every trench's.
    const bool detail = p.masterSource() != nullptr;
    ForEachRecord(p, [&](gv::Bookmark b) {
        if (!detail && IntAt(*f.PointTrenchNo, b) != trenchNo)
            return;
        TrenchPoint tp;
        tp.At = b;
        tp.X = FloatAt(*f.X, b);
        tp.Y = FloatAt(*f.Y, b);
        tp.Invert = FloatAt(*f.Invert, b);
        tp.Calculate = BoolAt(*f.Calculate, b);
        out.push_back(tp);
    });
    return out;
}

void TQMVCalcArray::WritePoint(const TrenchPoint& tp, bool invert)
{
    gv::Dataset& p = *fTableTrenchXY;
    // A record that can no longer be found is skipped without an error.
    if (!p.gotoBookmark(tp.At))
        return;
    p.edit();
    // The depth is written for every point, but the invert only on request, so that entered
    // inverts stay exactly as they were typed.
    if (invert)
        fFields->Invert->setAsFloat(tp.Invert);
    fFields->Depth->setAsFloat(tp.Depth);
    p.post();
}

bool TQMVCalcArray::WalkTrenches(const std::function<void(std::int32_t trenchNo)>& perTrench)
{
    gv::Dataset& t = *fTableTrench;
    // Held for the whole walk; its destructor puts the table back even when perTrench throws.
    TTableAllRecords all(t, true);
    const auto n = static_cast<std::int32_t>(t.recordCount());
    std::int32_t i = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++i;
        if (Progress("Processing trench " + std::to_string(i) + " of " + std::to_string(n), i, n))
            return false;
        // The trench is the current record here, so perTrench can read and edit it through
        // fFields. An exception ends the walk, but trenches already posted keep their results.
        perTrench(fFields->No->asInteger());
    }
    return true;
}

void TQMVCalcArray::CalcTrenchElevations()
{
    if (!fFields)
        return;
    WalkTrenches([this](std::int32_t trenchNo) { TrenchElevations(trenchNo); });
}

void TQMVCalcArray::CalcTrenchCutFill()
{
    if (!fFields)
        return;
    WalkTrenches([this](std::int32_t trenchNo) { TrenchCutFill(trenchNo); });
}

// ---------------------------------------------------------------------------
// Inverts and depths

void TQMVCalcArray::TrenchElevations(std::int32_t trenchNo)
{
    // Works on the copy in memory and writes only after both checks have passed, so a trench that
    // is refused keeps its old inverts and depths.
    std::vector<TrenchPoint> pts = ReadPoints(trenchNo);
    const auto m = static_cast<std::int32_t>(pts.size());
    const std::string trench = "Trench " + std::to_string(trenchNo);
    if (m <= 1)
        throw e_TrenchCalcException(trench + " has " + std::to_string(m) + " points specified.\n" + PitchText);
    // Indices of the points with entered inverts, in ascending order. Two are the least that
    // define a pitch.
    std::vector<std::size_t> known;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (!pts[i].Calculate)
            known.push_back(i);
    if (known.size() < 2)
        throw e_TrenchCalcException(trench + " has fewer than two elevations specified.\n" + PitchText);

    // Length of the run that ends at point i, so i must be at least 1.
    auto step = [&](std::size_t i) { return Distance(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y); };
    // Each stretch between two known inverts at its own pitch.
    double length = 0.0, firstPitch = 0.0, lastPitch = 0.0;
    // For example, inverts of 100 and 98 lying 40 apart give p = -2 / 40 = -0.05, and a point 10
    // along the stretch gets 100 - 0.5 = 99.5.
    for (std::size_t k = 0; k + 1 < known.size(); ++k) {
        const std::size_t S = known[k], E = known[k + 1];
        double L = 0.0;
        for (std::size_t i = S + 1; i <= E; ++i)
            L += step(i);
        // Known points that coincide have no length to divide by; the stretch then counts as
        // level.
        const double p = L == 0.0 ? 0.0 : (pts[E].Invert - pts[S].Invert) / L;
        double walked = 0.0;
        for (std::size_t i = S + 1; i < E; ++i) {
            walked += step(i);
            pts[i].Invert = pts[S].Invert + walked * p;
        }
        length += L;
        if (k == 0)
            firstPitch = p;
        lastPitch = p;
    }
    // Before the first known invert the trench keeps the pitch it starts
    // with; after the last, the pitch it ends with.
    const std::size_t F = known.front(), E = known.back();
    double walked = 0.0;
    // Counts down from F - 1 to 0; testing before the decrement keeps the unsigned index from
    // wrapping. With a pitch of -0.05, a point 20 before an invert of 100 gets 100 + 1 = 101.
    for (std::size_t i = F; i-- > 0;) {
        walked += step(i + 1);
        pts[i].Invert = pts[F].Invert - walked * firstPitch;
    }
    // The trench is as long as the runs its volumes are taken over, its
    // ends beyond the known inverts included.
    length += walked;
    walked = 0.0;
    for (std::size_t i = E + 1; i < pts.size(); ++i) {
        walked += step(i);
        pts[i].Invert = pts[E].Invert + walked * lastPitch;
    }
    length += walked;

    // Depths below the proposed surface; a bottom above it is reported once per square.
    gv::Dataset& t = *fTableTrench;
    const std::string name = fFields->Name->asString();
    const std::string heading = name.empty() ? "Trench No " + std::to_string(trenchNo) : "Trench \"" + name + "\"";
    std::set<std::string> reported;
    for (TrenchPoint& tp : pts) {
        // Rounding comes before the sign test, so a bottom only 0.004 above the surface gives a
        // depth of zero and no warning.
        tp.Depth = Round2(SurfaceElevationAt(true, tp.X, tp.Y) - tp.Invert);
        // Calculate doubles as the flag for writing the invert: only the points filled in above
        // get a new one.
        WritePoint(tp, tp.Calculate);
        if (tp.Depth >= 0)
            continue;
        std::int32_t C = 0, R = 0;
        XYtoColRow(tp.X, tp.Y, C, R);
        const std::string square = MakeLocation(C, R);
        if (reported.insert(square).second)
            ShowBox(gv::MsgIcon::Warning, heading,
                    "Trench bottom is above proposed surface in square " + square + ". Check takeoff in the vicinity.",
                    gv::MsgButton::Ok);
    }
    fTableTrenchXY->first();
    t.edit();
    // The sum is in drawing units; the site distance between (0, 0) and (1, 0), times AdjFactor,
    // turns it into site length.
    fFields->Length->setAsFloat(length * CoordinateDistance(OnMakeRXYReal, {0, 0}, {1, 0}, this) * AdjFactor());
    t.post();
}

// ---------------------------------------------------------------------------
// Volumes

void TQMVCalcArray::TrenchCutFill(std::int32_t trenchNo)
{
    const Fields& fl = *fFields;
    gv::Dataset& t = *fTableTrench;
    const bool metric = Units() == 2;
    // Widths, heights and beds are entered in inches in English projects.
    const double conv = metric ? 1.0 : 1.0 / 12.0;
    const std::int32_t type = fl.Type->asInteger();
    const double W = fl.Width->asFloat() * conv;
    const double V = fl.MaxVertWall->asFloat() * conv;
    const double D = fl.PipeDiameter->asFloat() * conv;
    double B = fl.BottomBed->asFloat() * conv;
    // Only whether there is a top or side bed matters here, so the raw values will do. The size of
    // the side bed is not used, since the bed is taken across the full width W.
    const bool beddedAround = fl.TopBed->asFloat() > 0 || fl.SideBed->asFloat() > 0;
    // Bedding around the pipe reaches from the trench bottom to the top bed, so its height is
    // bottom bed plus pipe plus top bed.
    if (beddedAround)
        B = fl.TopBed->asFloat() * conv + B + D;
    // The wall slope as the trench sketch and the report show it: the run in
    // feet over the rise in inches (English), metres over metres, or metres
    // over millimetres in millimetre projects; s is run per unit of rise.
    double s = 0.0;
    // A slope of 1 comes from run 1 and rise 12 in English projects, run 1 and rise 1000 in
    // millimetre projects, and run 1 and rise 1 in metre projects. A rise of zero or less leaves s
    // at 0, which means vertical walls.
    const double rise = fl.Rise->asFloat(), run = fl.Run->asFloat();
    if (rise > 0)
        s = !metric ? run / (rise / 12.0) : (Metric_Units() == 0 ? run * 1000.0 / rise : run / rise);
    const double pipeArea = std::numbers::pi * D * D / 4.0;

    double cut = 0.0, fill = 0.0, bedding = 0.0;
    // Site length per drawing unit: the tablet factor times AdjFactor.
    const double realPerUnit = CoordinateDistance(OnMakeRXYReal, {0, 0}, {1, 0}, this) * AdjFactor();
    // Adds one straight piece as length times cross section. The depth d is taken once, at the
    // middle of the piece, and bottom is the trench bottom the caller supplies for it.
    auto addPiece = [&](double ax, double ay, double bx, double by, double bottom) {
        const double l = Distance(ax, ay, bx, by) * realPerUnit;
        const double d = SurfaceElevationAt(true, (ax + bx) / 2, (ay + by) / 2) - bottom;
        double section;
        // Two sloped walls add s * d * d together. With W = 2, s = 1 and d = 3, type 1 gives 9 + 6
        // = 15 and the default, which has no flat bottom, gives 9. Type 2 is vertical up to V:
        // with V = 4 and d = 6 it gives 12 + 4 = 16.
        switch (type) {
        case 1: section = s * d * d + W * d; break;
        case 2: section = W * d + (d > V ? s * (d - V) * (d - V) : 0.0); break;
        default: section = s * d * d; break;
        }
        const double pieceCut = l * section;
        double pieceBed = 0.0, pieceFill = 0.0;
        if (type == 2) {
            // The pipe is taken out of the bedding only when the bed surrounds it; the backfill
            // below loses the pipe's volume either way. Other types add nothing to bedding or
            // fill.
            pieceBed = l * (W * B - (beddedAround ? pipeArea : 0.0) + (B > V ? s * (B - V) * (B - V) : 0.0));
            pieceFill = pieceCut - pieceBed - pipeArea * l;
        }
        cut += pieceCut;
        fill += pieceFill;
        bedding += pieceBed;
    };

    const double g = GridFactor();
    // Runs are walked a grid step at a time. A run far longer than the grid
    // (a stray point) would take forever and reads only the grid's edge.
    const double mostSteps = 4.0 * (static_cast<double>(NumCols()) + NumRows()) + 16.0;
    const std::vector<TrenchPoint> pts = ReadPoints(trenchNo);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const TrenchPoint& P0 = pts[i - 1];
        const TrenchPoint& P1 = pts[i];
        const double dX = P1.X - P0.X, dY = P1.Y - P0.Y;
        const double L = Distance(P0.X, P0.Y, P1.X, P1.Y);
        const double pitch = L == 0.0 ? 0.0 : (P1.Invert - P0.Invert) / L;
        double sx = 0, sy = 0;
        // A run parallel to the Y axis gets an exact zero in sx, where the cosine of a right angle
        // would leave a tiny remainder.
        if (dX == 0) {
            sy = P1.Y > P0.Y ? g : -g;
        } else {
            const double theta = std::atan2(dY, dX);
            sx = g * std::cos(theta);
            sy = g * std::sin(theta);
        }
        // Whole steps that stay on the run, then the rest of it: the pieces
        // cover the run once.
        const double steps = g > 0 ? std::floor(L / g + 1e-9) : 0.0;
        // Written as a negation so that a NaN from bad coordinates is refused too, before the cast
        // to an integer.
        if (!(steps <= mostSteps))
            throw e_TrenchCalcException("Trench " + std::to_string(trenchNo) + " runs far beyond the calculation grid "
                                        "between its points " + std::to_string(i) + " and " + std::to_string(i + 1) +
                                        ".\nCheck the points of this trench.");
        const auto k = static_cast<std::int64_t>(steps);
        double qx = P0.X, qy = P0.Y;
        for (std::int64_t w = 1; w <= k; ++w) {
            // Each step is measured from P0 rather than from the step before, so rounding errors
            // do not pile up along a long run.
            const double nx = P0.X + static_cast<double>(w) * sx, ny = P0.Y + static_cast<double>(w) * sy;
            // The bottom at the middle of step w, to match the surface read there. With P0.Invert
            // = 100, g = 10 and pitch = -0.05, the first two steps get 99.75 and 99.25.
            addPiece(qx, qy, nx, ny, P0.Invert + g * static_cast<double>(2 * w - 1) * pitch / 2);
            qx = nx;
            qy = ny;
        }
        addPiece(qx, qy, P1.X, P1.Y, P1.Invert);
    }

    // English volumes are summed in cubic feet, 27 to the cubic yard.
    const double divisor = !metric ? 27.0 : (Metric_Units() == 0 ? 1000000.0 : 1.0);
    // Editing starts only once all runs are summed, so a run refused above leaves the trench's
    // earlier volumes in place.
    t.edit();
    fl.Cut->setAsFloat(cut / divisor);
    fl.Fill->setAsFloat(fill / divisor);
    fl.Bedding->setAsFloat(bedding / divisor);
    t.post();
}
