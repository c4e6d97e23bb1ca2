/*
 * Builds banded reports and runs them into pages and rows. Band and Report store the definition;
 * Report::prepare hands it to a Preparer, which walks the dataset and sends each band through
 * printBand. That runs the band's hook, breaks the page when needed and calls emitBand, which
 * writes primitives to the last page and, when asked to record, the same values as export rows.
 * The cursor y_, the page number and the running sums are shared by these steps, so the order in
 * which bands print decides what they show.
 */
#include "Report.h"

#include "platform/core/Dataset.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

#include <QSizeF>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <cmath>
#include <map>

namespace gv::report {

// Equal styles share one entry. New ones go at the end, so an index already stored in a primitive
// stays right.
int PreparedReport::styleIndex(const TextStyle& s)
{
    for (std::size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == s)
            return static_cast<int>(i);
    styles.push_back(s);
    return static_cast<int>(styles.size() - 1);
}

// The pointers lead into rows and go stale when rows is changed. With exportHeaders off, a report
// of one header and one summary row yields just the summary when summaryIsBody is set, and nothing
// otherwise.
std::vector<const Row*> PreparedReport::exportedRows() const
{
    std::vector<const Row*> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        if (exportHeaders || r.kind == RowKind::Detail || (summaryIsBody && r.kind == RowKind::Summary))
            out.push_back(&r);
    return out;
}

// ---------------------------------------------------------------------------
// Definition

Control& Band::add(ControlKind kind, Rect rect)
{
    // Each control has its own allocation, so the reference returned here stays valid while
    // controls_ grows.
    controls_.push_back(std::make_unique<Control>());
    Control& c = *controls_.back();
    c.kind = kind;
    c.rect = rect;
    return c;
}

Control& Band::addLabel(const QString& caption, Rect rect, Align align)
{
    Control& c = add(ControlKind::Label, rect);
    c.caption = caption;
    c.align = align;
    return c;
}

Control& Band::addData(const std::string& field, Rect rect, Align align, std::string mask)
{
    Control& c = add(ControlKind::Data, rect);
    c.field = field;
    c.align = align;
    c.mask = std::move(mask);
    return c;
}

Control& Band::addSum(const std::string& field, Rect rect, std::string mask)
{
    Control& c = add(ControlKind::Sum, rect);
    c.field = field;
    c.align = Align::Right;
    c.mask = std::move(mask);
    return c;
}

Control& Band::addPageNumber(const QString& prefix, Rect rect, Align align)
{
    Control& c = add(ControlKind::PageNumber, rect);
    c.caption = prefix;
    c.align = align;
    return c;
}

Control& Band::addReportTitle(Rect rect, Align align)
{
    Control& c = add(ControlKind::ReportTitle, rect);
    c.align = align;
    return c;
}

Control& Band::addMemo(Rect rect) { return add(ControlKind::Memo, rect); }

Control& Band::addImage(Rect rect, std::function<void(QPainter&, const QRectF&)> paint)
{
    Control& c = add(ControlKind::Image, rect);
    c.paint = std::move(paint);
    c.exported = false;
    return c;
}

Control& Band::addLine(Rect rect)
{
    Control& c = add(ControlKind::Line, rect);
    c.exported = false;
    return c;
}

Control& Band::addCheckBox(const std::string& field, Rect rect)
{
    Control& c = add(ControlKind::CheckBox, rect);
    c.field = field;
    return c;
}

Band& Band::addFooter(double h)
{
    // The report owns the footer and this band keeps a plain pointer to it. The separate kind lets
    // collectSumFields find the footer's sums; run() does not print that kind by itself.
    Band& footer = report_->addBand(BandKind::SubFooter, h);
    footers_.push_back(&footer);
    return footer;
}

Band& Band::addChild(double h)
{
    Band& child = report_->addBand(BandKind::Child, h);
    children_.push_back(&child);
    return child;
}

void PageSettings::setPaper(QPageSize::PageSizeId id, bool landscapeOrientation)
{
    paper = id;
    landscape = landscapeOrientation;
    const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
    // Sorting the sides first makes the result depend on the orientation alone: A4 is 210 by 297
    // mm, so landscape gives width 297 and length 210. The margins are left as they are.
    const double shortSide = std::min(mm.width(), mm.height());
    const double longSide = std::max(mm.width(), mm.height());
    width = landscape ? longSide : shortSide;
    length = landscape ? shortSide : longSide;
}

Report::Report() = default;

Band& Report::addBand(BandKind kind, double height)
{
    bands_.push_back(std::make_unique<Band>(kind, height));
    bands_.back()->report_ = this;
    return *bands_.back();
}

std::vector<Band*> Report::bands(BandKind kind) const
{
    std::vector<Band*> out;
    for (const auto& b : bands_)
        if (b->kind() == kind)
            out.push_back(b.get());
    return out;
}

Band* Report::band(BandKind kind) const
{
    for (const auto& b : bands_)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

Cell fieldCell(const gv::Field& field, const std::string& mask)
{
    Cell cell;
    const bool numeric = field.dataType() == FieldType::Float || field.dataType() == FieldType::Integer;
    if (numeric && !field.isNull()) {
        const double v = field.asFloat();
        const std::string& m = mask.empty() ? field.displayFormat() : mask;
        cell.number = v;
        cell.mask = m;
        cell.text = QString::fromStdString(m.empty() ? field.displayText() : formatFloatMask(v, m));
    } else {
        cell.text = QString::fromStdString(field.displayText());
    }
    return cell;
}

// ---------------------------------------------------------------------------
// Preparing

namespace {

bool isNumberMask(const std::string& m) { return !m.empty(); }

} // namespace

// One run of one report. The object holds the cursor, sums and field cache of that run, and run()
// moves the result out, so it serves for a single call.
class Preparer {
public:
    Preparer(Report& r, bool forExport) : r_(r)
    {
        r_.exporting_ = forExport;
        // The band lists are taken before the report's beforePrint hook runs, so a band that hook
        // creates with addBand is not printed by this run.
        for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::GroupHeader,
                           BandKind::Detail, BandKind::SubDetail, BandKind::GroupFooter, BandKind::Summary,
                           BandKind::Child, BandKind::PageFooter, BandKind::SubFooter})
            bands_[static_cast<std::size_t>(k)] = r_.bands(k);
    }

