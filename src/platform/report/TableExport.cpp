/*
 * Turns a dataset's visible fields into a table of captions, records and free lines above and
 * below, and writes that table in the format asked for. tableOf builds the table and writeTable
 * picks the writer. Some formats go through preparedOf to the report engine's row writers, PDF
 * goes through pagesOf, which lays out the pages, and the others are built here. Those hand their
 * finished bytes to writeFileBytes, except SQLite, which has to open its file by name. A numeric
 * cell carries both value and display text: the data formats built here store the value, the PDF
 * pages show the text.
 */
#include "TableExport.h"

#include "ReportOutput.h"

#include "platform/core/Dataset.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <set>

namespace gv::report {

namespace {

// ---------------------------------------------------------------------------
// Common pieces

// The shortest text that reads back as the same number.
QString numberText(double v)
{
    // std::to_chars ignores the locale, so the decimal sign is a point whatever the system's
    // language. It picks the shorter of plain and exponent form: 0.1 gives 0.1, but 100000 gives
    // 1e+05. The buffer is longer than a double can need in this form, so the error code is not
    // looked at.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Works for element text and for attribute values in double quotes, since the quote is escaped as
// well. Tab and line feed stay, while a carriage return goes with the other control characters, so
// a Windows line break comes out as a single line feed.
QString xmlEscaped(const QString& t)
{
    QString out;
    out.reserve(t.size());
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u == '"')
            out += QLatin1String("&quot;");
        else if (u < 0x20 && u != '\t' && u != '\n')
            continue; // not allowed in XML
        else
            out += ch;
    }
    return out;
}

// A text for a format whose records are lines: its line breaks become spaces.
QString oneLine(const QString& t)
{
    return plainText(t).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Counts the places after the first point of a display mask: "#,##0.00" gives 2, "0.0#" gives 2
// and "#,##0" gives 0. Counting ends at the first other character, so in "0.00;(0.000)" just the
// first section matters.
int decimalsOfMask(const std::string& mask)
{
    const auto dot = mask.find('.');
    if (dot == std::string::npos)
        return 0;
    int n = 0;
    for (std::size_t i = dot + 1; i < mask.size() && (mask[i] == '0' || mask[i] == '#'); ++i)
        ++n;
    return n;
}

// The page footer in pieces: texts, the page number (&P) and the page count (&N).
struct FooterPiece {
    enum Kind { Text, Page, Pages } kind;
    QString text;
};

// Collects plain characters until a code comes up, then puts out the collected text and the code
// as separate pieces. "Page &P of &N" gives "Page ", the page number, " of " and the page count.
// An ampersand before another character, or at the end, stays as text.
std::vector<FooterPiece> footerPieces(const QString& footer)
{
    std::vector<FooterPiece> out;
    QString text;
    for (qsizetype i = 0; i < footer.size(); ++i) {
        if (footer[i] == QLatin1Char('&') && i + 1 < footer.size() &&
            (footer[i + 1] == QLatin1Char('P') || footer[i + 1] == QLatin1Char('N'))) {
            // A code at the start or right after another leaves no empty text piece. exchange also
            // empties the text for the next run.
            if (!text.isEmpty())
                out.push_back({FooterPiece::Text, std::exchange(text, {})});
            out.push_back({footer[i + 1] == QLatin1Char('P') ? FooterPiece::Page : FooterPiece::Pages, {}});
            ++i;
        } else {
            text += footer[i];
        }
    }
    if (!text.isEmpty())
        out.push_back({FooterPiece::Text, text});
    return out;
}

// Rows for the report engine's tabular writers. Split: a line's cells are
// its tab-separated parts; else the whole line is one cell.
PreparedReport preparedOf(const ExportTable& t, bool splitLines, bool captionsAsDetail)
{
    // The rows come out as header lines, captions, records and footer lines. captionsAsDetail
    // decides whether the captions pass as a header row or as an ordinary one, which gridOf and
    // the text export ask for.
    PreparedReport p;
    p.title = t.title;
    auto lines = [&](const QStringList& texts, RowKind kind) {
        for (const QString& line : texts) {
            Row row{kind, {}};
            if (splitLines) {
                for (const QString& part : line.split(QLatin1Char('\t')))
                    row.cells.push_back(Cell{part, {}, {}});
                // Splitting an empty string gives one empty part, but an empty line is to be a row
                // without cells in both modes.
                if (line.isEmpty())
                    row.cells.clear();
            } else if (!line.isEmpty()) {
                row.cells.push_back(Cell{line, {}, {}});
            }
            p.rows.push_back(std::move(row));
        }
    };
    lines(t.header, RowKind::Header);
    Row captions{captionsAsDetail ? RowKind::Detail : RowKind::Header, {}};
    for (const ExportColumn& c : t.columns)
        captions.cells.push_back(Cell{c.caption, {}, {}});
    p.rows.push_back(std::move(captions));
    for (const auto& cells : t.rows)
        p.rows.push_back(Row{RowKind::Detail, cells});
    lines(t.footer, RowKind::Footer);
    return p;
}

// ---------------------------------------------------------------------------
// Zipped XML (OpenDocument, Office Open XML)

// An archive built in memory; its bytes go out as every export's do.
class ZipWriter {
public:
    ZipWriter()
    {
        zip_error_t e;
        zip_error_init(&e);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &e);
        if (source_) {
            zip_source_keep(source_); // read back after the archive closes
            zip_ = zip_open_from_source(source_, ZIP_TRUNCATE, &e);
        }
        if (!zip_) {
            const std::string reason = zip_error_strerror(&e);
            zip_error_fini(&e);
            throw ExportError("the archive cannot be made: " + reason);
        }
        zip_error_fini(&e);
    }
    // close clears zip_, so the discard drops just an archive left open by a failure, without
    // writing it. The source is freed after it, giving up the reference this class kept for
    // itself.
    ~ZipWriter()
    {
        if (zip_)
            zip_discard(zip_);
        if (source_)
            zip_source_free(source_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // zip_source_buffer does not copy the bytes it is given, so the UTF-8 form of the text is
    // stored in data_, whose elements do not move when more are added.
    void add(const char* name, const QString& text, bool stored = false)
    {
        const QByteArray& data = data_.emplace_back(text.toUtf8());
        zip_source_t* source = zip_source_buffer(zip_, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source)
            fail();
        const zip_int64_t index = zip_file_add(zip_, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source when it succeeds; after a failure it is still
            // ours to free.
            zip_source_free(source);
            fail();
        }
        if (stored && zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
            fail();
    }
    // The whole archive.
    QByteArray close()
    {
        // The archive's parts are read and compressed here, not in add. On success zip_close frees
        // the archive, so zip_ is cleared before the destructor can see it. On failure the archive
        // stays open: fail reads its error text and the destructor discards it. Call this once,
        // after the last add.
        if (zip_close(zip_) != 0)
            fail();
        zip_ = nullptr;
        QByteArray out;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(source_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(source_) != 0)
            throw ExportError(std::string("the archive cannot be read back: ") + zip_error_strerror(zip_source_error(source_)));
        out.resize(static_cast<qsizetype>(st.size));
        const zip_int64_t n = zip_source_read(source_, out.data(), st.size);
        zip_source_close(source_);
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
            throw ExportError("the archive cannot be read back");
        return out;
    }

private:
    [[noreturn]] void fail() { throw ExportError(std::string("the file cannot be written: ") + zip_strerror(zip_)); }
    zip_source_t* source_ = nullptr;
    zip_t* zip_ = nullptr;
    std::deque<QByteArray> data_; // the archive reads them when it closes
};

// Shared by the root elements of content.xml and styles.xml. The leading space matters, because
// the text is joined straight onto the element name.
const char* const kOdfNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " office:version=\"1.2\"";

// A paragraph's text: tabs and kept spaces as their elements (a run of
// spaces, or spaces at the start, would otherwise shrink to one or none).
QString odfText(const QString& line)
{
    QString out;
    // True at the start, so that a leading space is written as an element. Of two spaces between
    // "a" and "b" the first stays a plain space and the second becomes a text:s element.
    bool spaceBefore = true;
    for (const QChar ch : line) {
        if (ch == QLatin1Char('\t')) {
            out += QLatin1String("<text:tab/>");
            spaceBefore = false;
            continue;
        }
        const bool space = ch == QLatin1Char(' ');
        out += space && spaceBefore ? QStringLiteral("<text:s/>") : xmlEscaped(QString(ch));
        spaceBefore = space;
    }
    return out;
}

// masterName must be the page style that the content uses: writeOds names "Default" in its table
// style, and writeOdt passes "Standard".
QString odfStyles(const QString& masterName, const QString& pageFooter)
{
    QString footer;
    for (const FooterPiece& p : footerPieces(pageFooter)) {
        // The 1 is what the element holds until the program that opens the file puts in its own
        // number.
        if (p.kind == FooterPiece::Page)
            footer += QLatin1String("<text:page-number>1</text:page-number>");
        else if (p.kind == FooterPiece::Pages)
            footer += QLatin1String("<text:page-count>1</text:page-count>");
        else
            footer += odfText(p.text);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") + kOdfNamespaces +
           QStringLiteral("><office:automatic-styles><style:page-layout style:name=\"pm1\"/>"
                          "<style:style style:name=\"Fc\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/></style:style>"
                          "</office:automatic-styles><office:master-styles><style:master-page style:name=\"") +
           masterName +
           QStringLiteral("\" style:page-layout-name=\"pm1\"><style:footer><text:p text:style-name=\"Fc\">") + footer +
           QStringLiteral("</text:p></style:footer></style:master-page></office:master-styles></office:document-styles>\n");
}

// The root entry repeats the media type of the mimetype part. A further part added in writeOdf
// needs its own entry here.
QString odfManifest(const char* mediaType)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                          "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"") +
           QLatin1String(mediaType) +
           QStringLiteral("\"/><manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                          "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                          "</manifest:manifest>\n");
}

void writeOdf(const QString& fileName, const char* mediaType, const QString& content, const QString& styles)
{
    ZipWriter zip;
    // The media type first and uncompressed, so that a program knows the file by its first bytes.
    zip.add("mimetype", QLatin1String(mediaType), true);
    zip.add("content.xml", content);
    zip.add("styles.xml", styles);
    zip.add("META-INF/manifest.xml", odfManifest(mediaType));
    writeFileBytes(fileName, zip.close());
}

void writeOds(const ExportTable& t, const QString& fileName, const TableExportOptions& o)
{
    // One number style for each count of decimals in use. The set removes repeats, so the masks
    // "#,##0.00" and "0.00" share style ce2 and no style name is defined twice. The cells below
    // must work out the name from the mask in the same way.
    std::set<int> decimals;
    for (const auto& row : t.rows)
        for (const Cell& c : row)
            if (c.number)
                decimals.insert(decimalsOfMask(c.mask));
    QString styles;
    for (const int d : decimals)
        styles += QStringLiteral("<number:number-style style:name=\"N%1\"><number:number number:decimal-places=\"%1\" "
                                 "number:min-decimal-places=\"%1\" number:min-integer-digits=\"1\"/></number:number-style>"
                                 "<style:style style:name=\"ce%1\" style:family=\"table-cell\" style:data-style-name=\"N%1\"/>")
                      .arg(d);
    QString rows;
    auto textCell = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("<table:table-cell/>")
                              : QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>") + odfText(text) +
                                    QStringLiteral("</text:p></table:table-cell>");
    };
    auto lines = [&](const QStringList& texts) {
        for (const QString& line : texts) {
            rows += QLatin1String("<table:table-row>");
            for (const QString& part : line.split(QLatin1Char('\t')))
                rows += textCell(part);
            rows += QLatin1String("</table:table-row>\n");
        }
    };
    lines(t.header);
    rows += QLatin1String("<table:table-row>");
    for (const ExportColumn& c : t.columns)
        rows += textCell(c.caption);
    rows += QLatin1String("</table:table-row>\n");
    for (const auto& row : t.rows) {
        rows += QLatin1String("<table:table-row>");
        // With mask "#,##0.00" a numeric cell holds 1234.5 in office:value for calculation and
        // "1,234.50" as its text, in style ce2. The texts go in last and by one arg call, so that
        // a "%1" inside a cell is not taken for a place to fill.
        for (const Cell& c : row)
            rows += c.number ? QStringLiteral("<table:table-cell table:style-name=\"ce%1\" office:value-type=\"float\" "
                                              "office:value=\"%2\"><text:p>%3</text:p></table:table-cell>")
                                   .arg(decimalsOfMask(c.mask))
                                   .arg(numberText(*c.number), xmlEscaped(c.text))
                             : textCell(c.text);
        rows += QLatin1String("</table:table-row>\n");
    }
    lines(t.footer);
    const QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") + kOdfNamespaces +
        QStringLiteral("><office:automatic-styles><style:style style:name=\"ta1\" style:family=\"table\" "
                       "style:master-page-name=\"Default\"/>") +
        styles + QStringLiteral("</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"") +
        xmlEscaped(o.sheetTitle) + QStringLiteral("\" table:style-name=\"ta1\">\n") + rows +
        QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>\n");
    writeOdf(fileName, "application/vnd.oasis.opendocument.spreadsheet", content, odfStyles(QStringLiteral("Default"), o.pageFooter));
}

void writeOdt(const ExportTable& t, const QString& fileName, const TableExportOptions& o)
{
    const TextStyle& cs = o.captionStyle;
    QString body = QStringLiteral("<text:p text:style-name=\"Caption\">") + odfText(t.title) + QStringLiteral("</text:p>\n");
    for (const QString& line : t.header)
        body += QStringLiteral("<text:p>") + odfText(line) + QStringLiteral("</text:p>\n");
    // The repeat count must be a positive number, so a table without columns still declares one.
    body += QStringLiteral("<table:table table:name=\"Table1\"><table:table-column table:number-columns-repeated=\"%1\"/>\n")
                .arg(std::max<std::size_t>(1, t.columns.size()));
    // The style given applies to text cells; a cell with a number takes the right-aligned Num
    // style in its place. The three strings go in by a single arg call, so a percent sign and
    // digit in a cell's text stay as they are.
    auto row = [&](const std::vector<Cell>& cells, const QString& style) {
        body += QLatin1String("<table:table-row>");
        for (const Cell& c : cells)
            body += QStringLiteral("<table:table-cell%1><text:p%2>%3</text:p></table:table-cell>")
                        .arg(c.number ? QStringLiteral(" office:value-type=\"float\" office:value=\"%1\"").arg(numberText(*c.number))
                                      : QString(),
                             c.number ? QStringLiteral(" text:style-name=\"Num\"") : style, odfText(c.text));
        body += QLatin1String("</table:table-row>\n");
    };
    std::vector<Cell> captions;
    for (const ExportColumn& c : t.columns)
        captions.push_back(Cell{c.caption, {}, {}});
    row(captions, QStringLiteral(" text:style-name=\"Head\""));
    for (const auto& cells : t.rows)
        row(cells, QString());
    body += QLatin1String("</table:table>\n");
    for (const QString& line : t.footer)
        body += QStringLiteral("<text:p>") + odfText(line) + QStringLiteral("</text:p>\n");
    const QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") + kOdfNamespaces +
        QStringLiteral("><office:font-face-decls><style:font-face style:name=\"%1\" svg:font-family=\"%1\"/></office:font-face-decls>"
                       "<office:automatic-styles>"
                       "<style:style style:name=\"Caption\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"center\"/>"
                       "<style:text-properties style:font-name=\"%1\" fo:font-size=\"%2pt\" fo:font-weight=\"%3\"/></style:style>"
                       "<style:style style:name=\"Head\" style:family=\"paragraph\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
                       "<style:style style:name=\"Num\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"end\"/></style:style>"
                       "</office:automatic-styles><office:body><office:text>\n")
            .arg(xmlEscaped(cs.family))
            .arg(cs.pointSize)
            .arg(cs.bold ? QStringLiteral("bold") : QStringLiteral("normal")) +
        body + QStringLiteral("</office:text></office:body></office:document-content>\n");
    writeOdf(fileName, "application/vnd.oasis.opendocument.text", content, odfStyles(QStringLiteral("Standard"), o.pageFooter));
}

// A run of text with its tabs.
QString docxRuns(const QString& line, const QString& runProperties = {})
{
    // The run properties have to come first in a run. Each tab becomes an element of its own, and
    // xml:space keeps the spaces at the ends of a part. "a", two tabs and "b" give a text, two tab
    // elements and a text.
    QString out = QStringLiteral("<w:r>") + runProperties;
    const QStringList parts = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += QLatin1String("<w:tab/>");
        if (!parts[i].isEmpty())
            out += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlEscaped(parts[i]) + QStringLiteral("</w:t>");
    }
    return out + QStringLiteral("</w:r>");
}

void writeDocx(const ExportTable& t, const QString& fileName, const TableExportOptions& o)
{
    const TextStyle& cs = o.captionStyle;
    const QString w = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    // w:sz counts half points: a caption of 10.5 points gives 21. A size between two halves is cut
    // down, so 10.25 gives 20.
    QString body = QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>") +
                   docxRuns(t.title, QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>%2<w:sz w:val=\"%3\"/></w:rPr>")
                                         .arg(xmlEscaped(cs.family), cs.bold ? QStringLiteral("<w:b/>") : QString())
                                         .arg(static_cast<int>(cs.pointSize * 2))) +
                   QStringLiteral("</w:p>\n");
    for (const QString& line : t.header)
        body += QStringLiteral("<w:p>") + docxRuns(line) + QStringLiteral("</w:p>\n");
    // Never zero, since it divides the table's width below: four columns get 9000 / 4 = 2250
    // twentieths of a point each.
    const int columns = static_cast<int>(std::max<std::size_t>(1, t.columns.size()));
    body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
                           "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
                           "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
                           "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
                           "</w:tblBorders></w:tblPr><w:tblGrid>");
    for (int i = 0; i < columns; ++i)
        body += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(9000 / columns);
    body += QLatin1String("</w:tblGrid>\n");
    auto row = [&](const std::vector<Cell>& cells, bool bold) {
        body += QLatin1String("<w:tr>");
        for (const Cell& c : cells)
            body += QStringLiteral("<w:tc><w:p>%1%2</w:p></w:tc>")
                        .arg(c.number ? QStringLiteral("<w:pPr><w:jc w:val=\"right\"/></w:pPr>") : QString(),
                             docxRuns(c.text, bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString()));
        body += QLatin1String("</w:tr>\n");
    };
    std::vector<Cell> captions;
    for (const ExportColumn& c : t.columns)
        captions.push_back(Cell{c.caption, {}, {}});
    row(captions, true);
    for (const auto& cells : t.rows)
        row(cells, false);
    body += QLatin1String("</w:tbl>\n");
    for (const QString& line : t.footer)
        body += QStringLiteral("<w:p>") + docxRuns(line) + QStringLiteral("</w:p>\n");
    // The section properties come last in the body. Their rId1 is looked up in
    // word/_rels/document.xml.rels, where it names footer1.xml.
    body += QStringLiteral("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>");

    QString footer = QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>");
    for (const FooterPiece& p : footerPieces(o.pageFooter)) {
        if (p.kind == FooterPiece::Text)
            footer += docxRuns(p.text);
        else
            footer += QStringLiteral("<w:fldSimple w:instr=\"%1\"><w:r><w:t>1</w:t></w:r></w:fldSimple>")
                          .arg(p.kind == FooterPiece::Page ? QStringLiteral("PAGE") : QStringLiteral("NUMPAGES"));
    }
    footer += QLatin1String("</w:p>");

    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    // A relationship id is local to its .rels file, so rId1 can mean the document in one and the
    // footer in the other. The part names in the content types, the relationships and the add
    // calls must agree; renaming a part in one place alone breaks the link.
    ZipWriter zip;
    zip.add("[Content_Types].xml",
            xml + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                 "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                                 "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
                                 "</Types>\n"));
    zip.add("_rels/.rels", xml + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                "<Relationship Id=\"rId1\" Type=\"") +
                               rel + QStringLiteral("officeDocument\" Target=\"word/document.xml\"/></Relationships>\n"));
    zip.add("word/_rels/document.xml.rels",
            xml + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"") +
                rel + QStringLiteral("footer\" Target=\"footer1.xml\"/></Relationships>\n"));
    zip.add("word/document.xml", xml + QStringLiteral("<w:document ") + w + QStringLiteral("><w:body>\n") + body +
                                     QStringLiteral("</w:body></w:document>\n"));
    zip.add("word/footer1.xml", xml + QStringLiteral("<w:ftr ") + w + QStringLiteral(">") + footer + QStringLiteral("</w:ftr>\n"));
    writeFileBytes(fileName, zip.close());
}

