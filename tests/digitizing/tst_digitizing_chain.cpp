// The whole chain without a person: the simulated driver's packets reach
// the server, the program's tablet component, the window's dispatch and the
// document; the digitized project calculates and its saved file reads back
// to the same figures.

#include "TabletTestRig.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/qmvbutton.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "document/CalcRunner.h"
#include "document/ProjectFile.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

class DigitizingChainTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    gv::FakeUserInterface fUi;
    decltype(&wtsim_send_packet) fSend = nullptr;

    // A packet in driver counts, then the settle timer run out at once.
    void send(TfrmEarthMain& w, std::uint32_t buttons, int x, int y)
    {
        fSend(1, buttons, x, y, 1);
        QTRY_VERIFY(w.Tablet()->SettleTimerActive() || w.Tablet()->LastButtonAction() == (buttons ? 1 : 15) ||
                    buttons == 4);
        QCoreApplication::processEvents();
        if (w.Tablet()->SettleTimerActive())
            w.Tablet()->TimerExpired();
    }
    void click(TfrmEarthMain& w, std::uint32_t buttons, int x, int y)
    {
        send(w, buttons, x, y);
        send(w, 0, x, y);
    }
    void digitize(TfrmEarthMain& w, int kind, TTakeoffMode mode, double elevation,
                  std::initializer_list<std::pair<int, int>> points)
    {
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        w.SetTakeoffMode(mode);
        w.SetTakeoffElevation(elevation);
        click(w, 1u << 2, 0, 0); // the new-object button
        for (const auto& [x, y] : points)
            click(w, 1u << 0, x, y);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
        fSend = tablettest::symbol<decltype(&wtsim_send_packet)>(GRAVELON_SIM_DRIVER, "wtsim_send_packet");
        QVERIFY(fSend);
    }

    void pressesOnThePuckMakeAProjectThatCalculates()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        QVERIFY(w.Tablet()->LibHandle() != 0);
        TQMVButtonHandler buttons;
        buttons.entry(0) = TButtonInfo{daPoint, 0, {}};
        buttons.entry(2) = TButtonInfo{daNewObject, 0, {}};
        w.Tablet()->SetButtonHandler(&buttons);
        QCOMPARE(w.Tablet()->OpenTablet(), 0);

        // the scale and units of a real project, on a drawing laid on the tablet as it is
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/flat_boundary.ewd")));
        const THeaderInfo real = *w.dmDirt->HeaderInfo();
        w.dmDirt->Initialize();
        w.dmDirt->SetFileName({});
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h = real;
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        h.Skew = 0.0;
        h.DrawingExtent = {1000, 1000};
        h.OriginalDistance = 1000 * std::sqrt(2.0);

        digitize(w, 0, tm_Region, 0, {{100, 100}, {900, 100}, {900, 900}, {100, 900}});
        digitize(w, 3, tm_ContourLine, 100, {{50, 200}, {500, 210}, {950, 200}});
        digitize(w, 3, tm_ContourLine, 110, {{50, 800}, {500, 790}, {950, 800}});
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        digitize(w, 4, tm_PointElev, 104, {{500, 500}});
        w.SetTakeoffMode(tm_None);
        int contours = 0, vertices = 0;
        w.dmDirt->OnContourEvent() = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                                         std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t count, bool,
                                         void*) {
            ++contours;
            vertices += count;
        };
        w.dmDirt->ScanContour(false, true);
        w.BindDrawEvents();
        QCOMPARE(contours, 2);
        QCOMPARE(vertices, 6);

        const QString file = fDir.filePath(QStringLiteral("digitized.ewd"));
        w.dmDirt->SetFileName(file.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        headless::Calculator first;
        first.Open(file.toStdString());
        first.LayOutGrid();
        first.Calculate();
        const QString calculated = fDir.filePath(QStringLiteral("calculated.ewd"));
        first.Save(calculated.toStdString());

        headless::Calculator again;
        again.Open(calculated.toStdString());
        again.LayOutGrid();
        again.Calculate();
        // the figures, without the timings
        const auto figures = [](headless::Calculator& c) {
            const QString json = QString::fromStdString(c.Json());
            return json.left(json.indexOf(QLatin1String(", \"timings_ms\"")));
        };
        QVERIFY(figures(first).contains(QLatin1String("\"project_area\": 6400")));
        QVERIFY(!figures(first).contains(QLatin1String("\"subsoil\": {\"cut\": 0,")));
        QCOMPARE(figures(again), figures(first));
    }
};

QTEST_MAIN(DigitizingChainTest)
#include "tst_digitizing_chain.moc"
