#include "View3DPage.h"

#include "PageControls.h"
#include "ui_View3DPage.h"

#include <QLabel>

T3DViewPage::T3DViewPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::T3DViewPage>())
{
    ui->setupUi(this);
    ui->cbManipulate->addItems({QStringLiteral("None"), QStringLiteral("Rotate"), QStringLiteral("Zoom"),
                                QStringLiteral("Rotate & Zoom"), QStringLiteral("Pan"), QStringLiteral("Rotate X Only"),
                                QStringLiteral("Rotate Z Only")});
    setupRadioGroup(ui->rg3DView, {QStringLiteral("3D"), QStringLiteral("Plan")}, 0, QStringLiteral("View"),
                    [this] { emit viewChoiceChanged(); });
    setupRadioGroup(ui->rg3DData, {QStringLiteral("Existing"), QStringLiteral("Proposed"), QStringLiteral("Cut/Fill")},
                    d3CutFill, QStringLiteral("Surface"), [this] { emit dataChoiceChanged(); });
    ui->GradFill1->setAutoFillBackground(true);
    ui->GradFill2->setAutoFillBackground(true);
    // Until a plot is set: a plain white surface.
    auto* blank = new QLabel;
    blank->setAutoFillBackground(true);
    blank->setStyleSheet(QStringLiteral("background: white"));
    setPlot(blank);
}

T3DViewPage::~T3DViewPage() = default;

T3DData T3DViewPage::dataChoice() const { return T3DData(ui->rg3DData->ItemIndex()); }
void T3DViewPage::setDataChoice(T3DData data) { ui->rg3DData->SetItemIndex(data); }
TQMVRadioGroup* T3DViewPage::rg3DData() const { return ui->rg3DData; }
TQMVRadioGroup* T3DViewPage::rg3DView() const { return ui->rg3DView; }
QWidget* T3DViewPage::plotPanel() const { return ui->pnlPlot; }
QWidget* T3DViewPage::gradFill1() const { return ui->GradFill1; }
QWidget* T3DViewPage::gradFill2() const { return ui->GradFill2; }

void T3DViewPage::setPlot(QWidget* plot)
{
    delete fPlot;
    fPlot = plot;
    fPlot->setObjectName(QStringLiteral("Plot3DView"));
    ui->pnlPlot->layout()->addWidget(fPlot);
}
