// The window at the size a new user first gets on the screen it runs on,
// then at 800 x 600 and enlarged: the Takeoff page with the whole project
// fitted, the properties panel of a selected object, and at each size every
// page of the calculated project and the Review display. For looking at by
// eye (scripts/window-size-screenshots.sh, which runs it on screens of
// 1366 x 768 and 800 x 600).
//   window_size_shots PROJECT OUT_DIR

#include "digitizing/frmEarth_Main.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "ShotProgram.h"

#include <QComboBox>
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

const char* const kPageNames[] = {"overview", "takeoff", "calculations", "3dview", "cross-sections", "grid-data",
                                  "soil-analysis"};

// Every page as the user reaches it, by its button.
void everyPage(TfrmEarthMain& w, const QString& prefix)
{
    for (int page = 0; page < tpCount; ++page) {
        QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
        QTest::qWait(100);
        save(&w, prefix + QLatin1Char('-') + QLatin1String(kPageNames[page]));
    }
    // Everything taken off, as Review shows it, then back to the first kind.
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    w.Menus().actReview->trigger();
    save(&w, prefix + QStringLiteral("-takeoff-review"));
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(0);
}

// Without a window manager a maximised window keeps its size: take the
// screen's free area, as one would.
void maximise(TfrmEarthMain& w)
{
    w.showMaximized();
    QTest::qWait(300);
    const QRect free = w.screen()->availableGeometry();
    if (w.frameGeometry().size() != free.size())
        w.setGeometry(free);
    QTest::qWait(300);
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
    everyPage(w, on + QStringLiteral("-first"));

    w.showNormal();
    w.resize(800, 600);
    QTest::qWait(200);
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    fit(w);
    report(w, "800 x 600");
    save(&w, on + QStringLiteral("-05-800x600-fitted"));
    everyPage(w, on + QStringLiteral("-800x600"));
    maximise(w);
    QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
    report(w, "enlarged");
    save(&w, on + QStringLiteral("-06-enlarged"));
    everyPage(w, on + QStringLiteral("-maximised"));
    w.hide();
    return program.result();
}
