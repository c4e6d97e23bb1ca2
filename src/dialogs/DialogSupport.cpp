/*
 * Small helpers for editing dialogs: they parse and refuse typed numbers, place buttons and forms,
 * run the fill-style picker, draw line and fill samples, and build unit captions. The free
 * functions keep nothing between calls. TColorChoice does: it owns a one-record dataset bound to a
 * colour list, and both the list and SetColor change the colour by editing and posting that
 * record.
 */
#include "dialogs/DialogSupport.h"

#include "dialogframework/FillStyleLookup.h"
#include "dialogframework/QMVwwdbCombo.h"
#include "dialogframework/dlg_FillStyle.h"
#include "dialogs/dlgElevation.h"
#include "platform/core/Dataset.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/DBControls.h"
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
    // Zero and negative values end up as nullopt just like unreadable text: "0" and "-2" are
    // refused, "0.5" gives 0.5.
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
    // Subtracting the form's own middle turns a centre into a top left corner: a window centred on
    // (500, 400) and a form of 201 x 101 give (400, 350).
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
        // The painter must let go of the pixmap before the icon copies it.
        p.end();
        list.addItem(QIcon(picture), QString::fromLatin1(kNames[style]), style);
    }
}

void PaintStyleSwatch(QPainter& painter, const QRect& cell, TColor color, std::int32_t lineWidth,
                      std::int32_t lineStyle, std::int32_t fillStyle)
{
    // A negative width counts as 0. Width 3 gives an inset of 4, so a cell of 20 x 16 leaves a box
    // of 12 x 8; a cell too small for its inset stays unpainted.
    const int inset = std::max(lineWidth, 0) + 1;
    const QRect box = cell.adjusted(inset, inset, -inset, -inset);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter.save();
    // QRect's right and bottom are the last pixels inside, hence the + 1: a box from 4 that is 12
    // wide ends at 15 and is passed as 16.
    PaintFillSwatch(painter, TRect{box.left(), box.top(), box.right() + 1, box.bottom() + 1}, fillStyle, color);
    painter.setPen(MakeGPPen(color, lineWidth, lineStyle));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();
}

// The list's handler captures this object, so it has to live for as long as the list can be
// activated.
TColorChoice::TColorChoice(gv::DBColorCombo& list) : fRecord(std::make_unique<gv::Dataset>("ColorChoice"))
{
    fRecord->addIntegerField("Color");
    fRecord->open();
    // One posted record gives Color and SetColor a row to work on before the user has chosen
    // anything.
    fRecord->append();
    fRecord->fieldByName("Color").setAsInteger(0);
    fRecord->post();
    list.setDataSet(fRecord.get());
    list.setDataField("Color");
    // A choice in the list is kept at once.
    QObject::connect(&list, &QComboBox::activated, &list, [this] {
        if (fRecord->state() != gv::DatasetState::Browse)
            fRecord->post();
    });
}

TColorChoice::~TColorChoice() = default;

TColor TColorChoice::Color() const
{
    return static_cast<TColor>(fRecord->fieldByName("Color").asInteger());
}

void TColorChoice::SetColor(TColor value)
{
    fRecord->edit();
    fRecord->fieldByName("Color").setAsInteger(static_cast<std::int32_t>(value));
    fRecord->post();
}

QStringList PointStyleNames()
{
    QStringList names;
    for (const QString& item : PointStyleItems())
        names.append(TQMVwwDBComboBox::DisplayPart(item));
    return names;
}

QString DepthUnitText(std::int32_t units, std::int32_t metricUnits)
{
    // Only 2 means metric here. With units 2, a metricUnits of 0 gives mm and any other value
    // gives m.
    if (units != 2)
        return QStringLiteral("ft");
    return metricUnits != 0 ? QStringLiteral("m") : QStringLiteral("mm");
}

QString RegionDepthCaption(std::int32_t units, std::int32_t metricUnits)
{
    return QStringLiteral("Depth(") + DepthUnitText(units, metricUnits) + QStringLiteral("):");
}

QString OvercutCaption(std::int32_t units)
{
    return units == 2 ? QStringLiteral("Overcut (M):") : QStringLiteral("Overcut (ft):");
}
