/*
 * Prepares the cross-section and soil-strata reports over a small flat grid and checks the pages
 * they come out as. A test fills a form with a surface, a size and a page orientation, prepares
 * it, then pairs the image primitives with the records of the form's slice table by position.
 * Pictures are judged by rendering them and counting dark pixels. Every form that is given a grid
 * gets it by address, so the surface is declared first and outlives it.
 */
#include "reports/ReportCommands.h"
#include "reports/SectionReports.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt.h"
#include "geometry/QMVGridArrayBase.h"
#include "platform/core/Fakes.h"
#include "platform/report/CompositeReport.h"
#include "platform/report/ReportOutput.h"

#include "SectionGrid.h"

#include "FakeProject.h"
#include "PrinterFixture.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

using gv::report::PreparedReport;
using gv::report::Primitive;

// Calculation cells along one side of a grid square. The surface's node counts and both forms'
// settings use the same value; if they disagreed, sections would be read at the wrong nodes.
constexpr int kPer = 2;

// A calculated surface of cols x rows squares: existing ground at 100,
// proposed at 104.
struct Surface {
    TQMVBaseGridArray grid;
    Surface(int cols, int rows)
    {
        // Nodes are shared by neighbouring squares, hence the one extra: 4 squares at 2 cells each
        // give 9 nodes.
        grid.setNumCols(cols * kPer + 1);
        grid.setNumRows(rows * kPer + 1);
        grid.setGridFactor(1.0);
        grid.AllocateViewArray();
        for (int c = 0; c < grid.NumCols(); ++c)
            for (int r = 0; r < grid.NumRows(); ++r) {
                grid.setPoint(c, r, 0, 0, 100, false, false);
                grid.setPoint(c, r, 0, 0, 104, true, false);
            }
        // The elevation range is set by hand to match the two planes written above, so changing
        // either plane means changing its limit here.
        grid.setMinimumElevation(100);
        grid.setMaximumElevation(104);
    }
};

// InitTable comes last, after the sizes and the orientation that decide how many slices the table
// needs and how many share a page.
void Fill(TfrmXSecRpt& form, Surface& s, int cols, int rows, bool landscape)
{
    form.setCalcArray(&s.grid);
    form.setCalcPerGrid(kPer);
    form.setNumCols(cols);
    form.setNumRows(rows);
    gvtest::BindSquaresToNodes(form.Engine(), kPer);
    form.ApplyPrinterSettings(TestPrinter(landscape));
    form.InitTable();
}

// The pointers lead into p, so p must stay alive and unchanged while they are used. When pageOf is
// given, it gains one zero-based page index per image, in step with the result.
std::vector<const Primitive*> Images(const PreparedReport& p, std::vector<int>* pageOf = nullptr)
{
    std::vector<const Primitive*> out;
    for (std::size_t i = 0; i < p.pages.size(); ++i)
        for (const Primitive& item : p.pages[i].items)
            if (item.kind == Primitive::Kind::Image) {
                out.push_back(&item);
                if (pageOf)
                    pageOf->push_back(static_cast<int>(i));
            }
    return out;
}

// The picture an image primitive paints, at 4 pixels a millimetre.
QImage Render(const PreparedReport& p, const Primitive& item)
{
    QImage im(static_cast<int>(item.rect.width * 4), static_cast<int>(item.rect.height * 4), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so without this fill the ink counts would mean nothing.
    im.fill(Qt::white);
    QPainter g(&im);
    p.images[static_cast<std::size_t>(item.image)](g, QRectF(im.rect()));
    return im;
}

// Dark means a qGray below 128. Pure red counts, since qGray weighs it as 255 * 11 / 32 = 87, so
// the red soil swatches can be measured too.
int DarkPixels(const QImage& im)
{
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qGray(im.pixel(x, y)) < 128)
                ++n;
    return n;
}

struct Slice {
    int col, row;
    bool vertical, blank;
};

// Walks the table in record order and leaves its cursor at the end.
std::vector<Slice> Slices(gv::Dataset& t)
{
    std::vector<Slice> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.fieldByName("Col").asInteger(), t.fieldByName("Row").asInteger(),
                       t.fieldByName("Vertical").asBoolean(), t.fieldByName("Blank").asBoolean()});
    return out;
}

} // namespace

