/*
 * Shows a height matrix as a surface and holds the view settings that both setters and mouse drags
 * edit. Changes to the matrix or the view go through changed(), which queues a repaint and emits
 * viewChanged. The repaint runs from paintEvent through paintPlot and paint to the renderer, and
 * its result stays in last_ for the time painting is suspended. Press, move and release share the
 * state of one drag, during which frames are coarse. A second, independent widget draws a
 * two-colour gradient.
 */
#include "platform/plot3d/Plot3DWidget.h"

#include "platform/ui/UiServices.h"

#include <QLinearGradient>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace gv::plot3d {

Plot3DWidget::Plot3DWidget(QWidget* parent) : QWidget(parent)
{
    // Qt then skips erasing the background before a paint event, which leaves paintEvent to cover
    // the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 40);
    setAccessibleName(QStringLiteral("3D View"));
}

// The queued repaint runs only when control is back in the event loop, so it shows heights written
// through the reference until then. Writes through a reference kept longer schedule nothing.
ElevationMatrix& Plot3DWidget::GridMatForWriting()
{
    changed();
    return mat_;
}

void Plot3DWidget::setGridMat(const ElevationMatrix& m)
{
    mat_ = m;
    changed();
}

void Plot3DWidget::setGridSize(int cols, int rows)
{
    mat_.resize(cols, rows);
    changed();
}

void Plot3DWidget::setView(const ViewSettings& v)
{
    view_ = v;
    // With automatic centring left on, Centre() would ignore the centre given in v.
    autoCentred_ = false;
    changed();
}

// An equal value returns early and so costs no repaint and emits no signal.
#define GV_PLOT3D_SETTER(name, field, type)        \
    void Plot3DWidget::name(type v)                \
    {                                              \
        if (view_.field == v)                      \
            return;                                \
        view_.field = v;                           \
        changed();                                 \
    }

GV_PLOT3D_SETTER(setColorHigh, colorHigh, const QColor&)
GV_PLOT3D_SETTER(setColorMid, colorMid, const QColor&)
GV_PLOT3D_SETTER(setColorLow, colorLow, const QColor&)
GV_PLOT3D_SETTER(setColorMesh, colorMesh, const QColor&)
GV_PLOT3D_SETTER(setColorFrame, colorFrame, const QColor&)
GV_PLOT3D_SETTER(setColorBackground, colorBackground, const QColor&)
GV_PLOT3D_SETTER(setColorScaleLow, colorScaleLow, double)
GV_PLOT3D_SETTER(setColorScaleHigh, colorScaleHigh, double)
GV_PLOT3D_SETTER(setMeshVisible, meshVisible, bool)
GV_PLOT3D_SETTER(setFrameVisible, frameVisible, bool)
GV_PLOT3D_SETTER(setMagnification, magnification, double)
GV_PLOT3D_SETTER(setScaleFactX, scaleX, double)
GV_PLOT3D_SETTER(setScaleFactY, scaleY, double)
GV_PLOT3D_SETTER(setScaleFactZ, scaleZ, double)
GV_PLOT3D_SETTER(setViewAngleX, viewAngleX, double)
GV_PLOT3D_SETTER(setViewAngleZ, viewAngleZ, double)

#undef GV_PLOT3D_SETTER

QPoint Plot3DWidget::Centre() const
{
    if (autoCentred_)
        return {width() / 2, height() / 2};
    return view_.centre.toPoint();
}

void Plot3DWidget::setCentre(const QPoint& p)
{
    autoCentred_ = false;
    view_.centre = p;
    changed();
}

void Plot3DWidget::setAutoCentred(bool on)
{
    if (autoCentred_ == on)
        return;
    // This must come before the flag changes: Centre() still answers the widget's middle here, so
    // the picture stays where it is when automatic centring ends.
    if (!on)
        view_.centre = Centre();
    autoCentred_ = on;
    changed();
}

void Plot3DWidget::setMouseAction(MouseAction a)
{
    action_ = a;
}

void Plot3DWidget::setPaintingSuspended(bool on)
{
    if (suspended_ == on)
        return;
    suspended_ = on;
    // changed() queues no repaint while suspended, so one is made up for here, however many
    // changes there were.
    if (!on)
        update();
}

void Plot3DWidget::changed()
{
    if (!suspended_)
        update();
    emit viewChanged();
}

// Fills the current centre into a copy and leaves the stored one alone. paint() and project() both
// use it, which keeps their pixels in agreement.
ViewSettings Plot3DWidget::effectiveView(const QSizeF&) const
{
    ViewSettings v = view_;
    v.centre = Centre();
    return v;
}

SkipCell Plot3DWidget::skipTest() const
{
    if (!OnBeforeRenderPolygon)
        return {};
    // The event passes its sender as a non-const pointer, while painting is const. The returned
    // test holds this bare pointer and must not outlive the widget.
    auto* self = const_cast<Plot3DWidget*>(this);
    return [self](int c, int r) {
        bool handled = false;
        self->OnBeforeRenderPolygon(c, r, handled, self);
        return handled;
    };
}

void Plot3DWidget::paint(QPainter& g, const QRectF& target, int step) const
{
    const QSizeF own(std::max(width(), 1), std::max(height(), 1));
    // The smaller ratio fits the whole widget. A 400 x 300 widget on an 800 x 900 target gets
    // min(2, 3) = 2, so the picture takes 800 x 600 and leaves 150 of background above and below.
    const double s = std::min(target.width() / own.width(), target.height() / own.height());
    // Written as a negation so that NaN is turned away along with zero and negative scales.
    if (!(s > 0.0) || !std::isfinite(s))
        return;
    g.save();
    g.fillRect(target, view_.colorBackground);
    g.translate(target.center());
    g.scale(s, s);
    g.translate(-own.width() / 2.0, -own.height() / 2.0);
    g.setClipRect(QRectF(QPointF(0, 0), own));
    paintHeightField(g, own, mat_, effectiveView(own), skipTest(), step);
    g.restore();
}

