/*
 * Exports one small sample table through writeTable in every file format and reads the result back
 * with outside tools (unzip, sqlite3, pdftotext) or by its bytes. The tests start from sample(),
 * change it where a case needs other texts or more rows, write into their own temporary folder and
 * compare what comes back with the constants below. run() starts the tools, while xmlLines() and
 * fileLines() turn documents into plain lines, so one comparison serves several formats. Failure
 * tests expect an ExportError and then check which files the folder still holds. The last test
 * fills no file; it checks the table that tableOf builds from a dataset.
 */
#include "platform/core/Dataset.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TableExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "support/TempFolder.h"

#include <sys/stat.h>

using namespace gv::report;

namespace {

// Lines with what tends to go wrong: tabs, leading and doubled spaces,
// markup characters, a semicolon, a quote and a non-ASCII unit.
const QStringList kHeader{QStringLiteral("Owner\tSmith & \"Sons\"; <Ltd>"), QString(), QStringLiteral("Scale: \t40"),
                          QStringLiteral("Square Size: \t25"), QString()};
// The "Lower proposed elevations" line has four tabs and so five cells, two of them empty. It is
// the widest line of the sample, and the column count expected in the DIF test follows from it.
const QStringList kFooter{QString(), QStringLiteral(" \tSubsoil"), QStringLiteral(" \tm\u00B3\tLm\u00B3"),
                          QStringLiteral("Cut:\t1234.5\t1400.0"),
                          QStringLiteral("   Lower proposed elevations by \t\t\t0.12\tft"), QStringLiteral("File: /tmp/a b.ewd")};

// Gives a fresh table on each call, so a test may change its copy freely. The counts matter
// elsewhere: 5 header lines, 3 columns, 3 records and 6 footer lines are built into the expected
// sizes and row numbers of the format tests.
ExportTable sample()
{
    ExportTable t;
    t.title = QStringLiteral("Grid Data");
    t.header = kHeader;
    t.footer = kFooter;
    // Field names and captions differ for the number columns, which shows which of the two a
    // format uses: the SQL query asks for Cut, the shared strings of the workbook hold "Cut (CY)".
    t.columns = {{QStringLiteral("Location"), QStringLiteral("Location"), false, 0},
                 {QStringLiteral("Cut"), QStringLiteral("Cut (CY)"), true, 2},
                 {QStringLiteral("Fill"), QStringLiteral("Fill (CY)"), true, 2}};
    // A number cell carries its display text beside the value. For 12.125 the text is "12.13", so
    // a test can tell whether a format stored the value or the rounded text.
    auto num = [](double v, const char* text) { return Cell{QString::fromLatin1(text), v, "#,##0.00"}; };
    t.rows = {{Cell{QStringLiteral("R1C1"), {}, {}}, num(1234.5, "1,234.50"), num(0, "0.00")},
              {Cell{QStringLiteral("R1C2"), {}, {}}, num(0.25, "0.25"), num(-3, "-3.00")},
              {Cell{QStringLiteral("R2;C1"), {}, {}}, num(7, "7.00"), num(12.125, "12.13")}};
    return t;
}

// Returns standard output followed by standard error, so a tool's complaint ends up in the
// compared text and makes the comparison fail with a readable message. A program that cannot start
// gives a marker text for the same reason. The exit code is not part of the result.
QString run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return QStringLiteral("<cannot start %1>").arg(program);
    p.write(input);
    // Closing the channel gives the program its end of input; without it sqlite3, reading its
    // script from standard input, would go on waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// With -p, unzip writes only the member's content to standard output, with no file names or
// progress lines mixed in.
QString unzipped(const QString& file, const QString& member) { return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member}); }

// Splits at CR LF only, so a lone LF stays inside its line and shows up as a difference. A file
// that cannot be opened gives an empty list.
QStringList fileLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // The closing CR LF leaves one empty piece after the split. Only that one goes: "a\r\n\r\n"
    // still gives "a" and an empty line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Paragraphs (or table rows) of an office document: each element named
