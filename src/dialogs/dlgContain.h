#pragma once

// The containment listing: every region or area of a set with the region
// or area it lies in ("Not Contained" for none), and its drawing style.

#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QTableWidget;
class TQMVCustomBoundsArray;

namespace gv {
class Dataset;
}

namespace Ui {
class dlgContain;
}

// One member of the set as listed.
struct TContainRow {
    std::int32_t No = 0;
    QString Name;
    std::int32_t ParentNo = -1;
    QString ParentName;
    // The member's style from its record; Found false when it has none.
    bool Found = false;
    TColor Color = 0;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
    std::int32_t FillStyle = 1;
};

class Tdlg_Contain : public TdlgBase {
    Q_OBJECT
public:
    explicit Tdlg_Contain(QWidget* parent = nullptr);
    ~Tdlg_Contain() override;

    const TQMVCustomBoundsArray* FContainArray = nullptr;
    bool FRegionDisplay = true;
    gv::Dataset* FContainTable = nullptr;

    // The members of the set with their styles, looked up in the table
    // without moving its cursor. A region that does not include, or a
    // negative area, is drawn as an outline (fill 1).
    static std::vector<TContainRow> ContainmentRows(const TQMVCustomBoundsArray& set, gv::Dataset* table,
                                                    bool regions);

    // Fills the caption and the grid from the set.
    void Prepare();
    const std::vector<TContainRow>& Rows() const { return fRows; }
    QTableWidget* Grid() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();

    std::unique_ptr<Ui::dlgContain> ui;
    std::vector<TContainRow> fRows;
};
