#pragma once

// Fill-style swatches: the routine that paints one, and a panel that shows
// the swatch of a fill style and colour it holds, with a lookup button.
// Fill style 0 is solid, 1 outline only (a white swatch), 2 and up hatches.

#include "geometry/QMV_Base_Const.h"

#include <QFrame>
#include <QPixmap>

#include <cstdint>

class QPainter;
class QToolButton;

// Paints the swatch of the fill style in the colour over opaque white into
// the rectangle (Right and Bottom exclusive). A system colour is resolved
// through the palette rather than refused, so painting never fails.
void PaintFillSwatch(QPainter& canvas, const TRect& rect, std::int32_t fillStyle, TColor color);

// The 16 x 16 ellipsis glyph of the lookup buttons: three black 2 x 2 dots
// on white.
QPixmap FillStyleButtonGlyph();

class TFillStyleDisplay : public QFrame {
    Q_OBJECT

public:
    explicit TFillStyleDisplay(QWidget* parent = nullptr);
    ~TFillStyleDisplay() override;

    TColor LineColor() const { return fLineColor; }
    void SetLineColor(TColor value);
    std::int32_t FillPattern() const { return fFillPattern; }
    // Raises OnChange even when the value did not change.
    void SetFillPattern(std::int32_t value);

    // The button's glyph is fixed: reads as none, writing does nothing.
    QPixmap Glyph() const { return QPixmap(); }
    // Fixed glyph: a written one is dropped.
    void SetGlyph(const QPixmap&) {}

    void SetEnabled(bool value);

    int BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(int value);
    int BevelWidth() const { return fBevelWidth; }
    void SetBevelWidth(int value);

    QToolButton* Button() const { return fButton; }
    const TRect& DisplayRect() const { return fDisplayRect; }

signals:
    void OnChange(QObject* sender);
    void OnLookup(QObject* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayoutButton();
    void CalcDisplayRect();

    TColor fLineColor = 0;
    std::int32_t fFillPattern = 0;
    QToolButton* fButton = nullptr;
    TRect fDisplayRect;
    int fBorderWidth = 0;
    int fBevelWidth = 1;
};
