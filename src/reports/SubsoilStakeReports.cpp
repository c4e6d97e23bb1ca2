/*
 * Lays out two reports over the grid: subsoil cut and fill per square, and stakes per node. Each
 * constructor fixes the bands and columns, and each BeforePrint fills the captions that depend on
 * units or settings. In the cut and fill report a run has a fixed order: BeforePrint zeroes the
 * running totals, the detail band's callback adds each row, and the subsoil band's callback, under
 * the summary, derives spoil and borrow from the finished sums. The loose figures are those
 * volumes times one swell factor each.
 */
#include "SubsoilStakeReports.h"

#include <algorithm>

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

constexpr double kLine = kReportLine;

} // namespace

// ---------------------------------------------------------------------------
// Subsoil cut and fill

TfrmCF_Sub_Rpt::TfrmCF_Sub_Rpt() : TfrmSquares_Rpt(2)
{
    QuickRep1.title = QStringLiteral("Subsoil Cut and Fill Report");
    // l1 and l2 are the tops of the two heading lines; the detail columns below repeat the left
    // edges and widths of the second line, so a column must be moved in both places.
    const double l1 = 0.5, l2 = 0.5 + kLine;
    Band& h = QuickRep1.addBand(BandKind::ColumnHeader, 2 * kLine + 2);
    ColumnHeaderBand1 = &h;
    h.frame = {false, false, true, true};
    h.addLabel(QStringLiteral("NW Cor."), {14, l1, 22, kLine}, Align::Right);
    lblVolumeHeading = &h.addLabel({}, {50, l1, 56, kLine}, Align::Center);
    lblDimension = &h.addLabel({}, {120, l1, 50, kLine}, Align::Center);
    h.addLabel(QStringLiteral("Loc."), {0, l2, 14, kLine});
    h.addLabel(QStringLiteral("(- is Cut)"), {14, l2, 22, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Cut"), {50, l2, 25, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Fill"), {81, l2, 25, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Height"), {120, l2, 22, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Width"), {148, l2, 22, kLine}, Align::Right);

    Band& d = QuickRep1.addBand(BandKind::Detail, kLine);
    DetailBand1 = &d;
    d.addData("Location", {0, 0, 14, kLine});
    d.addData("Stake_NW", {14, 0, 22, kLine}, Align::Right);
    d.addData("Vol_Cut_2", {50, 0, 25, kLine}, Align::Right);
    d.addData("Vol_Fill_2", {81, 0, 25, kLine}, Align::Right);
    lblHeight = &d.addLabel({}, {120, 0, 22, kLine}, Align::Right);
    lblWidth = &d.addLabel({}, {148, 0, 22, kLine}, Align::Right);
    // The totals are kept here beside the sum controls because the subsoil band needs them as
    // numbers, not as printed text. The dataset must have both volume fields.
    d.beforePrint = [this](Band&) {
        if (gv::Dataset* ds = Dataset()) {
            fTotalSubCut += ds->fieldByName("Vol_Cut_2").asFloat();
            fTotalSubFill += ds->fieldByName("Vol_Fill_2").asFloat();
        }
        PrintDimensions(lblHeight, lblWidth);
    };

    SummaryBand1->frame = {true, true, true, false};
    SummaryBand1->addLabel(QStringLiteral("Total"), {1, 0.5, 14, kLine});
    // The sum controls go into sums_ so that BeforePrint can give each the display format of its
    // field, and the totals show the same decimals as that format.
    sums_.push_back(&SummaryBand1->addSum("Vol_Cut_2", {50, 0.5, 25, kLine}));
    sums_.push_back(&SummaryBand1->addSum("Vol_Fill_2", {81, 0.5, 25, kLine}));
    Control& summary = SummaryBand1->addLabel(QStringLiteral("Summary"), {0, 0.5 + kLine + 1.5, Width(), kLine + 1},
                                              Align::Center);
    summary.style = QuickRep1.font;
    summary.style->bold = true;
    summary.style->pointSize = 12;
    // The Summary heading starts at 6.5 mm and is 5.5 mm high, so it ends at 12; 13.5 leaves 1.5
    // mm below it.
    fSummaryTop = 0.5 + 2 * kLine + 4;

    // The subsoil figures: factors, the printed totals, spoil and borrow.
    SubsoilBand = &SummaryBand1->addChild(5 * kLine + 2);
    SubsoilBand->frame = {true, true, false, false};
    AddHeading(*SubsoilBand, "Subsoil:");
    AddLabel(*SubsoilBand, "Site Swell:", 4, 1, 26);
    AddValue(*SubsoilBand, "SiteSwellFactor", 30, 1, 16);
    AddLabel(*SubsoilBand, "Import Swell:", 4, 2, 26);
    AddValue(*SubsoilBand, "ImportSwellFactor", 30, 2, 16);
    AddLabel(*SubsoilBand, "Cut:", 52, 1);
    // AddVolume makes value controls, not sums, so the sum is placed by hand on AddLabel's line
    // grid (1 + line * kLine) and its unit label is registered for TfrmSquares_Rpt::BeforePrint to
    // fill.
    sums_.push_back(&SubsoilBand->addSum("Vol_Cut_2", {80, 1 + kLine, 26, kLine}));
    volumeUnitLabels_.push_back(&SubsoilBand->addLabel({}, {107, 1 + kLine, 11, kLine}));
    AddLabel(*SubsoilBand, "Fill:", 52, 2);
    sums_.push_back(&SubsoilBand->addSum("Vol_Fill_2", {80, 1 + 2 * kLine, 26, kLine}));
    volumeUnitLabels_.push_back(&SubsoilBand->addLabel({}, {107, 1 + 2 * kLine, 11, kLine}));
    AddLabel(*SubsoilBand, "Spoil:", 122, 1);
    AddVolume(*SubsoilBand, "Spoil", 152, 1, false);
    AddVolume(*SubsoilBand, "SpoilLoose", 152, 2, true);
    AddLabel(*SubsoilBand, "Borrow:", 122, 3);
    AddVolume(*SubsoilBand, "Borrow", 152, 3, false);
    AddVolume(*SubsoilBand, "BorrowLoose", 152, 4, true);
    SubsoilBand->beforePrint = [this](Band&) {
        // At least one of the two is zero, and both are when the totals are equal. Cut 120 and
        // fill 80 with a site swell of 1.25 give spoil 40, loose 50; cut 80 and fill 120 with an
        // import swell of 1.1 give borrow 40, loose 44.
        const bool cutLarger = fTotalSubCut > fTotalSubFill;
        const double spoil = cutLarger ? fTotalSubCut - fTotalSubFill : 0;
        const double borrow = cutLarger ? 0 : fTotalSubFill - fTotalSubCut;
        SetValue("Spoil", FixedText(spoil, fNumDecVol));
        SetValue("Borrow", FixedText(borrow, fNumDecVol));
        SetValue("SpoilLoose", FixedText(spoil * fSiteSwell, fNumDecVol));
        SetValue("BorrowLoose", FixedText(borrow * fImportSwell, fNumDecVol));
    };

    // Which swell the loose figures use: one factor for every soil, where
    // the Cut and Fill report takes each soil type's own.
    SwellBand = &SummaryBand1->addChild(kLine + 1);
    SwellBand->frame = {true, true, false, true};
    lblSwellNote = AddLabel(*SwellBand, "", 4, 0.1, 170);
    // Must follow the creation of lblSwellNote, whose caption setUseBorings writes.
    setUseBorings(false);

    lblCornerNote = &PageFooterBand1->addLabel({}, {0, 5, Width() * 0.5, 4.5});
}