    PreparedReport run()
    {
        ScopedValue<bool> exporting(r_.exporting_, r_.exporting_);
        // The hook goes first because the title, page size, sum controls and dataset are read
        // after it and may be changed by it.
        if (r_.beforePrint)
            r_.beforePrint(r_);
        out_.title = r_.title;
        out_.pageWidth = r_.page.width;
        out_.pageLength = r_.page.length;
        out_.landscape = r_.page.landscape;
        out_.exportHeaders = r_.exportHeaders;
        out_.summaryIsBody = r_.summaryIsBody();
        collectSumFields();

        gv::Dataset* ds = r_.dataset();
        const bool haveRecords = ds && ds->active() && !ds->isEmpty();
        if (!haveRecords && !r_.printIfEmpty)
            return std::move(out_);

        // The page is opened first, so titles print below the page and column headers.
        newPage();
        for (Band* b : bands(BandKind::Title))
            printBand(*b, RowKind::Header);
        if (haveRecords)
            walk(*ds);
        for (Band* b : bands(BandKind::Summary))
            printBand(*b, RowKind::Summary);
        endPage(true);
        return std::move(out_);
    }

private:
    const std::vector<Band*>& bands(BandKind k) const { return bands_[static_cast<std::size_t>(k)]; }

    Report& r_;
    // Indexed by the numeric value of BandKind, which has 11 kinds; a new kind needs a larger
    // array and a place in the constructor's list.
    std::array<std::vector<Band*>, 11> bands_;
    PreparedReport out_;
    int reportStyle_ = -1;
    double y_ = 0;
    int pageNo_ = 0;
    bool freshPage_ = true;
    // True during the first newPage(); later pages repeat the headers on paper but not in the
    // rows.
    bool recordHeaders_ = true;
    std::vector<std::string> sumFields_;
    std::vector<std::string> subSumFields_;
    std::map<std::string, double> reportSums_;
    std::map<std::string, double> groupSums_;
    bool inGroupFooter_ = false;
    bool inSubFooter_ = false;
    std::map<std::string, double> subSums_;

    double footerHeight() const
    {
        double h = 0;
        for (Band* b : bands(BandKind::PageFooter))
            if (b->enabled)
                h += b->height;
        return h;
    }
    // The lowest position a band should reach: a 279.4 mm page with a 10 mm margin and an 8 mm
    // footer gives 261.4 mm. Disabled footers take no room.
    double bottomLimit() const { return r_.page.length - r_.page.bottomMargin - footerHeight(); }

    void collectSumFields()
    {
        auto visit = [this](const Band& b) {
            for (const auto& c : b.controls())
                if (c->kind == ControlKind::Sum &&
                    std::find(sumFields_.begin(), sumFields_.end(), c->field) == sumFields_.end())
                    sumFields_.push_back(c->field);
        };
        for (BandKind k : {BandKind::Summary, BandKind::GroupFooter, BandKind::Child, BandKind::PageFooter})
            for (Band* b : bands(k))
                visit(*b);
        // Sums in sub-detail footers are collected apart, as they run over the sub-dataset and
        // start again for each master record.
        for (Band* b : bands(BandKind::SubFooter))
            for (const auto& c : b->controls())
                if (c->kind == ControlKind::Sum)
                    subSumFields_.push_back(c->field);
    }