// ---------------------------------------------------------------------------
// Data formats

void writeXml(const ExportTable& t, const QString& fileName)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export title=\"") + xmlEscaped(t.title) +
                  QStringLiteral("\">\n<header>\n");
    auto lines = [&out](const QStringList& texts) {
        // Escaping comes first; done afterwards, it would turn the ampersand of the tab's
        // character reference into plain text.
        for (const QString& line : texts)
            out += QStringLiteral("  <line>") + xmlEscaped(line).replace(QLatin1Char('\t'), QLatin1String("&#9;")) +
                   QStringLiteral("</line>\n");
    };
    lines(t.header);
    out += QLatin1String("</header>\n<columns>\n");
    for (const ExportColumn& c : t.columns)
        out += QStringLiteral("  <column name=\"%1\" caption=\"%2\" type=\"%3\"/>\n")
                   .arg(xmlEscaped(c.name), xmlEscaped(c.caption),
                        c.numeric ? QStringLiteral("number") : QStringLiteral("text"));
    out += QLatin1String("</columns>\n<rows>\n");
    for (const auto& row : t.rows) {
        out += QLatin1String("  <row>");
        // Fields are matched to columns by position. A row longer than the columns loses its extra
        // cells, and a shorter one has fewer fields. A number is written as its value, not as
        // displayed: 1234.5 rather than 1,234.50.
        for (std::size_t i = 0; i < row.size() && i < t.columns.size(); ++i)
            out += QStringLiteral("<field name=\"%1\">%2</field>")
                       .arg(xmlEscaped(t.columns[i].name), row[i].number ? numberText(*row[i].number) : xmlEscaped(row[i].text));
        out += QLatin1String("</row>\n");
    }
    out += QLatin1String("</rows>\n<footer>\n");
    lines(t.footer);
    out += QLatin1String("</footer>\n</export>\n");
    writeFileBytes(fileName, out.toUtf8());
}

