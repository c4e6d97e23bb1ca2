/*
 * Puts the 3D surface view and its helper functions through Qt Test: copying settings between
 * views, projection and painting to screen and PDF, the callback after a paint, the colour bars,
 * and the loading of heights from a terrain grid. Qt Test runs the private slots one after
 * another, and a slot ending in _data fills the table for the slot of the same name. The slots
 * share no fixture: views are built locally, set up, and then painted or queried. Matrix columns
 * and rows count from 1, grid nodes from 0.
 */
#include "drawing/qmv_plot3d.h"
#include "drawing/qmv_plot3d_options.h"

#include "geometry/QMVGridArrayBase.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using gv::plot3d::ElevationMatrix;

namespace {

// A 3 x 2 grid: existing 100 + c + 10 r, proposed 2 above it, minimum 100.
struct Grid : TQMVBaseGridArray {
    Grid()
    {
        setNumCols(3);
        setNumRows(2);
        setGridFactor(1.0);
        AllocateViewArray();
        // The sixth argument of setPoint picks the surface: false writes existing, true proposed.
        // Node (2, 1) gets 100 + 2 + 10 = 112 and 114, which become 12 and 14 above the minimum in
        // the load tests below.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) {
                setPoint(c, r, 1, 0, 100.0 + c + 10 * r, false, false);
                setPoint(c, r, 1, 0, 102.0 + c + 10 * r, true, false);
            }
        setMinimumElevation(100.0);
    }
};

// Gives the colours distinct values and changes the numbers and the mesh flag as well, so that a
// copy that skips or swaps a setting shows up in a comparison.
void setSource(TQMVPlot3D& p)
{
    ElevationMatrix m(40, 30);
    // 40 columns by 30 rows, with heights that depend on both indices, so swapped columns and rows
    // would not compare equal. The values run from 0.5 - 30 = -29.5 to 20 - 1 = 19.
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 40; ++c)
            m.set(c, r, c * 0.5 - r);
    p.setGridMat(m);
    p.setColorHigh(QColor(1, 2, 3));
    p.setColorMid(QColor(4, 5, 6));
    p.setColorLow(QColor(7, 8, 9));
    p.setColorMesh(QColor(10, 11, 12));
    p.setColorFrame(QColor(13, 14, 15));
    p.setColorBackground(QColor(16, 17, 18));
    p.setColorScaleHigh(55.0);
    p.setColorScaleLow(-5.0);
    p.setMagnification(3.5);
    p.setScaleFactX(1.5);
    p.setScaleFactY(0.5);
    p.setScaleFactZ(0.02);
    p.setViewAngleX(20.0);
    p.setViewAngleZ(130.0);
    p.setMeshVisible(false);
}

// With GRAVELON_SHOT_DIR set (scripts/plot3d-shots.sh) the pictures are
// kept for a look.
void saveShot(const QImage& img, const QString& name)
{
    // An unset variable reads as an empty string, so an ordinary run writes no pictures.
    const QString dir = qEnvironmentVariable("GRAVELON_SHOT_DIR");
    if (!dir.isEmpty())
        img.save(dir + "/" + name + ".png");
}

} // namespace

