/*
 * Turns a table of slices into printed pictures. For each record the detail band copies the slice
 * into a function that SlicePicture wraps as the image's paint handler, and the drawing engine
 * runs when that handler is called. One engine serves all the pictures of a form and the handlers
 * point back to the form, so the form must outlive the painting of its pages. Counts and scales go
 * through setters that keep form and engine equal, and must be set before InitTable builds the
 * slices. The soils legend draws its swatches by the same path, from the material table.
 */
#include "SectionReports.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

using gv::report::Align;
using gv::report::BandKind;

namespace {

// Pictures of the slices are drawn at this resolution whatever the device.
constexpr double kPictureDpi = 150;

// A copy of one record, so a picture can still be drawn after the table has moved on. Vertical
// selects the engine call; a blank slice stays white unless it carries the cross sections' legend.
struct Slice {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    bool Vertical = false;
    bool Blank = false;
};

// Reads the record the table stands on, so call it while the band is being prepared, not from a
// paint handler.
Slice CurrentSlice(const gv::Dataset& slices)
{
    return {slices.fieldByName("Col").asInteger(), slices.fieldByName("Row").asInteger(),
            slices.fieldByName("Vertical").asBoolean(), slices.fieldByName("Blank").asBoolean()};
}

} // namespace

// Sizes are worked out now and the image is made at each painting, so a prepared page holds no
// pixels. The returned function keeps its own copies of the sizes, font and `draw`, but whatever
// `draw` points to must still exist when it runs.
std::function<void(QPainter&, const QRectF&)> SlicePicture(const gv::report::Rect& image,
                                                           const gv::report::Rect& drawRect,
                                                           const gv::report::TextStyle& font,
                                                           std::function<void(QPainter&, const QRect&, const QSize&)> draw)
{
    // Pixels per millimetre: 150 / 25.4 is about 5.906, so a 100 mm wide image becomes 591 pixels.
    // At least one pixel is kept each way, because an empty QImage cannot be painted on.
    const double ppmm = kPictureDpi / 25.4;
    const QSize size(std::max(1, static_cast<int>(std::lround(image.width * ppmm))),
                     std::max(1, static_cast<int>(std::lround(image.height * ppmm))));
    // Both rectangles share one origin, while the picture starts at the image's own corner, hence
    // the subtraction. An image at 5 mm with its drawing area at 15 mm gives an inner left of 59
    // pixels.
    const QRect inner(static_cast<int>(std::lround((drawRect.left - image.left) * ppmm)),
                      static_cast<int>(std::lround((drawRect.top - image.top) * ppmm)),
                      static_cast<int>(std::lround(drawRect.width * ppmm)),
                      static_cast<int>(std::lround(drawRect.height * ppmm)));
    return [size, inner, font, draw = std::move(draw)](QPainter& p, const QRectF& target) {
        QImage picture(size, QImage::Format_RGB32);
        // 150 / 0.0254 rounds to 5906 dots per metre. Qt sizes point fonts by this, so 10 points
        // become about 21 pixels; it must be set before the painter opens.
        const int dpm = static_cast<int>(std::lround(kPictureDpi / 0.0254));
        picture.setDotsPerMeterX(dpm);
        picture.setDotsPerMeterY(dpm);
        // A new QImage holds undefined pixels, and blank slices draw nothing over them.
        picture.fill(Qt::white);
        {
            // The block ends this painter before the picture is copied to the page.
            QPainter g(&picture);
            QFont f(font.family);
            f.setPointSizeF(font.pointSize);
            g.setFont(f);
            draw(g, inner, size);
        }
        p.drawImage(target, picture);
    };
}

// ---------------------------------------------------------------------------

