/*
 * Draws prepared reports onto paint devices and exports them as PDF, HTML, XLSX, RTF, plain text
 * or CSV. Page drawing runs through PageRenderer, whether for a single page or for a whole device,
 * and the PDF export is the same page drawing aimed at a file. The row-based formats walk the
 * report's exported rows, build the complete document in memory and hand it over as bytes. File
 * output goes first through outputTarget, which refuses unsuitable names and follows links. The
 * content then takes the target's place by way of a ".part" file, and failures leave as
 * ExportError. File names travel as QString but are turned back into their exact bytes before the
 * system sees them.
 */
#include "ReportOutput.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QGlyphRun>
#include <QTextLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>

#include "platform/core/FileAccess.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include <sys/mman.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gv::report {

namespace {

QFont fontOf(const TextStyle& s)
{
    QFont f(s.family);
    // A size of zero or less counts as unset and becomes 10 points, since Qt does not accept such
    // a size.
    f.setPointSizeF(s.pointSize > 0 ? s.pointSize : 10);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    f.setUnderline(s.underline);
    return f;
}

Qt::Alignment alignmentOf(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace

// Qt describes a page size upright and keeps the turning separate, so the shorter side is passed
// as the width. A report 297 wide and 210 long becomes a 210 x 297 size with Landscape; equal
// sides give Portrait. Margins are zero because primitives are placed from the paper's corner.
QPageLayout pageLayoutOf(const PreparedReport& r)
{
    const double shortSide = std::min(r.pageWidth, r.pageLength);
    const double longSide = std::max(r.pageWidth, r.pageLength);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const auto orientation = r.pageWidth > r.pageLength ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

namespace {

// A name as the user reads it: bytes that are no UTF-8 shown as U+FFFD.
std::string shownName(const QString& fileName) { return QString::fromUtf8(bytesOfFileName(fileName)).toStdString(); }

// Why the file cannot be written in its folder; "" when it can. By the
// name's bytes: a name that is no UTF-8 is looked up as it is.
std::string folderProblem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // If the path cannot be made absolute, the checks go on with the name as given.
    fs::path file = fs::absolute(fs::path(path), ec);
    if (ec)
        file = path;
    file = file.lexically_normal();
    // A name ending in a slash has an empty last part, so one parent_path only drops the slash.
    // "/a/b/" gives "/a/b" first and "/a" second, the folder that really holds the named entry.
    const fs::path folder = file.has_filename() ? file.parent_path() : file.parent_path().parent_path();
    const std::string shownFolder = QString::fromUtf8(folder.string()).toStdString();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "the folder " + shownFolder + " does not exist";
    if (::access(folder.c_str(), W_OK) != 0)
        return "the folder " + shownFolder + " is read-only";
    // A failing stat is no problem here: the file simply does not exist yet and will be created.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return QString::fromUtf8(file.string()).toStdString() + " is a folder";
    return {};
}

// The text goes out as UTF-8 without a byte order mark, with line ends exactly as the caller built
// them.
void writeTextFile(const QString& fileName, const QString& text)
{
    writeFileBytes(fileName, text.toUtf8());
}

// Never returns, so callers use it as the last step of a failing branch. The message carries the
// name the user gave, not the link's end or the temporary file.
[[noreturn]] void cannotWrite(const QString& fileName, const std::string& why)
{
    throw ExportError("cannot write " + shownName(fileName) + ": " + why);
}

// Where an export of the name goes: the end of its links. A folder,
// something that is not a regular file (a FIFO, a device) and a read-only
// file are refused untouched.
std::string outputTarget(const QString& fileName)
{
    // Works on the name's bytes, not on the QString, because the checks and the system calls
    // behind them must see the same name as the file system does.
    const std::string named = bytesOfFileName(fileName);
    if (const std::string problem = folderProblem(named); !problem.empty())
        throw ExportError(problem);
    std::string target;
    if (const std::string why = gv::resolveSaveTarget(named, target); !why.empty())
        cannotWrite(fileName, why);
    // A link may lead into another folder, and the replacement happens there, so that folder has
    // to pass the same checks as the one named.
    if (target != named)
        if (const std::string problem = folderProblem(target); !problem.empty())
            throw ExportError(problem);
    if (gv::isReadOnlyFile(target))
        cannotWrite(fileName, "the file is read-only");
    return target;
}

// The temporary file of an export, beside its target.
const char* const kPartSuffix = ".part";

// Puts the whole temporary file in place of the target.
void placeOutput(gv::TemporaryFile& temp, const std::string& target, const QString& fileName)
{
    // The replacement is tried only after finish reported no problem; otherwise an incomplete file
    // could take the place of a good one.
    std::string why = temp.finish();
    if (why.empty())
        why = temp.replace(target);
    if (!why.empty())
        cannotWrite(fileName, why);
}

} // namespace

// Decodes UTF-8 by hand so that nothing is lost: a byte that belongs to no valid sequence becomes
// a lone low surrogate, 0xDC00 plus the byte, so 0xFF turns into U+DCFF. Valid UTF-8 can never
// yield a lone surrogate, so bytesOfFileName can tell these escapes from real characters and
// restore the original bytes.
QString fileNameOfBytes(const std::string& bytes)
{
    QString name;
    name.reserve(qsizetype(bytes.size()));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        // The length and first bits of a well-formed UTF-8 sequence here.
        std::size_t length = 0;
        char32_t code = 0;
        // The lead byte fixes the length and gives the top bits. For C3 A9 the length is 2 and the
        // code starts as 3; the loop below then makes (3 << 6) | 0x29 = 0xE9. C0, C1 and anything
        // above F4 cannot start a valid sequence and leave the length at 0.
        if (b[i] < 0x80) {
            length = 1;
            code = b[i];
        } else if (b[i] >= 0xC2 && b[i] <= 0xDF) {
            length = 2;
            code = b[i] & 0x1Fu;
        } else if (b[i] >= 0xE0 && b[i] <= 0xEF) {
            length = 3;
            code = b[i] & 0x0Fu;
        } else if (b[i] >= 0xF0 && b[i] <= 0xF4) {
            length = 4;
            code = b[i] & 0x07u;
        }
        // A sequence cut off by the end of the name is invalid. This test comes first, so the loop
        // never reads past the last byte.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (b[i + k] & 0xC0u) == 0x80u;
            code = (code << 6) | (b[i + k] & 0x3Fu);
        }
        // No overlong form, no surrogate, nothing past U+10FFFF.
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                !(code >= 0xD800 && code <= 0xDFFF);
        // Only the one byte is consumed, and decoding starts afresh at the next. E2 followed by 41
        // thus becomes U+DCE2 and then a plain "A", where skipping the announced length would
        // swallow the letter.
        if (!valid) {
            name += QChar(char16_t(0xDC00 + b[i]));
            ++i;
            continue;
        }
        name += QString::fromUcs4(&code, 1);
        i += length;
    }
    return name;
}

