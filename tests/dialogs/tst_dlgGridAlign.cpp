/*
 * Tests the dialog that aligns the grid to 0, to the boundary or to a selected point. The
 * selection goes in through public fields, Prepare() or exec() turns it into the choices on offer,
 * and the answers are read through getters after the form has closed. The text for the selection
 * and the fallback without one are checked without showing the form.
 */
#include "dialogs/dlgGridAlign.h"

#include "dialogs/DialogTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestDlgGridAlign : public QObject {
    Q_OBJECT

    static const QTemporaryDir& dir()
    {
        static QTemporaryDir d;
        return d;
    }

private slots:
    void selectionText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("real");
        QTest::addColumn<QString>("text");
        QTest::newRow("boundary corner") << 0 << false << "Boundary Corner - (12,-34)";
        QTest::newRow("area corner, real") << 5 << true << "Area Corner - (1.5,2.25)";
        QTest::newRow("length point") << 9 << false << "Length Point - (12,-34)";
        // Kinds 10 and -1 have no text, so not even the coordinates are shown.
        QTest::newRow("review") << 10 << false << "";
        QTest::newRow("none") << -1 << false << "";
    }
    void selectionText()
    {
        QFETCH(int, kind);
        QFETCH(bool, real);
        TDlg_GridAlign f;
        f.fSelectedType = kind;
        // Both points are filled in, so the text shows which of them the flag picks.
        f.fSelectedPoint = {12, -34};
        f.fSelectedPointReal = {1.5, 2.25};
        f.fUseRealPoint = real;
        QTEST(f.SelectedText(), "text");
    }

    void withoutSelectionToPointIsNotOffered()
    {
        TDlg_GridAlign f;
        // Asks for the point although nothing is selected. Prepare() must hide that choice and
        // fall back to the reset.
        f.SetAlign(2);
        f.Prepare();
        QVERIFY(f.AlignButton(2)->isHidden());
        QVERIFY(f.AlignReset());
        QVERIFY(!f.AlignButton(0)->isHidden() && !f.AlignButton(1)->isHidden());
    }

    void answersFollowTheAlignChoice_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<bool>("offset");
        QTest::addColumn<bool>("offsetShown");
        // -1 means that no side was chosen. The reset answers false for the offset although the
        // callback switches it on.
        QTest::newRow("reset to 0") << 0 << -1 << -1 << false << false;
        QTest::newRow("to boundary") << 1 << 3 << 1 << true << true;
        QTest::newRow("to point") << 2 << -1 << -1 << true << true;
    }
    void answersFollowTheAlignChoice()
    {
        QFETCH(int, align);
        TDlg_GridAlign form;
        UseTestSettings(form, dir());
        // Supplies a selection; without one the row that aligns to the point would have no button
        // to click.
        form.fSelectedType = 4;
        whenShown<TDlg_GridAlign>([align](TDlg_GridAlign* f) {
            QTest::mouseClick(f->AlignButton(align), Qt::LeftButton);
            if (align == 1) {
                f->HorizontalButton(3)->click();
                f->VerticalButton(1)->click();
                DialogShot(f, QStringLiteral("gridalign-boundary"));
            }
            if (align == 2)
                DialogShot(f, QStringLiteral("gridalign-point"));
            f->SetOffsetHalfGrid(true);
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QCOMPARE(form.exec(), int(mrOk));
        QTEST(form.AlignHorizontal(), "horizontal");
        QTEST(form.AlignVertical(), "vertical");
        QTEST(form.OffsetHalfGrid(), "offset");
        // isHidden() asks for the widget's own flag, so it still answers correctly after the form
        // has closed.
        QTEST(!form.OffsetBox()->isHidden(), "offsetShown");
        QCOMPARE(form.AlignSelected(), align == 2);
    }
};

QTEST_MAIN(TestDlgGridAlign)
#include "tst_dlgGridAlign.moc"
