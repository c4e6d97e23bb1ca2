// The Grid Data page's Export button: the dialog writes the page's table
// with the project's lines above and below it.

#include "TestFrame.h"
#include "mainwindow/GridDataPage.h"

#include "document/CalcRunner.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WhenModal.h"
#include "reports/QExport4Dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Runs the export as a user would, from the page's button through the dialog to a spreadsheet on
// disk, and then reads that file back. The grid is calculated first so that the page has rows to
// write, and the finished file is checked by counting its rows against the header, the nodes and
// the footer.
class TestFrmEarthGridExport : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup() { gv::setUserInterface(nullptr); }

    void exportButtonWritesTheShownTable_data()
    {
        QTest::addColumn<bool>("obDown");
        QTest::addColumn<int>("nodes");
        // The number is the count of node rows the table should show in that state: 144 with the
        // button down, 100 with it up.
        QTest::newRow("O.B. down: every node") << true << 144;
        QTest::newRow("O.B. up: the nodes inside the project") << false << 100;
    }

    void exportButtonWritesTheShownTable()
    {
        QFETCH(bool, obDown);
        QFETCH(int, nodes);
        TestFrame w;
        openProject(w, fixture("topsoil_trench.ewd"));
        // The grid comes first, then the flag that says so, then the totals, so that the totals
        // and the export work on calculated nodes.
        headless::CalculateGrid(*w.dmDirt);
        w.setGridCalculated(true);
        w.CalculateTotals();
        w.GridDataPage()->setShowOB(obDown); // the project shows stakes
        w.rgTask()->SetItemIndex(tpGridData);
        QToolButton* button = w.GridDataPage()->sbExport();
        QVERIFY(button->isEnabled());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grid.ods"));
        QString offered;
        // Set up before the click, which does not return until the dialog closes. The offered name
        // is read before it is replaced by the test's own.
        whenModal<QExport4Dialog>([&](QExport4Dialog* dlg) {
            offered = dlg->FileName();
            const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                dlg->grab().save(shots + QStringLiteral("/grid-export-dialog.png"));
            dlg->SetFormat(gv::report::TableFormat::Ods);
            dlg->SetFileName(file);
            QTest::mouseClick(dlg->btnExport(), Qt::LeftButton);
        });
        button->click();
        // Beside the project, named after it.
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("topsoil_trench.xlsx"));
        QVERIFY(QFileInfo::exists(file));

        QProcess unzip;
        // An .ods file is a zip archive whose cells are in content.xml; -p prints that member to
        // standard output. The test needs an unzip program on the path.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("content.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
        const QStringList header = w.GridExportHeaderLines();
        const QStringList footer = w.GridExportFooterLines();
        QVERIFY(header.contains(QStringLiteral("Scale: \t") + QString::fromStdString(w.dmDirt->HeaderInfo()->Scale)));
        QCOMPARE(footer.constLast(), QStringLiteral("File: ") + fixture("topsoil_trench.ewd"));
        QVERIFY(footer.contains(QStringLiteral(" \tSubsoil")));
        // One table row a line, a caption row and a row a shown node.
        const auto rows = content.count(QStringLiteral("<table:table-row>"));
        // With the button down this is the header lines, 1 caption row, 144 nodes and the footer
        // lines. A missing or doubled row anywhere changes the sum.
        QCOMPARE(std::size_t(rows), header.size() + 1 + std::size_t(nodes) + footer.size());
        // The path is escaped as the XML holds it, so a folder name with an ampersand still
        // matches.
        QVERIFY(content.contains(QStringLiteral("<text:p>File: ") + fixture("topsoil_trench.ewd").toHtmlEscaped()));
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthGridExport)
#include "tst_frmEarth_GridExport.moc"