// The reverse of fileNameOfBytes: escaped bytes are written raw, the rest as UTF-8. Names must
// pass through here before a system call or a C library gets them, since plain toUtf8 would not
// bring the escaped bytes back.
std::string bytesOfFileName(const QString& name)
{
    std::string bytes;
    bytes.reserve(std::size_t(name.size()));
    QString run; // the characters since the last escaped byte
    const auto flush = [&] {
        bytes += run.toUtf8().toStdString();
        run.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        // A low surrogate after a high one is half of a real character, not an escape. U+1F4C4 is
        // stored as D83D DCC4, and its second half lies inside the escape range.
        const bool afterHigh = i > 0 && name[i - 1].isHighSurrogate();
        if (u >= 0xDC80 && u <= 0xDCFF && !afterHigh) {
            // The characters gathered so far must go out before the raw byte to keep the order.
            // They are gathered rather than converted one by one so that both halves of a
            // surrogate pair are encoded together.
            flush();
            bytes += char(u - 0xDC00);
        } else {
            run += name[i];
        }
    }
    flush();
    return bytes;
}

// For writers that need a file name instead of a device. The callback receives the temporary
// file's path and must have finished writing when it returns. If it throws, placeOutput is never
// reached and the target keeps its old content.
void writeBeside(const QString& fileName, const std::function<void(const QString&)>& write)
{
    const std::string target = outputTarget(fileName);
    gv::TemporaryFile temp;
    if (const std::string why = temp.create(target, kPartSuffix); !why.empty())
        cannotWrite(fileName, why);
    write(fileNameOfBytes(temp.path()));
    placeOutput(temp, target, fileName);
}