// `block` gives one line; tabs and kept spaces as the text they stand for.
// Spreadsheet rows join their cells with tabs.
QStringList xmlLines(const QString& xml, const QString& block, const QString& cell = {})
{
    // Names are compared with their prefix as written in the document, so a writer that chose
    // another prefix than "text" or "w" would give no lines here.
    static const QStringList textElements{QStringLiteral("text:p"), QStringLiteral("w:t"), QStringLiteral("line"),
                                          QStringLiteral("t")};
    QStringList out;
    QXmlStreamReader r(xml);
    QString line;
    int cells = 0;
    // Counts nesting rather than holding a flag, so text in elements inside a paragraph, such as a
    // page number field, is still collected, while indentation between elements is not.
    int inText = 0;
    while (!r.atEnd()) {
        r.readNext();
        const QString name = r.qualifiedName().toString();
        if (r.isStartElement()) {
            if (textElements.contains(name))
                ++inText;
            if (name == block) {
                line.clear();
                cells = 0;
            } else if (!cell.isEmpty() && name == cell) {
                // The tab goes before the second and later cells, so a row of n cells gets n - 1
                // tabs, just as the source line had.
                if (cells++ > 0)
                    line += QLatin1Char('\t');
            } else if (name == QLatin1String("text:tab") || name == QLatin1String("w:tab")) {
                line += QLatin1Char('\t');
            } else if (name == QLatin1String("text:s")) {
                // Each such element counts as one space; a repeat count in an attribute is not
                // read.
                line += QLatin1Char(' ');
            }
        } else if (r.isCharacters() && inText > 0) {
            line += r.text();
        } else if (r.isEndElement()) {
            if (textElements.contains(name))
                --inText;
            // A blank line loses its spaces only when it has at most one cell. With two or more
            // cells the tabs are kept, since they show that the row has empty cells.
            if (name == block) // an empty line is one empty cell
                out << (line.trimmed().isEmpty() && cells <= 1 ? QString() : line);
        }
    }
    // A parse error ends the loop, so it is added as a last line and appears in the failure
    // message along with the lines read so far.
    if (r.hasError())
        out << QStringLiteral("<XML error: %1>").arg(r.errorString());
    return out;
}

// The needles must stand next to each other, not merely in the right order. A haystack shorter
// than the needles gives false without a single comparison, and an empty list of needles is found
// in any haystack.
bool containsInOrder(const QStringList& haystack, const QStringList& needles)
{
    for (qsizetype at = 0; at + needles.size() <= haystack.size(); ++at)
        if (haystack.mid(at, needles.size()) == needles)
            return true;
    return false;
}

// Keeps the number of lines and only swaps each tab for the separator: with a comma, the cells "by
// ", "", "", "0.12" and "ft" become "by ,,,0.12,ft". With a tab as separator the lines come back
// unchanged.
QStringList split(const QStringList& lines, QChar sep)
{
    QStringList out;
    for (const QString& l : lines)
        out << QString(l).replace(QLatin1Char('\t'), sep);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name, which then runs once per row.
class TestTableExport : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void spreadsheetNumbers();
    void databases();
    void dataFormats();
    void pdf();
    void unwritableTarget_data();
    void unwritableTarget();
    void outputPolicy_data();
    void outputPolicy();
    void injectedTexts();
    void formulaAfterBlanks_data();
    void formulaAfterBlanks();
    void longSpreadsheetText();
    void datasetTable();
};

// Every format that places the lines keeps them exactly, in order, around
// the records.
void TestTableExport::lines_data()
{
    // The empty columns choose how lines() reads the file: a member means a zip archive, a block
    // without a member means a bare XML file, and neither means plain text lines.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("cell");
    QTest::newRow("ods") << int(TableFormat::Ods) << "content.xml" << "table:table-row" << "table:table-cell";
    QTest::newRow("odt") << int(TableFormat::Odt) << "content.xml" << "text:p" << "";
    QTest::newRow("docx") << int(TableFormat::Docx) << "word/document.xml" << "w:p" << "";
    QTest::newRow("word") << int(TableFormat::Word) << "word/document.xml" << "w:p" << "";
    QTest::newRow("xml") << int(TableFormat::Xml) << "" << "line" << "";
    QTest::newRow("txt") << int(TableFormat::Txt) << "" << "" << "";
    QTest::newRow("csv") << int(TableFormat::Csv) << "" << "" << "";
}

