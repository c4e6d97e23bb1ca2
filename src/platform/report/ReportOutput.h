#pragma once

// Replaying a prepared report: painting its pages (screen, printer, PDF)
// and writing its rows as HTML, XLSX, RTF, text or CSV. A file that cannot
// be written throws ExportError naming the reason; nothing half-written is
// left in its place.

#include "PreparedReport.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class QIODevice;
class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace gv::report {

class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Paints one page; (0, 0) of the painter is the paper's top-left corner,
// with the given device pixels per millimetre.
void paintPage(QPainter& painter, const PreparedReport& report, int pageIndex, double pxPerMmX, double pxPerMmY);

// Paints every page onto a printer or PDF writer, one after another (the
// device's page size is set to the report's, with no margins).
void paintPages(QPagedPaintDevice& device, const PreparedReport& report);

// The report's paper with no margins.
QPageLayout pageLayoutOf(const PreparedReport& report);

// The printer's page set to the report's, or Letter portrait when no
// printer exists.
void setupPrinter(QPrinter& printer, const PreparedReport& report);

// The format a file name's suffix names; false for an unknown suffix.
bool formatOfFileName(const QString& fileName, ExportFormat& format);
// The file-dialog filter of a format, e.g. "PDF document (*.pdf)".
QString filterOf(ExportFormat format);

// The text without the control characters no text export carries: all
// below a space but tab and the line breaks.
QString plainText(const QString& text);

void writePdf(const PreparedReport& report, const QString& fileName);
void writeCsv(const PreparedReport& report, const QString& fileName, QChar separator);
void writeText(const PreparedReport& report, const QString& fileName);
void writeHtml(const PreparedReport& report, const QString& fileName);
// The title in the caption style when one is given (centred), else bold.
void writeRtf(const PreparedReport& report, const QString& fileName, const std::optional<TextStyle>& caption = {});
// A sheet's name and its printed page footer ("&P" page, "&N" pages).
struct XlsxSheet {
    QString name;
    QString pageFooter;
};
void writeXlsx(const PreparedReport& report, const QString& fileName, const XlsxSheet& sheet = {});

// Every export writes the same way: through the file's symbolic links, into
// a temporary file of its own beside the target, flushed to the disk and
// then renamed over the target, so that a failure (a full disk) leaves the
// previous file as it was. A folder, something that is not a regular file
// (a FIFO, a device) and a read-only file are refused untouched.
//
// write gets the path of the temporary file, for a library that opens it
// by name.
void writeBeside(const QString& fileName, const std::function<void(const QString&)>& write);
// write gets the temporary file open for writing.
void writeDevice(const QString& fileName, const std::function<void(QIODevice&)>& write);
void writeFileBytes(const QString& fileName, const QByteArray& bytes);

// File names are bytes, not always UTF-8. A name's bytes that are no UTF-8
// travel in a QString as the lone surrogates U+DC80 to U+DCFF, one for each
// byte, so that an export writes exactly the name it was given.
QString fileNameOfBytes(const std::string& bytes);
std::string bytesOfFileName(const QString& name);

// Writes in the given format.
void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName, QChar csvSeparator);

// The spreadsheet number format of a display mask ("#,##0.00" stays,
// quoted text and sections too).
QString spreadsheetFormat(const std::string& mask);

} // namespace gv::report