    void walk(gv::Dataset& ds)
    {
        const Bookmark where = ds.bookmark();
        ds.disableControls();
        // The caller's position, if its bookmark still holds, is put back and the controls are
        // enabled again however this function is left, an exception included.
        ScopeGuard back([&ds, where] {
            if (where.valid() && ds.bookmarkValid(where))
                ds.gotoBookmark(where);
            ds.enableControls();
        });
        std::vector<Field*> sumFields;
        for (const std::string& name : sumFields_)
            sumFields.push_back(ds.findField(name));
        const std::vector<Band*> groups = bands(BandKind::GroupHeader);
        std::vector<std::string> groupValues(groups.size());
        bool first = true;
        for (ds.first(); !ds.eof(); ds.next()) {
            // Ends as the outermost group whose key differs, with groups.size() meaning none. With
            // keys (A,1), (A,2), (B,2), the second record gives 1 and prints the inner header; the
            // third gives 0 and prints both, although the inner key is the same.
            std::size_t changed = groups.size();
            for (std::size_t i = 0; i < groups.size(); ++i) {
                const Field* f = groups[i]->groupField.empty() ? nullptr : ds.findField(groups[i]->groupField);
                const std::string v = groups[i]->groupKey ? groups[i]->groupKey() : f ? f->displayText() : std::string();
                if ((first || v != groupValues[i]) && changed == groups.size())
                    changed = i;
                groupValues[i] = v;
            }
            if (changed < groups.size()) {
                // Footers print before the sums are cleared and before this record is added, so
                // they show the finished group. With 3 and 4 in one group and 5 in the next, the
                // footers show 7 and then 5, and the summary 12.
                if (!first)
                    printGroupFooters();
                groupSums_.clear();
                for (std::size_t i = changed; i < groups.size(); ++i)
                    printBand(*groups[i], RowKind::Header);
            }
            first = false;
            for (std::size_t i = 0; i < sumFields.size(); ++i) {
                if (!sumFields[i] || sumFields[i]->isNull())
                    continue;
                const double v = sumFields[i]->asFloat();
                reportSums_[sumFields_[i]] += v;
                groupSums_[sumFields_[i]] += v;
            }
            for (Band* b : bands(BandKind::Detail))
                printBand(*b, RowKind::Detail);
            for (Band* b : bands(BandKind::SubDetail))
                printSubDetail(*b);
        }
        // No key change follows the last record, so its group is closed here.
        if (!groups.empty())
            printGroupFooters();
    }

    void printSubDetail(Band& b)
    {
        subSums_.clear();
        if (b.dataset && b.dataset->active() && b.enabled) {
            gv::Dataset& sub = *b.dataset;
            for (sub.first(); !sub.eof(); sub.next()) {
                for (const std::string& name : subSumFields_)
                    if (const Field* f = sub.findField(name); f && !f->isNull())
                        subSums_[name] += f->asFloat();
                printBand(b, RowKind::Detail);
            }
        }
        // Tested again because the band's beforePrint, called for each record, may have disabled
        // it; then the footers are left out too. A missing or empty dataset still gets its
        // footers, with sums of 0.
        if (!b.enabled)
            return;
        ScopedValue<bool> footer(inSubFooter_, true);
        for (Band* f : b.footers())
            printBand(*f, RowKind::Summary);
    }

    void printGroupFooters()
    {
        ScopedValue<bool> group(inGroupFooter_, true);
        for (Band* b : bands(BandKind::GroupFooter))
            printBand(*b, RowKind::Summary);
    }

    void newPage()
    {
        ++pageNo_;
        out_.pages.emplace_back();
        y_ = r_.page.topMargin;
        for (Band* b : bands(BandKind::PageHeader))
            printBand(*b, RowKind::Header, recordHeaders_);
        for (Band* b : bands(BandKind::ColumnHeader))
            printBand(*b, RowKind::Header, recordHeaders_);
        // Page 1 is skipped since walk() prints the first group headers itself. Repeated headers
        // are not recorded, so they add no export rows.
        if (pageNo_ > 1)
            for (Band* b : bands(BandKind::GroupHeader))
                if (b->repeatOnEachPage)
                    printBand(*b, RowKind::Header, false);
        recordHeaders_ = false;
        freshPage_ = true;
    }

