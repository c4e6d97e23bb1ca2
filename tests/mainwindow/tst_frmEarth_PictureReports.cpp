// The Reports menu's pictures: offered for a calculated project, their
// preparation dialogs starting from the 3-D View page.

#include "TestFrame.h"
#include "mainwindow/View3DPage.h"

#include "document/CalcRunner.h"
#include "reports/dlg_PictureReports.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// With GRAVELON_SCREENSHOT_DIR set (scripts/pages-screenshots.sh), the
// dialog as the test sees it, for looking at by eye.
void shotOf(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs the menu item and hands its modal dialog to look, then closes it.
template <class Dialog>
bool withDialog(QAction* item, const std::function<void(Dialog&)>& look)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        look(*d);
        d->btnCancel->click();
    });
    item->trigger();
    return seen;
}

} // namespace

class tst_frmEarth_PictureReports : public QObject {
    Q_OBJECT

private slots:
    void thePicturesAreOfferedAndPreparedFromThe3DView()
    {
        TestFrame w;
        openProject(w, fixture("topsoil_trench.ewd"));
        headless::CalculateGrid(*w.dmDirt);
        w.setGridCalculated(true);
        w.resize(1100, 700);
        w.show();
        w.rgTask()->SetItemIndex(tp3DView);
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        for (QAction* a : {m.mnuRpt3D, m.mnuRptPlanCF, m.mnuRptTakeoff})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));

        const TQMVPlot3D& page = *w.View3DPage()->Plot3DView();
        QVERIFY(withDialog<Tdlg_Plot3DReport>(m.mnuRpt3D, [&](Tdlg_Plot3DReport& d) {
            QCOMPARE(d.Plot3DPreview->ViewAngleX(), page.ViewAngleX());
            QCOMPARE(d.Plot3DPreview->ViewAngleZ(), page.ViewAngleZ());
            QCOMPARE(d.Plot3DPreview->ColorLow(), page.ColorLow());
            QCOMPARE(d.Plot3DPreview->GridMat(), page.GridMat());
            shotOf(d, QStringLiteral("prepare-3d-report"));
        }));
        QVERIFY(withDialog<Tdlg_RptPlanCF>(m.mnuRptPlanCF, [&](Tdlg_RptPlanCF& d) {
            // Seen from above.
            QCOMPARE(d.Plot3DPreview->ViewAngleX(), 0.0);
            QCOMPARE(d.Plot3DPreview->ViewAngleZ(), 0.0);
            shotOf(d, QStringLiteral("prepare-plan-cut-fill"));
        }));
        QVERIFY(withDialog<TdlgPrtTakeoff>(m.mnuRptTakeoff, [&](TdlgPrtTakeoff& d) {
            QVERIFY(d.Form);
            shotOf(d, QStringLiteral("print-takeoff"));
        }));
        // Nothing is left busy.
        QVERIFY(!w.Busy());
    }
};

QTEST_MAIN(tst_frmEarth_PictureReports)
#include "tst_frmEarth_PictureReports.moc"
