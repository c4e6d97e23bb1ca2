// The Calculations page's soil factors, totals list and slope match. The
// figures and the rules are the core's (TEarthworkTotals, TSlopeMatch); this
// unit only shows them and takes the user's edits.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"

#include "dialogs/def_values_dirt.h"
#include "document/CalcRunner.h"

#include "platform/ui/GuardedCall.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using TFactor = TCalculationsPage::TFactor;

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void TfrmEarthBase::ConnectTotals()
{
    // The texts the page shows at connect time become the first good texts, so CheckFactorEdit has
    // something to put back even when the first edit of a factor is refused.
    TCalculationsPage* page = fCalculations;
    for (int f = 0; f < TEarthworkTotals::FactorCount; ++f)
        fGoodFactor[f] = page->factorText(TFactor(f));
    connect(page, &TCalculationsPage::factorEdited, this, [this] { gv::guardedCall([this] { FactorsEdited(); }); });
    // Typing and leaving a field arrive as separate signals: each edit only invalidates the
    // calculation, and the text is judged when the field is left.
    connect(page, &TCalculationsPage::factorExit, this,
            [this](int which) { gv::guardedCall([this, which] { CheckFactorEdit(which); }); });
    connect(page, &TCalculationsPage::copyTotals, this, [this] { gv::guardedCall([this] { CopyTotalsToClipboard(); }); });

    // One handler serves the three slope fields; pitch says which side was edited, so the other
    // side is worked out from it. While fApplyingHeader is set it returns before it touches the
    // header, the calculation or the changed state.
    const auto slopeEdited = [this](bool pitch) {
        if (fApplyingHeader)
            return;
        THeaderInfo& h = *dmDirt->HeaderInfo();
        if (pitch) {
            TSlopeMatch slope{fCalculations->matchRise().toStdString(), fCalculations->matchRun().toStdString(),
                              fCalculations->matchPitch().toStdString()};
            // Rise and run are written back only when PitchChanged returns true. The pitch text is
            // passed back just as it was typed, so the user's own entry is not reworded.
            if (slope.PitchChanged(*dmDirt))
                fCalculations->setMatchTexts(Q(slope.Rise), Q(slope.Run), fCalculations->matchPitch());
        } else {
            // The slope is built from the page's texts, so the new rise and run already count here
            // although the header receives them only on the next lines.
            UpdateSlopePitch();
            h.Match_Rise = fCalculations->matchRise().toStdString();
            h.Match_Run = fCalculations->matchRun().toStdString();
        }
        // Reached for all three fields, also when PitchChanged returned false and the rise and run
        // texts stayed as they were.
        InvalidateCalculation();
        dmDirt->setChanged(true, true);
    };
    connect(page, &TCalculationsPage::matchRiseEdited, this,
            [slopeEdited] { gv::guardedCall([&] { slopeEdited(false); }); });
    connect(page, &TCalculationsPage::matchRunEdited, this,
            [slopeEdited] { gv::guardedCall([&] { slopeEdited(false); }); });
    connect(page, &TCalculationsPage::matchPitchEdited, this,
            [slopeEdited] { gv::guardedCall([&] { slopeEdited(true); }); });
    // The list gets its captions and column widths here, before there are any totals to show.
    ClearTotalsList();
}

// Does not look at the text, which may be half typed; CheckFactorEdit does that when the field is
// left.
void TfrmEarthBase::FactorsEdited()
{
    InvalidateCalculation();
    dmDirt->setChanged(false, true);
}

// Pairs whose index lies outside 0 to FactorCount - 1, or whose text the page already shows, are
// skipped. A false result therefore means that setFactor was not called at all.
bool TfrmEarthBase::SetFactorTexts(const std::vector<std::pair<int, QString>>& texts)
{
    bool changed = false;
    for (const auto& [which, text] : texts) {
        if (which < 0 || which >= TEarthworkTotals::FactorCount || fCalculations->factorText(TFactor(which)) == text)
            continue;
        setFactor(which, text.toStdString());
        changed = true;
    }
    return changed;
}

