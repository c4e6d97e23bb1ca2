// File > Open: what the window shows changes once, to the project read.

#include "EndToEndFixture.h"

using namespace endtoend;

namespace {
// A slow read shows the cleared window with the reading's first line; a read
// within the status line's gap shows only the project read. The tests that
// count what an open changes make every read one of the latter, whatever
// the machine's speed.
void readsInTime(TfrmEarthMain& w)
{
    w.StatusThrottle().setClock([] { return gv::UpdateThrottle::Clock::time_point{}; });
}
} // namespace

class tst_EndToEnd_Open : public EndToEndFixture {
    Q_OBJECT

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // File > Open cancelled in the file dialog leaves the project as it was;
    // the file picked the next time opens.
    void openCancelledInTheDialogKeepsTheProject()
    {
        TfrmEarthMain w;
        started(w);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        const std::size_t points = w.dmDirt->tblPoint.recordCount();
        QVERIFY(points > 0);
        ui.answerOpenFile(std::nullopt);
        run(w, w.Menus().actProjOpen);
        QCOMPARE(w.dmDirt->FileName(), path.toStdString());
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
        QVERIFY(w.windowTitle().contains(QStringLiteral("level_fill.ewd")));
        QVERIFY(!w.dmDirt->Changed());

        const QString other = dir.filePath(QStringLiteral("other.ewd"));
        QVERIFY(QFile::copy(path, other));
        ui.answerOpenFile(other.toStdString());
        run(w, w.Menus().actProjOpen);
        QCOMPARE(w.dmDirt->FileName(), other.toStdString());
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
    }

