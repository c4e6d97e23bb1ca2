#pragma once

// "Align Grid": the calculation grid's origin reset to 0, moved to the
// project boundary's sides, or moved to the selected object's point, with
// an optional half-square offset.

#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QRadioButton;

namespace Ui {
class dlgGridAlign;
}

class TDlg_GridAlign : public TdlgBase {
    Q_OBJECT
public:
    explicit TDlg_GridAlign(QWidget* parent = nullptr);
    ~TDlg_GridAlign() override;

    // What a selected object of a kind is called ("Boundary Corner" ...
    // "Length Point"); empty for a kind with no point to align to.
    static QString SelectedKindText(std::int32_t kind);
    // The selection as shown: "Point - (12,34)"; empty without a kind.
    QString SelectedText() const;

    std::int32_t fSelectedType = -1;
    TXYPoint fSelectedPoint{};
    TQMVRealPoint fSelectedPointReal{};
    bool fUseRealPoint = false;

    bool AlignReset() const;
    bool AlignSelected() const;
    // 0 Left/Top, 1 Right/Bottom, 2 No Change, 3 Reset when aligning to the
    // boundary; -1 otherwise.
    int AlignHorizontal() const;
    int AlignVertical() const;
    bool OffsetHalfGrid() const;
    void SetOffsetHalfGrid(bool v);
    // 0 Reset to 0, 1 to Boundary, 2 to Point.
    void SetAlign(int index);

    // The selection text shown and "to Point" offered only with a selection.
    void Prepare();

    QRadioButton* AlignButton(int index) const;
    QRadioButton* HorizontalButton(int index) const;
    QRadioButton* VerticalButton(int index) const;
    QCheckBox* OffsetBox() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int AlignIndex() const;
    void AlignChanged();
    static int Checked(const QWidget* group, const QString& prefix);

    std::unique_ptr<Ui::dlgGridAlign> ui;
};
