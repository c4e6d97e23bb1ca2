// Traced lines that run past the calculation grid: a cone whose outer
// contour leaves the grid on all four sides, against the cone itself.
//
// Drawn at a foot per drawing unit on a 200 x 200 boundary with 20-foot
// squares, so that Low to Very High lay the nodes 4, 2, 1 and 0.4 ft apart.

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"
#include "geometry/QMVViewArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

// z = 110 - 0.05 r about (100, 100): contours every foot, 20 ft apart.
double Cone(double x, double y) { return 110 - 0.05 * std::hypot(x - 100, y - 100); }

std::vector<TQMVRealPoint> Circle(double radius)
{
    std::vector<TQMVRealPoint> pts;
    for (int k = 0; k < 72; ++k) {
        const double a = 2 * std::numbers::pi * k / 72;
        pts.push_back({100 + radius * std::cos(a), 100 + radius * std::sin(a)});
    }
    pts.push_back(pts.front());
    return pts;
}

class ContoursOffGrid : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    void SetUp() override
    {
        ProjectFixture::SetUp();
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = 3;
        h.Factor = 1200;
        h.Resolution = 100;
        h.TabletFactor = 1;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 200)});
        for (double r = 20; r <= 160; r += 20)
            AddContour({false, Cone(100 + r, 100), Circle(r)});
        AddPoint({false, 110, {100, 100}});
        AddPoint({true, 104, {100, 100}});
    }

    void Calculate(std::int32_t calcRes)
    {
        doc.HeaderInfo()->CalcRes = calcRes;
        sizing.SelectGridSizeButton(20);
        sizing.ComputeGridSize();
        host.GridSizeTic = sizing.GridSizeTic();
        doc.createGrid(calcRes);
        ASSERT_FALSE(busy.cancelled()) << (busy.caughtErrors.empty() ? "cancelled" : busy.caughtErrors.back());
    }
};

// The cone above and below 104 over the square, by the midpoint rule on
// 0.4 ft cells (its own error is under 0.05 yd³): 3,246.2 and 25.5 yd³.
TEST_F(ContoursOffGrid, TheConeGivesItsOwnVolumesAtEveryResolution)
{
    double exactCut = 0, exactFill = 0;
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 500; ++j) {
            const double d = Cone(0.4 * i + 0.2, 0.4 * j + 0.2) - 104;
            (d > 0 ? exactCut : exactFill) += std::abs(d) * 0.16 / 27;
        }
    ASSERT_NEAR(exactCut, 3246.2, 0.05);
    ASSERT_NEAR(exactFill, 25.45, 0.05);
    // Between two contours the surface is drawn straight across 20 ft, where
    // the cone is straight too; what is left is the 72-sided rings' chords
    // (0.008 ft at 160 ft), the peak spot's snap to a node and the node steps
    // at the boundary: well under 1 % of the cut. The fill is a wedge under
    // 1.1 ft deep along 270 ft of the boundary in the four corners, where the
    // band of nodes on the boundary itself (the 2 ft spacing lays them there)
    // weighs up to 6.4 yd³; the lines drawn across the hill added 42 to 82.
    for (std::int32_t res = 0; res <= 3; ++res) {
        SCOPED_TRACE("resolution " + std::to_string(res));
        Calculate(res);
        EXPECT_NEAR(doc.GridTotalSubCut(), exactCut, 0.01 * exactCut);
        EXPECT_NEAR(doc.GridTotalSubFill(), exactFill, 7.5);
    }
}

// No line across the hill where the outer ring leaves the grid and comes
// back, and no ring run along the grid's edge: every node inside the project
// carries the cone's ground to within half a contour interval (the line
// across the hill was 7 ft off).
TEST_F(ContoursOffGrid, TheGroundFollowsTheConeAtEveryNodeInsideTheProject)
{
    for (std::int32_t res : {0, 2}) {
        SCOPED_TRACE("resolution " + std::to_string(res));
        Calculate(res);
        TQMVCalcArray& grid = *doc.CalcArray();
        double worst = 0;
        std::string where;
        for (std::int32_t c = 0; c < grid.NumCols(); ++c)
            for (std::int32_t r = 0; r < grid.NumRows(); ++r) {
                if (!grid.InBounds(c, r))
                    continue;
                double x, y;
                grid.ColRowToXY(c, r, x, y);
                const double e = std::abs(grid.Existing(c, r) - Cone(x, y));
                if (e > worst) {
                    worst = e;
                    where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        EXPECT_LT(worst, 0.5) << "at " << where;
    }
}

} // namespace
