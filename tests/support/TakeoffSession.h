#pragma once

// The whole window on its Takeoff page with the simulated puck, for the
// take-off tests; needs the window and QtTest (TabletTestRig.h does not).

#include "TabletTestRig.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "digitizing/frmEarth_Main.h"
#include "digitizing/qmvbutton.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"

#include <QAction>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tablettest {

// The window, its puck and the puck's buttons, for one test.
struct TakeoffSession {
    TfrmEarthMain w;
    TQMVButtonHandler buttons;
    std::unique_ptr<SimPuck> puck;
};

// The window on the Takeoff page, the puck's buttons (the first, then the
// next...) taking these actions, and the project (none: a new one, 1000
// units each way at 1" = 100') lying on the tablet as it is; the elevation
// dialog does not ask. Null when the window did not start or open it.
inline std::unique_ptr<TakeoffSession> startTakeoff(std::initializer_list<std::int32_t> actions,
                                                    const QString& project = {})
{
    auto s = std::make_unique<TakeoffSession>();
    TfrmEarthMain& w = s->w;
    if (!QTest::qWaitFor([&] { return w.StartupHandled(); }))
        return nullptr;
    if (!project.isEmpty() && !w.OpenProjectFile(project))
        return nullptr;
    int button = 0;
    for (const std::int32_t action : actions)
        s->buttons.entry(button++) = TButtonInfo{action, 0, {}};
    w.Tablet()->SetButtonHandler(&s->buttons);
    s->puck = std::make_unique<SimPuck>(*w.Tablet());
    THeaderInfo& h = *w.dmDirt->HeaderInfo();
    if (project.isEmpty()) {
        h.Factor = 1200;
        h.Scale = "1\" = 100'";
        h.Units = 3;
        h.DrawingExtent = {1000, 1000};
        h.OriginalDistance = 1000 * std::sqrt(2.0);
    }
    h.Origin = {0, 0};
    h.Shrink = 1.0;
    h.Skew = 0.0;
    w.UpdateTaskAvailability();
    w.show();
    // Showing restores the size a window was closed at; every test starts at this one.
    w.resize(1000, 700);
    w.activateWindow();
    // The menus' keys reach the active window only.
    if (!QTest::qWaitForWindowActive(&w))
        return nullptr;
    // Showing the window restores the saved choices; this one afterwards.
    w.Menus().mnuOptShowElevDlg->setChecked(false);
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    return s;
}

// The window's project lying on the tablet as it is (no offset or shrink),
// 1000 units each way.
inline void layAsIs(TfrmEarthMain& w)
{
    THeaderInfo& h = *w.dmDirt->HeaderInfo();
    h.Origin = {0, 0};
    h.Shrink = 1.0;
    h.DrawingExtent = {1000, 1000};
    w.UpdateTaskAvailability();
}

// The window shown and active (the menus' keys reach the active window
// only), on its Takeoff page; false when it did not become active.
inline bool showTakeoffPage(TfrmEarthMain& w)
{
    w.show();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w))
        return false;
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    return true;
}

// The drawing point a tablet position is taken at.
inline TQMVRealPoint at(TfrmEarthMain& w, int x, int y) { return w.TabletToDrawing({double(x), double(y)}); }
inline TQMVRealPoint mid(const TQMVRealPoint& a, const TQMVRealPoint& b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// Whether a pixel holds any ink (the plan is white).
inline bool dark(QRgb c) { return (c & 0xFFFFFF) != 0xFFFFFF; }

// Whether the plan shows the colour (0x00BBGGRR; none: any ink) within two
// pixels of a drawing point.
inline bool planShows(TfrmEarthMain& w, const TQMVRealPoint& p, std::optional<TColor> colour = {})
{
    const QImage plan = w.PlanView()->PaintBox()->grab().toImage();
    const QPoint c = w.PlanView()->BmptoPBox(p);
    const QRgb want = colour ? qRgb(int(*colour & 0xFF), int((*colour >> 8) & 0xFF), int((*colour >> 16) & 0xFF)) : 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = c + QPoint(dx, dy);
            if (!plan.rect().contains(q))
                continue;
            const QRgb rgb = plan.pixel(q);
            if (colour ? (rgb & 0xFFFFFF) == (want & 0xFFFFFF) : dark(rgb))
                return true;
        }
    return false;
}

} // namespace tablettest
