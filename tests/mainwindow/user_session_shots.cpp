// One user's session at the program's window, a picture at every step, for
// looking at by eye (scripts/user-session-screenshots.sh): start, open a
// project, take-off, calculate, 3-D view, a report previewed and saved as PDF
// and XLSX, a new scale, help, the about box, and closing past the save prompt.
//   user_session_shots PROJECT OUT_DIR
// Exits non-zero when a step did not happen.

#include "digitizing/frmEarth_Main.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/dlgSavePhase.h"
#include "dialogs/qmvscale_base.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/dlg_Startup.h"
#include "mainwindow/zrabtbox.h"
#include "platform/report/ReportPreview.h"
#include "ShotProgram.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

using shots::fail;
using shots::gFailures;
using shots::gOut;
using shots::save;

// Once a modal window of type T is up: its picture, then what the user does.
// Returns a flag that tells whether it came.
template <class T>
std::shared_ptr<bool> whenModal(const QString& name, std::function<void(T*)> act)
{
    auto came = std::make_shared<bool>(false);
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *came = true;
        save(dlg, name);
        act(dlg);
    });
    timer->start();
    return came;
}

void clickBox(QMessageBox* box, QMessageBox::StandardButton which)
{
    if (QAbstractButton* b = box->button(which))
        b->click();
    else
        box->reject();
}

void check(const std::shared_ptr<bool>& came, const char* what)
{
    if (!QTest::qWaitFor([&] { return *came; }, 5000))
        fail(what);
}

// A modal window no step expects, up for two seconds: pictured, named, closed.
void watchForStrayModals()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(2000);
    auto last = std::make_shared<QPointer<QWidget>>();
    auto count = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // A busy dialog belongs to the step that runs; a loaded machine keeps it up longer.
        if (modal && modal->inherits("TdlgBusy"))
            modal = nullptr;
        if (modal && modal == *last) {
            ++*count;
            std::fprintf(stderr, "user session: unexpected %s \"%s\"\n", modal->metaObject()->className(),
                         qPrintable(modal->windowTitle()));
            ++gFailures;
            modal->grab().save(gOut + QStringLiteral("/stray-%1.png").arg(*count));
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        }
        *last = modal;
    });
    timer->start();
}

} // namespace

