#include "digitizing/frmEarth_Main.h"

#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QMimeData>
#include <QStatusBar>
#include <QtTest>

namespace {

QString fixture(const char* name) { return QFINDTESTDATA(QStringLiteral("data/calc/") + QLatin1String(name)); }

int inkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

bool waitForStartup(TfrmEarthMain& w)
{
    return QTest::qWaitFor([&] { return w.StartupHandled(); });
}

} // namespace

class TestFrmEarthMain : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;

private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void projectFileIsTheLastSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("project");
        QTest::newRow("plain") << "site.ewd" << true;
        QTest::newRow("upper case") << "SITE.EWD" << true;
        QTest::newRow("two dots") << "site.plan.ewd" << true;
        QTest::newRow("backup") << "site.ewd.bak" << false;
        QTest::newRow("no suffix") << "ewd" << false;
        QTest::newRow("folder named like one") << "/tmp/x.ewd/notes.txt" << false;
    }
    void projectFileIsTheLastSuffix()
    {
        QFETCH(QString, path);
        QFETCH(bool, project);
        QCOMPARE(TfrmEarthMain::IsProjectFile(path), project);
    }

    void commandLineProjectIsShownInTheTakeoffPage()
    {
        const QString file = fixture("topsoil_trench.ewd");
        QVERIFY(!file.isEmpty());
        TfrmEarthMain w(file);
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitForStartup(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (topsoil_trench.ewd)"));
        QCOMPARE(w.TakeoffPage()->planView(), static_cast<QWidget*>(w.PlanView()));

        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        // the project is fitted to the view once it has its size
        QTRY_VERIFY(w.PlanView()->PaintBox()->width() > 300);
        QTRY_VERIFY(w.PlanView()->Zoom() < 1.0);
        w.PlanView()->PaintBox()->repaint();
        QVERIFY(inkPixels(w.PlanView()->PlanImage()) > 1000);

        // without a tablet server or tablet, the status bar says so
        if (w.Tablet()->LibHandle() == 0)
            QCOMPARE(w.StatusText(), w.Tablet()->NoTabletReason());
        QVERIFY(!w.StatusText().isEmpty() || w.Tablet()->LibHandle() != 0);

        const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/digitizing-window.png"));
    }

    void aFileThatCannotBeReadLeavesAnEmptyPlan()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("broken.ewd"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a project\n");
        f.close();
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QVERIFY(!w.LoadProject(bad));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
    }

    void dropIsTakenOnlyAfterStartupAndWhenIdle()
    {
        TfrmEarthMain w;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")),
                      QUrl::fromLocalFile(fixture("flat_boundary.ewd"))});
        QVERIFY(!w.DropProject(&data)); // the start-up message has not run yet
        QVERIFY(waitForStartup(w));
        QMimeData text;
        text.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))});
        QVERIFY(!w.DropProject(&text));
        QVERIFY(w.DropProject(&data));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (flat_boundary.ewd)"));
    }
};

QTEST_MAIN(TestFrmEarthMain)
#include "tst_frmEarth_Main.moc"