// For writers that stream into a device. The target is replaced only after the callback has
// returned and the flush has succeeded, so a failure halfway leaves the old file in place.
void writeDevice(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    const std::string target = outputTarget(fileName);
    gv::TemporaryFile temp;
    if (const std::string why = temp.create(target, kPartSuffix); !why.empty())
        cannotWrite(fileName, why);
    {
        // The QFile borrows the descriptor from temp, which still needs it for placeOutput; hence
        // DontCloseHandle, and hence the block, which ends the QFile before the file is put in
        // place.
        QFile file;
        if (!file.open(temp.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            cannotWrite(fileName, file.errorString().toStdString());
        // A write that failed on the way (a full disk) stays the file's error;
        // the writer may stumble over it first ("a new page cannot be
        // started"), but the file's reason is the one to tell.
        const auto failed = [&] { return file.error() != QFileDevice::NoError; };
        const auto why = [&] {
            // A write cut short leaves Qt no reason ("Unknown error").
            const std::string stopped = gv::whyWritesStopped(temp.fd());
            return stopped.empty() ? file.errorString().toStdString() : stopped;
        };
        try {
            write(file);
        } catch (const ExportError&) {
            // With no error on the file, the exception is the writer's own and passes on.
            // Otherwise it is dropped here, and the check after the flush reports the file's
            // reason instead.
            if (!failed())
                throw;
        }
        // QFile buffers its output, so the last part of the data may meet a full disk only at this
        // flush.
        if (!file.flush() || failed())
            cannotWrite(fileName, why());
    }
    placeOutput(temp, target, fileName);
}

// For content that is already complete in memory. The length is passed along with the pointer, so
// zero bytes inside a workbook do not cut it short.
void writeFileBytes(const QString& fileName, const QByteArray& bytes)
{
    const std::string target = outputTarget(fileName);
    if (const std::string why = gv::replaceFile(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), kPartSuffix);
        !why.empty())
        cannotWrite(fileName, why);
}

namespace {

// Fonts, metrics and laid-out texts kept from page to page: a report
// repeats the same few texts ("0.0", "O.B.") thousands of times.
class PageRenderer {
public:
    // Keeps references to the painter and the report, so both must outlive it. Fonts and shaped
    // texts are made for the painter's device and are of use only with that painter.
    PageRenderer(QPainter& painter, const PreparedReport& report, double sx, double sy)
        : painter_(painter), report_(report), sx_(sx), sy_(sy)
    {
    }
    void paint(int pageIndex);

private:
    // One shaped line: glyph positions are relative to the line's own top left corner, so the same
    // runs serve wherever the text is repeated. The width is kept for right and centre alignment.
    struct Shaped {
        QList<QGlyphRun> runs;
        double width = 0;
    };
    // The texts are kept per style because the same string has other glyphs and widths in another
    // font.
    struct Style {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, Shaped> texts;
    };
    Style& styleOf(int index);
    // Glyphs of one font and colour gathered from text to text and drawn as
    // one run: the PDF then holds one text object for a row of figures
    // instead of one per figure.
    void add(const QGlyphRun& run, QPointF at, const QColor& color);
    // Has to run before anything is painted directly, otherwise the waiting text would land on top
    // of it.
    void flush();

    QPainter& painter_;
    // Holds the font and flags of the waiting glyphs. Glyphs and positions sit in the two lists
    // below, which grow in step; an empty glyph list means that nothing is waiting.
    QGlyphRun batch_;
    QList<quint32> batchGlyphs_;
    QList<QPointF> batchPositions_;
    QColor batchColor_;
    const PreparedReport& report_;
    // Device units per report unit, across and down. paintPages passes dots per millimetre.
    double sx_;
    double sy_;
    // A std::map keeps its entries in place when more are added, so a reference returned by
    // styleOf stays valid.
    std::map<int, Style> styles_;
};

// Builds the font on first use and finds it again later. A report without styles gets the default
// TextStyle for any index; otherwise the index must lie within the report's styles, as it is not
// checked here.
PageRenderer::Style& PageRenderer::styleOf(int index)
{
    auto it = styles_.find(index);
    if (it == styles_.end()) {
        const TextStyle& s = report_.styles.empty() ? TextStyle() : report_.styles[static_cast<std::size_t>(index)];
        const QFont f = fontOf(s);
        it = styles_.emplace(index, Style{f, QFontMetricsF(f, painter_.device()), {}}).first;
    }
    return it->second;
}

void PageRenderer::add(const QGlyphRun& run, QPointF at, const QColor& color)
{
    // A decoration runs under the whole run, so such texts go alone.
    const auto decorated = QGlyphRun::Underline | QGlyphRun::Overline | QGlyphRun::StrikeOut;
    if (run.flags() & decorated) {
        // What was gathered earlier goes out first, which keeps the order of painting.
        flush();
        painter_.setPen(color);
        painter_.drawGlyphRun(at, run);
        return;
    }
    // A glyph run has one font, one set of flags and one colour, so a change in any of them closes
    // the batch.
    if (!batchGlyphs_.isEmpty() &&
        (batchColor_ != color || batch_.rawFont() != run.rawFont() || batch_.flags() != run.flags()))
        flush();
    if (batchGlyphs_.isEmpty()) {
        batch_ = QGlyphRun();
        batch_.setRawFont(run.rawFont());
        batch_.setFlags(run.flags());
        batchColor_ = color;
    }
    batchGlyphs_ += run.glyphIndexes();
    // The batch is drawn at the origin, so the text's own place has to be added to its glyph
    // positions here.
    for (const QPointF& p : run.positions())
        batchPositions_.push_back(p + at);
}

// Clearing the lists is what marks the batch as empty; the old font stays in batch_ until add sets
// up the next one. Calling it with nothing waiting does nothing.
void PageRenderer::flush()
{
    if (batchGlyphs_.isEmpty())
        return;
    batch_.setGlyphIndexes(batchGlyphs_);
    batch_.setPositions(batchPositions_);
    painter_.setPen(batchColor_);
    painter_.drawGlyphRun(QPointF(0, 0), batch_);
    batchGlyphs_.clear();
    batchPositions_.clear();
}

void PageRenderer::paint(int pageIndex)
{
    QPainter& painter = painter_;
    const PreparedReport& report = report_;
    const double sx = sx_, sy = sy_;
    // A page number outside the report draws nothing and raises no error.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(report.pages.size()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Primitive& p : report.pages[static_cast<std::size_t>(pageIndex)].items) {
        // Scales millimetres to device units: at 600 dots per inch the factor is 600 / 25.4, about
        // 23.6, so a 10 mm wide rectangle becomes about 236 units.
        const QRectF r(p.rect.left * sx, p.rect.top * sy, p.rect.width * sx, p.rect.height * sy);
        // Without styles the expression yields a temporary, which the const reference keeps alive
        // for this round of the loop.
        const TextStyle& style = report.styles.empty() ? TextStyle() : report.styles[static_cast<std::size_t>(p.style)];
        // Items are painted in their stored order. Text is only gathered, so it must be drawn
        // before a shape that comes after it.
        if (p.kind != Primitive::Kind::Text)
            flush();
        switch (p.kind) {
        case Primitive::Kind::Text: {
            Style& st = styleOf(p.style);
            // Text with line breaks cannot use the one-line cache and is drawn by the painter
            // itself, which needs its font set. Lines break only at the newlines, and text larger
            // than its rectangle is not clipped.
            if (p.text.contains(QLatin1Char('\n'))) {
                flush();
                painter.setFont(st.font);
                painter.setPen(style.color);
                painter.drawText(r, static_cast<int>(alignmentOf(p.align) | Qt::AlignTop | Qt::TextDontClip), p.text);
                break;
            }
            // One line, shaped once for the whole report.
            auto t = st.texts.find(p.text);
            if (t == st.texts.end()) {
                QTextLayout layout(p.text, st.font, painter.device());
                // No line width is set, so the single line takes in the whole text however long it
                // is.
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                t = st.texts.insert(p.text, Shaped{layout.glyphRuns(), layout.lineAt(0).naturalTextWidth()});
            }
            double x = r.left();
            // With the left edge at 100, a width of 50 and a text 30 wide, right alignment starts
            // at 120 and centring at 110. A text wider than its rectangle sticks out on the left,
            // or on both sides when centred.
            if (p.align == Align::Right)
                x = r.right() - t->width;
            else if (p.align == Align::Center)
                x = r.left() + (r.width() - t->width) / 2;
            for (const QGlyphRun& run : t->runs)
                add(run, QPointF(x, r.top()), style.color);
            break;
        }
        case Primitive::Kind::Line:
            // The pen never gets thinner than one device unit. At 600 dots per inch a 0.2 mm line
            // is about 4.7 units wide; at 96 it would be 0.76 and is raised to 1.
            painter.setPen(QPen(Qt::black, std::max(1.0, p.lineWidth * sx)));
            // The rectangle's size serves as the way from start to end: height 0 gives a
            // horizontal line, width 0 a vertical one.
            painter.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
            break;
        case Primitive::Kind::Box:
            painter.setPen(QPen(Qt::black, std::max(1.0, p.lineWidth * sx)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case Primitive::Kind::Image:
            // An image is a function that draws into the rectangle it is given. A bad index or an
            // empty function leaves the place blank.
            if (p.image >= 0 && p.image < static_cast<int>(report.images.size()) &&
                report.images[static_cast<std::size_t>(p.image)]) {
                // The clip and whatever the image function changes in the painter must not reach
                // the items after it.
                painter.save();
                painter.setClipRect(r);
                report.images[static_cast<std::size_t>(p.image)](painter, r);
                painter.restore();
            }
            break;
        case Primitive::Kind::Check: {
            // The box is a square on the shorter side, set at the top left: a 5 x 3 mm field gives
            // a 3 mm box. Any non-empty text counts as checked and adds the cross.
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.left(), r.top(), side, side);
            painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * sx)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            if (!p.text.isEmpty()) {
                painter.drawLine(box.topLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomLeft());
            }
            break;
        }
        }
    }
    // The last texts of the page are still waiting here and would otherwise be missing from it.
    flush();
    painter.restore();
}

} // namespace