void TfrmCF_Sub_Rpt::setUseBorings(bool v)
{
    lblSwellNote->setCaption(v ? QStringLiteral("Loose volumes: spoil times the Site Swell, borrow times the Import "
                                                "Swell, for every soil type.")
                               : QStringLiteral("Loose volumes: spoil times the Site Swell, borrow times the Import "
                                                "Swell."));
}

void TfrmCF_Sub_Rpt::setSiteSwellFactor(double v)
{
    fSiteSwell = v;
    ShowSwellFactors();
}

void TfrmCF_Sub_Rpt::setImportSwellFactor(double v)
{
    fImportSwell = v;
    ShowSwellFactors();
}

void TfrmCF_Sub_Rpt::ShowSwellFactors()
{
    // A millimetre project prints lengths without decimals; a factor of
    // 1.25 must not print as 1.
    const int decimals = std::max(fNumDecLen, 2);
    SetValue("SiteSwellFactor", FixedText(fSiteSwell, decimals));
    SetValue("ImportSwellFactor", FixedText(fImportSwell, decimals));
}

void TfrmCF_Sub_Rpt::BeforePrint()
{
    TfrmSquares_Rpt::BeforePrint();
    // Repeated here because the number of length decimals may have changed since the setters ran.
    ShowSwellFactors();
    // Without the reset a second run, such as a print after a preview, would add its rows to the
    // totals of the first.
    fTotalSubCut = 0;
    fTotalSubFill = 0;
    lblCornerNote->setCaption(DimensionNote("Corner", StakeBeforeStrip));
    lblVolumeHeading->setCaption(QText("Subsoil Volume (" + VolumeUnits + ")"));
    lblDimension->setCaption(QText("Dimension (" + LengthUnits + ")"));
    if (gv::Dataset* ds = Dataset())
        for (Control* c : sums_)
            if (const gv::Field* f = ds->findField(c->field))
                c->mask = f->displayFormat();
}

