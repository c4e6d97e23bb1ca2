// Calculate pressed on a project whose values cannot give finite
// quantities: the window names the object and the field, and shows nothing
// as calculated.

#include "TestFrame.h"

#include "document/CalcGridSizing.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/PageControls.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

class TestCalculateRefusals : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A writable copy of a test project: Calculate may save the project.
    QString copyOf(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        [&] { QVERIFY(QFile::copy(fixture(name.toLatin1().constData()), path)); }();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void calculateNamesWhatCannotBeCalculated_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("trench width") << "unusable_trench_width.ewd"
                                      << "Trench \"Sewer\": its Width (1E+308) is too large to calculate with.";
        QTest::newRow("layer depth") << "unusable_layer_depth.ewd" << "Area \"Pad\": its Depth of layer 1 (-1E+308)";
        QTest::newRow("boring position") << "unusable_boring_x.ewd" << "Boring \"B-1\": its X (1E+308)";
        QTest::newRow("trench slope") << "unusable_trench_slope.ewd"
                                      << "Trench \"Sewer\"'s Cut is not a finite number";
        QTest::newRow("grid size") << "grid_no_node_inside.ewd"
                                   << "The grid size of 2147483647 ft leaves no grid point inside the project boundary";
        QTest::newRow("sound project") << "topsoil_trench.ewd" << QString();
    }
    void calculateNamesWhatCannotBeCalculated()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        TestFrame w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenProjectFile(copyOf(file)));
        ui.boxes.clear();
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpCalculations);
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QVERIFY(calculate && calculate->isVisible() && calculate->isEnabled());
        QTest::mouseClick(calculate, Qt::LeftButton);

        QTreeWidget* totals = w.CalculationsPage()->rlvTotals();
        if (message.isEmpty()) {
            QVERIFY(ui.boxes.empty());
            QVERIFY(w.GetCalculated());
            QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
            QVERIFY(totals->topLevelItemCount() > 0);
            return;
        }
        // The reason is told first (a refusal of the document's own as the
        // calculation's error), then nothing more than that it failed.
        QStringList told;
        for (const std::string& e : ui.exceptions)
            told << QString::fromStdString(e);
        for (const gv::MessageBoxRequest& b : ui.boxes)
            told << QString::fromStdString(b.text);
        QVERIFY2(!told.isEmpty() && told.front().startsWith(message), qPrintable(told.join(QLatin1Char('|'))));
        for (const QString& other : told.mid(1))
            QCOMPARE(other, QStringLiteral("Error detected, calculation incomplete."));
        QVERIFY(!w.GetCalculated());
        QCOMPARE(totals->topLevelItemCount(), 0);
        // Calculate stays on offer, to be pressed again once the value is mended.
        QVERIFY(calculate->isEnabled());
    }

    // A grid size typed in Other that lays out no squares is refused by
    // name, whether the user leaves the edit or presses Calculate: nothing is
    // calculated at a size the choice does not show.
    void aTypedGridSizeWithoutSquaresIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveFirst");
        for (const char* typed : {"0.5", "-20", "0", "abc"}) {
            QTest::addRow("%s, Calculate", typed) << QString::fromLatin1(typed) << false;
            QTest::addRow("%s, Tab", typed) << QString::fromLatin1(typed) << true;
        }
    }
    void aTypedGridSizeWithoutSquaresIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaveFirst);
        TestFrame w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        QCOMPARE(w.dmDirt->GridSize(), 20);
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        TQMVRadioGroup* sizes = w.CalculationsPage()->rgGridSize();
        QTest::mouseClick(sizes->Buttons().at(TCalcGridSizing::OtherButton), Qt::LeftButton);
        QLineEdit* other = w.CalculationsPage()->edtGridOther();
        QVERIFY(other->isVisible());
        const std::int32_t inForce = w.dmDirt->GridSize(); // what Other showed
        other->setFocus();
        other->selectAll();
        QTest::keyClicks(other, typed);
        ui.boxes.clear();
        if (leaveFirst)
            QTest::keyClick(other, Qt::Key_Tab);
        ui.answer(gv::MsgButton::No); // the changed project is not saved first
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QTest::mouseClick(calculate, Qt::LeftButton);
        std::vector<gv::MessageBoxRequest> named;
        for (const gv::MessageBoxRequest& b : ui.boxes)
            if (b.title == "Grid Size")
                named.push_back(b);
        QCOMPARE(named.size(), std::size_t(1));
        QVERIFY2(named[0].text.find("\"" + typed.toStdString() + "\" is not a whole number of feet above 0") !=
                     std::string::npos,
                 named[0].text.c_str());
        // The choice shows the size in force again, and whatever was
        // calculated was calculated at it.
        QCOMPARE(w.dmDirt->GridSize(), inForce);
        if (sizes->ItemIndex() == TCalcGridSizing::OtherButton)
            QCOMPARE(other->text(), QString::number(inForce));
        else
            QCOMPARE(TCalcGridSizing::ButtonGridSize(sizes->ItemIndex(), false), inForce);
        QVERIFY(!leaveFirst || w.GetCalculated());
    }

    // Totals of an earlier calculation stay shown, greyed as out of date,
    // when the next one is refused.
    void aRefusedCalculationLeavesEarlierTotalsOutOfDate()
    {
        TestFrame w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("topsoil_trench.ewd"))));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QVERIFY(calculate);
        QTest::mouseClick(calculate, Qt::LeftButton);
        QVERIFY(w.GetCalculated());
        const int rows = w.CalculationsPage()->rlvTotals()->topLevelItemCount();
        QVERIFY(rows > 0);

        gv::Dataset& trench = w.dmDirt->tblTrench;
        trench.first();
        trench.edit();
        trench.fieldByName("Width").setAsFloat(-1e308);
        trench.post();
        QVERIFY(!w.GetCalculated());
        QVERIFY(calculate->isEnabled());
        ui.boxes.clear();
        // Not saved first: the question before Calculate is answered No.
        ui.answer(gv::MsgButton::No);
        QTest::mouseClick(calculate, Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), std::size_t(2));
        QVERIFY2(ui.boxes[1].text.rfind("Trench \"Sewer\": its Width (-1E+308)", 0) == 0, ui.boxes[1].text.c_str());
        QVERIFY(!w.GetCalculated());
        QCOMPARE(w.CalculationsPage()->rlvTotals()->topLevelItemCount(), rows);
        QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        QVERIFY(ui.exceptions.empty());
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestCalculateRefusals)
#include "tst_CalculateRefusals.moc"