    // The footers start at bottomLimit(), in the room footerHeight() kept free for them, however
    // far the bands above got. Their rows are recorded on the last page only.
    void endPage(bool last)
    {
        y_ = bottomLimit();
        for (Band* b : bands(BandKind::PageFooter))
            printBand(*b, RowKind::Footer, last);
    }

    void printBand(Band& b, RowKind rowKind, bool record = true)
    {
        // The hook runs before the tests, so it can enable the band or change its height.
        if (b.beforePrint)
            b.beforePrint(b);
        if (!b.enabled)
            return;
        if (b.height > 0) {
            const bool pageBand = b.kind() == BandKind::PageHeader || b.kind() == BandKind::PageFooter ||
                                  b.kind() == BandKind::ColumnHeader;
            // Page bands are exempt, because endPage() and newPage() print them through this
            // function and a break here would call those again. A fresh page takes a band that is
            // too tall instead of being left empty. The tolerance lets a band end exactly on the
            // limit after y_ has gathered rounding errors.
            if (!pageBand && !freshPage_ && y_ + b.height > bottomLimit() + 1e-9) {
                endPage(false);
                newPage();
            }
            emitBand(b, record, rowKind);
            y_ += b.height;
            if (!pageBand)
                freshPage_ = false;
        }
        // Children take the parent's row kind and test the page end on their own, so a child may
        // land on the next page. They print even when the parent's height is 0.
        for (Band* child : b.children())
            printBand(*child, rowKind, record);
    }

    QString textOf(const Band& band, const Control& c, Cell& cell)
    {
        switch (c.kind) {
        case ControlKind::Label:
            cell.text = c.caption;
            if (c.value)
            {
                cell.number = c.value;
                cell.mask = c.mask;
            }
            break;
        case ControlKind::Data:
        case ControlKind::CheckBox: {
            const Field* f = cachedField(band, c);
            if (f) {
                if (c.kind == ControlKind::CheckBox)
                    cell.text = f->asBoolean() ? QStringLiteral("1") : QString();
                else
                    cell = fieldCell(*f, c.mask);
            }
            break;
        }
        case ControlKind::Sum: {
            // The innermost scope in force wins. A field with no entry, as when a group holds only
            // nulls, gives 0.
            const auto& sums = inSubFooter_ ? subSums_ : inGroupFooter_ ? groupSums_ : reportSums_;
            const auto it = sums.find(c.field);
            const double v = it == sums.end() ? 0.0 : it->second;
            std::string mask = c.mask;
            if (mask.empty())
                if (const Field* f = fieldOf(c.field))
                    mask = f->displayFormat();
            cell.number = v;
            cell.mask = mask;
            cell.text = QString::fromStdString(isNumberMask(mask) ? formatFloatMask(v, mask) : formatFloatGeneral(v));
            break;
        }
        case ControlKind::PageNumber:
            cell.text = c.caption + QString::number(pageNo_);
            break;
        case ControlKind::ReportTitle:
            cell.text = r_.title;
            break;
        case ControlKind::Memo:
            cell.text = c.caption;
            break;
        case ControlKind::Image:
        case ControlKind::Line:
            break;
        }
        return cell.text;
    }

    // Fields by control, looked up once a run.
    std::unordered_map<const Control*, const Field*> fields_;
    const Field* cachedField(const Band& band, const Control& c)
    {
        const auto it = fields_.find(&c);
        if (it != fields_.end())
            return it->second;
        // A sub-detail's controls read its own dataset first.
        const Field* own = band.kind() == BandKind::SubDetail && band.dataset ? band.dataset->findField(c.field) : nullptr;
        // A failed lookup is stored as well, so an unknown name is searched for once. The key is
        // the control's address, which holds for the run because bands own their controls by
        // pointer.
        return fields_[&c] = own ? own : fieldOf(c.field);
    }

    // The report's own dataset wins when a sub-detail's dataset has a field of the same name;
    // sub-details are tried in the order they were added.
    const Field* fieldOf(const std::string& name) const
    {
        if (r_.dataset())
            if (const Field* f = r_.dataset()->findField(name))
                return f;
        for (Band* b : bands(BandKind::SubDetail))
            if (b->dataset)
                if (const Field* f = b->dataset->findField(name))
                    return f;
        return nullptr;
    }

