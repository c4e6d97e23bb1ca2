/*
 * Builds the skeletons that the report forms share: a header with three caption lines, a footer
 * with file name and page number, and in the derived classes either a tabular summary or a picture
 * detail band. Constructors lay the bands out with provisional sizes. Setters then store captions
 * and fonts, and the two picture bases resize to the chosen page in ApplyPrinterSettings. What
 * depends on those later calls, such as the title style and the footer memo's height, is worked
 * out when printing starts. Cross-section forms also need their slice table filled, after the page
 * is known.
 */
#include "ReportForms.h"

#include "platform/core/NumberFormat.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QColor>

#include <algorithm>
#include <cmath>

using gv::report::Align;
using gv::report::BandKind;
using gv::report::ExportFormat;

// Not-a-number and infinite values print as a plain "0", without decimals. A value of -0.004 at 2
// decimals becomes "0.00", while -0.01 keeps its sign because a digit other than zero is found.
std::string FixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return "0";
    // "." whatever the user's locale: one rule for every number of a report.
    std::string s = gv::formatFloatFixed(value, std::clamp(decimals, 0, 15));
    // No "-0.00" for a value that rounds to zero.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Prints two points side by side: side 0 takes the current row, side 1 the next. The cursor stays
// on the second point, so the caller's own advance reaches the next pair. Of 5 points, the third
// line gets side 1 with empty set. The caller must start on a valid row, since side 0 is always
// filled as not empty.
void TwoPointsPerLine(gv::Dataset& points, const std::function<void(int side, bool empty)>& fill)
{
    fill(0, false);
    if (!points.eof())
        points.next();
    fill(1, points.eof());
}

