/*
 * Each constructor lays out a report once as bands with controls on them, and the figures, units
 * and visibility are settled later. While building, the forms note controls in lists such as
 * masked_ and units_. BeforePrint walks those lists to give number controls the display format of
 * a dataset field and to write the unit captions. The beforePrint callbacks on single bands then
 * read the current record and set what the dataset fields cannot supply, such as the swatch,
 * corner pairs and group headings. Controls outlive a record, so a callback has to undo what the
 * record before it set. Datasets are attached after construction, so layout code must not read
 * them.
 */
#include "AreaReports.h"

#include "SquareReports.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QPainter>

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

constexpr double kLine = kReportLine;

double lineTop(double line) { return 1 + line * kLine; }

} // namespace

// ---------------------------------------------------------------------------
// Areas with their layers

TfrmArea_Layers_Base::TfrmArea_Layers_Base(bool full)
{
    const double w = Width();
    Band& d = QuickRep1.addBand(BandKind::Detail, 3 * kLine + 2);
    DetailBand1 = &d;
    d.frame.top = true;
    auto label = [&d](const char* text, double x, double line, double width) {
        return &d.addLabel(QString::fromUtf8(text), {x, lineTop(line), width, kLine});
    };
    // Adds a right-aligned number and, 1 to its right, an empty label for the unit. Both are
    // entered in the lists that BeforePrint walks, since neither format nor unit is known yet. The
    // field name is kept as a bare pointer, so pass a string literal.
    auto value = [&](const char* field, double x, double line, double width, char unit) {
        Control& v = d.addData(field, {x, lineTop(line), width, kLine}, Align::Right);
        masked_.push_back({&v, false, field});
        Control& u = d.addLabel({}, {x + width + 1, lineTop(line), 12, kLine});
        units_.emplace_back(&u, unit);
        return std::vector<Control*>{&v, &u};
    };
    label("Area Name", 0, 0, 22);
    Control& name = d.addData("Area_Name", {22, lineTop(0), 80, kLine});
    // The style starts as a copy of the report font, so that only the weight differs from the text
    // around it.
    name.style = QuickRep1.font;
    name.style->bold = true;
    label("Style:", 150, 0, 12);
    imgSwatch = &d.addImage({163, lineTop(0) + 0.3, 30, kLine - 0.6}, nullptr);
    label("Area:", 0, 1, 14);
    value("Area", 14, 1, 30, 'a');
    label("Perim:", 62, 1, 14);
    value("Perimeter", 76, 1, 30, 'l');
    // TfrmArea_rpt puts its own callback in place of this one and therefore has to call DrawSwatch
    // itself.
    d.beforePrint = [this](Band&) { DrawSwatch(); };

    LayersHeader = &d.addChild(2 * kLine + 1);
    Band& h = *LayersHeader;
    Control& layers = h.addLabel(QStringLiteral("Layers"), {2, 0.5, 30, kLine});
    layers.style = QuickRep1.font;
    layers.style->bold = true;
    h.addLabel(QStringLiteral("Material"), {8, 0.5 + kLine, 60, kLine});
    Control& thickness = h.addLabel({}, {70, 0.5 + kLine, 30, kLine}, Align::Right);
    units_.emplace_back(&thickness, 'L');
    Control& volume = h.addLabel({}, {102, 0.5 + kLine, 30, kLine}, Align::Right);
    units_.emplace_back(&volume, 'V');
    // The full report has an Offset column from 136 to 152, which pushes the notes to 156. Without
    // it they start at 136.
    const double noteLeft = full ? 156 : 136;
    if (full)
        lblOffsetCaption = &h.addLabel(QStringLiteral("Offset"), {136, 0.5 + kLine, 16, kLine}, Align::Center);
    Control& notes = h.addLabel(QStringLiteral("Notes"), {noteLeft, 0.5 + kLine, w - noteLeft, kLine});

    Band& s = QuickRep1.addBand(BandKind::SubDetail, kLine);
    SubDetailBand1 = &s;
    s.addData("Material", {8, 0, 60, kLine});
    // The true marks a field of the layer dataset. BeforePrint then looks for its format in
    // Detail1Dataset instead of the area dataset.
    masked_.push_back({&s.addData("Depth", {70, 0, 30, kLine}, Align::Right), true, "Depth"});
    masked_.push_back({&s.addData("Volume", {102, 0, 30, kLine}, Align::Right), true, "Volume"});
    // Centred under its caption: 142.4 plus half of 3.2 is 144, the middle of the column from 136
    // to 152. Without full, this pointer and lblOffsetCaption stay null.
    if (full)
        chkOffset = &s.addCheckBox("IncludeOffset", {142.4, 0.6, 3.2, 3.2});
    lblLayerNote = &s.addData("Note", {noteLeft, 0, w - noteLeft, kLine});
    Band& f = s.addFooter(kLine + 1.5);
    // The rule runs from 70 to 132 and so covers both summed columns, Depth at 70 and Volume at
    // 102 with a width of 30.
    f.addLine({70, 0.3, 62, 0});
    f.addLabel(QStringLiteral("Total Volume"), {8, 0.6, 60, kLine});
    masked_.push_back({&f.addSum("Depth", {70, 0.6, 30, kLine}), true, "Depth"});
    masked_.push_back({&f.addSum("Volume", {102, 0.6, 30, kLine}), true, "Volume"});
    (void)notes;
    fSummaryTop = 1;
}

