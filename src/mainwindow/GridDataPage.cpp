/*
 * Sets up the grid data page and keeps its choices in the radio groups themselves, so there is no
 * second copy to keep in step. A change is passed on as a signal without a value, and a listener
 * then asks the getters, which read the item index at that moment. The grids, the navigator and
 * the export button are handed out for other code to work with.
 */
#include "GridDataPage.h"

#include "PageControls.h"
#include "ui_GridDataPage.h"

#include "platform/ui/DBNavigator.h"
#include "platform/ui/FlowLayout.h"


TGridDataPage::TGridDataPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TGridDataPage>())
{
    ui->setupUi(this);
    // The buttons wrap onto a second row rather than widen the window.
    ui->layGridButtons = nullptr;
    // The form's pointer to the old layout is cleared above, so nothing may use layGridButtons
    // from here on.
    gv::FlowLayout::replaceLayoutOf(ui->pnlGridButtons);
    setupToggle(ui->rgShowOB, QStringLiteral("Show O.B."), false, [this] { emit showOBChanged(); });
    setupRadioGroup(ui->rgBeforeAfter, {QStringLiteral("Before Strip"), QStringLiteral("After Strip")}, 0,
                    QStringLiteral("Stakes"), [this] { emit beforeAfterChanged(); });
    setupRadioGroup(ui->rgStake_CutFill, {QStringLiteral("Cut/Fill"), QStringLiteral("Stake")}, 0,
                    QStringLiteral("Grid Data"), [this] { emit stakeCutFillChanged(); });
    setupRadioGroup(ui->rgRowCol, {QStringLiteral("Row/Col"), QStringLiteral("Col/Row")}, 0,
                    QStringLiteral("Grid Index Order"), [this] { emit rowColChanged(); });
    using B = gv::DBNavigator::Button;
    // These buttons only move through the records or refresh them; none inserts, edits or deletes.
    ui->navGrid->setVisibleButtons({B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last, B::Refresh});
    ui->gridGrid->hide(); // the nodes show with "Stake" only
}

TGridDataPage::~TGridDataPage() = default;

bool TGridDataPage::beforeStrip() const { return ui->rgBeforeAfter->ItemIndex() == 0; }
// 0 is Row/Col and 1 is Col/Row; setGridIndex() takes the same numbers.
int TGridDataPage::gridIndex() const { return ui->rgRowCol->ItemIndex(); }
void TGridDataPage::setGridIndex(int index) { ui->rgRowCol->SetItemIndex(index); }
bool TGridDataPage::showOB() const { return ui->rgShowOB->ItemIndex() == 0; }
// Down is item 0; -1 leaves no item chosen, which showOB() reads as false.
void TGridDataPage::setShowOB(bool down) { ui->rgShowOB->SetItemIndex(down ? 0 : -1); }
bool TGridDataPage::cutFill() const { return ui->rgStake_CutFill->ItemIndex() == 0; }
TQMVRadioGroup* TGridDataPage::rgBeforeAfter() const { return ui->rgBeforeAfter; }
TQMVRadioGroup* TGridDataPage::rgStake_CutFill() const { return ui->rgStake_CutFill; }
TQMVRadioGroup* TGridDataPage::rgRowCol() const { return ui->rgRowCol; }
TQMVRadioGroup* TGridDataPage::rgShowOB() const { return ui->rgShowOB; }
gv::DBGrid* TGridDataPage::gridGrid() const { return ui->gridGrid; }
gv::DBGrid* TGridDataPage::gridSquare() const { return ui->gridSquare; }
gv::DBNavigator* TGridDataPage::navGrid() const { return ui->navGrid; }
QToolButton* TGridDataPage::sbExport() const { return ui->sbExport; }
