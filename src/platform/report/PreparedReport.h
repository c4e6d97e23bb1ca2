#pragma once

// The result of running a report once: pages of primitives positioned in
// millimetres from the paper's top-left corner, and the rows the bands
// printed, in order, for the tabular exports.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QRectF;

namespace gv::report {

struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

enum class Align { Left, Center, Right };

struct TextStyle {
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class ExportFormat { Pdf, Html, Xlsx, Rtf, Text, Csv };

struct Primitive {
    enum class Kind { Text, Line, Box, Image, Check };
    Kind kind = Kind::Text;
    Rect rect;
    QString text;           // Text; a check box's state is "1" or ""
    Align align = Align::Left;
    int style = 0;          // index into PreparedReport::styles
    double lineWidth = 0.2; // millimetres
    int image = -1;         // index into PreparedReport::images
};

struct Page {
    std::vector<Primitive> items;
};

// One printed value: its text and, for a number, the number and its mask.
struct Cell {
    QString text;
    std::optional<double> number;
    std::string mask;
};

enum class RowKind { Header, Detail, Summary, Footer };

struct Row {
    RowKind kind = RowKind::Detail;
    std::vector<Cell> cells;
};

// A picture between the rows (an image control of a band): the HTML export
// shows it before rows[beforeRow], at its printed size.
struct RowPicture {
    std::size_t beforeRow = 0;
    int image = -1; // index into PreparedReport::images
    double width = 0; // millimetres
    double height = 0;
};

struct PreparedReport {
    QString title;
    double pageWidth = 215.9;   // millimetres, as printed
    double pageLength = 279.4;
    bool landscape = false;
    std::vector<TextStyle> styles;
    std::vector<std::function<void(QPainter&, const QRectF&)>> images;
    std::vector<Page> pages;
    std::vector<Row> rows;
    std::vector<RowPicture> pictures;
    // Tabular exports carry header, summary and footer rows too.
    bool exportHeaders = true;
    // The report has no detail band: its summary is what it reports, and
    // an export without headers still carries it.
    bool summaryIsBody = false;

    // The rows a tabular export writes.
    std::vector<const Row*> exportedRows() const;

    int styleIndex(const TextStyle& s);
};

} // namespace gv::report
