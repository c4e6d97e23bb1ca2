#include "SoilAnalysisPage.h"

#include "ui_SoilAnalysisPage.h"

TSoilAnalysisPage::TSoilAnalysisPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSoilAnalysisPage>())
{
    ui->setupUi(this);
    QFont f = ui->pnlSoilsError->font();
    f.setPointSizeF(f.pointSizeF() + 2);
    ui->pnlSoilsError->setFont(f);
    ui->pnlSoilsError->setStyleSheet(QStringLiteral("color: red"));
    showSections(false);
}

TSoilAnalysisPage::~TSoilAnalysisPage() = default;

void TSoilAnalysisPage::showSections(bool calculated)
{
    ui->pnlSoilSections->setVisible(calculated);
    ui->pnlSoilsError->setVisible(!calculated);
}

bool TSoilAnalysisPage::sectionsShown() const { return !ui->pnlSoilSections->isHidden(); }

void TSoilAnalysisPage::repaintSections()
{
    ui->pbSoilsHoriz->update();
    ui->pbSoilsVert->update();
}

gv::PaintBox* TSoilAnalysisPage::pbSoilsHoriz() const { return ui->pbSoilsHoriz; }
gv::PaintBox* TSoilAnalysisPage::pbSoilsVert() const { return ui->pbSoilsVert; }
gv::DBNavigator* TSoilAnalysisPage::navSoilsTabBoring() const { return ui->navSoilsTabBoring; }