void TestTableExport::lines()
{
    QFETCH(int, format);
    QFETCH(QString, member);
    QFETCH(QString, block);
    QFETCH(QString, cell);
    QTemporaryDir dir;
    const auto f = static_cast<TableFormat>(format);
    const QString file = dir.filePath(QStringLiteral("grid.") + suffixOf(f));
    writeTable(sample(), f, file, {});
    QStringList lines;
    // All three ways end in a list of lines with tabs between cells, apart from CSV, so the checks
    // that follow need not know the format.
    if (!member.isEmpty()) {
        lines = xmlLines(unzipped(file, member), block, cell);
    } else if (!block.isEmpty()) {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        lines = xmlLines(QString::fromUtf8(in.readAll()), block);
    } else {
        lines = fileLines(file);
    }
    const QChar sep = f == TableFormat::Csv ? QLatin1Char(',') : QLatin1Char('\t');
    QStringList header = split(kHeader, sep);
    if (f == TableFormat::Csv) // a field with a quote is quoted
        header[0] = QStringLiteral("Owner,\"Smith & \"\"Sons\"\"; <Ltd>\"");
    QVERIFY2(containsInOrder(lines, header), qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(containsInOrder(lines, split(kFooter, sep)), qPrintable(lines.join(QLatin1Char('|'))));
    // Plain text has nothing around the lines, so here the header must open the file and the
    // footer must close it, while the other formats are only searched for both blocks.
    if (f == TableFormat::Txt || f == TableFormat::Csv) {
        QCOMPARE(lines.mid(0, header.size()), header);
        QCOMPARE(lines.mid(lines.size() - kFooter.size()), split(kFooter, sep));
        // The semicolon in "R2;C1" needs no quotes in CSV because the separator is a comma. In the
        // text format the cells are padded with spaces into columns.
        QVERIFY(lines.contains(f == TableFormat::Csv ? QStringLiteral("R2;C1,7.00,12.13")
                                                     : QStringLiteral("R2;C1         7.00      12.13")));
    }
    if (!member.isEmpty()) { // an office program knows the file by its first member
        // With -Z1, unzip lists the bare member names one per line in archive order, so the start
        // of the list is the first member.
        const QString list = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
        QVERIFY2(list.startsWith(f == TableFormat::Ods || f == TableFormat::Odt ? QStringLiteral("mimetype\n")
                                                                                : QStringLiteral("[Content_Types].xml\n")),
                 qPrintable(list));
    }
}

// Spreadsheets hold numbers as numbers, on the named sheet, with the page footer.
void TestTableExport::spreadsheetNumbers()
{
    QTemporaryDir dir;
    const QString ods = dir.filePath(QStringLiteral("g.ods"));
    writeTable(sample(), TableFormat::Ods, ods, {});
    const QString content = unzipped(ods, QStringLiteral("content.xml"));
    QVERIFY(content.contains(QStringLiteral("table:name=\"Sheet 1\"")));
    // The attribute holds the plain value for calculating and the paragraph holds the formatted
    // text; both must be present.
    QVERIFY(content.contains(QStringLiteral("office:value-type=\"float\" office:value=\"1234.5\"><text:p>1,234.50</text:p>")));
    QVERIFY(content.contains(QStringLiteral("office:value=\"-3\"")));
    const QString styles = unzipped(ods, QStringLiteral("styles.xml"));
    // Comparing with a list of one line also proves that the styles hold no other paragraph.
    QCOMPARE(xmlLines(styles, QStringLiteral("text:p")), QStringList{QStringLiteral("Page 1 of 1")});

    const QString xlsx = dir.filePath(QStringLiteral("g.xlsx"));
    writeTable(sample(), TableFormat::Xls, xlsx, {});
    QVERIFY(unzipped(xlsx, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Sheet 1\"")));
    const QString sheet = unzipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.contains(QStringLiteral("<v>1234.5</v>")));
    QVERIFY(sheet.contains(QStringLiteral("<v>12.125</v>")));
    // In a page footer &C centres the text, &P is the page number and &N the page count; the
    // ampersands are escaped once more because the sheet is XML.
    QVERIFY(sheet.contains(QStringLiteral("&amp;CPage &amp;P of &amp;N")));
    const QStringList strings = xmlLines(unzipped(xlsx, QStringLiteral("xl/sharedStrings.xml")), QStringLiteral("si"));
    // Both sides are trimmed, so this asks only whether the text is present, not whether its outer
    // spaces were kept.
    for (const QString& s : {QStringLiteral("Scale: "), QStringLiteral("Lower proposed elevations by "), QStringLiteral("Cut (CY)")})
        QVERIFY2(std::any_of(strings.begin(), strings.end(), [&](const QString& x) { return x.trimmed() == s.trimmed(); }),
                 qPrintable(s));
}