// A missing dataset or an unknown field gives an empty mask instead of an error, so a report can
// be prepared with no data attached.
std::string TfrmArea_Layers_Base::FormatOf(gv::Dataset* ds, const char* field) const
{
    const gv::Field* f = ds ? ds->findField(field) : nullptr;
    return f ? f->displayFormat() : std::string();
}

void TfrmArea_Layers_Base::BeforePrint()
{
    TfrmBase_Rpt::BeforePrint();
    // Formats are looked up anew for each print, because the datasets may have been exchanged
    // since the last one.
    for (const Masked& m : masked_)
        m.control->mask = FormatOf(m.layers ? Detail1Dataset() : Dataset(), m.field);
    // First the kind picks the unit, with length for all but 'a' and 'V'; then it picks the
    // wording. With LengthUnits "ft", 'L' becomes "Thickness (ft)" and 'l' just "ft". A new kind
    // needs a look at both choices, since an unknown letter quietly prints the bare length unit.
    for (auto& [control, kind] : units_) {
        const std::string& unit = kind == 'a' ? AreaUnits : kind == 'V' ? VolumeUnits : LengthUnits;
        if (kind == 'E')
            control->setCaption(QText("Elevation (" + unit + ")"));
        else if (kind == 'L')
            control->setCaption(QText("Thickness (" + unit + ")"));
        else if (kind == 'V')
            control->setCaption(QText("Volume (" + unit + ")"));
        else
            control->setCaption(QText(unit));
    }
}

// Runs for each area and gives the image a new painter. The fields are read here and captured by
// value, so the painter needs no dataset and shows this area even if it is called after the record
// has changed.
void TfrmArea_Layers_Base::DrawSwatch()
{
    gv::Dataset* ds = Dataset();
    if (!ds)
        return;
    const auto color = static_cast<TColor>(ds->fieldByName("Color").asInteger());
    const std::int32_t width = ds->fieldByName("LineWidth").asInteger();
    const std::int32_t style = ds->fieldByName("LineStyle").asInteger();
    const std::int32_t fill = ds->fieldByName("FillStyle").asInteger();
    imgSwatch->paint = [=](QPainter& p, const QRectF& r) {
        // Inset by 1 on each side to leave room for the outline, which is drawn centred on the
        // edge of the box.
        const QRectF box = r.adjusted(1, 1, -1, -1);
        p.fillRect(box, Qt::white);
        // Style 0 fills solid and style 1 adds nothing, leaving the white box. Other values go to
        // the hatch brush as its style number.
        if (fill == 0)
            p.fillRect(box, MakeGPSolidBrush(color, false));
        else if (fill != 1)
            p.fillRect(box, MakeGPHatchBrush(color, fill, false));
        QPen pen = MakeGPPen(color, width, style);
        // The line width grows with the height of the swatch, taking 12 as its normal height, and
        // never falls below 1. Width 3 at height 24 gives 6; width 1 at height 6 would give 0.5
        // and is raised to 1.
        pen.setWidthF(std::max(1.0, width * r.height() / 12));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    };
}

TfrmArea_rpt_sum::TfrmArea_rpt_sum() : TfrmArea_Layers_Base(false)
{
    QuickRep1.title = QStringLiteral("Area Layer Report");
    // The area's own note takes the third line that the common layout left free.
    DetailBand1->addLabel(QStringLiteral("Notes"), {0, lineTop(2), 14, kLine});
    DetailBand1->addData("Note", {14, lineTop(2), Width() - 14, kLine});
}

