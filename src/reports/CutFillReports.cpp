/*
 * Prints cut and fill volumes, either square by square with a summary box or as the box alone. The
 * common constructor builds the box as child bands of the summary band and enters its figures by
 * name; the caller then hands over finished texts through setters that use the same names. Parts
 * that do not apply are closed by giving their band a height of 0. Call setUseBorings before
 * setSiteSwellFactor and setSiteBalance, because both decide by that flag what to show.
 * BeforePrint adds units and formats at the end.
 */
#include "CutFillReports.h"

#include "platform/core/NumberFormat.h"

#include <cmath>

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

constexpr double kLine = kReportLine;

} // namespace

// ---------------------------------------------------------------------------
// The summary box

TfrmCF_Rpt_Common::TfrmCF_Rpt_Common(bool totalsLine) : TfrmSquares_Rpt(totalsLine ? 3 : 2)
{
    auto label = [this](Band& b, const char* text, double x, double line, double width = 34) {
        return AddLabel(b, text, x, line, width);
    };
    // The name is the key under which a setter later finds the figure, so it has to match the text
    // passed to SetValue exactly. A misspelt one still compiles.
    auto value = [this](Band& b, const std::string& name, double x, double line, double width = 26) {
        return AddValue(b, name, x, line, width);
    };
    auto volume = [this](Band& b, const std::string& name, double x, double line, bool loose) {
        AddVolume(b, name, x, line, loose);
    };
    auto heading = [this](Band& b, const char* text) { return AddHeading(b, text); };
    // Columns of the box: factors, middle volumes, right volumes.
    const double lx = 4, lv = 30, mx = 52, mv = 80, rx = 122, rv = 152;

    TopsoilBand = &SummaryBand1->addChild(7 * kLine + 2);
    TopsoilBand->frame = {true, true, false, true};
    heading(*TopsoilBand, "Topsoil:");
    label(*TopsoilBand, "Waste %:", lx, 1, 26);
    value(*TopsoilBand, "TopsoilWasteFactor", lv, 1, 16);
    label(*TopsoilBand, "Site Swell:", lx, 2, 26);
    value(*TopsoilBand, "TopsoilSiteSwell", lv, 2, 16);
    label(*TopsoilBand, "Import Swell:", lx, 3, 26);
    value(*TopsoilBand, "TopsoilImportSwell", lv, 3, 16);
    label(*TopsoilBand, "Strip:", mx, 1);
    volume(*TopsoilBand, "TopsoilStrip", mv, 1, false);
    label(*TopsoilBand, "Waste:", mx, 2);
    volume(*TopsoilBand, "TopsoilWaste", mv, 2, false);
    label(*TopsoilBand, "After Waste:", mx, 3);
    volume(*TopsoilBand, "TopsoilBank", mv, 3, false);
    // The loose figure stands one line below its bank figure and has no caption of its own, so the
    // two must stay together. The other loose volumes follow the same pattern.
    volume(*TopsoilBand, "TopsoilBankLoose", mv, 4, true);
    label(*TopsoilBand, "Excess(Export):", mx, 5);
    volume(*TopsoilBand, "TopsoilExcess", mv, 5, false);
    volume(*TopsoilBand, "TopsoilExcessLoose", mv, 6, true);
    label(*TopsoilBand, "Respread:", rx, 1);
    volume(*TopsoilBand, "TopsoilRespread", rv, 1, false);
    label(*TopsoilBand, "Required(Import):", rx, 2);
    volume(*TopsoilBand, "TopsoilRequired", rv, 2, false);
    volume(*TopsoilBand, "TopsoilRequiredLoose", rv, 3, true);

    SubsoilBand = &SummaryBand1->addChild(7 * kLine + 2);
    SubsoilBand->frame = {true, true, false, false};
    heading(*SubsoilBand, "Subsoil:");
    label(*SubsoilBand, "Site Swell:", lx, 1, 26);
    // Kept in a pointer because this field does not always show a number: with borings it holds an
    // asterisk.
    lblSiteSwell = value(*SubsoilBand, "SiteSwellFactor", lv, 1, 16);
    label(*SubsoilBand, "Import Swell:", lx, 2, 26);
    value(*SubsoilBand, "ImportSwellFactor", lv, 2, 16);
    label(*SubsoilBand, "Subsoil Cut:", mx, 1);
    volume(*SubsoilBand, "SubCut", mv, 1, false);
    volume(*SubsoilBand, "SubCutLoose", mv, 2, true);
    label(*SubsoilBand, "For Fill:", mx, 3);
    volume(*SubsoilBand, "SubsoilCutForFill", mv, 3, false);
    volume(*SubsoilBand, "SubsoilCutForFillLoose", mv, 4, true);
    label(*SubsoilBand, "Spoil(Export):", mx, 5);
    volume(*SubsoilBand, "SubsoilSpoil", mv, 5, false);
    volume(*SubsoilBand, "SubsoilSpoilLoose", mv, 6, true);
    label(*SubsoilBand, "Subsoil Fill:", rx, 1);
    volume(*SubsoilBand, "SubFill", rv, 1, false);
    volume(*SubsoilBand, "SubFillLoose", rv, 2, true);
    label(*SubsoilBand, "From Cut:", rx, 3);
    // The same names as under For Fill. Soil cut on the site and used as fill belongs to both
    // sides, so it is listed in the cut column and again in the fill column.
    volume(*SubsoilBand, "SubsoilCutForFill", rv, 3, false);
    volume(*SubsoilBand, "SubsoilCutForFillLoose", rv, 4, true);
    label(*SubsoilBand, "Borrow(Import):", rx, 5);
    volume(*SubsoilBand, "SubsoilBorrow", rv, 5, false);
    volume(*SubsoilBand, "SubsoilBorrowLoose", rv, 6, true);

    // Which swell the loose subsoil figures above use: the Subsoil report
    // prints its own with one factor for every soil.
    SwellBand = &SummaryBand1->addChild(kLine + 1);
    SwellBand->frame = {true, true, false, true};
    lblSwellNote = label(*SwellBand, "", lx, 0.1, 170);
    // The wording for a single site swell stands until setUseBorings chooses.
    lblSwellNote->setCaption(SwellNote(false));

    // Starts closed and takes no room until setSiteBalance opens it.
    SiteBalanceBand = &SummaryBand1->addChild(0);
    SiteBalanceBand->frame = {true, true, false, true};
    label(*SiteBalanceBand, "Site Balance:", lx, 0.3, 26);
    // The wording runs from 30 to 102, where the number begins. The number ends at 126 and its
    // unit follows at 127.
    lblBalanceWording = &SiteBalanceBand->addLabel({}, {30, 1 + 0.3 * kLine, 72, kLine});
    lblBalance = value(*SiteBalanceBand, "SiteBalance", 102, 0.3, 24);
    lblBalanceUnits = &SiteBalanceBand->addLabel({}, {127, 1 + 0.3 * kLine, 10, kLine});

    // Explains the asterisk in the Site Swell field and is opened only together with it.
    NoteBand = &SummaryBand1->addChild(0);
    NoteBand->frame = {true, true, false, true};
    label(*NoteBand, "* See Cut by Soil Type report for subsoil swell factors.", lx, 0.1, 150);
}