QString sqlIdentifier(const QString& name)
{
    // A double quote inside a name is doubled, as SQL asks, so that it does not end the name.
    return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString sqlString(const QString& text)
{
    // Single quotes are doubled, so that it's becomes 'it''s'. Line breaks stay, as a quoted SQL
    // text may hold them.
    return QLatin1Char('\'') + plainText(text).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

void writeSql(const ExportTable& t, const QString& fileName, const TableExportOptions& o)
{
    QString out;
    auto comments = [&out](const QStringList& texts) {
        // A line break would end the comment and make the rest a statement.
        for (const QString& line : texts)
            out += (line.isEmpty() ? QStringLiteral("--") : QStringLiteral("-- ") + oneLine(line)) + QLatin1Char('\n');
    };
    comments(t.header);
    // Filled while the CREATE statement is built and then repeated in each INSERT, so both name
    // the columns in the same order.
    QString names;
    out += QStringLiteral("CREATE TABLE ") + sqlIdentifier(o.tableName) + QStringLiteral(" (");
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const ExportColumn& c = t.columns[i];
        const QString sep = i > 0 ? QStringLiteral(", ") : QString();
        out += sep + sqlIdentifier(c.name) +
               (c.numeric ? QStringLiteral(" NUMERIC(18,%1)").arg(std::min(c.decimals, 15)) : QStringLiteral(" VARCHAR(255)"));
        names += sep + sqlIdentifier(c.name);
    }
    out += QLatin1String(");\n");
    for (const auto& row : t.rows) {
        out += QStringLiteral("INSERT INTO ") + sqlIdentifier(o.tableName) + QStringLiteral(" (") + names +
               QStringLiteral(") VALUES (");
        // Goes by the columns, not the cells, so each INSERT has as many values as names. A
        // missing cell, or one without a number in a numeric column, is NULL; an empty text in a
        // text column is an empty string.
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            if (i > 0)
                out += QLatin1String(", ");
            const Cell* c = i < row.size() ? &row[i] : nullptr;
            if (!c || (t.columns[i].numeric && !c->number))
                out += QLatin1String("NULL");
            else
                out += c->number ? numberText(*c->number) : sqlString(c->text);
        }
        out += QLatin1String(");\n");
    }
    comments(t.footer);
    writeFileBytes(fileName, out.toUtf8());
}

