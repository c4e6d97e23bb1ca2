/*
 * Prints the cut volume of each soil type, as cut and as loose volume, with totals and four lines
 * of project figures below. The detail band works out the loose volume and adds it to a running
 * total, which the summary band prints after the last record. BeforePrint clears that total and
 * sets units and number masks, so the dataset and unit texts must be in place before a run. The
 * project figures are not calculated here: callers hand them in as text through SetTotal.
 */
#include "SoilTypeReports.h"

#include "SquareReports.h"

#include "platform/core/NumberFormat.h"

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

// Band heights and line positions are built from this height, so header, details and summary move
// together.
constexpr double kLine = kReportLine;
// Columns: soil type, cut, swell factor, loose cut, topsoil, fill.
constexpr double kCut = 64, kSwell = 98, kLoose = 124, kTopsoil = 160, kFill = 180;

} // namespace

TfrmCutBySoilType_Rpt::TfrmCutBySoilType_Rpt()
{
    QuickRep1.title = QStringLiteral("Cut by Soil Type");
    const double l1 = 0.5, l2 = 0.5 + kLine;
    Band& h = QuickRep1.addBand(BandKind::ColumnHeader, 2 * kLine + 2);
    ColumnHeaderBand1 = &h;
    h.frame = {false, false, true, true};
    h.addLabel(QStringLiteral("Soil Type"), {0, l2, 60, kLine});
    h.addLabel(QStringLiteral("Cut Volume"), {kCut, l1, 28, kLine}, Align::Right);
    lblVolumeUnits = &h.addLabel({}, {kCut, l2, 28, kLine}, Align::Right);
    // Starts 4 left of its column but ends at 120, as the figures below do, so the right-aligned
    // texts line up.
    h.addLabel(QStringLiteral("Swell Factor"), {kSwell - 4, l2, 26, kLine}, Align::Right);
    lblLooseUnits = &h.addLabel({}, {kLoose, l2, 28, kLine}, Align::Right);
    h.addLabel(QStringLiteral("Topsoil"), {kTopsoil - 6, l2, 16, kLine}, Align::Center);
    h.addLabel(QStringLiteral("Fill"), {kFill - 6, l2, 16, kLine}, Align::Center);

    Band& d = QuickRep1.addBand(BandKind::Detail, kLine);
    DetailBand1 = &d;
    d.addData("Description", {0, 0, 62, kLine});
    lblCut = &d.addData("Cut", {kCut, 0, 28, kLine}, Align::Right);
    lblSwell = &d.addData("SwellFactor", {kSwell, 0, 22, kLine}, Align::Right);
    lblLoose = &d.addLabel({}, {kLoose, 0, 28, kLine}, Align::Right);
    d.addCheckBox("Topsoil", {kTopsoil, 0.6, 3.2, 3.2});
    d.addCheckBox("Usable", {kFill, 0.6, 3.2, 3.2});
    d.beforePrint = [this](Band&) {
        gv::Dataset* ds = Dataset();
        if (!ds)
            return;
        // A cut of 1000 with a swell factor of 1.25 gives 1250 loose. This is no field of the
        // dataset, so it is summed here instead of by addSum, and the total is right only if this
        // handler runs once per record.
        const double loose = ds->fieldByName("Cut").asFloat() * ds->fieldByName("SwellFactor").asFloat();
        fLooseTotal += loose;
        lblLoose->mask = CutMask();
        lblLoose->setNumber(loose, QText(gv::formatFloatMask(loose, lblLoose->mask)));
    };

    // The totals, then the project's cut figures, bank and loose.
    SummaryBand1->frame.top = true;
    SummaryBand1->addLabel(QStringLiteral("Total"), {0, 0.5, 40, kLine});
    lblTotalCut = &SummaryBand1->addSum("Cut", {kCut, 0.5, 28, kLine});
    lblTotalLoose = &SummaryBand1->addLabel({}, {kLoose, 0.5, 28, kLine}, Align::Right);
    const char* lines[] = {"Topsoil Strip", "Subsoil Cut", "Available for Fill", "Spoil (Export)"};
    for (int i = 0; i < 4; ++i) {
        // The 1.5 leaves half a blank line below the totals.
        const double top = 0.5 + (i + 1.5) * kLine;
        Control& caption = SummaryBand1->addLabel(QString::fromUtf8(lines[i]), {0, top, 60, kLine});
        // Kept because setTopsoilSiteSwell rewrites this caption.
        if (i == 0)
            lblTopsoilStrip = &caption;
        // Cut first, then loose, for each line; SetTotal's index depends on this order.
        totals_.push_back(&SummaryBand1->addLabel({}, {kCut, top, 28, kLine}, Align::Right));
        totals_.push_back(&SummaryBand1->addLabel({}, {kLoose, top, 28, kLine}, Align::Right));
    }
    fSummaryTop = 0.5 + 6 * kLine + 2;
    // Filled in here because the sum is complete only after the last detail.
    SummaryBand1->beforePrint = [this](Band&) {
        lblTotalLoose->mask = CutMask();
        lblTotalLoose->setNumber(fLooseTotal, QText(gv::formatFloatMask(fLooseTotal, lblTotalLoose->mask)));
    };
}

void TfrmCutBySoilType_Rpt::SetTotal(int line, bool loose, const std::string& text)
{
    SetNumberText(*totals_[static_cast<std::size_t>(line * 2 + (loose ? 1 : 0))], text);
}

void TfrmCutBySoilType_Rpt::setTopsoilSiteSwell(double swell)
{
    lblTopsoilStrip->setCaption(QText("Topsoil Strip (Site Swell " + gv::formatFloatGeneral(swell) + ")"));
}

// Loose figures share the Cut field's format; two decimals serve when there is no dataset, field
// or format.
std::string TfrmCutBySoilType_Rpt::CutMask() const
{
    const gv::Field* f = Dataset() ? Dataset()->findField("Cut") : nullptr;
    return f && !f->displayFormat().empty() ? f->displayFormat() : std::string("0.00");
}

void TfrmCutBySoilType_Rpt::BeforePrint()
{
    TfrmBase_Rpt::BeforePrint();
    // Without this a second preview or print would add to the first run's total.
    fLooseTotal = 0;
    lblVolumeUnits->setCaption(QText("(" + VolumeUnits + ")"));
    // Units of "CY" print as "(CY)" over the cut and "(LCY)" over the loose volume.
    lblLooseUnits->setCaption(QText("(L" + VolumeUnits + ")"));
    lblCut->mask = CutMask();
    lblTotalCut->mask = CutMask();
    const gv::Field* swell = Dataset() ? Dataset()->findField("SwellFactor") : nullptr;
    lblSwell->mask = swell ? swell->displayFormat() : std::string();
}
