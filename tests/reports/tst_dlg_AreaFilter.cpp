/*
 * Checks the report filter dialog from outside, through its real widgets. One test reads the
 * starting state and round-trips the filter index; the other clicks a radio button and btnOK, then
 * reads back the result and index. The index follows the radio order 0, 1, 2, which the caption
 * check pins and the click test relies on.
 */
#include "reports/dlg_AreaFilter.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

class tst_dlg_AreaFilter : public QObject {
    Q_OBJECT
private slots:
    void choosesProposedUnlessTold()
    {
        Tdlg_AreaFilter dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Gravelon - Area Report "));
        QCOMPARE(dialog.FilterIndex(), 1);
        // The dialog starts at 1, so the order 0, 2, 1 makes each call a real change.
        for (int i : {0, 2, 1}) {
            dialog.setFilterIndex(i);
            QCOMPARE(dialog.FilterIndex(), i);
        }
        const auto radios = dialog.findChildren<QRadioButton*>();
        QStringList captions;
        for (const QRadioButton* r : radios)
            captions << r->text();
        QCOMPARE(captions, (QStringList{"Existing", "Proposed", "Both"}));
        QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QStringLiteral("Select for Print"));
        QVERIFY(dialog.minimumWidth() == 270 && dialog.minimumHeight() == 193);
    }

    void clickingBothAndOkGivesBoth()
    {
        QTemporaryDir dir;
        Tdlg_AreaFilter dialog;
        dialog.SetINIFile(dir.filePath(QStringLiteral("Gravelon.ini")));
        dialog.SetINISection(QStringLiteral("Area Filter"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Index 2 is "Both", as the caption check in the other test establishes.
        QRadioButton* both = dialog.findChildren<QRadioButton*>().at(2);
        // Clicks 6 pixels in from the left edge, near the round indicator, instead of at the
        // widget's centre.
        QTest::mouseClick(both, Qt::LeftButton, {}, QPoint(6, both->height() / 2));
        const QString shots = qEnvironmentVariable("GRAVELON_SHOT_DIR");
        if (!shots.isEmpty())
            dialog.grab().save(shots + QStringLiteral("/dlg_AreaFilter.png"));
        dialog.btnOK->click();
        QCOMPARE(dialog.result(), static_cast<int>(mrOk));
        QCOMPARE(dialog.FilterIndex(), 2);
    }
};

QTEST_MAIN(tst_dlg_AreaFilter)
#include "tst_dlg_AreaFilter.moc"