namespace {

// Pairs each default text with its factor's index, so that a caller can drop some of the pairs
// before it hands the rest to SetFactorTexts.
std::vector<std::pair<int, QString>> DefaultFactors(const TQMVDefaultValues_Dirt& d)
{
    return {{TFactor::fcTopsoilWaste, d.TopsoilWaste},
            {TFactor::fcTopsoilSiteSwell, d.TopsoilSiteSwell},
            {TFactor::fcTopsoilImportSwell, d.TopsoilImportSwell},
            {TFactor::fcSubsoilSiteSwell, d.SubsoilSiteSwell},
            {TFactor::fcSubsoilImportSwell, d.SubsoilImportSwell}};
}

} // namespace

bool TfrmEarthBase::ShowDefaultSoilFactors()
{
    return SetFactorTexts(DefaultFactors(*fDefaultValues));
}

// Applies the defaults only of those factors whose bit is set in fDefaultFactorDue, the bit number
// being the factor's index. With only the bit of fcSubsoilSiteSwell set, four of the five pairs
// are erased and the other factors keep their texts.
void TfrmEarthBase::ShowDueDefaultFactors()
{
    std::vector<std::pair<int, QString>> texts = DefaultFactors(*fDefaultValues);
    std::erase_if(texts, [this](const auto& t) { return !fDefaultFactorDue.test(static_cast<std::size_t>(t.first)); });
    // The bits are cleared after the filter has read them and before the factors are set, so a
    // default that was due is applied once and a second call finds nothing to do.
    fDefaultFactorDue.reset();
    SetFactorTexts(texts);
}

// Judges the text of one factor. A readable text becomes the new good text and gives true; the
// number itself is dropped, as only the text is kept. An unreadable one is replaced by the last
// good text, reported and answered with false, as is an index out of range.
bool TfrmEarthBase::CheckFactorEdit(std::int32_t which)
{
    if (which < 0 || which >= TEarthworkTotals::FactorCount)
        return false;
    QLineEdit* edit = fCalculations->factorEdit(TFactor(which));
    double value = 0.0;
    if (TEarthworkTotals::ReadFactor(edit->text().toStdString(), value)) {
        fGoodFactor[which] = edit->text();
        return true;
    }
    // Put the good text back first: the message box takes the focus away,
    // which must not find the bad text again.
    const bool changed = edit->text() != fGoodFactor[which];
    // The comparison above has to come before this line, since afterwards the field holds the good
    // text and no difference would be found.
    edit->setText(fGoodFactor[which]);
    TEarthworkTotals::RefuseFactor(dmDirt->UI(), TEarthworkTotals::FactorName(which));
    if (changed)
        InvalidateCalculation();
    return false;
}

// The core works from the three texts on the page. When it reports a change, the pitch shown is
// taken from the header's Match_Pitch and not from the local slope.
void TfrmEarthBase::UpdateSlopePitch()
{
    TSlopeMatch slope{fCalculations->matchRise().toStdString(), fCalculations->matchRun().toStdString(),
                      fCalculations->matchPitch().toStdString()};
    if (slope.UpdateSlopePitch(*dmDirt))
        fCalculations->setPitchText(Q(dmDirt->HeaderInfo()->Match_Pitch));
}

// The order matters: the check and the balance need the calculated totals, and ShowTotals adds no
// rows until fHaveTotals is set. An exception from the first two calls leaves fBalance,
// fHaveTotals and the shown list as they were.
void TfrmEarthBase::CalculateTotals()
{
    fTotals.Calculate(*dmDirt);
    headless::CheckQuantities(*dmDirt, fTotals);
    fBalance = fTotals.Balance;
    fHaveTotals = true;
    fCalculations->setTotalsCurrent(true);
    ShowTotals();
}