// ---------------------------------------------------------------------------
// Stakes

TfrmSq_Rpt::TfrmSq_Rpt() : TfrmSquares_Rpt(0)
{
    QuickRep1.title = QStringLiteral("Stake Report");
    const double l1 = 0.5, l2 = 0.5 + kLine;
    Band& h = QuickRep1.addBand(BandKind::ColumnHeader, 2 * kLine + 2);
    ColumnHeaderBand1 = &h;
    h.frame = {false, false, true, true};
    h.addLabel(QStringLiteral("Location"), {0, l1, 30, kLine}, Align::Center);
    // The upper headings span pairs of columns: coordinates from 34 to 84 cover X and Y,
    // elevations from 114 to 170 cover Existing and Proposed.
    lblCoordinates = &h.addLabel({}, {34, l1, 50, kLine}, Align::Center);
    h.addLabel(QStringLiteral("Square"), {88, l1, 24, kLine}, Align::Center);
    lblElevations = &h.addLabel({}, {114, l1, 56, kLine}, Align::Center);
    h.addLabel(QStringLiteral("Stake"), {172, l1, 24, kLine}, Align::Right);
    struct Column {
        const char* caption;
        const char* field;
        double left;
        double width;
        Align align;
    };
    // One entry places both the lower heading and the data control, which keeps them aligned; a
    // new column needs a row here and its field in the dataset.
    const Column columns[] = {{"Row", "Row", 0, 14, Align::Right},
                              {"Col", "Col", 15, 14, Align::Right},
                              {"X", "X", 34, 24, Align::Right},
                              {"Y", "Y", 60, 24, Align::Right},
                              {"(NW Corner)", "Location", 88, 24, Align::Center},
                              {"Existing", "Elev_Exist", 114, 27, Align::Right},
                              {"Proposed", "Elev_Prop", 143, 27, Align::Right},
                              {"(- is Cut)", "Stake", 172, 24, Align::Right}};
    Band& d = QuickRep1.addBand(BandKind::Detail, kLine);
    DetailBand1 = &d;
    for (const Column& c : columns) {
        h.addLabel(QString::fromUtf8(c.caption), {c.left, l2, c.width, kLine}, c.align);
        d.addData(c.field, {c.left, 0, c.width, kLine}, c.align);
    }
    fSummaryTop = 1;
    lblStakeNote = &PageFooterBand1->addLabel({}, {0, 5, Width() * 0.5, 4.5});
}

// StakeBeforeStrip and the length unit are read here, so they may be set up to the start of a run.
void TfrmSq_Rpt::BeforePrint()
{
    TfrmSquares_Rpt::BeforePrint();
    lblStakeNote->setCaption(DimensionNote("Stake", StakeBeforeStrip));
    lblCoordinates->setCaption(QText("Coordinate (" + LengthUnits + ")"));
    lblElevations->setCaption(QText("Elevations (" + LengthUnits + ")"));
}
