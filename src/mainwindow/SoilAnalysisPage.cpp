/*
 * Builds the soils page from its form and hands its controls out to the window through accessors;
 * nothing is calculated here. The caller says through showSections whether the sections or the
 * error panel is seen. Three splitters each keep the size of one panel, and resizeEvent caps two
 * of those panels.
 */
#include "SoilAnalysisPage.h"

#include "ui_SoilAnalysisPage.h"

#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QResizeEvent>

TSoilAnalysisPage::TSoilAnalysisPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TSoilAnalysisPage>())
{
    ui->setupUi(this);
    QFont f = ui->pnlSoilsError->font();
    f.setPointSizeF(f.pointSizeF() + 2);
    ui->pnlSoilsError->setFont(f);
    ui->pnlSoilsError->setStyleSheet(QStringLiteral("color: red"));
    // The page opens with the error panel until a caller reports a calculation.
    showSections(false);
    ui->splSoilStrata->setPanel(ui->pnlSoilUpper);
    ui->splSoilStrata->setStretchFactor(0, 1);
    ui->splSoil->setPanel(ui->pnlBoringLog);
    ui->splSoil->setStretchFactor(0, 1);
    ui->splSoil->setStretchFactor(1, 1);
    ui->splStrata->setPanel(ui->pnlBoringId);
    ui->splStrata->setStretchFactor(1, 1);
    // However low the page, the boring's identification leaves the strata
    // grid room for its two-line head and three strata.
    gv::DBGrid* strata = ui->gridStrata;
    // With a frame of 1, a font height of 16 and rows of 24 this gives 2 + 32 + 8 + 72 = 114.
    strata->setMinimumHeight(2 * strata->frameWidth() + 2 * strata->fontMetrics().height() + 8 +
                             3 * strata->verticalHeader()->defaultSectionSize());
    ui->mmBoringNotes->setTabChangesFocus(true);
    ui->gridStrata->setReadOnly(true);
    ui->gridMaterial->setReadOnly(true);
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
TSoilAnalysisPage::~TSoilAnalysisPage() = default;

void TSoilAnalysisPage::showSections(bool calculated)
{
    ui->pnlSoilSections->setVisible(calculated);
    ui->pnlSoilsError->setVisible(!calculated);
}

// Not isVisible, which is also false while the whole page is hidden.
bool TSoilAnalysisPage::sectionsShown() const { return !ui->pnlSoilSections->isHidden(); }

void TSoilAnalysisPage::repaintSections()
{
    ui->pbSoilsHoriz->update();
    ui->pbSoilsVert->update();
}

gv::PaintBox* TSoilAnalysisPage::pbSoilsHoriz() const { return ui->pbSoilsHoriz; }
gv::PaintBox* TSoilAnalysisPage::pbSoilsVert() const { return ui->pbSoilsVert; }
gv::DBNavigator* TSoilAnalysisPage::navSoilsTabBoring() const { return ui->navSoilsTabBoring; }
gv::DBEdit* TSoilAnalysisPage::edBoringId() const { return ui->edBoringId; }
gv::DBMemo* TSoilAnalysisPage::mmBoringNotes() const { return ui->mmBoringNotes; }
gv::DBGrid* TSoilAnalysisPage::gridStrata() const { return ui->gridStrata; }
gv::DBGrid* TSoilAnalysisPage::gridMaterial() const { return ui->gridMaterial; }
TPanelSplitter* TSoilAnalysisPage::splSoilStrata() const { return ui->splSoilStrata; }
TPanelSplitter* TSoilAnalysisPage::splSoil() const { return ui->splSoil; }
TPanelSplitter* TSoilAnalysisPage::splStrata() const { return ui->splStrata; }

void TSoilAnalysisPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The splitters keep some room for the panels they squeeze.
    const auto limit = [](QWidget* panel, int most, bool height) {
        // A page under 200 high or 300 wide gives a negative limit; the previous maximum then
        // stays.
        if (most < 0)
            return;
        height ? panel->setMaximumHeight(most) : panel->setMaximumWidth(most);
    };
    // A page 700 high lets the upper panel grow to 500.
    limit(ui->pnlSoilUpper, event->size().height() - 200, true);
    limit(ui->pnlBoringLog, event->size().width() - 300, false);
}
