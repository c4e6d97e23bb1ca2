/*
 * Builds the 3-D picture page from its generated form and passes the user's radio choices on as
 * signals. Other code reaches the controls through plain accessors. The widgets themselves hold
 * the state: the surface choice and the scale texts are read back from them, with no copy kept in
 * the class.
 */
#include "View3DPage.h"

#include "PageControls.h"
#include "ui_View3DPage.h"

#include "platform/ui/FlowLayout.h"

T3DViewPage::T3DViewPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::T3DViewPage>())
{
    ui->setupUi(this);
    // The controls wrap rather than widen the window.
    ui->lay3DStrip = nullptr;
    gv::FlowLayout::replaceLayoutOf(ui->pnl3D);
    // The order fixes each entry's index, from 0 for None to 6 for Rotate Z Only.
    ui->cbManipulate->addItems({QStringLiteral("None"), QStringLiteral("Rotate"), QStringLiteral("Zoom"),
                                QStringLiteral("Rotate & Zoom"), QStringLiteral("Pan"), QStringLiteral("Rotate X Only"),
                                QStringLiteral("Rotate Z Only")});
    setupRadioGroup(ui->rg3DView, {QStringLiteral("3D"), QStringLiteral("Plan")}, 0, QStringLiteral("View"),
                    [this] { emit viewChoiceChanged(); });
    // The captions must stand in the order of T3DData's values, since dataChoice and setDataChoice
    // cast between the button index and that enum.
    setupRadioGroup(ui->rg3DData, {QStringLiteral("Existing"), QStringLiteral("Proposed"), QStringLiteral("Cut/Fill")},
                    int(T3DData::CutFill), QStringLiteral("Surface"), [this] { emit dataChoiceChanged(); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
T3DViewPage::~T3DViewPage() = default;

T3DData T3DViewPage::dataChoice() const { return T3DData(ui->rg3DData->ItemIndex()); }
void T3DViewPage::setDataChoice(T3DData data) { ui->rg3DData->SetItemIndex(int(data)); }
TQMVRadioGroup* T3DViewPage::rg3DData() const { return ui->rg3DData; }
TQMVRadioGroup* T3DViewPage::rg3DView() const { return ui->rg3DView; }
TQMVPlot3D* T3DViewPage::Plot3DView() const { return ui->Plot3DView; }
TQMVGradFill* T3DViewPage::GradFill1() const { return ui->GradFill1; }
TQMVGradFill* T3DViewPage::GradFill2() const { return ui->GradFill2; }

QToolButton* T3DViewPage::sb3DReset() const { return ui->sb3DReset; }
QToolButton* T3DViewPage::sb3DDisplayOB() const { return ui->sb3DDisplayOB; }
QToolButton* T3DViewPage::sb3DMesh() const { return ui->sb3DMesh; }
QComboBox* T3DViewPage::cbManipulate() const { return ui->cbManipulate; }
TZMagSpinBox* T3DViewPage::neZMag() const { return ui->neZMag; }

void T3DViewPage::setScaleLabels(const QString& low, const QString& centre, const QString& high)
{
    ui->lblMinElevation->setText(low);
    ui->lblCenterElevation->setText(centre);
    ui->lblMaxElevation->setText(high);
}

QString T3DViewPage::minLabel() const { return ui->lblMinElevation->text(); }
QString T3DViewPage::centerLabel() const { return ui->lblCenterElevation->text(); }
QString T3DViewPage::maxLabel() const { return ui->lblMaxElevation->text(); }