// The SQLite file and the SQL script both give the records back to sqlite3.
void TestTableExport::databases()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("g.sqlite"));
    writeTable(sample(), TableFormat::Access, db, {});
    const QString query =
        QStringLiteral("SELECT Location, printf('%.3f', Cut), printf('%.3f', Fill) FROM EXPORT_TABLE ORDER BY rowid;");
    const QString expected = QStringLiteral("R1C1|1234.500|0.000\nR1C2|0.250|-3.000\nR2;C1|7.000|12.125\n");
    QCOMPARE(run(QStringLiteral("sqlite3"), {db, query}), expected);

    const QString sql = dir.filePath(QStringLiteral("g.sql"));
    writeTable(sample(), TableFormat::Sql, sql, {});
    QFile script(sql);
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    QVERIFY(text.startsWith("-- Owner\tSmith & \"Sons\"; <Ltd>\n--\n-- Scale: \t40\n"));
    // The final line break matters: the query is appended to this script below and would otherwise
    // become part of the last comment.
    QVERIFY(text.endsWith("-- File: /tmp/a b.ewd\n"));
    QCOMPARE(run(QStringLiteral("sqlite3"), {QStringLiteral(":memory:")}, text + query.toUtf8()), expected);
}

// DBF, DIF and SYLK by their structure; RTF and HTML by their text.
void TestTableExport::dataFormats()
{
    QTemporaryDir dir;
    auto bytesOf = [&](TableFormat f) {
        const QString file = dir.filePath(QStringLiteral("g.") + suffixOf(f));
        writeTable(sample(), f, file, {});
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    const QByteArray dbf = bytesOf(TableFormat::Dbf);
    QCOMPARE(int(dbf[0]), 3);
    QCOMPARE(int(uchar(dbf[4])), 3); // records
    // Sizes are stored low byte first. The casts to uchar keep a byte of 0x80 or more from turning
    // negative and spoiling the sum.
    const int headerSize = uchar(dbf[8]) | uchar(dbf[9]) << 8;
    const int recordSize = uchar(dbf[10]) | uchar(dbf[11]) << 8;
    // A fixed part of 32 bytes, one descriptor of 32 bytes for each of the three fields and one
    // closing byte give 129.
    QCOMPARE(headerSize, 32 + 3 * 32 + 1);
    QCOMPARE(dbf.mid(32, 8), QByteArray("LOCATION"));
    // Byte 11 of a descriptor is the field type and byte 17 the number of decimals; the
    // descriptors start at offsets 32, 64 and 96.
    QCOMPARE(dbf[32 + 11], 'C');
    QCOMPARE(dbf[64 + 11], 'N');
    QCOMPARE(int(dbf[64 + 17]), 2);
    QCOMPARE(dbf.size(), headerSize + 3 * recordSize + 1);
    const QByteArray last = dbf.mid(headerSize + 2 * recordSize, recordSize);
    // Fields have a fixed width, so the padding is folded to single spaces before comparing. The
    // number is stored with the column's two decimals, hence 12.13.
    QCOMPARE(last.simplified(), QByteArray("R2;C1 7.00 12.13"));
    QCOMPARE(dbf.back(), '\x1A');

    const QString dif = QString::fromUtf8(bytesOf(TableFormat::Dif));
    // Five header lines, one line of captions, three records and six footer lines make 15 rows.
    // DIF gives this count in its head and starts each row with BOT, so both must agree.
    const int rows = int(kHeader.size() + 1 + 3 + kFooter.size());
    QVERIFY(dif.startsWith(QStringLiteral("TABLE\r\n0,1\r\n\"Grid Data\"\r\nVECTORS\r\n0,5\r\n\"\"\r\nTUPLES\r\n0,%1\r\n").arg(rows)));
    QCOMPARE(dif.count(QStringLiteral("BOT\r\n")), rows);
    QVERIFY(dif.contains(QStringLiteral("1,0\r\n\"Smith & \"\"Sons\"\"; <Ltd>\"\r\n")));
    QVERIFY(dif.contains(QStringLiteral("0,1234.5\r\nV\r\n")));
    QVERIFY(dif.endsWith(QStringLiteral("-1,0\r\nEOD\r\n")));

    const QString slk = QString::fromUtf8(bytesOf(TableFormat::Sylk));
    QVERIFY(slk.startsWith(QStringLiteral("ID;P")));
    // SYLK separates its fields with semicolons, so one inside a text is doubled, while quotes are
    // left single.
    QVERIFY(slk.contains(QStringLiteral("C;Y1;X2;K\"Smith & \"Sons\";; <Ltd>\"\r\n")));
    QVERIFY(slk.contains(QStringLiteral("C;Y3;X1;K\"Scale: \"\r\nC;Y3;X2;K\"40\"\r\n")));
    // Row 7 is the first record, after five header lines and the captions. Its format record comes
    // directly before its value.
    QVERIFY(slk.contains(QStringLiteral("F;FF2R;Y7;X2\r\nC;Y7;X2;K1234.5\r\n")));
    QVERIFY(slk.endsWith(QStringLiteral("E\r\n")));

    const QString rtf = QString::fromUtf8(bytesOf(TableFormat::Rtf));
    QVERIFY(rtf.startsWith(QStringLiteral("{\\rtf1")));
    // Every group that opens must close. Escaped braces are plain text and are taken off both
    // counts first.
    QCOMPARE(rtf.count(QLatin1Char('{')) - rtf.count(QStringLiteral("\\{")), rtf.count(QLatin1Char('}')) - rtf.count(QStringLiteral("\\}")));
    QVERIFY(rtf.contains(QStringLiteral("{\\f1 Arial;}")));
    QVERIFY(rtf.contains(QStringLiteral("\\qc{\\f1\\fs24\\b Grid Data}")));
    QVERIFY(rtf.contains(QStringLiteral("Lower proposed elevations by \\cell")));

    const QString html = QString::fromUtf8(bytesOf(TableFormat::Html));
    QVERIFY(html.contains(QStringLiteral("<tr><td>Owner</td><td>Smith &amp; &quot;Sons&quot;; &lt;Ltd&gt;</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<td class=\"n\">1,234.50</td>")));
}

void TestTableExport::pdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("g.pdf"));
    writeTable(sample(), TableFormat::Pdf, file, {});
    // The last argument "-" sends the text to standard output, and -layout keeps the pieces of a
    // table row on one line.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const QString& s : {QStringLiteral("Grid Data"), QStringLiteral("Scale:"), QStringLiteral("1,234.50"),
                             QStringLiteral("Lower proposed elevations by"), QStringLiteral("File: /tmp/a b.ewd"),
                             QStringLiteral("Page 1 of 1")})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" in ") + text));
}

