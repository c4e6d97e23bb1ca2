// The windows a user edits objects with, pictured for looking at by eye
// (scripts/editing-screenshots.sh): the properties panel of every object
// kind with its further pages, the properties dialog of every kind, the
// elevation dialogs, Define Trench, the soil type lookup and Boring Log
// Setup in both its modes.
//   editing_shots PROJECT OUT_DIR
// Exits non-zero when a window did not come.

#include "digitizing/frmEarth_Main.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogs/dlgDefineTrench.h"
#include "dialogs/dlgElevation.h"
#include "dialogs/dlgProperties.h"
#include "dialogs/dlgSoilLookup.h"
#include "mainwindow/DocumentNotifier.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "ShotProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using shots::fail;
using shots::gOut;
using shots::save;

// Runs show, which opens a modal window of type T; once it is up, act
// (pictures, then closing it). A window that does not come is a failure.
template <class T>
void modal(const QString& what, const std::function<void()>& show, const std::function<void(T*)>& act)
{
    // The timer's handler shares these two values with this function through pointers, because it
    // runs inside the event loop that show starts and may also run after show has returned.
    auto came = std::make_shared<bool>(false);
    auto strayTicks = std::make_shared<int>(0);
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* up = QApplication::activeModalWidget();
        auto* dlg = qobject_cast<T*>(up);
        // Another window in its way is pictured, named and closed.
        if (up && !dlg && ++*strayTicks > 50) {
            *strayTicks = 0;
            fail(QStringLiteral("unexpected \"%1\" before the %2").arg(up->windowTitle(), what));
            up->grab().save(gOut + QStringLiteral("/stray-") + what + QStringLiteral(".png"));
            if (auto* d = qobject_cast<QDialog*>(up))
                d->reject();
            else
                up->close();
        }
        // A dialog can be the active modal widget before it is visible, so polling goes on until
        // there is something to picture.
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before act runs: save waits 150 ms in the event loop, and a live 20 ms timer
        // would enter this handler again and run act on the same dialog.
        timer->stop();
        timer->deleteLater();
        *came = true;
        act(dlg);
        // act may have closed the dialog itself, as a click on OK does. Otherwise it is rejected
        // here, or a blocking show would never return. dlg is read after act, so act may close it
        // but must not delete it.
        if (dlg->isVisible())
            dlg->reject();
    });
    timer->start();
    // A blocking show returns only after the handler above has closed the dialog, so the wait
    // below normally ends at once. The five seconds count from show's return and cover a window
    // that opens late or not at all.
    show();
    if (!QTest::qWaitFor([&] { return *came; }, 5000)) {
        // The timer would otherwise keep polling and could catch a dialog meant for a later call.
        timer->deleteLater();
        fail(QStringLiteral("no ") + what);
    }
}

// One object of each kind the project lacks, with three corners.
void addObjects(TdmDirt& d)
{
    // One triangle serves all the outlines, shifted a little for most kinds so that they do not
    // hide each other: the first corner is (40, 40) for the region, (40, 50) for the contour and
    // (40, 30) for the trench.
    const double xs[] = {40, 160, 100};
    const double ys[] = {40, 60, 150};
    // Each outlined object is begun by its own call and then given its corners one at a time, so
    // the two must stay together and in this order. Points and borings take their single position
    // in the one call.
    d.SaveRegion(0x0000FF, 0, 4, 1, true, {}, 0.5, 1);
    for (int i = 0; i < 3; ++i)
        d.SaveRegionPoint(xs[i], ys[i]);
    d.SaveContour(0x008000, 1, 1, 101.0, false, {});
    for (int i = 0; i < 3; ++i)
        d.SaveContourPoint(xs[i], ys[i] + 10);
    d.SavePoint(0x800000, 3, 1, 102.5, false, 80, 80, {});
    d.SaveArea(0x008080, 0, 5, 1, false, 0);
    for (int i = 0; i < 3; ++i)
        d.SaveAreaPoint(xs[i] + 5, ys[i], 103.0);
    d.SaveTrench(0x000080, 2, 2);
    for (int i = 0; i < 3; ++i)
        d.SaveTrenchPoint(xs[i], ys[i] - 10, 98.0, true);
    d.SaveDesignLine(0x808000, 3, 1, false);
    for (int i = 0; i < 3; ++i)
        d.SaveDesignLinePoint(xs[i] - 5, ys[i], 100.0);
    d.SaveLength(0x404040, 4, 1);
    for (int i = 0; i < 3; ++i)
        d.SaveLengthPoint(xs[i], ys[i] + 20, 0.0);
    d.SaveBoringLog(0x000080, 3, 1, 104.0, 120, 90);
    // A record still being edited or inserted is posted, so that the panels and dialogs start from
    // finished records. The casts give the list one element type.
    for (TQMVMemTableDirt* t : {static_cast<TQMVMemTableDirt*>(&d.tblRegion), static_cast<TQMVMemTableDirt*>(&d.tblContour),
                                static_cast<TQMVMemTableDirt*>(&d.tblPoint), static_cast<TQMVMemTableDirt*>(&d.tblPoly),
                                static_cast<TQMVMemTableDirt*>(&d.tblTrench), static_cast<TQMVMemTableDirt*>(&d.tblDes_Line),
                                static_cast<TQMVMemTableDirt*>(&d.tblLength), static_cast<TQMVMemTableDirt*>(&d.tblBorings)})
        if (t->state() != gv::DatasetState::Browse)
            t->post();
}

