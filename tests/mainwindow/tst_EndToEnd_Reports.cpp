// Reports and calculation runs from the window: the busy windows, the report
// settings and previews, progress.

#include "EndToEndFixture.h"

using namespace endtoend;

class tst_EndToEnd_Reports : public EndToEndFixture {
    Q_OBJECT

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // The busy windows: the document's and the window's own, centred on the window.
    void busyDialogs()
    {
        TfrmEarthMain w;
        started(w);
        QCOMPARE(w.DocumentBusyDialog().caption(), std::string("Calculating"));
        QCOMPARE(w.BusyDialog().caption(), std::string("Calculating 3D Data"));
        QVERIFY(!w.DocumentBusyDialog().ScreenCenter());
        QVERIFY(!w.BusyDialog().ScreenCenter());
        QVERIFY(&w.dmDirt->BusyDialog() == static_cast<gv::IBusyDialog*>(&w.DocumentBusyDialog()));
    }

    // Reports menu choices and the delete confirmation are settings: kept
    // from one run to the next, and Confirm Deletions reaches the grids.
    void reportAndDeletionSettings()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const auto navigators = [](TfrmEarthBase& w) {
            QStringList confirm;
            for (const char* name : {"navCorners", "navLayers", "navSoilLayers"})
                for (int k : {0, 5, 8})
                    if (auto* nav = w.TakeoffPage()->propertyPages()->widget(k)->findChild<gv::DBNavigator*>(
                            QString::fromLatin1(name)))
                        confirm << QString::number(k) + QLatin1Char(':') + QString::fromLatin1(name) +
                                       (nav->confirmDelete() ? QStringLiteral("=1") : QStringLiteral("=0"));
            return confirm;
        };
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            TMainMenus& m = w.Menus();
            QVERIFY(m.mnuRptCSVComma->isChecked());
            QVERIFY(m.mnuRptExportHeaders->isChecked());
            QVERIFY(m.mnuOptConfirmDeletions->isChecked());
            QVERIFY(!navigators(w).isEmpty());
            QVERIFY(!navigators(w).join(QLatin1Char(' ')).contains(QStringLiteral("=0")));
            m.mnuRptCSVTab->trigger();
            m.mnuRptExportHeaders->trigger();
            m.mnuOptConfirmDeletions->trigger();
            QVERIFY(!navigators(w).join(QLatin1Char(' ')).contains(QStringLiteral("=1")));
            QVERIFY(!w.ReportOptions().CsvSeparatorIsComma);
            QVERIFY(!w.ReportOptions().ExportHeaders);
            QVERIFY(w.close());
        }
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        QCOMPARE(ini->ReadInteger("Main Form", "CSV Separator is Comma", -1), 0);
        QCOMPARE(ini->ReadInteger("Main Form", "Export Report Headers", -1), 0);
        QCOMPARE(ini->ReadInteger("Main Form", "Confirm Deletions", -1), 0);
        ini.reset();
        TfrmEarthMain again;
        started(again);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.Menus().mnuRptCSVTab->isChecked());
        QVERIFY(!again.Menus().mnuRptExportHeaders->isChecked());
        QVERIFY(!navigators(again).join(QLatin1Char(' ')).contains(QStringLiteral("=1")));
        QVERIFY(again.close());
    }

    // A report chosen from the Reports menu calculates first when needed
    // and prepares its pages.
    void reportFromTheMenu_data()
    {
        QTest::addColumn<bool>("calculateFirst");
        QTest::addColumn<QString>("item");
        QTest::newRow("cut and fill") << true << QStringLiteral("mnuRptCutFill");
        QTest::newRow("summary") << true << QStringLiteral("mnuRptCutFillSummary");
        QTest::newRow("summary, calculated by the report") << false << QStringLiteral("mnuRptCutFillSummary");
    }
    void reportFromTheMenu()
    {
        QFETCH(bool, calculateFirst);
        QFETCH(QString, item);
        CapturingMain w;
        openForReports(w, "level_fill.ewd");
        TMainMenus& m = w.Menus();
        if (calculateFirst)
            run(w, m.actProjCalculate);
        emit m.mnuReports->aboutToShow();
        auto* action = m.mnuReports->findChild<QAction*>(item);
        if (!action)
            action = w.findChild<QAction*>(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QVERIFY(!m.mnuRptSoilAnalysisComp->isEnabled()); // the project has no borings
        QVERIFY(m.commands->execute(action));
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.pages.size(), std::size_t{1});
        QVERIFY(w.pages.front() > 0);
        QVERIFY(!w.Busy());
        QVERIFY(ui.exceptions.empty());
    }

    // The Reports menu's set-up reaches what the preview saves: the font's
    // colour prints, "CSV Separator" and "Export Headers" shape every CSV
    // and text file, and the summary, which has no rows of its own, keeps
    // its lines without headers.
    void theReportSetUpReachesTheSavedFiles()
    {
        TfrmEarthMain w;
        openForReports(w, "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);

        WhenShown<TdlgReportFont> font([](TdlgReportFont* d) {
            QTest::keyClick(d->cmbColor(), Qt::Key_R);
            DialogShot(d, QStringLiteral("report-font"));
            QTest::mouseClick(d->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(m.commands->execute(m.mnuRptFont));
        QVERIFY(font.acted);
        QCOMPARE(w.ReportFontColor(), TColor(0x0000FF));

        // Headers are exported unless the user says otherwise.
        QVERIFY(m.mnuRptExportHeaders->isChecked());
        QVERIFY(m.mnuRptCSVComma->isChecked());
        m.mnuRptCSVTab->trigger();
        m.mnuRptExportHeaders->trigger();
        QVERIFY(!m.mnuRptExportHeaders->isChecked());
        QVERIFY(!m.mnuRptCSVComma->isChecked());

        const QStringList summary = saveFromPreview(w, m.mnuRptCutFillSummary, {"csv", "txt", "pdf"});
        QVERIFY2(summary[0].contains(QStringLiteral("Total Cut:\t")), qPrintable(summary[0]));
        QVERIFY2(summary[0].contains(QStringLiteral("Strip:\t370.4\t")), qPrintable(summary[0]));
        QVERIFY(!summary[0].contains(QStringLiteral("Page:")));
        QVERIFY(!summary[0].contains(QStringLiteral("Cut and Fill Summary")));
        QVERIFY2(summary[1].startsWith(QStringLiteral("Project Area:")), qPrintable(summary[1].left(100)));
        // The PDF prints everything, in the report font's red.
        const QImage page = pdfPage(dir.filePath(QStringLiteral("saved.pdf")));
        if (!page.isNull()) {
            QVERIFY(pixelsLike(page, QColor(255, 0, 0)) > 1000);
        }

        QStringList squares = saveFromPreview(w, m.mnuRptCutFill, {"csv"});
        QVERIFY2(squares[0].startsWith(QStringLiteral("A1\tO.B.\t")), qPrintable(squares[0].left(200)));
        QVERIFY(!squares[0].contains(QStringLiteral("Total")));

        m.mnuRptCSVComma->trigger();
        m.mnuRptExportHeaders->trigger();
        QVERIFY(m.mnuRptExportHeaders->isChecked());
        squares = saveFromPreview(w, m.mnuRptCutFill, {"csv", "txt"});
        QVERIFY2(squares[0].contains(QStringLiteral("\r\nA1,O.B.,1.2,1.2,1.2,0.0,0.0,1.2,")), qPrintable(squares[0].left(600)));
        QVERIFY(squares[0].contains(QStringLiteral("Total,555.6,555.6,370.4,185.2,185.2,370.4")));
        QVERIFY(squares[1].startsWith(QStringLiteral("Cut and Fill Report\r\n")));
        QVERIFY(ui.exceptions.empty());
    }

    // The cross sections print in the style defaults' own colours, not in
    // those of the contours the plan drew last.
    void crossSectionsKeepTheirColours()
    {
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("topsoil_trench.ewd"))));
        addContour(*w.dmDirt, false, 0xFF00FF);
        addContour(*w.dmDirt, true, 0x00FFFF, 101.0);
        readyForReports(w);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        // Contour lines, both sides in view.
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.TakeoffPage()->rgView()->SetItemIndex(1);
        // The plan drew the contours: new ones would continue their colours.
        QTRY_COMPARE(w.QMVDefaultValues_Dirt1().Record(drContourExisting).ObjectColor, TColor(0xFF00FF));
        QTRY_COMPARE(w.QMVDefaultValues_Dirt1().Record(drContourProposed).ObjectColor, TColor(0x00FFFF));
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        w.rgTask()->SetItemIndex(tpCrossSections);
        saveFromPreview(w, m.mnuRptCrossSection, {"pdf"});
        const QImage page = pdfPage(dir.filePath(QStringLiteral("saved.pdf")));
        if (page.isNull())
            QSKIP("pdftoppm is not installed");
        QVERIFY(pixelsLike(page, QColor(0, 128, 0)) > 50);  // existing
        QVERIFY(pixelsLike(page, QColor(255, 0, 0)) > 50);  // proposed
        QCOMPARE(pixelsLike(page, QColor(255, 0, 255)), 0);
        QCOMPARE(pixelsLike(page, QColor(255, 255, 0)), 0);
    }

    // The plan map and the take-off drawing saved from the preview as HTML
    // carry their pictures in the page, drawn, not blank.
    void picturesReachTheSavedHtmlPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("plan cut/fill") << QStringLiteral("mnuRptPlanCF");
        QTest::newRow("takeoff") << QStringLiteral("mnuRptTakeoff");
    }
    void picturesReachTheSavedHtmlPage()
    {
        QFETCH(QString, item);
        TfrmEarthMain w;
        openForReports(w, "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        auto* action = w.findChild<QAction*>(item);
        QVERIFY(action);
        // The preparation dialog's Preview opens the report preview.
        WhenShown<TdlgBase> prepare([](TdlgBase* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); });
        const QString html = saveFromPreview(w, action, {"html"}).front();
        QVERIFY(prepare.acted);
        const QString tag = QStringLiteral("<img src=\"data:image/png;base64,");
        const qsizetype at = html.indexOf(tag);
        QVERIFY2(at > 0, qPrintable(html.left(400)));
        const qsizetype start = at + tag.size();
        const QByteArray png =
            QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
        const QImage picture = QImage::fromData(png, "PNG");
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 200);
        int drawn = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                drawn += picture.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY2(drawn > 500, qPrintable(QString::number(drawn)));
        QVERIFY(ui.exceptions.empty());
    }

    // The sample project the README and the help name opens, calculates to
    // the tool's figures and prints from the Reports menu as it is.
    void sampleProjectOpensCalculatesAndPrints()
    {
        const QString path = sampleCopy();
        Expected expected(path);
        CapturingMain w;
        started(w);
        decimalsOf(w, *expected.calc);
        QVERIFY(w.OpenProjectFile(path));
        QVERIFY(ui.boxes.empty());
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        QVERIFY(w.GetCalculated());
        QCOMPARE(shownTotals(w), expectedTotals(*expected.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(expected.calc->doc.GridTotalSubCut() > 0 && expected.calc->doc.GridTotalSubFill() > 0);
        emit m.mnuReports->aboutToShow();
        for (const char* item : {"mnuRptCutFillSummary", "mnuRptTrench"}) {
            auto* action = m.mnuReports->findChild<QAction*>(QLatin1String(item));
            if (!action)
                action = w.findChild<QAction*>(QLatin1String(item));
            QVERIFY2(action && action->isEnabled(), item);
            QVERIFY(m.commands->execute(action));
        }
        QCOMPARE(w.pages.size(), std::size_t{2});
        QVERIFY(w.pages[0] > 0 && w.pages[1] > 0);
        QVERIFY(ui.exceptions.empty());
    }

    // Calculate: the busy window and the status bar show progress at most
    // about twenty times a second, however many steps report it, and the
    // views of the tables the model walks are not told of every record.
    void calculateShowsProgressAtMostTwentyTimesASecond()
    {
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(sampleCopy()));
        const std::size_t contours = w.dmDirt->tblContour.recordCount();
        QVERIFY(contours > 2);
        int told = 0;
        for (gv::Dataset* t : {static_cast<gv::Dataset*>(&w.dmDirt->tblContour),
                               static_cast<gv::Dataset*>(&w.dmDirt->tblContourXY)})
            t->addListener([&told](gv::DataChange, gv::Field*, gv::Dataset&) { ++told; });
        auto* status = w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        TdlgBusy* busy = w.BusyDialog().form();
        PaintCounter updates;
        QElapsedTimer clock;
        clock.start();
        run(w, w.Menus().actProjCalculate);
        const qint64 ms = clock.elapsed();
        QVERIFY(w.GetCalculated());
        const int allowed = int(ms / 50) + 3;
        for (const QWidget* shown : std::initializer_list<const QWidget*>{busy->Gauge1, busy->Label3, status})
            QVERIFY2(updates.of(shown) <= allowed, qPrintable(QStringLiteral("%1 painted %2 times in %3 ms")
                                                                  .arg(shown->objectName())
                                                                  .arg(updates.of(shown))
                                                                  .arg(ms)));
        QVERIFY2(told < int(contours), qPrintable(QString::number(told)));
    }

    // Clicks on Calculate and on a page that calculates, given while the
    // calculation runs, start no second one inside it: the progress window
    // holds the input, and the one calculation ends as it would alone.
    void aCalculationStartsNoOtherInsideIt()
    {
        TfrmEarthMain w;
        shownOn(w, sampleCopy());
        QTest::mouseClick(w.rgTask()->Buttons()[tpCalculations], Qt::LeftButton);
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QVERIFY(calculate && calculate->isVisible());
        const auto at = [&w](QWidget* c) { return c->mapTo(&w, c->rect().center()); };
        TdlgBusy* busy = w.DocumentBusyDialog().form();
        int runs = 0, clicks = 0;
        bool shown = false;
        // The clicks come from inside the calculation, at its first grid
        // row, however fast it runs: the calculation waits for them.
        w.dmDirt->tblGrid.afterPost = [&](gv::Dataset&) {
            if (clicks > 0)
                return;
            shown = busy->isVisible();
            ++clicks;
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(calculate));
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(w.rgTask()->Buttons()[tp3DView]));
        };
        const auto unhook = qScopeGuard([&w] { w.dmDirt->tblGrid.afterPost = nullptr; });
        connect(busy, &QDialog::finished, &w, [&runs] { ++runs; });
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(calculate));
        QCOMPARE(clicks, 1);
        QVERIFY(shown);
        QCOMPARE(runs, 1);
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.CurrentPage(), tpCalculations);
        QVERIFY(ui.boxes.empty());
    }
};

QTEST_MAIN(tst_EndToEnd_Reports)
#include "tst_EndToEnd_Reports.moc"