// A target that cannot be written is refused with its reason and leaves
// nothing behind.
void TestTableExport::unwritableTarget_data()
{
    QTest::addColumn<int>("format");
    // Takes the formats from tableFormats(), so a format added there is covered by both this test
    // and outputPolicy without a change here.
    for (const TableFormat f : tableFormats())
        if (f != TableFormat::Clipboard)
            QTest::newRow(qPrintable(captionOf(f))) << int(f);
}

void TestTableExport::unwritableTarget()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    const auto f = static_cast<TableFormat>(format);
    const QString missing = dir.filePath(QStringLiteral("no/such/grid.") + suffixOf(f));
    try {
        writeTable(sample(), f, missing, {});
        QFAIL("a file in a missing folder was written");
    } catch (const ExportError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("does not exist")), e.what());
    }
    // An existing folder under the target's name must be refused too; here the error type is
    // enough and its message is not checked.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.x"))));
    QVERIFY_THROWS_EXCEPTION(ExportError, writeTable(sample(), f, dir.filePath(QStringLiteral("folder.x")), {}));
    // The filter leaves out folder.x itself, so an empty list means that no format left a file,
    // whole or partial.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestTableExport::outputPolicy_data()
{
    unwritableTarget_data();
}

namespace {

// A missing file and an empty one both give an empty array, so callers that need to tell them
// apart must check for content as well.
QByteArray bytesOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

// One way of writing for every format: a full disk fails and keeps the
// previous file; a FIFO, a device and a read-only file are refused
// untouched; a link is written through and stays; a user's "OUT.part" is
// never touched; nothing else is left behind.
void TestTableExport::outputPolicy()
{
    QFETCH(int, format);
    const auto f = static_cast<TableFormat>(format);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("grid.") + suffixOf(f));
    const QByteArray previous("the previous export");
    auto putPrevious = [&](const QString& file) {
        QFile p(file);
        QVERIFY(p.open(QIODevice::WriteOnly | QIODevice::Truncate));
        p.write(previous);
    };
    ExportTable big = sample();
    // The 403 records make the output of every format, zipped ones included, larger than the 2048
    // bytes allowed below; with a smaller table the write could succeed and the test would fail.
    for (int i = 0; i < 400; ++i)
        big.rows.push_back({Cell{QStringLiteral("Row %1").arg(i), {}, {}}, Cell{QStringLiteral("1.00"), 1.0 + i, "#,##0.00"},
                            Cell{QStringLiteral("2.00"), 2.0 * i, "#,##0.00"}});

