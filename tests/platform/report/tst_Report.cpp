/*
 * Takes reports from dataset to output: a small dataset is filled, bands are laid out on a page,
 * prepare() turns both into a PreparedReport, and the exporters, the preview and the printer work
 * from that result. A prepared report holds two views of the same run: pages with placed items,
 * read here through texts(), and a stream of rows that does not repeat headers for each page.
 * Exports are read back from a temporary folder, some through command-line tools, and those tests
 * are skipped where the tool is not installed. Dialogs are answered by handlers that must be set
 * up before the action that opens them.
 */
#include "platform/core/Dataset.h"
#include "platform/report/PrinterPage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/WhenModal.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPainter>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace gv::report;

namespace {

// Rows of (group, amount): amounts 1..n, groups of three.
void fill(gv::Dataset& ds, int n)
{
    // The fields are added on the first call only, so the same dataset can be filled again; the
    // rows are cleared below each time. With n = 0 it is left open and empty.
    if (ds.fieldCount() == 0) {
        ds.addStringField("Name", 10);
        ds.addIntegerField("Group");
        ds.addFloatField("Amount").setDisplayFormat("#,##0.00");
    }
    ds.open();
    ds.emptyTable();
    for (int i = 1; i <= n; ++i) {
        ds.append();
        ds.fieldByName("Name").setAsString(std::string("R").append(std::to_string(i)));
        // Integer division makes the groups: rows 1 to 3 give 0, rows 4 to 6 give 1, row 7 gives
        // 2.
        ds.fieldByName("Group").setAsInteger((i - 1) / 3);
        // The amounts have both thousands and a fraction, so the mask shows in the text: row 1
        // prints as 1,000.50.
        ds.fieldByName("Amount").setAsFloat(i * 1000.5);
        ds.post();
    }
}

// A report of header, detail, summary with a total and a footer with the page.
void build(Report& r, gv::Dataset& ds)
{
    r.title = QStringLiteral("Test Report");
    r.page.setPaper(QPageSize::A5, false);
    // The report gets the dataset by address and reads it later, in prepare(), so the dataset must
    // still be alive then.
    r.setDataset(&ds);
    r.addBand(BandKind::PageHeader, 10).addLabel(QStringLiteral("Heading"), {0, 0, 60, 5});
    Band& d = r.addBand(BandKind::Detail, 5);
    d.addData("Name", {0, 0, 30, 5});
    d.addData("Amount", {40, 0, 40, 5}, Align::Right);
    Band& s = r.addBand(BandKind::Summary, 6);
    s.addLabel(QStringLiteral("Total"), {0, 0, 30, 5});
    s.addSum("Amount", {40, 0, 40, 5});
    r.addBand(BandKind::PageFooter, 6).addPageNumber(QStringLiteral("Page: "), {0, 0, 40, 5});
}

// Gives the texts of one page in the order they were placed, leaving out items of other kinds. The
// page index counts from 0 and must be below the number of pages, as it is not checked.
QStringList texts(const PreparedReport& p, int page)
{
    QStringList out;
    for (const Primitive& item : p.pages[static_cast<std::size_t>(page)].items)
        if (item.kind == Primitive::Kind::Text)
            out << item.text;
    return out;
}

// A file that can't be opened gives an empty string, so a comparison with expected text fails
// instead of stopping the run.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs act on the first widget of type T shown, once the events waiting
// after its showing have been handled.
template <class T>
class OnShown : public QObject {
public:
    // A filter on the application sees the events of its widgets, so it also finds a dialog made
    // inside a constructor, to which the test has no pointer.
    explicit OnShown(std::function<void(T*)> act) : act_(std::move(act)) { qApp->installEventFilter(this); }
    ~OnShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && act_)
            if (auto* w = qobject_cast<T*>(o)) {
                // The action waits for the event loop, as the widget is still in the middle of
                // being shown. With w as the context the call is dropped if w is destroyed first.
                QTimer::singleShot(0, w, [w, act = std::move(act_)] { act(w); });
                // A function that was moved from is in an unspecified state, so it is cleared
                // here. The test of act_ above then fails for later widgets, and the action runs
                // once at most.
                act_ = nullptr;
            }
        // False passes the event on, so the widget is shown as usual.
        return false;
    }

