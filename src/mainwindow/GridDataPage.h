#pragma once

// Task page 5: the grid's nodes (stakes) or squares (cut and fill) as
// data-aware grids, with their navigator and display choices.

#include <QWidget>

#include <memory>

namespace Ui {
class TGridDataPage;
}
class QToolButton;
class TQMVRadioGroup;
namespace gv {
class DBGrid;
class DBNavigator;
}

class TGridDataPage : public QWidget {
    Q_OBJECT
public:
    explicit TGridDataPage(QWidget* parent = nullptr);
    ~TGridDataPage() override;

    // "Before Strip" chosen: stakes are reported before the topsoil strip.
    bool beforeStrip() const;
    // 0 Row/Col, 1 Col/Row.
    int gridIndex() const;
    void setGridIndex(int index);
    // "Show O.B." down.
    bool showOB() const;
    void setShowOB(bool down);
    // "Cut/Fill" chosen (else "Stake").
    bool cutFill() const;

    TQMVRadioGroup* rgBeforeAfter() const;
    TQMVRadioGroup* rgStake_CutFill() const;
    TQMVRadioGroup* rgRowCol() const;
    TQMVRadioGroup* rgShowOB() const;
    gv::DBGrid* gridGrid() const;
    gv::DBGrid* gridSquare() const;
    gv::DBNavigator* navGrid() const;
    QToolButton* sbExport() const;

signals:
    void beforeAfterChanged();
    void stakeCutFillChanged();
    void rowColChanged();
    void showOBChanged();

private:
    std::unique_ptr<Ui::TGridDataPage> ui;
};