int main(int argc, char* argv[])
{
    ShotProgram program("user session", argc, argv);
    if (!program.ok)
        return 2;
    if (auto* qtUi = dynamic_cast<gv::QtUserInterface*>(&gv::userInterface()))
        InstallSavePhaseDialog(*qtUi);
    const QString project = program.project();

    watchForStrayModals();
    // Start: the start-up dialog over a fresh project; the user goes on without it.
    TfrmEarthMain w;
    w.OfferStartupDialog = true;
    w.resize(1200, 800);
    auto startup = whenModal<TdlgStartup>(QStringLiteral("01-startup"), [](TdlgStartup* d) { d->reject(); });
    w.show();
    if (!QTest::qWaitFor([&] { return w.StartupHandled(); }, 10000))
        fail("the window did not start");
    check(startup, "no start-up dialog");
    save(&w, QStringLiteral("02-fresh"));

    // Open through Project > Open and its file dialog.
    TMainMenus& m = w.Menus();
    auto open = whenModal<QFileDialog>(QStringLiteral("03-open-dialog"), [project](QFileDialog* d) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return fail("the file dialog has no file name box");
        name->setText(project);
        QTest::keyClick(name, Qt::Key_Return);
    });
    w.alProject().execute(m.actProjOpen);
    check(open, "no file dialog on Open");
    if (QString::fromStdString(w.dmDirt->FileName()) != project)
        fail("the project did not open");
    save(&w, QStringLiteral("04-opened"));
    // The test projects were never laid on a tablet: place the drawing as
    // Pos. Drawing would, so that take-off and the reports are offered.
    THeaderInfo& header = *w.dmDirt->HeaderInfo();
    header.Origin = {0, 0};
    header.Shrink = 1.0;
    w.UpdateTaskAvailability();

    w.rgTask()->SetItemIndex(tpTakeoff);
    save(&w, QStringLiteral("05-takeoff"));

    w.alProject().execute(m.actProjCalculate);
    if (!w.GetCalculated())
        fail("the project did not calculate");
    w.rgTask()->SetItemIndex(tpCalculations);
    save(&w, QStringLiteral("06-calculated"));

    w.rgTask()->SetItemIndex(tp3DView);
    save(&w, QStringLiteral("07-3dview"));
    w.rgTask()->SetItemIndex(tpCrossSections);
    save(&w, QStringLiteral("07a-cross-sections"));
    w.rgTask()->SetItemIndex(tpSoilAnalysis);
    save(&w, QStringLiteral("07b-soil-analysis"));
    // A narrow window: the pages' button rows wrap, nothing is cut off.
    const QSize wide = w.size();
    w.resize(800, wide.height());
    for (const auto& [page, name] : {std::pair{tpTakeoff, "07c-takeoff-narrow"}, std::pair{tp3DView, "07d-3dview-narrow"},
                                     std::pair{tpGridData, "07e-grid-data-narrow"}}) {
        w.rgTask()->SetItemIndex(page);
        save(&w, QString::fromLatin1(name));
    }
    std::printf("narrowest window: %d px\n", w.minimumSizeHint().width());
    if (w.width() > 800)
        fail("the window cannot be made 800 pixels wide");
    w.resize(wide);

    // A report in its preview, saved from there as PDF and XLSX.
    emit m.mnuReports->aboutToShow();
    auto preview = whenModal<gv::report::ReportPreview>(QStringLiteral("08-report-preview"),
                                                        [](gv::report::ReportPreview* p) {
                                                            if (!p->saveTo(gOut + QStringLiteral("/report.pdf")))
                                                                fail("the report was not saved as PDF");
                                                            if (!p->saveTo(gOut + QStringLiteral("/report.xlsx")))
                                                                fail("the report was not saved as XLSX");
                                                            p->reject();
                                                        });
    m.commands->execute(m.mnuRptCutFill);
    check(preview, "no report preview");

    // A new scale: the change is confirmed, then metric chosen.
    auto confirm = whenModal<QMessageBox>(QStringLiteral("09-scale-confirm"),
                                          [](QMessageBox* b) { clickBox(b, QMessageBox::Ok); });
    auto scale = whenModal<TdlgScale_base>(QStringLiteral("10-scale"), [](TdlgScale_base* d) {
        QTest::mouseClick(d->UnitsButton(2), Qt::LeftButton);
        save(d, QStringLiteral("11-scale-metric"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    w.alProject().execute(m.actProjScale);
    check(confirm, "no confirmation of the scale change");
    check(scale, "no scale dialog");
    w.rgTask()->SetItemIndex(tpOverview);
    save(&w, QStringLiteral("12-scaled"));

    m.mnuHelpContents->trigger();
    QWidget* help = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (dynamic_cast<gv::HelpWindow*>(top) && top->isVisible())
            help = top;
    if (help) {
        save(help, QStringLiteral("13-help"));
        help->close();
    } else {
        fail("no help window");
    }

    auto about = whenModal<TZRAbout_Dlg>(QStringLiteral("14-about"), [](TZRAbout_Dlg* d) { d->accept(); });
    m.mnuHelpAbout->trigger();
    check(about, "no about box");

    // Close: the changed project asks to be saved; the user declines.
    auto prompt = whenModal<QMessageBox>(QStringLiteral("15-save-prompt"),
                                         [](QMessageBox* b) { clickBox(b, QMessageBox::No); });
    if (!w.close())
        fail("the window did not close");
    check(prompt, "no save prompt at close");
    return program.result();
}
