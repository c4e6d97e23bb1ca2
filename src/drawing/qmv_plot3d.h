#pragma once

// The program's 3-D surface view and its colour bar.
//
// TQMVPlot3D raises OnPaintComplete after each paint and copies another
// plot's view (and optionally its data), so that a report prints exactly what
// the screen shows. TQMVGradFill is the colour bar beside a plot.

#include "platform/core/Event.h"
#include "platform/plot3d/Plot3DWidget.h"

class TQMVPlot3D : public gv::plot3d::Plot3DWidget {
    Q_OBJECT
public:
    explicit TQMVPlot3D(QWidget* parent = nullptr);

    // Copies the high, middle and low colours, the mesh and frame colours,
    // the colour-scale limits, the magnification, the X/Y/Z scale factors
    // and the view angles of the source; with copyData also its matrix,
    // resized to the source's columns and rows. Nothing else.
    void CopyFromPlot3D(const gv::plot3d::Plot3DWidget& source, bool copyData);

    // Raised after each paint of the widget (sender: the plot).
    gv::Event<QObject*> OnPaintComplete;

protected:
    void paintPlot(QPainter& g) override;
};

class TQMVGradFill : public gv::plot3d::GradientBar {
    Q_OBJECT
public:
    using gv::plot3d::GradientBar::GradientBar;
};
