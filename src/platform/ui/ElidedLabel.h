#pragma once

// A one-line label that shows its whole text when it fits and otherwise
// drops the middle for an ellipsis (a path keeps its folder's start and its
// file name). It asks for no width of its own, so a long text never widens
// the window.

#include <QFrame>
#include <QString>

namespace gv {

class ElidedLabel : public QFrame {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // What shows at the label's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace gv