// Uses a fresh renderer for each call, so fonts and shaped texts are not carried over to another
// page; paintPages shares one renderer for that.
void paintPage(QPainter& painter, const PreparedReport& report, int pageIndex, double sx, double sy)
{
    PageRenderer(painter, report, sx, sy).paint(pageIndex);
}

namespace {

// Qt's PDF engine takes two fresh 10 MB buffers to compress every page.
// By default the C library hands such blocks back to the system on free, so
// each page maps and faults in 20 MB anew; that was half the time of a
// report of hundreds of pages. Keep them in the heap instead (process-wide,
// once; blocks of 32 MB and more are still mapped on their own).
void keepPageBuffers()
{
#if defined(__GLIBC__)
    // The static initializer runs once per process, even when several threads arrive together. The
    // first setting keeps blocks below 32 MB off separate mappings; the second lets up to 128 MB
    // of free heap top stay instead of being returned.
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
        return true;
    }();
    (void)once;
#endif
}

} // namespace

// Draws the whole report on a paged device. The layout is set before the painter begins, because
// beginning opens the first page and a later change would miss it.
void paintPages(QPagedPaintDevice& device, const PreparedReport& report)
{
    keepPageBuffers();
    device.setPageLayout(pageLayoutOf(report));
    QPainter painter;
    if (!painter.begin(&device))
        throw ExportError("the page device cannot be opened");
    const double sx = device.logicalDpiX() / 25.4;
    const double sy = device.logicalDpiY() / 25.4;
    PageRenderer renderer(painter, report, sx, sy);
    for (int i = 0; i < static_cast<int>(report.pages.size()); ++i) {
        // The first page is already open, so a new one is asked for only from the second on.
        if (i > 0 && !device.newPage())
            throw ExportError("a new page cannot be started");
        renderer.paint(i);
    }
    painter.end();
}