// The rows as a spreadsheet holds them: lines split at tabs, captions, records.
std::vector<std::vector<Cell>> gridOf(const ExportTable& t)
{
    std::vector<std::vector<Cell>> grid;
    // The loop's reference to a member keeps the whole temporary report alive until the loop ends,
    // so its cells can be moved out instead of copied.
    for (Row& r : preparedOf(t, true, true).rows)
        grid.push_back(std::move(r.cells));
    return grid;
}

} // namespace

namespace {

void writeDif(const ExportTable& t, const QString& fileName)
{
    const auto grid = gridOf(t);
    // The file states its size before the data, so the widest row is measured first. Header and
    // footer lines split at tabs count here too, and shorter rows are filled up to this width with
    // empty texts.
    std::size_t width = 0;
    for (const auto& row : grid)
        width = std::max(width, row.size());
    auto quoted = [](const QString& s) {
        return QLatin1Char('"') + oneLine(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    QString out = QStringLiteral("TABLE\r\n0,1\r\n") + quoted(t.title) + QStringLiteral("\r\nVECTORS\r\n0,%1\r\n\"\"\r\n")
                                                                            .arg(width) +
                  QStringLiteral("TUPLES\r\n0,%1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n").arg(grid.size());
    for (const auto& row : grid) {
        // Each row opens with its own BOT record, and each value takes two lines: 12.5 is "0,12.5"
        // and "V", while a text is "1,0" and the quoted text.
        out += QLatin1String("-1,0\r\nBOT\r\n");
        for (std::size_t i = 0; i < width; ++i) {
            const Cell* c = i < row.size() ? &row[i] : nullptr;
            if (c && c->number)
                out += QStringLiteral("0,") + numberText(*c->number) + QStringLiteral("\r\nV\r\n");
            else
                out += QStringLiteral("1,0\r\n") + quoted(c ? c->text : QString()) + QStringLiteral("\r\n");
        }
    }
    out += QLatin1String("-1,0\r\nEOD\r\n");
    writeFileBytes(fileName, out.toUtf8());
}

void writeSylk(const ExportTable& t, const QString& fileName)
{
    QString out = QStringLiteral("ID;PGravelon\r\n");
    const auto grid = gridOf(t);
    for (std::size_t r = 0; r < grid.size(); ++r)
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            const Cell& cell = grid[r][c];
            // Cells carry their own address, counted from 1, so empty ones can be left out. Row
            // index 0 and column index 2 give ;Y1;X3.
            const QString at = QStringLiteral(";Y%1;X%2").arg(r + 1).arg(c + 1);
            if (cell.number) {
                // The format record comes before the value. With mask "#,##0.00" and 12.5 in row
                // 3, column 2, the two lines are F;FF2R;Y3;X2 and C;Y3;X2;K12.5.
                out += QStringLiteral("F;FF%1R").arg(std::min(decimalsOfMask(cell.mask), 15)) + at + QStringLiteral("\r\n");
                out += QStringLiteral("C") + at + QStringLiteral(";K") + numberText(*cell.number) + QStringLiteral("\r\n");
            } else if (!cell.text.isEmpty()) {
                // A semicolon in a text is doubled; a line break would end the record.
                const QString text = oneLine(cell.text).replace(QLatin1Char(';'), QLatin1String(";;"));
                out += QStringLiteral("C") + at + QStringLiteral(";K\"") + text + QStringLiteral("\"\r\n");
            }
        }
    out += QLatin1String("E\r\n");
    writeFileBytes(fileName, out.toUtf8());
}

// Stores the low byte first, as the dBASE header has its sizes: 300 is 0x012C and becomes 2C 01.
// The value must fit 16 bits, which writeDbf checks before it calls this.
void put16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void writeDbf(const ExportTable& t, const QString& fileName)
{
    // dBASE III: a table holds its records only.
    struct DbfField {
        QByteArray name;
        char type;
        int width;
        int decimals;
    };
    std::vector<DbfField> fields;
    std::set<QByteArray> used;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const ExportColumn& c = t.columns[i];
        QByteArray name;
        // Anything but an ASCII letter or digit becomes an underscore, so "Unit price" turns into
        // UNIT_PRICE, which just fills the 10 characters a name may have.
        for (const QChar ch : c.name.toUpper())
            name += (ch.isLetterOrNumber() && ch.unicode() < 0x80) ? static_cast<char>(ch.unicode()) : '_';
        name = name.left(10);
        if (name.isEmpty())
            name = "FIELD";
        // A name already in use gets a number and is cut to stay within 10 characters: a second
        // CUSTOMER_N becomes CUSTOMER_1. Each try works on the name the last one made, so a second
        // QTY becomes QTY1 and a third goes through QTY1 to QTY12.
        for (int n = 1; used.count(name); ++n)
            name = name.left(10 - QByteArray::number(n).size()) + QByteArray::number(n);
        used.insert(name);
        if (c.numeric) {
            const int d = std::min(c.decimals, 15);
            fields.push_back({name, 'N', 20, d});
        } else {
            // A text column is as wide as its longest text in Latin-1, one byte a character, but
            // at least 1 and at most 254. Longer text is cut when written.
            int w = 1;
            for (const auto& row : t.rows)
                if (i < row.size())
                    w = std::max(w, static_cast<int>(plainText(row[i].text).toLatin1().size()));
            fields.push_back({name, 'C', std::min(w, 254), 0});
        }
    }
    // Starts at 1 for the byte at the front of each record that tells whether it is deleted.
    int recordSize = 1;
    for (const DbfField& f : fields)
        recordSize += f.width;
    // 32 bytes of file header, 32 for each field and one closing byte: three fields give 129. Both
    // sizes go into 16-bit places, so a larger table is refused before a file is touched. 259 text
    // columns of 254 bytes would give a record of 65787, above the limit of 65535.
    const int headerSize = 32 + 32 * static_cast<int>(fields.size()) + 1;
    if (recordSize > 0xFFFF || headerSize > 0xFFFF)
        throw ExportError("the table has too many columns for a dBASE file");
    QByteArray out(32, '\0');
    const QDate today = QDate::currentDate();
    out[0] = 0x03;
    out[1] = static_cast<char>(today.year() - 1900);
    out[2] = static_cast<char>(today.month());
    out[3] = static_cast<char>(today.day());
    const auto count = static_cast<quint32>(t.rows.size());
    // The record count takes four bytes, lowest first: 1000 becomes E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    put16(out, 8, headerSize);
    put16(out, 10, recordSize);
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        // A name has at most 10 characters and the array begins as zeros, so byte 10 stays zero
        // and ends the name.
        for (int i = 0; i < f.name.size(); ++i)
            d[i] = f.name[i];
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        out += d;
    }
    out += '\x0D';
    for (const auto& row : t.rows) {
        out += ' ';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const DbfField& f = fields[i];
            const Cell* c = i < row.size() ? &row[i] : nullptr;
            QByteArray v;
            if (f.type == 'N') {
                // A cell without a number stays blank. With 15 decimals just four places are left
                // before the point, so 12345 needs 21 characters and becomes stars.
                if (c && c->number)
                    v = QByteArray::number(*c->number, 'f', f.decimals);
                if (v.size() > f.width)
                    v = QByteArray(f.width, '*'); // does not fit, as dBASE shows it
                v = v.rightJustified(f.width, ' ');
            } else {
                // Cut first and then padded, so the value takes exactly its field's width. Records
                // have no separators, so one value of another length would shift all that follow.
                v = (c ? plainText(c->text).toLatin1() : QByteArray()).left(f.width).leftJustified(f.width, ' ');
            }
            out += v;
        }
    }
    out += '\x1A';
    writeFileBytes(fileName, out);
}

