#pragma once

// The fill-style picker: a palette of the 54 fill styles (0 to 53) and a
// preview of the selected one in the object's colour.

#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;
class QStatusBar;
class TdlgFillStyle;

// The palette: 8 columns by 7 rows of cells, cell n standing for one fill
// style (FillStyleOfCell).
class TFillStylePalette : public QWidget {
    Q_OBJECT
public:
    explicit TFillStylePalette(TdlgFillStyle* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TdlgFillStyle* owner_;
};

// The preview of the selection; empty for a fill style outside 0 to 53.
class TFillStylePreview : public QWidget {
    Q_OBJECT
public:
    explicit TFillStylePreview(TdlgFillStyle* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TdlgFillStyle* owner_;
};

class TdlgFillStyle : public TdlgBase {
    Q_OBJECT

public:
    explicit TdlgFillStyle(QWidget* parent = nullptr);

    TColor LineColor() const { return fLineColor; }
    void SetLineColor(TColor value);
    std::int32_t FillPattern() const { return fFillPattern; }
    void SetFillPattern(std::int32_t value);

    // The fill style palette cell n selects: 1 for cell 0, 0 for cell 53,
    // n + 1 for cells 1 to 52; -1 (nothing) for any other cell.
    static std::int32_t FillStyleOfCell(int cell);

    TFillStylePalette* PaintBox1;
    QFrame* Panel1;
    QLabel* Label1;
    QFrame* Panel2;
    TFillStylePreview* PaintBox2;
    QStatusBar* StatusBar1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFillStylePalette;
    void PaletteMove(int x, int y);
    void PaletteClick();

    int fMouseX = 0;
    int fMouseY = 0;
    TColor fLineColor = 0;
    std::int32_t fFillPattern = 0;
};