class tst_qmv_plot3d : public QObject {
    Q_OBJECT
private slots:
    void copyingTakesTheViewAndOnlyWithDataTheMatrix()
    {
        for (bool withData : {false, true}) {
            TQMVPlot3D source, target;
            setSource(source);
            // The target starts with a matrix of another size. Without data it must come through
            // the copy unchanged; with data it must be replaced by the 40 x 30 one.
            target.setGridMat(ElevationMatrix(5, 4));
            target.CopyFromPlot3D(source, withData);
            if (withData) {
                QCOMPARE(target.GridCols(), 40);
                QCOMPARE(target.GridRows(), 30);
                QVERIFY(target.GridMat() == source.GridMat());
            } else {
                QCOMPARE(target.GridCols(), 5);
                QCOMPARE(target.GridRows(), 4);
                QVERIFY(target.GridMat() == ElevationMatrix(5, 4));
            }
            QCOMPARE(target.ColorHigh(), source.ColorHigh());
            QCOMPARE(target.ColorMid(), source.ColorMid());
            QCOMPARE(target.ColorLow(), source.ColorLow());
            QCOMPARE(target.ColorMesh(), source.ColorMesh());
            QCOMPARE(target.ColorFrame(), source.ColorFrame());
            QCOMPARE(target.ColorScaleHigh(), 55.0);
            QCOMPARE(target.ColorScaleLow(), -5.0);
            QCOMPARE(target.Magnification(), 3.5);
            QCOMPARE(target.ScaleFactX(), 1.5);
            QCOMPARE(target.ScaleFactY(), 0.5);
            QCOMPARE(target.ScaleFactZ(), 0.02);
            QCOMPARE(target.ViewAngleX(), 20.0);
            QCOMPARE(target.ViewAngleZ(), 130.0);
            // Not copied: mesh visibility, background.
            QVERIFY(target.MeshVisible());
            // The source has QColor(16, 17, 18) and a hidden mesh, so white and a visible mesh can
            // only be the target's own settings.
            QCOMPARE(target.ColorBackground(), QColor(Qt::white));
        }
    }

    void aCopyWithDataPrintsWhatTheScreenShows()
    {
        TQMVPlot3D screen, print;
        setSource(screen);
        // Both views get the same size before the copy, because two images of different sizes
        // never compare equal.
        screen.resize(300, 200);
        print.resize(300, 200);
        print.CopyFromPlot3D(screen, true);
        // CopyFromPlot3D leaves out the background and the mesh flag. A print that should match
        // the screen has to take them over separately, as here.
        print.setColorBackground(screen.ColorBackground());
        print.setMeshVisible(screen.MeshVisible());
        QCOMPARE(print.grabImage(), screen.grabImage());
        saveShot(screen.grabImage(), "plot3d_screen");
    }

    void theDefaultMagnificationFitsTheDataInTheView_data()
    {
        QTest::addColumn<double>("angleX");
        QTest::addColumn<double>("angleZ");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::newRow("3d") << 50.0 << 45.0 << 61 << 61;
        QTest::newRow("plan") << 0.0 << 0.0 << 61 << 61;
        QTest::newRow("3d wide") << 50.0 << 45.0 << 81 << 41;
        QTest::newRow("3d large") << 50.0 << 200.0 << 500 << 500;
    }
    void theDefaultMagnificationFitsTheDataInTheView()
    {
        QFETCH(double, angleX);
        QFETCH(double, angleZ);
        QFETCH(int, cols);
        QFETCH(int, rows);
        TQMVPlot3D plot;
        plot.resize(640, 400);
        ElevationMatrix m(cols, rows);
        // The wave stays within -10 to 10, and nodes with c > r are raised by 3, which puts a
        // cliff along the diagonal. Heights therefore stay between -10 and 13, the same limits as
        // the colour scale and the corner checks below.
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                m.set(c, r, 10.0 * std::sin(c * 6.0 / cols) * std::cos(r * 4.0 / rows) + (c > r ? 3.0 : 0.0));
        plot.setGridMat(m);
        plot.setColorLow(Qt::red);
        plot.setColorMid(Qt::white);
        plot.setColorHigh(Qt::blue);
        plot.setColorScaleLow(-10.0);
        plot.setColorScaleHigh(13.0);
        plot.setViewAngleX(angleX);
        plot.setViewAngleZ(angleZ);
        // Comes to 1.2; the 400 is the view height set above.
        plot.setMagnification(0.9 * 400 / 300.0);
        const QRect inside = plot.rect();
        // Projects the eight corners of the box that encloses the data. toPoint rounds to the
        // nearest pixel, and QRect::contains accepts the edge pixels as inside.
        for (int c : {1, cols})
            for (int r : {1, rows})
                for (double z : {-10.0, 13.0})
                    QVERIFY(inside.contains(plot.project(c, r, z).toPoint()));
        const QImage img = plot.grabImage();
        // The projected corners say nothing about painting, so this makes sure something was
        // really drawn in the middle of the picture.
        QVERIFY(img.pixelColor(plot.Centre()) != plot.ColorBackground());
        saveShot(img, QTest::currentDataTag());
    }