// Full page mode puts the origin at the paper's corner instead of the printable area, which is
// where the report's coordinates start. When no printer is installed, an upright Letter page
// without margins is set and the report's own size is not used.
void setupPrinter(QPrinter& printer, const PreparedReport& report)
{
    printer.setFullPage(true);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        return;
    }
    printer.setPageLayout(pageLayoutOf(report));
}

// Judges by the part after the last dot, ignoring case, so "Report.PDF" gives Pdf. For an unknown
// or missing suffix it returns false and leaves format unchanged.
bool formatOfFileName(const QString& fileName, ExportFormat& format)
{
    static const std::map<QString, ExportFormat> bySuffix{
        {QStringLiteral("pdf"), ExportFormat::Pdf},  {QStringLiteral("html"), ExportFormat::Html},
        {QStringLiteral("htm"), ExportFormat::Html}, {QStringLiteral("xlsx"), ExportFormat::Xlsx},
        {QStringLiteral("rtf"), ExportFormat::Rtf},  {QStringLiteral("txt"), ExportFormat::Text},
        {QStringLiteral("csv"), ExportFormat::Csv}};
    const auto it = bySuffix.find(QFileInfo(fileName).suffix().toLower());
    if (it == bySuffix.end())
        return false;
    format = it->second;
    return true;
}

// File dialog filters. The patterns use the suffixes that formatOfFileName knows, so a new format
// or suffix has to be added in both.
QString filterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return QStringLiteral("PDF document (*.pdf)");
    case ExportFormat::Html: return QStringLiteral("HTML document (*.html *.htm)");
    case ExportFormat::Xlsx: return QStringLiteral("Excel workbook (*.xlsx)");
    case ExportFormat::Rtf: return QStringLiteral("Rich text (*.rtf)");
    case ExportFormat::Text: return QStringLiteral("Text file (*.txt)");
    case ExportFormat::Csv: return QStringLiteral("Comma separated values (*.csv)");
    }
    return {};
}

void writePdf(const PreparedReport& report, const QString& fileName)
{
    // The PDF is streamed page by page into the temporary file. The writer lives inside the
    // callback, so it is finished and gone before writeDevice flushes and checks the file.
    writeDevice(fileName, [&](QIODevice& device) {
        QPdfWriter pdf(&device);
        pdf.setResolution(600);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Gravelon"));
        paintPages(pdf, report);
    });
}

namespace {

// Commas are taken as thousands separators and removed from a copy, then the rest must parse as a
// whole: "1,234.50" and "-5" are numbers, "-5 m" is not.
bool isPlainNumber(const QString& t)
{
    bool ok = false;
    QLocale::c().toDouble(QString(t).remove(QLatin1Char(',')), &ok);
    return ok;
}

// A text a spreadsheet would take for a formula ("=", "+", "-", "@" first,
// also after blanks, tabs or line breaks, which a spreadsheet passes over)
// is opened by an apostrophe, so that it stays text.
bool looksLikeFormula(const QString& t)
{
    qsizetype first = 0;
    while (first < t.size() && QStringLiteral(" \t\r\n").contains(t[first]))
        ++first;
    // Signed numbers are let through, so "-12.5" stays a number for the spreadsheet while "-A1"
    // gets the apostrophe.
    return first < t.size() && QStringLiteral("=+-@").contains(t[first]) && !isPlainNumber(t);
}

// The apostrophe is added before the quoting so that it ends up inside the quotes. With ";" as
// separator, the text =1;"x" becomes "'=1;""x""". Cells that hold a number skip the formula test.
QString csvField(const Cell& c, QChar sep)
{
    QString t = plainText(c.text);
    if (!c.number && looksLikeFormula(t))
        t.prepend(QLatin1Char('\''));
    if (t.contains(sep) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
        t = QLatin1Char('"') + t.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return t;
}

} // namespace

// Drops control characters below 0x20 except tab, line feed and carriage return. XML, and with it
// the workbook, allows no others in that range.
QString plainText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += ch;
    }
    return out;
}