// Makes a setter whose name is also its key: SubCut gives setSubCut, which calls
// SetValue("SubCut", v). The names listed below must therefore equal those used in the
// constructor. SiteSwellFactor and SiteBalance are absent because their setters depend on the
// borings flag and are written out further down.
#define GV_VALUE_SETTER(Name) \
    void TfrmCF_Rpt_Common::set##Name(const std::string& v) { SetValue(#Name, v); }
GV_VALUE_SETTER(TopsoilWasteFactor)
GV_VALUE_SETTER(TopsoilSiteSwell)
GV_VALUE_SETTER(TopsoilImportSwell)
GV_VALUE_SETTER(TopsoilStrip)
GV_VALUE_SETTER(TopsoilWaste)
GV_VALUE_SETTER(TopsoilBank)
GV_VALUE_SETTER(TopsoilBankLoose)
GV_VALUE_SETTER(TopsoilExcess)
GV_VALUE_SETTER(TopsoilExcessLoose)
GV_VALUE_SETTER(TopsoilRespread)
GV_VALUE_SETTER(TopsoilRequired)
GV_VALUE_SETTER(TopsoilRequiredLoose)
GV_VALUE_SETTER(ImportSwellFactor)
GV_VALUE_SETTER(SubCut)
GV_VALUE_SETTER(SubCutLoose)
GV_VALUE_SETTER(SubFill)
GV_VALUE_SETTER(SubFillLoose)
GV_VALUE_SETTER(SubsoilCutForFill)
GV_VALUE_SETTER(SubsoilCutForFillLoose)
GV_VALUE_SETTER(SubsoilSpoil)
GV_VALUE_SETTER(SubsoilSpoilLoose)
GV_VALUE_SETTER(SubsoilBorrow)
GV_VALUE_SETTER(SubsoilBorrowLoose)
#undef GV_VALUE_SETTER

