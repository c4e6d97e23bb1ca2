#pragma once

// A table exported to a file: lines above the rows, the columns with their
// captions, the rows, lines below them. The lines are plain texts with a tab
// between label and value columns; each format places them its own way
// (spreadsheets and documents split them into cells at the tabs, text keeps
// them as they are, SQL as comments; a dBASE table and a database file hold
// the records only).
//
//   gv::report::ExportTable t = gv::report::tableOf(dataset);
//   t.header = {"Scale: \t40", ""};
//   gv::report::writeTable(t, gv::report::TableFormat::Ods, "grid.ods", {});
//
// Files are written beside the target and moved in when whole; a file that
// cannot be written throws ExportError naming the reason.

#include "PreparedReport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace gv {
class Dataset;
}

namespace gv::report {

struct ExportColumn {
    QString name;    // the field's name
    QString caption; // the grid's title of it
    bool numeric = false;
    int decimals = 0; // of a numeric column, from its mask
};

struct ExportTable {
    QString title;
    QStringList header;
    std::vector<ExportColumn> columns;
    std::vector<std::vector<Cell>> rows;
    QStringList footer;
};

// The export dialog's list, in its order. XLS, Word and Access have no
// writer on this platform: XLSX, DOCX and SQLite take their place.
enum class TableFormat { Xls, Word, Rtf, Html, Xml, Dbf, Pdf, Txt, Csv, Dif, Sylk, Sql, Clipboard, Ods, Odt, Docx, Access };

struct TableExportOptions {
    QChar csvSeparator = QLatin1Char(',');
    QString sheetTitle = QStringLiteral("Sheet 1");
    // "&P" the page number, "&N" the page count.
    QString pageFooter = QStringLiteral("Page &P of &N");
    QString tableName = QStringLiteral("EXPORT_TABLE");
    TextStyle captionStyle{QStringLiteral("Arial"), 12, true};
};

std::vector<TableFormat> tableFormats();
// The list's caption ("XLS", "Word", ...).
QString captionOf(TableFormat format);
// The suffix of the file written ("xlsx", "docx", "sqlite" ...); empty for the clipboard.
QString suffixOf(TableFormat format);
// The format a file name's suffix names; false for an unknown suffix.
bool tableFormatOfFileName(const QString& fileName, TableFormat& format);
// The file-dialog filter, e.g. "OpenDocument spreadsheet (*.ods)".
QString filterOf(TableFormat format);

// The visible fields of a dataset and its visible records, in grid order.
ExportTable tableOf(const gv::Dataset& dataset);

// Writes the file (the clipboard is the caller's: see tableText).
void writeTable(const ExportTable& table, TableFormat format, const QString& fileName, const TableExportOptions& options);
// The table as tab-separated text, for the clipboard.
QString tableText(const ExportTable& table);

} // namespace gv::report
