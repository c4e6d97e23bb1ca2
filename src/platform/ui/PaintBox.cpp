#include "PaintBox.h"

#include "GuardedCall.h"

#include <QMouseEvent>
#include <QPainter>

namespace gv {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(32, 32);
    // Drawings are made on paper white, whatever the style's window colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void PaintBox::paintEvent(QPaintEvent*)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    // A painter that fails every time is reported once, not at every paint.
    if (fFailing) {
        try {
            OnPaint(painter, rect());
            fFailing = false;
        } catch (...) {
        }
        return;
    }
    fFailing = !guardedPaint([&] { OnPaint(painter, rect()); });
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        guardedCall([&] { OnMouseUp(event->button(), event->position().toPoint()); });
}

} // namespace gv
