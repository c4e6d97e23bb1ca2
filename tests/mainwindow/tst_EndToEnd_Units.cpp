// The scale, the units and the pages that show them.

#include "EndToEndFixture.h"

using namespace endtoend;

// Drives a real main window through changes of scale, unit and page, and compares the project
// header, the page edits and the captions afterwards. Each test builds its own window on a project
// file, so no project state passes between rows. A dialog's answer is armed before the menu action
// that opens the dialog is run, and its acted flag later tells whether the dialog came up. Message
// boxes and exceptions are read back from the fixture's ui object, which also supplies the button
// for a box.
class tst_EndToEnd_Units : public EndToEndFixture {
    Q_OBJECT

private slots:
    void init() { answerByFake(); }
    // Qt Test calls this after every data row, a failed one included. The window is local to the
    // test and already destroyed by then, so it never sees the null interface.
    void cleanup() { gv::setUserInterface(nullptr); }

    // Scale: the change is confirmed, the dialog's choice written to the
    // project; Cancel at either step changes nothing.
    void scale_data()
    {
        // The button travels as an int, which the data table takes without a registered metatype
        // for the enum; scale() casts it back.
        QTest::addColumn<int>("confirm");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("changed");
        QTest::newRow("accepted") << int(gv::MsgButton::Ok) << true << true;
        QTest::newRow("dialog cancelled") << int(gv::MsgButton::Ok) << false << false;
        // Refusing the message box keeps the dialog from opening, so accept has no effect in this
        // row.
        QTest::newRow("change refused") << int(gv::MsgButton::Cancel) << true << false;
    }
    void scale()
    {
        QFETCH(int, confirm);
        QFETCH(bool, accept);
        QFETCH(bool, changed);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        // A copy, not a reference: the action writes to the live header, and the refused and
        // cancelled rows need the old values to compare with.
        const THeaderInfo before = *w.dmDirt->HeaderInfo();
        QVERIFY(before.Factor > 0);
        // Units must start at something other than 2, or picking 2 in the dialog would prove
        // nothing.
        QVERIFY(before.Units != 2);
        ui.answer(static_cast<gv::MsgButton>(confirm));
        WhenShown<TdlgScale_base> answer([accept](TdlgScale_base* f) {
            DialogShot(f, QStringLiteral("frame-scale"));
            // The units are picked before either button is pressed, so the cancelled row shows
            // that a choice already made in the dialog is dropped.
            QTest::mouseClick(f->UnitsButton(2), Qt::LeftButton);
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        run(w, w.Menus().actProjScale);
        QCOMPARE(ui.boxes.size(), std::size_t{1});
        QCOMPARE(ui.boxes.front().title, std::string("Change Scale"));
        // The handler must have run exactly when the box was answered with Ok; a refusal must end
        // the action before the dialog.
        QCOMPARE(answer.acted, confirm == int(gv::MsgButton::Ok));
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QCOMPARE(w.dmDirt->Changed(), changed);
        if (changed) {
            QCOMPARE(h.Units, 2);
            // The handler clicked nothing but the units button, so the scale text and the factor
            // come from the dialog itself.
            QCOMPARE(h.Scale, std::string("1:1000"));
            QCOMPARE(h.Factor, 1000.0);
        } else {
            QCOMPARE(h.Units, before.Units);
            QCOMPARE(h.Scale, before.Scale);
            QCOMPARE(h.Factor, before.Factor);
        }
        QVERIFY(ui.exceptions.empty());
    }

    // Boring Log Setup writes the dialog's choices to the project on OK only.
    void boringLogSetup_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void boringLogSetup()
    {
        QFETCH(bool, accept);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        const double swellBefore = w.dmDirt->HeaderInfo()->BoringTopsoilSwell;
        // The window gives the swell as text, apart from the header's number, so both are
        // remembered and both are checked below.
        const std::string topsoilBefore = w.TopsoilSwell();
        WhenShown<Tdlg_BoringSetup> answer([accept](Tdlg_BoringSetup* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Setup"));
            DialogShot(f, QStringLiteral("frame-boringsetup"));
            // Selecting the old text first makes the typed 1.25 replace it rather than join it.
            f->TopsoilSwellEdit()->selectAll();
            QTest::keyClicks(f->TopsoilSwellEdit(), QStringLiteral("1.25"));
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        run(w, w.Menus().actProjBoringSetup);
        QVERIFY(answer.acted);
        QCOMPARE(w.dmDirt->Changed(), accept);
        QCOMPARE(w.dmDirt->HeaderInfo()->BoringTopsoilSwell, accept ? 1.25 : swellBefore);
        QCOMPARE(w.TopsoilSwell(), accept ? std::string("1.25") : topsoilBefore);
        QVERIFY(ui.exceptions.empty());
    }

    // The millimetre/metre choice of a metric project converts its lengths;
    // a conversion that fails leaves the project and the choice as they were.
    void metricUnits_data()
    {
        QTest::addColumn<QString>("rise");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("riseAfter");
        QTest::addColumn<QStringList>("rangeAfter"); // minimum, maximum, take-off elevation and step
        // Lengths are divided by 1000: a rise of 1500 becomes 1.5, the range 95000 to 105000
        // becomes 95.00 to 105.00, and the step 500 becomes 0.50. The take-off elevation equals
        // the minimum.
        QTest::newRow("to metres") << QStringLiteral("1500") << 1 << QStringLiteral("1.5")
                                   << QStringList{"95.00", "105.00", "95.00", "0.50"};
        // A rise that is no number makes the conversion fail. The lengths that could have been
        // converted must stay in millimetres too, so a half-converted project fails this row.
        QTest::newRow("bad rise") << QStringLiteral("abc") << 0 << QStringLiteral("abc")
                                  << QStringList{"95000.00", "105000.00", "95000.00", "500.00"};
    }
    void metricUnits()
    {
        QFETCH(QString, rise);
        QFETCH(int, units);
        QFETCH(QString, riseAfter);
        QFETCH(QStringList, rangeAfter);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        // A reference to the live header, so the checks after the switch read what the conversion
        // wrote.
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Units = 2;
        h.Metric_Units = 0;
        h.Match_Rise = rise.toStdString();
        h.MinElevation = "95000";
        h.MaxElevation = "105000";
        h.ContourIncrement = "500";
        w.ApplyProjectHeader();
        // Cleared after the setup, so that Changed() below reports the unit switch alone.
        w.dmDirt->ResetChanged();
        TQMVRadioGroup* choice = w.OverviewPage()->rgMetricUnits();
        QCOMPARE(choice->ItemIndex(), 0);
        choice->SetItemIndex(1);
        QCOMPARE(h.Metric_Units, units);
        QCOMPARE(QString::fromStdString(h.Match_Rise), riseAfter);
        // After a failure the radio group must be back at 0, not left on the button that was
        // picked.
        QCOMPARE(choice->ItemIndex(), units);
        QCOMPARE(w.dmDirt->Changed(), units == 1);
        QCOMPARE(w.CalculationsPage()->matchRise(), riseAfter);
        // The outer parentheses are needed: braces do not shield commas from the preprocessor,
        // which would split the list into several macro arguments.
        QCOMPARE((QStringList{w.OverviewPage()->neMinElevation()->text(), w.OverviewPage()->neMaxElevation()->text(),
                              w.TakeoffPage()->edtElevation()->text(), w.TakeoffPage()->edtElevationStep()->text()}),
                 rangeAfter);
        QCOMPARE(!ui.boxes.empty() || !ui.exceptions.empty(), units == 0); // the failure is told
        QVERIFY(!w.Busy());
    }

    // Every caption follows the project's units from the moment it opens:
    // the take-off, the area panel and the column heads of its grids.
    void unitCaptions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("captions"); // take-off depth, overcut, depth column, volume column
        QTest::addColumn<QString>("exponentVolume");
        // Only the English volume head differs with exponents on, CY turning into y³; the metric
        // rows expect m³ either way.
        QTest::newRow("English") << QStringLiteral("level_fill.ewd")
                                 << QStringList{"Depth (ft)", "Overcut (ft):", "Depth\n(ft)", "Volume\n(CY)"}
                                 << QStringLiteral("Volume\n(y\u00B3)");
        QTest::newRow("metres") << QStringLiteral("report_totals_m.ewd")
                                << QStringList{"Depth (m)", "Overcut (M):", "Depth\n(m)", "Volume\n(m\u00B3)"}
                                << QStringLiteral("Volume\n(m\u00B3)");
        QTest::newRow("millimetres") << QStringLiteral("report_totals_mm.ewd")
                                     << QStringList{"Depth (mm)", "Overcut (M):", "Depth\n(mm)", "Volume\n(m\u00B3)"}
                                     << QStringLiteral("Volume\n(m\u00B3)");
    }
    void unitCaptions()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, captions);
        QFETCH(QString, exponentVolume);
        TfrmEarthMain w;
        started(w);
        QAction* exponents = w.Menus().mnuOptDimensionsUseExponents;
        // Triggering flips the option, so it is done only when the option is on; the first heads
        // are expected with exponents off.
        if (exponents->isChecked())
            exponents->trigger();
        // Reads the heads afresh on each call, since they change with the project and the option.
        // Without the grid the list is empty and the contains checks fail instead of crashing.
        const auto heads = [&w] {
            QStringList texts;
            auto* grid = w.findChild<QAbstractItemView*>(QStringLiteral("grdLayers"));
            for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
                texts << grid->model()->headerData(c, Qt::Horizontal).toString();
            return texts;
        };
        // A fresh project is English.
        QVERIFY2(heads().contains(QStringLiteral("Volume\n(CY)")), qPrintable(heads().join('|')));
        QVERIFY(w.OpenProjectFile(copyOf(file)));
        // A missing label yields an empty text, which fails the comparison instead of
        // dereferencing null.
        const auto label = [&w](const char* name) {
            auto* l = w.findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QString();
        };
        QCOMPARE(w.TakeoffPage()->lblDepth()->text(), captions[0]);
        // The trench's invert elevation, like every other elevation.
        const QString suffix = captions[0].mid(QStringLiteral("Depth").size());
        // The suffix is what follows "Depth": "Depth (mm)" leaves " (mm)", so "Inv (mm)" is
        // expected here.
        QCOMPARE(w.TakeoffPage()->lblInv()->text(), QStringLiteral("Inv") + suffix);
        QCOMPARE(w.TakeoffPage()->lblElevation()->text(), QStringLiteral("Elevation") + suffix);
        // Taken from the row and not built from the suffix, because overcut reads (M) for
        // millimetre projects as well.
        QCOMPARE(label("lblOffset"), captions[1]);
        QVERIFY2(heads().contains(captions[2]), qPrintable(heads().join('|')));
        QVERIFY2(heads().contains(captions[3]), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY2(heads().contains(exponentVolume), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY(ui.exceptions.empty());
    }

    // Turning to a page never makes the window larger: a page that needs
    // more room than the window has scrolls. On a large window the plan
    // starts right under the Takeoff page's bar.
    void pagesFitTheWindow()
    {
        TfrmEarthMain w;
        shownCalculated(w, QSize(900, 560), "topsoil_trench.ewd");
        // The largest size must stay last: the plan checks after the loop use the window as this
        // loop leaves it.
        for (const QSize size : {QSize(900, 560), QSize(640, 420), QSize(1700, 1100)}) {
            w.resize(size);
            for (int page = tpOverview; page < tpCount; ++page) {
                if (!w.rgTask()->getButtonEnabled(page))
                    continue; // Soil Analysis: the project has no borings
                QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
                QCOMPARE(w.CurrentPage(), TTaskPage(page));
                // Layout changes arrive as posted events, so a page that pushes the window larger
                // would show it only after these have run.
                QCoreApplication::processEvents();
                QCOMPARE(w.size(), size);
            }
        }
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget* bar = w.findChild<QWidget*>(QStringLiteral("pnlTakeoffBar"));
        QWidget* plan = w.findChild<QWidget*>(QStringLiteral("pnlPlan"));
        QVERIFY(bar && plan);
        // Both edges are mapped to the window, as the bar and the plan may have different parents.
        // A bar ending at 80 with the plan at 91 passes; at 92 it fails.
        const int barBottom = bar->mapTo(&w, QPoint(0, bar->height())).y();
        const int planTop = plan->mapTo(&w, QPoint(0, 0)).y();
        QVERIFY2(planTop - barBottom < 12, qPrintable(QStringLiteral("%1 px between").arg(planTop - barBottom)));
        QVERIFY(plan->height() > 900);
    }

    // Turning to the Takeoff page by its button puts the contour, point and
    // area tables on their last records, wherever the user left them.
    void takeoffPageStandsOnTheLastObjects()
    {
        QStringList lines = siteLines(4);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        for (const char* side : {"[Existing]", "[Proposed]"}) {
            // The letter after the bracket picks the numbering: existing objects get 1 and 2,
            // proposed ones 11 and 12, so no number is used twice.
            const int base = side[1] == 'E' ? 0 : 10;
            lines << QLatin1String(side);
            // Positions and elevations grow with k, keeping the objects apart and within 0 to 200.
            // For k = 11 the contour runs from 10 to 190 at 110 with elevation 101, and the area
            // spans 110 to 115. A marker such as %1 that occurs twice is filled in both places by
            // one arg call.
            for (int k = base + 1; k <= base + 2; ++k)
                lines << QStringLiteral("[Contour Line]=%1\t%2\t0\t0\t1\t2\t\"\"\tPoints").arg(k).arg(90 + k)
                      << QStringLiteral("1\t10\t%1\t2\t190\t%1\t").arg(10 * k)
                      << QStringLiteral("[Point Elevation]=%1\t%2\t32768\t1\t1\t%3\t50\t\"\"").arg(k).arg(90 + k).arg(10 * k)
                      << QStringLiteral("[Area Elevation]=%1\t65280\t0\t2\t1\t1\t4\tA%1\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1").arg(k)
                      << QStringLiteral("1\t0.75\tGravel\t0\t\"\"")
                      << QStringLiteral("1\t%1\t100\t98\t2\t%2\t100\t98\t3\t%2\t150\t98\t4\t%1\t150\t98\t")
                             .arg(10 * k)
                             .arg(10 * k + 5);
        }
        TfrmEarthMain w;
        shownOn(w, writeProject(QStringLiteral("objects.ewd"), lines));
        // Leaves for the Overview first, so that the later click on Takeoff is a real change of
        // page.
        QTest::mouseClick(w.rgTask()->Buttons()[tpOverview], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpOverview);
        const std::pair<const char*, gv::Dataset*> tables[] = {
            {"contours", &w.dmDirt->tblContour}, {"points", &w.dmDirt->tblPoint}, {"areas", &w.dmDirt->tblPoly}};
        for (const auto& [name, t] : tables) {
            // With a single record the first would also be the last, and the test would pass
            // without the page moving anything.
            QVERIFY2(t->active() && t->recordCount() > 1, name);
            t->first();
        }
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        for (const auto& [name, t] : tables) {
            // Rows count from zero, so the last of n records is row n - 1.
            QVERIFY2(t->rowOf(t->bookmark()) == t->recordCount() - 1, name);
            QVERIFY2(!t->isEmpty(), name);
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_EndToEnd_Units)
#include "tst_EndToEnd_Units.moc"