// Indexed by the kind number, which is also the row in the take-off combo box; the order here must
// follow that box.
const char* const kKindNames[] = {"project-boundary", "topsoil-strip", "topsoil-respread", "contour", "point",
                                  "area",             "trench",        "design-line",      "boring",  "length"};

// The panel of the kind on its first object, then each further page.
void panelShots(TfrmEarthMain& w, int kind)
{
    const QString name = QStringLiteral("panel-%1-%2").arg(kind).arg(QLatin1String(kKindNames[kind]));
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    // Setting a combo box's index from code does not emit activated, so the selection handler is
    // called directly.
    w.cmbTakeoffSelect();
    w.StepObject(updUp);
    emit w.Notifier().selectionChanged();
    QWidget* panel = w.TakeoffPage()->pnlProperties();
    save(panel, name);
    // The first page is in the picture already taken, so the loop starts at 1. Kinds without a tab
    // widget get that one picture only.
    if (auto* tabs = w.TakeoffPage()->propertyPages()->widget(kind)->findChild<QTabWidget*>()) {
        for (int i = 1; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            save(panel, name + QLatin1Char('-') + tabs->tabText(i).remove(QLatin1Char(' ')));
        }
        // Kinds 3 and 8 are shown again later and should start from their first page.
        tabs->setCurrentIndex(0);
    }
}

void propertiesShot(TfrmEarthMain& w, int kind, gv::DataSource* source, gv::DataSource* elevation,
                    const QString& caption)
{
    // The caption also names the dialog in modal's failure messages.
    modal<Tdlg_Properties>(
        caption, [&] { w.ShowPropertiesDialog(kind, source, caption, elevation); },
        [&](Tdlg_Properties* f) {
            save(f, QStringLiteral("properties-%1-%2").arg(kind).arg(QLatin1String(kKindNames[kind])));
            // The style list open, with its pictures.
            QComboBox* styles = kind == 4 ? f->cmbPointStyle : kind == 3 ? f->cmbContourLineStyle : nullptr;
            if (styles) {
                styles->showPopup();
                // The open list is a top-level window of its own, so grabbing the dialog would not
                // include it.
                save(styles->view()->window(), QStringLiteral("properties-%1-styles").arg(kind));
                styles->hidePopup();
            }
            // Closes the dialog through its own accept path; if it stays up, modal rejects it.
            f->btnOK->click();
        });
}

} // namespace

