// Options > User Defined Fields > Setup: the captions and use of the
// overview's eight fields through the setup dialog.

#include "frmEarth_Base.h"

#include "OverviewPage.h"

#include "dialogs/dlgUDF.h"

#include <QAction>
#include <QLabel>

void TfrmEarthBase::ConnectUDF()
{
    fMenus.commands->bind(fMenus.mnuOptUDFSetup, [this] {
        RunGuarded([this] { UDFSetup(); });
        UpdateWindowCaption();
    });
}

void TfrmEarthBase::UDFSetup()
{
    // The page's texts reach the project first, so that the dialog keeps them.
    StoreUDFFields();
    TdlgUDF dialog(this);
    dialog.SetINIFile(IniFile());
    dialog.SetINISection(QStringLiteral("UDF"));
    dialog.setHelpContext(511);
    dialog.setFont(font());
    dialog.ReadFrom(*dmDirt);
    if (dialog.exec() != mrOk || !dialog.ApplyTo(*dmDirt))
        return;
    for (int i = 1; i <= TOverviewPage::FieldCount; ++i) {
        std::string caption, text;
        bool visible = false;
        dmDirt->getFieldInfo(caption, text, visible, i);
        fOverview->setUdfCaption(i, QString::fromStdString(caption));
        fOverview->udfPanel(i)->setVisible(visible);
    }
    StoreUDFFields();
}
