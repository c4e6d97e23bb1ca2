#include "dialogs/DialogSupport.h"

#include "dialogframework/dlg_FillStyle.h"
#include "dialogs/dlgElevation.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/UiServices.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

std::optional<double> ReadNumber(const QString& text)
{
    double v = 0;
    if (!Tdlg_Elevation::ParseElevation(text, v))
        return std::nullopt;
    return v;
}

std::optional<double> ReadPositiveNumber(const QString& text)
{
    const auto v = ReadNumber(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

void RefuseInput(const std::string& text)
{
    gv::MessageBoxRequest req;
    req.icon = gv::MsgIcon::Error;
    req.text = text;
    req.buttons = gv::MsgButton::Ok;
    gv::userInterface().messageBox(req);
}

void PlaceBaseButtons(TdlgBase& form, QBoxLayout& column)
{
    column.insertWidget(0, form.btnOK);
    column.insertWidget(1, form.btnCancel);
    form.btnOK->setDefault(true);
}

void CentreOnOwner(QDialog& form)
{
    if (QWidget* owner = form.parentWidget())
        form.move(owner->window()->geometry().center() - form.rect().center());
}

std::optional<std::int32_t> PickFillStyle(TdlgBase& owner, TColor color, std::int32_t pattern)
{
    TdlgFillStyle picker(&owner);
    picker.SetINIFile(owner.INIFile());
    picker.setHelpFile(owner.HelpFile());
    picker.setHelpContext(840);
    picker.SetLineColor(color);
    picker.SetFillPattern(pattern);
    if (picker.exec() != mrOk)
        return std::nullopt;
    return picker.FillPattern();
}

void FillLineStyles(QComboBox& list)
{
    static const char* const kNames[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
    list.clear();
    list.setIconSize(QSize(48, 12));
    for (int style = 0; style < 5; ++style) {
        QPixmap picture(48, 12);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.setPen(MakeGPPen(0x000000, 1, style));
        p.drawLine(2, 6, 46, 6);
        p.end();
        list.addItem(QIcon(picture), QString::fromLatin1(kNames[style]), style);
    }
}
