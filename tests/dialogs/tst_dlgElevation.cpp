/*
 * Tests an elevation prompt on two levels. The wrapper TQMVElevationDlg hands its public fields to
 * a form, runs it in Execute() and takes the answers back only on OK; the form's own mapping,
 * stepping and typing are tested without showing it. For a modal run the callback is queued before
 * Execute(), changes the widgets and closes the form, and the test then reads the wrapper's
 * fields.
 */
#include "dialogs/dlgElevation.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs 'act' on the elevation form once it shows modally.
void whenShown(const std::function<void(Tdlg_Elevation*)>& act)
{
    // The timer fires only once an event loop runs, which here is the one inside Execute(). The
    // callback is copied into the lambda because whenShown has returned by then; the test's locals
    // it refers to are still alive, as Execute() blocks the test.
    QTimer::singleShot(0, [act] {
        auto* f = qobject_cast<Tdlg_Elevation*>(QApplication::activeModalWidget());
        // Null when no modal window is up yet or it is another kind of window; it then queues
        // itself again.
        if (!f) {
            whenShown(act);
            return;
        }
        act(f);
    });
}

} // namespace

class TestDlgElevation : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    gv::FakeUserInterface ui_;

    void setUp(TQMVElevationDlg& d)
    {
        // Keeps settings in the temporary directory, so a run neither reads nor changes those of
        // the user.
        d.SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        d.SetINISection(QStringLiteral("Elevation Dialog"));
        d.SetUseRegistry(false);
    }