int main(int argc, char* argv[])
{
    // Creates the application object, so it must come before any widget.
    ShotProgram program("editing shots", argc, argv);
    if (!program.ok)
        return 2;

    TfrmEarthMain w;
    w.resize(1200, 800);
    w.show();
    // A failure is only counted, here and below, so the remaining pictures are still attempted and
    // the exit code tells of it at the end.
    if (!QTest::qWaitForWindowExposed(&w))
        fail(QStringLiteral("the window did not show"));
    if (!w.OpenProjectFile(program.project()))
        fail(QStringLiteral("the project did not open"));
    TdmDirt& d = *w.dmDirt;
    // Done before any picture, so that the panels and dialogs have objects to show.
    addObjects(d);
    TMainMenus& m = w.Menus();
    w.rgTask()->SetItemIndex(tpTakeoff);
    for (int kind = 0; kind < 10; ++kind)
        panelShots(w, kind);
    // The number row shows while Examine is ticked.
    panelShots(w, 3);
    m.mnuCheckingExamine->setChecked(true);
    save(w.TakeoffPage()->pnlProperties(), QStringLiteral("panel-3-contour-examine"));
    m.mnuCheckingExamine->setChecked(false);

    m.mnuOptShowElevDlg->setChecked(true);
    // Kinds 0 and 1 share the region table and caption; the kind number keeps their picture files
    // apart.
    propertiesShot(w, 0, &d.dsRegion, nullptr, QStringLiteral("Region Properties"));
    propertiesShot(w, 1, &d.dsRegion, nullptr, QStringLiteral("Region Properties"));
    propertiesShot(w, 3, &d.dsContour, &d.dsContour, QStringLiteral("Contour Line Properties"));
    propertiesShot(w, 4, &d.dsPoint, &d.dsPoint, QStringLiteral("Point Elevation Properties"));
    // Areas and design lines carry an elevation at each corner, as addObjects gives them, so the
    // elevation source is the corner table. A contour has one elevation for the whole line and
    // passes its own table twice.
    propertiesShot(w, 5, &d.dsPoly, &d.dsPolyXY, QStringLiteral("Area Elevation Properties"));
    propertiesShot(w, 7, &d.dsDes_Line, &d.dsDes_LineXY, QStringLiteral("Design Line Properties"));
    propertiesShot(w, 9, &d.dsLength, nullptr, QStringLiteral("Length Properties"));

    // These handlers only take a picture; modal closes the dialog afterwards.
    modal<Tdlg_Elevation>(
        QStringLiteral("elevation dialog"), [&] { w.ShowElevationDialog(true, false, 2320, nullptr); },
        [](Tdlg_Elevation* f) { save(f, QStringLiteral("elevation")); });
    modal<Tdlg_Elevation>(
        QStringLiteral("inverse elevation dialog"), [&] { w.ShowElevationDialog(false, true, 2350, nullptr); },
        [](Tdlg_Elevation* f) { save(f, QStringLiteral("elevation-inverse")); });

    m.mnuOptShowTrenchDefDlg->setChecked(true);
    // Puts the table on its last trench before the dialog is asked for.
    d.tblTrench.last();
    modal<Tdlg_DefineTrench>(
        QStringLiteral("Define Trench"), [&] { w.DefineTrenchHook(false); },
        [](Tdlg_DefineTrench* f) {
            save(f, QStringLiteral("define-trench-schematic"));
            for (QRadioButton* b : f->findChildren<QRadioButton*>())
                if (b->text() == QLatin1String("Actual"))
                    b->click();
            save(f, QStringLiteral("define-trench-actual"));
        });

    // The panel was last left on contours, so borings are chosen again before their buttons are
    // clicked.
    panelShots(w, 8);
    auto* soilTypes = w.findChild<QToolButton*>(QStringLiteral("btnSoilTypes"));
    modal<Tdlg_SoilLookup>(
        QStringLiteral("Soil Type Lookup"), [&] { soilTypes->click(); },
        [](Tdlg_SoilLookup* f) { save(f, QStringLiteral("soil-lookup")); });

    const auto boringPages = [](const QString& name) {
        // The name is captured by value, because the returned handler runs after the outer call
        // has ended. Pages are numbered from 0, as in boring-setup-0.
        return [name](Tdlg_BoringSetup* f) {
            for (int page = 0; page < f->PageCount(); ++page) {
                f->SetPage(page);
                save(f, QStringLiteral("%1-%2").arg(name).arg(page));
            }
        };
    };
    modal<Tdlg_BoringSetup>(
        QStringLiteral("Boring Log Setup"), [&] { w.alProject().execute(m.actProjBoringSetup); },
        boringPages(QStringLiteral("boring-setup")));
    auto* entry = w.findChild<QToolButton*>(QStringLiteral("btnBoringDialog"));
    // Same dialog type as above, reached through the panel's button instead of the menu action;
    // only the file names tell the two sets apart.
    modal<Tdlg_BoringSetup>(
        QStringLiteral("Boring Log Entry"), [&] { entry->click(); }, boringPages(QStringLiteral("boring-entry")));

    return program.result();
}
