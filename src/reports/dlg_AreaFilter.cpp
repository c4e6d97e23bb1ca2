/*
 * Asks through three radio buttons which areas a report should cover and returns the choice as 0,
 * 1 or 2, or nothing when the dialog ends with anything but OK.
 */
#include "dlg_AreaFilter.h"

#include "ui_dlg_AreaFilter.h"

#include <QPushButton>

Tdlg_AreaFilter::Tdlg_AreaFilter(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlg_AreaFilter>())
{
    ui->setupUi(this);
    ui->buttons->insertWidget(1, btnOK);
    ui->buttons->insertWidget(2, btnCancel);
    btnOK->setDefault(true);
    resize(270, 195);
}

Tdlg_AreaFilter::~Tdlg_AreaFilter() = default;

int Tdlg_AreaFilter::FilterIndex() const
{
    if (ui->rbExisting->isChecked())
        return 0;
    // With neither of the other buttons checked the answer is 1; setFilterIndex likewise turns any
    // number but 0 and 2 into proposed.
    return ui->rbBoth->isChecked() ? 2 : 1;
}

void Tdlg_AreaFilter::setFilterIndex(int index)
{
    (index == 0 ? ui->rbExisting : index == 2 ? ui->rbBoth : ui->rbProposed)->setChecked(true);
}

std::optional<int> AskAreaFilter(QWidget* parent, const QFont& font, const QString& iniFile)
{
    Tdlg_AreaFilter dialog(parent);
    dialog.setFont(font);
    dialog.SetINIFile(iniFile);
    dialog.SetINISection(QStringLiteral("Area Filter"));
    dialog.SetUseINI(true);
    if (dialog.exec() != mrOk)
        return std::nullopt;
    return dialog.FilterIndex();
}