void writeSqlite(const ExportTable& t, const QString& fileName, const TableExportOptions& o)
{
    // SQLite opens its file by name, so it works on the temporary path and not through
    // writeFileBytes. The database is closed when this function object returns, before the file
    // takes the target's place.
    writeBeside(fileName, [&](const QString& part) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(bytesOfFileName(part).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Taken over before rc is checked, because sqlite3_open_v2 usually yields a handle even
        // when it fails, and that too must be closed.
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, sqlite3_close);
        auto fail = [&](int code) {
            // The message names the target, not the temporary file. SQLite's text is copied into
            // the exception before the stack unwinds and closes the handle it comes from.
            throw ExportError("cannot write " + fileName.toStdString() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
        };
        if (rc != SQLITE_OK)
            fail(rc);
        auto exec = [&](const QString& sql) {
            if (const int r = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr); r != SQLITE_OK)
                fail(r);
        };
        // CREATE and INSERT are built in one loop. The INSERT names no columns, so the place of
        // each question mark must match the column's place in the table.
        QString create = QStringLiteral("CREATE TABLE ") + sqlIdentifier(o.tableName) + QStringLiteral(" (");
        QString insert = QStringLiteral("INSERT INTO ") + sqlIdentifier(o.tableName) + QStringLiteral(" VALUES (");
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const QString sep = i > 0 ? QStringLiteral(", ") : QString();
            create += sep + sqlIdentifier(t.columns[i].name) + (t.columns[i].numeric ? QStringLiteral(" REAL") : QStringLiteral(" TEXT"));
            insert += sep + QLatin1Char('?');
        }
        exec(create + QLatin1Char(')'));
        // One transaction for the whole table; otherwise each INSERT would be its own, with a wait
        // for the disk each time.
        exec(QStringLiteral("BEGIN"));
        sqlite3_stmt* raw = nullptr;
        const QByteArray insertSql = (insert + QLatin1Char(')')).toUtf8();
        if (const int r = sqlite3_prepare_v2(db, insertSql.constData(), -1, &raw, nullptr); r != SQLITE_OK)
            fail(r);
        // Declared after owner and so finalized before the database closes; sqlite3_close refuses
        // while a statement is left.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        for (const auto& row : t.rows) {
            // A statement that has run must be reset before it takes new values. The old values
            // stay bound after a reset, which is why each column is bound again below, with NULL
            // when it has nothing.
            sqlite3_reset(raw);
            for (std::size_t i = 0; i < t.columns.size(); ++i) {
                const int at = static_cast<int>(i + 1);
                const Cell* c = i < row.size() ? &row[i] : nullptr;
                if (c && c->number) {
                    sqlite3_bind_double(raw, at, *c->number);
                } else if (c && !t.columns[i].numeric) {
                    const QByteArray text = c->text.toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the text, as the byte array is gone
                    // before sqlite3_step runs.
                    sqlite3_bind_text(raw, at, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_null(raw, at);
                }
            }
            if (const int r = sqlite3_step(raw); r != SQLITE_DONE)
                fail(r);
        }
        exec(QStringLiteral("COMMIT"));
    });
}