// ---------------------------------------------------------------------------
// The full area report

TfrmArea_rpt::TfrmArea_rpt() : TfrmArea_Layers_Base(true)
{
    QuickRep1.title = QStringLiteral("Area Report");
    Band& d = *DetailBand1;
    d.addLabel(QStringLiteral("Type:"), {106, lineTop(0), 12, kLine});
    d.addData("Area_Type", {118, lineTop(0), 30, kLine});
    auto offsetValue = [&](const char* caption, double x, double captionWidth, const char* field, char unit) {
        offsetLine_.push_back(&d.addLabel(QString::fromUtf8(caption), {x, lineTop(2), captionWidth, kLine}));
        Control& v = d.addData(field, {x + captionWidth, lineTop(2), 26, kLine}, Align::Right);
        masked_.push_back({&v, false, field});
        Control& u = d.addLabel({}, {x + captionWidth + 27, lineTop(2), 12, kLine});
        units_.emplace_back(&u, unit);
        offsetLine_.push_back(&v);
        offsetLine_.push_back(&u);
    };
    offsetValue("Offset Area:", 0, 24, "OffsetArea", 'a');
    offsetValue("Offset Perim:", 66, 24, "OffsetPerimeter", 'l');
    offsetValue("Overcut:", 132, 16, "Offset", 'l');
    lblNotesCaption = &d.addLabel(QStringLiteral("Notes"), {0, lineTop(3), 14, kLine});
    lblNotes = &d.addData("Note", {14, lineTop(3), Width() - 14, kLine});
    // BeforeArea must run before the band is laid out, since it changes the band's height and
    // moves its controls.
    d.beforePrint = [this](Band&) {
        DrawSwatch();
        BeforeArea();
    };

    // Corners after the layers, two to a line.
    CornersHeader = &SubDetailBand1->footers().front()->addChild(2 * kLine + 1);
    // The header hangs on the footer of the layers, so the corners follow the total volume.
    Band& h = *CornersHeader;
    Control& corners = h.addLabel(QStringLiteral("Corners"), {2, 0.5, 30, kLine});
    corners.style = QuickRep1.font;
    corners.style->bold = true;
    SubDetailBand2 = &QuickRep1.addBand(BandKind::SubDetail, kLine);
    // Each half takes 50 for the position and 34 for the elevation, and the halves start 96 apart:
    // 8 to 92 and 104 to 188.
    for (int side = 0; side < 2; ++side) {
        const double x = 8 + side * 96;
        h.addLabel(QStringLiteral("Position"), {x, 0.5 + kLine, 50, kLine}, Align::Center);
        Control& unit = h.addLabel({}, {x + 50, 0.5 + kLine, 34, kLine}, Align::Right);
        units_.emplace_back(&unit, 'E');
        // Plain labels rather than data controls, because one printed line shows two records. The
        // first index is the half, the second 0 for position and 1 for elevation.
        corner_[side][0] = &SubDetailBand2->addLabel({}, {x, 0, 50, kLine}, Align::Center);
        corner_[side][1] = &SubDetailBand2->addLabel({}, {x + 50, 0, 34, kLine}, Align::Right);
    }
    // The dataset is fetched from the band at each call, since it is attached only after this
    // constructor has run.
    SubDetailBand2->beforePrint = [this](Band&) { BeforeCorners(SubDetailBand2->dataset); };
    // The offset corners are never printed.
    SubDetailBand3 = &QuickRep1.addBand(BandKind::SubDetail, kLine);
    // The band is still needed, as it holds the dataset given to setDetail3Dataset.
    SubDetailBand3->enabled = false;
}

// Adapts the layout to the current area. Every switch is set both ways, because the same controls
// serve the next area and would otherwise keep this one's state.
void TfrmArea_rpt::BeforeArea()
{
    gv::Dataset* ds = Dataset();
    if (!ds)
        return;
    const std::int32_t type = ds->fieldByName("Type").asInteger();
    // Offset figures need all three: type 0, a proposed area and an offset above zero. An offset
    // of 0 hides the whole line.
    const bool offsets = type == 0 && ds->fieldByName("Proposed").asBoolean() && ds->fieldByName("Offset").asFloat() > 0;
    for (Control* c : offsetLine_)
        c->enabled = offsets;
    lblOffsetCaption->enabled = offsets;
    chkOffset->enabled = offsets;
    // Without offset figures the notes move up into their line.
    const double notesLine = offsets ? 3 : 2;
    lblNotesCaption->rect.top = lblNotes->rect.top = lineTop(notesLine);
    lblLayerNote->rect.left = offsets ? 156 : 136;
    // The width follows the new left edge, so the note still ends at the right edge of the page.
    lblLayerNote->rect.width = Width() - lblLayerNote->rect.left;
    // Ends one margin below the notes: 4 * kLine + 2 with the offset line, or 3 * kLine + 2
    // without it, which is the height the band was built with.
    DetailBand1->height = lineTop(notesLine) + kLine + 1;
    const bool corners = type == 0 || type == 3;
    // Header and lines are switched together, so no heading is left standing without corners.
    CornersHeader->enabled = corners;
    SubDetailBand2->enabled = corners;
}

