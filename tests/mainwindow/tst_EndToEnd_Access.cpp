// The window to a screen reader, and the file choices it offers.

#include "EndToEndFixture.h"

using namespace endtoend;

class tst_EndToEnd_Access : public EndToEndFixture {
    Q_OBJECT

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // A screen reader finds the Help menu's items before the menu was ever
    // opened, reads the Overview's values with their captions, and reaches
    // every control of the window and its pages by a name.
    void screenReaderReadsTheWindow()
    {
        TfrmEarthMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList helpItems;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.menuBar());
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (QAccessibleInterface* item = bar->child(i); item->text(QAccessible::Name) == QLatin1String("Help"))
                for (int j = 0; item->childCount() > 0 && j < item->child(0)->childCount(); ++j)
                    helpItems << item->child(0)->child(j)->text(QAccessible::Name);
        QCOMPARE(helpItems.filter(QRegularExpression(QStringLiteral("."))),
                 (QStringList{QStringLiteral("Contents..."), QStringLiteral("Index..."), QStringLiteral("Tool Tips"),
                              QStringLiteral("Digitizer Info..."), QStringLiteral("About...")}));

        openForReports(w, "topsoil_trench.ewd");
        for (const auto& [caption, value] : {std::pair{"Scale:", "lblScaleValue"}, std::pair{"Factor:", "lblFactorValue"},
                                             std::pair{"Units:", "lblUnitsValue"}}) {
            auto* label = w.findChild<QLabel*>(QLatin1String(value));
            QVERIFY2(label && !label->text().isEmpty(), value);
            QVERIFY(label->accessibleName().isEmpty()); // a value, not a name
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(a->text(QAccessible::Name), label->text());
            QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(caption).chopped(1));
            QStringList captions;
            for (const auto& [by, relation] : a->relations(QAccessible::Label))
                captions << by->text(QAccessible::Name);
            QVERIFY2(captions.contains(QString::fromLatin1(caption)), qPrintable(captions.join('|')));
            QVERIFY(a->state().focusable); // the keyboard reaches it
        }
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblFactorValue"))->text(), QStringLiteral("1200.00"));

        run(w, w.Menus().actProjCalculate);
        for (int page = tpOverview; page < tpCount; ++page)
            if (w.rgTask()->getButtonEnabled(page))
                QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
        const QStringList unnamed = unnamedControls(&w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    // The page and mode buttons switch the page or mode when a screen reader
    // toggles them, exactly as a click does.
    void screenReaderTogglesPagesAndModes()
    {
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        const auto toggle = [](QAbstractButton* b) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            const QString action = QAccessibleActionInterface::toggleAction();
            QVERIFY2(a->actionInterface()->actionNames().contains(action), qPrintable(b->text()));
            a->actionInterface()->doAction(action);
        };
        const auto checked = [](QAbstractButton* b) {
            return QAccessible::queryAccessibleInterface(b)->state().checked;
        };
        const QList<TQMVSpeedButton*> pages = w.rgTask()->Buttons();
        for (int page : {tpTakeoff, tpCalculations, tp3DView, tpCrossSections, tpGridData, tpOverview, tpTakeoff}) {
            toggle(pages[page]);
            QCOMPARE(w.CurrentPage(), TTaskPage(page));
            QVERIFY(w.Page(TTaskPage(page))->isVisible());
            for (int other = 0; other < pages.size(); ++other)
                QCOMPARE(checked(pages[other]), other == page);
        }
        toggle(pages[tpTakeoff]); // the page shown stays shown
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        QVERIFY(checked(pages[tpTakeoff]));

        // Existing or Proposed: the take-off follows the choice.
        TQMVRadioGroup* proposed = w.TakeoffPage()->findChild<TQMVRadioGroup*>(QStringLiteral("rgProposed"));
        QVERIFY(proposed && !w.dmDirt->TakeoffProposed());
        toggle(proposed->Buttons()[1]);
        QVERIFY(w.dmDirt->TakeoffProposed());
        QVERIFY(checked(proposed->Buttons()[1]) && !checked(proposed->Buttons()[0]));
        toggle(proposed->Buttons()[0]);
        QVERIFY(!w.dmDirt->TakeoffProposed());

        // Select Object puts the take-off in select mode and out of it.
        QAbstractButton* select = w.TakeoffPage()->sbSelect()->Buttons()[0];
        toggle(select);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        QVERIFY(checked(select));
        toggle(select);
        QVERIFY(w.TakeoffMode() != tm_Edit);

        // Zoom and pan modes of the plan.
        toggle(w.sbZoomIn);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_In);
        toggle(w.sbPan);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_Pan);
        QVERIFY(checked(w.sbPan) && !checked(w.sbZoomIn));
        toggle(w.sbPan);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_None);
        QVERIFY(ui.exceptions.empty());
    }

    // The choices of the dialogs act when a screen reader toggles them, as a
    // click does: Scale's units, Boring Log Setup's pages and its surface
    // at 0. The toolkit's own toggle (what its interface does for its own
    // buttons) acts the same.
    void screenReaderTogglesTheDialogsChoices_data()
    {
        QTest::addColumn<bool>("byReader"); // else the button's own toggle
        QTest::newRow("reader's toggle action") << true;
        QTest::newRow("toolkit's toggle") << false;
    }
    void screenReaderTogglesTheDialogsChoices()
    {
        QFETCH(bool, byReader);
        const auto toggle = [byReader](QAbstractButton* b) {
            if (!byReader) {
                b->toggle();
                return;
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            QVERIFY2(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()),
                     qPrintable(b->text()));
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        QVERIFY(!w.dmDirt->Changed());

        // Boring Log Setup: the page choice turns the page; the surface at 0
        // reaches the project while the dialog is open.
        const std::int32_t surfaceBefore = w.dmDirt->HeaderInfo()->BoringSurfaceElevationType;
        std::vector<int> pages;
        std::int32_t surfaceWhileOpen = surfaceBefore;
        bool changedWhileOpen = false;
        WhenShown<Tdlg_BoringSetup> boring([&](Tdlg_BoringSetup* f) {
            auto* stack = f->findChild<QStackedWidget*>(QStringLiteral("stkPages"));
            auto* surfaceZero = f->findChild<QCheckBox*>(QStringLiteral("cbSurfaceZero"));
            QVERIFY(stack && surfaceZero);
            pages.push_back(stack->currentIndex());
            toggle(f->PageButton(1));
            pages.push_back(stack->currentIndex());
            toggle(f->PageButton(0));
            pages.push_back(stack->currentIndex());
            toggle(surfaceZero);
            surfaceWhileOpen = w.dmDirt->HeaderInfo()->BoringSurfaceElevationType;
            changedWhileOpen = w.dmDirt->Changed();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        run(w, w.Menus().actProjBoringSetup);
        QVERIFY(boring.acted);
        QCOMPARE(pages, (std::vector<int>{0, 1, 0}));
        QCOMPARE(surfaceWhileOpen, surfaceBefore == 2 ? 0 : 2);
        QVERIFY(changedWhileOpen);
        QCOMPARE(w.dmDirt->HeaderInfo()->BoringSurfaceElevationType, surfaceWhileOpen);

        // Scale: Metric turns the list and factor to the metric defaults.
        ui.answer(gv::MsgButton::Ok);
        QString metricScale, metricFactor;
        int unitsShown = 0;
        WhenShown<TdlgScale_base> scale([&](TdlgScale_base* f) {
            toggle(f->UnitsButton(2));
            unitsShown = f->Units();
            metricScale = f->ScaleList()->currentText();
            metricFactor = f->FactorLabel()->text();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        run(w, w.Menus().actProjScale);
        QVERIFY(scale.acted);
        QCOMPARE(unitsShown, 2);
        QCOMPARE(metricScale, QStringLiteral("1:1000"));
        QCOMPARE(metricFactor, QStringLiteral("1000.00"));
        QCOMPARE(w.dmDirt->HeaderInfo()->Units, 2);
        QVERIFY(ui.exceptions.empty());
    }

    // Every dialog the menus and pages open is a dialog named by its title
    // to a screen reader, names each of its controls by its caption or its
    // buddy label, and leaves its labels to be read by what they show.
    void screenReaderReadsEveryDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* d : {"Scale", "Boring Log Setup", "Save Defaults", "User Defined Fields", "3-D Colors",
                              "Report Font", "3-D Report", "Plan Cut/Fill Report", "Take-off Print", "Report Preview",
                              "Grid Data Export", "About"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void screenReaderReadsEveryDialog()
    {
        QFETCH(QString, dialog);
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        ui.answer(gv::MsgButton::Ok);
        QStringList unnamed;
        QString title;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QStringList namedLabels;
        WhenShown<QDialog> walk([&](QDialog* d) {
            title = d->windowTitle();
            unnamed = unnamedControls(d);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d);
            role = a->role();
            name = a->text(QAccessible::Name);
            // A label is read by what it shows.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->accessibleName().isEmpty())
                    namedLabels << l->objectName() + QLatin1Char('=') + l->accessibleName();
        });
        const std::map<QString, std::function<void()>> open{
            {QStringLiteral("Scale"), [&] { run(w, m.actProjScale); }},
            {QStringLiteral("Boring Log Setup"), [&] { run(w, m.actProjBoringSetup); }},
            {QStringLiteral("Save Defaults"), [&] { m.mnuOptSaveDefaults->trigger(); }},
            {QStringLiteral("User Defined Fields"), [&] { m.mnuOptUDFSetup->trigger(); }},
            {QStringLiteral("3-D Colors"), [&] { m.mnuOpt3DColorCustom->trigger(); }},
            {QStringLiteral("Report Font"), [&] { QVERIFY(m.commands->execute(m.mnuRptFont)); }},
            {QStringLiteral("3-D Report"), [&] { QVERIFY(m.commands->execute(m.mnuRpt3D)); }},
            {QStringLiteral("Plan Cut/Fill Report"), [&] { QVERIFY(m.commands->execute(m.mnuRptPlanCF)); }},
            {QStringLiteral("Take-off Print"), [&] { QVERIFY(m.commands->execute(m.mnuRptTakeoff)); }},
            {QStringLiteral("Report Preview"), [&] { QVERIFY(m.commands->execute(m.mnuRptCutFill)); }},
            {QStringLiteral("Grid Data Export"),
             [&] {
                 QTest::mouseClick(w.rgTask()->Buttons().at(tpGridData), Qt::LeftButton);
                 QTest::mouseClick(w.GridDataPage()->sbExport(), Qt::LeftButton);
             }},
            {QStringLiteral("About"), [&] { m.mnuHelpAbout->trigger(); }},
        };
        open.at(dialog)();
        QVERIFY2(walk.acted, qPrintable(dialog));
        QVERIFY2(unnamed.isEmpty(), qPrintable(title + QStringLiteral(": ") + unnamed.join(QLatin1String(", "))));
        QCOMPARE(role, QAccessible::Dialog);
        QCOMPARE(name, title);
        QVERIFY2(namedLabels.isEmpty(), qPrintable(namedLabels.join(QLatin1String(", "))));
        QVERIFY2(ui.exceptions.empty(), ui.exceptions.empty() ? "" : ui.exceptions.front().c_str());
    }

    // The report preview's Save and the grid export's Browse open the file
    // dialog the File menu uses: Size, Type and Date whole beside the name.
    void fileChoicesShowEveryColumn_data()
    {
        QTest::addColumn<bool>("preview"); // else the grid export
        QTest::newRow("report preview Save") << true;
        QTest::newRow("grid export Browse") << false;
    }
    void fileChoicesShowEveryColumn()
    {
        QFETCH(bool, preview);
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        // Files of every offered type in the folders the dialogs open on.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        for (const char* suffix : {"pdf", "xlsx", "ods", "csv", "txt", "html"}) {
            QFile f(dir.filePath(QStringLiteral("survey notes.") + QLatin1String(suffix)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(771, 'x'));
        }
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(14);
        QApplication::setFont(large);
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        QStringList cut{QStringLiteral("not shown")};
        QString title;
        const auto check = [&] {
            whenModal<QFileDialog>([&](QFileDialog* d) {
                title = d->windowTitle();
                cut = cutFileColumns(d);
                DialogShot(d, preview ? QStringLiteral("report-save-dialog") : QStringLiteral("grid-export-browse"));
                d->reject();
            });
        };
        if (preview) {
            WhenShown<gv::report::ReportPreview> save([&](gv::report::ReportPreview* p) {
                for (QAction* a : p->findChildren<QAction*>())
                    if (a->text() == QLatin1String("Save...")) {
                        check();
                        a->trigger();
                    }
            });
            emit w.Menus().mnuReports->aboutToShow();
            QVERIFY(w.Menus().commands->execute(w.Menus().mnuRptCutFill));
            QVERIFY(save.acted);
        } else {
            WhenShown<QExport4Dialog> browse([&](QExport4Dialog* d) {
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("&Browse...")) {
                        check();
                        QTest::mouseClick(b, Qt::LeftButton);
                    }
            });
            QTest::mouseClick(w.rgTask()->Buttons().at(tpGridData), Qt::LeftButton);
            QTest::mouseClick(w.GridDataPage()->sbExport(), Qt::LeftButton);
            QVERIFY(browse.acted);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(QLatin1String(", "))));
        QVERIFY(ui.exceptions.empty());
    }

    // The help window is a window to a screen reader, named by its title,
    // its controls named.
    void helpWindowIsAWindowToAScreenReader()
    {
        gv::QtHelp help;
        gv::setHelp(&help);
        const auto restore = qScopeGuard([] { gv::setHelp(nullptr); });
        TfrmEarthMain w;
        started(w);
        w.Menus().mnuHelpContents->trigger();
        QVERIFY(help.window()->isVisible());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(help.window());
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), help.window()->windowTitle());
        const QStringList unnamed = unnamedControls(help.window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        help.window()->close();
    }
};

QTEST_MAIN(tst_EndToEnd_Access)
#include "tst_EndToEnd_Access.moc"
