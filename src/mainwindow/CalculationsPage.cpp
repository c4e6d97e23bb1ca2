#include "CalculationsPage.h"

#include "MainMenus.h"
#include "PageControls.h"
#include "ui_CalculationsPage.h"

TCalculationsPage::TCalculationsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TCalculationsPage>())
{
    ui->setupUi(this);
    setupToggle(ui->rgSlopeBoundaries, QStringLiteral("Slope Boundaries"), false, [this] {
        emit slopeBoundariesChanged();
    });
    showSlopeControls(false);
    ui->rlvTotals->setColumnCount(3);
    ui->rlvTotals->setHeaderLabels({QString(), QStringLiteral("    CY"), QStringLiteral("    L CY")});
    for (int f = fcTopsoilWaste; f <= fcSubsoilImportSwell; ++f)
        connect(factorEdit(TFactor(f)), &QLineEdit::textEdited, this, [this] { emit factorEdited(); });
}

TCalculationsPage::~TCalculationsPage() = default;

void TCalculationsPage::bindActions(const TMainMenus& menus)
{
    showAction(ui->btnCalculate, menus.actProjCalculate);
    showAction(ui->btnBalance, menus.actProjBalance);
    showAction(ui->btnUndoBalance, menus.actProjUndoBalance);
}

QLineEdit* TCalculationsPage::factorEdit(TFactor which) const
{
    switch (which) {
    case fcTopsoilWaste: return ui->leTopSoilWasteFactor;
    case fcTopsoilSiteSwell: return ui->leTopsoilSiteSwellFactor;
    case fcTopsoilImportSwell: return ui->leTopsoilImportSwellFactor;
    case fcSubsoilSiteSwell: return ui->leSiteSwellFactor;
    case fcSubsoilImportSwell: return ui->leImportSwellFactor;
    }
    return nullptr;
}

QString TCalculationsPage::factorText(TFactor which) const { return factorEdit(which)->text(); }
void TCalculationsPage::setFactorText(TFactor which, const QString& text) { factorEdit(which)->setText(text); }

bool TCalculationsPage::slopeBoundaries() const { return ui->rgSlopeBoundaries->ItemIndex() == 0; }
void TCalculationsPage::setSlopeBoundaries(bool down) { ui->rgSlopeBoundaries->SetItemIndex(down ? 0 : -1); }

void TCalculationsPage::showSlopeControls(bool sloped)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->lblMatchRise), static_cast<QWidget*>(ui->neMatchRise),
                       static_cast<QWidget*>(ui->lblMatchRun), static_cast<QWidget*>(ui->neMatchRun),
                       static_cast<QWidget*>(ui->lblMatchPitch), static_cast<QWidget*>(ui->neMatchPitch)})
        w->setVisible(sloped);
    ui->lblNotSloped->setVisible(!sloped);
}

QString TCalculationsPage::matchRise() const { return ui->neMatchRise->text(); }
QString TCalculationsPage::matchRun() const { return ui->neMatchRun->text(); }
QString TCalculationsPage::matchPitch() const { return ui->neMatchPitch->text(); }
QTreeWidget* TCalculationsPage::rlvTotals() const { return ui->rlvTotals; }
TQMVRadioGroup* TCalculationsPage::rgSlopeBoundaries() const { return ui->rgSlopeBoundaries; }
