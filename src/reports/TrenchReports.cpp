/*
 * Lays out a trench report on two levels: a band of quantities and dimensions for each trench and,
 * under it, lines of corner points, two to a line. The constructor fills lists of controls that
 * the later steps walk. BeforePrint writes the unit captions, BeforeTrench hides what does not
 * apply to the current trench's type and prepares its line sample, and BeforeCorners fills a
 * corner line. The length and volume units must be set before printing, and corners need the
 * sub-detail dataset.
 */
#include "TrenchReports.h"

#include "SquareReports.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QPainter>

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

constexpr double kLine = kReportLine;

} // namespace

std::string TrenchTypeName(std::int32_t type)
{
    switch (type) {
    case 0: return "Vee Bottom Drain";
    case 1: return "Flat Bottom Drain";
    case 2: return "Pipe/Conduit Trench";
    default: return "Unknown";
    }
}

TfrmTrench_rpt::TfrmTrench_rpt()
{
    QuickRep1.title = QStringLiteral("Trench Report");
    Band& d = QuickRep1.addBand(BandKind::Detail, 5 * kLine + 3);
    DetailBand1 = &d;
    d.frame.top = true;
    auto label = [&d](const char* text, double x, double line, double w = 20) {
        return &d.addLabel(QString::fromUtf8(text), {x, 1 + line * kLine, w, kLine});
    };
    // A quantity: caption, value by its own field's format, unit.
    auto quantity = [&](const char* caption, const char* field, double x, double line, Unit::Kind unit) {
        // A quantity takes 20 for the caption, 20 for the value, a gap of 1 and 8 for the unit, 49
        // in all. The columns at 0, 49, 98 and 147 therefore meet without overlapping, and a wider
        // part would run into its neighbour.
        std::vector<Control*> parts{label(caption, x, line)};
        Control& v = d.addData(field, {x + 20, 1 + line * kLine, 20, kLine}, Align::Right);
        dimensions_.push_back(&v);
        parts.push_back(&v);
        Control& u = d.addLabel({}, {x + 41, 1 + line * kLine, 8, kLine});
        // The caption stays blank until BeforePrint, when the project's units are known.
        units_.push_back({&u, unit});
        parts.push_back(&u);
        return parts;
    };
    // quantity hands back its three controls so that a line can be hidden as a whole. Where the
    // result is dropped, as for Length and Cut, the line prints for every trench type.
    auto add = [](std::vector<Control*>& to, const std::vector<Control*>& parts) {
        to.insert(to.end(), parts.begin(), parts.end());
    };
    label("Name:", 0, 0, 14);
    Control& name = d.addData("Trench_Name", {14, 1, 70, kLine});
    name.style = QuickRep1.font;
    name.style->bold = true;
    label("Style:", 88, 0, 12);
    // The box has no image of its own; BeforeTrench gives it a callback that draws the trench's
    // line in it.
    imgStyle = &d.addImage({100, 1 + 1.5, 16, 1.5}, nullptr);
    label("Type:", 122, 0, 12);
    lblType = &d.addLabel({}, {134, 1, 62, kLine});

    quantity("Length:", "Length", 0, 1, Unit::Length);
    quantity("Cut:", "Cut", 49, 1, Unit::Volume);
    add(pipeOnly_, quantity("Fill:", "Fill", 98, 1, Unit::Volume));
    add(pipeOnly_, quantity("Bed:", "Bedding", 147, 1, Unit::Volume));
    quantity("Wall Rise:", "Slope_Wall_Rise", 0, 2, Unit::Small);
    quantity("Wall Run:", "Slope_Wall_Run", 49, 2, Unit::Run);
    add(widthOnly_, quantity("Width:", "Width", 98, 2, Unit::Small));
    add(pipeOnly_, quantity("Pipe Dia:", "Pipe_Diameter", 147, 2, Unit::Small));
    add(pipeOnly_, quantity("Vert. Wall:", "Max_Vert_Wall", 0, 3, Unit::Small));
    add(pipeOnly_, quantity("Bot. Bed:", "Bottom_Bed", 49, 3, Unit::Small));
    add(pipeOnly_, quantity("Side Bed:", "Side_Bed", 98, 3, Unit::Small));
    add(pipeOnly_, quantity("Top Bed:", "Top_Bed", 147, 3, Unit::Small));
    label("Notes:", 0, 4, 14);
    d.addData("Note", {14, 1 + 4 * kLine, Width() - 14, kLine});
    d.beforePrint = [this](Band&) { BeforeTrench(); };

    // The corners, two to a line.
    CornersHeader = &d.addChild(2 * kLine + 1);
    Band& h = *CornersHeader;
    h.addLabel(QStringLiteral("Corners"), {0, 0, 30, kLine});
    SubDetailBand1 = &QuickRep1.addBand(BandKind::SubDetail, kLine);
    Band& s = *SubDetailBand1;
    // The halves start at 8 and 104. Each takes 40 + 26 + 24 = 90, which leaves 6 between them.
    for (int side = 0; side < 2; ++side) {
        const double x = 8 + side * 96;
        h.addLabel(QStringLiteral("Position"), {x, kLine, 40, kLine}, Align::Center);
        // Elevation is pushed before depth on both sides, so even indexes are elevations and odd
        // ones depths; BeforePrint picks the caption by that order.
        cornerUnits_.push_back(&h.addLabel({}, {x + 40, kLine, 26, kLine}, Align::Right));
        cornerUnits_.push_back(&h.addLabel({}, {x + 66, kLine, 24, kLine}, Align::Right));
        corner_[side][0] = &s.addLabel({}, {x, 0, 40, kLine}, Align::Center);
        corner_[side][1] = &s.addLabel({}, {x + 40, 0, 26, kLine}, Align::Right);
        corner_[side][2] = &s.addLabel({}, {x + 66, 0, 24, kLine}, Align::Right);
    }
    s.beforePrint = [this](Band&) { BeforeCorners(); };
    fSummaryTop = 1;
}

