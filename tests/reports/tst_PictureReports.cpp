/*
 * Checks the reports that print a picture: the 3D plot, the plan map with its labels, and the
 * take-off drawing. Three ways of looking are used: calling the layout functions and comparing
 * numbers, painting into a white image and searching its pixels for ink, and exporting to PDF and
 * reading the text back with pdftotext. The report forms follow one order throughout: printer
 * settings, AlignImages, then the picture or drawing, then preparing or painting. Projections
 * count nodes from 1, while labels and squares count from 0, so the tests add 1 when they look up
 * a label's place.
 */
#include "reports/PictureReports.h"
#include "reports/TakeoffReport.h"

#include "document/CalcRunner.h"
#include "document/dm_Dirt.h"
#include "drawing/qmv_plot3d_options.h"
#include "geometry/QMVGridArray.h"
#include "platform/core/Fakes.h"
#include "platform/report/ReportOutput.h"

#include "FakeProject.h"
#include "PrinterFixture.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The text pdftotext reads from the report printed to PDF.
QString PdfText(gv::report::Report& report)
{
    // The folder and the PDF in it vanish when this function returns, so the text is read before
    // that. The "-" sends the text to standard output. If the program does not run, the result is
    // an empty string, and the caller's search for a text fails on it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("picture.pdf"));
    gv::report::exportReport(report.prepare(), gv::report::ExportFormat::Pdf, file, QLatin1Char(','));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A project's take-off drawing laid out on its report's picture.
struct PrintedTakeoff {
    // The form is built on this calculator's document. Members are destroyed in reverse order, so
    // the form goes before the document does; keep calc declared first.
    headless::Calculator calc;
    std::unique_ptr<TfrmTakeoff_Rpt> form;
    TTakeoffDrawing drawing;
    PrintedTakeoff(const QString& file, bool landscape)
    {
        // The file is opened and the grid laid out before the form and the drawing are made from
        // the document.
        calc.Open(file.toStdString());
        calc.LayOutGrid();
        form = std::make_unique<TfrmTakeoff_Rpt>(calc.doc);
        form->ApplyPrinterSettings(TestPrinter(landscape));
        form->AlignImages();
        drawing = TakeoffDrawingOf(calc.doc, calc.host);
        // The drawing is also kept as a member, so that a test can work out the expected fit from
        // the same extent the form paints.
        form->setDrawing(drawing);
    }
};

// A square table holding the fields the plan map reads.
struct Squares {
    // An in-memory table filled by add, so the labels can be tested without a project file.
    gv::Dataset t{"tblSquare"};
    Squares()
    {
        // The fields are declared before the table is opened; a field that the label code looks up
        // must be listed here.
        t.addStringField("Location", 10);
        t.addStringField("Stake_NW", 10);
        t.addIntegerField("Array_Col");
        t.addIntegerField("Array_Row");
        t.addFloatField("Prop_NW");
        t.addFloatField("Exist_NW");
        t.open();
    }
    // The stake is a text because it can hold a mark in place of a number, as "O.B." does. Column
    // and row count from 0. Stake and elevations are passed separately and need not agree: the
    // label's depth follows the stake, not the difference of the two elevations.
    void add(const char* name, const char* stake, int col, int row, double prop, double exist)
    {
        t.append();
        t.fieldByName("Location").setAsString(name);
        t.fieldByName("Stake_NW").setAsString(stake);
        t.fieldByName("Array_Col").setAsInteger(col);
        t.fieldByName("Array_Row").setAsInteger(row);
        t.fieldByName("Prop_NW").setAsFloat(prop);
        t.fieldByName("Exist_NW").setAsFloat(exist);
        t.post();
    }
};


// A plan map of 10 x 10 nodes on white with the squares' labels, painted
// into an image of the size in the given font size.
struct PlanMap {
    // The picture is returned with the image because a test needs the same matrix and view to find
    // where a node was painted.
    TSurfacePicture pic;
    QImage image;
};
PlanMap PaintedPlanMap(Squares& sq, const QSize& size, double points, bool elevations)
{
    PlanMap map;
    TSurfacePicture& pic = map.pic;
    pic.Matrix.resize(10, 10);
    // Preview and painted size are equal, so the view is used at a scale of 1 and positions
    // projected from it are image pixels.
    pic.Preview = QSizeF(size);
    pic.View = FittedView(pic.Preview, 10, 10, 0, 0);
    // Without the mesh and with all three colours white, the surface leaves no trace. Dark pixels
    // then belong to labels, crosses or the map's own lines, which is what the searches for ink
    // rely on.
    pic.View.meshVisible = false;
    pic.View.colorLow = pic.View.colorMid = pic.View.colorHigh = QColor(Qt::white);
    pic.Nodes = QSize(10, 10);
    // No node is skipped, so a label missing from the image is not missing on account of the
    // project's boundary.
    pic.Skip = [](int, int) { return false; };
    pic.Labels = NodeLabels(sq.t);
    pic.PrintElevations = elevations;
    map.image = QImage(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill the search could find ink that nobody
    // painted.
    map.image.fill(Qt::white);
    QPainter p(&map.image);
    QFont f = p.font();
    // The size is set on the painter's font, from which the labels are drawn; the tests pass 6
    // points for a dense map and 9 for a roomy one.
    f.setPointSizeF(points);
    p.setFont(f);
    PaintSurfacePicture(p, QRectF(QPointF(0, 0), QSizeF(size)), pic);
    return map;
}

} // namespace

class tst_PictureReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class, including those that read no
        // PDF.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
    }

    void thePrintFramesThePlotAsThePreview_data()
    {
        QTest::addColumn<QSizeF>("preview");
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QSizeF>("picture");
        // The first row has the plot's centre in the middle of the preview; the other two move it,
        // which shows an offset that was not scaled along with the picture.
        QTest::newRow("twice the size, centred") << QSizeF(400, 300) << QPointF(200, 150) << QSizeF(800, 600);
        QTest::newRow("twice the size, moved") << QSizeF(400, 300) << QPointF(260, 110) << QSizeF(800, 600);
        QTest::newRow("smaller, moved") << QSizeF(600, 400) << QPointF(250, 240) << QSizeF(300, 200);
    }

    void thePrintFramesThePlotAsThePreview()
    {
        QFETCH(QSizeF, preview);
        QFETCH(QPointF, centre);
        QFETCH(QSizeF, picture);
        // One node is raised to 3.0 and the rest stay level, so the height on the page is compared
        // as well as the place in the plan.
        gv::plot3d::ElevationMatrix m(6, 4);
        m.set(6, 4, 3.0);
        gv::plot3d::ViewSettings v;
        v.magnification = 1.2;
        v.centre = centre;
        const gv::plot3d::Projection screen(m, v);
        const gv::plot3d::Projection print(m, PrintView(v, preview, picture));
        // The widths alone give the scale, since preview and picture have the same proportions in
        // all rows: 2 for the first two, 0.5 for the last.
        const double k = picture.width() / preview.width();
        for (const auto& [c, r, z] : {std::tuple{1, 1, 0.0}, {6, 4, 3.0}, {3, 2, 0.0}}) {
            // A point keeps its offset from the middle, times the scale. In the second row the
            // preview point (260, 110) lies (60, -40) from the middle (200, 150); doubled, that is
            // (120, -80) from the middle (400, 300), so it has to print at (520, 220).
            const QPointF want = QPointF(picture.width() / 2, picture.height() / 2) +
                                 k * (screen.project(c, r, z) - QPointF(preview.width() / 2, preview.height() / 2));
            const QPointF got = print.project(c, r, z);
            QVERIFY2(QLineF(want, got).length() < 1e-6, qPrintable(QStringLiteral("node %1,%2").arg(c).arg(r)));
        }
    }

    void cellsStopAtTheLastNodes_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("r");
        QTest::addColumn<bool>("showOutside");
        QTest::addColumn<bool>("drawn");
        // 5 x 4 nodes; node (4, 0) is outside the project.
        QTest::newRow("first") << 1 << 1 << false << true;
        QTest::newRow("last") << 3 << 3 << false << true;
        // Cells are counted from 1 and a cell needs the next node on both sides, so 5 x 4 nodes
        // carry columns 1 to 4 and rows 1 to 3. Outside cells are shown in this row and the next
        // two, so it is the range that refuses them.
        QTest::newRow("c = columns") << 5 << 1 << true << false;
        QTest::newRow("r = rows") << 1 << 4 << true << false;
        QTest::newRow("column 0") << 0 << 1 << true << false;
        // Cell (4, 1) has the nodes 3 and 4 across and 0 and 1 down, counted from 0, so the
        // outside node (4, 0) is one of its corners.
        QTest::newRow("touching an outside node") << 4 << 1 << false << false;
        QTest::newRow("touching it, outside shown") << 4 << 1 << true << true;
    }

    void cellsStopAtTheLastNodes()
    {
        QFETCH(int, c);
        QFETCH(int, r);
        QFETCH(bool, showOutside);
        QFETCH(bool, drawn);
        TQMVGridArray g;
        g.setNumCols(5);
        g.setNumRows(4);
        // With a factor of 1 a node's coordinates equal its indexes, which lets the handler below
        // compare them exactly with 4 and 0.
        g.setGridFactor(1.0);
        g.AllocateViewArray();
        // The handler is in place before InitializeArray runs, so the array is set up with that
        // one node marked outside.
        g.OnInCalculation = [](const TXYPoint& p, bool& isOut, void*) { isOut = p.X == 4 && p.Y == 0; };
        g.InitializeArray();
        QCOMPARE(Plot3DCellShown(g, c, r, showOutside), drawn);
    }

    void theCaptionsUnderTheBar_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("depth");
        QTest::addColumn<QStringList>("captions");
        // Cut and fill take both ends from the largest depth and put 0 in the middle; low and high
        // play no part. 3.25 is a tie that binary holds exactly, so 3.3 expects halves to round
        // up, where rounding to even would give 3.2.
        QTest::newRow("cut/fill") << 2 << 0.0 << 0.0 << 3.25
                                  << QStringList{"3.3 (Max Cut)", "0", "3.3 (Max Fill)"};
        // The range sets the decimals: one for a range of 2, two for 0.5, none for 50. The middle
        // caption is the mean of the ends, here 101.0, and in the next rows 100.25 and 125.
        QTest::newRow("range of 2") << 0 << 100.0 << 102.0 << 0.0 << QStringList{"100.0", "101.0", "102.0"};
        QTest::newRow("range under 1") << 1 << 100.0 << 100.5 << 0.0 << QStringList{"100.00", "100.25", "100.50"};
        QTest::newRow("range of 50") << 0 << 100.0 << 150.0 << 0.0 << QStringList{"100", "125", "150"};
    }

    void theCaptionsUnderTheBar()
    {
        QFETCH(int, data);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, depth);
        QFETCH(QStringList, captions);
        // An array without any nodes will do, because the scale is worked out from these three
        // extremes.
        TQMVBaseGridArray g;
        g.setMinimumElevation(low);
        g.setMaximumElevation(high);
        g.setMaximumDelta(depth);
        const T3DScale s = Plot3DScale(g, T3DData(data));
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{s.Min, s.Ctr, s.Max}), captions);
        // The report prints the captions it is given.
        Tfrm3D_Rpt form;
        form.setMinElevation(s.Min);
        form.setCtrElevation(s.Ctr);
        form.setMaxElevation(s.Max);
        form.ApplyPrinterSettings(TestPrinter(false));
        form.AlignImages();
        const QString text = PdfText(form.QuickRep1);
        for (const QString& c : captions)
            QVERIFY2(text.contains(c), qPrintable(c));
    }

    void thePlanMapsLabelsArePrintedText()
    {
        Squares sq;
        // The sign of the stake picks the letter and the number is printed without it: 1.25
        // becomes F1.25 and -0.40 becomes C0.40.
        sq.add("Q1", "1.25", 0, 0, 101.25, 100.0);
        sq.add("Q2", "0.00", 2, 0, 100.5, 100.5);
        sq.add("Q3", "-0.40", 0, 2, 99.6, 100.0);
        // This square and the next have usable elevations; their stakes are marks and not numbers,
        // and that alone keeps them off the map.
        sq.add("Z8", "O.B.", 2, 2, 107.0, 100.0);
        sq.add("Z9", "N.F.", 1, 1, 108.0, 100.0);
        const std::vector<TNodeLabel> labels = NodeLabels(sq.t);
        // The two marked squares are dropped while the labels are made, not at printing, and the
        // others keep the table's order.
        QCOMPARE(labels.size(), std::size_t(3));
        QCOMPARE(labels[1].Depth, QStringLiteral("F0.00")); // level: a fill of nothing
        QCOMPARE(labels[2].Depth, QStringLiteral("C0.40"));

        // The depths must appear both times; the elevations come and go with the setting.
        for (const bool elevations : {true, false}) {
            Tfrm3D_Rpt form;
            form.setPlotCaption(QStringLiteral("Plan Cut/Fill Report"));
            form.ApplyPrinterSettings(TestPrinter(false));
            form.AlignImages();
            TSurfacePicture pic;
            pic.Matrix.resize(4, 4);
            pic.Preview = QSizeF(400, 400);
            pic.View = FittedView(pic.Preview, 3, 3, 0, 0);
            pic.Labels = labels;
            pic.PrintElevations = elevations;
            form.setPicture(pic);
            const QString text = PdfText(form.QuickRep1);
            for (const char* t : {"Q1", "F1.25", "Q2", "F0.00", "Q3", "C0.40", "Plan Cut/Fill Report"})
                QVERIFY2(text.contains(QLatin1String(t)), t);
            QVERIFY(!text.contains(QLatin1String("Z8")) && !text.contains(QLatin1String("Z9")));
            // Comparing with the flag covers both turns: the text must be there when elevations
            // are printed and missing when they are not. The depth F1.25 cannot be taken for it,
            // as the search includes the "10" in front.
            QCOMPARE(text.contains(QLatin1String("101.25")), elevations);
            QCOMPARE(text.contains(QLatin1String("99.60")), elevations);
        }
    }

    void thePlanMapsLabelsArePrintedWhole_data()
    {
        QTest::addColumn<bool>("elevations");
        QTest::newRow("with elevations") << true;
        QTest::newRow("without elevations") << false;
    }
    void thePlanMapsLabelsArePrintedWhole()
    {
        QFETCH(bool, elevations);
        // 10 x 10 nodes, labels two cells apart (a dense map, its labels
        // about as wide as that); the last column lies on the map's right
        // edge, where its labels stay whole on the map.
        Squares sq;
        // Column 9 is the last of 10. The stakes and elevations are alike in all three, so the
        // texts differ by one digit of the name at most.
        for (const int c : {0, 2, 9})
            sq.add(qPrintable(QStringLiteral("N%1").arg(c)), "1.00", c, 4, 101.0, 100.0);
        const QSize size(240, 240);
        const auto [pic, image] = PaintedPlanMap(sq, size, 6, elevations);
        // The ink right of each node and under its cross: every label block
        // inside the map is as wide as the others; the last column's, at the
        // map's edge, is there and ends before it.
        const gv::plot3d::Projection at(pic.Matrix, pic.View);
        // Node 3 less node 1, so this spacing is two cells, the distance between the first two
        // labels.
        const double spacing = at.project(3, 1, 0).x() - at.project(1, 1, 0).x();
        // Column 10 of the projection is label column 9: the x of the map's right edge.
        const int edge = int(at.project(10, 1, 0).x());
        std::vector<int> widths;
        for (const TNodeLabel& l : pic.Labels) {
            if (l.Col == 2)
                continue; // its block runs into the first one's space
            if (l.Col == 9) {
                // On the edge: the block is there, the cross aside, and ends before the edge.
                const QPointF node = at.project(l.Col + 1, l.Row + 1, 0);
                // Stays -1 when no ink is found, so a label that was dropped fails the check
                // instead of passing as short.
                int right = -1;
                // The search covers one cell above and below the node and runs from one cell left
                // of it to the image's border, so text spilling over the edge is seen too. Pixels
                // within 1.5 of the node's own row or column are passed over, since they belong to
                // its cross.
                for (int y = int(node.y() - spacing / 2); y < int(node.y() + spacing / 2); ++y)
                    for (int x = int(node.x() - spacing / 2); x < size.width(); ++x)
                        if (std::abs(x - node.x()) > 1.5 && std::abs(y - node.y()) > 1.5 && qGray(image.pixel(x, y)) <= 96)
                            right = std::max(right, x);
                QVERIFY2(right >= 0 && right <= edge, qPrintable(QStringLiteral("N9 ends at %1, the map at %2").arg(right).arg(edge)));
                continue;
            }
            const QPointF node = at.project(l.Col + 1, l.Row + 1, 0);
            // Both limits start on the wrong side, so the check that right exceeds left fails if
            // nothing was inked.
            int left = size.width(), right = -1;
            // Starting 7 pixels down clears the cross, and 0.4 of the spacing is 0.8 of a cell,
            // which stays short of the next row of nodes. The limit of 96 counts dark ink and
            // leaves out the pale rims of smoothed letters.
            for (int y = int(node.y()) + 7; y < int(node.y() + 0.4 * spacing); ++y)
                for (int x = std::max(0, int(node.x() - spacing / 2)); x < std::min(size.width(), int(node.x() + spacing)); ++x)
                    if (qGray(image.pixel(x, y)) <= 96) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            QVERIFY2(right > left, qPrintable(l.Name));
            widths.push_back(right - left);
        }
        // Columns 2 and 9 were passed over above, so column 0 alone is measured.
        QCOMPARE(widths.size(), std::size_t(1));
        for (const int w : widths)
            QVERIFY2(std::abs(w - widths.front()) <= 1, qPrintable(QStringLiteral("%1 against %2").arg(w).arg(widths.front())));
        // Nothing reaches past the map's right edge into the picture's margin.
        QVERIFY(edge + 4 < size.width());
        // The scan begins two pixels past the edge, so that a line drawn on the edge itself is not
        // counted. The check before it makes sure there is a margin left to scan.
        bool past = false;
        for (int y = 0; y < size.height() && !past; ++y)
            for (int x = edge + 2; x < size.width() && !past; ++x)
                past = qGray(image.pixel(x, y)) <= 96;
        QVERIFY(!past);
    }

    // The last column's labels, on the map's right edge, go left of their
    // nodes: they print as large as the others, and no block runs into the
    // one of the node before, however much wider its numbers.
    void thePlanMapsLastColumnPrintsLikeTheOthers()
    {
        Squares sq;
        // The elevations here have six characters, those of the last column five, so the block
        // before the last is the wider one and the likelier to run into its neighbour.
        for (const int c : {6, 7, 8})
            sq.add(qPrintable(QStringLiteral("M%1").arg(c)), "1.00", c, 4, 100.25, 100.75);
        sq.add("M9", "1.00", 9, 4, 99.25, 99.75);
        const auto [pic, image] = PaintedPlanMap(sq, QSize(600, 600), 9, true);
        const gv::plot3d::Projection at(pic.Matrix, pic.View);
        // Label columns 7, 8 and 9 and row 4, each raised by 1 for the projection.
        const QPointF n7 = at.project(8, 5, 0), n8 = at.project(9, 5, 0), n9 = at.project(10, 5, 0);
        // One cell here, not two.
        const double spacing = n8.x() - n7.x();
        // Ink under the node's line (the texts under the name), off the crosses.
        const int top = int(n7.y()) + 3, bottom = int(n7.y() + 0.8 * spacing);
        // Paler ink counts here than in the test before, so the faint rims of letters also narrow
        // the gap that is measured.
        const auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) <= 160; };
        const auto column = [&](int x) {
            for (int y = top; y < bottom; ++y)
                if (inked(x, y))
                    return true;
            return false;
        };
        // The box that encloses all ink between two columns. It starts as a null rectangle, which
        // joined with a pixel becomes that pixel, and it stays empty when there is no ink.
        const auto extent = [&](int from, int to) {
            QRect r;
            for (int x = from; x < to; ++x)
                for (int y = top; y < bottom; ++y)
                    if (inked(x, y))
                        r |= QRect(x, y, 1, 1);
            return r;
        };
        // Node 7's block, right of it, alone in its space.
        const QRect b7 = extent(int(n7.x()) + 2, int(n8.x()) - 2);
        // The width and height of this block are the measure for what follows, so an empty one
        // would make the later checks meaningless.
        QVERIFY(!b7.isEmpty());
        // Between node 8's block and node 9's, a gap wider than any between
        // two letters; node 9's block as high as the others.
        int a8 = -1;
        // Finds the first inked column of node 8's block, starting two pixels on to clear the
        // upright of its cross.
        for (int x = int(n8.x()) + 2; x < int(n9.x()) && a8 < 0; ++x)
            if (column(x))
                a8 = x;
        QVERIFY(a8 >= 0);
        int gap = 0, run = 0, gapEnd = -1;
        // Starts half a block's width into node 8's text and looks for the longest run of blank
        // columns before node 9. A run ends at the first inked column; gapEnd remembers the last
        // blank column of the longest run, so the next block starts one after it.
        for (int x = a8 + b7.width() / 2; x < int(n9.x()) - 2; ++x) {
            run = column(x) ? 0 : run + 1;
            if (run > gap) {
                gap = run;
                gapEnd = x;
            }
        }
        // Three blank columns are taken as a real separation; a smaller gap could lie between two
        // letters.
        QVERIFY2(gap >= 3, qPrintable(QStringLiteral("the last two columns' blocks %1 apart").arg(gap)));
        const QRect b9 = extent(gapEnd + 1, int(n9.x()) - 1);
        QVERIFY(!b9.isEmpty());
        // Heights are compared and not widths, because the last column's numbers are shorter. A
        // font shrunk to make the block fit would show as a lower height.
        QVERIFY2(std::abs(b9.height() - b7.height()) <= 1,
                 qPrintable(QStringLiteral("the last column's texts %1 high, the others' %2").arg(b9.height()).arg(b7.height())));
    }

    void theTakeoffIsFittedToThePage_data()
    {
        QTest::addColumn<QSizeF>("extent");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("offset");
        // Zoom is drawing units to one unit of the page, with 5 % added as a margin: 30 / 300
        // times 1.05 is 0.105. The drawing then takes 30 / 0.105 = 285.7 of 300 across and 190.5
        // of 200 down; half of what is left is 7.1 and 4.8, rounded to offsets of 7 and 5.
        QTest::newRow("wide on landscape") << QSizeF(30, 20) << QSizeF(300, 200) << false << false << 0.105 << QPoint(7, 5);
        // The long side is turned to the page's long side, so the zoom stays the same and the two
        // offsets change places.
        QTest::newRow("wide on portrait") << QSizeF(30, 20) << QSizeF(200, 300) << false << true << 0.105 << QPoint(5, 7);
        QTest::newRow("tall on portrait") << QSizeF(20, 30) << QSizeF(200, 300) << false << false << 0.105 << QPoint(5, 7);
        QTest::newRow("no extent") << QSizeF(0, 0) << QSizeF(200, 300) << true << false << 0.0 << QPoint();
        // One side of 0 is enough to make the fit empty.
        QTest::newRow("a line") << QSizeF(25, 0) << QSizeF(200, 300) << true << false << 0.0 << QPoint();
    }

    void theTakeoffIsFittedToThePage()
    {
        QFETCH(QSizeF, extent);
        QFETCH(QSizeF, page);
        QFETCH(bool, empty);
        QFETCH(bool, rotate);
        QFETCH(double, zoom);
        QFETCH(QPoint, offset);
        const TTakeoffFit f = FitTakeoff({extent.width(), extent.height()}, page.width(), page.height());
        QCOMPARE(f.Empty, empty);
        // An empty fit has nothing to place, so its other values are not compared.
        if (empty)
            return;
        QCOMPARE(f.Rotate, rotate);
        QVERIFY(std::abs(f.Zoom - zoom) < 1e-9);
        QCOMPARE(QPoint(f.OffsetX, f.OffsetY), offset);
    }

    void theTakeoffGridStaysInTheDrawing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("landscape");
        // The calculation grid reaches past the project's view on the right
        // and at the bottom.
        QTest::newRow("portrait") << "report_totals.ewd" << false;
        QTest::newRow("landscape") << "report_totals.ewd" << true;
        QTest::newRow("metres, landscape") << "report_totals_m.ewd" << true;
    }
    void theTakeoffGridStaysInTheDrawing()
    {
        QFETCH(QString, file);
        QFETCH(bool, landscape);
        // The data folder is a string literal set by the build and is joined to the pattern at
        // compile time.
        PrintedTakeoff t(QStringLiteral(GRAVELON_CALC_DATA "/%1").arg(file), landscape);
        TfrmTakeoff_Rpt& form = *t.form;
        const TTakeoffDrawing& d = t.drawing;
        // Three pixels to the millimetre.
        const QSize size(int(form.QRImagePlot->rect.width * 3), int(form.QRImagePlot->rect.height * 3));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter must be finished before the pixels are read, hence the inner block.
            QPainter p(&image);
            form.PaintTakeoff(p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The fit is worked out again from the same extent and pixel size as the painting, so both
        // describe the same place in the image.
        const TTakeoffFit fit = FitTakeoff(d.Extent, size.width(), size.height());
        QVERIFY(!fit.Empty);
        // Dividing by the zoom turns drawing units into pixels. On a turned page the drawing's
        // height runs across. One pixel is allowed on each side for rounding.
        const double across = (fit.Rotate ? d.Extent.Y : d.Extent.X) / fit.Zoom;
        const double down = (fit.Rotate ? d.Extent.X : d.Extent.Y) / fit.Zoom;
        const QRectF drawing = QRectF(fit.OffsetX, fit.OffsetY, across, down).adjusted(-1, -1, 1, 1);
        int grid = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Grid lines are told by their colour: equal parts of red, green and blue, between
                // 64 and 192. White paper, near-black ink and coloured objects fall outside that.
                if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c) || qRed(c) < 64 || qRed(c) > 192)
                    continue;
                QVERIFY2(drawing.contains(QPointF(x, y)),
                         qPrintable(QStringLiteral("grid at %1,%2 outside the drawing").arg(x).arg(y)));
                ++grid;
            }
        // Without any grey pixel the loop would have checked nothing and passed.
        QVERIFY(grid > 0);
    }

    // The picture's frame prints on all four sides, on the screen's preview
    // as on a printer.
    void theTakeoffFrameIsWhole_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::newRow("preview") << 96.0;
        QTest::newRow("printer") << 300.0;
    }
    void theTakeoffFrameIsWhole()
    {
        QFETCH(double, dpi);
        headless::Calculator calc;
        calc.Open(GRAVELON_CALC_DATA "/report_totals.ewd");
        calc.LayOutGrid();
        TfrmTakeoff_Rpt form(calc.doc);
        form.ApplyPrinterSettings(TestPrinter(false));
        form.AlignImages();
        form.setDrawing(TakeoffDrawingOf(calc.doc, calc.host));
        const gv::report::PreparedReport page = form.QuickRep1.prepare();
        // The prepared page is measured in millimetres, so this is pixels to the millimetre: 3.78
        // at 96 dpi and 11.81 at 300.
        const double k = dpi / 25.4;
        QImage image(int(page.pageWidth * k), int(page.pageLength * k), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            gv::report::paintPage(p, page, 0, k, k);
        }
        // The picture's place on the page.
        QRectF r;
        // The frame is looked for around the page's image item, whose rectangle is scaled to
        // pixels in the same way as the page.
        for (const gv::report::Primitive& item : page.pages[0].items)
            if (item.kind == gv::report::Primitive::Kind::Image)
                r = QRectF(item.rect.left * k, item.rect.top * k, item.rect.width * k, item.rect.height * k);
        QVERIFY(!r.isNull());
        const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
        // Counts the image rows in which the side is inked, over the middle fifth of the height,
        // away from the corners. A row counts once if any of three neighbouring pixels is dark,
        // which allows for a line that lands one pixel aside.
        const auto column = [&](double x) {
            int n = 0;
            for (int y = int(r.top() + r.height() * 0.4); y < int(r.top() + r.height() * 0.6); ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dark(int(x) + dx, y)) {
                        ++n;
                        break;
                    }
            return n;
        };
        // The same for a horizontal side, with columns and rows exchanged.
        const auto row = [&](double y) {
            int n = 0;
            for (int x = int(r.left() + r.width() * 0.4); x < int(r.left() + r.width() * 0.6); ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dark(x, int(y) + dy)) {
                        ++n;
                        break;
                    }
            return n;
        };
        // The number of rows looked at, cut to whole pixels exactly as in the loop. Equality
        // therefore means the side has no gap; the next line does this for the columns.
        const int across = int(r.top() + r.height() * 0.6) - int(r.top() + r.height() * 0.4);
        const int down = int(r.left() + r.width() * 0.6) - int(r.left() + r.width() * 0.4);
        QCOMPARE(column(r.left()), across);
        // The right and bottom limits lie just past the rectangle, so its last line of pixels is
        // one before.
        QCOMPARE(column(r.right() - 1), across);
        QCOMPARE(row(r.top()), down);
        QCOMPARE(row(r.bottom() - 1), down);
    }

    void theTakeoffNamesEverySquareOfTheGrid()
    {
        // The printed squares are named as the Cut and Fill report names
        // them: A1 to the last column and row, and none past them. The
        // sample's drawing shows a part of every square.
        headless::Calculator calc;
        calc.Open(GRAVELON_SAMPLE_PROJECT);
        calc.LayOutGrid();
        const THeaderInfo& h = *calc.doc.HeaderInfo();
        // With more than one column and row, the names for (0, 0), (1, 0) and the last square are
        // three different ones.
        QVERIFY(h.NumCols > 1 && h.NumRows > 1);
        TfrmTakeoff_Rpt form(calc.doc);
        form.ApplyPrinterSettings(TestPrinter(true));
        form.AlignImages();
        form.setDrawing(TakeoffDrawingOf(calc.doc, calc.host));
        const QString text = PdfText(form.QuickRep1);
        // Indexes from 0 go in and the printed name comes out, (0, 0) being A1, so NumCols and
        // NumRows are already one past the end.
        const auto name = [](int c, int r) { return QString::fromStdString(TdmDirt_Base::MakeLocation(c, r)); };
        // The word boundaries keep A1 from being found inside A10.
        for (const QString& n : {name(0, 0), name(1, 0), name(h.NumCols - 1, h.NumRows - 1)})
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(n))), qPrintable(n + " in " + text));
        for (const QString& n : {name(h.NumCols, 0), name(0, h.NumRows)})
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(n))), qPrintable(n));
    }

    void theTakeoffNamesTheSquaresItCutsInsideTheDrawing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("landscape");
        // The grids reach past the drawings: on the sample's four sides, turned
        // on a portrait page.
        QTest::newRow("sample, portrait") << QStringLiteral(GRAVELON_SAMPLE_PROJECT) << false;
        QTest::newRow("right and bottom, landscape") << QStringLiteral(GRAVELON_CALC_DATA "/report_totals.ewd") << true;
    }
    void theTakeoffNamesTheSquaresItCutsInsideTheDrawing()
    {
        // The squares the drawing's edge cuts are named in the part shown, so
        // that every name printed can be read.
        QFETCH(QString, file);
        QFETCH(bool, landscape);
        // Lays the drawing out; the page is then exported to PDF, because the position of the
        // names is wanted and not just their text.
        PrintedTakeoff t(file, landscape);
        const TTakeoffDrawing& d = t.drawing;
        const gv::report::PreparedReport page = t.form->QuickRep1.prepare();
        QRectF picture; // millimetres
        for (const gv::report::Primitive& item : page.pages[0].items)
            if (item.kind == gv::report::Primitive::Kind::Image)
                picture = QRectF(item.rect.left, item.rect.top, item.rect.width, item.rect.height);
        QVERIFY(!picture.isNull());
        // Fitted in millimetres this time, not in pixels, so that the area can be compared with
        // places on the page. It is relative to the picture and is moved by the picture's corner
        // below.
        const TTakeoffFit fit = FitTakeoff(d.Extent, picture.width(), picture.height());
        QVERIFY(!fit.Empty);
        const QRectF drawing = fit.Area.translated(picture.topLeft());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("takeoff.pdf"));
        gv::report::exportReport(page, gv::report::ExportFormat::Pdf, pdf, QLatin1Char(','));
        QProcess p;
        // The -bbox option lists the words with their boxes in points, and -l 1 ends at the first
        // page.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                              QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch pageSize =
            QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(html);
        QVERIFY(pageSize.hasMatch());
        // The listing gives the page's width in points. A portrait Letter page is 612 points or
        // 215.9 mm wide, so a point is about 0.353 mm.
        const double mmPerPoint = page.pageWidth / pageSize.captured(1).toDouble();
        // Takes whole words of capitals followed by digits, such as A1, which is the form of a
        // square's name; captions and plain numbers do not match.
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([A-Z]+[0-9]+)</word>"));
        int names = 0;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // The middle of the word is tested and not its whole box, so a name may touch the edge
            // as long as its centre lies inside.
            const QPointF middle((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 * mmPerPoint,
                                 (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * mmPerPoint);
            // Half a millimetre for the rounding of the picture's pixels.
            QVERIFY2(drawing.adjusted(-0.5, -0.5, 0.5, 0.5).contains(middle),
                     qPrintable(QStringLiteral("%1 at %2,%3 mm, the drawing %4,%5 to %6,%7")
                                    .arg(m.captured(5))
                                    .arg(middle.x())
                                    .arg(middle.y())
                                    .arg(drawing.left())
                                    .arg(drawing.top())
                                    .arg(drawing.right())
                                    .arg(drawing.bottom())));
            ++names;
        }
        // A page whose names were not recognised would otherwise pass, having none outside.
        QVERIFY(names > 1);
    }

    void theMapsObjectsPrintInTheirStyle()
    {
        // A matrix point (c, r) at pixel (10 c, 10 r); red objects on white.
        const QColor red(255, 0, 0);
        // Counts pixels of exactly this red; blends from smoothing are left out. The limits of a
        // QRect are inclusive, hence the <= in both loops.
        const auto inked = [&red](const QImage& img, const QRect& r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += QColor(img.pixel(x, y)) == red;
            return n;
        };
        struct Case {
            const char* what;
            TPlanShape shape;
            std::vector<QPointF> nodes;
            int width, style, fill;
            QRect probe;     // where the style shows
            // A range where the exact count depends on how Qt draws a pattern, and one number
            // where it does not.
            int least, most; // red pixels there
        };
        // In pixels the square runs from 20 to 80. The probe covers 25 to 74, clear of the
        // outline, so red inside it comes from the fill alone; it has 2,500 pixels, of which a
        // hatch may take 100 to 2,400.
        const std::vector<QPointF> square{{2, 2}, {8, 2}, {8, 8}, {2, 8}};
        // The line runs from x = 10 to 90 at y = 50, and the probes take the 71 pixels from 15 to
        // 85, short of its ends. A solid line inks all 71 and a dashed one 20 to 60. At a width of
        // 5 it covers the rows 48 to 52, so the probe in row 52 sees its outermost row.
        const std::vector<QPointF> line{{1, 5}, {9, 5}};
        const Case cases[] = {
            // A hatch fills part of the region's inside, not none and not all.
            {"hatched region", TPlanShape::Region, square, 1, 0, 2, QRect(25, 25, 50, 50), 100, 2400},
            {"outlined region", TPlanShape::Region, square, 1, 0, 1, QRect(25, 25, 50, 50), 0, 0},
            // A dash leaves gaps along the line.
            {"dashed contour", TPlanShape::Line, line, 1, 1, 1, QRect(15, 50, 71, 1), 20, 60},
            {"solid contour", TPlanShape::Line, line, 1, 0, 1, QRect(15, 50, 71, 1), 71, 71},
            // A wide line reaches two pixels off its middle.
            {"wide contour", TPlanShape::Line, line, 5, 0, 1, QRect(15, 52, 71, 1), 71, 71},
        };
        for (const Case& c : cases) {
            TPlanOutline o;
            o.Color = red;
            o.Shape = c.shape;
            o.Nodes = c.nodes;
            o.LineWidth = c.width;
            o.LineStyle = c.style;
            o.FillStyle = c.fill;
            QImage image(100, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                // The painting gets its mapping as a function, so a plain factor of 10 stands in
                // for the plot's projection here.
                PaintOutlines(p, [](double col, double row) { return QPointF(10 * col, 10 * row); }, {o});
            }
            const int n = inked(image, c.probe);
            QVERIFY2(n >= c.least && n <= c.most, qPrintable(QStringLiteral("%1: %2 red pixels").arg(c.what).arg(n)));
        }
    }

    void anEmptyTakeoffPrintsItsFrameAndANote()
    {
        Project project;
        TdmDirt& doc = project.doc;
        // A drawing without any extent, and one with height but no width: both leave nothing to
        // fit.
        for (const TQMVRealPoint extent : {TQMVRealPoint{0, 0}, TQMVRealPoint{0, 40}}) {
            TfrmTakeoff_Rpt form(doc);
            form.ApplyPrinterSettings(TestPrinter(false));
            form.AlignImages();
            TTakeoffDrawing d;
            d.Extent = extent;
            d.GridSizeTic = 10;
            form.setDrawing(d);
            // The note may be broken over several lines in the PDF; simplified turns such breaks
            // into single spaces, so the sentence can be found in one piece.
            const QString text = PdfText(form.QuickRep1).simplified();
            // (the PDF's text may join "ff" into one glyph)
            QVERIFY2(text.contains(QLatin1String("has no extent yet: there is nothing to draw.")), qPrintable(text));
            QVERIFY(text.contains(QLatin1String("Page: 1")));
        }
    }
};

QTEST_MAIN(tst_PictureReports)
#include "tst_PictureReports.moc"
