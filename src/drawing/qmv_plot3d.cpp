/*
 * Carries one plot's look, and on request its matrix, over to another through the ordinary
 * setters, and lets listeners act once the surface has been painted.
 */
#include "drawing/qmv_plot3d.h"

#include "platform/ui/UiServices.h"

#include <QMetaObject>

#include <exception>
#include <string>

TQMVPlot3D::TQMVPlot3D(QWidget* parent) : gv::plot3d::Plot3DWidget(parent) {}

void TQMVPlot3D::CopyFromPlot3D(const gv::plot3d::Plot3DWidget& source, bool copyData)
{
    if (&source == this)
        return;
    if (copyData)
        setGridMat(source.GridMat());
    setColorHigh(source.ColorHigh());
    setColorMid(source.ColorMid());
    setColorLow(source.ColorLow());
    setColorMesh(source.ColorMesh());
    setColorFrame(source.ColorFrame());
    setColorScaleHigh(source.ColorScaleHigh());
    setColorScaleLow(source.ColorScaleLow());
    setMagnification(source.Magnification());
    setScaleFactX(source.ScaleFactX());
    setScaleFactY(source.ScaleFactY());
    setScaleFactZ(source.ScaleFactZ());
    setViewAngleX(source.ViewAngleX());
    setViewAngleZ(source.ViewAngleZ());
}

void TQMVPlot3D::paintPlot(QPainter& g)
{
    // Stays outside the try: only exceptions from the event's handlers are turned into a message.
    gv::plot3d::Plot3DWidget::paintPlot(g);
    try {
        OnPaintComplete(this);
    } catch (const std::exception& e) {
        // A box shown from inside a paint would paint again; show it after.
        const std::string text = e.what();
        // The lambda owns a copy of the text because the exception is gone when the queued call
        // runs. With the plot as context, the call is dropped if the plot is destroyed first.
        QMetaObject::invokeMethod(this, [text] { gv::userInterface().showException(text); }, Qt::QueuedConnection);
    }
}
