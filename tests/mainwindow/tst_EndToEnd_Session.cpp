// A session at the window: failed runs, the save prompt, autosave, settings kept from run to run.

#include "EndToEndFixture.h"

using namespace endtoend;

// Runs the main window through failing calculations, the save prompt, autosave, start-up and the
// settings file. Each slot builds its own TfrmEarthMain, acts through menu actions or page
// objects, and checks the document, the message boxes or the settings file. The fixture's ui
// records boxes and exceptions and holds the answers to prompts, so an answer has to be given
// before the command that asks. Settings are written when a window closes and read when the next
// is built, so the tests that follow them close one window before making another.
class tst_EndToEnd_Session : public EndToEndFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before every slot and again before each data row, so both rows of
    // calculateFails start from it.
    void init() { answerByFake(); }
    // Called after a failed test too, so the user interface set for one test is not still
    // installed when the next begins.
    void cleanup() { gv::setUserInterface(nullptr); }

    // A project that cannot be calculated says why and stays uncalculated.
    void calculateFails_data()
    {
        QTest::addColumn<QString>("file");
        // A fragment is enough, because the check uses contains(): the first row looks for one
        // word, the second for a whole sentence.
        QTest::addColumn<QString>("told");
        QTest::newRow("boundary without height") << QStringLiteral("flat_boundary.ewd") << QStringLiteral("width");
        QTest::newRow("only exclude regions") << QStringLiteral("exclude_only.ewd")
                                              << QStringLiteral("The project has no project boundary.");
    }
    void calculateFails()
    {
        QFETCH(QString, file);
        QFETCH(QString, told);
        CapturingMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(file)));
        run(w, w.Menus().actProjCalculate);
        QVERIFY(!w.GetCalculated());
        // QVERIFY leaves the slot on failure, so back() on the next line is not reached with an
        // empty list.
        QVERIFY(!ui.boxes.empty());
        QVERIFY2(QString::fromStdString(ui.boxes.back().text).contains(told), ui.boxes.back().text.c_str());
        // Calculate stays available for another try, while Balance stays off as long as there is
        // no result.
        QVERIFY(w.Menus().actProjCalculate->isEnabled());
        QVERIFY(!w.Menus().actProjBalance->isEnabled());

        // A report calculates first: refused the same way, it prints nothing.
        readyForReports(w);
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        // The first run already left a box with the same text, so checking back() alone would pass
        // even if the report said nothing. The count taken here shows that a new box came.
        const std::size_t boxes = ui.boxes.size();
        // True here does not mean that a report was made: execute() returns it although the
        // calculation is refused and no pages appear.
        QVERIFY(m.commands->execute(m.mnuRptCutFillSummary));
        QVERIFY(!w.GetCalculated());
        QVERIFY(w.pages.empty());
        QVERIFY(ui.boxes.size() > boxes);
        QVERIFY2(QString::fromStdString(ui.boxes.back().text).contains(told), ui.boxes.back().text.c_str());
        QVERIFY(!m.actProjBalance->isEnabled());
        QVERIFY(ui.exceptions.empty());
    }

    // The save prompt: Cancel keeps everything, a failed save loses nothing.
    void saveChangesPrompt()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        // Marks the project as changed without editing it, so that New has something to ask about.
        w.dmDirt->setChanged(true, true);
        ui.answer(gv::MsgButton::Cancel);
        run(w, w.Menus().actProjNew);
        QCOMPARE(ui.boxes.back().text, std::string("Save changes to current project?"));
        QCOMPARE(ui.boxes.back().title, std::string("Save Changes"));
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);

        // The file cannot be written: the project stays open and changed.
        const std::string nowhere = dir.filePath(QStringLiteral("missing/level_fill.ewd")).toStdString();
        // The folder "missing" does not exist under the test's directory, so writing to this name
        // fails. Only the document's file name changes; the project file stays where it was.
        w.dmDirt->SetFileName(nowhere);
        ui.answer(gv::MsgButton::Yes);
        // The user said Yes, yet the result is Cancel: a failed save is reported like a refusal,
        // so a caller that stops on Cancel does not go on to drop the project.
        QCOMPARE(w.QuerySaveChanges(), gv::MsgButton::Cancel);
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(w.dmDirt->FileName(), nowhere);
        // The real name has to be back before the next New, because the recent list is later
        // expected to start with this path.
        w.dmDirt->SetFileName(path.toStdString());

        ui.answer(gv::MsgButton::No);
        run(w, w.Menus().actProjNew);
        QVERIFY(w.dmDirt->FileName().empty());
        QVERIFY(!w.dmDirt->Changed());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
        // The project it replaced heads the recent list.
        QCOMPARE(w.MRUFileList()->Items().value(0), path);
    }

    // A due autosave waits while a command runs and the timer comes back after it.
    void autosaveNeverInsideABusyRun()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        w.setAutoSave(1);
        QVERIFY(w.timAutoSave()->isActive());
        w.dmDirt->setChanged(true, true);
        // The file's bytes are compared later, which shows a write even if the changed flag were
        // wrong.
        const QByteArray before = bytesOf(path);
        bool activeInside = true;
        ui.onPump = [&](gv::PumpMode) {
            activeInside = activeInside && w.timAutoSave()->isActive();
            // The timer runs out in the middle of the calculation.
            w.timAutoSave()->start(0);
            QCoreApplication::processEvents();
        };
        ui.answer(gv::MsgButton::No);
        run(w, w.Menus().actProjCalculate);
        // The hook captures local variables by reference, so it is taken out before they go; it
        // would also keep shortening the timer in the steps below.
        ui.onPump = nullptr;
        QVERIFY(w.GetCalculated());
        QCOMPARE(bytesOf(path), before);
        QVERIFY(w.dmDirt->Changed());
        QVERIFY(w.timAutoSave()->isActive());
        // The hook had set the interval to 0, so finding 120000 ms shows that the timer was
        // started afresh from the setting. The setting 1 stands for two minutes.
        QCOMPARE(w.timAutoSave()->interval(), 2 * 60000);

        // Out of any command a due save writes the project.
        w.timAutoSave()->start(0);
        // The timer fires from the event loop, so the check has to keep processing events until
        // the save has happened.
        QTRY_VERIFY(!w.dmDirt->Changed());
        QVERIFY(bytesOf(path) != before);
        QVERIFY(w.timAutoSave()->isActive());
    }

    // An autosave leaves the Takeoff page on the corner it was on.
    void autosaveKeepsTheCurrentCorner()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        openOnTakeoff(w, path);
        TdmDirt& d = *w.dmDirt;
        QVERIFY(d.tblRegion.locate("Region_No", {gv::Value(std::int32_t(1))}));
        // The two values follow the order of the field names: region 1, point 3. A save that moved
        // these cursors and did not put them back would show in the checks below.
        QVERIFY(d.tblRegionXY.locate("Region_No;Region_Point_No", {gv::Value(std::int32_t(1)), gv::Value(std::int32_t(3))}));
        d.setChanged(true, true);
        w.setAutoSave(1);
        w.timAutoSave()->start(0);
        QTRY_VERIFY(!d.Changed());
        QCOMPARE(d.tblRegion.fieldByName("Region_No").asInteger(), 1);
        QCOMPARE(d.tblRegionXY.fieldByName("Region_Point_No").asInteger(), 3);
    }

    // Changing the style leaves the place and the recent list saved at close.
    void styleChangeKeepsSaver()
    {
        OwnHome home; // the recent list holds this test's projects only
        QVERIFY(gv::prepareSettingsFile().ok);
        TfrmEarthMain w;
        started(w);
        w.ApplyTheme(QStringLiteral("Fusion"));
        QVERIFY(w.FormPosSaver1()->Enabled());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.MRUFileList()->InsertItem(0, QStringLiteral("/tmp/Site.ewd"));
        // The two paths differ only in case and must stay separate entries; the count of 2 read
        // from the file below depends on it.
        w.MRUFileList()->InsertItem(0, QStringLiteral("/tmp/site.ewd"));
        QVERIFY(w.close());
        auto ini = gv::IniFile::open(w.IniFile().toStdString());
        QVERIFY(ini->SectionExists("Main Form"));
        QCOMPARE(ini->ReadInteger("Project Files", "Project Count"), 2);
        QCOMPARE(ini->ReadString("Main Form", "Theme Name"), std::string("Fusion"));

        // The next run comes back in the style chosen.
        QApplication::setStyle(QStringLiteral("Windows"));
        {
            TfrmEarthMain again;
            QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        }

        // A style this build lacks gives way to "Windows", which the Themes
        // menu then ticks.
        ini->WriteString("Main Form", "Theme Name", "No Such Style");
        TfrmEarthMain other;
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("windows"));
        // The menu is not opened on screen, so its signal is sent by hand to bring the ticks up to
        // date.
        emit other.Menus().mnuOptSetup->aboutToShow();
        QStringList ticked;
        for (QAction* a : other.Menus().mnuOptThemes->actions())
            if (a->isChecked())
                ticked << a->text();
        QCOMPARE(ticked, QStringList{QStringLiteral("Windows")});
        // The style belongs to the whole application, so the tests after this one would otherwise
        // run in "Windows".
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // A settings file that cannot be made: the window runs on defaults and says so once.
    void unwritableSettings()
    {
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir fakeHome;
        QFile blocker(fakeHome.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        qputenv("HOME", fakeHome.path().toLocal8Bit());
        // The problem is reported once per run of the program, so an earlier report is forgotten
        // first; otherwise the count below could be 0.
        gv::resetSettingsProblemReport();
        QVERIFY(!gv::prepareSettingsFile().ok);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.AutoSave(), 3);
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
            QVERIFY(w.close());
        }
        // The inner block has ended, so the window was closed and destroyed while HOME still
        // pointed at the blocked folder. The report state is cleared again for later tests.
        qputenv("HOME", home);
        gv::resetSettingsProblemReport();
        int told = 0;
        // Other boxes may be recorded too, so only those titled "Settings" are counted.
        for (const gv::MessageBoxRequest& b : ui.boxes)
            told += b.title == "Settings";
        QCOMPARE(told, 1);
        QVERIFY(ui.exceptions.empty());
    }

    // Start-up: the command line's project, else the start-up dialog's choice.
    void startUp()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        {
            TfrmEarthMain w;
            started(w);
            w.StartUp({path});
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (level_fill.ewd)"));
        }
        TfrmEarthMain w;
        started(w);
        w.MRUFileList()->InsertItem(0, path);
        // StartUp blocks in the modal dialog, so the click is queued beforehand and runs in the
        // dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TdlgStartup*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->LastButton()->text(), QStringLiteral("Open level_fill.ewd"));
            dialog->LastButton()->click();
        });
        w.StartUp({});
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        // A project opened from the list leaves it.
        QVERIFY(w.MRUFileList()->Items().isEmpty());
    }

    // The display settings of one run are those of the next.
    void settingsSurviveACloseAndReopen()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QFont font(QStringLiteral("DejaVu Serif"), 13);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            TMainMenus& m = w.Menus();
            // Each choice is stored as a key of its own: 2 places for volume gives "2 Decimals
            // Volume" = 1 and "1 Decimals Volume" = 0. Choosing by hand also turns the automatic
            // selection off.
            w.ChooseDecimals(m.mnuOptDecimalsVolume, 2);
            w.ChooseDecimals(m.mnuOptDecimalsLength, 3);
            w.ChooseDecimals(m.mnuOptDecimalsArea, 0);
            // A TColor keeps red in its lowest byte, so 0x0000FF is red.
            w.setReportFont(font, 0x0000FF);
            w.TakeoffPage()->setPropertiesWidth(300);
            w.OverviewPage()->setUdfCaption(3, QStringLiteral("Foreman: "));
            // the plan's own settings, and a length style kept as the default
            QVERIFY(w.PlanView()->ShowScrollBars());
            m.mnuViewScrollbars->trigger();
            TMainMenus::valueItem(m.mnuOptTraceResolution, 50)->trigger();
            QCOMPARE(w.QMVDefaultValues_Dirt1().Record(drLengthProposed).ObjectColor, TColor(0x4080FF));
            // This changes the defaults in memory; the dialog below, with the lengths box ticked,
            // is what puts them in the settings file.
            w.QMVDefaultValues_Dirt1().setLengthDefaults(0x00AA00, 3, 0);
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<TdlgSaveDefaults*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->Box(drLengthProposed)->click();
                dialog->btnOK->click();
            });
            m.mnuOptSaveDefaults->trigger();
            QVERIFY(w.close());
        }
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        const std::string main = "Main Form";
        QCOMPARE(ini->ReadInteger(main, "2 Decimals Volume"), 1);
        QCOMPARE(ini->ReadInteger(main, "1 Decimals Volume"), 0);
        QCOMPARE(ini->ReadInteger(main, "3 Decimals Length"), 1);
        QCOMPARE(ini->ReadInteger(main, "0 Decimals Area"), 1);
        // The fallback is the opposite of the value expected, so a missing key would give 1 and
        // fail.
        QCOMPARE(ini->ReadInteger(main, "Automatic Decimal Selection", 1), 0);
        QCOMPARE(ini->ReadString(main, "Report Font Name"), std::string("DejaVu Serif"));
        QCOMPARE(ini->ReadInteger(main, "Report Font Size"), 13);
        QCOMPARE(ini->ReadInteger(main, "Report Font Color"), 0x0000FF);
        // gravelon-report prints in the same font and colour.
        const TReportOptions tool = ReportOptionsOf(ini.get());
        QCOMPARE(tool.ReportFont.family, std::string("DejaVu Serif"));
        QCOMPARE(tool.ReportFont.color, 0x0000FF);
        QCOMPARE(ini->ReadInteger(main, "Takeoff Splitter Position"), 300);
        QCOMPARE(ini->ReadString("User Defined Fields", "Caption_3"), std::string("Foreman: "));
        QCOMPARE(ini->ReadInteger(main, "Scroll Bars", 1), 0);
        QCOMPARE(ini->ReadInteger(main, "Trace Resolution"), 50);
        QCOMPARE(ini->ReadInteger(main, "Takeoff Grid Color"), 0xC08000);
        QCOMPARE(ini->ReadInteger("Defaults", "Lengths: Object Color"), 0x00AA00);
        // The contours' box was not ticked, so no key may exist; -1 is the fallback that shows its
        // absence.
        QCOMPARE(ini->ReadInteger("Defaults", "Contour Existing: Object Color", -1), -1);
        // The plan cut/fill map's contours, as the dialog left them.
        ini->WriteInteger(main, "Plan Cut Fill Contour Lines", 1);
        // The value must be in the file, and this handle gone, before the next window reads the
        // same file and writes it at close.
        ini->flush();
        ini.reset();

        TfrmEarthMain again;
        started(again);
        again.resize(1000, 700);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.NumberDecimals_V(), 2);
        QCOMPARE(again.NumberDecimals_L(), 3);
        QCOMPARE(again.NumberDecimals_A(), 0);
        // The entries start at 0 places, so index 3 is the entry for three.
        QVERIFY(again.Menus().mnuOptDecimalsLength->actions().at(3)->isChecked());
        QVERIFY(!again.Menus().mnuOptDecimalPlacesAutomatic->isChecked());
        QCOMPARE(again.ReportFont().family(), font.family());
        QCOMPARE(again.ReportFont().pointSize(), 13);
        QCOMPARE(again.ReportFontColor(), TColor(0x0000FF));
        QCOMPARE(again.OverviewPage()->udfLabel(3)->text(), QStringLiteral("Foreman: "));
        QCOMPARE(again.ReportOptions().PlanCFContour, 1);
        QVERIFY(!again.PlanView()->ShowScrollBars());
        // The trace resolution from the Options menu ends up as the tablet's smallest move.
        QCOMPARE(again.Tablet()->MinimumMove(), 50);
        QCOMPARE(again.QMVDefaultValues_Dirt1().Record(drLengthProposed).ObjectColor, TColor(0x00AA00));
        QCOMPARE(again.QMVDefaultValues_Dirt1().Record(drLengthProposed).LineWidth, 3);
        again.rgTask()->SetItemIndex(tpTakeoff);
        // The width is settled by the layout once the page is shown, so the check waits for it.
        QTRY_COMPARE(again.TakeoffPage()->pnlProperties()->width(), 300);
        QVERIFY(again.close());
        // The window must also write back a value that nobody changed during its run, not just
        // read it.
        QCOMPARE(gv::IniFile::open(gv::settingsFilePath().toStdString())->ReadInteger(main, "Plan Cut Fill Contour Lines"),
                 1);
    }

    // File > Print Setup: the choice stays for every print of the run.
    void printSetupIsKept()
    {
        TfrmEarthMain w;
        started(w);
        WhenShown<QPrintDialog> setup([](QPrintDialog* f) {
            // "copies" is the object name of the spin box inside Qt's own print dialog.
            auto* copies = f->findChild<QSpinBox*>(QStringLiteral("copies"));
            QVERIFY(copies);
            copies->setValue(3);
            f->accept();
        });
        w.Menus().mnuFilePrintSetup->trigger();
        QVERIFY(setup.acted);
        // A new printer starts with one copy, so the 3 can only come from the kept set-up.
        QPrinter printer(QPrinter::HighResolution);
        gv::report::useCurrentPrinter(printer);
        QCOMPARE(printer.copyCount(), 3);
        QVERIFY(!w.Busy());
    }

    // Open and Save start in Documents, then in the last project's folder.
    void defaultFolder()
    {
        TfrmEarthMain w;
        started(w);
        const std::string documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        QCOMPARE(w.dmDirt->dlgOpen.initialDir, documents);
        QCOMPARE(w.dmDirt->dlgSave.initialDir, documents);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        // copyOf puts the project in the test's directory, so that folder replaces Documents.
        QCOMPARE(w.dmDirt->dlgOpen.initialDir, dir.path().toStdString());
    }
};

// Creates the QApplication the windows need and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(tst_EndToEnd_Session)
#include "tst_EndToEnd_Session.moc"
