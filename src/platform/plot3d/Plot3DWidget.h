#pragma once

// A 3-D surface view: an elevation matrix drawn by the height-field
// renderer, turned, zoomed and panned by dragging with the chosen mouse
// action. The same paint() serves the screen, an image and a printed page.

#include "platform/core/Event.h"
#include "platform/plot3d/HeightField.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class QPaintDevice;

namespace gv::plot3d {

enum class MouseAction { None, Rotate, Zoom, RotateZoom, Pan, RotateXOnly, RotateZOnly };

class Plot3DWidget : public QWidget {
    Q_OBJECT
public:
    explicit Plot3DWidget(QWidget* parent = nullptr);

    // The heights, columns and rows from 1. Changing the matrix repaints.
    const ElevationMatrix& GridMat() const { return mat_; }
    ElevationMatrix& GridMatForWriting(); // schedules a repaint
    void setGridMat(const ElevationMatrix& m);
    int GridCols() const { return mat_.cols(); }
    int GridRows() const { return mat_.rows(); }
    void setGridSize(int cols, int rows);

    const ViewSettings& view() const { return view_; }
    void setView(const ViewSettings& v);

    QColor ColorHigh() const { return view_.colorHigh; }
    QColor ColorMid() const { return view_.colorMid; }
    QColor ColorLow() const { return view_.colorLow; }
    QColor ColorMesh() const { return view_.colorMesh; }
    QColor ColorFrame() const { return view_.colorFrame; }
    QColor ColorBackground() const { return view_.colorBackground; }
    void setColorHigh(const QColor& c);
    void setColorMid(const QColor& c);
    void setColorLow(const QColor& c);
    void setColorMesh(const QColor& c);
    void setColorFrame(const QColor& c);
    void setColorBackground(const QColor& c);

    double ColorScaleLow() const { return view_.colorScaleLow; }
    double ColorScaleHigh() const { return view_.colorScaleHigh; }
    void setColorScaleLow(double v);
    void setColorScaleHigh(double v);

    bool MeshVisible() const { return view_.meshVisible; }
    void setMeshVisible(bool on);
    bool FrameVisible() const { return view_.frameVisible; }
    void setFrameVisible(bool on);

    double Magnification() const { return view_.magnification; }
    void setMagnification(double v);
    double ScaleFactX() const { return view_.scaleX; }
    double ScaleFactY() const { return view_.scaleY; }
    double ScaleFactZ() const { return view_.scaleZ; }
    void setScaleFactX(double v);
    void setScaleFactY(double v);
    void setScaleFactZ(double v);
    double ViewAngleX() const { return view_.viewAngleX; }
    double ViewAngleZ() const { return view_.viewAngleZ; }
    void setViewAngleX(double degrees);
    void setViewAngleZ(double degrees);

    // Pixel where the middle of the data appears. While AutoCentred is on it
    // follows the middle of the widget.
    QPoint Centre() const;
    void setCentre(const QPoint& p); // turns AutoCentred off
    bool AutoCentred() const { return autoCentred_; }
    void setAutoCentred(bool on);

    MouseAction mouseAction() const { return action_; }
    void setMouseAction(MouseAction a);

    // While suspended the widget shows its last picture and paints nothing
    // new; resuming repaints.
    bool PaintingSuspended() const { return suspended_; }
    void setPaintingSuspended(bool on);

    // Paints the picture into the rectangle of any paint device, framed as
    // on this widget: the widget's area is fitted into the rectangle with
    // its proportions kept and centred. step > 1 draws a coarse picture.
    void paint(QPainter& g, const QRectF& target, int step = 1) const;
    // The picture at the widget's size.
    QImage grabImage(int step = 1) const;

    // The pixel of (col, row, z) in widget coordinates, as paint() draws it.
    QPointF project(double col, double row, double z) const;

    // Whether a drag is under way (the picture is then coarse). The left
    // button drags by the mouse action; with rotate and zoom the right
    // button zooms.
    bool dragging() const { return dragging_; }

    // Asked for each cell, (col, row) from 1: the cell between the nodes
    // col, col + 1 and row, row + 1. Set handled to true to leave the cell
    // out. Sender last.
    gv::Event<int, int, bool&, QObject*> OnBeforeRenderPolygon;
    // Raised after each drag that changed the view.
    gv::Event<QObject*> OnMouseAction;

signals:
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Draws the widget's picture; descendants add their notification.
    virtual void paintPlot(QPainter& g);

private:
    ViewSettings effectiveView(const QSizeF& surface) const;
    SkipCell skipTest() const;
    void changed();

    ElevationMatrix mat_;
    ViewSettings view_;
    bool autoCentred_ = true;
    bool suspended_ = false;
    MouseAction action_ = MouseAction::None;
    bool dragging_ = false;
    bool dragMoved_ = false;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragLast_;
    QImage last_;
};

// A bar running from one colour at its left to another at its right.
class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent = nullptr);

    QColor BeginColor() const { return begin_; }
    QColor EndColor() const { return end_; }
    void setBeginColor(const QColor& c);
    void setEndColor(const QColor& c);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor begin_{Qt::black};
    QColor end_{Qt::white};
};

} // namespace gv::plot3d
