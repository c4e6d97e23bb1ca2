// The window at the size a new user first gets on the screen it runs on,
// then at 800 x 600 and enlarged: the Takeoff page with the whole project
// fitted, and the properties panel of a selected object. For looking at by
// eye (scripts/window-size-screenshots.sh, which runs it on screens of
// 1366 x 768 and 800 x 600).
//   window_size_shots PROJECT OUT_DIR

#include "digitizing/frmEarth_Main.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "ShotProgram.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <cstdio>

using shots::fail;
using shots::save;

namespace {

void report(TfrmEarthMain& w, const char* what)
{
    const QRect g = w.frameGeometry();
    std::printf("%s: window %dx%d at %d,%d, plan view %dx%d\n", what, g.width(), g.height(), g.x(), g.y(),
                w.PlanView()->width(), w.PlanView()->height());
}

void fit(TfrmEarthMain& w)
{
    auto* button = w.findChild<QToolButton*>(QStringLiteral("sbZoomProj"));
    if (!button)
        return fail(QStringLiteral("no Fit project in window button"));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[])
{
    ShotProgram program("window size shots", argc, argv);
    if (!program.ok)
        return 2;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QString on = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    TfrmEarthMain w;
    w.show();
    if (!QTest::qWaitFor([&] { return w.StartupHandled(); }, 10000))
        fail(QStringLiteral("the window did not start"));
    if (!w.OpenProjectFile(program.project()))
        fail(QStringLiteral("the project did not open"));
    THeaderInfo& header = *w.dmDirt->HeaderInfo();
    header.Origin = {0, 0};
    header.Shrink = 1.0;
    w.UpdateTaskAvailability();
    report(w, "first size");
    save(&w, on + QStringLiteral("-01-overview"));
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    save(&w, on + QStringLiteral("-02-takeoff"));
    fit(w);
    save(&w, on + QStringLiteral("-03-fitted"));
    w.alProject().execute(w.Menus().actProjCalculate);
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    if (auto* up = w.findChild<QToolButton*>(QStringLiteral("btnStepUp")))
        QTest::mouseClick(up, Qt::LeftButton);
    save(&w, on + QStringLiteral("-04-object"));

    w.showNormal();
    w.resize(800, 600);
    QTest::qWait(200);
    fit(w);
    report(w, "800 x 600");
    save(&w, on + QStringLiteral("-05-800x600-fitted"));
    w.showMaximized();
    QTest::qWait(300);
    report(w, "enlarged");
    save(&w, on + QStringLiteral("-06-enlarged"));
    w.hide();
    return program.result();
}