QString TfrmCF_Rpt_Common::SwellNote(bool borings)
{
    return borings ? QStringLiteral("Loose subsoil volumes use the swell factor of each soil type; borrow uses the "
                                    "Import Swell.")
                   : QStringLiteral("Loose subsoil volumes use the Site Swell; borrow uses the Import Swell.");
}

// With borings each soil has its own swell, so the single factor gives way to an asterisk and the
// footnote opens. Switching back closes the footnote and the balance but does not bring the number
// back; setSiteSwellFactor and setSiteBalance have to be called afterwards.
void TfrmCF_Rpt_Common::setUseBorings(bool v)
{
    fUseBorings = v;
    lblSwellNote->setCaption(SwellNote(v));
    if (v) {
        lblSiteSwell->setCaption(QStringLiteral("*"));
        NoteBand->height = 6;
    } else {
        NoteBand->height = 0;
        SiteBalanceBand->height = 0;
    }
}

// With borings the value passed in is dropped and the asterisk stays, so a caller can pass the
// factor in either case.
void TfrmCF_Rpt_Common::setSiteSwellFactor(const std::string& v)
{
    if (fUseBorings) {
        lblSiteSwell->setCaption(QStringLiteral("*"));
        NoteBand->height = 6;
    } else {
        SetNumberText(*lblSiteSwell, v);
        NoteBand->height = 0;
    }
}

// This text fills the space between the "Site Balance:" caption and the number.
void TfrmCF_Rpt_Common::setSiteBalanceAdjustment(const std::string& v) { lblBalanceWording->setCaption(QText(v)); }

// Opens the balance line, or closes it when borings are used. The number is stored either way, but
// in a closed band it does not appear.
void TfrmCF_Rpt_Common::setSiteBalance(const std::string& v)
{
    if (fUseBorings) {
        SiteBalanceBand->height = 0;
    } else {
        SiteBalanceBand->height = 2 * kLine;
        SiteBalanceBand->frame.left = SiteBalanceBand->frame.right = true;
    }
    SetNumberText(*lblBalance, v);
}

// Closing the parent band is enough, so the topsoil setters may still be called. Nothing here
// opens it again.
void TfrmCF_Rpt_Common::DisableTopsoil() { TopsoilBand->height = 0; }

void TfrmCF_Rpt_Common::BeforePrint()
{
    TfrmSquares_Rpt::BeforePrint();
    // The balance is a length, not a volume, so it takes the length unit.
    lblBalanceUnits->setCaption(QText(LengthUnits));
}

// ---------------------------------------------------------------------------
// Cut and fill by square