private:
    std::function<void(T*)> act_;
};

} // namespace

class tst_Report : public QObject {
    Q_OBJECT
private slots:
    void pagesBreakAndCarryHeaderAndFooter()
    {
        gv::Dataset ds;
        fill(ds, 60);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        // A5: 210 mm less margins (20), header (10) and footer (6) leaves 174 mm: 34 rows a page.
        QCOMPARE(p.pages.size(), std::size_t(2));
        // The index starts at 0 but the printed number at 1.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(texts(p, i).contains(QStringLiteral("Heading")));
            QVERIFY(texts(p, i).contains(QStringLiteral("Page: %1").arg(i + 1)));
        }
        // 174 / 5 is 34.8, and a row is not split, so 34 fit. The other 26 go to the second page,
        // where they leave room for the summary.
        QCOMPARE(texts(p, 0).filter(QRegularExpression(QStringLiteral("^R\\d+$"))).size(), 34);
        // 1000.5 * (1 + ... + 60) by the field's mask.
        QVERIFY(texts(p, 1).contains(QStringLiteral("1,830,915.00")));
        // The row stream holds each detail once and the header and footer once.
        int details = 0, headers = 0, footers = 0;
        // The kind comparison adds 1 or 0. Although two pages each print the header and footer,
        // the stream counts them once.
        for (const Row& row : p.rows) {
            details += row.kind == RowKind::Detail;
            headers += row.kind == RowKind::Header;
            footers += row.kind == RowKind::Footer;
        }
        QCOMPARE(details, 60);
        QCOMPARE(headers, 1);
        QCOMPARE(footers, 1);
    }

    void emptyDatasetPrintsWhenAsked()
    {
        gv::Dataset ds;
        fill(ds, 0);
        Report r;
        build(r, ds);
        PreparedReport p = r.prepare();
        QCOMPARE(p.pages.size(), std::size_t(1));
        QVERIFY(texts(p, 0).contains(QStringLiteral("Heading")));
        // The summary still prints without rows, and its sum is zero in the field's mask.
        QVERIFY(texts(p, 0).contains(QStringLiteral("0.00")));
        r.printIfEmpty = false;
        // With the flag off an empty dataset gives no pages at all, not one blank page.
        QVERIFY(r.prepare().pages.empty());
    }

    void hooksRunEachTimeAndSumsRestart()
    {
        gv::Dataset ds;
        fill(ds, 7);
        Report r;
        build(r, ds);
        int runs = 0;
        // The hook belongs to the preparation as a whole, not to a page or row: two calls of
        // prepare() make two runs.
        r.beforePrint = [&](Report&) { ++runs; };
        Band& g = r.addBand(BandKind::GroupHeader, 5);
        // A change in this field's value ends one group and begins the next, so the rows must
        // already come in group order, as fill() makes them.
        g.groupField = "Group";
        g.addData("Group", {0, 0, 20, 5});
        r.addBand(BandKind::GroupFooter, 5).addSum("Amount", {40, 0, 40, 5});
        const PreparedReport first = r.prepare();
        const PreparedReport second = r.prepare();
        QCOMPARE(runs, 2);
        // Groups 0..2 of rows 1-3, 4-6, 7; each footer sums its own group.
        const QStringList t = texts(second, 0);
        // The sums are 1000.5 times 1 + 2 + 3 = 6, then 4 + 5 + 6 = 15, then 7. A total carried
        // over from the first run would give 12,006.00 for the first group instead.
        QVERIFY(t.contains(QStringLiteral("6,003.00")));
        QVERIFY(t.contains(QStringLiteral("15,007.50")));
        QVERIFY(t.contains(QStringLiteral("7,003.50")));
        QCOMPARE(texts(first, 0), t);
        // The dataset is left where it was.
        QVERIFY(!ds.eof());
    }

    void disabledAndEmptyBandsPrintNothing()
    {
        gv::Dataset ds;
        fill(ds, 2);
        Report r;
        build(r, ds);
        // band() answers a pointer, and it is followed unchecked because build() has added a
        // summary.
        Band& s = *r.band(BandKind::Summary);
        Band& child = s.addChild(5);
        child.addLabel(QStringLiteral("Child"), {0, 0, 30, 5});
        // Switching off a band takes its child bands with it.
        s.enabled = false;
        QVERIFY(!texts(r.prepare(), 0).contains(QStringLiteral("Child")));
        s.enabled = true;
        // A height of zero drops the band's own items only; the child below it still prints.
        s.height = 0;
        const QStringList t = texts(r.prepare(), 0);
        QVERIFY(t.contains(QStringLiteral("Child")));
        QVERIFY(!t.contains(QStringLiteral("Total")));
    }

    void csvUsesTheSeparatorAndQuotes()
    {
        gv::Dataset ds;
        fill(ds, 2);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.csv"));
        writeCsv(p, file, QLatin1Char(','));
        // The amount contains the separator, so it is quoted. With the tab in the second export it
        // needs no quotes. Lines end in CR LF in both.
        QVERIFY(readAll(file).contains(QStringLiteral("R1,\"1,000.50\"\r\n")));
        writeCsv(p, file, QLatin1Char('\t'));
        QVERIFY(readAll(file).contains(QStringLiteral("R1\t1,000.50\r\n")));
    }

    void exportsWithoutHeadersCarryDetailRowsOnly()
    {
        gv::Dataset ds;
        fill(ds, 3);
        Report r;
        build(r, ds);
        r.exportHeaders = false;
        // True asks for a preparation meant for export. The file is compared as a whole, so a
        // heading, total or page number in it would fail the test.
        const PreparedReport p = r.prepare(true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.csv"));
        writeCsv(p, file, QLatin1Char(';'));
        QCOMPARE(readAll(file), QStringLiteral("R1;1,000.50\r\nR2;2,001.00\r\nR3;3,001.50\r\n"));
        // The pages keep everything.
        QVERIFY(texts(p, 0).contains(QStringLiteral("Heading")));
    }

    // A report whose summary is all it reports (no detail band) keeps it
    // in an export without headers; the text and rich text exports leave
    // the title out with the other headers.
    void exportsWithoutHeadersKeepASummaryThatIsTheBody()
    {
        gv::Dataset ds;
        fill(ds, 3);
        Report r;
        r.title = QStringLiteral("Totals");
        r.setDataset(&ds);
        r.addBand(BandKind::PageHeader, 10).addLabel(QStringLiteral("Heading"), {0, 0, 60, 5});
        Band& s = r.addBand(BandKind::Summary, 6);
        s.addLabel(QStringLiteral("Total"), {0, 0, 30, 5});
        s.addSum("Amount", {40, 0, 40, 5});
        r.exportHeaders = false;
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("r.csv")), txt = dir.filePath(QStringLiteral("r.txt"));
        // Both ways of preparing must keep the summary, since the choice of rows depends on the
        // bands and exportHeaders, not on this argument.
        for (const bool forExport : {false, true}) {
            const PreparedReport p = r.prepare(forExport);
            writeCsv(p, csv, QLatin1Char(';'));
            QCOMPARE(readAll(csv), QStringLiteral("Total;6,003.00\r\n"));
            writeText(p, txt);
            QCOMPARE(readAll(txt), QStringLiteral("Total  6,003.00\r\n"));
        }
        // With a detail band the summary is a header like the others.
        gv::Dataset rows;
        fill(rows, 1);
        Report detail;
        build(detail, rows);
        detail.exportHeaders = false;
        // Now a detail band carries the body, so the total, the heading and the title are all left
        // out and one line remains, its columns two spaces apart.
        writeText(detail.prepare(), txt);
        QCOMPARE(readAll(txt), QStringLiteral("R1  1,000.50\r\n"));
        writeRtf(detail.prepare(), dir.filePath(QStringLiteral("r.rtf")));
        QVERIFY(!readAll(dir.filePath(QStringLiteral("r.rtf"))).contains(QStringLiteral("Test Report")));
    }

    // The HTML page shows a band's pictures where they print, between the
    // rows above and below them, as PNG images in the page itself.
    void htmlShowsThePictures()
    {
        Report r;
        r.title = QStringLiteral("Picture");
        gv::Dataset one;
        one.addIntegerField("N");
        one.open();
        // One row makes the detail band, and with it the picture, print once.
        one.append();
        one.fieldByName("N").setAsInteger(1);
        one.post();
        r.setDataset(&one);
        Band& d = r.addBand(BandKind::Detail, 80);
        d.addLabel(QStringLiteral("Above"), {0, 0, 40, 5});
        // The picture is not stored as an image: this function draws it into whatever target
        // rectangle it is given. It fills 10 to 50 mm of the band, between the labels at 0 and 60.
        d.addImage({0, 10, 50, 40}, [](QPainter& p, const QRectF& target) { p.fillRect(target, QColor(0, 0, 255)); });
        d.addLabel(QStringLiteral("Below"), {0, 60, 40, 5});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.html"));
        writeHtml(r.prepare(true), file);
        const QString html = readAll(file);
        // The group captures the encoded image data so that it can be decoded below. The style
        // must hold the size in the layout, 50 by 40 mm, whatever the pixel count.
        const QRegularExpression img(QStringLiteral("<img src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"[^>]*"
                                                    "style=\"width:50.0mm;height:40.0mm\">"));
        const QRegularExpressionMatch m = img.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html.left(400)));
        QVERIFY(html.indexOf(QStringLiteral("Above")) < m.capturedStart());
        QVERIFY(html.indexOf(QStringLiteral("Below")) > m.capturedEnd());
        QImage picture;
        // The pixel size follows from the millimetres: 50 / 25.4 * 150 is 295.3 and 40 / 25.4 *
        // 150 is 236.2, both rounded to whole pixels.
        QVERIFY(picture.loadFromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG"));
        // 150 pixels to the inch, filled as the report prints it.
        QCOMPARE(picture.size(), QSize(295, 236));
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 0, 255));
    }

    void spreadsheetCellsAreNumbers()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        gv::Dataset ds;
        fill(ds, 2);
        Report r;
        build(r, ds);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.xlsx"));
        writeXlsx(r.prepare(), file);
        QProcess unzip;
        // The -p option writes the named entry to standard output, so nothing is unpacked to disk.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        // Row 2 (the first detail): a shared string, then the number itself.
        QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\"[^>]*><v>1000.5</v></c>"))),
                 qPrintable(sheet));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" t=\"s\">"))));
        QProcess styles;
        styles.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/styles.xml")});
        QVERIFY(styles.waitForFinished());
        // The cell holds the plain number, so the field's mask has to travel in the style sheet
        // for the amount to look as it does in print.
        QVERIFY(QString::fromUtf8(styles.readAllStandardOutput()).contains(QStringLiteral("#,##0.00")));
    }

    void pdfHoldsTheText()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        gv::Dataset ds;
        fill(ds, 40);
        Report r;
        build(r, ds);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.pdf"));
        writePdf(r.prepare(), file);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // 40 rows are more than the 34 of the first page, so there is a second. The total below is
        // 1000.5 times 1 + ... + 40 = 820.
        QVERIFY(text.contains(QStringLiteral("Page: 2")));
        QVERIFY(text.contains(QStringLiteral("820,410.00")));
        // No partial file may remain beside the finished one.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    }

    void unwritableFileIsReportedAndLeavesNothing()
    {
        gv::Dataset ds;
        fill(ds, 1);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        QTemporaryDir dir;
        // The folder "missing" is not created, so none of these files can be opened for writing,
        // whichever exporter runs.
        for (const char* name : {"missing/r.pdf", "missing/r.xlsx", "missing/r.csv", "missing/r.html"}) {
            const QString file = dir.filePath(QString::fromLatin1(name));
            ExportFormat f{};
            // The ending of the name picks the format and fills f; an unknown ending, such as .doc
            // below, answers false.
            QVERIFY(formatOfFileName(file, f));
            QVERIFY_THROWS_EXCEPTION(ExportError, exportReport(p, f, file, QLatin1Char(',')));
            QVERIFY(!QFile::exists(file));
        }
        ExportFormat f{};
        QVERIFY(!formatOfFileName(QStringLiteral("r.doc"), f));
    }

    // The printer gives pixels and the page wants millimetres: 850 pixels at 100 dpi are 8.5
    // inches or 215.9 mm, and an offset of 50 pixels is half an inch or 12.7 mm, which raises the
    // margins above the 10 mm of the first rows.
    void pageFitsThePrinter_data()
    {
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("right");
        // Pixels at 100 dpi: Letter portrait and landscape, tabloid-extra, a wide offset.
        QTest::newRow("portrait") << 850.0 << 1100.0 << 0.0 << 215.9 << 279.4 << 10.0 << 10.0;
        QTest::newRow("landscape") << 1100.0 << 850.0 << 0.0 << 279.4 << 215.9 << 10.0 << 10.0;
        QTest::newRow("over 17 in") << 1200.0 << 1800.0 << 0.0 << 304.8 << 457.2 << 25.4 << 31.8;
        QTest::newRow("offsets") << 850.0 << 1100.0 << 50.0 << 215.9 << 279.4 << 12.7 << 12.7;
    }
    void pageFitsThePrinter()
    {
        QFETCH(double, across);
        QFETCH(double, down);
        QFETCH(double, offset);
        PrinterPage printer;
        printer.dpiX = printer.dpiY = 100;
        printer.physicalWidth = across;
        printer.physicalHeight = down;
        printer.offsetX = printer.offsetY = offset;
        PageSettings page;
        fitPageToPrinter(page, printer);
        // QTEST compares the value with the column of that name in the current data row, so these
        // columns need no QFETCH.
        QTEST(page.width, "width");
        QTEST(page.length, "length");
        QTEST(page.topMargin, "top");
        QTEST(page.rightMargin, "right");
        // The left margin has no column of its own, as it equals the top one in each row here.
        QCOMPARE(page.leftMargin, page.topMargin);
    }

    void previewShowsPagesAndSaves()
    {
        gv::Dataset ds;
        fill(ds, 70);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        ReportPreview preview(p, {ExportFormat::Pdf, ExportFormat::Csv}, QLatin1Char('\t'));
        QCOMPARE(preview.pageCount(), static_cast<int>(p.pages.size()));
        QTemporaryDir dir;
        // The format comes from the file name, and the separator is the one given to the preview.
        // It is a tab, so the amount stands unquoted below.
        QVERIFY(preview.saveTo(dir.filePath(QStringLiteral("r.csv"))));
        QVERIFY(readAll(dir.filePath(QStringLiteral("r.csv"))).contains(QStringLiteral("R70\t70,035.00")));
        // A picture of the preview for scripts/report-preview-shot.sh.
        const QString shots = qEnvironmentVariable("GRAVELON_SHOT_DIR");
        if (!shots.isEmpty()) {
            preview.resize(900, 650);
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            QTest::qWait(200);
            preview.grab().save(shots + QStringLiteral("/report-preview.png"));
        }
    }

    void aLongPreviewShowsItsProgressAndCanBeStopped_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("drawn to the end") << false;
        QTest::newRow("stopped") << true;
    }
    void aLongPreviewShowsItsProgressAndCanBeStopped()
    {
        QFETCH(bool, stop);
        gv::Dataset ds;
        // At 34 rows a page this makes 45 pages, the last with four rows.
        fill(ds, 1500);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        const int pages = static_cast<int>(p.pages.size());
        // Below this count no progress dialog is to be expected, and the handler below would have
        // nothing to act on.
        QVERIFY(pages >= ReportPreview::kPagesShownWithProgress);
        int maximum = 0;
        QString label;
        // Acts once the progress is up, at the preview's next step: the
        // dialog keeps the window answering between its pages.
        OnShown<QProgressDialog> shown([&](QProgressDialog* d) {
            maximum = d->maximum();
            label = d->labelText();
            if (!stop)
                return;
            // The button is found by its text among the dialog's children and clicked as a user
            // would, which runs the dialog's own cancel path.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Cancel"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        // The pages are drawn inside this constructor, so the watcher above must already be in
        // place. When the constructor returns, the dialog has come and gone and the captured
        // values can be checked.
        ReportPreview preview(p, {ExportFormat::Pdf}, QLatin1Char('\t'));
        QCOMPARE(maximum, pages);
        QVERIFY2(label.startsWith(QStringLiteral("Drawing page ")), qPrintable(label));
        if (stop) {
            // Stopping keeps the pages drawn so far and leaves the preview usable; the label tells
            // how many there are.
            QVERIFY(preview.pageCount() >= 1);
            QVERIFY(preview.pageCount() < pages);
            QVERIFY2(preview.pageLabelText().contains(QStringLiteral("preview stopped after %1 of %2 pages")
                                                          .arg(preview.pageCount())
                                                          .arg(pages)),
                     qPrintable(preview.pageLabelText()));
        } else {
            QCOMPARE(preview.pageCount(), pages);
            QVERIFY(!preview.pageLabelText().contains(QStringLiteral("stopped")));
        }
    }

    // Print to a file (the PDF printer of the print dialog) writes the file
    // whole, or tells why and writes nothing: never an empty or cut file
    // taken for printed.
    void printToAFileWritesItWholeOrSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("a file in a folder") << QStringLiteral("r.pdf") << true;
        // This Linux device can be opened, but each write to it fails as if the disk were full, so
        // the failure comes late, during writing.
        QTest::newRow("a device that takes nothing") << QStringLiteral("/dev/full") << false;
        QTest::newRow("a file where the folder would be") << QStringLiteral("plain/r.pdf") << false;
    }
    void printToAFileWritesItWholeOrSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        gv::Dataset ds;
        fill(ds, 70);
        Report r;
        build(r, ds);
        const PreparedReport p = r.prepare();
        QTemporaryDir dir;
        // A regular file takes the name that the last case uses as a folder, so no path below it
        // can exist. It also counts in the file total at the end.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The device path is used as it stands; the other names are placed in the temporary
        // folder.
        const QString file = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
        // The printer chosen in Print Setup prints to the file.
        QPrinter chosen(QPrinter::HighResolution);
        chosen.setOutputFormat(QPrinter::PdfFormat);
        chosen.setOutputFileName(file);
        // Must come before the click on Print, so that the dialog starts from this printer and
        // accepting it unchanged prints to the file.
        setCurrentPrinter(chosen);

        ReportPreview preview(p, {ExportFormat::Pdf}, QLatin1Char('\t'));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QWidget* print = nullptr;
        auto* bar = preview.findChild<QToolBar*>();
        QVERIFY(bar);
        // The action is looked up by its text, and its button is kept so that a real mouse click
        // can be sent to it.
        for (QAction* a : bar->actions())
            if (a->text() == QLatin1String("Print..."))
                print = bar->widgetForAction(a);
        QVERIFY(print);
        QString told;
        bool asked = false;
        // Registered before the click, because the click may not return until the modal dialog is
        // closed.
        whenModal<QPrintDialog>([&](QPrintDialog* d) {
            asked = true;
            d->accept();
        });
        // The message box is awaited only where printing must fail. Its text is copied before
        // accept(), as the box may not live on after it closes.
        if (!written)
            whenModal<QMessageBox>([&](QMessageBox* box) {
                told = box->text();
                box->accept();
            });
        QTest::mouseClick(print, Qt::LeftButton);
        QVERIFY(asked);
        if (written) {
            // A PDF file begins with these characters, so an empty file would not pass.
            QVERIFY(readAll(file).startsWith(QStringLiteral("%PDF")));
        } else {
            // The message may come after the click has returned, so this keeps the event loop
            // running until the text is there or the time is up.
            QTRY_VERIFY(!told.isEmpty());
            QVERIFY2(told.contains(file), qPrintable(told));
        }
        // The folder holds "plain" and, on success, the PDF. A failed print leaves just "plain",
        // with no partial file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), written ? 2 : 1);
    }
};

QTEST_MAIN(tst_Report)
#include "tst_Report.moc"
