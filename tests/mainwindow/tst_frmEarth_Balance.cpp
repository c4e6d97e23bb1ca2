// Balance on the Calculations page: on a site with one fill depth all over,
// a press of Balance and a new calculation leave nothing to cut or fill,
// and the page asks for no further change.

#include "TestFrame.h"

#include "document/EarthworkTotals.h"
#include "document/ProjectFileLines.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/MainMenus.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 240 x 180 ft site at a foot per drawing unit with 20 ft squares, whose
// edges lie on node lines, 2 ft below its proposed grade everywhere.
QByteArray levelSite()
{
    const char* lines[] = {
        "[Header]=12",
        "0=1\t\t\t0", "0=2\t\t\t0", "0=3\t\t\t0", "0=4\t\t\t0", "0=5\t\t\t0", "0=6\t\t\t0", "0=7\t\t\t0", "0=8\t\t\t0",
        "92=0\t0\t0\t0\t0\t0\t1",
        "94=0\t100\t100\t1\t1\t1\t1\t1\t50\t45\t0\t0\t0",
        "95=20\t1\t1\t1\t1",
        "96=20\t0\t0\t0\t0\t0\t0",
        "97=3\t1\" = 100'\t1200\t100\t0\t1\t1",
        "98=0\t0\t0\t0\t\t\t",
        "99=11000\t8500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1",
        "93=0\t0\t0\t0\t0\t240\t0\t180\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0",
        "[Region]=1\t0\tTrue\t0\t0\t0\t1\t1\t4\tRegion\t\"\"\tPoints",
        "1\t0\t0\t2\t240\t0\t3\t240\t180\t4\t0\t180\t",
        "[Existing]",
        "[Point Elevation]=1\t100\t32768\t0\t1\t120\t90\t\"\"",
        "[Proposed]",
        "[Point Elevation]=2\t102\t32768\t0\t1\t120\t90\t\"\"",
    };
    TProjectLineWriter w;
    for (const char* l : lines)
        w.WriteLine(l);
    w.WriteChecksumLine();
    return QByteArray::fromStdString(w.Bytes());
}

QAbstractButton* pageButton(TfrmEarthBase& w, const char* name)
{
    return w.CalculationsPage()->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// The window on the Calculations page with the project at path open.
void showOnCalculations(TestFrame& w, const QString& path)
{
    QVERIFY(w.OpenProjectFile(path));
    w.rgTask()->setButtonEnabled(tpCalculations, true);
    w.rgTask()->SetItemIndex(tpCalculations);
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// The last row of the totals list: the site balance.
QString balanceRow(TfrmEarthBase& w)
{
    const std::vector<TTotalsRow> rows = w.Totals().Rows(TEarthworkTotals::SiteOf(*w.dmDirt, false));
    return rows.empty() ? QString() : QString::fromStdString(rows.back().Label + rows.back().Bank);
}

} // namespace

class TestFrmEarthBalance : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;
    QTemporaryDir dir;

private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void balanceLeavesTheSiteBalanced()
    {
        const QString path = dir.filePath(QStringLiteral("level.ewd"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(levelSite());
        }
        TestFrame w;
        showOnCalculations(w, path);
        if (QTest::currentTestFailed())
            return;
        QAbstractButton* calculate = pageButton(w, "btnCalculate");
        QAbstractButton* balance = pageButton(w, "btnBalance");
        QVERIFY(calculate && balance);

        QVERIFY(calculate->isEnabled());
        QTest::mouseClick(calculate, Qt::LeftButton);
        QVERIFY(w.GetCalculated());
        QVERIFY(qAbs(w.dmDirt->GridTotalSubFill() - 3200.0) < 1e-9); // 2 x 240 x 180 / 27
        QCOMPARE(balanceRow(w), QStringLiteral("   Lower proposed elevations by 2.00"));
        QVERIFY(qAbs(w.Totals().Balance + 2.0) < 1e-12);

        QVERIFY(balance->isEnabled());
        ui.answer(gv::MsgButton::Yes);
        QTest::mouseClick(balance, Qt::LeftButton);
        QCOMPARE(w.dmDirt->BalanceList(), (std::vector<std::string>{"-2"}));

        ui.answer(gv::MsgButton::No); // the changed project is not saved before calculating
        QVERIFY(calculate->isEnabled());
        QTest::mouseClick(calculate, Qt::LeftButton);
        QVERIFY(w.GetCalculated());
        QVERIFY(qAbs(w.dmDirt->GridTotalSubFill()) < 1e-9);
        QVERIFY(qAbs(w.dmDirt->GridTotalSubCut()) < 1e-9);
        QVERIFY(qAbs(w.Totals().Balance) < 1e-12);
        QCOMPARE(balanceRow(w).right(4), QStringLiteral("0.00"));
        // Nothing is left to move, and the greyed button says so.
        QVERIFY(!balance->isEnabled());
        QCOMPARE(w.Menus().actProjBalance->toolTip(), QStringLiteral("Cut and fill already balance."));
        QVERIFY(ui.exceptions.empty());
    }

    // Soils from boring logs give no single balance: Balance stays greyed
    // after Calculate and says why, in the words the tool prints.
    void balanceIsGreyedWithTheReasonOnABoringLogProject()
    {
        TestFrame w;
        showOnCalculations(w, fixture("report_totals.ewd"));
        if (QTest::currentTestFailed())
            return;
        QAbstractButton* calculate = pageButton(w, "btnCalculate");
        QAbstractButton* balance = pageButton(w, "btnBalance");
        QVERIFY(calculate && balance);
        QTest::mouseClick(calculate, Qt::LeftButton);
        QVERIFY(w.GetCalculated());
        QVERIFY(!balance->isEnabled());
        QVERIFY(!w.Menus().actProjBalance->isEnabled());
        const std::string reason = TEarthworkTotals::NoBalanceReason(TEarthworkTotals::SiteOf(*w.dmDirt, false));
        QVERIFY(!reason.empty());
        QCOMPARE(w.Menus().actProjBalance->toolTip(),
                 QStringLiteral("Balance is not available: %1.").arg(QString::fromStdString(reason)));
    }
};

QTEST_MAIN(TestFrmEarthBalance)
#include "tst_frmEarth_Balance.moc"
