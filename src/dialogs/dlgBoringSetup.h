#pragma once

// The boring log dialog: "Boring Log Setup" edits the project's boring
// defaults and its soil types; "Boring Log Entry" also edits the current
// boring and its log.

#include "dialogframework/QMVwwdbCombo.h"
#include "dialogframework/dlg_Base.h"
#include "dialogs/dlgSoilLookup.h"
#include "geometry/QMV_Base_Const.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TColorChoice;
class TQMVSaver;
struct THeaderInfo;

namespace gv {
class Dataset;
class DataSource;
class DBGrid;
}

namespace Ui {
class dlgBoringSetup;
}

using TAddMaterialEvent = std::function<void(const std::string& description, std::int32_t& id)>;

// The boring defaults the dialog edits, as plain values.
struct TBoringDefaults {
    bool EnterDepths = false;
    std::int32_t LineWidth = 1;
    std::int32_t PointStyle = 3;
    TColor PointColor = 0x000080;
    // 0, or 2 for a surface at elevation 0.
    std::int32_t SurfaceElevationType = 2;
    bool ShowDialog = true;
    bool TopsoilStrip = false;
    bool DefaultUse = true;
    QString DefaultSwell = QStringLiteral("1.31");
    QString TopsoilSwell = QStringLiteral("1.00");
    QString TopsoilWaste = QStringLiteral("1.00");
};

class Tdlg_BoringSetup : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_BoringSetup(QWidget* parent = nullptr);
    ~Tdlg_BoringSetup() override;

    // A factor's text read as a number, else its fallback ("1.31" for the
    // default expansion, "1.00" for the topsoil factors).
    static QString FactorText(const QString& text, const QString& fallback);

    // Page 2 ("Boring Log") is offered only when entering a log.
    void SetLogEntry(bool v);
    bool LogEntry() const { return fLogEntry; }
    void SetEnableShowDialog(bool v);
    // The point-symbol pictures of both symbol lists; not owned.
    void SetImageList(const TQMVImageList* list);

    void SetDefaults(const TBoringDefaults& d);
    // The answers; the factor texts fall back when they are not numbers.
    TBoringDefaults Defaults() const;

    void SetBoringDataSource(gv::DataSource* s);
    void SetBoringLogDataSource(gv::DataSource* s);
    void SetSoilTypeDataSource(gv::DataSource* s);

    // 0 Setup, 1 Soil Types, 2 Boring Log.
    int Page() const;
    void SetPage(int page);
    int PageCount() const;

    // Save Changes and Cancel Changes are enabled exactly while the boring
    // record is being edited.
    void StateChange();

    // OK only with factors that are numbers (the expansion factors above
    // 0, the waste 0 or more); otherwise a message and the form stays open.
    void done(int r) override;

    std::function<void()> OnDefaultChange;
    TSetupMaterialDisplayEvent OnSetupMaterialDisplay;
    TAddMaterialEvent OnAddMaterial;

    QLineEdit* DefaultSwellEdit() const;
    QLineEdit* TopsoilSwellEdit() const;
    QLineEdit* TopsoilWasteEdit() const;
    QRadioButton* PageButton(int page) const;
    QPushButton* SaveChangesButton() const;
    QPushButton* CancelChangesButton() const;
    gv::DBGrid* SoilGrid() const;
    gv::DBGrid* LogGrid() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PageClicked(int page);
    void SaveBoring();
    void CancelBoring();
    void SoilCellDoubleClicked(const QModelIndex& index);
    gv::Dataset* BoringTable() const;
    void SaveColumnWidths(TQMVSaver& saver);
    void RestoreColumnWidths(TQMVSaver& saver);

    std::unique_ptr<Ui::dlgBoringSetup> ui;
    std::unique_ptr<TColorChoice> fPointColor;
    gv::DataSource* fBorings = nullptr;
    gv::DataSource* fLogs = nullptr;
    gv::DataSource* fSoil = nullptr;
    bool fLogEntry = false;
    int fPage = 0;
};

class TBoringSetupDlg : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TBoringSetupDlg(QObject* owner = nullptr);

    gv::DataSource* BoringDatasource = nullptr;
    gv::DataSource* BoringLogDatasource = nullptr;
    gv::DataSource* SoilTypeDatasource = nullptr;
    bool EnableShowDialog = true;
    bool LogEntry = false;
    // The style pictures; not owned.
    const TQMVImageList* ImageList = nullptr;
    // What the dialog starts with and, after OK, what the user chose.
    TBoringDefaults Values;

    std::function<void()> OnDefaultChange;
    TSetupMaterialDisplayEvent OnSetupMaterialDisplay;
    TAddMaterialEvent OnAddMaterial;

    // From the open form while it exists, else the stored values.
    QString GetDefaultSwell() const;
    QString GetTopsoilSwell() const;
    QString GetTopsoilWaste() const;
    bool GetDefaultUse() const;

    // The project header's boring settings into Values, and back: only what
    // differs is written; true when anything was (the caller marks the
    // header changed). The symbol, colour, width, dialog choice and waste
    // are the caller's to keep.
    void ReadHeader(const THeaderInfo& header);
    bool ApplyHeader(THeaderInfo& header) const { return ApplyHeader(Values, header); }
    static bool ApplyHeader(const TBoringDefaults& values, THeaderInfo& header);
    // What the open form shows (its factor texts falling back as Defaults()
    // does), else Values.
    TBoringDefaults Current() const;

    // Called when the boring record's state changes.
    void StateChange();

    void InitDialog() override;
    // True for OK, with Values taken from the form; Cancel copies nothing back.
    bool Execute() override;

private:
    Tdlg_BoringSetup* form() const;
};