QImage Plot3DWidget::grabImage(int step) const
{
    // A new QImage has undefined pixels; paint() fills the full target with the background first.
    // Target and widget sizes match, so the scale is 1.
    QImage img(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    QPainter g(&img);
    paint(g, img.rect(), step);
    return img;
}

QPointF Plot3DWidget::project(double col, double row, double z) const
{
    const ViewSettings v = effectiveView(size());
    return Projection(mat_, v).project(col, row, z);
}

void Plot3DWidget::paintPlot(QPainter& g)
{
    paint(g, rect(), dragging_ ? decimationStep(mat_) : 1);
}

void Plot3DWidget::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (suspended_) {
        if (last_.isNull())
            g.fillRect(rect(), view_.colorBackground);
        else
            g.drawImage(0, 0, last_);
        return;
    }
    try {
        // Sharp on high-density screens: the picture has the screen's pixels.
        const qreal dpr = devicePixelRatioF();
        // A 400 x 300 widget at a ratio of 1.5 gets a 600 x 450 image. With the ratio set on the
        // image, painting still uses widget coordinates.
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        if (last_.size() != pixels) {
            last_ = QImage(pixels, QImage::Format_RGB32);
            last_.setDevicePixelRatio(dpr);
        }
        QPainter p(&last_);
        paintPlot(p);
        p.end();
        g.drawImage(0, 0, last_);
    } catch (const std::exception& e) {
        // The text is copied because the exception is gone when the queued call runs. Queuing also
        // keeps the message from opening inside the paint event.
        const std::string text = e.what();
        QMetaObject::invokeMethod(this, [text] { gv::userInterface().showException(text); }, Qt::QueuedConnection);
    } catch (...) {
        QMetaObject::invokeMethod(
            this, [] { gv::userInterface().showException("The 3-D view could not be drawn."); },
            Qt::QueuedConnection);
    }
}

void Plot3DWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The old picture no longer fits; if painting is suspended, the plain background shows until
    // it resumes.
    last_ = QImage();
}

void Plot3DWidget::mousePressEvent(QMouseEvent* e)
{
    // With rotate and zoom the right button zooms.
    const bool right = e->button() == Qt::RightButton && action_ == MouseAction::RotateZoom;
    if (action_ == MouseAction::None || dragging_ || (e->button() != Qt::LeftButton && !right)) {
        QWidget::mousePressEvent(e);
        return;
    }
    dragButton_ = e->button();
    dragging_ = true;
    dragMoved_ = false;
    dragLast_ = e->position().toPoint();
}

void Plot3DWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    // Movement is measured from the previous event, so each step adds to the view as it now
    // stands.
    const QPoint d = p - dragLast_;
    dragLast_ = p;
    if (d.isNull())
        return;
    dragMoved_ = true;
    const bool zoomOnly = action_ == MouseAction::Zoom || dragButton_ == Qt::RightButton;
    const bool turnX = !zoomOnly && (action_ == MouseAction::Rotate || action_ == MouseAction::RotateZoom ||
                                     action_ == MouseAction::RotateXOnly);
    const bool turnZ = !zoomOnly && (action_ == MouseAction::Rotate || action_ == MouseAction::RotateZoom ||
                                     action_ == MouseAction::RotateZOnly);
    // Half a degree per pixel turns the picture at a comfortable pace.
    if (turnX)
        view_.viewAngleX = std::clamp(view_.viewAngleX + d.y() * 0.5, -90.0, 90.0);
    // fmod keeps the sign, so the angle stays between -360 and 360: 350 degrees plus a 30 pixel
    // drag gives 365, stored as 5.
    if (turnZ)
        view_.viewAngleZ = std::fmod(view_.viewAngleZ + d.x() * 0.5, 360.0);
    // Dragging up enlarges, one per cent a pixel.
    if (zoomOnly)
        view_.magnification = std::max(1e-6, view_.magnification * std::pow(1.01, -d.y()));
    if (action_ == MouseAction::Pan) {
        // Centre() is read before automatic centring goes off, so panning starts from where the
        // picture is shown.
        view_.centre = Centre() + d;
        autoCentred_ = false;
    }
    changed();
}

void Plot3DWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging_ || e->button() != dragButton_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // Cleared before the repaint is queued, so that the next frame is drawn at full detail.
    dragging_ = false;
    update();
    if (dragMoved_) {
        try {
            OnMouseAction(this);
        } catch (const std::exception& ex) {
            gv::userInterface().showException(ex.what());
        }
    }
}

GradientBar::GradientBar(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(8);
    setAccessibleName(QStringLiteral("Color Bar"));
}

void GradientBar::setBeginColor(const QColor& c)
{
    begin_ = c;
    update();
}

void GradientBar::setEndColor(const QColor& c)
{
    end_ = c;
    update();
}

QSize GradientBar::sizeHint() const
{
    return {120, 16};
}

void GradientBar::paintEvent(QPaintEvent*)
{
    // At 120 pixels wide the gradient runs from 0.5 to 119.5. The lower limit of 1.0 keeps its
    // length above zero for widths of 0 and 1.
    QPainter g(this);
    // From the first pixel's centre to the last one's, so both ends show
    // their colours exactly.
    QLinearGradient grad(0.5, 0, std::max(width() - 0.5, 1.0), 0);
    grad.setColorAt(0.0, begin_);
    grad.setColorAt(1.0, end_);
    g.fillRect(rect(), grad);
}

} // namespace gv::plot3d