    void printsOntoAPdfPage()
    {
        TQMVPlot3D plot;
        plot.resize(640, 400);
        ElevationMatrix m(61, 61);
        for (int r = 1; r <= 61; ++r)
            for (int c = 1; c <= 61; ++c)
                m.set(c, r, 10.0 * std::sin(c / 10.0) * std::cos(r / 7.0));
        plot.setGridMat(m);
        plot.setColorScaleLow(-10.0);
        plot.setColorScaleHigh(10.0);
        plot.setMagnification(0.9 * 400 / 300.0);
        QTemporaryDir dir;
        const QString blankFile = dir.filePath("blank.pdf"), file = dir.filePath("plot.pdf");
        // The painter is declared after the writer and so is destroyed first, which ends the
        // drawing before the writer goes. The file is complete when the lambda returns, and its
        // size can be read.
        auto print = [&](const QString& name, bool withPlot) {
            QPdfWriter pdf(name);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setPageOrientation(QPageLayout::Landscape);
            QPainter g(&pdf);
            // The outline of a QRect lies one unit beyond its width and height, so the 1 taken off
            // keeps the frame on the page. Both files get this frame, which leaves the plot as
            // their one difference.
            g.drawRect(QRect(0, 0, pdf.width() - 1, pdf.height() - 1));
            if (withPlot)
                plot.paint(g, QRectF(0, 0, pdf.width(), pdf.height()));
        };
        print(blankFile, false);
        print(file, true);
        // Every cell went onto the page as a shape of its own: far more
        // than a frame alone.
        QVERIFY(QFileInfo(file).size() > 20 * QFileInfo(blankFile).size());
        // The print is copied out while dir still exists; QTemporaryDir deletes its folder when
        // the slot ends.
        const QString shots = qEnvironmentVariable("GRAVELON_SHOT_DIR");
        if (!shots.isEmpty())
            QFile::copy(file, shots + "/plot3d_print.pdf");
    }

    void paintCompleteIsRaisedAfterEachPaint()
    {
        TQMVPlot3D plot;
        plot.resize(120, 80);
        plot.setGridMat(ElevationMatrix(4, 4));
        plot.show();
        // repaint does nothing on a widget that is not visible, so the window has to be up before
        // paints are counted.
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        int raised = 0;
        // Assigned after the window is exposed, so the paints that led up to that are not counted.
        // On a wrong sender QCOMPARE returns from the lambda and the count stays behind as well.
        plot.OnPaintComplete = [&](QObject* sender) {
            QCOMPARE(sender, &plot);
            ++raised;
        };
        // repaint paints before it returns, unlike update, so the count can be checked on the next
        // line.
        plot.repaint();
        QCOMPARE(raised, 1);
        plot.setPaintingSuspended(true);
        plot.repaint();
        QCOMPARE(raised, 1); // nothing new painted
        plot.setPaintingSuspended(false);
        plot.repaint();
        QCOMPARE(raised, 2);
        plot.OnPaintComplete = nullptr;
        plot.repaint(); // nothing assigned, nothing raised, nothing fails
        QCOMPARE(raised, 2);
    }

