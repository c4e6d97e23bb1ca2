#include "TakeoffPage.h"

#include "PageControls.h"
#include "ui_TakeoffPage.h"


TTakeoffPage::TTakeoffPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TTakeoffPage>())
{
    ui->setupUi(this);
    ui->cmbTakeoff->addItems({QStringLiteral("Project Boundary"), QStringLiteral("Topsoil Strip"),
                              QStringLiteral("Topsoil Respread"), QStringLiteral("Contour Line"),
                              QStringLiteral("Point Elevation"), QStringLiteral("Area Elevation"),
                              QStringLiteral("Trench"), QStringLiteral("Design Line"), QStringLiteral("Boring Log"),
                              QStringLiteral("Length Measurement"), QStringLiteral("Review")});
    ui->cmbTakeoff->setCurrentIndex(-1);
    const auto changed = [this] { emit displayChoiceChanged(); };
    setupRadioGroup(ui->rgView, {QStringLiteral("Takeoff"), QStringLiteral("Both")}, 0, QStringLiteral("Display"), changed);
    setupRadioGroup(ui->rgProposed, {QStringLiteral("Existing"), QStringLiteral("Proposed")}, 0,
                    QStringLiteral("Existing or Proposed"), changed);
    setupRadioGroup(ui->rgIncludeExclude, {QStringLiteral("Include"), QStringLiteral("Exclude")}, 0,
                    QStringLiteral("Include or Exclude"), changed);

    setPlanView(new QWidget);
    fProperties = new QFrame;
    fProperties->setObjectName(QStringLiteral("pnlProperties"));
    fProperties->setMinimumWidth(210);
    ui->splProperties->addWidget(fProperties);
    ui->splProperties->setStretchFactor(0, 1);
}

TTakeoffPage::~TTakeoffPage() = default;

QComboBox* TTakeoffPage::cmbTakeoff() const { return ui->cmbTakeoff; }
TQMVRadioGroup* TTakeoffPage::rgView() const { return ui->rgView; }
TQMVRadioGroup* TTakeoffPage::rgProposed() const { return ui->rgProposed; }
TQMVRadioGroup* TTakeoffPage::rgIncludeExclude() const { return ui->rgIncludeExclude; }

void TTakeoffPage::setPlanView(QWidget* view)
{
    delete fPlanView;
    fPlanView = view;
    fPlanView->setObjectName(QStringLiteral("pnlPlan"));
    ui->splProperties->insertWidget(0, fPlanView);
    // the plan takes the room the properties panel leaves
    ui->splProperties->setStretchFactor(0, 1);
}