namespace {

// One entry places a column in the headings, the detail line and the totals alike, which keeps the
// three aligned.
struct Column {
    const char* field;
    double left;
    double width;
};
// The order matters: the heading texts are matched to these entries by index. Each two neighbours
// form a group, and a group spans 40, for example 36 to 76 for Vol_Cut and Vol_Fill.
constexpr Column kVolumeColumns[] = {{"Vol_Cut", 36, 20},       {"Vol_Fill", 56, 20},   {"Topsoil_Strip", 78, 20},
                                     {"Topsoil_Respread", 98, 20}, {"Vol_Cut_2", 120, 20}, {"Vol_Fill_2", 140, 20}};

} // namespace

TfrmCF_SQ_Rpt::TfrmCF_SQ_Rpt() : TfrmCF_Rpt_Common(false)
{
    QuickRep1.title = QStringLiteral("Cut and Fill Report");
    const double w = Width();
    ColumnHeaderBand1 = &QuickRep1.addBand(BandKind::ColumnHeader, 2 * kLine + 2);
    ColumnHeaderBand1->frame = {false, false, true, true};
    Band& h = *ColumnHeaderBand1;
    const double l1 = 0.5, l2 = 0.5 + kLine;
    h.addLabel(QStringLiteral("NW Cor."), {14, l1, 20, kLine}, Align::Right);
    // Group headings over each pair of columns. These left edges repeat those of the first, third
    // and fifth entries in kVolumeColumns and must move with them.
    for (double left : {36.0, 78.0, 120.0})
        columnUnits_.push_back(&h.addLabel({}, {left, l1, 40, kLine}, Align::Center));
    lblDimension = &h.addLabel({}, {162, l1, w - 162, kLine}, Align::Center);
    h.addLabel(QStringLiteral("Loc."), {0, l2, 14, kLine});
    h.addLabel(QStringLiteral("(- is Cut)"), {14, l2, 20, kLine}, Align::Right);
    // One name for each entry of kVolumeColumns, in the same order. The loop below counts to 6, so
    // a new column needs a change in all three places.
    const char* names[] = {"Cut", "Fill", "Strip", "Respread", "Cut", "Fill"};
    for (std::size_t i = 0; i < 6; ++i)
        h.addLabel(QString::fromUtf8(names[i]), {kVolumeColumns[i].left, l2, kVolumeColumns[i].width, kLine},
                   Align::Right);
    h.addLabel(QStringLiteral("Height"), {162, l2, 16, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Width"), {179, l2, w - 179, kLine}, Align::Right);

    DetailBand1 = &QuickRep1.addBand(BandKind::Detail, kLine);
    Band& d = *DetailBand1;
    d.addData("Location", {0, 0, 14, kLine});
    d.addData("Stake_NW", {14, 0, 20, kLine}, Align::Right);
    for (const Column& c : kVolumeColumns)
        d.addData(c.field, {c.left, 0, c.width, kLine}, Align::Right);
    lblHeight = &d.addLabel({}, {162, 0, 16, kLine}, Align::Right);
    lblWidth = &d.addLabel({}, {179, 0, w - 179, kLine}, Align::Right);
    // Height and width are plain labels, so they have to be filled afresh for each square.
    d.beforePrint = [this](Band&) { PrintDimensions(lblHeight, lblWidth); };

    SummaryBand1->frame.top = true;
    SummaryBand1->addLabel(QStringLiteral("Total"), {0, 0.5, 14, kLine});
    // The field name is kept beside each sum, because BeforePrint chooses the format by it.
    for (const Column& c : kVolumeColumns)
        totals_.emplace_back(&SummaryBand1->addSum(c.field, {c.left, 0.5, c.width, kLine}), c.field);
    lblSummary = &SummaryBand1->addLabel(QStringLiteral("Summary"), {0, 0.5 + kLine + 1.5, w, kLine + 1}, Align::Center);
    // A fresh style rather than a copy of the report font, so its font family is still to be set;
    // BeforePrint does that.
    lblSummary->style = gv::report::TextStyle{};
    lblSummary->style->bold = true;
    lblSummary->style->pointSize = 12;
    // The title starts at kLine + 2 and is kLine + 1 high, so it ends at 2 * kLine + 3. The box
    // begins 1.5 below that.
    fSummaryTop = 0.5 + 2 * kLine + 4;

    lblCornerNote = &PageFooterBand1->addLabel({}, {0, 5, w * 0.5, 4.5});
}

void TfrmCF_SQ_Rpt::BeforePrint()
{
    lblCornerNote->setCaption(DimensionNote("Corner", StakeBeforeStrip));
    TfrmCF_Rpt_Common::BeforePrint();
    lblSummary->style->family = QuickRep1.font.family;
    // In the order in which the constructor added the group headings: columns 36, 78 and 120.
    const char* headings[] = {"Volume", "Topsoil", "Subsoil"};
    for (std::size_t i = 0; i < columnUnits_.size(); ++i)
        columnUnits_[i]->setCaption(QText(std::string(headings[i]) + " (" + VolumeUnits + ")"));
    lblDimension->setCaption(QText("Dimension (" + LengthUnits + ")"));
    // Totals take the display formats of the stored columns.
    if (gv::Dataset* ds = Dataset()) {
        auto format = [ds](const char* name) {
            const gv::Field* f = ds->findField(name);
            return f ? f->displayFormat() : std::string();
        };
        // Vol_Cut and Vol_Fill borrow the formats of Vol_Cut_2 and Vol_Fill_2, so total and
        // subsoil volumes look alike. The topsoil sums use the format of their own field. A field
        // that is not found leaves the mask empty.
        for (auto& [control, field] : totals_) {
            if (field == "Vol_Cut" || field == "Vol_Cut_2")
                control->mask = format("Vol_Cut_2");
            else if (field == "Vol_Fill" || field == "Vol_Fill_2")
                control->mask = format("Vol_Fill_2");
            else
                control->mask = format(field.c_str());
        }
    }
}

// ---------------------------------------------------------------------------
// The summary alone

TfrmCF_Sum_Rpt::TfrmCF_Sum_Rpt() : TfrmCF_Rpt_Common(true)
{
    QuickRep1.title = QStringLiteral("Cut and Fill Summary");
    // Nothing stands above the box in this report, neither column totals nor a title, so it starts
    // at the very top.
    fSummaryTop = 0;
    // The third line of the project band. This report passes true to the common constructor, which
    // hands 3 instead of 2 to its base.
    const double line = 1 + 2 * kLine;
    ProjectBand->addLabel(QStringLiteral("Total Cut:"), {4, line, 30, kLine});
    Control& cut = ProjectBand->addLabel({}, {34, line, 30, kLine}, Align::Right);
    // Entered by hand under the key that setTotalCut uses, since this label sits in the project
    // band and not in the box. Its unit label goes into the shared list of volume units.
    values_.emplace_back("TotalCut", &cut);
    volumeUnitLabels_.push_back(&ProjectBand->addLabel({}, {65, line, 12, kLine}));
    ProjectBand->addLabel(QStringLiteral("Total Fill:"), {122, line, 30, kLine});
    Control& fill = ProjectBand->addLabel({}, {152, line, 26, kLine}, Align::Right);
    values_.emplace_back("TotalFill", &fill);
    volumeUnitLabels_.push_back(&ProjectBand->addLabel({}, {179, line, 11, kLine}));
    // A line under the topsoil band.
    TopsoilBand->frame.bottom = true;
}

// The key must match the one entered in the constructor above.
void TfrmCF_Sum_Rpt::setTotalCut(const std::string& v) { SetValue("TotalCut", v); }
void TfrmCF_Sum_Rpt::setTotalFill(const std::string& v) { SetValue("TotalFill", v); }