TfrmXSecRpt::TfrmXSecRpt()
{
    QuickRep1.title = QStringLiteral("Cross Section Report");
    // The legend is assigned here, in record order, and not while painting, so a page painted
    // twice comes out the same.
    DetailBand1->beforePrint = [this](gv::report::Band&) {
        const Slice s = CurrentSlice(tblSlices);
        // The legend goes on the first blank slice past the last row.
        bool legend = false;
        // Several blank slices can match; the flag gives the legend to the first of them. The
        // slice that InitTable appends has this row too.
        if (s.Blank && s.Row == fNumRows && !fLegendPrinted) {
            legend = true;
            fLegendPrinted = true;
        }
        // Texts and flags are copied with the slice, so changing them later does not alter pages
        // already prepared.
        const QString existing = ExistingLegend(), proposed = ProposedLegend();
        const bool after = fAfterStrip, before = fBeforeRespread;
        QRImagePlot->paint = SlicePicture(
            QRImagePlot->rect, fDrawRect, QuickRep1.font,
            [this, s, legend, existing, proposed, after, before](QPainter& g, const QRect& rect, const QSize& size) {
                if (legend) {
                    QFont f = g.font();
                    f.setBold(true);
                    g.setFont(f);
                    g.setPen(Qt::black);
                    const QFontMetrics m(f);
                    // The point given to drawText is the baseline, hence the ascent. With height
                    // 400, line height 24 and ascent 19 the baselines are 193 and 221, leaving two
                    // pixels on either side of the middle.
                    g.drawText(QPoint(8, size.height() / 2 - m.height() - 2 + m.ascent()), existing);
                    g.drawText(QPoint(8, size.height() / 2 + 2 + m.ascent()), proposed);
                    return;
                }
                // Tested after the legend, whose slice is itself blank.
                if (s.Blank)
                    return;
                // The engine still holds the slice it drew last, so its whole state is set again
                // before each drawing.
                fEngine.setPrinting(true);
                fEngine.setCol(s.Col);
                fEngine.setRow(s.Row);
                fEngine.setAfterStrip(after);
                fEngine.setBeforeRespread(before);
                if (s.Vertical)
                    fEngine.DrawVertical(g, rect);
                else
                    fEngine.DrawHorizontal(g, rect);
            });
    };
}

void TfrmXSecRpt::BeforePrint()
{
    TfrmXSecRpt_Base::BeforePrint();
    // Each run (every preview, print or export) prints its own legend.
    fLegendPrinted = false;
}

QString TfrmXSecRpt::ExistingLegend() const
{
    return fAfterStrip ? QStringLiteral("Existing elevations are after topsoil strip.")
                       : QStringLiteral("Existing elevations are before topsoil strip.");
}

// The flag runs opposite to the strip one: false means after the respread.
QString TfrmXSecRpt::ProposedLegend() const
{
    return fBeforeRespread ? QStringLiteral("Proposed elevations are before topsoil respread.")
                           : QStringLiteral("Proposed elevations are after topsoil respread.");
}

// The base's count serves the slice table and the legend test, the engine's the drawing, so both
// must change together.
void TfrmXSecRpt::setNumCols(std::int32_t v)
{
    TfrmXSecRpt_Base::setNumCols(v);
    fEngine.setNumCols(v);
}

void TfrmXSecRpt::setNumRows(std::int32_t v)
{
    TfrmXSecRpt_Base::setNumRows(v);
    fEngine.setNumRows(v);
}

void TfrmXSecRpt::setCalcPerGrid(double v)
{
    TfrmXSecRpt_Base::setCalcPerGrid(v);
    fEngine.setCalcPerGrid(v);
}

void TfrmXSecRpt::setCADScaling(bool v)
{
    TfrmXSecRpt_Base::setCADScaling(v);
    fEngine.setCADScaling(v);
}

// When the base table ends without a blank slice, one is added to make room for the legend. An
// empty table gets one too.
void TfrmXSecRpt::InitTable()
{
    TfrmXSecRpt_Base::InitTable();
    tblSlices.last();
    const bool blank = !tblSlices.isEmpty() && tblSlices.fieldByName("Blank").asBoolean();
    if (!blank) {
        // Numbering continues from the last record: 11 gives 12, and an empty table starts at 0.
        const std::int32_t next = tblSlices.isEmpty() ? 0 : tblSlices.fieldByName("Slice").asInteger() + 1;
        AppendSlice(next, fNumCols, fNumRows, true, true);
    }
    tblSlices.first();
}

// ---------------------------------------------------------------------------

TfrmSoilsRpt::TfrmSoilsRpt()
{
    QuickRep1.title = QStringLiteral("Soil Analysis Report");
    fEngine.setPrinting(true);
    DetailBand1->beforePrint = [this](gv::report::Band&) {
        const Slice s = CurrentSlice(tblSlices);
        const double per = fCalcPerGrid;
        QRImagePlot->paint = SlicePicture(QRImagePlot->rect, fDrawRect, QuickRep1.font,
                                          [this, s, per](QPainter& g, const QRect& rect, const QSize&) {
                                              if (s.Blank)
                                                  return;
                                              // Converts a grid line to its calculation line: at 5
                                              // per grid, column 3 gives 15. A fractional scale is
                                              // rounded, so 2.5 per grid gives 7.5 and then 8.
                                              const auto c = static_cast<std::int32_t>(std::lround(s.Col * per));
                                              const auto r = static_cast<std::int32_t>(std::lround(s.Row * per));
                                              fEngine.setCol(s.Col);
                                              fEngine.setRow(s.Row);
                                              if (s.Vertical)
                                                  fEngine.DrawVerticalColRow(g, rect, c, r);
                                              else
                                                  fEngine.DrawHorizontalColRow(g, rect, c, r);
                                          });
    };
}

