// The window's display settings in "Main Form": the Takeoff page's
// properties panel, the decimal places and the report font.

#include "frmEarth_Base.h"

#include "TakeoffPage.h"

#include "dialogframework/PosSaver.h"

#include <QAction>
#include <QMenu>

namespace {

QString decimalsKey(int places, const char* unit)
{
    return QStringLiteral("%1 Decimals %2").arg(places).arg(QLatin1String(unit));
}

// Font pitches as the settings file numbers them.
enum : int { kDefaultPitch = 0, kVariablePitch = 1, kFixedPitch = 2 };

} // namespace

struct TfrmEarthBase::DecimalsSetting {
    QMenu* menu;
    const char* unit;
    int count;
    int byDefault;
    std::int32_t TfrmEarthBase::* field;
};

std::vector<TfrmEarthBase::DecimalsSetting> TfrmEarthBase::DecimalsSettings() const
{
    // The order the ticked items are applied in.
    return {{fMenus.mnuOptDecimalsVolume, "Volume", 3, 1, &TfrmEarthBase::fNumberDecimals_V},
            {fMenus.mnuOptDecimalsLength, "Length", 5, 2, &TfrmEarthBase::fNumberDecimals_L},
            {fMenus.mnuOptDecimalsArea, "Area", 3, 1, &TfrmEarthBase::fNumberDecimals_A}};
}

void TfrmEarthBase::RestoreDisplaySettings(TFormPosSaver& s)
{
    fTakeoff->pnlProperties()->setVisible(s.restoreBool(QStringLiteral("Show Takeoff Properties"), true));
    fTakeoff->setPropertiesWidth(s.restoreInteger(QStringLiteral("Takeoff Splitter Position"), 200));

    for (const DecimalsSetting& d : DecimalsSettings()) {
        // The last item stored as ticked wins, as ticking them in turn would.
        int places = -1;
        for (int i = 0; i < d.count; ++i)
            if (s.restoreBool(decimalsKey(i, d.unit), i == d.byDefault))
                places = i;
        if (places < 0)
            places = d.byDefault;
        this->*d.field = places;
        for (QAction* item : d.menu->actions())
            if (item->data().toInt() == places) {
                item->setChecked(true);
                item->trigger(); // its own handler applies the formats
            }
    }
    fMenus.mnuOptDecimalPlacesAutomatic->setChecked(s.restoreBool(QStringLiteral("Automatic Decimal Selection"), true));

    QFont font = fReportFont;
    font.setFamily(s.restoreString(QStringLiteral("Report Font Name"), font.family()));
    fReportFontColor = s.restoreInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    const int size = s.restoreInteger(QStringLiteral("Report Font Size"), font.pointSize());
    if (size > 0)
        font.setPointSize(size);
    fReportFontPitch = s.restoreInteger(QStringLiteral("Report Font Pitch"), kDefaultPitch);
    font.setFixedPitch(fReportFontPitch == kFixedPitch);
    fReportFont = font;
}

void TfrmEarthBase::SaveDisplaySettings(TFormPosSaver& s)
{
    s.saveBool(QStringLiteral("Show Takeoff Properties"), !fTakeoff->pnlProperties()->isHidden());
    s.saveInteger(QStringLiteral("Takeoff Splitter Position"), fTakeoff->propertiesWidth());
    for (const DecimalsSetting& d : DecimalsSettings())
        for (int i = 0; i < d.count; ++i)
            s.saveBool(decimalsKey(i, d.unit), i == this->*d.field);
    s.saveBool(QStringLiteral("Automatic Decimal Selection"), fMenus.mnuOptDecimalPlacesAutomatic->isChecked());
    s.saveString(QStringLiteral("Report Font Name"), fReportFont.family());
    s.saveInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    s.saveInteger(QStringLiteral("Report Font Size"), fReportFont.pointSize());
    const int pitch = fReportFont.fixedPitch()               ? kFixedPitch
                      : fReportFontPitch == kVariablePitch ? kVariablePitch
                                                           : kDefaultPitch;
    s.saveInteger(QStringLiteral("Report Font Pitch"), pitch);
}

void TfrmEarthBase::setReportFont(const QFont& font, TColor color)
{
    fReportFont = font;
    fReportFontColor = color;
}
