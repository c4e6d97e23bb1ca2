#include "OverviewPage.h"

#include "MainMenus.h"
#include "PageControls.h"
#include "ui_OverviewPage.h"

TOverviewPage::TOverviewPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TOverviewPage>())
{
    ui->setupUi(this);
}

TOverviewPage::~TOverviewPage() = default;

void TOverviewPage::bindActions(const TMainMenus& menus)
{
    showAction(ui->btnProjScale, menus.actProjScale);
    showAction(ui->btnProjPosDwg, menus.actProjPosDwg);
    showAction(ui->btnProjAlign, menus.actProjAlign);
    showAction(ui->btnProjBoringSetup, menus.actProjBoringSetup);
}