namespace {

// An empty family or a size of zero or less keeps the fallback's value; bold, italic, underline
// and colour always come from f.
gv::report::TextStyle styleOf(const gv::FontInfo& f, const gv::report::TextStyle& fallback)
{
    gv::report::TextStyle s = fallback;
    if (!f.family.empty())
        s.family = QString::fromStdString(f.family);
    if (f.pointSize > 0)
        s.pointSize = f.pointSize;
    s.bold = f.bold;
    s.italic = f.italic;
    s.underline = f.underline;
    s.color = gv::toQColor(f.color);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------

TfrmBase_Rpt_Graphic::TfrmBase_Rpt_Graphic()
{
    QuickRep1.title = QStringLiteral("Cut and Fill Report");
    QuickRep1.font.family = QStringLiteral("Arial");
    QuickRep1.font.pointSize = 10;
    QuickRep1.page.setPaper(QPageSize::Letter, false);
    QuickRep1.printIfEmpty = true;
    QuickRep1.exportFormats = {ExportFormat::Pdf, ExportFormat::Html};
    // The lambda holds this, so the form must stay at its address for as long as the report can
    // print.
    QuickRep1.beforePrint = [this](gv::report::Report&) { BeforePrint(); };

    const double w = Width();
    PageHeaderBand1 = &QuickRep1.addBand(BandKind::PageHeader, 22);
    lblCaption1 = &PageHeaderBand1->addLabel({}, {0, 1, w, 9}, Align::Center);
    lblCaption1->style = QuickRep1.font;
    lblCaption1->style->pointSize = 18;
    lblCaption2 = &PageHeaderBand1->addLabel({}, {0, 11, w * 0.6, 5});
    lblCaption3 = &PageHeaderBand1->addLabel({}, {0, 16, w * 0.6, 5});
    // The title style is rebuilt at print time because both fonts may be set after construction:
    // the family comes from the report font, the size from the form font plus 8, so 10 gives 18.
    PageHeaderBand1->beforePrint = [this](gv::report::Band&) {
        gv::report::TextStyle s = QuickRep1.font;
        s.pointSize = fFormFontSize + 8;
        lblCaption1->style = s;
    };

    PageFooterBand1 = &QuickRep1.addBand(BandKind::PageFooter, 10);
    lblFileName = &PageFooterBand1->addLabel(QStringLiteral("File Name:"), {0, 1, w * 0.85, 4.5});
    // Left and width are derived together so that the right edge falls exactly on w: for w = 190
    // the left is 161 and the width 29.
    QRSysData1 = &PageFooterBand1->addPageNumber(QStringLiteral("Page: "), {std::round(w * 0.9) - 10, 1, w - std::round(w * 0.9) + 10, 4.5}, Align::Right);
}

void TfrmBase_Rpt_Graphic::SetDataset(gv::Dataset* value)
{
    if (QuickRep1.dataset() != value)
        QuickRep1.setDataset(value);
}

void TfrmBase_Rpt_Graphic::setFieldInfo(const std::string& caption, const std::string& text, std::int32_t field,
                                        bool visible)
{
    // Fields other than 1 to 3 are ignored here; a hidden field clears its label, so an earlier
    // caption doesn't linger.
    gv::report::Control* label = field == 1 ? lblCaption1 : field == 2 ? lblCaption2 : field == 3 ? lblCaption3 : nullptr;
    if (!label)
        return;
    label->setCaption(visible ? QString::fromStdString(caption + " " + text) : QString());
}

std::string TfrmBase_Rpt_Graphic::FileName() const { return lblFileName->caption.toStdString(); }

void TfrmBase_Rpt_Graphic::setFileName(const std::string& value) { lblFileName->setCaption(QString::fromStdString(value)); }

// Takes only the size, which the title is scaled from; a size of zero or less leaves the previous
// one.
void TfrmBase_Rpt_Graphic::setFont(const gv::FontInfo& font)
{
    if (font.pointSize > 0)
        fFormFontSize = font.pointSize;
}

void TfrmBase_Rpt_Graphic::setReportFont(const gv::FontInfo& font) { QuickRep1.font = styleOf(font, QuickRep1.font); }

// A picture report has no bands to fill; the reports built on it add their own steps.
void TfrmBase_Rpt_Graphic::BeforePrint() {}

// ---------------------------------------------------------------------------

TfrmBase_Rpt::TfrmBase_Rpt()
{
    QuickRep1.exportFormats = {ExportFormat::Pdf,  ExportFormat::Html, ExportFormat::Xlsx,
                               ExportFormat::Rtf,  ExportFormat::Text, ExportFormat::Csv};
    QuickRep1.csvSeparator = QLatin1Char(',');
    const double w = Width();
    // The summary band and its memo start with no height; BeforePrint sizes them once the memo's
    // text is known.
    SummaryBand1 = &QuickRep1.addBand(BandKind::Summary, 0);
    QRMemoFooter = &SummaryBand1->addMemo({2, 0, w - 4, 0});
    QRSysData2 = &PageFooterBand1->addReportTitle({0, 5, w, 4.5}, Align::Center);
}

// Fields 4 to 8 are appended to the footer memo in the order of the calls, so each should be set
// once per form. A hidden one adds nothing, not even a blank line.
void TfrmBase_Rpt::setFieldInfo(const std::string& caption, const std::string& text, std::int32_t field,
                                bool visible)
{
    TfrmBase_Rpt_Graphic::setFieldInfo(caption, text, field, visible);
    if (field < 4 || field > 8 || !visible)
        return;
    if (!QRMemoFooter->caption.isEmpty())
        QRMemoFooter->caption += QLatin1Char('\n');
    QRMemoFooter->caption += QString::fromStdString(caption + " " + text);
}

int TfrmBase_Rpt::MemoLines() const
{
    return QRMemoFooter->caption.isEmpty() ? 0 : static_cast<int>(QRMemoFooter->caption.count(QLatin1Char('\n')) + 1);
}

void TfrmBase_Rpt::BeforePrint()
{
    TfrmBase_Rpt_Graphic::BeforePrint();
    // Headers and footers are dropped only while exporting with ExportHeader off; preview and
    // paper always have them.
    const bool on = !QuickRep1.exporting() || ExportHeader;
    PageHeaderBand1->enabled = on;
    // A summary that counts as body holds report content, so it stays even in an export without
    // headers.
    SummaryBand1->enabled = on || QuickRep1.summaryIsBody();
    PageFooterBand1->enabled = on;
    QuickRep1.exportHeaders = ExportHeader;
    const int lines = MemoLines();
    const double line = 4.5;
    // The memo goes below the fSummaryTop space at the band's top. Three lines with fSummaryTop 0
    // give a memo of 13.5 and a band of 14.5; without lines the band is just fSummaryTop high.
    QRMemoFooter->rect.top = fSummaryTop;
    QRMemoFooter->rect.height = lines * line;
    SummaryBand1->height = fSummaryTop + lines * line + (lines > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------

TfrmBase_Rpt_G2::TfrmBase_Rpt_G2()
{
    DetailBand1 = &QuickRep1.addBand(BandKind::Detail, 200);
    QRImagePlot = &DetailBand1->addImage({0, 0, Width(), 200}, nullptr);
    // The single row makes the detail band, and with it the picture, print once.
    tblPage.addIntegerField("Page");
    tblPage.open();
    tblPage.append();
    tblPage.fieldByName("Page").setAsInteger(1);
    tblPage.post();
    QuickRep1.setDataset(&tblPage);
    DetailBand1->beforePrint = [this](gv::report::Band&) {
        if (OnGetImage)
            OnGetImage(*this);
    };
}

void TfrmBase_Rpt_G2::ApplyPrinterSettings(const gv::report::PrinterPage& printer)
{
    gv::report::fitPageToPrinter(QuickRep1.page, printer);
    const auto& p = QuickRep1.page;
    // What header and footer leave of the page goes to the picture, less 2 to spare; a page too
    // small gives 0, not a negative height.
    const double height = p.length - p.topMargin - p.bottomMargin - PageHeaderBand1->height - PageFooterBand1->height - 2;
    DetailBand1->height = std::max(0.0, height);
    QRImagePlot->rect = {0, 0, Width(), DetailBand1->height};
    QRSysData1->rect.left = std::round(Width() * 0.9) - QRSysData1->rect.width;
}

// ---------------------------------------------------------------------------

TfrmXSecRpt_Base::TfrmXSecRpt_Base()
{
    DetailBand1 = &QuickRep1.addBand(BandKind::Detail, 60);
    QRImagePlot = &DetailBand1->addImage({0, 0, Width(), 60}, nullptr);
    tblSlices.addIntegerField("Slice");
    tblSlices.addIntegerField("Col");
    tblSlices.addIntegerField("Row");
    tblSlices.addBooleanField("Vertical");
    tblSlices.addBooleanField("Blank");
    tblSlices.addBooleanField("IsLast");
    // Slices print in the order of their number, which InitTable relies on to keep the vertical
    // ones last.
    tblSlices.setIndexFieldNames("Slice");
    QuickRep1.setDataset(&tblSlices);
}

void TfrmXSecRpt_Base::ApplyPrinterSettings(const gv::report::PrinterPage& printer)
{
    gv::report::fitPageToPrinter(QuickRep1.page, printer);
    const auto& p = QuickRep1.page;
    // InitTable reads fPortrait for the slices per page, so this must run before it.
    fPortrait = p.width < p.length;
    // The band height is rounded down to hundredths so that a page's bands never add up to more
    // than the space: 245.5 / 4 = 61.375 becomes 61.37.
    const double height = p.length - p.topMargin - p.bottomMargin - PageHeaderBand1->height - PageFooterBand1->height;
    // Four pictures to a portrait page, three to a landscape one.
    DetailBand1->height = std::max(0.0, std::floor(height / (fPortrait ? 4 : 3) * 100) / 100);
    QRImagePlot->rect = {0.25, 0.25, Width() - 0.5, DetailBand1->height - 0.5};
    fDrawRect = {QRImagePlot->rect.left + 1, QRImagePlot->rect.top + 1, QRImagePlot->rect.width - 2,
                 QRImagePlot->rect.height - 2};
    QRSysData1->rect.left = std::round(Width() * 0.9) - QRSysData1->rect.width;
}

// Fills whole pages with horizontal slices, then vertical ones. In portrait, 5 rows give R = (5 +
// 4) / 4 * 4 = 8: slices 0 to 5 are lines, 6 and 7 blank.
void TfrmXSecRpt_Base::InitTable()
{
    tblSlices.close();
    tblSlices.open();
    const std::int32_t k = fPortrait ? 4 : 3;
    // Lines 0 to the count each get a slice: one more than the count, so a
    // count that is a multiple of k still has its last line.
    const std::int32_t R = (std::max(0, fNumRows) + k) / k * k;
    const std::int32_t C = (std::max(0, fNumCols) + k) / k * k;
    auto add = [this](std::int32_t slice, std::int32_t col, std::int32_t row, bool vertical, bool blank) {
        AppendSlice(slice, col, row, vertical, blank);
    };
    // Grid lines run from 0 to the row (column) count; slices past the
    // last line are blank padding.
    for (std::int32_t i = 0; i < R; ++i)
        if (i <= fNumRows)
            add(i, 0, i, false, false);
        else
            add(i, 0, fNumRows - 1, false, true);
    // Numbering continues from R, a multiple of k, so the first vertical slice starts a new page.
    for (std::int32_t i = 0; i < C; ++i)
        if (i <= fNumCols)
            add(R + i, i, 0, true, false);
        else
            add(R + i, fNumCols - 1, fNumRows, true, true);
    tblSlices.first();
}

void TfrmXSecRpt_Base::AppendSlice(std::int32_t slice, std::int32_t col, std::int32_t row, bool vertical, bool blank)
{
    tblSlices.append();
    tblSlices.fieldByName("Slice").setAsInteger(slice);
    tblSlices.fieldByName("Col").setAsInteger(col);
    tblSlices.fieldByName("Row").setAsInteger(row);
    tblSlices.fieldByName("Vertical").setAsBoolean(vertical);
    tblSlices.fieldByName("Blank").setAsBoolean(blank);
    tblSlices.fieldByName("IsLast").setAsBoolean(false);
    tblSlices.post();
}