// Fills one printed line from up to two corners. TwoPointsPerLine works through the dataset and
// calls fill for a half of the line, and fill reads the record the dataset then stands on.
void TfrmArea_rpt::BeforeCorners(gv::Dataset* xy)
{
    if (!xy)
        return;
    auto fill = [this, xy](int side, bool empty) {
        // A half without a corner must be cleared, or it would repeat the text of an earlier line.
        if (empty) {
            corner_[side][0]->setCaption({});
            corner_[side][1]->setCaption({});
            return;
        }
        corner_[side][0]->setCaption(QText(FixedText(xy->fieldByName("X").asFloat(), NumDecElev) + ", " +
                                           FixedText(xy->fieldByName("Y").asFloat(), NumDecElev)));
        const double e = xy->fieldByName("Elevation").asFloat();
        // The elevation is handed over both as a number and as text, while the position has only
        // text.
        corner_[side][1]->setNumber(e, QText(FixedText(e, NumDecElev)));
    };
    TwoPointsPerLine(*xy, fill);
}

// ---------------------------------------------------------------------------
// Grouped areas

TfrmArea_rpt_grp::TfrmArea_rpt_grp()
{
    QuickRep1.title = QStringLiteral("Grouped Area Report");
    Band& g = QuickRep1.addBand(BandKind::GroupHeader, 2 * kLine + 2);
    GroupHeaderBand1 = &g;
    g.repeatOnEachPage = true;
    g.frame.top = true;
    lblHeading = &g.addLabel({}, {0, 0.5, 40, kLine});
    lblHeading->style = QuickRep1.font;
    lblHeading->style->bold = true;
    lblGroup = &g.addData("Group", {40, 0.5, 60, kLine});
    g.addLabel(QStringLiteral("Name"), {8, 0.5 + kLine, 80, kLine});
    lblAreaHeading = &g.addLabel({}, {90, 0.5 + kLine, 40, kLine}, Align::Right);
    lblPerimeterHeading = &g.addLabel({}, {132, 0.5 + kLine, 40, kLine}, Align::Right);
    // Runs for each group header and takes the heading from the record the dataset stands on. By
    // colour, the heading itself is drawn in the group's colour; by group, the name stands beside
    // it in lblGroup.
    g.beforePrint = [this](Band&) {
        gv::Dataset* ds = Dataset();
        if (!ds)
            return;
        const bool proposed = ds->fieldByName("Proposed").asBoolean();
        if (fByColor) {
            lblHeading->setCaption(proposed ? QStringLiteral("Proposed") : QStringLiteral("Existing"));
            lblHeading->style->color = gv::toQColor(static_cast<TColor>(ds->fieldByName("Color").asInteger()));
        } else {
            lblHeading->setCaption(proposed ? QStringLiteral("Proposed Group:") : QStringLiteral("Existing Group:"));
            // Puts the font's colour back, since a print by colour may have left the heading
            // tinted.
            lblHeading->style->color = QuickRep1.font.color;
        }
    };

    Band& d = QuickRep1.addBand(BandKind::Detail, kLine);
    DetailBand1 = &d;
    d.addData("Area_Name", {8, 0, 80, kLine});
    // The second name is the field that supplies the format, not the one printed: Signed_Area is
    // shown with the format of Area.
    masked_.emplace_back(&d.addData("Signed_Area", {90, 0, 40, kLine}, Align::Right), "Area");
    masked_.emplace_back(&d.addData("Perimeter", {132, 0, 40, kLine}, Align::Right), "Perimeter");

    Band& f = QuickRep1.addBand(BandKind::GroupFooter, kLine + 2);
    GroupFooterBand1 = &f;
    f.addLine({90, 0.3, 82, 0});
    f.addLabel(QStringLiteral("Group Total"), {8, 0.6, 80, kLine});
    masked_.emplace_back(&f.addSum("Signed_Area", {90, 0.6, 40, kLine}), "Area");
    masked_.emplace_back(&f.addSum("Perimeter", {132, 0.6, 40, kLine}), "Perimeter");
    fSummaryTop = 1;
    // Comes last because it uses lblGroup and GroupHeaderBand1, which must exist by then.
    setGroupByColor(true);
}