    // File > Open over an open project tells each table's views once, of
    // the project read and its header applied, not first of the fresh
    // project the window clears to before it reads.
    void openTellsEachTablesViewsOnce()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        const std::size_t points = w.dmDirt->tblPoint.recordCount();
        std::map<std::string, std::vector<gv::DataChange>> told;
        std::vector<std::pair<gv::Dataset*, gv::ListenerId>> listening;
        for (gv::Dataset* t : w.dmDirt->AllTables())
            listening.emplace_back(t, t->addListener([&told](gv::DataChange c, gv::Field*, gv::Dataset& ds) {
                                       told[ds.name()].push_back(c);
                                   }));
        ui.answerOpenFile(path.toStdString());
        run(w, w.Menus().actProjOpen);
        for (const auto& [t, id] : listening)
            t->removeListener(id);
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
        for (gv::Dataset* t : w.dmDirt->AllTables()) {
            const std::vector<gv::DataChange>& changes = told[t->name()];
            QVERIFY2(changes.size() <= 3, t->name().c_str());
            QVERIFY2(changes.empty() || changes.back() == gv::DataChange::DataSet, t->name().c_str());
        }
        QVERIFY(!told[w.dmDirt->tblPoint.name()].empty());
    }

    // File > Open shows skew and multiplier as the project read says, and
    // changes them once: a positioned sheet opened over a positioned one
    // keeps its rows, one not positioned hides them, and back again.
    void openShowsTheSkewRowsOfTheProjectReadOnce()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());

        QLabel* skew = w.OverviewPage()->findChild<QLabel*>(QStringLiteral("lblSkew"));
        QVERIFY(skew);
        EventCounter toggles(skew);
        struct Step {
            QString file;
            bool rows;
            int shown, hidden;
        };
        const Step steps[] = {{placed, true, 1, 0}, {placed, true, 0, 0}, {unplaced, false, 0, 1}, {placed, true, 1, 0}};
        for (const Step& step : steps) {
            toggles.clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(w.OverviewPage()->positioned(), step.rows);
            QCOMPARE(!skew->isHidden(), step.rows);
            QCOMPARE(toggles.of(QEvent::ShowToParent), step.shown);
            QCOMPARE(toggles.of(QEvent::HideToParent), step.hidden);
        }
    }

    // The skew rows appearing repaint the scale panel where they and the
    // values change: the Scale button above them and the elevations below
    // are not painted again.
    void skewRowsAppearingRepaintOnlyWhereTheyChangeThePanel()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString placed = shownOn(w, false).second;
        QVERIFY(!placed.isEmpty());

        auto* skew = w.OverviewPage()->findChild<QLabel*>(QStringLiteral("lblSkew"));
        auto* scale = w.OverviewPage()->findChild<QWidget*>(QStringLiteral("btnProjScale"));
        auto* elevation = w.OverviewPage()->findChild<QWidget*>(QStringLiteral("neMaxElevation"));
        QVERIFY(skew && scale && elevation);
        QVERIFY(skew->isHidden() && scale->isVisible() && elevation->isVisible());
        PaintCounter paints;
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        QVERIFY(QTest::qWaitFor([&] { return paints.of(skew) > 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(paints.of(scale), 0);
        QCOMPARE(paints.of(elevation), 0);
    }

    // The skew rows appearing move the scale values over and lay their text
    // out again: each value is painted once for that, not a second time
    // after its own paint.
    void skewRowsAppearingPaintEachScaleValueOnce()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString placed = shownOn(w, false).second;
        QVERIFY(!placed.isEmpty());

        QList<QLabel*> values;
        for (const char* name : {"lblScaleValue", "lblFactorValue", "lblUnitsValue", "lblSkew", "lblShrink"}) {
            auto* label = w.OverviewPage()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            values << label;
        }
        const int left = values.first()->x();
        PaintCounter paints;
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        for (int step = 0; step < 10; ++step)
            QCoreApplication::processEvents();
        QVERIFY(values.first()->x() != left);
        for (QLabel* label : values)
            QVERIFY2(paints.of(label) == 1, qPrintable(label->objectName() + QStringLiteral(" painted %1 times").arg(paints.of(label))));
    }

    // An open empties the totals list of the last calculation, and an empty
    // one it leaves as it is: no reset of its rows (which tells a screen
    // reader the table changed) and no fitting of its columns again.
    void openEmptiesTheTotalsListOnlyWhenItHasRows()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString path = sampleCopy();
        QTreeWidget* list = w.CalculationsPage()->rlvTotals();
        QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
        struct Step {
            bool calculateFirst;
            int resets;
        };
        const Step steps[] = {{false, 0}, {false, 0}, {true, 1}, {false, 0}};
        for (const Step& step : steps) {
            if (step.calculateFirst) {
                run(w, w.Menus().actProjCalculate);
                QVERIFY(list->topLevelItemCount() > 0);
            }
            resets.clear();
            ui.answerOpenFile(path.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), path.toStdString());
            QCOMPARE(list->topLevelItemCount(), 0);
            QCOMPARE(resets.count(), step.resets);
        }
    }

    // A reopened sheet's scale block is not cleared and set again: none of
    // its values changes on the way (each change lays the panel out again),
    // and each shows the project read.
    void reopenLeavesTheScaleBlockUntouched()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString placed = shownOnPlaced(w);
        QVERIFY(!placed.isEmpty());
        QCoreApplication::processEvents();

        QList<QLabel*> values;
        QStringList texts;
        for (const char* name : {"lblScale", "lblScaleValue", "lblFactorValue", "lblUnitsValue", "lblRegistered", "lblSkew", "lblShrink"}) {
            auto* label = w.OverviewPage()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            values << label;
            texts << label->text();
        }
        QCOMPARE(texts.at(4), QStringLiteral("Positioned"));
        EventCounter relayouts(values.first()->parentWidget());
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        QCoreApplication::processEvents();
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(values[i]->text(), texts[i]);
        QCOMPARE(relayouts.of(QEvent::LayoutRequest), 0);
    }

    // The task buttons change once, to what the project read offers: a
    // reopened drawing's Takeoff button is not turned off and on again.
    void openTurnsTheTaskButtonsOnceToWhatTheProjectOffers()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());

        QAbstractButton* takeoff = nullptr;
        for (QAbstractButton* b : w.rgTask()->findChildren<QAbstractButton*>())
            if (b->text() == QLatin1String("Takeoff"))
                takeoff = b;
        QVERIFY(takeoff);
        EventCounter changes(takeoff);
        struct Step {
            QString file;
            bool enabled;
            int changes;
        };
        const Step steps[] = {{placed, true, 1}, {placed, true, 0}, {unplaced, false, 1}, {unplaced, false, 0}, {placed, true, 1}};
        for (const Step& step : steps) {
            changes.clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(takeoff->isEnabled(), step.enabled);
            QCOMPARE(w.rgTask()->getButtonEnabled(tpTakeoff), step.enabled);
            QCOMPARE(changes.of(QEvent::EnabledChange), step.changes);
        }
    }

    // File > Open changes the drawings choice's state, the elevations and
    // the file name once, to what the project read says: a reopened
    // project's are not cleared and set again.
    void openChangesTheOverviewOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());
        const QString higher = dir.filePath(QStringLiteral("higher.ewd"));
        w.dmDirt->HeaderInfo()->MaxElevation = "123.5";
        w.dmDirt->SetFileName(higher.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QWidget* drawings = w.OverviewPage()->rgDrawings();
        EventCounter drawingsChanges(drawings);
        QLineEdit* const edits[] = {w.OverviewPage()->neMaxElevation(), w.OverviewPage()->neMinElevation(),
                                    w.OverviewPage()->neElevationStep()};
        std::vector<std::unique_ptr<QSignalSpy>> textChanges;
        for (QLineEdit* e : edits)
            textChanges.push_back(std::make_unique<QSignalSpy>(e, &QLineEdit::textChanged));
        auto* name = w.statusBar()->findChild<QWidget*>(QStringLiteral("StatusPanel1"));
        QVERIFY(name);
        EventCounter nameChanges(name);
        struct Step {
            QString file;
            bool drawingsEnabled;
            int drawingsChanges;
            int maxChanges;
            int nameChanges;
        };
        const Step steps[] = {{placed, true, 1, 0, 1},  {placed, true, 0, 0, 0},    {unplaced, false, 1, 0, 1},
                              {unplaced, false, 0, 0, 0}, {higher, true, 1, 1, 1}, {placed, true, 0, 1, 1}};
        for (const Step& step : steps) {
            drawingsChanges.clear();
            nameChanges.clear();
            for (auto& spy : textChanges)
                spy->clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(drawings->isEnabled(), step.drawingsEnabled);
            QCOMPARE(drawingsChanges.of(QEvent::EnabledChange), step.drawingsChanges);
            QCOMPARE(edits[0]->text().toDouble(), QString::fromStdString(w.dmDirt->HeaderInfo()->MaxElevation).toDouble());
            QCOMPARE(int(textChanges[0]->count()), step.maxChanges);
            QCOMPARE(int(textChanges[1]->count()), 0);
            QCOMPARE(int(textChanges[2]->count()), 0);
            QCOMPARE(w.FileNameText(), step.file);
            QCOMPARE(nameChanges.of(QEvent::ToolTipChange), step.nameChanges);
        }
    }

    // A box shown while a file is read stands over the window as the read
    // left it so far (cleared), not over the previous project's held parts.
    void aBoxDuringAnOpenShowsTheWindowAsItStands()
    {
        TfrmEarthMain w;
        started(w);
        const QString placed = shownOnPlaced(w);
        QVERIFY(!placed.isEmpty());
        QLabel* registered = w.OverviewPage()->lblRegistered();
        auto* name = dynamic_cast<gv::ElidedLabel*>(w.statusBar()->findChild<QWidget*>(QStringLiteral("StatusPanel1")));
        QVERIFY(name);
        QCOMPARE(registered->text(), QStringLiteral("Positioned"));
        QCOMPARE(name->text(), placed);

        QStringList lines = siteLines(2147483647);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        const QString damaged = writeProject(QStringLiteral("damaged.ewd"), lines);
        QStringList behind;
        ui.onBox = [&](const gv::MessageBoxRequest&) {
            QDialog box(&w);
            box.setModal(true);
            box.show();
            QCoreApplication::processEvents();
            behind << registered->text() << name->text();
            box.hide();
        };
        ui.answerOpenFile(damaged.toStdString());
        w.alProject().execute(w.Menus().actProjOpen);
        ui.onBox = nullptr;
        QVERIFY(!ui.boxes.empty());
        QCOMPARE(behind.value(0), QStringLiteral("Not Positioned"));
        QCOMPARE(behind.value(1), QString());
    }

    // File > Open puts a field's text in its edit once: a reopened
    // project's field is not cleared and set again, and a window title that
    // shows the first field shows the project read.
    void openSetsTheFieldsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        const auto saveWith = [&](const char* file, const char* text) {
            const QString path = dir.filePath(QLatin1String(file));
            w.dmDirt->setFieldInfo("Job", text, true, 1);
            w.dmDirt->SetFileName(path.toStdString());
            return TProjectFile(*w.dmDirt).SaveFile() ? path : QString();
        };
        const QString north = saveWith("north.ewd", "North lot");
        const QString south = saveWith("south.ewd", "South lot");
        QVERIFY(!north.isEmpty() && !south.isEmpty());
        QAction* titleByField = TMainMenus::valueItem(w.Menus().mnuOptWindowTitle, 2);
        QVERIFY(titleByField);
        titleByField->trigger();

        QLineEdit* field = w.OverviewPage()->udfEdit(1);
        QSignalSpy changes(field, &QLineEdit::textChanged);
        struct Step {
            QString file, text;
            int changes;
        };
        const Step steps[] = {{north, "North lot", 1}, {north, "North lot", 0}, {south, "South lot", 1},
                              {plain, "", 1},          {plain, "", 0},          {north, "North lot", 1}};
        for (const Step& step : steps) {
            QCOMPARE(changesOpening(w, step.file, changes), step.changes);
            QCOMPARE(field->text(), step.text);
            QCOMPARE(w.windowTitle().endsWith(QStringLiteral("  (") + step.text + QLatin1Char(')')), !step.text.isEmpty());
        }
    }

    // A project's own soil factors are put in their edits once, and those of
    // a reopened project not at all: not first the defaults and then back.
    void openSetsTheSoilFactorsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        QLineEdit* waste = w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste);
        const QString plainWaste = waste->text();
        QVERIFY(plainWaste != QStringLiteral("1.37"));
        w.setTopsoilWasteFactor("1.37");
        const QString own = dir.filePath(QStringLiteral("own_factors.ewd"));
        w.dmDirt->SetFileName(own.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QSignalSpy changes(waste, &QLineEdit::textChanged);
        struct Step {
            QString file, text;
            int changes;
        };
        const Step steps[] = {{plain, plainWaste, 1}, {own, "1.37", 1}, {own, "1.37", 0}, {plain, plainWaste, 1}};
        for (const Step& step : steps) {
            QCOMPARE(changesOpening(w, step.file, changes), step.changes);
            QCOMPARE(waste->text(), step.text);
            QCOMPARE(w.TopsoilWasteFactor(), step.text.toStdString());
        }
    }

    // The take-off's elevation and step edits take a project's own values
    // once, and those of a reopened project not at all: not first a fresh
    // project's 0 and then the project's, nor its stored text on the way.
    void openSetsTheElevationEditsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        readsInTime(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.MinElevation = "100";
        h.ContourIncrement = "2.5";
        const QString own = dir.filePath(QStringLiteral("own_elevations.ewd"));
        w.dmDirt->SetFileName(own.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QLineEdit* elevation = w.TakeoffPage()->edtElevation();
        QLineEdit* step = w.TakeoffPage()->edtElevationStep();
        QSignalSpy changes(elevation, &QLineEdit::textChanged);
        QSignalSpy stepChanges(step, &QLineEdit::textChanged);
        struct Step {
            QString file, elevation, step;
            int changes;
        };
        const Step steps[] = {{own, "100.00", "2.50", 1},
                              {own, "100.00", "2.50", 0},
                              {plain, "0.00", "0.00", 1},
                              {plain, "0.00", "0.00", 0}};
        for (const Step& s : steps) {
            stepChanges.clear();
            QCOMPARE(changesOpening(w, s.file, changes), s.changes);
            QCOMPARE(stepChanges.count(), s.changes);
            QCOMPARE(elevation->text(), s.elevation);
            QCOMPARE(step->text(), s.step);
            QCOMPARE(w.Elevation(), s.elevation.toDouble());
            QCOMPARE(w.ElevationStep(), s.step.toDouble());
        }
    }

    // Working out the site's extents walks the boundary's corners: the walk
    // leaves the corner shown where it was. A reopened project shows its
    // first corner as a first open does, and a grid size chosen leaves the
    // corner the user is on.
    void measuringTheSiteLeavesTheCornerShown()
    {
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString path = sampleCopy();
        gv::Dataset& corners = w.dmDirt->tblRegionXY;
        const auto shown = [&corners] { return corners.rowOf(corners.bookmark()).value_or(999); };
        for (int open = 0; open < 2; ++open) {
            openByMenu(w, path);
            QVERIFY(corners.recordCount() > 2);
            QCOMPARE(shown(), std::size_t(0));
        }
        corners.next();
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        QTest::mouseClick(w.CalculationsPage()->rgGridSize()->Buttons().at(2), Qt::LeftButton);
        QCOMPARE(w.CalculationsPage()->rgGridSize()->ItemIndex(), 2);
        QCOMPARE(shown(), std::size_t(1));
    }
};

QTEST_MAIN(tst_EndToEnd_Open)
#include "tst_EndToEnd_Open.moc"