void TfrmSoilsRpt::setNumCols(std::int32_t v)
{
    TfrmXSecRpt_Base::setNumCols(v);
    fEngine.setNumCols(v);
}

void TfrmSoilsRpt::setNumRows(std::int32_t v)
{
    TfrmXSecRpt_Base::setNumRows(v);
    fEngine.setNumRows(v);
}

// The form's copy converts grid lines when the band is prepared, and the engine needs the same
// value.
void TfrmSoilsRpt::setCalcPerGrid(double v)
{
    TfrmXSecRpt_Base::setCalcPerGrid(v);
    fEngine.setCalcPerGrid(v);
}

void TfrmSoilsRpt::setCADScaling(bool v)
{
    TfrmXSecRpt_Base::setCADScaling(v);
    fEngine.setCADScaling(v);
}

void TfrmSoilsRpt::InitTable()
{
    TfrmXSecRpt_Base::InitTable();
    // An empty table has no record to edit. No legend slice is added, as the soils legend is a
    // report of its own.
    if (!tblSlices.isEmpty()) {
        tblSlices.last();
        tblSlices.edit();
        tblSlices.fieldByName("IsLast").setAsBoolean(true);
        tblSlices.post();
    }
    tblSlices.first();
}

// ---------------------------------------------------------------------------

TfrmSoilsLegendRpt::TfrmSoilsLegendRpt()
{
    QuickRep1.title = QStringLiteral("Soil Analysis Report Legend");
    // Taken once at construction, so fitting the page to the printer later does not move the
    // columns.
    const double w = Width();
    ColumnHeaderBand1 = &QuickRep1.addBand(BandKind::ColumnHeader, 8);
    ColumnHeaderBand1->frame.bottom = true;
    // Left edges in millimetres: a width of 180 gives 2, 81, 126 and 153. The description then
    // ends at 77.6, clear of the swatch.
    const double cols[] = {2, w * 0.45, w * 0.7, w * 0.85};
    const char* captions[] = {"Soil Type", "Style", "Topsoil", "Fill"};
    for (int i = 0; i < 4; ++i)
        ColumnHeaderBand1->addLabel(QString::fromLatin1(captions[i]), {cols[i], 2, w * 0.2, 5});

    DetailBand1 = &QuickRep1.addBand(BandKind::Detail, 10);
    DetailBand1->addData("Description", {cols[0], 2.5, w * 0.42, 5});
    QRImageSwatch = &DetailBand1->addImage({cols[1], 1, 30, 8}, nullptr);
    DetailBand1->addCheckBox("Topsoil", {cols[2] + 2, 3, 4, 4});
    DetailBand1->addCheckBox("Usable", {cols[3] + 2, 3, 4, 4});
    // Copies the soil's style for the swatch. Without a dataset or records the defaults stand, and
    // a line width below 1 is drawn as 1.
    DetailBand1->beforePrint = [this](gv::report::Band&) {
        const gv::Dataset* soils = Dataset();
        TColor color = 0;
        std::int32_t width = 1, fill = 1;
        if (soils && !soils->isEmpty()) {
            color = static_cast<TColor>(soils->fieldByName("Color").asInteger());
            width = soils->fieldByName("LineWidth").asInteger();
            fill = soils->fieldByName("Fill").asInteger();
        }
        const gv::report::Rect r = QRImageSwatch->rect;
        // Passing the same rectangle twice makes the drawing area the whole picture, here 177 by
        // 47 pixels.
        QRImageSwatch->paint = SlicePicture(r, r, QuickRep1.font,
                                            [color, width, fill](QPainter& g, const QRect& rect, const QSize&) {
                                                TQMVBoringDrawEngine::PaintStrata(rect, g, color, fill,
                                                                                  std::max(1, width));
                                            });
    };

    // The legend's pages carry no number.
    QRSysData1->enabled = false;
    lblLegend = &PageFooterBand1->addLabel(QStringLiteral("Legend"), {w * 0.85, 1, w * 0.15, 4.5}, Align::Right);
}

void TfrmSoilsLegendRpt::ApplyPrinterSettings(const gv::report::PrinterPage& printer)
{
    gv::report::fitPageToPrinter(QuickRep1.page, printer);
}