    putPrevious(out);
    putPrevious(out + QStringLiteral(".part"));
    try {
        // The limit lives only inside this block, and both earlier files are written before it
        // starts, so it bears on the failing export alone.
        const FileSizeLimit limit(2048);
        writeTable(big, f, out, {});
        QFAIL("a write past the limit succeeded");
    } catch (const ExportError& e) {
        // The message must name the path the user asked for, not that of some intermediate file.
        QVERIFY2(QString::fromUtf8(e.what()).contains(out), e.what());
    }
    QCOMPARE(bytesOf(out), previous);
    QCOMPARE(bytesOf(out + QStringLiteral(".part")), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("grid.") + suffixOf(f),
                                                                   QStringLiteral("grid.") + suffixOf(f) + QStringLiteral(".part")}));

    // Written through a link, which stays.
    const QString link = dir.filePath(QStringLiteral("link.") + suffixOf(f));
    QVERIFY(QFile::link(out, link));
    writeTable(sample(), f, link, {});
    // A writer that renames a finished file over the given path would replace the link itself, so
    // the link and the content of its target are checked separately.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(bytesOf(out) != previous && !bytesOf(out).isEmpty());
    QCOMPARE(bytesOf(out + QStringLiteral(".part")), previous);

    // Refused untouched: a FIFO, a device, a read-only file.
    const QString fifo = dir.filePath(QStringLiteral("fifo.") + suffixOf(f));
    // Nothing reads from this FIFO, so an ordinary open for writing would block. The refusal
    // therefore has to come before the target is opened.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("null.") + suffixOf(f));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), device));
    const QString readOnly = dir.filePath(QStringLiteral("kept.") + suffixOf(f));
    putPrevious(readOnly);
    // The folder stays writable, so replacing the file by a rename would still work. Only a look
    // at the file's own permissions can lead to the refusal.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const auto& [target, reason] : std::vector<std::pair<QString, QString>>{
             {fifo, QStringLiteral("not a regular file")},
             {device, QStringLiteral("not a regular file")},
             {readOnly, QStringLiteral("read-only")}}) {
        try {
            writeTable(sample(), f, target, {});
            QFAIL(qPrintable(target + QStringLiteral(" was written")));
        } catch (const ExportError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
    }
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    QCOMPARE(QFileInfo(device).symLinkTarget(), QStringLiteral("/dev/null"));
    QCOMPARE(bytesOf(readOnly), previous);
    // The six are the export, the user's .part file, the link, the FIFO, the device link and the
    // read-only file. QDir::System is needed to have the FIFO and the link to the device listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 6); // nothing left over
}

