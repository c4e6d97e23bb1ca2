/*
 * Tests two dialogs: one edits the name, depth, line and fill of a region copy, the other asks
 * whether a definition or layers are to be copied. Values go in through setters, the callback
 * given to whenShown works the widgets while exec() blocks, and the answers are read through
 * getters once the form has closed. Message boxes go to one fake user interface, installed before
 * the first test and emptied before each.
 */
#include "dialogs/dlgCopyRegion.h"

#include "dialogframework/FillStyleLookup.h"
#include "dialogs/DialogProject.h"
#include "dialogs/DialogTest.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/UiServices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestDlgCopyRegion : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Collects the message texts in boxes, so the test can read what the dialog said.
    gv::FakeUserInterface ui_;

private slots:
    void initTestCase() { gv::setUserInterface(&ui_); }
    // Takes the global pointer back while ui_ still exists, so nothing keeps pointing at a
    // destroyed member.
    void cleanupTestCase() { gv::setUserInterface(nullptr); }
    // The depth test expects exactly one box, so messages left by an earlier test would spoil its
    // count.
    void init() { ui_.boxes.clear(); }

    void choicesAndDepthCaptionFollowTheTarget_data()
    {
        QTest::addColumn<int>("regionType");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metricUnits");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("caption");
        // Types 1 and 2 expect Include and a depth, types 5 and 0 Existing and an elevation. With
        // units 2 the metric setting decides between m (1) and mm (0); the rows with units 3 and 1
        // expect ft.
        QTest::newRow("strip, feet") << 1 << 3 << 0 << "Include" << "Depth (ft)";
        QTest::newRow("respread, metres") << 2 << 2 << 1 << "Include" << "Depth (m)";
        QTest::newRow("area, millimetres") << 5 << 2 << 0 << "Existing" << "Elevation (mm)";
        QTest::newRow("boundary, architectural") << 0 << 1 << 0 << "Existing" << "Elevation (ft)";
    }
    void choicesAndDepthCaptionFollowTheTarget()
    {
        QFETCH(int, regionType);
        DialogProject p;
        QFETCH(int, units);
        QFETCH(int, metricUnits);
        p.doc.HeaderInfo()->Units = units;
        p.doc.HeaderInfo()->Metric_Units = metricUnits;
        Tdlg_CopyRegion f;
        f.SetHeader(*p.doc.HeaderInfo());
        f.SetRegionType(regionType);
        QTEST(f.Choice(0)->text(), "first");
        QTEST(f.findChild<QLabel*>(QStringLiteral("lblDepth"))->text(), "caption");
    }

    void okReturnsWhatWasEditedAndRefusesABadDepth()
    {
        DialogProject p;
        p.doc.HeaderInfo()->Units = 3;
        Tdlg_CopyRegion form;
        UseTestSettings(form, dir_);
        form.SetHeader(*p.doc.HeaderInfo());
        form.SetTarget(QStringLiteral("Topsoil Strip"));
        form.SetRegionType(1);
        // Each property gets a value of its own, so a getter that returned its neighbour's value
        // would be noticed after exec().
        form.SetLineColor(0x00FF00);
        form.SetLineStyle(2);
        form.SetLineWidth(3);
        form.SetFillStyle(9);
        form.SetRegionName(QStringLiteral("Copy of Area 1"));
        form.SetDepth(0.5);
        whenShown<Tdlg_CopyRegion>([this](Tdlg_CopyRegion* f) {
            DialogShot(f, QStringLiteral("copyregion"));
            // A colour chosen in the list is the colour read back.
            auto* colors = f->findChild<gv::DBColorCombo*>();
            // TColor keeps red in the low byte, so 0x0000FF is red and 0x00FF00 green.
            const int red = colors->findData(0x0000FF);
            QVERIFY(red >= 0);
            // QComboBox emits activated only for a choice made by the user, so the test emits it
            // itself.
            emit colors->activated(red);
            QCOMPARE(f->LineColor(), TColor(0x0000FF));
            // Back to green, because the check after exec() expects the colour that was set before
            // the form was shown.
            f->SetLineColor(0x00FF00);
            // The second choice hides the fill display, yet fill style 9 must still be read back
            // at the end.
            f->Choice(1)->click();
            QVERIFY(f->FillDisplay()->isHidden());
            // With everything selected, the typed text replaces the old value instead of being
            // added to it.
            f->DepthEdit()->selectAll();
            QTest::keyClicks(f->DepthEdit(), QStringLiteral("deep"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
            // A refused OK leaves the form open with one message, so the same exec() can go on to
            // a valid depth.
            QVERIFY(f->isVisible());
            QCOMPARE(ui_.boxes.size(), std::size_t{1});
            QCOMPARE(ui_.boxes[0].text, std::string("Invalid depth value."));
            f->DepthEdit()->selectAll();
            QTest::keyClicks(f->DepthEdit(), QStringLiteral("0.75"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QCOMPARE(form.exec(), int(mrOk));
        QVERIFY(form.Include());
        // Depth() may hold no value. The -1 used in that case can't match 0.75, so an empty answer
        // fails.
        QCOMPARE(form.Depth().value_or(-1), 0.75);
        QCOMPARE(form.LineColor(), TColor(0x00FF00));
        QCOMPARE(form.LineStyle(), 2);
        QCOMPARE(form.LineWidth(), 3);
        QCOMPARE(form.FillStyle(), 9);
        QCOMPARE(form.RegionName(), QStringLiteral("Copy of Area 1"));
        QCOMPARE(form.Target(), QStringLiteral("Topsoil Strip"));
    }

    void copyInfoAnswers_data()
    {
        QTest::addColumn<int>("infoType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("trench, yes") << 0 << 0 << "Copy definition to new trench?";
        QTest::newRow("area, no") << 1 << 1 << "Copy layers to new area?";
        // Type 7 has no question of its own, so the title stays the same as for type 0.
        QTest::newRow("other type keeps the question") << 7 << 1 << "Copy definition to new trench?";
    }
    void copyInfoAnswers()
    {
        QFETCH(int, infoType);
        QFETCH(int, mode);
        Tdlg_CopyInfo form;
        UseTestSettings(form, dir_);
        form.SetInfoType(infoType);
        whenShown<Tdlg_CopyInfo>([mode](Tdlg_CopyInfo* f) {
            DialogShot(f, QStringLiteral("copyinfo"));
            QVERIFY(f->btnCancel->isHidden());
            f->Choice(mode)->click();
            // One click on the check box must turn ShowAgain() to false.
            QTest::mouseClick(f->findChild<QCheckBox*>(), Qt::LeftButton);
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QCOMPARE(form.exec(), int(mrOk));
        QTEST(form.findChild<QGroupBox*>()->title(), "question");
        QCOMPARE(form.CopyMode(), mode);
        // Mode 0 is the answer that copies, mode 1 the one that does not.
        QCOMPARE(form.DoCopy(), mode == 0);
        QVERIFY(!form.ShowAgain());
    }
};

QTEST_MAIN(TestDlgCopyRegion)
#include "tst_dlgCopyRegion.moc"
