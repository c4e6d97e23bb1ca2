// The main window at a large and a small size, each page, and the Open and
// Save dialogs, pictured for looking at by eye (scripts/layout-screenshots.sh).
// Prints the window's size after each page, so growth shows.
//   layout_shots PROJECT OUT_DIR

#include "digitizing/frmEarth_Main.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "mainwindow/MainMenus.h"
#include "ShotProgram.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

using shots::fail;
using shots::save;

// Pictures the first file dialog that comes up and cancels it.
std::shared_ptr<bool> pictureFileDialog(const QString& name)
{
    // Shared with the timer's handler, which runs after this function has returned: the caller
    // gets false now and reads true once a file dialog has been pictured.
    auto came = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        // The calculated project asks to be saved first: not now.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // A box without a No button is rejected instead. Either way the timer keeps running,
            // because the file dialog is still to come.
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->reject();
            return;
        }
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before the picture and the reject, so no later tick handles the same dialog
        // twice. The timer is deleted later because its own handler is still running.
        timer->stop();
        timer->deleteLater();
        *came = true;
        save(dlg, name);
        dlg->reject();
    });
    timer->start();
    return came;
}

} // namespace

int main(int argc, char* argv[])
{
    ShotProgram program("layout shots", argc, argv);
    if (!program.ok)
        return 2;
    TfrmEarthMain w;
    w.resize(900, 600);
    w.show();
    if (!QTest::qWaitFor([&] { return w.StartupHandled(); }, 10000))
        fail("the window did not start");
    if (!w.OpenProjectFile(program.project()))
        fail("the project did not open");
    THeaderInfo& header = *w.dmDirt->HeaderInfo();
    // Take-off and reports wait for a drawing placed on the tablet; an origin and a shrink of 1
    // stand for that placing, and the update then offers the pages.
    header.Origin = {0, 0};
    header.Shrink = 1.0;
    w.UpdateTaskAvailability();
    TMainMenus& m = w.Menus();
    w.alProject().execute(m.actProjCalculate);

    // Indexed by page number, so the order must follow TTaskPage, with a name for each page below
    // tpCount.
    const char* const names[] = {"overview", "takeoff", "calculations", "3dview", "cross-sections", "grid-data",
                                 "soil-analysis"};
    for (const QSize size : {QSize(900, 600), QSize(1800, 1150), QSize(700, 480), QSize(560, 380)}) {
        w.resize(size);
        QTest::qWait(100);
        for (int page = 0; page < tpCount; ++page) {
            QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
            QTest::qWait(50);
            QWidget* shown = w.Page(TTaskPage(page));
            // Asked size first, then the actual one: "560x380" followed by "window 700x380" would
            // mean a page widened the window.
            std::printf("%dx%d %s: window %dx%d, page needs %dx%d\n", size.width(), size.height(), names[page],
                        w.width(), w.height(), shown->minimumSizeHint().width(), shown->minimumSizeHint().height());
            // Page 1 at the first size is saved as "900x600-takeoff".
            save(&w, QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(QLatin1String(names[page])));
        }
    }
    w.resize(1200, 800);
    // Armed before the command, since a modal dialog can hold execute() until something closes it.
    auto open = pictureFileDialog(QStringLiteral("open-dialog"));
    w.alProject().execute(m.actProjOpen);
    QTest::qWait(200);
    if (!*open)
        fail("no Open dialog");
    auto saveAs = pictureFileDialog(QStringLiteral("save-dialog"));
    w.alProject().execute(m.actProjSaveAs);
    QTest::qWait(200);
    if (!*saveAs)
        fail("no Save dialog");
    // Both pollers have stopped by now, so nothing would answer a question about saving.
    w.dmDirt->setChanged(false, false);
    return program.result();
}
