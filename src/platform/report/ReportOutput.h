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

// Writes through a file beside the target, put in place only when whole;
// write gets the path of that file.
void writeBeside(const QString& fileName, const std::function<void(const QString&)>& write);
// Writes the bytes in place of the file, all or nothing.
void writeFileBytes(const QString& fileName, const QByteArray& bytes);

// Writes in the given format.
void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName, QChar csvSeparator);

// The spreadsheet number format of a display mask ("#,##0.00" stays,
// quoted text and sections too).
QString spreadsheetFormat(const std::string& mask);

} // namespace gv::report
