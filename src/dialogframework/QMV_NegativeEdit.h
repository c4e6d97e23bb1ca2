#pragma once

// A label that paints its caption itself in its font colour, whatever the
// style or palette would choose, so captions meant to be red stay red. A
// disabled label shows its caption embossed.

#include "geometry/QMV_Base_Const.h"

#include <QLabel>

enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };

class TQMVRGLabel : public QLabel {
    Q_OBJECT

public:
    explicit TQMVRGLabel(QWidget* parent = nullptr);
    explicit TQMVRGLabel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TColor FontColor() const { return fFontColor; }
    void SetFontColor(TColor color);

    // On: "&x" underlines x and "&&" shows one ampersand. Off: shown as typed.
    bool ShowAccelChar() const { return fShowAccelChar; }
    void SetShowAccelChar(bool value);

    bool AutoSize() const { return fAutoSize; }
    void SetAutoSize(bool value);

    TEllipsisPosition EllipsisPosition() const { return fEllipsis; }
    void SetEllipsisPosition(TEllipsisPosition value);

    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool value);

    // What a paint would draw: the caption, shortened to fit when an
    // ellipsis is asked for; empty when nothing is drawn.
    QString DisplayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int TextFlags() const;
    QString WrappedWithEllipsis(const QString& text, const QRect& r, int flags) const;
    void FitSize();

    TColor fFontColor;
    bool fShowAccelChar = true;
    bool fAutoSize = true;
    TEllipsisPosition fEllipsis = epNone;
};