    void emitBand(const Band& b, bool record, RowKind rowKind)
    {
        Page& page = out_.pages.back();
        const double x0 = r_.page.leftMargin;
        const double w = r_.contentWidth();
        if (reportStyle_ < 0)
            reportStyle_ = out_.styleIndex(r_.font);
        const int bandStyle = reportStyle_;
        auto line = [&](double x, double y, double lw, double lh) {
            Primitive p;
            p.kind = Primitive::Kind::Line;
            p.rect = {x, y, lw, lh};
            page.items.push_back(p);
        };
        if (b.frame.top)
            line(x0, y_, w, 0);
        if (b.frame.bottom)
            line(x0, y_ + b.height, w, 0);
        if (b.frame.left)
            line(x0, y_, 0, b.height);
        if (b.frame.right)
            line(x0 + w, y_, 0, b.height);

        // Exported cells (and pictures) by line on the band, left to right.
        struct Placed {
            double top = 0;
            double left = 0;
            Cell cell;
            int picture = -1; // index into out_.images
            Rect size;
        };
        std::vector<Placed> cells;
        for (const auto& cp : b.controls()) {
            const Control& c = *cp;
            if (!c.enabled)
                continue;
            Primitive p;
            p.rect = {x0 + c.rect.left, y_ + c.rect.top, c.rect.width, c.rect.height};
            p.align = c.align;
            p.style = c.style ? out_.styleIndex(*c.style) : bandStyle;
            if (c.kind == ControlKind::Line) {
                p.kind = Primitive::Kind::Line;
                page.items.push_back(p);
                continue;
            }
            if (c.kind == ControlKind::Image) {
                p.kind = Primitive::Kind::Image;
                // The paint function is copied at each printing, so a hook that swaps it for the
                // next record leaves earlier pictures alone.
                out_.images.push_back(c.paint);
                p.image = static_cast<int>(out_.images.size() - 1);
                page.items.push_back(p);
                if (record && c.paint)
                    cells.push_back({c.rect.top, c.rect.left, {}, p.image, c.rect});
                continue;
            }
            Cell cell;
            p.text = textOf(b, c, cell);
            p.kind = c.kind == ControlKind::CheckBox ? Primitive::Kind::Check : Primitive::Kind::Text;
            // An empty text draws nothing, but an unticked check box has empty text too and must
            // still be drawn.
            if (!p.text.isEmpty() || p.kind == Primitive::Kind::Check)
                page.items.push_back(p);
            // Empty cells stay in detail rows so that later columns keep their place; in other
            // rows they are dropped.
            if (record && c.exported && (rowKind == RowKind::Detail || !cell.text.isEmpty())) {
                if (c.kind == ControlKind::Memo) {
                    // One row per line of the memo.
                    const double lineHeight = std::max(1.0, out_.styles[static_cast<std::size_t>(p.style)].pointSize * 0.42);
                    // Lines are placed pointSize * 0.42 mm apart, 4.2 mm for a 10 point font, and
                    // at least 1 mm, because the loop below joins cells closer than that into one
                    // row. Empty lines give no row but still take up their height.
                    const QStringList lines = cell.text.split(QLatin1Char('\n'));
                    for (int i = 0; i < lines.size(); ++i)
                        if (!lines[i].isEmpty())
                            cells.push_back({c.rect.top + i * lineHeight, c.rect.left, Cell{lines[i], {}, {}}, -1, {}});
                } else {
                    cells.push_back({c.rect.top, c.rect.left, std::move(cell), -1, {}});
                }
            }
        }
        if (cells.empty())
            return;
        std::stable_sort(cells.begin(), cells.end(), [](const Placed& a, const Placed& b2) {
            // Controls within 1 mm of each other's top share a line.
            if (std::abs(a.top - b2.top) >= 1.0)
                return a.top < b2.top;
            return a.left < b2.left;
        });
        Row row{rowKind, {}};
        double top = 0;
        const auto flush = [&] {
            if (!row.cells.empty())
                out_.rows.push_back(std::move(row));
            row = Row{rowKind, {}};
        };
        for (Placed& placed : cells) {
            if (placed.picture >= 0) {
                // The row being built is stored first, so that beforeRow counts it: with 3 rows
                // stored and one unfinished, the picture gets beforeRow 4.
                flush();
                out_.pictures.push_back({out_.rows.size(), placed.picture, placed.size.width, placed.size.height});
                continue;
            }
            // Measured from the first cell of the row: tops of 0 and 0.5 share a row, and a top of
            // 5 starts the next.
            if (!row.cells.empty() && std::abs(placed.top - top) >= 1.0)
                flush();
            if (row.cells.empty())
                top = placed.top;
            row.cells.push_back(std::move(placed.cell));
        }
        flush();
    }
};

PreparedReport Report::prepare(bool forExport)
{
    // A new Preparer for each call starts page numbers, sums and field lookups afresh.
    Preparer p(*this, forExport);
    return p.run();
}

} // namespace gv::report
