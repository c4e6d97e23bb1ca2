/*
 * Shows what the tablet driver reports in a form of captioned, read-only rows. The dialog object
 * passes its tablet interface to the form in InitDialog, and the form queries the tablet again at
 * each show event. Rows are looked up by their caption text, which ties the caption table to the
 * setters in ShowValues and to Value.
 */
#include "digitizing/qmvdiginf.h"

#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace gv::tablet {

QString DeviceDescription(const QString& name)
{
    const qsizetype semicolon = name.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? name : name.left(semicolon);
}

QString ResolutionText(double resolution, int axisUnits)
{
    char text[64];
    // The format keeps up to 15 significant digits and drops trailing zeros, so 1000.0 becomes
    // "1000" padded to eight characters. The trim below removes that padding.
    std::snprintf(text, sizeof text, "%8.15g", resolution);
    const QString number = QString::fromLatin1(text).trimmed();
    switch (axisUnits) {
    case 1: return number + QStringLiteral(" per inch");
    case 2: return number + QStringLiteral(" per cm");
    default: return number + QStringLiteral(" per ??? (error)");
    }
}

QString TabletSizeText(int xMax, double xRes, int yMax, double yRes)
{
    // A zero resolution would make the division below infinite, and an infinite value has no
    // defined conversion to long long.
    if (xRes == 0.0 || yRes == 0.0)
        return QStringLiteral("Unknown.");
    // Counts start at 0, hence the + 1: a maximum of 11999 at 1000 per inch gives 12000 / 1000 =
    // 12. The sum is made in double because the largest int plus 1 would overflow.
    const auto size = [](int max, double res) {
        return QString::number(static_cast<long long>(std::nearbyint((static_cast<double>(max) + 1) / res)));
    };
    return size(xMax, xRes) + QStringLiteral(" X ") + size(yMax, yRes);
}

} // namespace gv::tablet

namespace {
// These texts are also the keys of the rows. A caption changed here but not in ShowValues leaves
// its row blank without any error.
const char* const captions[] = {"Description:", "WinTab ID:", "Version:", "Spec. Ver:", "Contexts:", "Pkt. Rate:",
                                "Options:",     "Size:",      "X Res:",   "Y Res:",     "Pointer:"};
}

TfrmDigInfo::TfrmDigInfo(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("frmDigInfo"));
    setWindowTitle(QStringLiteral("Digitizer Information"));
    auto* form = new QFormLayout;
    for (const char* caption : captions) {
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true); // a reason for having no tablet runs long
        form->addRow(QString::fromLatin1(caption), value);
        fValues.append({QString::fromLatin1(caption), value});
    }
    btnCancel->hide();
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    resize(420, 320);
}

QString TfrmDigInfo::Value(const QString& caption) const
{
    for (const auto& [c, label] : fValues)
        if (c == caption)
            return label->text();
    return {};
}

void TfrmDigInfo::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // A failing server query throws, and an exception must not leave a Qt event handler. Rows set
    // before the failure keep their new text.
    try {
        ShowValues();
    } catch (const std::exception& e) {
        gv::userInterface().showException(e.what());
    }
}

void TfrmDigInfo::ShowValues()
{
    if (!fTabletInterface)
        return;
    using namespace gv::tablet;
    TQMVTabletInterface& t = *fTabletInterface;
    auto set = [this](const char* caption, const QString& text) {
        for (auto& [c, label] : fValues)
            if (c == QLatin1String(caption))
                label->setText(text);
    };
    // Without a tablet every query answers an error code: the dialog says
    // why there is none, as the status bar does, and shows no figures.
    if (t.LibHandle() == 0) {
        // The form may be shown again after the tablet went away, so figures from the earlier show
        // have to go first.
        for (auto& [caption, label] : fValues)
            label->clear();
        set("Description:", t.NoTabletReason());
        return;
    }
    set("Description:", DeviceDescription(t.DvcName()));
    set("WinTab ID:", t.WintabID());
    set("Pkt. Rate:", QString::number(t.PacketRate()));
    set("Options:", t.WintabOptions());
    set("Version:", t.WintabVersion());
    set("Spec. Ver:", t.WintabSpecVersion());
    set("Contexts:", QString::number(t.WintabContexts()));
    set("X Res:", ResolutionText(t.XRes(), t.XAxis().axUnits));
    set("Y Res:", ResolutionText(t.YRes(), t.YAxis().axUnits));
    set("Size:", TabletSizeText(t.XAxis().axMax, t.XRes(), t.YAxis().axMax, t.YRes()));
    set("Pointer:", t.Pointer());
}

TDigInfoDlg::TDigInfoDlg(QObject* owner) : TQMVBaseDlg(owner) { fINISection = QStringLiteral("Digitizer Information"); }

void TDigInfoDlg::InitDialog()
{
    TQMVBaseDlg::InitDialog();
    // The cast gives null when the dialog holds another kind of form or none; then nothing is
    // passed on.
    if (auto* form = qobject_cast<TfrmDigInfo*>(fDialog.data()))
        form->SetTabletInterface(fTabletInterface);
}

bool TDigInfoDlg::Execute() { return ExecuteForm<TfrmDigInfo>(nullptr); }