class tst_SectionReports : public QObject {
    Q_OBJECT

private slots:
    void everyGridLineGetsItsSection_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        // Seven row lines at three to a landscape page take three pages and leave two places for
        // padding.
        QTest::newRow("rows a multiple of 3") << true << 4 << 6;
        QTest::newRow("both multiples of 4") << false << 8 << 4;
        // Three row lines fill one page and six column lines fill two, with no place left over,
        // yet a closing blank slice is still expected.
        QTest::newRow("lines a multiple of 3") << true << 5 << 2;
        QTest::newRow("one square") << false << 1 << 1;
    }
    void everyGridLineGetsItsSection()
    {
        QFETCH(bool, landscape);
        QFETCH(int, cols);
        QFETCH(int, rows);
        Surface surface(cols, rows);
        TfrmXSecRpt form;
        Fill(form, surface, cols, rows, landscape);
        const PreparedReport p = form.QuickRep1.prepare();
        std::vector<int> pageOf;
        const auto images = Images(p, &pageOf);
        const std::vector<Slice> slices = Slices(form.tblSlices);
        // The checks below use one index for slices, images and pageOf, which holds only if the
        // counts agree.
        QCOMPARE(images.size(), slices.size());

        // Row lines 0..rows, then column lines 0..cols, each once, the
        // column lines starting on a fresh page.
        const int k = landscape ? 3 : 4;
        std::vector<int> rowLines, colLines;
        int firstColumnPage = -1;
        for (std::size_t i = 0; i < slices.size(); ++i) {
            if (slices[i].blank)
                continue;
            if (slices[i].vertical) {
                colLines.push_back(slices[i].col);
                if (firstColumnPage < 0)
                    firstColumnPage = pageOf[i];
            } else {
                // No column line may have come before a row line.
                QCOMPARE(colLines.size(), std::size_t(0));
                rowLines.push_back(slices[i].row);
            }
        }
        std::vector<int> wantRows(static_cast<std::size_t>(rows + 1)), wantCols(static_cast<std::size_t>(cols + 1));
        std::iota(wantRows.begin(), wantRows.end(), 0);
        std::iota(wantCols.begin(), wantCols.end(), 0);
        QCOMPARE(rowLines, wantRows);
        QCOMPARE(colLines, wantCols);
        // The division rounds rows + 1 lines up to whole pages: 6 rows in landscape give (6 + 3) /
        // 3 = 3, so pages 0 to 2 hold row lines and columns start at index 3.
        QCOMPARE(firstColumnPage, (rows + k) / k);
        // The last page is left out because it may be partly filled.
        for (std::size_t i = 0; i + 1 < p.pages.size(); ++i)
            QCOMPARE(std::count(pageOf.begin(), pageOf.end(), static_cast<int>(i)), std::ptrdiff_t(k));
        QVERIFY(slices.back().blank);

        // The last row line's section is drawn: its existing line at 100
        // and proposed at 104 leave ink; padding stays white.
        const auto lastRow = std::find_if(slices.begin(), slices.end(),
                                          [rows](const Slice& s) { return !s.vertical && s.row == rows; });
        // The search cannot miss here, since a mismatch in rowLines would already have ended the
        // test.
        QVERIFY(DarkPixels(Render(p, *images[static_cast<std::size_t>(lastRow - slices.begin())])) > 0);
    }

    void legendOnTheFirstBlankSliceOfEveryRun()
    {
        Surface surface(3, 3);
        TfrmXSecRpt form;
        Fill(form, surface, 3, 3, true);
        // The same form is prepared twice, so a legend remembered as already drawn would be
        // missing from the second run.
        for (int run = 0; run < 2; ++run) {
            const PreparedReport p = form.QuickRep1.prepare();
            const auto images = Images(p);
            const std::vector<Slice> slices = Slices(form.tblSlices);
            int legends = 0;
            bool seen = false;
            for (std::size_t i = 0; i < slices.size(); ++i) {
                if (!slices[i].blank)
                    continue;
                const int ink = DarkPixels(Render(p, *images[i]));
                // Decided before seen is updated, so only the first blank slice with Row 3
                // qualifies; later ones must stay white.
                const bool legendSlice = !seen && slices[i].row == 3;
                seen = seen || legendSlice;
                QVERIFY2(legendSlice ? ink > 0 : ink == 0, qPrintable(QStringLiteral("run %1 slice %2").arg(run).arg(i)));
                legends += ink > 0;
            }
            QCOMPARE(legends, 1);
        }
    }

    void legendLinesFollowTheTwoChecks()
    {
        TfrmXSecRpt form;
        QCOMPARE(form.ExistingLegend(), QStringLiteral("Existing elevations are before topsoil strip."));
        QCOMPARE(form.ProposedLegend(), QStringLiteral("Proposed elevations are after topsoil respread."));
        form.setAfterStrip(true);
        QCOMPARE(form.ExistingLegend(), QStringLiteral("Existing elevations are after topsoil strip."));
        QCOMPARE(form.ProposedLegend(), QStringLiteral("Proposed elevations are after topsoil respread."));
        // Cleared first so that the second check is tried alone and must change only the proposed
        // line.
        form.setAfterStrip(false);
        form.setBeforeRespread(true);
        QCOMPARE(form.ExistingLegend(), QStringLiteral("Existing elevations are before topsoil strip."));
        QCOMPARE(form.ProposedLegend(), QStringLiteral("Proposed elevations are before topsoil respread."));
    }

    void soilAnalysisPrintsTheStrataThenTheLegend()
    {
        Project project;
        TdmDirt& doc = project.doc;
        gv::Dataset& soils = doc.tblMaterial;
        const char* names[] = {"Clay", "Sand"};
        for (int i = 0; i < 2; ++i) {
            soils.append();
            soils.fieldByName("Material_Id").setAsInteger(i + 1);
            soils.fieldByName("Description").setAsString(names[i]);
            // The low byte is red here, as the comparison with Qt::red below requires; read as
            // Qt's RRGGBB it would be blue.
            soils.fieldByName("Color").setAsInteger(0x0000FF);
            soils.fieldByName("LineWidth").setAsInteger(1);
            // Clay gets the solid swatch and Sand the hatched one.
            soils.fieldByName("Fill").setAsInteger(i == 0 ? 0 : 2);
            soils.fieldByName("Topsoil").setAsBoolean(i == 1);
            soils.fieldByName("Usable").setAsBoolean(true);
            soils.post();
        }
        Surface surface(4, 4);
        TfrmSoilsRpt strata;
        strata.setCalcArray(&surface.grid);
        strata.setCalcPerGrid(kPer);
        strata.setNumCols(4);
        strata.setNumRows(4);
        strata.setMaterialTable(&soils);
        strata.ApplyPrinterSettings(TestPrinter(false));
        strata.InitTable();
        // This leaves the cursor on the last record, so the page count below also shows that
        // printing starts again from the first.
        strata.tblSlices.last();
        QVERIFY(strata.tblSlices.fieldByName("IsLast").asBoolean());
        TfrmSoilsLegendRpt legend;
        legend.setMaterialTable(&soils);
        legend.ApplyPrinterSettings(TestPrinter(false));

        const PreparedReport p =
            gv::report::prepareComposite({&strata.QuickRep1, &legend.QuickRep1}, QStringLiteral("SoilsAnalysis"));
        // Five row and five column lines, four to a page: four pages of
        // strata, then the legend's page.
        QCOMPARE(p.pages.size(), std::size_t(5));
        auto pageTexts = [&p](std::size_t i) {
            QStringList t;
            for (const Primitive& item : p.pages[i].items)
                if (item.kind == Primitive::Kind::Text)
                    t << item.text;
            return t;
        };
        for (std::size_t i = 0; i < 4; ++i)
            QVERIFY(!pageTexts(i).contains(QStringLiteral("Legend")));
        const QStringList last = pageTexts(4);
        // QStringList::contains compares whole items, so a caption that is merely part of a longer
        // text does not count.
        for (const char* want : {"Soil Type", "Style", "Topsoil", "Fill", "Clay", "Sand", "Legend"})
            QVERIFY2(last.contains(QString::fromLatin1(want)), want);
        QVERIFY(std::none_of(last.begin(), last.end(), [](const QString& s) { return s.startsWith("Page: "); }));
        // The swatches: solid, and hatched with white between.
        std::vector<const Primitive*> swatches;
        for (const Primitive& item : p.pages[4].items)
            if (item.kind == Primitive::Kind::Image)
                swatches.push_back(&item);
        // Swatches come in soil table order, Clay then Sand.
        QCOMPARE(swatches.size(), std::size_t(2));
        const QImage solid = Render(p, *swatches[0]), hatched = Render(p, *swatches[1]);
        const QPoint mid(solid.width() / 2, solid.height() / 2);
        QCOMPARE(QColor(solid.pixel(mid)), QColor(Qt::red));
        QVERIFY(DarkPixels(hatched) < DarkPixels(solid));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included after it.
QTEST_MAIN(tst_SectionReports)
#include "tst_SectionReports.moc"