void TfrmTrench_rpt::BeforePrint()
{
    // Runs first, so that the masks cleared at the end stay cleared whatever the base does with
    // them.
    TfrmBase_Rpt::BeforePrint();
    // Small dimensions and ground lengths can differ in unit: "ft" gives in and ft, "mm" gives mm
    // and m, and "m" gives m for both. Only captions are chosen here; no value is converted.
    const std::string small = LengthUnits == "ft" ? "in" : LengthUnits;
    // Lengths along the ground are metres in a millimetre project.
    const std::string run = LengthUnits == "mm" ? "m" : LengthUnits;
    for (const Unit& u : units_) {
        switch (u.kind) {
        case Unit::Length: u.label->setCaption(QText(run)); break;
        case Unit::Volume: u.label->setCaption(QText(VolumeUnits)); break;
        case Unit::Small: u.label->setCaption(QText(small)); break;
        case Unit::Run: u.label->setCaption(QText(run)); break;
        }
    }
    for (std::size_t i = 0; i < cornerUnits_.size(); ++i)
        cornerUnits_[i]->setCaption(QText((i % 2 == 0 ? "Inv. Elev. (" : "Depth (") + LengthUnits + ")"));
    // Each dimension prints with the format of its own field.
    for (Control* c : dimensions_)
        c->mask.clear();
}

void TfrmTrench_rpt::BeforeTrench()
{
    gv::Dataset* ds = Dataset();
    if (!ds)
        return;
    const std::int32_t type = ds->fieldByName("Trench_Type").asInteger();
    lblType->setCaption(QText(TrenchTypeName(type)));
    // Type 2 shows everything, type 1 hides the pipe and bedding quantities, and type 0 hides the
    // width as well. Each trench sets both lists afresh, or the previous trench's choice would
    // remain.
    for (Control* c : pipeOnly_)
        c->enabled = type == 2;
    for (Control* c : widthOnly_)
        c->enabled = type == 1 || type == 2;
    const QPen pen = MakeGPPen(static_cast<TColor>(ds->fieldByName("LineColor").asInteger()),
                               ds->fieldByName("LineWidth").asInteger(), ds->fieldByName("LineStyle").asInteger());
    // The pen is captured by value, so painting does not depend on the record the dataset stands
    // on by then.
    imgStyle->paint = [pen](QPainter& p, const QRectF& r) {
        QPen scaled = pen;
        // A box 4 high draws the pen at its own width, and other heights scale it: width 2 in a
        // box 12 high gives 6. The floor of 1 keeps thin lines visible in a low box.
        scaled.setWidthF(std::max(1.0, pen.widthF() * r.height() / 4));
        p.setPen(scaled);
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    };
}

void TfrmTrench_rpt::BeforeCorners()
{
    gv::Dataset* xy = SubDetailBand1->dataset;
    if (!xy)
        return;
    auto fill = [this, xy](int side, bool empty) {
        // An unused half has to be blanked, since its labels still hold the texts of the line
        // before.
        if (empty) {
            for (Control* c : corner_[side])
                c->setCaption({});
            return;
        }
        const double x = xy->fieldByName("X").asFloat(), y = xy->fieldByName("Y").asFloat();
        corner_[side][0]->setCaption(QText(FixedText(x, NumDecElev) + ", " + FixedText(y, NumDecElev)));
        const double inv = xy->fieldByName("Inverse_Elevation").asFloat();
        const double depth = xy->fieldByName("Depth").asFloat();
        // Elevation and depth pass on the unrounded number along with the text, which is rounded
        // to NumDecElev decimals.
        corner_[side][1]->setNumber(inv, QText(FixedText(inv, NumDecElev)));
        corner_[side][2]->setNumber(depth, QText(FixedText(depth, NumDecElev)));
    };
    // fill is not told which corner to print: it reads the record xy stands on when it is called,
    // so the dataset must be moved between the two sides.
    TwoPointsPerLine(*xy, fill);
}
