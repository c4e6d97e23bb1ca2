/*
 * Tests the scale dialogs from their static tables and arithmetic up to complete modal runs. A
 * modal run blocks its caller, so a test first hands whenShown the clicks to make and then calls
 * Execute, Execute_2 or exec; after that it checks which values were copied back and which events
 * were raised. Message boxes go to a fake user interface that records them and gives prepared
 * answers. Settings are directed to a temporary directory, and the recorded boxes are cleared
 * before each test so that counts start at zero.
 */
#include "dialogs/dlgGetFactor.h"
#include "dialogs/qmvscale_v2.h"

#include "dialogs/DialogTest.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestScaleDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Installed as a plain pointer for the whole run and taken out again in cleanupTestCase,
    // before this object goes away.
    gv::FakeUserInterface ui_;

    void setUp(TQMVScaleDlg_base& d)
    {
        UseTestSettings(d, dir_, QStringLiteral("Scale Dialog"));
    }
    // Types text into an edit as a user would.
    static void type(QLineEdit* e, const QString& text)
    {
        // Selecting first makes the keystrokes replace the old text instead of adding to it. Key
        // events, unlike setText, also pass through the edit's input handling.
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase() { gv::setUserInterface(&ui_); }
    void cleanupTestCase() { gv::setUserInterface(nullptr); }
    // Qt calls this before each test function and each data row, so a box from one row cannot
    // count in the next.
    void init() { ui_.boxes.clear(); }

    void unitsDefaults_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("emptyScale");
        QTest::addColumn<double>("zeroFactor");
        // One eighth of an inch stands for one foot: 12 / 0.125 = 96.
        QTest::newRow("architectural") << 1 << "1/8\"" << 96.0 << "1/8\"" << 96.0;
        QTest::newRow("metric") << 2 << "1:1000" << 1000.0 << "1:250" << 250.0;
        // Engineering scales count feet to the inch, so 1:100 gives 100 * 12 = 1200 and 1:20 gives
        // 240. The metric row needs no such conversion.
        QTest::newRow("engineering") << 3 << "1:100" << 1200.0 << "1:20" << 240.0;
        QTest::newRow("unknown reads as 1") << 7 << "1/8\"" << 96.0 << "1/8\"" << 96.0;
    }
    void unitsDefaults()
    {
        QFETCH(int, units);
        // There are two sets of defaults: the one SetUnits puts in the dialog, and the one for an
        // empty scale name or a zero factor. They differ for metric, 1:1000 against 1:250, so they
        // must not be merged.
        QTEST(TdlgScale_base::UnitsDefault(units).Scale, "scale");
        QTEST(TdlgScale_base::UnitsDefault(units).Factor, "factor");
        QTEST(TdlgScale_base::DefaultScaleName(units), "emptyScale");
        QTEST(TdlgScale_base::DefaultFactor(units), "zeroFactor");
        TQMVScaleDlg_v2 d;
        d.SetUnits(units);
        QTEST(d.GetScale(), "scale");
        QTEST(d.GetFactor(), "factor");
    }

    void listRunsFromTheLastRowAndEndsNonstandard()
    {
        const QStringList names = TdlgScale_base::ScaleNames(2, true);
        QCOMPARE(names.back(), QStringLiteral("Nonstandard"));
        QCOMPARE(names.front(), QStringLiteral("1:50000"));
        QVERIFY(!names.contains(QString()));
        // The list runs from 1:50000 down to 1:10, with Nonstandard after it, which puts 1:10
        // second from the end.
        QVERIFY(names.indexOf(QStringLiteral("1:10")) == names.size() - 2);
        QVERIFY(!TdlgScale_base::ScaleNames(2, false).contains(QStringLiteral("Nonstandard")));
    }

    void factorFromLengths_data()
    {
        QTest::addColumn<double>("inches");
        QTest::addColumn<double>("feet");
        QTest::addColumn<bool>("metric");
        QTest::addColumn<double>("factor"); // 0: refused
        QTest::newRow("1/8 in = 1 ft") << 0.125 << 1.0 << false << 96.0;
        // Metric paper lengths are centimetres and real lengths metres: 2 m is 200 cm, and 200 / 1
        // = 200.
        QTest::newRow("1 cm = 2 m") << 1.0 << 2.0 << true << 200.0;
        QTest::newRow("zero paper length") << 0.0 << 1.0 << false << 0.0;
        QTest::newRow("negative paper length") << -1.0 << 1.0 << false << 0.0;
        QTest::newRow("zero real length") << 1.0 << 0.0 << false << 0.0;
    }
    void factorFromLengths()
    {
        QFETCH(double, inches);
        QFETCH(double, feet);
        QFETCH(bool, metric);
        // A refusal is an empty optional; reading it as 0 is unambiguous because no accepted
        // length pair in the table gives a factor of 0.
        QTEST(TdlgGetFactor::FactorOf(inches, feet, metric).value_or(0.0), "factor");
    }

    void fractionCalculatorWorksTheFactorOut()
    {
        TdlgGetFactor f;
        // With a numerator of 1 the fraction becomes 0.125, and one foot over that gives 96.
        type(f.Denominator(), QStringLiteral("8"));
        QCOMPARE(f.Inches()->text(), QStringLiteral("0.125"));
        QCOMPARE(f.Factor(), 96.0);
        // Changing the units also resets the lengths: 1 cm for 1 m gives 100, whereas keeping
        // 0.125 would have given 800.
        f.SetUnits(2);
        QCOMPARE(f.Factor(), 100.0);
        type(f.Numerator(), QStringLiteral("1"));
        type(f.Denominator(), QStringLiteral("1"));
        type(f.Feet(), QStringLiteral("2"));
        QCOMPARE(f.Factor(), 200.0);
        // A zero denominator divides nothing: the factor stays.
        type(f.Denominator(), QStringLiteral("0"));
        QCOMPARE(f.Factor(), 200.0);
    }

    // Every typed value that would divide must be a number above 0; OK
    // refuses with a message and the dialog stays open.
    void badLengthsAndFactorsAreRefused_data()
    {
        QTest::addColumn<bool>("cad");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // The first column chooses the dialog class; the rows for the CAD form type straight into
        // its factor field.
        QTest::newRow("zero denominator") << false << "edtDenominator" << "0";
        QTest::newRow("negative inches") << false << "edtInches" << "-2";
        QTest::newRow("text feet") << false << "edtFeet" << "abc";
        QTest::newRow("zero factor") << true << "edtFactor" << "0";
        QTest::newRow("negative factor") << true << "edtFactor" << "-96";
        QTest::newRow("text factor") << true << "edtFactor" << "x";
    }
    void badLengthsAndFactorsAreRefused()
    {
        QFETCH(bool, cad);
        QFETCH(QString, field);
        QFETCH(QString, text);
        std::unique_ptr<TdlgGetFactor> f(cad ? new TdlgGetFactorCAD : new TdlgGetFactor);
        f->SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        whenShown<TdlgGetFactor>([&](TdlgGetFactor* form) {
            DialogShot(form, cad ? QStringLiteral("factor-cad") : QStringLiteral("factor"));
            type(form->findChild<QLineEdit*>(field), text);
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
            QVERIFY(form->isVisible());
            // One bad field must give exactly one message.
            QCOMPARE(ui_.boxes.size(), std::size_t{1});
            // The refused OK leaves the modal loop running, so the form has to be closed here for
            // exec to return.
            form->reject();
        });
        QCOMPARE(f->exec(), int(mrCancel));
    }

    void switchingToMetricResetsTheScale()
    {
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(1);
        // Starts away from zero so that the reset to 0 at the end can be seen.
        d.ScaleSkew = 0.5;
        int changedTo = 0;
        d.OnChangeUnits = [&](QObject*, int units) { changedTo = units; };
        QString newScale;
        d.OnChangeScale = [&](QObject*, const QString& scale, double, int) { newScale = scale; };
        whenShown<TdlgScale_base>([](TdlgScale_base* f) {
            DialogShot(f, QStringLiteral("scale"));
            QTest::mouseClick(f->UnitsButton(2), Qt::LeftButton);
            // isVisibleTo asks about the button's own state within the form, here that the button
            // of units 1 is gone after the switch.
            QVERIFY(!f->UnitsButton(1)->isVisibleTo(f));
            QCOMPARE(f->FactorLabel()->text(), QStringLiteral("1000.00"));
            QCOMPARE(f->ScaleList()->currentText(), QStringLiteral("1:1000"));
            DialogShot(f, QStringLiteral("scale-metric"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(d.Execute());
        QCOMPARE(changedTo, 2);
        QCOMPARE(d.GetUnits(), 2);
        QCOMPARE(d.GetScale(), QStringLiteral("1:1000"));
        QCOMPARE(d.GetFactor(), 1000.0);
        QCOMPARE(d.ScaleSkew, 0.0);
        QCOMPARE(newScale, QStringLiteral("1:1000"));
    }

    void cancelCopiesNothingBack()
    {
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(3);
        bool raised = false;
        d.OnChangeScale = [&](QObject*, const QString&, double, int) { raised = true; };
        whenShown<TdlgScale_base>([](TdlgScale_base* f) {
            f->ScaleList()->setCurrentIndex(0);
            // Setting the index from code does not emit the combo box's activated signal, which Qt
            // keeps for a user's choice, so the selection handler is called directly.
            f->cmbScaleSelect(0);
            QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
        QVERIFY(!d.Execute());
        QVERIFY(!raised);
        // These are the defaults that SetUnits(3) gave; the row picked before Cancel must leave no
        // trace in them.
        QCOMPARE(d.GetScale(), QStringLiteral("1:100"));
        QCOMPARE(d.GetFactor(), 1200.0);
    }

    void manualFactorWithoutStandardScaleIsNonstandard()
    {
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(1);
        // Stands in for the factor dialog. 7777 matches no standard scale, so the list must fall
        // back to Nonstandard.
        d.OnManualFactor = [](TdlgScale_base&) { return std::optional<double>(7777.0); };
        whenShown<TdlgScale_base>([](TdlgScale_base* f) {
            QTest::mouseClick(f->ManualButton(), Qt::LeftButton);
            QCOMPARE(f->ScaleList()->currentText(), QStringLiteral("Nonstandard"));
            QCOMPARE(f->FactorLabel()->text(), QStringLiteral("7777"));
            // Nonstandard carries no factor: choosing it keeps the one typed.
            f->cmbScaleSelect(f->ScaleList()->count() - 1);
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(d.Execute());
        QCOMPARE(d.GetFactor(), 7777.0);
        QCOMPARE(d.GetScale(), QStringLiteral("Nonstandard"));
    }

    void reselectingTheFirstScaleAsksBeforeReplacingATypedFactor_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("factor");
        // The typed factor is 100 and 1/8" stands for 96: Yes takes the 96, No keeps the 100.
        QTest::newRow("yes") << int(gv::MsgButton::Yes) << 96.0;
        QTest::newRow("no") << int(gv::MsgButton::No) << 100.0;
    }
    void reselectingTheFirstScaleAsksBeforeReplacingATypedFactor()
    {
        QFETCH(int, answer);
        // The answer has to be in place before Execute, because the question comes up while the
        // dialog is running.
        ui_.answer(static_cast<gv::MsgButton>(answer));
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(1);
        d.OnManualFactor = [](TdlgScale_base&) { return std::optional<double>(100.0); };
        whenShown<TdlgScale_base>([](TdlgScale_base* f) {
            QTest::mouseClick(f->ManualButton(), Qt::LeftButton);
            f->cmbScaleSelect(f->ScaleList()->findText(QStringLiteral("1/8\"")));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(d.Execute());
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QCOMPARE(ui_.boxes[0].title, std::string("Change Factor"));
        QCOMPARE(ui_.boxes[0].text, std::string("Change scale factor to 96.00?"));
        QTEST(d.GetFactor(), "factor");
    }

    void digitizingEndsTheDialogUnlessItSucceeds_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("measured") << int(mrOk) << true;
        QTest::newRow("cancelled") << int(mrCancel) << false;
    }
    void digitizingEndsTheDialogUnlessItSucceeds()
    {
        QFETCH(int, result);
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(3);
        // Sets 480 in both rows, so the rows differ in the returned result alone. 480 / 12 = 40,
        // which names the scale 1:40.
        d.OnDigitizeScale = [result](TdlgScale_base& f) {
            f.SetFactor(480);
            return result;
        };
        whenShown<TdlgScale_base>([](TdlgScale_base* f) {
            QTest::mouseClick(f->DigitizeButton(), Qt::LeftButton);
            // A cancelled measurement has already closed the dialog, so there is no OK left to
            // click. The 480 is then dropped and the 1200 of units 3 stays.
            if (f->isVisible()) {
                QCOMPARE(f->ScaleList()->currentText(), QStringLiteral("1:40"));
                QTest::mouseClick(f->btnOK, Qt::LeftButton);
            }
        });
        QTEST(d.Execute(), "ok");
        QCOMPARE(d.GetFactor(), result == mrOk ? 480.0 : 1200.0);
    }

    void secondPhaseNamesTheScaleFromTheFactor()
    {
        TQMVScaleDlg_v2 d;
        setUp(d);
        d.SetUnits(2);
        // Name and factor disagree on purpose: the second phase must trust the factor, so 500
        // turns the name into 1:500.
        d.SetScale(QStringLiteral("1:1000"));
        d.SetFactor(500);
        whenShown<TdlgScale_base>([](TdlgScale_base* f) { QTest::mouseClick(f->btnOK, Qt::LeftButton); });
        QCOMPARE(d.Execute_2(), int(mrOk));
        QCOMPARE(d.GetScale(), QStringLiteral("1:500"));
    }

    void dualScalesNameTheAxis()
    {
        TdlgScale_v2 f;
        f.SetDualScales(true);
        // The title follows the axis once dual scales are on, and the button of units 2 is
        // disabled in that mode.
        f.SetXScale(false);
        QCOMPARE(f.windowTitle(), QStringLiteral("Vertical Scale"));
        QVERIFY(!f.UnitsButton(2)->isEnabledTo(&f));
        f.SetXScale(true);
        QCOMPARE(f.windowTitle(), QStringLiteral("Horizontal Scale"));
    }
};

QTEST_MAIN(TestScaleDialogs)
#include "tst_qmvscale.moc"
