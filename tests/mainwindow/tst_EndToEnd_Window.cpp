// What a new user meets at the window: a due autosave after an edit, the
// units of a fresh project and of one not yet calculated, the Takeoff page's
// elevations.

#include "EndToEndFixture.h"

using namespace endtoend;

class tst_EndToEnd_Window : public EndToEndFixture {
    Q_OBJECT

    // The texts of the Overview's labels.
    static QStringList overviewLabels(TfrmEarthBase& w)
    {
        QStringList texts;
        for (const QLabel* l : w.OverviewPage()->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    }
    static QString totalsHeader(TfrmEarthBase& w, int column)
    {
        return w.CalculationsPage()->rlvTotals()->headerItem()->text(column).trimmed();
    }
    static void typeOver(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // A save that fell due while an edit was pending is made as soon as the
    // edit is posted, not a minute later.
    void aDueSaveFollowsThePostedEdit()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        openOnTakeoff(w, path);
        TdmDirt& d = *w.dmDirt;
        w.setAutoSave(1);
        const QByteArray before = bytesOf(path);
        d.setChanged(true, true);
        d.tblRegion.first();
        d.tblRegion.edit();
        d.tblRegion.fieldByName("Area_Name").setAsString("Renamed");
        QVERIFY(d.CheckEdit());
        w.timAutoSave()->start(0);
        // The timer ran out; the save waits for the edit.
        QTRY_COMPARE(w.timAutoSave()->interval(), 60000);
        QVERIFY(w.timAutoSave()->isActive());
        QCOMPARE(bytesOf(path), before);

        d.tblRegion.post();
        QTRY_VERIFY(!d.Changed());
        QVERIFY(bytesOf(path) != before);
        QVERIFY(bytesOf(path).contains("Renamed"));
    }

    // File > New after a millimetre project shows the fresh project's units
    // (metres: a fresh project keeps the unit system, in metres); a metric
    // project's empty totals list is headed in its units before the first
    // Calculate, as after it.
    void unitsFollowTheProjectBeforeCalculate()
    {
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("report_totals_mm.ewd"))));
        QVERIFY(overviewLabels(w).contains(QStringLiteral("Max Elevation (mm)")));
        QCOMPARE(w.CalculationsPage()->rgGridSize()->Buttons().at(0)->text(), QStringLiteral("2000"));
        const QString metricBank = totalsHeader(w, 1);
        QVERIFY2(metricBank != QStringLiteral("CY"), qPrintable(metricBank));

        run(w, w.Menus().actProjNew);
        QVERIFY(w.dmDirt->FileName().empty());
        const QStringList labels = overviewLabels(w);
        QCOMPARE(w.dmDirt->HeaderInfo()->Metric_Units, 1);
        QVERIFY2(labels.contains(QStringLiteral("Max Elevation (m)")), qPrintable(labels.join('|')));
        QVERIFY2(labels.contains(QStringLiteral("Elevation Step (m)")), qPrintable(labels.join('|')));
        QCOMPARE(w.CalculationsPage()->rgGridSize()->Buttons().at(0)->text(), QStringLiteral("2"));
        QCOMPARE(w.CalculationsPage()->rgGridSize()->Buttons().at(6)->text(), QStringLiteral("200"));
        QCOMPARE(totalsHeader(w, 1), metricBank);

        // The metric project again: its header before and after Calculate.
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("report_totals_m.ewd"))));
        readyForReports(w);
        const QStringList uncalculated{totalsHeader(w, 1), totalsHeader(w, 2)};
        run(w, w.Menus().actProjCalculate);
        QVERIFY(w.GetCalculated());
        QCOMPARE(uncalculated, (QStringList{totalsHeader(w, 1), totalsHeader(w, 2)}));
        QVERIFY(uncalculated.first() != QStringLiteral("CY"));
    }

    // Elevation edits left empty on the Takeoff page take the Overview's
    // minimum elevation and step when the page is shown again.
    void emptyTakeoffElevationsTakeTheOverviews()
    {
        TfrmEarthMain w;
        shownOn(w, copyOf(QStringLiteral("level_fill.ewd")));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpOverview), Qt::LeftButton);
        typeOver(w.OverviewPage()->neMinElevation(), QStringLiteral("95.5"));
        typeOver(w.OverviewPage()->neElevationStep(), QStringLiteral("0.25"));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        QLineEdit* elevation = w.TakeoffPage()->edtElevation();
        QLineEdit* step = w.TakeoffPage()->edtElevationStep();
        for (QLineEdit* edit : {elevation, step}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QVERIFY(edit->text().isEmpty());
        }
        QTest::mouseClick(w.rgTask()->Buttons().at(tpOverview), Qt::LeftButton);
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QCOMPARE(elevation->text(), QStringLiteral("95.5"));
        QCOMPARE(step->text(), QStringLiteral("0.25"));
    }

    // After Calculate the focus is on a control the user sees.
    void focusStaysOnAShownControl()
    {
        TfrmEarthMain w;
        shownOn(w, copyOf(QStringLiteral("level_fill.ewd")));
        QApplication::setActiveWindow(&w);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QWidget* focused = w.focusWidget();
        QVERIFY(focused);
        QVERIFY2(focused->isVisible() && focused->isEnabled(), qPrintable(focused->objectName()));
    }

    // A greyed Balance says why in its tool tip.
    void greyedBalanceSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("why");
        QTest::newRow("boring logs") << QStringLiteral("placed_strata.ewd") << false << QStringLiteral("boring logs");
        QTest::newRow("no borings") << QStringLiteral("placed_fill.ewd") << true << QString();
    }
    void greyedBalanceSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(bool, offered);
        QFETCH(QString, why);
        TfrmEarthMain w;
        shownOn(w, copyOf(file));
        auto* balance = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnBalance"));
        QVERIFY(balance);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(balance->isEnabled(), offered);
        if (why.isEmpty())
            QVERIFY2(!balance->toolTip().contains(QStringLiteral("not available")), qPrintable(balance->toolTip()));
        else
            QVERIFY2(balance->toolTip().contains(why), qPrintable(balance->toolTip()));
    }

    // A check that finds nothing says so and leaves the objects shown.
    void aCheckThatFindsNothingSaysSo()
    {
        TfrmEarthMain w;
        shownOn(w, copyOf(QStringLiteral("level_fill.ewd")));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpOverview), Qt::LeftButton);
        typeOver(w.OverviewPage()->neMaxElevation(), QStringLiteral("99999"));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.cmbTakeoffSelect();
        QTest::mouseClick(w.TakeoffPage()->rgView()->Buttons().at(0), Qt::LeftButton);
        const std::size_t contours = w.dmDirt->tblContour.recordCount();
        TMainMenus& m = w.Menus();
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingAboveMax->isEnabled());
        ui.boxes.clear();
        m.mnuCheckingAboveMax->trigger();
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(ui.boxes[0].text).contains(QStringLiteral("Above Maximum")),
                 ui.boxes[0].text.c_str());
        QVERIFY(!m.mnuCheckingAboveMax->isChecked());
        QCOMPARE(w.dmDirt->tblContour.recordCount(), contours);
    }

    // File > Exit ends the program while the Help window is open: no
    // window of it stays.
    void exitClosesTheHelp()
    {
        gv::QtHelp help;
        gv::setHelp(&help);
        const auto restore = qScopeGuard([] { gv::setHelp(nullptr); });
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Menus().mnuHelpContents->trigger();
        QVERIFY(help.window()->isVisible());
        w.Menus().mnuFileExit->trigger();
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!help.window()->isVisible());
        for (const QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }
};

QTEST_MAIN(tst_EndToEnd_Window)
#include "tst_EndToEnd_Window.moc"