// ---------------------------------------------------------------------------
// PDF: pages laid out here, painted by the report engine's writer.

PreparedReport pagesOf(const ExportTable& t, const TableExportOptions& o)
{
    // Measures are in millimetres from the paper's top-left corner. The column widths decide the
    // paper's direction, then the lines are placed downwards with y as the position the helpers
    // share.
    PreparedReport p;
    p.title = t.title;
    const double margin = 12.7;
    TextStyle body;
    body.pointSize = 9;
    TextStyle bold = body;
    bold.bold = true;
    const double lineHeight = 4.6;
    const double tabStop = 32; // "Required(Import):" fits

    // Column widths by their widest text, at about 0.6 em a character.
    std::vector<double> widths(t.columns.size(), 0);
    const auto measure = [&](std::size_t i, const QString& text) {
        // A point is 0.3528 mm, so at 9 points a character counts about 1.9 mm; with the 4 mm to
        // spare, ten characters need about 23 mm.
        widths[i] = std::max(widths[i], 4 + text.size() * body.pointSize * 0.3528 * 0.6);
    };
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        measure(i, t.columns[i].caption);
    for (const auto& row : t.rows)
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            measure(i, row[i].text);
    double tableWidth = 0;
    for (const double w : widths)
        tableWidth += w;
    // Upright paper leaves 215.9 - 25.4 = 190.5 mm between the margins. A wider table turns the
    // page, which gives 254 mm.
    p.landscape = tableWidth > 215.9 - 2 * margin;
    p.pageWidth = p.landscape ? 279.4 : 215.9;
    p.pageLength = p.landscape ? 215.9 : 279.4;
    const double usable = p.pageWidth - 2 * margin;
    // A table of 300 mm on 254 mm has its columns scaled by 254 / 300. tableWidth itself keeps the
    // old sum, which is why the rule under the captions takes the smaller of the two.
    if (tableWidth > usable) // shrink to the paper rather than lose columns
        for (double& w : widths)
            w *= usable / tableWidth;
    const int bodyStyle = p.styleIndex(body);
    const int boldStyle = p.styleIndex(bold);
    const int captionStyle = p.styleIndex(o.captionStyle);
    // Two lines above the margin stay free: the page footer takes the lower one and the other is
    // the gap. On upright paper the body ends at 279.4 - 12.7 - 9.2 = 257.5 mm and the footer
    // starts at 262.1.
    const double bottom = p.pageLength - margin - 2 * lineHeight;

    double y = margin;
    // The helpers below add to the last page, so this has to run before them.
    auto newPage = [&] {
        p.pages.emplace_back();
        y = margin;
    };
    // Puts a box one line high at the present y without moving it, so that a row can be laid side
    // by side; the caller steps down afterwards.
    auto text = [&](double x, double w, const QString& s, int style, Align align = Align::Left) {
        Primitive prim;
        prim.rect = {x, y, w, lineHeight};
        prim.text = s;
        prim.style = style;
        prim.align = align;
        p.pages.back().items.push_back(prim);
    };
    auto room = [&](double h) {
        if (y + h > bottom)
            newPage();
    };
    auto line = [&](const QString& s) {
        room(lineHeight);
        // Part i begins i tab stops from the margin. The last part gets the rest of the line, the
        // others one stop. An empty part draws nothing but holds its place, and an empty line
        // still moves down.
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (!parts[i].isEmpty())
                text(margin + i * tabStop, (i + 1 < parts.size() ? tabStop : usable - i * tabStop), parts[i], bodyStyle);
        y += lineHeight;
    };
    auto captions = [&] {
        double x = margin;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            // Captions need the same offsets as the cells below them: 1.5 mm before a text that is
            // not in the first column and 1 mm free at the right.
            const double pad = i > 0 && !t.columns[i].numeric ? 1.5 : 0;
            text(x + pad, widths[i] - 1 - pad, t.columns[i].caption, boldStyle, t.columns[i].numeric ? Align::Right : Align::Left);
            x += widths[i];
        }
        y += lineHeight;
        Primitive rule;
        rule.kind = Primitive::Kind::Line;
        rule.rect = {margin, y - 0.5, std::min(tableWidth, usable), 0};
        p.pages.back().items.push_back(rule);
    };

    newPage();
    if (!t.title.isEmpty()) {
        const double h = o.captionStyle.pointSize * 0.3528 * 1.6;
        Primitive title;
        title.rect = {margin, y, usable, h};
        title.text = t.title;
        title.style = captionStyle;
        title.align = Align::Center;
        p.pages.back().items.push_back(title);
        y += h + lineHeight / 2;
    }
    for (const QString& s : t.header)
        line(s);
    // Room for the captions and one record, so that the captions do not stand alone at the foot of
    // a page.
    room(2 * lineHeight);
    captions();
    for (const auto& row : t.rows) {
        // Not room(), because a new page inside the table has to repeat the captions before its
        // first record.
        if (y + lineHeight > bottom) {
            newPage();
            captions();
        }
        double x = margin;
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            // A text after a number keeps its distance.
            const double pad = i > 0 && !row[i].number ? 1.5 : 0;
            text(x + pad, widths[i] - 1 - pad, row[i].text, bodyStyle, row[i].number ? Align::Right : Align::Left);
            x += widths[i];
        }
        y += lineHeight;
    }
    for (const QString& s : t.footer)
        line(s);

    // The page footer, now that the pages are counted.
    const auto pieces = footerPieces(o.pageFooter);
    for (std::size_t n = 0; n < p.pages.size(); ++n) {
        QString s;
        // n counts from 0, so the second of five pages turns "Page &P of &N" into "Page 2 of 5".
        for (const FooterPiece& piece : pieces)
            s += piece.kind == FooterPiece::Page    ? QString::number(n + 1)
                 : piece.kind == FooterPiece::Pages ? QString::number(p.pages.size())
                                                    : piece.text;
        Primitive prim;
        prim.rect = {margin, p.pageLength - margin - lineHeight, usable, lineHeight};
        prim.text = s;
        prim.style = bodyStyle;
        prim.align = Align::Center;
        p.pages[n].items.push_back(prim);
    }
    return p;
}

} // namespace