void TestTableExport::formulaAfterBlanks_data()
{
    // The field is the exact bytes expected between two commas. A line break forces quotes and the
    // apostrophe goes inside them; a tab alone forces none, and a plain number after a tab gets no
    // apostrophe.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("tab then =") << QStringLiteral("\t=1+1") << QByteArray("'\t=1+1");
    QTest::newRow("CR then =") << QStringLiteral("\r=1+1") << QByteArray("\"'\r=1+1\"");
    QTest::newRow("LF then =") << QStringLiteral("\n=1+1") << QByteArray("\"'\n=1+1\"");
    QTest::newRow("blanks then @") << QStringLiteral("  @SUM(A1)") << QByteArray("'  @SUM(A1)");
    QTest::newRow("tab then a number") << QStringLiteral("\t-5") << QByteArray("\t-5");
    QTest::newRow("tab then text") << QStringLiteral("\tplain") << QByteArray("\tplain");
}

// A spreadsheet passes over blanks and line breaks before a formula: such a
// text opens with an apostrophe as well as being quoted where it must be.
void TestTableExport::formulaAfterBlanks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    ExportTable t = sample();
    t.header.clear();
    t.footer.clear();
    // The cells "a" and "b" on either side fix where the tested field begins and ends, so a stray
    // quote or apostrophe cannot go unnoticed.
    t.rows = {{Cell{QStringLiteral("a"), {}, {}}, Cell{text, {}, {}}, Cell{QStringLiteral("b"), {}, {}}}};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.csv"));
    writeTable(t, TableFormat::Csv, file, {});
    const QByteArray csv = bytesOf(file);
    // The record may follow a line of captions or open the file; both are accepted.
    QVERIFY2(csv.contains("\r\na," + field + ",b\r\n") || csv.startsWith("a," + field + ",b\r\n"), csv.constData());
}

