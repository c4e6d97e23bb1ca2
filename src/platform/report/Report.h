#pragma once

// A banded report: bands of controls laid out in millimetres, run over a
// dataset once by prepare() into pages of positioned primitives and a stream
// of rows. Preview, print and every export replay that one result.
//
//   gv::report::Report r;
//   auto& detail = r.addBand(gv::report::BandKind::Detail, 5);
//   detail.addData("Location", {0, 0, 20, 5});
//   r.setDataset(&table);
//   gv::report::PreparedReport p = r.prepare();
//
// A hook runs before the report and before each band; it may change
// captions, sizes, enabled states and what images draw.

#include "PreparedReport.h"

#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gv {
class Dataset;
class Field;
} // namespace gv

namespace gv::report {

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, Child, PageFooter, SubFooter };

enum class ControlKind { Label, Data, Sum, PageNumber, ReportTitle, Memo, Image, Line, CheckBox };

struct Frame {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};

class Band;

class Control {
public:
    ControlKind kind = ControlKind::Label;
    Rect rect;              // on its band, millimetres
    Align align = Align::Left;
    std::optional<TextStyle> style; // the report's font when not set
    bool enabled = true;
    QString caption;        // label text, memo lines, prefix of a page number
    std::string field;      // the field of a data text, sum or check box
    std::string mask;       // number mask; the field's display format when empty
    // A label that stands for a number (exports write the number).
    std::optional<double> value;
    // Draws an image control in its rectangle (device pixels).
    std::function<void(QPainter&, const QRectF&)> paint;
    // Whether the exports carry this control.
    bool exported = true;

    void setCaption(const QString& text) { caption = text; value.reset(); }
    void setNumber(double v, const QString& text)
    {
        caption = text;
        value = v;
    }
};

class Band {
public:
    Band(BandKind kind, double h) : height(h), kind_(kind) {}

    BandKind kind() const { return kind_; }
    double height;          // millimetres; 0 prints nothing
    bool enabled = true;
    Frame frame;
    // Runs before the band prints.
    std::function<void(Band&)> beforePrint;
    // A sub-detail's dataset (walked once per master record); a group
    // header's field (a new group starts when its text changes).
    gv::Dataset* dataset = nullptr;
    std::string groupField;
    // A group header's key, in place of its field's text.
    std::function<std::string()> groupKey;
    // Repeated at the top of each page (group and column headers).
    bool repeatOnEachPage = false;

    Control& addLabel(const QString& caption, Rect rect, Align align = Align::Left);
    Control& addData(const std::string& field, Rect rect, Align align = Align::Left, std::string mask = {});
    Control& addSum(const std::string& field, Rect rect, std::string mask = {});
    Control& addPageNumber(const QString& prefix, Rect rect, Align align = Align::Left);
    Control& addReportTitle(Rect rect, Align align = Align::Left);
    Control& addMemo(Rect rect);
    Control& addImage(Rect rect, std::function<void(QPainter&, const QRectF&)> paint);
    Control& addLine(Rect rect);
    Control& addCheckBox(const std::string& field, Rect rect);

    // Bands printed right after this one (and after their own children).
    Band& addChild(double height);
    const std::vector<Band*>& children() const { return children_; }
    // A sub-detail's footer, printed after its records (also when there are
    // none); its sums cover the records of the one master record.
    Band& addFooter(double height);
    const std::vector<Band*>& footers() const { return footers_; }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

private:
    friend class Report;
    Control& add(ControlKind kind, Rect rect);
    BandKind kind_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Band*> children_;
    std::vector<Band*> footers_;
    class Report* report_ = nullptr;
};

// Paper, orientation and margins in millimetres. Length runs down the page,
// width across it, as the page is printed.
struct PageSettings {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    bool landscape = false;
    double length = 279.4;
    double width = 215.9;
    double topMargin = 10.0;
    double bottomMargin = 10.0;
    double leftMargin = 10.0;
    double rightMargin = 10.0;

    // Paper and orientation set length and width from the paper's size.
    void setPaper(QPageSize::PageSizeId id, bool landscapeOrientation);
};

class Report {
public:
    Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    TextStyle font;          // the report font
    PageSettings page;
    bool printIfEmpty = true;
    // Runs before the report prints, every time it is prepared.
    std::function<void(Report&)> beforePrint;
    // What the preview's Save offers.
    std::vector<ExportFormat> exportFormats{ExportFormat::Pdf, ExportFormat::Html};
    QChar csvSeparator = QLatin1Char(',');
    // Tabular exports carry the header, summary and footer rows.
    bool exportHeaders = true;

    gv::Dataset* dataset() const { return dataset_; }
    void setDataset(gv::Dataset* ds) { dataset_ = ds; }

    Band& addBand(BandKind kind, double height);
    // Bands in the order they were added (children excluded).
    std::vector<Band*> bands(BandKind kind) const;
    Band* band(BandKind kind) const;

    // No detail or sub-detail band: the summary is what the report reports,
    // and exports without headers keep it.
    bool summaryIsBody() const { return bands(BandKind::Detail).empty() && bands(BandKind::SubDetail).empty(); }

    // True while a run is meant for an export (hooks may leave bands out).
    bool exporting() const { return exporting_; }
    // Runs the report once.
    PreparedReport prepare(bool forExport = false);

    // The printable width between the margins.
    double contentWidth() const { return page.width - page.leftMargin - page.rightMargin; }

private:
    friend class Band;
    friend class Preparer;
    gv::Dataset* dataset_ = nullptr;
    std::vector<std::unique_ptr<Band>> bands_;
    bool exporting_ = false;
};

// The text a field shows in a report: its number by mask (the field's own
// display format when the mask is empty), else its display text.
Cell fieldCell(const gv::Field& field, const std::string& mask);

} // namespace gv::report