std::vector<TableFormat> tableFormats()
{
    using F = TableFormat;
    return {F::Xls, F::Word, F::Rtf,  F::Html,      F::Xml, F::Dbf, F::Pdf,  F::Txt,   F::Csv,
            F::Dif, F::Sylk, F::Sql,  F::Clipboard, F::Ods, F::Odt, F::Docx, F::Access};
}

// There is no default case, so a compiler can warn about a format left out.
QString captionOf(TableFormat format)
{
    switch (format) {
    case TableFormat::Xls: return QStringLiteral("XLS");
    case TableFormat::Word: return QStringLiteral("Word");
    case TableFormat::Rtf: return QStringLiteral("RTF");
    case TableFormat::Html: return QStringLiteral("HTML");
    case TableFormat::Xml: return QStringLiteral("XML");
    case TableFormat::Dbf: return QStringLiteral("DBF");
    case TableFormat::Pdf: return QStringLiteral("PDF");
    case TableFormat::Txt: return QStringLiteral("TXT");
    case TableFormat::Csv: return QStringLiteral("CSV");
    case TableFormat::Dif: return QStringLiteral("DIFF");
    case TableFormat::Sylk: return QStringLiteral("Sylk");
    case TableFormat::Sql: return QStringLiteral("SQL");
    case TableFormat::Clipboard: return QStringLiteral("Clipboard");
    case TableFormat::Ods: return QStringLiteral("ODS");
    case TableFormat::Odt: return QStringLiteral("ODT");
    case TableFormat::Docx: return QStringLiteral("Docx");
    case TableFormat::Access: return QStringLiteral("Access");
    }
    return {};
}

// In lower case and without a dot, as tableFormatOfFileName compares it. Word and Docx share docx,
// and the clipboard, which is no file, has none.
QString suffixOf(TableFormat format)
{
    switch (format) {
    case TableFormat::Xls: return QStringLiteral("xlsx");
    case TableFormat::Word: return QStringLiteral("docx");
    case TableFormat::Rtf: return QStringLiteral("rtf");
    case TableFormat::Html: return QStringLiteral("html");
    case TableFormat::Xml: return QStringLiteral("xml");
    case TableFormat::Dbf: return QStringLiteral("dbf");
    case TableFormat::Pdf: return QStringLiteral("pdf");
    case TableFormat::Txt: return QStringLiteral("txt");
    case TableFormat::Csv: return QStringLiteral("csv");
    case TableFormat::Dif: return QStringLiteral("dif");
    case TableFormat::Sylk: return QStringLiteral("slk");
    case TableFormat::Sql: return QStringLiteral("sql");
    case TableFormat::Clipboard: return {};
    case TableFormat::Ods: return QStringLiteral("ods");
    case TableFormat::Odt: return QStringLiteral("odt");
    case TableFormat::Docx: return QStringLiteral("docx");
    case TableFormat::Access: return QStringLiteral("sqlite");
    }
    return {};
}