// Texts that would run as formulas or statements, or break a record, stay
// plain text in every export.
void TestTableExport::injectedTexts()
{
    ExportTable t = sample();
    // The line breaks would end a "--" comment in the SQL script, and the rest would then run as
    // statements of its own.
    t.header = {QStringLiteral("File: /tmp/a\nDROP TABLE \"EXPORT_TABLE\";\rCREATE TABLE evil (x);")};
    t.footer = {QStringLiteral("=cmd|'/C calc'!A0")};
    // Mixes a true number (-3.00), texts that are plain numbers (+1, -12.5) and one that only
    // starts like a number (-2+3), since just the last of these needs an apostrophe.
    t.rows = {{Cell{QStringLiteral("=HYPERLINK(\"http://x\")"), {}, {}}, Cell{QStringLiteral("-3.00"), -3.0, "#,##0.00"},
               Cell{QStringLiteral("+1"), {}, {}}},
              {Cell{QStringLiteral("@SUM(A1)"), {}, {}}, Cell{QStringLiteral("-2+3"), {}, {}}, Cell{QStringLiteral("-12.5"), {}, {}}},
              {Cell{QStringLiteral("lone\rCR"), {}, {}}, Cell{QStringLiteral("nul") + QChar(0) + QStringLiteral("here") + QChar(1) + QChar(0x1b), {}, {}},
               Cell{QStringLiteral("tab\tkept"), {}, {}}}};
    QTemporaryDir dir;
    auto text = [&](TableFormat f) {
        const QString file = dir.filePath(QStringLiteral("x.") + suffixOf(f));
        writeTable(t, f, file, {});
        return bytesOf(file);
    };

    // A text a spreadsheet would run opens with an apostrophe; numbers, and
    // texts that are plain numbers, stay as they are.
    const QByteArray csv = text(TableFormat::Csv);
    // Control characters vanish from "nulhere", the lone CR is kept but quoted, and the inner tab
    // passes as it is.
    QVERIFY2(csv.contains("\r\n\"'=HYPERLINK(\"\"http://x\"\")\",-3.00,+1\r\n'@SUM(A1),'-2+3,-12.5\r\n"
                          "\"lone\rCR\",nulhere,tab\tkept\r\n'=cmd|'/C calc'!A0\r\n"),
             csv.constData());

    // Every text export is free of the controls but tab and the line breaks.
    for (const TableFormat f : {TableFormat::Csv, TableFormat::Html, TableFormat::Rtf, TableFormat::Txt, TableFormat::Sql,
                                TableFormat::Dif, TableFormat::Sylk, TableFormat::Xml}) {
        const QByteArray bytes = text(f);
        for (const char c : bytes)
            QVERIFY2(uchar(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r', qPrintable(captionOf(f)));
    }
    const QByteArray rtf = text(TableFormat::Rtf);
    QVERIFY2(rtf.contains("lone\\line CR") && !rtf.contains('\r' + QByteArray("CR")), rtf.constData());

    // The file name's line breaks stay inside the comment.
    const QByteArray sql = text(TableFormat::Sql);
    QVERIFY2(sql.startsWith("-- File: /tmp/a DROP TABLE \"EXPORT_TABLE\"; CREATE TABLE evil (x);\n"), sql.constData());
    // The one match is the script's own table; a second would mean that the header text had broken
    // out of its comment.
    QCOMPARE(sql.count("\nCREATE TABLE "), 1);
    QVERIFY(!sql.contains("\nDROP"));
    if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        // Running the script proves the same by its effect: one table exists under the expected
        // name, and its three records are still there.
        const QString tables = run(QStringLiteral("sqlite3"), {QStringLiteral(":memory:")},
                                   sql + "SELECT group_concat(name) FROM sqlite_master; SELECT count(*) FROM EXPORT_TABLE;\n");
        QCOMPARE(tables, QStringLiteral("EXPORT_TABLE\n3\n"));
    }
}

// A text longer than a spreadsheet cell holds fails with the cell's name
// instead of leaving the cell empty.
void TestTableExport::longSpreadsheetText()
{
    ExportTable t = sample();
    // 40,000 characters are well past the limit of 32,767 for one cell.
    t.rows[1][0].text = QString(40000, QLatin1Char('x'));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("g.xlsx"));
    try {
        writeTable(t, TableFormat::Xls, file, {});
        QFAIL("the long text was left out");
    } catch (const ExportError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("32,767")), e.what());
    }
    // The fault lies in the data, not in the target, yet this failure must leave no partial
    // workbook either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// A dataset gives its visible fields and records, numbers with their masks.
void TestTableExport::datasetTable()
{
    gv::Dataset ds("t");
    // The tilde in a display label marks a line break in the heading and comes out as a space in
    // the caption.
    ds.addStringField("Name", 10).setDisplayLabel("Node~Name");
    ds.addIntegerField("Hidden").setVisible(false);
    ds.addFloatField("Depth").setDisplayFormat("0.000");
    ds.open();
    for (int i = 0; i < 2; ++i) {
        ds.append();
        ds.fieldByName("Name").setAsString(i ? "B" : "A");
        // Depth is set in the second record only, so the first keeps a null to check.
        if (i)
            ds.fieldByName("Depth").setAsFloat(1.5);
        ds.post();
    }
    const ExportTable t = tableOf(ds);
    // The hidden field is passed over, so Depth, added third, is column 1.
    QCOMPARE(t.columns.size(), std::size_t(2));
    QCOMPARE(t.columns[0].caption, QStringLiteral("Node Name"));
    QVERIFY(t.columns[1].numeric);
    // The decimals are taken from the mask: "0.000" has three places, which also turns 1.5 into
    // the text "1.500".
    QCOMPARE(t.columns[1].decimals, 3);
    QCOMPARE(t.rows.size(), std::size_t(2));
    QVERIFY(!t.rows[0][1].number); // null stays empty, not 0
    QCOMPARE(*t.rows[1][1].number, 1.5);
    QCOMPARE(t.rows[1][1].text, QStringLiteral("1.500"));
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestTableExport)
#include "tst_TableExport.moc"