    void aFailingPaintHandlerIsShownAfterThePaint()
    {
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        TQMVPlot3D plot;
        plot.resize(120, 80);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        // The exception must not travel out through Qt's paint event. The view has to hold it back
        // and report it later through the user interface set above.
        plot.OnPaintComplete = [](QObject*) { throw std::runtime_error("overlay failed"); };
        plot.repaint();
        QVERIFY(ui.exceptions.empty()); // never from inside the paint
        // QTRY_COMPARE keeps the event loop running while it waits, which gives the postponed
        // report its chance to arrive.
        QTRY_COMPARE(ui.exceptions.size(), std::size_t(1));
        QCOMPARE(ui.exceptions.front(), std::string("overlay failed"));
        // ui is a local object, so the global pointer to it is cleared before the slot ends.
        gv::setUserInterface(nullptr);
    }

    void colourBarsRunLowToMiddleAndMiddleToHigh()
    {
        TQMVPlot3D plot;
        TQMVGradFill lower, upper;
        plot.setColorLow(Qt::red);
        plot.setColorMid(Qt::white);
        plot.setColorHigh(Qt::blue);
        // The middle colour ends the lower bar and begins the upper one, so the two join without a
        // jump.
        ApplyPlot3DColors(plot, lower, upper);
        QCOMPARE(lower.BeginColor(), QColor(Qt::red));
        QCOMPARE(lower.EndColor(), QColor(Qt::white));
        QCOMPARE(upper.BeginColor(), QColor(Qt::white));
        QCOMPARE(upper.EndColor(), QColor(Qt::blue));
    }

    void matrixIsLoadedFromTheGridOneBased_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<double>("at11"); // node (0, 0)
        QTest::addColumn<double>("at32"); // node (2, 1)
        // Node (2, 1) has 112 existing and 114 proposed. Either surface is loaded less the minimum
        // of 100, giving 12 and 14, while cut/fill is proposed minus existing, 2, with no minimum
        // taken off.
        QTest::newRow("existing") << int(T3DData::Existing) << 0.0 << 12.0;
        QTest::newRow("proposed") << int(T3DData::Proposed) << 2.0 << 14.0;
        QTest::newRow("cut/fill") << int(T3DData::CutFill) << 2.0 << 2.0;
    }
    void matrixIsLoadedFromTheGridOneBased()
    {
        QFETCH(int, data);
        QFETCH(double, at11);
        QFETCH(double, at32);
        Grid grid;
        gv::FakeUserInterface ui;
        TQMVPlot3D plot;
        plot.setGridSize(4, 4); // as the page sizes it: one more than the larger side
        // A marker in a cell that the 3 x 2 grid does not reach. It shows that loading overwrites
        // the grid's cells without clearing or shrinking the matrix.
        plot.GridMatForWriting().set(4, 4, -7.0);
        Load3DMatrix(plot, grid, T3DData(data), ui);
        QCOMPARE(plot.GridCols(), 4);
        QCOMPARE(plot.GridRows(), 4);
        QCOMPARE(plot.GridMat().at(1, 1), at11);
        QCOMPARE(plot.GridMat().at(3, 2), at32);
        QCOMPARE(plot.GridMat().at(4, 4), -7.0); // outside the grid: kept
        // The busy cursor is set once and put back once, in that order.
        QCOMPARE(ui.cursorHistory, (std::vector<gv::Cursor>{gv::Cursor::Busy, gv::Cursor::Default}));
    }

    void aMatrixTooSmallForTheGridGrows()
    {
        Grid grid;
        gv::FakeUserInterface ui;
        TQMVPlot3D plot;
        plot.setGridSize(1, 1);
        Load3DMatrix(plot, grid, T3DData::Existing, ui);
        // Growth stops at the grid's own 3 x 2, with no spare column or row.
        QCOMPARE(plot.GridCols(), 3);
        QCOMPARE(plot.GridRows(), 2);
        QCOMPARE(plot.GridMat().at(3, 2), 12.0);
    }
};

// QTEST_MAIN creates the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_qmv_plot3d)
#include "tst_qmv_plot3d.moc"
