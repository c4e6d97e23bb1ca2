// The window on a project from opening it to saving it again: what is read, edited and
// written matches what the calculation tool works out.

#include "EndToEndFixture.h"

using namespace endtoend;

class tst_EndToEnd_Projects : public EndToEndFixture {
    Q_OBJECT

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // A project file that is a FIFO or a device, given on the command line:
    // refused at once with the reason, not waited on or read without end.
    void projectThatIsNoFile()
    {
        const QString fifo = dir.filePath(QStringLiteral("pipe.ewd"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString zero = dir.filePath(QStringLiteral("zero.ewd"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        for (const QString& path : {fifo, zero}) {
            ui = gv::FakeUserInterface();
            TfrmEarthMain w;
            started(w);
            w.StartUp({path});
            QCOMPARE(ui.boxes.size(), std::size_t(1));
            QVERIFY2(QString::fromStdString(ui.boxes[0].text).contains(QStringLiteral("not a regular file")),
                     ui.boxes[0].text.c_str());
            QVERIFY(QString::fromStdString(w.dmDirt->FileName()) != path);
        }
        ::unlink(QFile::encodeName(fifo).constData());
    }

    // Crafted projects get messages that name the object at fault.
    void craftedProjectsNameTheObject_data()
    {
        QTest::addColumn<QString>("boundary");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        const QString boundary = QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        const QString spot = QStringLiteral("100\t100");
        QTest::newRow("point count 2147483647")
            << QStringLiteral("count") << spot << false
            << QStringLiteral("Line 20: Region 1 claims 2147483647 points, but its point lines end after 4");
        QTest::newRow("spot elevation at 1E308")
            << boundary << QStringLiteral("1E308\t100") << true
            << QStringLiteral("Point elevation 1: its X (1E+308) is too large to calculate with");
        QTest::newRow("boundary corner at 1E308")
            << QStringLiteral("1\t0\t0\t2\t1E308\t0\t3\t200\t200\t4\t0\t200\t") << spot << true
            << QStringLiteral("The project boundary reaches too far to lay out a grid");
    }
    void craftedProjectsNameTheObject()
    {
        QFETCH(QString, boundary);
        QFETCH(QString, spot);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        const bool badCount = boundary == QStringLiteral("count");
        QStringList lines = siteLines(badCount ? 2147483647 : 4);
        lines << (badCount ? QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t") : boundary)
              << QStringLiteral("[Existing]") << QStringLiteral("[Point Elevation]=1\t100\t32768\t1\t1\t") + spot + QStringLiteral("\t\"\"")
              << QStringLiteral("[Proposed]") << QStringLiteral("[Point Elevation]=2\t98\t32768\t1\t1\t100\t100\t\"\"");
        const QString path = writeProject(QStringLiteral("crafted.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        QCOMPARE(w.OpenProjectFile(path), opens);
        if (opens) {
            THeaderInfo& h = *w.dmDirt->HeaderInfo();
            h.Origin = {0, 0};
            h.Shrink = 1.0;
            w.alProject().execute(w.Menus().actProjCalculate);
        }
        QStringList said;
        for (const auto& b : ui.boxes)
            said << QString::fromStdString(b.text);
        for (const auto& e : ui.exceptions)
            said << QString::fromStdString(e);
        QVERIFY2(said.join(QLatin1Char('\n')).contains(message), qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY(!said.join(QLatin1Char('\n')).contains(QStringLiteral("out of the integer range")));
    }

    // 3,000 proposed areas with every corner on one point: the window opens
    // the project without following each field of it (that took half a
    // minute and 700 MB), and the calculation names the first area.
    void manyDegenerateAreas()
    {
        QStringList lines = siteLines(4);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t") << QStringLiteral("[Existing]")
              << QStringLiteral("[Point Elevation]=1\t100\t32768\t1\t1\t100\t100\t\"\"") << QStringLiteral("[Proposed]")
              << QStringLiteral("[Point Elevation]=2\t98\t32768\t1\t1\t100\t100\t\"\"");
        for (int k = 1; k <= 3000; ++k)
            lines << QStringLiteral("[Area Elevation]=%1\t65280\t0\t2\t1\t1\t4\tA%1\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1").arg(k)
                  << QStringLiteral("1\t0.75\tGravel\t0\t\"\"")
                  << QStringLiteral("1\t100\t100\t98\t2\t100\t100\t98\t3\t100\t100\t98\t4\t100\t100\t98\t");
        const QString path = writeProject(QStringLiteral("areas.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(w.OpenProjectFile(path));
        QCOMPARE(allRecords(w.dmDirt->tblPoly), std::size_t(3000));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (areas.ewd)"));
        QVERIFY(!ui.boxes.empty());
        QVERIFY2(QString::fromStdString(ui.boxes.front().text).contains(QStringLiteral("area 1 - A1")), ui.boxes.front().text.c_str());
        QVERIFY(!w.dmDirt->Changed());
    }

    // A settings file that is a FIFO, a link to a device or larger than any
    // settings file: the window starts all the same and says once why the
    // settings are not kept.
    void settingsFileThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("oversized") << QStringLiteral("big");
    }
    void settingsFileThatIsNoFile()
    {
        QFETCH(QString, kind);
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir ownHome;
        qputenv("HOME", ownHome.path().toLocal8Bit());
        const auto back = qScopeGuard([&] {
            qputenv("HOME", home);
            gv::resetSettingsProblemReport();
        });
        const QString ini = gv::settingsFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        if (kind == QStringLiteral("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0);
        } else if (kind == QStringLiteral("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main Form]\r\n");
            f.write(QByteArray(int(gv::IniFile::kMaxFileBytes), ';'));
        }
        gv::resetSettingsProblemReport();
        QVERIFY(!gv::prepareSettingsFile().ok);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
            QVERIFY(w.close());
        }
        int told = 0;
        for (const gv::MessageBoxRequest& b : ui.boxes)
            told += b.title == "Settings";
        QCOMPARE(told, 1);
        QVERIFY(ui.exceptions.empty());
        QVERIFY(QFileInfo(ini).exists() && (kind == QStringLiteral("big")) == QFileInfo(ini).isFile());
    }

    // Open, calculate, balance, undo the balance, save as, reopen.
    void projectRoundTrip()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        Expected expected(path);
        TfrmEarthMain w;
        started(w);
        // The list shows as many decimals as the tool's.
        decimalsOf(w, *expected.calc);
        QVERIFY(w.OpenProjectFile(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (level_fill.ewd)"));
        // The Takeoff page is ready with the first kind.
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->currentText(), QStringLiteral("Project Boundary"));
        TMainMenus& m = w.Menus();
        QVERIFY(m.actProjCalculate->isEnabled());
        QVERIFY(!m.actProjBalance->isEnabled());

        run(w, m.actProjCalculate);
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.dmDirt->GridTotalSubFill(), expected.calc->doc.GridTotalSubFill());
        QCOMPARE(w.dmDirt->GridTotalSubCut(), expected.calc->doc.GridTotalSubCut());
        QCOMPARE(w.Totals().Balance, expected.calc->totals.Balance);
        QCOMPARE(shownTotals(w), expectedTotals(*expected.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(w.dmDirt->GridTotalSubFill() > 0);
        QVERIFY(!m.actProjCalculate->isEnabled());
        QVERIFY(m.actProjBalance->isEnabled());

        // Balance lowers the grade by what the totals say; nothing is left to move.
        ui.answer(gv::MsgButton::Yes);
        run(w, m.actProjBalance);
        QCOMPARE(w.dmDirt->BalanceAdjustmentCount(), 1);
        QVERIFY(m.actProjUndoBalance->isEnabled());
        QVERIFY(m.actProjCalculate->isEnabled());
        QVERIFY(!m.actProjBalance->isEnabled());
        ui.answer(gv::MsgButton::No); // the changed project is not saved before calculating
        run(w, m.actProjCalculate);
        expected.calc->Balance();
        expected.calc->Calculate();
        QCOMPARE(w.dmDirt->GridTotalSubFill(), expected.calc->doc.GridTotalSubFill());
        QVERIFY(std::abs(w.dmDirt->GridTotalSubFill()) < 1e-6);

        run(w, m.actProjUndoBalance);
        QCOMPARE(w.dmDirt->BalanceAdjustmentCount(), 0);
        QVERIFY(!m.actProjUndoBalance->isEnabled());
        ui.answer(gv::MsgButton::No);
        run(w, m.actProjCalculate);
        Expected original(path);
        QCOMPARE(w.dmDirt->GridTotalSubFill(), original.calc->doc.GridTotalSubFill());

        const QString saved = dir.filePath(QStringLiteral("saved.ewd"));
        ui.answerSaveFile(saved.toStdString());
        run(w, m.actProjSaveAs);
        QVERIFY(!w.dmDirt->Changed());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (saved.ewd)"));
        // The same project saved by the tool, byte for byte.
        const QString toolSaved = dir.filePath(QStringLiteral("tool.ewd"));
        original.calc->Save(toolSaved.toStdString());
        QVERIFY(!bytesOf(saved).isEmpty());
        QCOMPARE(bytesOf(saved), bytesOf(toolSaved));

        QVERIFY(w.OpenProjectFile(saved));
        run(w, m.actProjCalculate);
        QCOMPARE(w.dmDirt->GridTotalSubFill(), original.calc->doc.GridTotalSubFill());
        QCOMPARE(shownTotals(w), expectedTotals(*original.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(ui.exceptions.empty());
    }

    // Projects placed on the tablet, opened, calculated, saved and opened
    // again through the window: the grid the file keeps never moves, and
    // every figure is the calculation tool's, before and after the save.
    void windowAgreesWithTheTool_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("quantity"); // the figure the project is about
        QTest::addColumn<double>("expected");
        // 2 ft of fill over 200 x 200 ft: 80,000 ft3.
        QTest::newRow("flat fill") << QStringLiteral("placed_fill.ewd") << QStringLiteral("subsoil/fill")
                                   << 80000.0 / 27.0;
        QTest::newRow("topsoil") << QStringLiteral("placed_topsoil.ewd") << QStringLiteral("topsoil/strip") << -1.0;
        QTest::newRow("strata") << QStringLiteral("placed_strata.ewd") << QStringLiteral("subsoil/cut")
                                << 200000.0 / 27.0;
        QTest::newRow("trench") << QStringLiteral("placed_trench.ewd") << QStringLiteral("trenches/cut") << -1.0;
        // 0.5 m over 20 x 20 m.
        QTest::newRow("metric") << QStringLiteral("placed_metric.ewd") << QStringLiteral("subsoil/fill") << 200.0;
        QTest::newRow("no grid size") << QStringLiteral("placed_auto.ewd") << QStringLiteral("subsoil/fill") << -1.0;
    }
    void windowAgreesWithTheTool()
    {
        QFETCH(QString, file);
        QFETCH(QString, quantity);
        QFETCH(double, expected);
        const QString path = copyOf(file);
        const StoredGrid stored = storedGrid(path);
        Expected tool(path);
        const QJsonObject printed = toolQuantities(path);
        QVERIFY2(!printed.isEmpty(), "the calculation tool printed nothing");
        QCOMPARE(printed, quantitiesOf(tool.calc->doc));
        const QStringList parts = quantity.split(QLatin1Char('/'));
        const double figure = printed.value(parts[0]).toObject().value(parts[1]).toDouble();
        QVERIFY(figure > 0);
        if (expected > 0)
            QVERIFY2(std::abs(figure - expected) < 0.005, qPrintable(QString::number(figure)));

        TfrmEarthMain w;
        started(w);
        showLikeTheTool(w, *tool.calc);
        openByMenu(w, path);
        QVERIFY(!w.dmDirt->Changed());
        if (stored.size > 0)
            QCOMPARE(gridOf(*w.dmDirt), stored); // opening moves no square
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(w.Totals().Balance, tool.calc->totals.Balance);
        const bool exponents = w.Menus().mnuOptDimensionsUseExponents->isChecked();
        QCOMPARE(shownTotals(w), expectedTotals(*tool.calc, exponents));
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        // A size picked for a project without one shows in the choice.
        QCOMPARE(w.CalculationsPage()->rgGridSize()->ItemIndex(), w.GridSizing().SelectedButton());
        QVERIFY(w.CalculationsPage()->rgGridSize()->ItemIndex() >= 0);

        // File > Save: the file keeps its grid; the tool reads the same figures from it.
        w.dmDirt->setChanged(false, true);
        w.Menus().actProjSave->trigger();
        QVERIFY(!w.dmDirt->Changed());
        if (stored.size > 0)
            QCOMPARE(storedGrid(path), stored);
        QCOMPARE(toolQuantities(path), printed);

        openByMenu(w, path);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(shownTotals(w), expectedTotals(*tool.calc, exponents));
        QVERIFY(ui.exceptions.empty());
    }

    // A whole session by the user's routes alone: a project placed on the
    // tablet opened from the File menu; a proposed contour taken with the
    // puck, its elevation typed in the properties that ask for it, a point
    // taken back by the puck's Delete Last Point button (as a first start
    // maps the buttons) and take-off stopped from its menu; the project
    // saved as a new file and calculated to the tool's figures for that
    // file; reopened with the contour as taken, calculating alike; a report
    // saved from its preview as a PDF with pages.
    void aDigitizedProjectCalculatesReopensAndPrints()
    {
        OwnHome home; // a first start's puck buttons and options
        // The other tests run without a tablet.
        const auto noTablet = qScopeGuard([] {
            qunsetenv("HOLLENBRAK_WINTAB_LIBRARY");
            qunsetenv("HOLLENBRAK_CLASSES");
        });
        QVERIFY(tablettest::useSimulatedTablet(dir.filePath(QStringLiteral("classes.ini"))));
        // The topsoil site on a letter page at the tablet's lower left: drawing
        // (X, Y), in hundredths of an inch, lies at tablet (10 X, 10 (1100 - Y)).
        QStringList lines = QString::fromLatin1(bytesOf(kData + QStringLiteral("/placed_topsoil.ewd")))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.takeLast().startsWith(QStringLiteral("[X]="))); // its checksum
        lines.replaceInStrings(QRegularExpression(QStringLiteral("^99=11000\t8500\t")), QStringLiteral("99=1100\t850\t"));
        const QString path = writeProject(QStringLiteral("on_tablet.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // the menus' keys reach the active window only
        openByMenu(w, path);
        TMainMenus& m = w.Menus();
        tablettest::SimPuck puck(*w.Tablet());
        const auto tap = [&puck](int x, int y) { return puck.tap(10 * x, 10 * (1100 - y)); };
        constexpr std::uint32_t deleteLastPoint = 1u << 6;

        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QTest::mouseClick(w.TakeoffPage()->rgProposed()->Buttons().at(1), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        WhenShown<Tdlg_Properties> properties([](Tdlg_Properties* f) {
            f->edtElevation->setFocus();
            f->edtElevation->selectAll();
            QTest::keyClicks(f->edtElevation, QStringLiteral("103"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(tap(20, 100));
        QTRY_VERIFY(properties.acted);
        QVERIFY(tap(100, 150) && tap(150, 120));
        QVERIFY(puck.press(deleteLastPoint, 0, 0));
        QVERIFY(tap(180, 100));
        emit m.mnuTakeoff->aboutToShow();
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Stop Takeoff"));
        m.actStopTakeoff->trigger();
        QVERIFY(!w.StartDigitizingDown());
        const auto proposed = [&w](auto& read) {
            return read(w.dmDirt->OnContourEvent(), [&w] { w.dmDirt->ScanContour(true, false); });
        };
        const std::vector<std::vector<TQMVRealPoint>> taken{{{20, 100}, {100, 150}, {180, 100}}};
        QCOMPARE(proposed(tablettest::objects), taken);
        QCOMPARE(proposed(tablettest::firstElevations), QList<double>{103});

        const QString saved = dir.filePath(QStringLiteral("digitized.ewd"));
        ui.answerSaveFile(saved.toStdString());
        emit m.mnuFile->aboutToShow();
        QVERIFY(m.actProjSaveAs->isEnabled());
        m.actProjSaveAs->trigger();
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), saved);
        QVERIFY(!w.dmDirt->Changed());
        const QJsonObject printed = toolQuantities(saved);
        QVERIFY2(!printed.isEmpty(), "the calculation tool printed nothing");
        QVERIFY(printed != toolQuantities(path)); // the contour counts
        Expected tool(saved);
        decimalsOf(w, *tool.calc);
        const QStringList totals = expectedTotals(*tool.calc, m.mnuOptDimensionsUseExponents->isChecked());
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(w.Totals().Balance, tool.calc->totals.Balance);
        QCOMPARE(shownTotals(w), totals);

        openByMenu(w, saved);
        QCOMPARE(proposed(tablettest::objects), taken);
        QCOMPARE(proposed(tablettest::firstElevations), QList<double>{103});
        calculateOnThePage(w);
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(shownTotals(w), totals);

        saveFromPreview(w, m.mnuRptCutFillSummary, {"pdf"});
        QVERIFY(bytesOf(dir.filePath(QStringLiteral("saved.pdf"))).count("/Type /Page\n") > 0);
        QVERIFY(ui.exceptions.empty());
        QVERIFY(ui.boxes.empty());
    }

    // A project opened and looked round is the project as stored: its grid
    // stays where it was placed, nothing counts as a change, New asks
    // nothing and the file is not rewritten.
    void anOpenedProjectIsUntouched_data()
    {
        QTest::addColumn<QString>("file");
        // 0 File > Open, 1 Recent Projects, 2 command line, 3 File > Open after
        // the window saved the project with a size of its own typed in Other
        QTest::addColumn<int>("route");
        for (const char* file : {"placed_fill.ewd", "placed_metric.ewd", "placed_strata.ewd", "placed_trench.ewd",
                                 "placed_auto.ewd", "level_fill.ewd"})
            QTest::addRow("%s, File > Open", file) << QString::fromLatin1(file) << 0;
        QTest::newRow("recent projects") << QStringLiteral("placed_fill.ewd") << 1;
        QTest::newRow("command line") << QStringLiteral("placed_metric.ewd") << 2;
        QTest::newRow("other size") << QStringLiteral("placed_fill.ewd") << 3;
    }
    void anOpenedProjectIsUntouched()
    {
        QFETCH(QString, file);
        QFETCH(int, route);
        const QString path = copyOf(file);
        if (route == 3) {
            TfrmEarthMain first;
            started(first);
            first.show();
            QVERIFY(QTest::qWaitForWindowActive(&first));
            openByMenu(first, path);
            QTest::mouseClick(first.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
            TQMVRadioGroup* sizes = first.CalculationsPage()->rgGridSize();
            QTest::mouseClick(sizes->Buttons().at(sizes->Buttons().size() - 1), Qt::LeftButton);
            QLineEdit* other = first.CalculationsPage()->edtGridOther();
            QVERIFY(other->isVisible());
            other->setFocus();
            other->selectAll();
            // Calculate and Save take the size still in the edit.
            QTest::keyClicks(other, QStringLiteral("25"));
            ui.answer(gv::MsgButton::No);
            calculateOnThePage(first);
            QCOMPARE(first.dmDirt->GridSize(), 25);
            other->setFocus();
            other->selectAll();
            QTest::keyClicks(other, QStringLiteral("50"));
            first.Menus().actProjSave->trigger();
            QVERIFY(!first.dmDirt->Changed());
            QCOMPARE(storedGrid(path).size, 50);
            route = 0;
        }
        const QByteArray before = bytesOf(path);
        const StoredGrid stored = storedGrid(path);
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (route == 0) {
            openByMenu(w, path);
        } else if (route == 1) {
            w.MRUFileList()->InsertItem(0, path);
            QVERIFY(!w.MRUFileList()->MenuItems().isEmpty());
            w.MRUFileList()->MenuItems().first()->trigger();
        } else {
            w.StartUp({path});
        }
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        // The user looks at every page open to an uncalculated project.
        for (int page : {tpTakeoff, tpCalculations, tpCrossSections, tpGridData, tpOverview}) {
            QAbstractButton* button = w.rgTask()->Buttons().at(page);
            if (button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QVERIFY(!w.dmDirt->Changed());
        // A project without a size gets the one the tool would pick; a stored one stays.
        if (stored.size > 0)
            QCOMPARE(gridOf(*w.dmDirt), stored);
        const std::size_t asked = ui.boxes.size();
        w.Menus().actProjNew->trigger();
        QCOMPARE(ui.boxes.size(), asked);
        QVERIFY(w.dmDirt->FileName().empty());
        QCOMPARE(bytesOf(path), before);
        QVERIFY(ui.exceptions.empty());
    }

    // An elevation changed in the properties panel counts at the next
    // Calculate, saved or still being typed; until then the totals say
    // they are out of date.
    // Save As to a place that cannot take the file tells why and leaves the
    // project the one it was: its title, the file Save writes, and the recent
    // projects, which never get the name that was not written.
    void aFailedSaveAsKeepsTheProjectsFile()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        const QByteArray before = bytesOf(path);
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openByMenu(w, path);
        w.OverviewPage()->udfPanel(1)->show();
        QLineEdit* field = w.OverviewPage()->udfEdit(1);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Riverside Mall"));
        QVERIFY(w.dmDirt->Changed());

        // A file stands where the folder would be.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ui.answerSaveFile(dir.filePath(QStringLiteral("blocker/riverside.ewd")).toStdString());
        const std::size_t told = ui.exceptions.size();
        w.Menus().actProjSaveAs->trigger();
        QCOMPARE(ui.exceptions.size(), told + 1);
        QVERIFY2(ui.exceptions.back().find("Not a directory") != std::string::npos, ui.exceptions.back().c_str());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (placed_fill.ewd)"));
        QCOMPARE(w.FileNameText(), path);
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(bytesOf(path), before);

        w.Menus().actProjSave->trigger();
        QVERIFY(!w.dmDirt->Changed());
        QVERIFY(bytesOf(path).contains("Riverside Mall"));
        w.Menus().actProjNew->trigger();
        QCOMPARE(w.MRUFileList()->Items(), QStringList{path});
        QCOMPARE(ui.exceptions.size(), told + 1);
    }

    void editedElevationCountsAtCalculate_data()
    {
        QTest::addColumn<int>("how"); // 0 Save pressed, 1 focus moved on, 2 still in the edit
        QTest::newRow("saved") << 0;
        QTest::newRow("entered") << 1;
        QTest::newRow("typed") << 2;
    }
    void editedElevationCountsAtCalculate()
    {
        QFETCH(int, how);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        Expected tool(path);
        TfrmEarthMain w;
        started(w);
        showLikeTheTool(w, *tool.calc);
        openByMenu(w, path);
        calculateOnThePage(w);
        QCOMPARE(quantitiesOf(*w.dmDirt), quantitiesOf(tool.calc->doc));

        // The proposed point, one foot higher.
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QComboBox* kind = w.TakeoffPage()->cmbTakeoff();
        kind->setCurrentIndex(4);
        w.cmbTakeoffSelect();
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        TdmDirt& d = *w.dmDirt;
        QVERIFY(d.tblPoint.locate("Point_No", {gv::Value(std::int32_t(2))}));
        emit w.Notifier().selectionChanged();
        QCoreApplication::processEvents(); // the panel shows the point before the user types
        auto* elevation = w.TakeoffPage()->propertyPages()->widget(4)->findChild<QLineEdit*>(QStringLiteral("edElevation"));
        QVERIFY(elevation && elevation->isEnabled());
        elevation->setFocus();
        elevation->selectAll();
        QTest::keyClicks(elevation, QStringLiteral("103"));
        if (how == 0)
            w.TakeoffPage()->propertyPages()->widget(4)->findChild<QToolButton*>(QStringLiteral("btnSaveChanges"))->click();
        else if (how == 1)
            QTest::keyClick(elevation, Qt::Key_Tab);
        if (how == 0) {
            QVERIFY(d.Changed());
            QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        }
        ui.answer(gv::MsgButton::No); // not saved before calculating
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        const double fill = w.dmDirt->GridTotalSubFill();
        QVERIFY2(std::abs(fill - 120000.0 / 27.0) < 0.005, qPrintable(QString::number(fill)));
        QCOMPARE(shownTotals(w).filter(QStringLiteral("  Fill:")).value(0),
                 QStringLiteral("  Fill:|") + QString::number(120000.0 / 27.0, 'f', w.NumberDecimals_V()));
        DialogShot(&w, QStringLiteral("calculations-current"));
        // Stale totals are greyed: the list's text in the style's disabled colour.
        const auto listText = [&w](QPalette::ColorGroup group) {
            const QTreeWidget* list = w.CalculationsPage()->rlvTotals();
            return std::pair{list->palette().color(QPalette::Active, QPalette::Text),
                             list->style()->standardPalette().color(group, QPalette::Text)};
        };
        const auto [current, active] = listText(QPalette::Active);
        QCOMPARE(current, active);

        // Balance: the totals are stale until calculated again.
        ui.answer(gv::MsgButton::Yes);
        w.Menus().actProjBalance->trigger();
        QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        QVERIFY(w.CalculationsPage()->lblTotalsOutOfDate()->isVisible());
        const auto [stale, disabled] = listText(QPalette::Disabled);
        QCOMPARE(stale, disabled);
        QVERIFY(stale != active);
        DialogShot(&w, QStringLiteral("calculations-out-of-date"));
        ui.answer(gv::MsgButton::No);
        calculateOnThePage(w);
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        QCOMPARE(listText(QPalette::Active).first, active);
        QVERIFY(std::abs(w.dmDirt->GridTotalSubFill()) < 1e-6);
        QVERIFY(ui.exceptions.empty());
    }

    // What is typed into the Overview's fields goes into the file by every
    // way the project is saved, and typing counts as a change.
    void overviewFieldsAreSaved_data()
    {
        QTest::addColumn<int>("how"); // 0 Save, 1 Save As, 2 the prompt of New, 3 the prompt at close, 4 autosave
        QTest::newRow("Save") << 0;
        QTest::newRow("Save As") << 1;
        QTest::newRow("New asks") << 2;
        QTest::newRow("close asks") << 3;
        QTest::newRow("autosave") << 4;
    }
    void overviewFieldsAreSaved()
    {
        QFETCH(int, how);
        OwnHome home; // closing writes the recent projects
        QVERIFY(gv::prepareSettingsFile().ok);
        QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            openByMenu(w, path);
            // The project's first two fields, shown with their captions.
            w.OverviewPage()->setUdfCaption(1, QStringLiteral("Project: "));
            w.OverviewPage()->udfPanel(1)->show();
            QLineEdit* field = w.OverviewPage()->udfEdit(1);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("Riverside Mall"));
            QVERIFY(w.dmDirt->Changed());
            switch (how) {
            case 0: w.Menus().actProjSave->trigger(); break;
            case 1:
                path = dir.filePath(QStringLiteral("riverside.ewd"));
                ui.answerSaveFile(path.toStdString());
                w.Menus().actProjSaveAs->trigger();
                break;
            case 2:
                ui.answer(gv::MsgButton::Yes);
                w.Menus().actProjNew->trigger();
                QVERIFY(w.OverviewPage()->udfEdit(1)->text().isEmpty());
                break;
            case 3:
                ui.answer(gv::MsgButton::Yes);
                QVERIFY(w.close());
                break;
            case 4:
                w.setAutoSave(1);
                w.timAutoSave()->start(0);
                QTRY_VERIFY(!w.dmDirt->Changed());
                break;
            }
            QVERIFY(!w.dmDirt->Changed());
        }
        TfrmEarthMain again;
        started(again);
        openByMenu(again, path);
        QCOMPARE(again.OverviewPage()->udfEdit(1)->text(), QStringLiteral("Riverside Mall"));
        QCOMPARE(again.OverviewPage()->udfLabel(1)->text(), QStringLiteral("Project: "));
        QVERIFY(ui.exceptions.empty());
    }

    // Every change a user makes to the project counts as one: the save
    // prompt asks and autosave writes it.
    void everyEditMarksTheProjectChanged_data()
    {
        QTest::addColumn<int>("edit");
        const char* names[] = {"only stratum deleted", "stratum deleted", "maximum elevation",
                               "minimum elevation",    "elevation step",  "boring logs choice",
                               "soil factor",          "slope boundaries", "slope rise",
                               "grid size",            "resolution",      "other grid size",
                               "grid data view",       "show O.B.",       "elevation in the panel",
                               "object deleted",       "boundary corner deleted", "copy trench option",
                               "copy layer option",    "3-D data",        "3-D view",
                               "3-D out of bounds",    "balance"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void everyEditMarksTheProjectChanged()
    {
        QFETCH(int, edit);
        // Balance is offered for projects without borings only.
        const QString path = copyOf(edit == 22 ? QStringLiteral("placed_fill.ewd") : QStringLiteral("placed_strata.ewd"));
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        TMainMenus& m = w.Menus();
        const auto click = [](TQMVRadioGroup* group, int i) { QTest::mouseClick(group->Buttons().at(i), Qt::LeftButton); };
        const auto typeInto = [](QLineEdit* e, const QString& text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        const auto page = [&](int task) { click(w.rgTask(), task); };
        const auto kind = [&](int k) {
            page(tpTakeoff);
            w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(k);
            w.cmbTakeoffSelect();
        };
        const auto panel = [&](int k, const char* name) {
            return w.TakeoffPage()->propertyPages()->widget(k)->findChild<QWidget*>(QString::fromLatin1(name));
        };
        // The Delete of a grid's navigator on the properties panel.
        const auto deleteRow = [&](int k, const char* grid) {
            auto* nav = panel(k, grid);
            QVERIFY(nav);
            ui.answer(gv::MsgButton::Ok);
            static_cast<gv::DBNavigator*>(nav)->click(gv::DBNavigator::Delete);
        };
        const auto saved = [&] {
            m.actProjSave->trigger();
            QVERIFY(!d.Changed());
        };
        switch (edit) {
        case 0:
        case 1:
            kind(8);
            QVERIFY(d.tblBorings.locate("Boring_id", {gv::Value(std::string("B-1"))}));
            d.tblBorings.setSelected(d.tblBorings.IndexField->asInteger());
            emit w.Notifier().selectionChanged();
            QCoreApplication::processEvents();
            QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(2));
            if (edit == 0) {
                deleteRow(8, "navSoilLayers");
                QCoreApplication::processEvents();
                QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(1));
                saved();
            }
            deleteRow(8, "navSoilLayers");
            QCoreApplication::processEvents();
            QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(edit == 0 ? 0 : 1));
            break;
        case 2: page(tpOverview); typeInto(w.OverviewPage()->neMaxElevation(), QStringLiteral("110")); break;
        case 3: page(tpOverview); typeInto(w.OverviewPage()->neMinElevation(), QStringLiteral("90")); break;
        case 4: page(tpOverview); typeInto(w.OverviewPage()->neElevationStep(), QStringLiteral("2")); break;
        case 5: page(tpOverview); click(w.OverviewPage()->rgBoringLogs(), 0); break;
        case 6:
            page(tpCalculations);
            typeInto(w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste), QStringLiteral("15"));
            break;
        case 7: page(tpCalculations); click(w.CalculationsPage()->rgSlopeBoundaries(), 0); break;
        case 8:
            page(tpCalculations);
            click(w.CalculationsPage()->rgSlopeBoundaries(), 0);
            saved();
            typeInto(w.CalculationsPage()->findChild<QLineEdit*>(QStringLiteral("neMatchRise")), QStringLiteral("3"));
            break;
        case 9: page(tpCalculations); click(w.CalculationsPage()->rgGridSize(), 2); break;
        case 10: page(tpCalculations); click(w.CalculationsPage()->rgResolution(), 2); break;
        case 11:
            page(tpCalculations);
            click(w.CalculationsPage()->rgGridSize(), 7);
            saved();
            typeInto(w.CalculationsPage()->edtGridOther(), QStringLiteral("25"));
            break;
        case 12:
            page(tpGridData);
            click(w.GridDataPage()->rgStake_CutFill(), w.GridDataPage()->cutFill() ? 1 : 0);
            break;
        case 13:
            page(tpGridData);
            if (w.GridDataPage()->cutFill())
                click(w.GridDataPage()->rgStake_CutFill(), 1);
            saved();
            click(w.GridDataPage()->rgShowOB(), 0);
            break;
        case 14:
        case 15:
            kind(4);
            w.TakeoffPage()->rgProposed()->SetItemIndex(1);
            QVERIFY(d.tblPoint.locate("Point_No", {gv::Value(std::int32_t(2))}));
            emit w.Notifier().selectionChanged();
            QCoreApplication::processEvents();
            if (edit == 14) {
                typeInto(static_cast<QLineEdit*>(panel(4, "edElevation")), QStringLiteral("96"));
                static_cast<QToolButton*>(panel(4, "btnSaveChanges"))->click();
            } else {
                ui.answer(gv::MsgButton::Ok);
                static_cast<QToolButton*>(panel(4, "btnDeleteObject"))->click();
            }
            break;
        case 16:
            kind(0);
            QVERIFY(d.tblRegion.locate("Region_No", {gv::Value(std::int32_t(1))}));
            emit w.Notifier().selectionChanged();
            deleteRow(0, "navCorners");
            break;
        case 17:
        case 18: {
            QMenu* menu = edit == 17 ? m.mnuOptCopyTrenchDef : m.mnuOptCopyLayerInfo;
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (!a->isChecked() && a->data().isValid()) {
                    a->trigger();
                    break;
                }
            break;
        }
        case 19:
        case 20:
        case 21:
            page(tp3DView);
            saved();
            if (edit == 19)
                click(w.View3DPage()->rg3DData(), 1);
            else if (edit == 20)
                click(w.View3DPage()->rg3DView(), 1);
            else
                QTest::mouseClick(w.View3DPage()->sb3DDisplayOB(), Qt::LeftButton);
            break;
        case 22:
            calculateOnThePage(w);
            QVERIFY(w.GetCalculated());
            saved();
            QVERIFY(m.actProjBalance->isEnabled());
            ui.answer(gv::MsgButton::Yes);
            m.actProjBalance->trigger();
            QCOMPARE(d.BalanceAdjustmentCount(), 1);
            break;
        }
        QVERIFY2(d.Changed(), "the edit left the project unchanged");
        // Closing asks; Cancel keeps the window and the edit.
        const std::size_t before = ui.boxes.size();
        ui.answer(gv::MsgButton::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(ui.boxes.size(), before + 1);
        QCOMPARE(ui.boxes.back().title, std::string("Save Changes"));
        QVERIFY(ui.exceptions.empty());
    }

    // A check of the Checking menu stays on through a save: the objects it
    // left out stay out, and the file holds every object.
    void checkSurvivesASave()
    {
        const QString path = copyOf(QStringLiteral("placed_strata.ewd"));
        TfrmEarthMain w;
        started(w);
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        QLineEdit* max = w.OverviewPage()->neMaxElevation();
        max->selectAll();
        QTest::keyClicks(max, QStringLiteral("98"));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(4);
        w.cmbTakeoffSelect();
        QTest::mouseClick(w.TakeoffPage()->rgView()->Buttons().at(0), Qt::LeftButton); // "Takeoff"
        TMainMenus& m = w.Menus();
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingAboveMax->isEnabled());
        m.mnuCheckingAboveMax->trigger();
        // Existing points above 98: the one at 100 shows.
        const std::size_t shown = d.tblPoint.recordCount();
        QCOMPARE(shown, std::size_t(1));
        d.setChanged(true, true);
        m.actProjSave->trigger();
        QVERIFY(!d.Changed());
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingAboveMax->isChecked());
        QCOMPARE(d.tblPoint.recordCount(), shown);
        QVERIFY(d.CheckAbove());
        // Autosave too.
        d.setChanged(true, true);
        w.setAutoSave(1);
        w.timAutoSave()->start(0);
        QTRY_VERIFY(!d.Changed());
        QCOMPARE(d.tblPoint.recordCount(), shown);
        // The file has both points.
        headless::Calculator c;
        c.Open(path.toStdString());
        c.doc.tblPoint.setFiltered(false);
        QCOMPARE(c.doc.tblPoint.recordCount(), std::size_t(2));
        m.mnuCheckingAboveMax->trigger();
        QVERIFY(!d.CheckAbove());
    }

    // Soil factors: Restore Default gives the program's defaults when none
    // were saved, the saved ones after Save as Default; either way the
    // totals are stale and the project changed.
    void soilFactorDefaults()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        // A fresh project starts on the defaults.
        const auto factors = [&w] { return factorTexts(w); };
        const QStringList defaults{"25", "1.31", "1.31", "1.31", "1.31"};
        QCOMPARE(factors(), defaults);
        openByMenu(w, path);
        QCOMPARE(factors(), (QStringList{"20", "1.25", "1.3", "1.1", "1.2"}));
        w.show();
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        TMainMenus& m = w.Menus();
        m.mnuOptSoilRestoreDefault->trigger();
        QCOMPARE(factors(), defaults);
        QVERIFY(!w.GetCalculated());
        QVERIFY(w.dmDirt->Changed());
        QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        // Saved defaults come back.
        QLineEdit* waste = w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste);
        waste->setText(QStringLiteral("30"));
        m.mnuOptSoilSave->trigger();
        waste->setText(QStringLiteral("40"));
        m.mnuOptSoilRestoreDefault->trigger();
        QCOMPARE(waste->text(), QStringLiteral("30"));
        // ... and New starts from them.
        ui.answer(gv::MsgButton::No);
        m.actProjNew->trigger();
        QCOMPARE(waste->text(), QStringLiteral("30"));
        QVERIFY(!w.dmDirt->Changed());
    }

    // Boring Log Setup: depths chosen, the strata take depths at once (the
    // typed depth gives the bottom); topsoil soil types take a new topsoil
    // swell; Cancel takes back what the open dialog passed on.
    void boringSetupReachesTheProject_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void boringSetupReachesTheProject()
    {
        QFETCH(bool, accept);
        const QString path = copyOf(QStringLiteral("report_totals.ewd"));
        TfrmEarthMain w;
        started(w);
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        ui.answer(gv::MsgButton::No);
        w.Menus().actProjCalculate->trigger();
        QVERIFY(w.GetCalculated());
        QVERIFY(!d.HeaderInfo()->BoringEnterDepths);
        WhenShown<Tdlg_BoringSetup> answer([accept](Tdlg_BoringSetup* f) {
            f->findChild<QRadioButton*>(QStringLiteral("rbDepth"))->click();
            f->TopsoilSwellEdit()->selectAll();
            QTest::keyClicks(f->TopsoilSwellEdit(), QStringLiteral("1.25"));
            // Leaving the page passes the choices on while the dialog is open.
            f->PageButton(1)->click();
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        w.Menus().actProjBoringSetup->trigger();
        QVERIFY(answer.acted);
        const THeaderInfo& h = *d.HeaderInfo();
        QCOMPARE(h.BoringEnterDepths, accept);
        QCOMPARE(d.tblBoringLogs.DepthField->readOnly(), !accept);
        QCOMPARE(d.tblBoringLogs.fieldByName("BottomElevation").readOnly(), accept);
        QVERIFY(d.tblMaterial.locate("Description", {gv::Value(std::string("Topsoil"))}));
        QCOMPARE(d.tblMaterial.SwellFactorField->asFloat(), accept ? 1.25 : h.BoringTopsoilSwell);
        if (!accept)
            return;
        QVERIFY(!w.GetCalculated());
        QCOMPARE(w.TopsoilSwell(), std::string("1.25"));
        QVERIFY(d.Changed());
        // The first stratum of B-1 entered by its depth.
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(8);
        w.cmbTakeoffSelect();
        QVERIFY(d.tblBorings.locate("Boring_id", {gv::Value(std::string("B-1"))}));
        emit w.Notifier().selectionChanged();
        auto* grid = w.TakeoffPage()->propertyPages()->widget(8)->findChild<gv::DBGrid*>(QStringLiteral("grdSoilLayers"));
        QVERIFY(grid);
        gv::DataSetModel& model = *grid->dataModel();
        int depth = -1, bottom = -1;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.field(c) && model.field(c)->fieldName() == "Depth")
                depth = c;
            if (model.field(c) && model.field(c)->fieldName() == "BottomElevation")
                bottom = c;
        }
        QVERIFY(depth >= 0 && bottom >= 0);
        QVERIFY(!(model.flags(model.index(0, bottom)) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(0, depth), QStringLiteral("2"), Qt::EditRole));
        if (d.tblBoringLogs.state() != gv::DatasetState::Browse)
            d.tblBoringLogs.post();
        QCoreApplication::processEvents();
        d.tblBoringLogs.first();
        QCOMPARE(d.tblBoringLogs.DepthField->asFloat(), 2.0);
        QCOMPARE(d.tblBoringLogs.fieldByName("BottomElevation").asFloat(), 98.0);
    }

    // New and the first start leave nothing of a project behind: factors,
    // totals, the grid choice, the balance.
    void newProjectStartsClean()
    {
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        const auto state = [&w] {
            QStringList s = factorTexts(w);
            s << QString::number(w.CalculationsPage()->rgGridSize()->ItemIndex())
              << QString::number(w.CalculationsPage()->rgResolution()->ItemIndex())
              << QString::number(w.CalculationsPage()->rlvTotals()->topLevelItemCount())
              << QString::number(w.Totals().Balance) << QString::number(w.Menus().actProjBalance->isEnabled())
              << QString::number(w.rgTask()->ItemIndex());
            return s;
        };
        const QStringList fresh = state();
        QCOMPARE(fresh.mid(5), (QStringList{"-1", "0", "0", "0", "0", "0"}));
        openByMenu(w, path);
        w.show();
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QVERIFY(state() != fresh);
        w.Menus().actProjNew->trigger();
        QCOMPARE(state(), fresh);
        QVERIFY(!w.dmDirt->Changed());
    }

    // The size warning never stops a project being opened; it shows once
    // the user goes to the grid, and after a calculation it shows again for
    // a size that gives too many points.
    void gridSizeWarning()
    {
        const QString path = copyOf(QStringLiteral("placed_large.ewd"));
        TfrmEarthMain w;
        started(w);
        w.show();
        openByMenu(w, path);
        const auto warnings = [this] {
            int n = 0;
            for (const gv::MessageBoxRequest& b : ui.boxes)
                n += b.title == "Check Grid Size";
            return n;
        };
        QCOMPARE(warnings(), 0);
        QCOMPARE(w.dmDirt->GridSize(), 10);
        TQMVRadioGroup* sizes = w.CalculationsPage()->rgGridSize();
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton); // 10 ft: 88 x 88 squares
        QCOMPARE(warnings(), 1);
        QTest::mouseClick(sizes->Buttons().at(4), Qt::LeftButton); // 200 ft
        QCOMPARE(warnings(), 1);
        ui.answer(gv::MsgButton::No);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QTest::mouseClick(sizes->Buttons().at(0), Qt::LeftButton);
        QCOMPARE(warnings(), 2);
        QCOMPARE(sizes->ItemIndex(), 0);
    }
};

QTEST_MAIN(tst_EndToEnd_Projects)
#include "tst_EndToEnd_Projects.moc"
