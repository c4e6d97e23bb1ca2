#pragma once

// The drawing style each kind of take-off object begins with, kept per kind
// (and per include/exclude or existing/proposed side), read from the
// settings section "Defaults" and written there for the records the user
// ticks in "Save Default Object Properties"; also the default soil factors.

#include "dialogframework/PosSaver.h"
#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

// One style record.
struct TQMVDefaultValue {
    TColor ObjectColor = 0;
    std::int32_t LineWidth = 0;
    std::uint8_t LineStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    TZRPointStyle PointStyle = zrpsCross;
    std::int32_t FillStyle = 0; // 0 solid, 1 outline only, 2 and up hatches
    friend bool operator==(const TQMVDefaultValue&, const TQMVDefaultValue&) = default;
};

// The 17 records, in the order of the component's fields.
enum TQMVDefaultRecord : int {
    drBoundaryInclude,
    drBoundaryExclude,
    drTopsoilStripInclude,
    drTopsoilStripExclude,
    drTopsoilSpreadInclude,
    drTopsoilSpreadExclude,
    drContourExisting,
    drContourProposed,
    drPointElevExisting,
    drPointElevProposed,
    drAreaElevExisting,
    drAreaElevProposed,
    drTrenchProposed,
    drDesignLineProposed,
    drDesignLineExisting,
    drBoringLogExisting,
    drLengthProposed,
    drRecordCount
};

// "Save Default Object Properties": one check box per record.
class TdlgSaveDefaults : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgSaveDefaults(QWidget* parent = nullptr);

    // The box of a record.
    QCheckBox* Box(TQMVDefaultRecord r) const { return fBoxes[static_cast<std::size_t>(r)]; }
    std::array<bool, drRecordCount> Ticked() const;

    // Hide the "Design Line" and "Boring Log" rows (their boxes keep their state).
    void SetUseDesignLines(bool v);
    void SetUseBoringLogs(bool v);

    QPushButton* btnAll;
    QPushButton* btnNone;
    QLabel* lblDesignLine;
    QLabel* lblBoringLog;

private:
    std::array<QCheckBox*, drRecordCount> fBoxes{};
};

class TQMVDefaultValues_Dirt : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TQMVDefaultValues_Dirt(QObject* owner = nullptr);

    // The selector: which record the style properties read and write.
    std::int32_t Takeoff() const { return fTakeoff; }
    void SetTakeoff(std::int32_t v) { fTakeoff = v; }
    bool Include() const { return fInclude; }
    void SetInclude(bool v) { fInclude = v; }
    bool Proposed() const { return fProposed; }
    void SetProposed(bool v) { fProposed = v; }

    TColor ObjectColor() const { return Selected().ObjectColor; }
    void SetObjectColor(TColor v) { Selected().ObjectColor = v; }
    std::int32_t LineWidth() const { return Selected().LineWidth; }
    void SetLineWidth(std::int32_t v) { Selected().LineWidth = v; }
    std::uint8_t LineStyle() const { return Selected().LineStyle; }
    void SetLineStyle(std::uint8_t v) { Selected().LineStyle = v; }
    TZRPointStyle PointStyle() const { return Selected().PointStyle; }
    void SetPointStyle(TZRPointStyle v) { Selected().PointStyle = v; }
    std::int32_t FillStyle() const { return Selected().FillStyle; }
    void SetFillStyle(std::int32_t v) { Selected().FillStyle = v; }

    const TQMVDefaultValue& Record(TQMVDefaultRecord r) const
    {
        return fRecords[static_cast<std::size_t>(r)];
    }
    // The record the selector picks.
    TQMVDefaultRecord SelectedRecord() const;

    // Set the selector for a kind, then store the style into its record.
    void setRegionDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                           TZRPointStyle PointStyle, std::int32_t FillStyle, bool Include,
                           std::int32_t RegionType);
    void setContourDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                            TZRPointStyle PointStyle, std::int32_t FillStyle, bool Proposed);
    void setPointDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                          TZRPointStyle PointStyle, std::int32_t FillStyle, bool Proposed);
    void setAreaDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                         TZRPointStyle PointStyle, std::int32_t FillStyle, bool Proposed);
    void setTrenchDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                           std::int32_t TrenchType);
    void setDesignLineDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                               TZRPointStyle PointStyle, std::int32_t FillStyle, bool Proposed);
    void setBoringLogDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle,
                              TZRPointStyle PointStyle, std::int32_t FillStyle, bool Proposed);
    void setLengthDefaults(TColor Object_Color, std::int32_t LineWidth, std::uint8_t LineStyle);

    // Reads the records, then the soil factors, from the settings file.
    void Restore();
    // Shows the dialog; on OK writes the ticked records. True for OK.
    bool Execute() override;
    void InitDialog() override;
    void saveTopsoilFactors();
    void restoreTopsoilFactors();

    void SetINIFile(const QString& v) override;
    void SetINISection(const QString& v) override;
    void SetRegKey(const QString& v) override;
    void SetUseRegistry(bool v) override;

    // Seeds for records the settings file does not hold.
    TColor BoundaryLineColor = 0x808080;
    std::int32_t BoundaryLineWidth = 2;
    std::int32_t BoundaryExcludeFill = 7;
    TColor TopsoilStripLineColor = 0xFF0000;
    std::int32_t TopsoilStripExcludeFill = 4;
    TColor TopsoilRespreadLineColor = 0x004000;
    std::int32_t TopsoilRespreadExcludeFill = 5;
    TColor ExistingLineColor = 0x008000;
    TColor ProposedLineColor = 0x0000FF;
    TColor TrenchLineColor = 0x800000;
    TColor BoringLogLineColor = 0x008080;
    TColor LengthLineColor = 0xFFFF00;
    std::int32_t DesignLineWidth = 2; // kept; reading the records does not use it
    TZRPointStyle BoringLogPointStyle = zrpsCross;

    // Soil factors, as text.
    QString TopsoilWaste;
    QString TopsoilSiteSwell;
    QString TopsoilImportSwell;
    QString SubsoilSiteSwell;
    QString SubsoilImportSwell;

    bool UseDesignLines = false;
    bool UseBoringLogs = false;

    TQMVSaver* Saver() const { return fSaver; }
    TQMVSaver* SaverSoil() const { return fSaverSoil; }

private:
    TQMVDefaultValue& Selected() { return fRecords[static_cast<std::size_t>(SelectedRecord())]; }
    const TQMVDefaultValue& Selected() const
    {
        return fRecords[static_cast<std::size_t>(SelectedRecord())];
    }
    void Store(TColor color, std::int32_t width, std::uint8_t lineStyle, TZRPointStyle pointStyle,
               std::int32_t fillStyle);
    // Kinds with an existing and a proposed record.
    void StoreSide(std::int32_t kind, bool proposed, TColor color, std::int32_t width,
                   std::uint8_t lineStyle, TZRPointStyle pointStyle, std::int32_t fillStyle);
    void ReadRecords(TQMVSaver* s);
    void WriteRecords(TQMVSaver* s);
    void ReadSoil(TQMVSaver* s);
    void WriteSoil(TQMVSaver* s);

    std::array<TQMVDefaultValue, drRecordCount> fRecords{};
    TQMVSaver* fSaver;
    TQMVSaver* fSaverSoil;
    bool fProposed = false;
    bool fInclude = false;
    std::int32_t fTakeoff = 0;
    std::array<bool, drRecordCount> fToWrite{};
};