// Separators stand only between cells, and a row without cells still yields an empty line, so
// exported rows and records keep in step. The same separator decides which fields need quotes.
void writeCsv(const PreparedReport& report, const QString& fileName, QChar sep)
{
    QString out;
    for (const Row* rowp : report.exportedRows()) {
        const Row& row = *rowp;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0)
                out += sep;
            out += csvField(row.cells[i], sep);
        }
        out += QLatin1String("\r\n");
    }
    writeTextFile(fileName, out);
}

void writeText(const PreparedReport& report, const QString& fileName)
{
    // Columns as wide as their widest cell; numbers right-aligned.
    std::vector<int> widths;
    for (const Row* rowp : report.exportedRows())
        for (std::size_t i = 0; i < rowp->cells.size(); ++i) {
            const Row& row = *rowp;
            if (widths.size() <= i)
                widths.resize(i + 1, 0);
            // Only detail rows count, so a long heading does not stretch a column. The size is
            // taken before control characters are removed, so it is never smaller than the text
            // printed later.
            if (row.kind == RowKind::Detail)
                widths[i] = std::max(widths[i], static_cast<int>(row.cells[i].text.size()));
        }
    // The title is a header: an export without headers starts with the rows.
    QString out = report.title.isEmpty() || !report.exportHeaders ? QString() : plainText(report.title) + QLatin1String("\r\n");
    for (const Row* rowp : report.exportedRows()) {
        const Row& row = *rowp;
        QString line;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& c = row.cells[i];
            // Rows of other kinds get width 0, which means no padding at all; their cells are just
            // joined with two blanks.
            const int w = row.kind == RowKind::Detail ? widths[i] : 0;
            const QString text = plainText(c.text);
            // Padding never shortens a text. At width 6 the number "12.5" becomes "  12.5", while
            // a name of four letters gets its two blanks behind it.
            line += (i > 0 ? QStringLiteral("  ") : QString()) + (c.number ? text.rightJustified(w) : text.leftJustified(w));
        }
        // The padding of the last column would leave blanks at the line's end.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1String("\r\n");
    }
    writeTextFile(fileName, out);
}

