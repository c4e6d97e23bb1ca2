#pragma once

// "Soil Type Lookup": the project's soil types with their strata swatches
// and notes; OK gives the chosen type's identifier.

#include "dialogframework/dlg_Base.h"

#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gv {
class DataSource;
class DBGrid;
}

namespace Ui {
class dlgSoilLookup;
}

using TSetupMaterialDisplayEvent = std::function<void(bool isLookup)>;

// The "Style" cell of a soil type or stratum row: the boring sections' soil
// swatch of the row's "Color", "Fill" and "LineWidth".
class TStrataSwatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Colour and fill are chosen in their pickers, not typed as numbers.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// A soil type's "Color" cell as a patch of its colour, its "Fill" cell as
// the fill swatch in the row's colour.
class TSoilStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class Tdlg_SoilLookup : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_SoilLookup(QWidget* parent = nullptr);
    ~Tdlg_SoilLookup() override;

    // The grid and the notes show the soil types of source (read only).
    void SetDataSource(gv::DataSource* source);
    gv::DataSource* DataSource() const { return fSource; }
    TSetupMaterialDisplayEvent OnSetupMaterialDisplay;
    gv::DBGrid* Grid() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Without a saved width the grid is as wide as its columns need.
    void FitGrid();

    std::unique_ptr<Ui::dlgSoilLookup> ui;
    gv::DataSource* fSource = nullptr;
    int fSavedGridWidth = -1;
};

class TSoilLookupDlg : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TSoilLookupDlg(QObject* owner = nullptr);

    gv::DataSource* SoilTypeDatasource = nullptr;
    std::string SoilIDField = "Material_Id";
    TSetupMaterialDisplayEvent OnSetupMaterialDisplay;
    // The chosen soil type after OK.
    std::int32_t SoilType_ID = 0;

    void InitDialog() override;
    bool Execute() override;
};
