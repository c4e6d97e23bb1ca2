#pragma once

// A plain drawing surface whose owner paints it through OnPaint and hears
// its mouse through OnMouseUp. A failure while painting leaves the box
// blank and is reported after the paint, once until a paint succeeds; it
// never reaches Qt.

#include <QWidget>

#include <functional>

namespace gv {

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // Painter and the client rectangle.
    std::function<void(QPainter&, const QRect&)> OnPaint;
    // Button and position of a released mouse button.
    std::function<void(Qt::MouseButton, const QPoint&)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool fFailing = false;
};

} // namespace gv