// May be called again later to change the grouping. The key function reads fByColor when it runs,
// not when it is set.
void TfrmArea_rpt_grp::setGroupByColor(bool v)
{
    fByColor = v;
    lblGroup->enabled = !v;
    GroupHeaderBand1->groupKey = [this] {
        gv::Dataset* ds = Dataset();
        if (!ds)
            return std::string();
        const std::string proposed = ds->fieldByName("Proposed").asBoolean() ? "1" : "0";
        // The leading digit keeps proposed and existing areas apart when they share a colour or
        // group. Colour 255 gives "1|255" for a proposed area and "0|255" for an existing one.
        return proposed + "|" + ds->fieldByName(fByColor ? "Color" : "Group").asString();
    };
}

void TfrmArea_rpt_grp::BeforePrint()
{
    TfrmBase_Rpt::BeforePrint();
    lblAreaHeading->setCaption(QText("Area (" + AreaUnits + ")"));
    lblPerimeterHeading->setCaption(QText("Perimeter (" + LengthUnits + ")"));
    // Details and totals are both in this list, so a column and its sum print with the same
    // format.
    for (auto& [control, field] : masked_) {
        const gv::Field* f = Dataset() ? Dataset()->findField(field) : nullptr;
        control->mask = f ? f->displayFormat() : std::string();
    }
}

// ---------------------------------------------------------------------------
// Material volumes

TfrmMaterial_rpt::TfrmMaterial_rpt()
{
    QuickRep1.title = QStringLiteral("Material Volume Report");
    const double w = Width();
    Band& h = QuickRep1.addBand(BandKind::ColumnHeader, kLine + 2);
    h.frame = {false, false, true, true};
    h.addLabel(QStringLiteral("Material"), {0, 1, 50, kLine});
    h.addLabel(QStringLiteral("Area Name"), {52, 1, 60, kLine});
    lblVolumeHeading = &h.addLabel({}, {112, 1, 32, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Notes"), {148, 1, w - 148, kLine});

    // The header has no height and prints nothing. It is there to divide the layers by material,
    // which gives the footer its total for each one.
    Band& g = QuickRep1.addBand(BandKind::GroupHeader, 0);
    g.groupField = "Material";
    Band& d = QuickRep1.addBand(BandKind::Detail, kLine);
    DetailBand1 = &d;
    d.addData("Material", {0, 0, 50, kLine});
    lblAreaName = &d.addLabel({}, {52, 0, 60, kLine});
    volumes_.push_back(&d.addData("Volume", {112, 0, 32, kLine}, Align::Right));
    d.addData("Note", {148, 0, w - 148, kLine});
    // The records here are layers, which carry only the area's number. The name is looked up in
    // DataSetArea, so that dataset must be set for the column to be filled.
    d.beforePrint = [this](Band&) {
        gv::Dataset* layers = Dataset();
        if (!layers || !DataSetArea)
            return;
        const gv::Value name =
            DataSetArea->lookup("Poly_No", {layers->fieldByName("Poly_No").asInteger()}, "Area_Name");
        // A lookup that yields no string blanks the label, so a layer never shows the area name of
        // the one before.
        lblAreaName->setCaption(name.type() == gv::Value::Type::String ? QText(name.text()) : QString());
    };
    Band& f = QuickRep1.addBand(BandKind::GroupFooter, kLine + 2);
    f.addLine({112, 0.3, 32, 0});
    f.addLabel(QStringLiteral("Total"), {52, 0.6, 40, kLine});
    volumes_.push_back(&f.addSum("Volume", {112, 0.6, 32, kLine}));
    fSummaryTop = 1;
}

void TfrmMaterial_rpt::BeforePrint()
{
    TfrmBase_Rpt::BeforePrint();
    lblVolumeHeading->setCaption(QText("Volume (" + VolumeUnits + ")"));
    const gv::Field* f = Dataset() ? Dataset()->findField("Volume") : nullptr;
    // The list holds the detail figure and the group total, which therefore share the format of
    // Volume.
    for (Control* c : volumes_)
        c->mask = f ? f->displayFormat() : std::string();
}
