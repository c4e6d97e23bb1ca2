// The report Font dialog: the font chooser with the colour the text
// prints in, answered as one dialog.

#include "reports/dlg_ReportFont.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs Execute and acts on the dialog once it shows.
bool execute(QFont& font, TColor& color, const std::function<void(TdlgReportFont&)>& act)
{
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TdlgReportFont*>(QApplication::activeModalWidget()))
            act(*d);
    });
    return TdlgReportFont::Execute(nullptr, font, color);
}

} // namespace

class tst_dlg_ReportFont : public QObject {
    Q_OBJECT

private slots:
    void okTakesTheFontAndTheColour()
    {
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        TColor color = 0;
        QVERIFY(execute(font, color, [](TdlgReportFont& d) {
            QCOMPARE(d.cmbColor()->currentText(), QStringLiteral("Black"));
            QTest::keyClick(d.cmbColor(), Qt::Key_B); // "Blue"
            QTest::keyClick(d.cmbColor(), Qt::Key_L);
            QTest::mouseClick(d.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }));
        QCOMPARE(color, TColor(0xFF0000));
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    }

    // Escape in the chooser's lists cancels the whole dialog (the chooser
    // does not vanish from it); a colour of its own is kept as "Custom".
    void escapeInTheChooserCancels()
    {
        QFont font(QStringLiteral("DejaVu Sans"), 10);
        TColor color = 0x123456;
        bool stillThere = false;
        QVERIFY(!execute(font, color, [&](TdlgReportFont& d) {
            QCOMPARE(d.cmbColor()->currentText(), QStringLiteral("Custom"));
            QTest::keyClick(d.cmbColor(), Qt::Key_R);
            QListView* list = d.FontPanel()->findChild<QListView*>();
            QVERIFY(list);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Escape);
            stillThere = d.FontPanel()->isVisibleTo(&d);
        }));
        QVERIFY(stillThere);
        QCOMPARE(color, TColor(0x123456));
    }
};

QTEST_MAIN(tst_dlg_ReportFont)
#include "tst_dlg_ReportFont.moc"
