/*
 * Renders the point symbols and then the line styles through one shared plan engine, each into its
 * own transparent pixmap, so list order follows drawing order.
 */
#include "drawing/StyleImages.h"

#include "drawing/QMVPanZoom.h"

#include <QPainter>

TQMVImageList MakeStyleImageList(int side)
{
    TQMVImageList list;
    list.reserve(StyleImageCount);
    // Drawing units are pixels of the picture.
    TQMVDirtDrawEngine engine;
    engine.OnDrawingToScreen = [](const TQMVRealPoint& p, QPoint& px, QObject*) {
        px = QPoint(RoundClipped(p.X), RoundClipped(p.Y));
    };
    engine.SetLineColor(0);
    engine.SetLineWidth(1);
    const auto picture = [&](const auto& draw) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        engine.SetCanvas(&p);
        draw();
        // The engine outlives this painter, so it must drop the pointer before the painter is
        // destroyed.
        engine.SetCanvas(nullptr);
        p.end();
        list.append(pm);
    };
    // Integer division puts the centre on a whole pixel: a side of 24 or 25 gives 12.
    const double middle = static_cast<double>(side / 2);
    for (int style = 0; style < LineStyleImageOffset - PointStyleImageOffset; ++style)
        picture([&] {
            engine.SetPointStyle(static_cast<TZRPointStyle>(style));
            engine.PointAt({middle, middle});
        });
    for (int style = 0; style < StyleImageCount - LineStyleImageOffset; ++style)
        picture([&] {
            engine.SetLineStyle(style);
            engine.MoveTo({1, middle});
            engine.LineTo({side - 1.0, middle});
        });
    return list;
}