namespace {

// A picture of the report as PNG bytes, drawn at a fixed resolution.
QByteArray pngOf(const PreparedReport& report, const RowPicture& picture)
{
    constexpr double dpi = 150;
    const auto pixels = [](double mm) {
        // 100 mm give 100 / 25.4 * 150 = 590.6, so 591 pixels. The clamp limits the image to 6000
        // pixels a side and keeps at least one; not-a-number passes through the clamp and is
        // caught on the next line.
        const double px = std::clamp(mm / 25.4 * dpi, 1.0, 6000.0);
        return std::isfinite(px) ? static_cast<int>(std::lround(px)) : 1;
    };
    QImage image(pixels(picture.width), pixels(picture.height), QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage has undefined content. The white also remains as the picture when the report
    // has no drawing function for it.
    image.fill(Qt::white);
    // The index is used unchecked, so the caller has to test it first, as writeHtml does.
    const auto& paint = report.images[static_cast<std::size_t>(picture.image)];
    if (paint) {
        // The painter's block ends before the image is saved, so that drawing is complete by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF all(QPointF(0, 0), QSizeF(image.size()));
        painter.setClipRect(all);
        paint(painter, all);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void writeHtml(const PreparedReport& report, const QString& fileName)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                  plainText(report.title).toHtmlEscaped() +
                  QStringLiteral("</title>\n<style>body{font-family:'Liberation Sans',Arial,sans-serif;font-size:10pt}"
                                 "td{padding:1px 6px}td.n{text-align:right}img{display:block}</style></head><body>\n");
    // The pictures go in the page itself, so the file stands alone.
    bool inTable = false;
    // The next picture to place. It only moves forward, so the pictures must be ordered by
    // beforeRow, and none is written twice.
    std::size_t next = 0;
    const auto picturesBefore = [&](std::size_t row) {
        for (; next < report.pictures.size() && report.pictures[next].beforeRow <= row; ++next) {
            const RowPicture& pic = report.pictures[next];
            if (pic.image < 0 || pic.image >= static_cast<int>(report.images.size()))
                continue;
            // An image cannot stand between table rows, so the open table is closed, and the next
            // row opens a new one.
            if (inTable)
                out += QStringLiteral("</table>\n");
            inTable = false;
            // Base64 contains no percent sign, so the later arg calls find only their own places
            // in the string.
            out += QStringLiteral("<img src=\"data:image/png;base64,%1\" alt=\"\" style=\"width:%2mm;height:%3mm\">\n")
                       .arg(QString::fromLatin1(pngOf(report, pic).toBase64()))
                       .arg(pic.width, 0, 'f', 1)
                       .arg(pic.height, 0, 'f', 1);
        }
    };
    for (const Row* rowp : report.exportedRows()) {
        const Row& row = *rowp;
        // The number is the row's place in report.rows, not its count among the exported rows.
        // With rows 0, 1 and 5 exported, a picture meant for before row 3 appears just before row
        // 5. This needs the row pointers to point into report.rows.
        picturesBefore(static_cast<std::size_t>(rowp - report.rows.data()));
        if (!inTable)
            out += QStringLiteral("<table>\n");
        inTable = true;
        out += QStringLiteral("<tr>");
        for (const Cell& c : row.cells)
            out += (c.number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + plainText(c.text).toHtmlEscaped() +
                   QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    // Pictures placed after the last exported row come out here, as do those of a report that
    // exports no rows.
    picturesBefore(report.rows.size());
    if (inTable)
        out += QStringLiteral("</table>\n");
    out += QStringLiteral("</body></html>\n");
    writeTextFile(fileName, out);
}

namespace {

QString rtfEscape(const QString& t)
{
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        // Backslash and braces are RTF syntax and need a backslash before them. CR LF must give
        // one break: the CR falls through to the control characters and is dropped, while a CR on
        // its own counts as a break.
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(t[i]);
        else if (u == '\n' || (u == '\r' && (i + 1 == t.size() || t[i + 1] != QLatin1Char('\n'))))
            out += QLatin1String("\\line ");
        else if (u < 0x20 && u != '\t')
            continue; // a control character has no place in the text
        else if (u < 0x80)
            out += t[i];
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
    return out;
}

} // namespace

// With a caption style the title is centred in that font, which becomes \f1; without one it is
// bold in the base font. RTF counts sizes in half points, so a 14 point caption gives \fs28 and
// the base \fs20 is 10 points.
void writeRtf(const PreparedReport& report, const QString& fileName, const std::optional<TextStyle>& caption)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}{\\f1 %1;}}\\fs20\n")
                      .arg(rtfEscape(caption ? caption->family : QStringLiteral("Liberation Sans")));
    // The title is a header: an export without headers holds the rows alone.
    if (report.exportHeaders && caption)
        out += QStringLiteral("\\pard\\qc{\\f1\\fs%1%2 ")
                   .arg(static_cast<int>(caption->pointSize * 2))
                   .arg(caption->bold ? QStringLiteral("\\b") : QString()) +
               rtfEscape(report.title) + QStringLiteral("}\\par\\pard\n");
    else if (report.exportHeaders)
        out += QStringLiteral("{\\b ") + rtfEscape(report.title) + QStringLiteral("}\\par\n");
    for (const Row* rowp : report.exportedRows()) {
        const Row& row = *rowp;
        // A table row has to define at least one cell, so rows without cells are left out.
        if (row.cells.empty())
            continue;
        out += QStringLiteral("\\trowd");
        // The cell edges come before the contents, one for each \cell written below. They are
        // right edges counted from the margin, in twentieths of a point: 1500, 3000, 4500, so
        // columns are about 26 mm wide.
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            out += QStringLiteral("\\cellx%1").arg(1500 * static_cast<int>(i + 1));
        out += QLatin1Char('\n');
        // \pard resets the paragraph, so the right alignment of a number does not carry over to
        // the cell after it.
        for (const Cell& c : row.cells)
            out += (c.number ? QStringLiteral("\\pard\\intbl\\qr ") : QStringLiteral("\\pard\\intbl ")) +
                   rtfEscape(c.text) + QStringLiteral("\\cell ");
        out += QStringLiteral("\\row\n");
    }
    out += QStringLiteral("}\n");
    writeTextFile(fileName, out);
}

// A mask is used as the workbook's number format unchanged.
QString spreadsheetFormat(const std::string& mask)
{
    return QString::fromStdString(mask);
}

namespace {

// A file in memory with a path, for a library that writes only to a named
// file. The workbook library reports a full disk on standard error before
// it answers; writing to memory, it meets none, and the bytes then go out as
// every export's do.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("gravelon-export", MFD_CLOEXEC)) {}
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A descriptor alone is not enough: the library opens the file by its /proc path, which exists
    // only where /proc is mounted.
    bool usable() const { return fd_ >= 0 && QFileInfo::exists(path()); }
    // Means something only within this process and while this object holds the descriptor open.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }
    // Reads from offset 0 with pread, so the descriptor's own position does not matter. The
    // workbook must be closed before this is called, since only then is its content complete.
    QByteArray bytes() const
    {
        QByteArray out;
        char buf[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw ExportError(std::string("the workbook cannot be read back: ") + std::strerror(errno));
            if (n == 0)
                return out;
            out.append(buf, n);
            at += n;
        }
    }

private:
    int fd_;
};

// The workbook library prints its own "[ERROR] ..." lines on standard
// error when a write fails, before the caller can say what failed; the
// caller's message names the file and the reason, so the library's lines
// are kept off standard error while it works.
class QuietStandardError {
public:
    QuietStandardError()
    {
        // Text already buffered belongs on the real standard error, so it is written before the
        // switch.
        std::fflush(stderr);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Stays -1 if either the sink or the copy cannot be had; standard error is then left
        // alone, and the destructor has nothing to restore. The switch holds for the whole
        // process, other threads included.
        saved_ = sink >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        if (saved_ >= 0)
            ::dup2(sink, STDERR_FILENO);
        if (sink >= 0)
            ::close(sink);
    }
    ~QuietStandardError()
    {
        if (saved_ < 0)
            return;
        // Flushing and restoring may change errno, which code after this object may still want to
        // read.
        const int err = errno;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        errno = err;
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// Writes the workbook to path, while messages name fileName, the file the user asked for. The path
// may be a place in memory or a temporary file.
void writeWorkbook(const PreparedReport& report, const QString& fileName, const QString& path, const XlsxSheet& look)
{
    const QuietStandardError quiet;
    const QByteArray pathBytes = QByteArray::fromStdString(bytesOfFileName(path));
    lxw_workbook* book = workbook_new(pathBytes.constData());
    if (!book)
        throw ExportError("cannot write " + fileName.toStdString());
    const QByteArray sheetName = look.name.toUtf8();
    // Without a name the library picks its own. A null sheet means the given name was refused; the
    // book is then closed before the throw so that it is not left allocated.
    lxw_worksheet* sheet = workbook_add_worksheet(book, look.name.isEmpty() ? nullptr : sheetName.constData());
    if (!sheet) {
        workbook_close(book);
        throw ExportError("the sheet name " + look.name.toStdString() + " is not allowed");
    }
    // "&C" is the header and footer code for the centre section.
    if (!look.pageFooter.isEmpty())
        worksheet_set_footer(sheet, (QStringLiteral("&C") + plainText(look.pageFooter)).toUtf8().constData());
    std::map<std::string, lxw_format*> formats;
    lxw_row_t r = 0;
    for (const Row* rowp : report.exportedRows()) {
        const Row& row = *rowp;
        lxw_col_t c = 0;
        for (const Cell& cell : row.cells) {
            lxw_error e = LXW_NO_ERROR;
            if (cell.number) {
                // A reference to the map's slot, so the format made below is remembered: cells
                // with the same mask share one format. An empty mask leaves it null, which means
                // the default format.
                lxw_format*& f = formats[cell.mask];
                if (!f && !cell.mask.empty()) {
                    f = workbook_add_format(book);
                    format_set_num_format(f, spreadsheetFormat(cell.mask).toUtf8().constData());
                }
                e = worksheet_write_number(sheet, r, c, *cell.number, f);
            } else {
                // Written as a string cell, so a text starting with "=" stays text here without
                // the apostrophe that CSV needs.
                e = worksheet_write_string(sheet, r, c, plainText(cell.text).toUtf8().constData(), nullptr);
            }
            if (e != LXW_NO_ERROR) {
                // A cell left out would pass unnoticed.
                char at[32];
                lxw_rowcol_to_cell(at, r, c);
                workbook_close(book);
                throw ExportError("cannot write " + fileName.toStdString() + ": cell " + at + ": " +
                                  (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED
                                       ? std::string("the text is longer than the 32,767 characters a cell holds")
                                       : std::string(lxw_strerror(e))));
            }
            ++c;
        }
        ++r;
    }
    // Cleared so that an errno left from earlier work is not taken for the reason why closing, and
    // with it the actual writing, failed.
    errno = 0;
    if (const lxw_error e = workbook_close(book); e != LXW_NO_ERROR) {
        // The library names no reason for a failed write; the system does.
        const int err = errno;
        throw ExportError("cannot write " + fileName.toStdString() + ": " +
                          (err == EFBIG || err == ENOSPC ? std::strerror(err) : lxw_strerror(e)));
    }
}

} // namespace

// Builds the workbook in memory and then writes the bytes out like the other formats. Where the
// memory file cannot be used, the library writes straight into the temporary file beside the
// target.
void writeXlsx(const PreparedReport& report, const QString& fileName, const XlsxSheet& look)
{
    (void)outputTarget(fileName); // refused before the work
    const MemoryFile memory;
    if (!memory.usable()) {
        writeBeside(fileName, [&](const QString& part) { writeWorkbook(report, fileName, part, look); });
        return;
    }
    // writeWorkbook closes the book before it returns, so bytes() reads a finished file.
    writeWorkbook(report, fileName, memory.path(), look);
    writeFileBytes(fileName, memory.bytes());
}

// The separator matters for CSV alone. XLSX and RTF are written here with their default sheet and
// caption settings; callers who want others call those writers directly.
void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName, QChar csvSeparator)
{
    switch (format) {
    case ExportFormat::Pdf: writePdf(report, fileName); return;
    case ExportFormat::Html: writeHtml(report, fileName); return;
    case ExportFormat::Xlsx: writeXlsx(report, fileName); return;
    case ExportFormat::Rtf: writeRtf(report, fileName); return;
    case ExportFormat::Text: writeText(report, fileName); return;
    case ExportFormat::Csv: writeCsv(report, fileName, csvSeparator); return;
    }
}

} // namespace gv::report