// Captions depend on the site and on the exponents option, so they are worked out at each call,
// but the header is written only when a caption or the column count differs.
void TfrmEarthBase::ShowTotalsHeader()
{
    QTreeWidget* list = fCalculations->rlvTotals();
    const TTotalsSite site = TEarthworkTotals::SiteOf(*dmDirt, fMenus.mnuOptDimensionsUseExponents->isChecked());
    const QStringList labels{QString(), Q(TEarthworkTotals::BankCaption(site)), Q(TEarthworkTotals::LooseCaption(site))};
    QTreeWidgetItem* header = list->headerItem();
    if (header->text(1) == labels[1] && header->text(2) == labels[2] && list->columnCount() == 3)
        return;
    list->setHeaderLabels(labels);
    list->headerItem()->setTextAlignment(1, Qt::AlignRight);
    list->headerItem()->setTextAlignment(2, Qt::AlignRight);
}

// Uses the fBalance that CalculateTotals stored, so zero gives false without asking the core. The
// site is built with false here, whatever the exponents option says; that option is read only for
// the captions and rows.
bool TfrmEarthBase::BalanceMoves()
{
    // The balance of the totals shown; a site already level to the shown
    // decimals is offered no balance.
    return fBalance != 0 && fTotals.BalanceMoves(TEarthworkTotals::SiteOf(*dmDirt, false));
}

// Empties the list and brings header and columns into their working state. It can be called
// repeatedly, and ShowTotals starts with it each time.
void TfrmEarthBase::ClearTotalsList()
{
    QTreeWidget* list = fCalculations->rlvTotals();
    // Clearing an empty list, or giving a column the resize mode it has,
    // still makes the header fit its columns again one event-loop step
    // later (at every open): only what differs is done.
    if (list->topLevelItemCount() > 0)
        list->clear();
    // Must come before the resize modes: the labels give the list its three columns, and a mode
    // can be set only on a column that exists.
    ShowTotalsHeader();
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // The number columns fit their widest figure; the labels take the rest.
    QHeaderView* header = list->header();
    // Otherwise the last column would take up the spare width instead of fitting its figures.
    header->setStretchLastSection(false);
    const auto resizeMode = [header](int column, QHeaderView::ResizeMode mode) {
        if (header->sectionResizeMode(column) != mode)
            header->setSectionResizeMode(column, mode);
    };
    resizeMode(0, QHeaderView::Stretch);
    resizeMode(1, QHeaderView::ResizeToContents);
    resizeMode(2, QHeaderView::ResizeToContents);
    // The lower limit is the width of seven capital Ms in the list's font, so it follows the font:
    // an M of 10 pixels gives 70. It holds for all the columns, the label column included.
    const int widest = 7 * QFontMetrics(list->font()).horizontalAdvance(QLatin1Char('M'));
    if (header->minimumSectionSize() != widest)
        header->setMinimumSectionSize(widest);
    fCalculations->showTotalsState();
}

// Rebuilds the rows from the stored fTotals without calculating again, so a change of display
// options needs only this call.
void TfrmEarthBase::ShowTotals()
{
    ClearTotalsList();
    // A project not yet calculated has no totals to show in new decimals.
    if (!fHaveTotals)
        return;
    QTreeWidget* list = fCalculations->rlvTotals();
    const TTotalsSite site = TEarthworkTotals::SiteOf(*dmDirt, fMenus.mnuOptDimensionsUseExponents->isChecked());
    for (const TTotalsRow& row : fTotals.Rows(site)) {
        // Giving the list as parent appends the item and makes the list its owner; the next
        // clear() deletes it.
        auto* item = new QTreeWidgetItem(list, {Q(row.Label), Q(row.Bank), Q(row.Loose)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Called a second time because the call in ClearTotalsList came while the list was still
    // empty.
    fCalculations->showTotalsState();
}

// Reads the list as it is shown, one line for each row with tabs between the three columns, so it
// pastes into a spreadsheet as cells. A row of A, 10 and 12 becomes A, tab, 10, tab, 12, newline.
// The column captions are left out, and an empty list gives an empty text.
QString TfrmEarthBase::TotalsText() const
{
    const QTreeWidget* list = fCalculations->rlvTotals();
    QString text;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        text += item->text(0) + QLatin1Char('\t') + item->text(1) + QLatin1Char('\t') + item->text(2) +
                QLatin1Char('\n');
    }
    return text;
}

void TfrmEarthBase::CopyTotalsToClipboard() { QApplication::clipboard()->setText(TotalsText()); }
