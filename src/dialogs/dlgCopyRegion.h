#pragma once

// "Copy Region": the properties of the object a copied region or area
// outline becomes, and "Copy Trench Information": whether a new trench
// takes the previous one's definition, or a new area the previous layers.

#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class TColorChoice;
class TFillStyleDisplay;
struct THeaderInfo;

namespace Ui {
class dlgCopyRegion;
class dlgCopyInfo;
}

class Tdlg_CopyRegion : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_CopyRegion(QWidget* parent = nullptr);
    ~Tdlg_CopyRegion() override;

    // "Depth" for the topsoil regions (types 1 and 2), "Elevation" for an
    // area target, with the project's length unit: "Depth (ft)",
    // "Elevation (m)", "Depth (mm)".
    static QString DepthCaption(std::int32_t regionType, std::int32_t units, std::int32_t metricUnits);

    QString Target() const;
    void SetTarget(const QString& v);
    // 1 and 2 offer Include / Exclude, others Existing / Proposed.
    void SetRegionType(std::int32_t v);
    std::int32_t RegionType() const { return fRegionType; }
    // The project whose units name the depth.
    void SetHeader(const THeaderInfo& header);
    // The second choice (Exclude, or Proposed); the caller inverts it.
    bool Include() const;
    void SetInclude(bool v);
    TColor LineColor() const;
    void SetLineColor(TColor v);
    std::int32_t LineStyle() const;
    void SetLineStyle(std::int32_t v);
    std::int32_t LineWidth() const;
    void SetLineWidth(std::int32_t v);
    std::int32_t FillStyle() const;
    void SetFillStyle(std::int32_t v);
    QString RegionName() const;
    void SetRegionName(const QString& v);
    QString Notes() const;
    void SetNotes(const QString& v);
    // The depth or elevation typed; nullopt when it is no number.
    std::optional<double> Depth() const;
    void SetDepth(double v);

    // OK only with a depth that is a number; otherwise a message and the
    // form stays open with the text to mend.
    void done(int r) override;

    QRadioButton* Choice(int index) const;
    QLineEdit* DepthEdit() const;
    TFillStyleDisplay* FillDisplay() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChoiceChanged();
    void UpdateDepthCaption();

    std::unique_ptr<Ui::dlgCopyRegion> ui;
    std::unique_ptr<TColorChoice> fColor;
    std::int32_t fRegionType = 0;
    std::int32_t fUnits = 3;
    std::int32_t fMetricUnits = 1;
};

class Tdlg_CopyInfo : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_CopyInfo(QWidget* parent = nullptr);
    ~Tdlg_CopyInfo() override;

    // 0: a trench's definition, 1: an area's layers; others change nothing.
    void SetInfoType(std::int32_t v);
    std::int32_t InfoType() const { return fInfoType; }
    // 0 Yes, 1 No.
    int CopyMode() const;
    void SetCopyMode(int v);
    bool DoCopy() const { return CopyMode() == 0; }
    bool ShowAgain() const;
    void SetShowAgain(bool v);

    QRadioButton* Choice(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::dlgCopyInfo> ui;
    std::int32_t fInfoType = 0;
};
