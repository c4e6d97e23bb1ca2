// Options > User Defined Fields: the captions and use of the overview's
// eight fields through the setup dialog, and their defaults in the
// settings file.

#include "frmEarth_Base.h"

#include "OverviewPage.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/dlgUDF.h"
#include "platform/ui/HelpWindow.h"

#include <QAction>
#include <QLabel>

#include <array>

namespace {

// Fields without a caption of their own start hidden.
const std::array<QString, 8> kDefaultCaptions{QStringLiteral("Project: "), QStringLiteral("Location: "),
                                              QStringLiteral("Estimator: "), QStringLiteral("Status: "),
                                              QStringLiteral("Bid Date: "), QString(), QString(), QString()};

// Builds the settings name of one field: "Caption_" and 3 give "Caption_3". Saving and restoring
// must use the same names and the same numbering from 1.
QString key(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }

} // namespace

// Setup and restore can change what the window title is made of, so the title is renewed after
// both, even when the dialog was cancelled. Saving the defaults changes nothing in the project and
// needs no renewal.
void TfrmEarthBase::ConnectUDF()
{
    fMenus.commands->bind(fMenus.mnuOptUDFSetup, [this] {
        RunGuarded([this] { UDFSetup(); });
        UpdateWindowCaption();
    });
    fMenus.commands->bind(fMenus.mnuOptUDFSaveAsDefault, [this] { RunGuarded([this] { UDFSaveAsDefault(); }); });
    fMenus.commands->bind(fMenus.mnuOptUDFRestoreDefaults, [this] {
        RunGuarded([this] { UDFRestoreDefaults(); });
        UpdateWindowCaption();
    });
}

// The saver calls back while Restore runs, and the callback fills the page, the header and the
// project folder. A value not found in the settings falls back to the default passed with it.
void TfrmEarthBase::UDFRestoreDefaults()
{
    TQMVSaver& s = *QMVSaver1();
    s.Restoring = [this](TQMVSaver* saver) {
        for (int i = 1; i <= TOverviewPage::FieldCount; ++i) {
            const QString& caption = kDefaultCaptions[std::size_t(i - 1)];
            fOverview->setUdfCaption(i, saver->restoreString(key("Caption_", i), caption));
            // The fallback goes by the built-in caption, not the restored one: field 1 shows and
            // field 6 hides when nothing is saved, and field 6 stays hidden even with a saved
            // caption until "Visible_6" is saved as true.
            fOverview->udfPanel(i)->setVisible(saver->restoreBool(key("Visible_", i), !caption.isEmpty()));
        }
        dmDirt->HeaderInfo()->UseCaptionInTitle = saver->restoreBool(QStringLiteral("Use Caption in Title"), false);
        dmDirt->setProjectDir(saver->restoreString(QStringLiteral("Project Folder"), fDefaultProjectFolder).toStdString());
    };
    s.Restore();
    // The saver outlives this call, so the callback is taken off again and a later Restore does
    // not run it.
    s.Restoring = nullptr;
    // The loop changed only the page; this brings the captions and visibility into the project as
    // well.
    StoreUDFFields();
}

// Writes the same names that UDFRestoreDefaults reads; a name changed in one must be changed in
// the other.
void TfrmEarthBase::UDFSaveAsDefault()
{
    TQMVSaver& s = *QMVSaver1();
    s.Saving = [this](TQMVSaver* saver) {
        for (int i = 1; i <= TOverviewPage::FieldCount; ++i) {
            saver->saveString(key("Caption_", i), fOverview->udfLabel(i)->text());
            // isHidden asks for the panel's own state. isVisible would also be false for a shown
            // panel whose page is not on screen.
            saver->saveBool(key("Visible_", i), !fOverview->udfPanel(i)->isHidden());
        }
        saver->saveBool(QStringLiteral("Use Caption in Title"), dmDirt->HeaderInfo()->UseCaptionInTitle);
        saver->saveString(QStringLiteral("Project Folder"), QString::fromStdString(dmDirt->ProjectDir()));
    };
    s.Save();
    s.Saving = nullptr;
}

void TfrmEarthBase::UDFSetup()
{
    // The page's texts reach the project first, so that the dialog keeps them.
    StoreUDFFields();
    TdlgUDF dialog(this);
    dialog.SetINIFile(IniFile());
    dialog.SetINISection(QStringLiteral("UDF"));
    dialog.setHelpContext(511);
    dialog.setHelpFile(gv::helpIndexFile());
    dialog.setFont(font());
    dialog.ReadFrom(*dmDirt);
    // ApplyTo runs only after OK. If the dialog is cancelled or ApplyTo returns false, the page is
    // left as it was.
    if (dialog.exec() != mrOk || !dialog.ApplyTo(*dmDirt))
        return;
    for (int i = 1; i <= TOverviewPage::FieldCount; ++i) {
        std::string caption, text;
        bool visible = false;
        // The page is refilled from the project, which now holds what the dialog applied.
        dmDirt->getFieldInfo(caption, text, visible, i);
        fOverview->setUdfCaption(i, QString::fromStdString(caption));
        fOverview->udfPanel(i)->setVisible(visible);
    }
    StoreUDFFields();
}
