/*
 * Offers the ways to begin work: a new project, the last project, another project, or drawings for
 * a new one. TQMVStartupDlg copies its settings into the form in InitDialog and takes the answers
 * back in Execute. The form fills its project list each time it is shown, so the list and the last
 * index have to be set before that. A button's choice is recorded as a flag, after which the form
 * closes with mrOk.
 */
#include "mainwindow/dlg_Startup.h"

#include "mainwindow/MRUList.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include "ui_dlg_Startup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

TdlgStartup::TdlgStartup(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgStartup>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("dlgStartup"));
    // The base form's two buttons take their places in the column.
    btnCancel->setText(QStringLiteral("New Project"));
    btnOK->setText(QStringLiteral("Open drawing(s) for a new project"));
    for (QPushButton* b : {btnCancel, btnOK}) {
        b->setMinimumSize(0, 33);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui->baseButtons->addWidget(b);
    }
    // Enter and Esc choose "New Project" unless another button has the focus.
    btnCancel->setDefault(true);
    for (QPushButton* b : {ui->btnLast, ui->btnProject, btnOK})
        b->setAutoDefault(false);
    ui->btnLast->setVisible(false);
    ui->btnShowList->setVisible(false);
    ui->lbProjects->setVisible(false);
    FitHeight();
    setTabOrder(ui->btnLast, ui->btnShowList);
    setTabOrder(ui->btnShowList, ui->btnProject);
    setTabOrder(ui->btnProject, btnCancel);
    setTabOrder(btnCancel, btnOK);
    setTabOrder(btnOK, ui->CheckBox1);
    setTabOrder(ui->CheckBox1, ui->btnHelp);

    // Drops the base form's own handling of this button, so a click only runs Choose. It must come
    // before the connect below, which has the same receiver and would be removed too.
    disconnect(btnOK, nullptr, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, [this] { Choose(fOpenDrawing); });
    connect(ui->btnLast, &QPushButton::clicked, this, [this] { Choose(fOpenLast); });
    connect(ui->btnProject, &QPushButton::clicked, this, [this] { Choose(fOpenProject); });
    connect(ui->btnShowList, &QToolButton::clicked, this, [this] {
        ui->btnLast->setVisible(false);
        ui->lbProjects->setVisible(true);
        ui->lbProjects->setFocus();
        ui->lbProjects->showPopup();
    });
    // The activated signal comes only from a user's pick, so clearing and refilling the box in
    // FillProjects does not end up in ChooseProject.
    connect(ui->lbProjects, &QComboBox::activated, this, &TdlgStartup::ChooseProject);
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
}

TdlgStartup::~TdlgStartup() = default;

QPushButton* TdlgStartup::LastButton() const { return ui->btnLast; }
QPushButton* TdlgStartup::ProjectButton() const { return ui->btnProject; }
QToolButton* TdlgStartup::ListButton() const { return ui->btnShowList; }
QComboBox* TdlgStartup::ProjectList() const { return ui->lbProjects; }
QCheckBox* TdlgStartup::DoNotShowBox() const { return ui->CheckBox1; }

void TdlgStartup::Choose(bool& flag)
{
    // The flag is one of the form's own fields, passed by reference, and is set before done() so
    // that it already holds when the dialog ends.
    flag = true;
    done(mrOk);
}

void TdlgStartup::SetLastProject(int index)
{
    fLastProject = index;
    // A negative index means there is no last project to offer. While the project list is open the
    // button stays hidden.
    ui->btnLast->setVisible(index >= 0 && ui->lbProjects->isHidden());
}

bool TdlgStartup::OnScreen() const
{
    // The button's own hidden state serves as the stored value. Unlike isVisible(), isHidden()
    // gives the right answer before the form itself is shown.
    return !btnOK->isHidden();
}

void TdlgStartup::SetOnScreen(bool value)
{
    if (value == OnScreen())
        return;
    btnOK->setVisible(value);
    FitHeight();
}

void TdlgStartup::FitHeight()
{
    // The layout sets the minimum height from the buttons shown.
    layout()->activate();
    // Without the activation above, minimumHeight() could still reflect the buttons shown earlier.
    resize(width(), minimumHeight());
}

bool TdlgStartup::ShowAgain() const
{
    return !ui->CheckBox1->isChecked();
}

void TdlgStartup::SetShowAgain(bool value)
{
    ui->CheckBox1->setChecked(!value);
}

bool TdlgStartup::FillProjects()
{
    ui->lbProjects->clear();
    if (!fMRUFileList)
        return false;
    const QStringList& items = fMRUFileList->Items();
    // The user sees the bare file name, while the full path travels along as the item's data.
    for (const QString& path : items)
        ui->lbProjects->addItem(QFileInfo(path).fileName(), path);
    // The index may be out of date against the list: with three entries, 0 to 2 are accepted,
    // while 3 is reset to -1 and the button is hidden.
    if (fLastProject >= 0 && fLastProject < items.size())
        ui->btnLast->setText(QStringLiteral("Open ") + ui->lbProjects->itemText(fLastProject));
    else
        fLastProject = -1; // no entry to offer
    SetLastProject(fLastProject);
    ui->btnShowList->setVisible(!items.isEmpty());
    FitHeight(); // and place the buttons just shown before anything paints
    return true;
}

void TdlgStartup::ChooseProject(int index)
{
    // A pick only changes which project the button offers; opening it still takes a press of that
    // button. A negative index keeps the former choice.
    if (index >= 0) {
        ui->btnLast->setText(QStringLiteral("Open ") + ui->lbProjects->itemText(index));
        fLastProject = index;
    }
    // The list must be hidden first, because SetLastProject shows the button only when the list is
    // hidden.
    ui->lbProjects->setVisible(false);
    SetLastProject(fLastProject);
}

void TdlgStartup::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    FillProjects();
    // Asks about the button relative to the form, so the answer does not depend on whether the
    // form is already on screen.
    if (ui->btnLast->isVisibleTo(this))
        ui->btnLast->setFocus();
    else
        ui->btnProject->setFocus();
}

// ------------------------------------------------------------ TQMVStartupDlg

TQMVStartupDlg::TQMVStartupDlg(QObject* owner) : TQMVBaseDlg(owner) {}

void TQMVStartupDlg::InitDialog()
{
    if (auto* form = qobject_cast<TdlgStartup*>(dialog())) {
        form->SetOnScreen(OnScreen);
        form->SetMRUFileList(MRUFileList);
        // The index is stored unchecked here; FillProjects tests it against the list when the form
        // is shown.
        form->SetLastProject(LastProject);
        if (!Caption.isEmpty())
            form->setWindowTitle(Caption);
        form->SetShowAgain(ShowAgain);
    }
    TQMVBaseDlg::InitDialog();
}

bool TQMVStartupDlg::Execute()
{
    if (!MRUFileList) {
        gv::MessageBoxRequest req;
        req.icon = gv::MsgIcon::Error;
        req.text = "MRU File List not assigned.";
        gv::userInterface().messageBox(req);
        return false;
    }
    // Copies the answers back, including a last project the user changed in the list and the state
    // of the check box.
    return ExecuteForm<TdlgStartup>([this](TdlgStartup& form) {
        LastProject = form.LastProject();
        fOpenDrawing = form.OpenDrawing();
        fOpenLast = form.OpenLast();
        fOpenProject = form.OpenProject();
        ShowAgain = form.ShowAgain();
    });
}
