/*
 * Checks the text lines set above and below an exported grid, and the export dialog that writes
 * them out with the table. The line tests are table-driven: a row gives the inputs,
 * GridExportHeader or GridExportFooter builds the lines, and the whole list is compared, a tab
 * parting the cells of a line. The dialog tests feed table, header and footer through callbacks,
 * run the export, and then compare the file's bytes, the clipboard's text or the refusal message.
 * Message boxes are modal, so the handler that answers one is armed before the export starts.
 */
#include "reports/GridExportLines.h"
#include "reports/QExport4Dialog.h"

#include "platform/ui/WhenModal.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Lines = std::vector<std::string>;
// QTest keeps column values by their meta type, so the three types that addColumn and QFETCH use
// have to be declared at global scope before the tests.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(TGridExportInputs)
Q_DECLARE_METATYPE(TEarthworkTotals)

namespace {

// An English project of 43,560 SF with 1.5 % waste; subsoil only.
TGridExportInputs english()
{
    TGridExportInputs in;
    in.Site.Units = 3;
    in.Site.Scale = "1\" = 40'";
    in.Site.GridSize = 25;
    // 43,560 square feet are exactly one acre, which is why the footer's second area line reads
    // 1.00 A.
    in.Site.ProjectArea = 43560;
    // Waste and swell are texts and reach the footer as typed: "1.10" keeps its last zero.
    in.Site.TopsoilWasteFactor = "1.5";
    in.Site.TopsoilSiteSwell = "1.10";
    in.Site.TopsoilImportSwell = "1.20";
    in.Site.SubsoilSiteSwell = "1.25";
    in.Site.SubsoilImportSwell = "1.30";
    // These counts show in the expected lines: one decimal makes a volume 100.0, two make the area
    // 43560.00.
    in.Site.DecimalsV = 1;
    in.Site.DecimalsA = 2;
    in.Site.DecimalsL = 2;
    in.FileName = "/home/est/site.ewd";
    return in;
}

TEarthworkTotals subsoilCut()
{
    // The figures agree with one another: of 100 cut, 60 go to fill and 40 are spoil, and the
    // loose volumes are the bank ones times the site swell of 1.25, so 125, 75 and 50. The loose
    // volume of the fill is left unset; the 75.0 expected for it equals AvailableFillLoose. A
    // spoil of 40 CY is 1,080 cubic feet, which over 43,560 square feet is 0.025 ft, printed as
    // 0.02.
    TEarthworkTotals t;
    t.SubsoilCut = 100;
    t.SubsoilCutLoose = 125;
    t.AvailableFill = 60;
    t.AvailableFillLoose = 75;
    t.SubsoilFill = 60;
    t.SubSoilSpoil = 40;
    t.SubSoilSpoilLoose = 50;
    t.TotalSpoil = 40;
    return t;
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void footer_data();
    void footer();
    void dialogWritesChosenFormat();
    void dialogRefusesUnwritableFile();
    void dialogLeavesWhatIsNoPlainFile();
    void dialogClipboard();
};

void TestGridExport::header_data()
{
    QTest::addColumn<TGridExportInputs>("in");
    QTest::addColumn<Lines>("expected");
    // The blank line before the scale stands even when no user field precedes it.
    QTest::newRow("no user field") << english() << Lines{"", "Scale: \t1\" = 40'", "Square Size: \t25", ""};
    TGridExportInputs fields = english();
    // The third member decides whether a field is printed. "Hidden" is left out because of it,
    // while "Job" is shown and keeps its tab although its value is empty.
    fields.Fields[0] = {"Owner", "Smith", true};
    fields.Fields[1] = {"Hidden", "x", false};
    fields.Fields[2] = {"Job", "", true};
    fields.Fields[3] = {"Below", "y", true}; // the footer's
    // The square size is printed as a whole number, rounded and not cut off: 12.6 gives 13.
    fields.Site.GridSize = 12.6;
    QTest::newRow("fields 1 to 3") << fields
                                   << Lines{"Owner\tSmith", "Job\t", "", "Scale: \t1\" = 40'", "Square Size: \t13", ""};
}

void TestGridExport::header()
{
    QFETCH(TGridExportInputs, in);
    QFETCH(Lines, expected);
    QCOMPARE(GridExportHeader(in), expected);
}

void TestGridExport::footer_data()
{
    QTest::addColumn<TGridExportInputs>("in");
    QTest::addColumn<TEarthworkTotals>("totals");
    QTest::addColumn<Lines>("expected");

    // Subsoil only: no topsoil block; spoil left over raises the site.
    QTest::newRow("english subsoil") << english() << subsoilCut()
                                     << Lines{"",
                                              "Stake dimension is calculated before topsoil strip.",
                                              "",
                                              "",
                                              "Project Area:\t\t\t43560.00\tSF",
                                              "\t\t\t1.00\tA",
                                              "",
                                              " \tSubsoil",
                                              "Site Swell:\t1.25",
                                              "Import Swell:\t1.30",
                                              " \tCY\tLCY",
                                              "Cut:\t100.0\t125.0",
                                              "For Fill:\t60.0\t75.0",
                                              "Spoil(Export):\t40.0\t50.0",
                                              "Fill:\t60.0\t75.0",
                                              "From Cut:\t60.0\t75.0",
                                              "",
                                              "",
                                              "Site balance:",
                                              "   Raise proposed elevations by \t\t\t0.02\tft",
                                              "",
                                              "File: /home/est/site.ewd"};

    // Metric, after strip, with topsoil excess, fields 4 and 8, borings
    // calculated and boring logs on: no subsoil swell, no site balance.
    TGridExportInputs metric = english();
    metric.Site.Units = 2;
    // 20,000 square metres make the 2.00 ha of the second area line.
    metric.Site.ProjectArea = 20000;
    metric.Site.BoringsCalculated = true;
    metric.BoringLogs = true;
    metric.AfterStrip = true;
    metric.UseExponents = false;
    // Indexes count from 0, so 3 and 7 are the fourth and the eighth field; the footer begins with
    // the fourth.
    metric.Fields[3] = {"Estimator", "JS", true};
    metric.Fields[7] = {"Bid", "B-7", true};
    metric.Fields[0] = {"Owner", "Smith", true}; // the header's
    TEarthworkTotals t;
    // Waste is 1.5 % of 200, which is 3; that leaves 197, and after a respread of 150 an excess of
    // 47. The loose column multiplies by TopsoilSiteSwell: 200 gives 220.0, 197 gives 216.7 and 47
    // gives 51.7.
    t.TopsoilCut = 200;
    t.TopsoilWaste = 3;
    t.TopsoilBank = 197;
    t.TopsoilFill = 150;
    t.TopsoilFillLoose = 165;
    t.TopsoilExcess = 47;
    t.TopsoilSiteSwell = 1.1;
    t.SubsoilFill = 80;
    // Borrowed soil swells by the import factor, not the site's: 80 times 1.30 is 104. With no cut
    // to draw on, the loose fill in the expected lines is the same 104.0.
    t.SubSoilBorrow = 80;
    t.SubSoilBorrowLoose = 104;
    QTest::newRow("metric topsoil borings") << metric << t
                                            << Lines{"",
                                                     "Stake dimension is calculated after topsoil strip.",
                                                     "",
                                                     "Estimator\tJS",
                                                     "Bid\tB-7",
                                                     "",
                                                     "Project Area:\t\t\t20000.00\tm\u00B2",
                                                     "\t\t\t2.00\tha",
                                                     "",
                                                     " \tTopsoil",
                                                     "Waste%:\t1.5",
                                                     "Site Swell:\t1.10",
                                                     "Import Swell:\t1.20",
                                                     " \tm\u00B3\tLm\u00B3",
                                                     "Strip:\t200.0\t220.0",
                                                     "Waste:\t3.0",
                                                     "After Waste:\t197.0\t216.7",
                                                     "Respread:\t150.0\t165.0",
                                                     "Excess(Export):\t47.0\t51.7",
                                                     "",
                                                     " \tSubsoil",
                                                     "Site Swell:\tnot applicable",
                                                     "Import Swell:\t1.30",
                                                     " \tm\u00B3\tLm\u00B3",
                                                     "Cut:\t0.0\t0.0",
                                                     "Fill:\t80.0\t104.0",
                                                     "Borrow(Import):\t80.0\t104.0",
                                                     "",
                                                     "",
                                                     "File: /home/est/site.ewd"};

    // Exponents change the area unit only; no spoil leaves the line out;
    // a borrow lowers the site.
    TGridExportInputs exponents = english();
    exponents.UseExponents = true;
    TEarthworkTotals borrow;
    // With nothing taken from the cut, the lines "For Fill" and "From Cut" are absent as well. The
    // 10 CY of borrow are 270 cubic feet, over 43,560 square feet 0.006 ft, printed as 0.01.
    borrow.SubsoilFill = 10;
    borrow.SubSoilBorrow = 10;
    borrow.SubSoilBorrowLoose = 13;
    borrow.TotalBorrow = 10;
    const Lines tail{"Project Area:\t\t\t43560.00\tft\u00B2",
                     "\t\t\t1.00\tA",
                     "",
                     " \tSubsoil",
                     "Site Swell:\t1.25",
                     "Import Swell:\t1.30",
                     " \tCY\tLCY",
                     "Cut:\t0.0\t0.0",
                     "Fill:\t10.0\t13.0",
                     "Borrow(Import):\t10.0\t13.0",
                     "",
                     "",
                     "Site balance:",
                     "   Lower proposed elevations by \t\t\t0.01\tft",
                     "",
                     "File: /home/est/site.ewd"};
    // The opening lines are joined to the tail here, so the list is compared as a whole like those
    // of the other rows.
    Lines expected{"", "Stake dimension is calculated before topsoil strip.", "", ""};
    expected.insert(expected.end(), tail.begin(), tail.end());
    QTest::newRow("exponents borrow") << exponents << borrow << expected;
}

void TestGridExport::footer()
{
    QFETCH(TGridExportInputs, in);
    QFETCH(TEarthworkTotals, totals);
    QFETCH(Lines, expected);
    const Lines got = GridExportFooter(in, totals);
    // Lines are compared one by one before the sizes, so that a failure shows the first text that
    // differs and not merely two counts. The loop stops at the shorter list to stay within both;
    // the size check after it catches lines missing or left over at the end.
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
        QCOMPARE(QString::fromStdString(got[i]), QString::fromStdString(expected[i]));
    QCOMPARE(got.size(), expected.size());
}

namespace {

// One numeric column and one row are enough to see where header, column title, value and footer
// land in the output.
gv::report::ExportTable smallTable()
{
    gv::report::ExportTable t;
    t.title = QStringLiteral("Grid Data");
    t.columns = {{QStringLiteral("Cut"), QStringLiteral("Cut"), true, 1}};
    t.rows = {{gv::report::Cell{QStringLiteral("2.5"), 2.5, "0.0"}}};
    t.header = {QStringLiteral("stale")}; // the dialog asks afresh
    return t;
}

// The counter is captured by reference, so it must still exist whenever the dialog exports. The
// callbacks append to the list they are given; the footer's empty first string is what puts a
// blank line between table and footer.
void wire(QExport4Dialog& dlg, int& asked)
{
    dlg.OnGetTable = [] { return smallTable(); };
    dlg.OnBeforeExport = [&asked] { ++asked; };
    dlg.OnGetHeader = [](QStringList& lines) { lines << QStringLiteral("Scale: \t40"); };
    dlg.OnGetFooter = [](QStringList& lines) { lines << QString() << QStringLiteral("File: a.ewd"); };
}

} // namespace

// The file's suffix follows the format; the file carries the owner's lines.
void TestGridExport::dialogWritesChosenFormat()
{
    QTemporaryDir dir;
    QExport4Dialog dlg;
    int asked = 0;
    wire(dlg, asked);
    // Pins the number of formats offered, so adding or removing one has to be matched here.
    QCOMPARE(dlg.lstFormats()->count(), 17);
    // No format has been chosen yet, and the suffix still turns from txt to xlsx: the dialog
    // starts on that format and applies it to a name set from outside.
    dlg.SetFileName(dir.filePath(QStringLiteral("grid.txt")));
    QCOMPARE(dlg.FileName(), dir.filePath(QStringLiteral("grid.xlsx")));
    dlg.SetFormat(gv::report::TableFormat::Csv);
    QCOMPARE(dlg.FileName(), dir.filePath(QStringLiteral("grid.csv")));
    QVERIFY(dlg.Export());
    // One export calls OnBeforeExport once, not again for header or footer.
    QCOMPARE(asked, 1);
    QFile f(dlg.FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // In CSV the header's tab becomes the comma between two cells, lines end in CRLF, and the
    // footer's empty string stays as an empty line. "stale" is absent, since the lines from the
    // callbacks take the place of those in the table.
    QCOMPARE(f.readAll(), QByteArray("Scale: ,40\r\nCut\r\n2.5\r\n\r\nFile: a.ewd\r\n"));
}

void TestGridExport::dialogRefusesUnwritableFile()
{
    QTemporaryDir dir;
    QExport4Dialog dlg;
    int asked = 0;
    wire(dlg, asked);
    dlg.SetFormat(gv::report::TableFormat::Ods);
    // The folder "gone" is never made, so the name is well formed but cannot be written.
    dlg.SetFileName(dir.filePath(QStringLiteral("gone/grid.ods")));
    QString message;
    // The box runs its own event loop inside Export, which returns after the box is closed.
    // Without this handler the test would wait there for a user.
    whenModal<QMessageBox>([&message](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    QVERIFY(!dlg.Export());
    QVERIFY2(message.startsWith(QStringLiteral("The file could not be written:")) && message.contains(QStringLiteral("does not exist")),
             qPrintable(message));
}

// A FIFO, a device and a read-only file typed as the name are refused with
// the reason, left as they were, and the dialog stays open.
void TestGridExport::dialogLeavesWhatIsNoPlainFile()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    // Opening a FIFO for writing normally waits for a reader, and there is none here. A dialog
    // that opened the name before looking at its kind would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("null.csv"));
    // The link has a csv name but leads to a device, so the kind has to be judged by the target
    // and not by the name.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), device));
    const QString readOnly = dir.filePath(QStringLiteral("kept.csv"));
    {
        // The inner block closes the file, which writes out its bytes before the permissions are
        // taken away.
        QFile f(readOnly);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const auto& [name, reason] : std::vector<std::pair<QString, QString>>{
             {fifo, QStringLiteral("not a regular file")},
             {device, QStringLiteral("not a regular file")},
             {readOnly, QStringLiteral("read-only")}}) {
        QExport4Dialog dlg;
        int asked = 0;
        wire(dlg, asked);
        dlg.SetFormat(gv::report::TableFormat::Csv);
        dlg.show();
        // Control+A selects the suggested name so that the typed one replaces it. The keys go
        // through the edit field as a user's would, instead of through SetFileName.
        QTest::keyClick(dlg.edtFileName(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.edtFileName(), name);
        QString message;
        // Armed before the click, because mouseClick comes back after the box has been answered.
        whenModal<QMessageBox>([&message](QMessageBox* box) {
            message = box->text();
            box->accept();
        });
        QTest::mouseClick(dlg.btnExport(), Qt::LeftButton);
        QVERIFY2(message.contains(reason), qPrintable(message));
        // A refusal must not close the dialog, so the user can correct the name.
        QVERIFY(dlg.isVisible());
    }
    // An export that put a new file in place of the old one would leave a regular file here, and
    // would turn the link below into a file of its own.
    QVERIFY(!QFileInfo(fifo).isFile() && QFileInfo(fifo).exists());
    QCOMPARE(QFileInfo(device).symLinkTarget(), QStringLiteral("/dev/null"));
    QFile kept(readOnly);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
}

void TestGridExport::dialogClipboard()
{
    QExport4Dialog dlg;
    int asked = 0;
    wire(dlg, asked);
    dlg.SetFormat(gv::report::TableFormat::Clipboard);
    // A clipboard export has no file, so the name cannot be edited.
    QVERIFY(!dlg.edtFileName()->isEnabled());
    QVERIFY(dlg.Export());
    // Unlike the CSV file, the clipboard text keeps the tab between cells and ends its lines with
    // a bare line feed.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Scale: \t40\nCut\n2.5\n\nFile: a.ewd\n"));
}

QTEST_MAIN(TestGridExport)
#include "tst_GridExport.moc"