// What follows the last dot counts, whatever its case. When this returns false, format is left as
// it was.
bool tableFormatOfFileName(const QString& fileName, TableFormat& format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("htm")) {
        format = TableFormat::Html;
        return true;
    }
    // Word is passed over because Docx has the same suffix and the same writer. An empty suffix is
    // ruled out, as it would match the clipboard's.
    for (const TableFormat f : tableFormats())
        if (f != TableFormat::Word && !suffix.isEmpty() && suffixOf(f) == suffix) {
            format = f;
            return true;
        }
    return false;
}

QString filterOf(TableFormat format)
{
    QString name;
    switch (format) {
    case TableFormat::Xls: name = QStringLiteral("Excel workbook"); break;
    case TableFormat::Word:
    case TableFormat::Docx: name = QStringLiteral("Word document"); break;
    case TableFormat::Rtf: name = QStringLiteral("Rich text"); break;
    case TableFormat::Html: name = QStringLiteral("HTML document"); break;
    case TableFormat::Xml: name = QStringLiteral("XML document"); break;
    case TableFormat::Dbf: name = QStringLiteral("dBASE table"); break;
    case TableFormat::Pdf: name = QStringLiteral("PDF document"); break;
    case TableFormat::Txt: name = QStringLiteral("Text file"); break;
    case TableFormat::Csv: name = QStringLiteral("Comma separated values"); break;
    case TableFormat::Dif: name = QStringLiteral("Data interchange format"); break;
    case TableFormat::Sylk: name = QStringLiteral("Symbolic link spreadsheet"); break;
    case TableFormat::Sql: name = QStringLiteral("SQL script"); break;
    case TableFormat::Clipboard: return {};
    case TableFormat::Ods: name = QStringLiteral("OpenDocument spreadsheet"); break;
    case TableFormat::Odt: name = QStringLiteral("OpenDocument text"); break;
    case TableFormat::Access: name = QStringLiteral("SQLite database"); break;
    }
    return name + QStringLiteral(" (*.") + suffixOf(format) + QLatin1Char(')');
}

ExportTable tableOf(const gv::Dataset& dataset)
{
    ExportTable t;
    // Runs in step with t.columns: a hidden field is left out of both, so cell i of a row belongs
    // to column i. The pointers lead into the dataset and are not kept beyond this call.
    std::vector<const gv::Field*> fields;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const gv::Field& f = dataset.field(i);
        if (!f.visible())
            continue;
        fields.push_back(&f);
        ExportColumn c;
        c.name = QString::fromStdString(f.fieldName());
        c.caption = QString::fromStdString(f.displayLabel()).replace(QLatin1Char('~'), QLatin1Char(' '));
        // This goes by the field's type, while number below goes by each record's value. A numeric
        // column can therefore have cells without a number, which the SQL and SQLite writers store
        // as NULL.
        c.numeric = f.dataType() == gv::FieldType::Float || f.dataType() == gv::FieldType::Integer;
        c.decimals = decimalsOfMask(f.displayFormat());
        t.columns.push_back(c);
    }
    const std::size_t count = dataset.recordCount();
    t.rows.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        const gv::Bookmark at = dataset.bookmarkAt(r);
        std::vector<Cell>& row = t.rows.emplace_back();
        row.reserve(fields.size());
        for (const gv::Field* f : fields) {
            const gv::Value v = f->valueAt(at);
            // The cell gets both forms: the display text, and for a number the bare value with its
            // mask. A value of another type leaves number and mask empty.
            Cell c;
            c.text = QString::fromStdString(f->displayTextAt(at));
            if (v.type() == gv::Value::Type::Float)
                c.number = v.real();
            else if (v.type() == gv::Value::Type::Integer)
                c.number = v.integer();
            if (c.number)
                c.mask = f->displayFormat();
            row.push_back(std::move(c));
        }
    }
    return t;
}

QString tableText(const ExportTable& t)
{
    // Display texts without the title. Each line ends with a line feed, the last one too.
    QString out;
    for (const QString& line : t.header)
        out += line + QLatin1Char('\n');
    QStringList captions;
    for (const ExportColumn& c : t.columns)
        captions << c.caption;
    out += captions.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const auto& row : t.rows) {
        QStringList texts;
        for (const Cell& c : row)
            texts << c.text;
        out += texts.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const QString& line : t.footer)
        out += line + QLatin1Char('\n');
    return out;
}

// The engine's row writers get their rows from preparedOf: free lines split at tabs and captions
// as a header row, but for plain text whole lines and captions as an ordinary row.
void writeTable(const ExportTable& t, TableFormat format, const QString& fileName, const TableExportOptions& o)
{
    switch (format) {
    case TableFormat::Xls: writeXlsx(preparedOf(t, true, false), fileName, XlsxSheet{o.sheetTitle, o.pageFooter}); return;
    case TableFormat::Word:
    case TableFormat::Docx: writeDocx(t, fileName, o); return;
    case TableFormat::Rtf: writeRtf(preparedOf(t, true, false), fileName, o.captionStyle); return;
    case TableFormat::Html: writeHtml(preparedOf(t, true, false), fileName); return;
    case TableFormat::Xml: writeXml(t, fileName); return;
    case TableFormat::Dbf: writeDbf(t, fileName); return;
    case TableFormat::Pdf: writePdf(pagesOf(t, o), fileName); return;
    case TableFormat::Txt: {
        PreparedReport p = preparedOf(t, false, true);
        p.title.clear(); // the lines above say what the table is
        writeText(p, fileName);
        return;
    }
    case TableFormat::Csv: writeCsv(preparedOf(t, true, false), fileName, o.csvSeparator); return;
    case TableFormat::Dif: writeDif(t, fileName); return;
    case TableFormat::Sylk: writeSylk(t, fileName); return;
    case TableFormat::Sql: writeSql(t, fileName, o); return;
    case TableFormat::Clipboard: throw ExportError("the clipboard is not a file");
    case TableFormat::Ods: writeOds(t, fileName, o); return;
    case TableFormat::Odt: writeOdt(t, fileName, o); return;
    case TableFormat::Access: writeSqlite(t, fileName, o); return;
    }
}

} // namespace gv::report