private slots:
    void initTestCase() { gv::setUserInterface(&ui_); }
    void cleanupTestCase() { gv::setUserInterface(nullptr); }
    void init() { ui_.boxes.clear(); }

    void okCopiesBackCancelDoesNot()
    {
        TQMVElevationDlg d;
        setUp(d);
        d.Elevation = 100.25;
        d.ShowAreaType = true;
        d.ShowCalculate = true;
        d.AreaType = at_Basement;
        d.Caption = QStringLiteral("Inverse Elevation");

        QString caption;
        whenShown([&](Tdlg_Elevation* f) {
            caption = f->windowTitle();
            f->grab().save(QStringLiteral("/tmp/dlg_elevation_full.png"));
            // The same edits are made in both runs, so only the button pressed can explain the
            // different outcomes.
            f->edtElevation->setText(QStringLiteral("97.5"));
            f->cmbAreaType->setCurrentIndex(3);
            f->cbCalculate->setChecked(true);
            f->cbShowAgain->setChecked(true);
            f->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        QCOMPARE(caption, QStringLiteral("Inverse Elevation"));
        QCOMPARE(d.Elevation, 100.25);
        QCOMPARE(d.AreaType, int(at_Basement));
        QVERIFY(!d.CalculateInverse);
        QVERIFY(d.ShowAgain);

        QString shownText;
        int shownItem = -1;
        // The second run also shows that the cancelled edits left no trace: the form must open
        // with 100.25 and Basement again.
        whenShown([&](Tdlg_Elevation* f) {
            shownText = f->edtElevation->text();
            shownItem = f->cmbAreaType->currentIndex();
            f->edtElevation->setText(QStringLiteral("97.5"));
            f->cmbAreaType->setCurrentIndex(3);
            f->cbCalculate->setChecked(true);
            f->cbShowAgain->setChecked(true);
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        QCOMPARE(shownText, QStringLiteral("100.25"));
        QCOMPARE(shownItem, 2); // Basement
        QCOMPARE(d.Elevation, 97.5);
        QCOMPARE(d.AreaType, int(at_Other));
        QVERIFY(d.CalculateInverse);
        // The check box works the other way round from the field: checked and confirmed, it turns
        // ShowAgain to false.
        QVERIFY(!d.ShowAgain);
        // The wrapper must not keep a pointer to the form once Execute() has returned.
        QVERIFY(d.dialog() == nullptr);
    }

    void areaTypeItems_data()
    {
        QTest::addColumn<int>("areaType");
        QTest::addColumn<int>("item");
        QTest::newRow("surface") << int(at_Surface) << 0;
        QTest::newRow("subgrade only") << int(at_ElevationAdj) << 1;
        QTest::newRow("basement") << int(at_Basement) << 2;
        QTest::newRow("other") << int(at_Other) << 3;
        QTest::newRow("unknown shows surface") << 42 << 0;
    }
    void areaTypeItems()
    {
        QFETCH(int, areaType);
        QFETCH(int, item);
        Tdlg_Elevation f;
        f.SetAreaType(areaType);
        QCOMPARE(f.cmbAreaType->currentIndex(), item);
        // 42 is shown as item 0, so it can't be expected back; only the four known types are
        // checked both ways.
        if (areaType != 42)
            QCOMPARE(f.AreaType(), areaType);
    }

    void stepsAndTyping()
    {
        Tdlg_Elevation f;
        f.SetNumberDecimals_L(2);
        f.SetElevationStep(0.5);
        f.SetElevation(10);
        // Two steps of 0.5 take 10 to 11.0, one down gives 10.5 and the up button 11.0 again.
        // Method, actions and button must all use the same step.
        f.StepElevation(+1);
        f.actIncrease->trigger();
        QCOMPARE(f.Elevation(), 11.0);
        QCOMPARE(f.edtElevation->text(), QStringLiteral("11.00"));
        f.actDecrease->trigger();
        QCOMPARE(f.Elevation(), 10.5);
        f.SetShowUpDown(true);
        f.btnUp->click();
        QCOMPARE(f.Elevation(), 11.0);
        // Typing: a number is taken, other text ignored, empty text is 0.
        f.edtElevation->setText(QStringLiteral("12.75"));
        QCOMPARE(f.Elevation(), 12.75);
        // The value stays 12.75: the number at the start of the text is not taken as 12.7.
        f.edtElevation->setText(QStringLiteral("12.7x"));
        QCOMPARE(f.Elevation(), 12.75);
        f.edtElevation->setText(QString());
        QCOMPARE(f.Elevation(), 0.0);
    }

    void invalidTextKeepsTheDialogOpen()
    {
        TQMVElevationDlg d;
        setUp(d);
        d.Elevation = 55;
        QString textAfter;
        bool stillOpen = false;
        whenShown([&](Tdlg_Elevation* f) {
            f->edtElevation->setText(QStringLiteral("abc"));
            // The first OK is refused with a message and the text goes back to "55.00", so the
            // second OK, with nothing retyped, is accepted.
            f->btnOK->click();
            stillOpen = f->isVisible();
            textAfter = f->edtElevation->text();
            f->grab().save(QStringLiteral("/tmp/dlg_elevation.png"));
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        QVERIFY(stillOpen);
        QCOMPARE(textAfter, QStringLiteral("55.00"));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(ui_.boxes[0].text, std::string("Invalid elevation value."));
        QCOMPARE(d.Elevation, 55.0);
    }

    void panelsFollowTheSettings()
    {
        TQMVElevationDlg d;
        setUp(d);
        d.ShowAreaType = false;
        d.ShowCalculate = true;
        // Each starts as the opposite of what is expected, so the test fails if the callback never
        // sets them.
        bool area = true, calc = false, arrows = true;
        whenShown([&](Tdlg_Elevation* f) {
            // Has to be read while the form is up, since isVisible() is false for the children of
            // a hidden window.
            area = f->pnlAreaType->isVisible();
            calc = f->pnlCalculate->isVisible();
            arrows = f->btnUp->isVisible();
            f->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        QVERIFY(!area);
        QVERIFY(calc);
        QVERIFY(!arrows);
    }
};

QTEST_MAIN(TestDlgElevation)
#include "tst_dlgElevation.moc"
