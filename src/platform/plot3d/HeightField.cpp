#include "platform/plot3d/HeightField.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace gv::plot3d {

namespace {

constexpr double Span = 300.0;        // model units along the matrix's longer side
constexpr double ReliefAtUnit = 0.25; // share of Span the height range takes at scale 1/100

double degrees(double d) { return d * std::numbers::pi / 180.0; }

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

void ElevationMatrix::resize(int cols, int rows)
{
    cols_ = std::max(cols, 0);
    rows_ = std::max(rows, 0);
    v_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0.0);
    rangeKnown_ = false;
}

double ElevationMatrix::at(int col, int row) const
{
    if (!contains(col, row))
        throw std::out_of_range("matrix entry outside the matrix");
    return v_[index(col, row)];
}

void ElevationMatrix::set(int col, int row, double value)
{
    if (!contains(col, row))
        throw std::out_of_range("matrix entry outside the matrix");
    v_[index(col, row)] = value;
    rangeKnown_ = false;
}

void ElevationMatrix::range(double& low, double& high) const
{
    if (rangeKnown_) {
        low = low_;
        high = high_;
        return;
    }
    bool any = false;
    low = high = 0.0;
    for (double v : v_) {
        if (!std::isfinite(v))
            continue;
        if (!any) {
            low = high = v;
            any = true;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    low_ = low;
    high_ = high;
    rangeKnown_ = true;
}

Projection::Projection(const ElevationMatrix& m, const ViewSettings& view)
{
    midCol_ = (m.cols() + 1) / 2.0;
    midRow_ = (m.rows() + 1) / 2.0;
    double lo = 0.0, hi = 0.0;
    m.range(lo, hi);
    midZ_ = (lo + hi) / 2.0;
    unitXY_ = Span / std::max(1, std::max(m.cols(), m.rows()) - 1);
    const double relief = hi - lo > 0.0 ? hi - lo : 1.0;
    unitZ_ = Span * ReliefAtUnit / (relief * 0.01);
    m_ = finiteOr(view.magnification, 1.0);
    cx_ = finiteOr(view.centre.x(), 0.0);
    cy_ = finiteOr(view.centre.y(), 0.0);
    sx_ = unitXY_ * finiteOr(view.scaleX, 1.0);
    sy_ = unitXY_ * finiteOr(view.scaleY, 1.0);
    sz_ = unitZ_ * finiteOr(view.scaleZ, 0.01);
    const double az = degrees(finiteOr(view.viewAngleZ, 0.0));
    const double ax = degrees(finiteOr(view.viewAngleX, 0.0));
    cosZ_ = std::cos(az);
    sinZ_ = std::sin(az);
    cosX_ = std::cos(ax);
    sinX_ = std::sin(ax);
    // Far to near is ascending depth; a column or row step moves depth by
    // these amounts.
    colsDescending_ = sx_ * sinZ_ * sinX_ < 0.0;
    rowsDescending_ = sy_ * cosZ_ * sinX_ < 0.0;
}

QPointF Projection::project(double col, double row, double z) const
{
    const double mx = (col - midCol_) * sx_;
    const double my = (row - midRow_) * sy_;
    const double mz = (z - midZ_) * sz_;
    const double x1 = mx * cosZ_ - my * sinZ_;
    const double y1 = mx * sinZ_ + my * cosZ_;
    return {cx_ + m_ * x1, cy_ + m_ * (y1 * cosX_ - mz * sinX_)};
}

double Projection::depth(double col, double row, double z) const
{
    const double mx = (col - midCol_) * sx_;
    const double my = (row - midRow_) * sy_;
    const double mz = (z - midZ_) * sz_;
    const double y1 = mx * sinZ_ + my * cosZ_;
    return y1 * sinX_ + mz * cosX_;
}

namespace {

QColor blend(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Position of z on the scale, 0 at the low end and 1 at the high end.
double scalePosition(const ViewSettings& view, double z)
{
    const double lo = view.colorScaleLow, hi = view.colorScaleHigh;
    if (!std::isfinite(z) || !std::isfinite(lo) || !std::isfinite(hi) || hi == lo)
        return 0.5;
    return std::clamp((z - lo) / (hi - lo), 0.0, 1.0);
}

constexpr int Shades = 65; // odd, so the middle colour is one of them; few enough for long runs

QColor shade(const ViewSettings& view, double t)
{
    return t <= 0.5 ? blend(view.colorLow, view.colorMid, t * 2.0)
                    : blend(view.colorMid, view.colorHigh, (t - 0.5) * 2.0);
}

void paintFrame(QPainter& g, const Projection& p, const ElevationMatrix& m)
{
    double lo = 0.0, hi = 0.0;
    m.range(lo, hi);
    const double c1 = 1.0, c2 = m.cols(), r1 = 1.0, r2 = m.rows();
    const std::array<QPointF, 8> k = {
        p.project(c1, r1, lo), p.project(c2, r1, lo), p.project(c2, r2, lo), p.project(c1, r2, lo),
        p.project(c1, r1, hi), p.project(c2, r1, hi), p.project(c2, r2, hi), p.project(c1, r2, hi)};
    for (int i = 0; i < 4; ++i) {
        g.drawLine(k[i], k[(i + 1) % 4]);
        g.drawLine(k[i + 4], k[(i + 1) % 4 + 4]);
        g.drawLine(k[i], k[i + 4]);
    }
}

// Every how many lattice lines the mesh is drawn so that its lines stand at
// least MinMeshGap surface pixels apart on average; deviceScale is device
// pixels per surface pixel, so paper thins the mesh as the screen does.
std::size_t meshSpacing(const std::vector<QPoint>& at, std::size_t nc, std::size_t nr, double deviceScale)
{
    constexpr double MinMeshGap = 3.0;
    auto length = [](const QPoint& a, const QPoint& b) { return std::hypot(double(a.x() - b.x()), double(a.y() - b.y())); };
    const std::size_t mid = nr / 2, midc = nc / 2;
    const double across = length(at[mid * nc], at[mid * nc + nc - 1]) / double(nc - 1);
    const double down = length(at[midc], at[(nr - 1) * nc + midc]) / double(nr - 1);
    const double gap = std::max(across, down) / (deviceScale > 0.0 ? deviceScale : 1.0);
    if (!(gap > 0.0) || gap >= MinMeshGap)
        return 1;
    return static_cast<std::size_t>(std::ceil(MinMeshGap / gap));
}

void paintCells(QPainter& g, const ElevationMatrix& m, const ViewSettings& view, const SkipCell& skip, int step)
{
    const Projection p(m, view);
    // Node positions along the decimated lattice: every step-th node and the
    // last one, so a coarse picture still reaches the edges.
    auto lattice = [step](int n) {
        std::vector<int> v;
        for (int i = 1; i < n; i += step)
            v.push_back(i);
        if (n >= 1)
            v.push_back(n);
        return v;
    };
    const std::vector<int> cols = lattice(m.cols());
    const std::vector<int> rows = lattice(m.rows());
    const std::size_t nc = cols.size(), nr = rows.size();
    if (nc < 2 || nr < 2)
        return;
    // Whole device pixels: the raster engine fills integer polygons far
    // faster, and a printer's pixels are fine enough for vectors.
    const QTransform toDevice = g.worldTransform();
    auto devicePixel = [&toDevice](const QPointF& q) {
        const QPointF d = toDevice.map(q);
        constexpr double Limit = 1 << 24; // far outside any device, still safe for int
        return QPoint(static_cast<int>(std::lround(std::clamp(d.x(), -Limit, Limit))),
                      static_cast<int>(std::lround(std::clamp(d.y(), -Limit, Limit))));
    };
    std::vector<QPoint> at(nc * nr);
    std::vector<bool> bad(nc * nr);
    for (std::size_t j = 0; j < nr; ++j)
        for (std::size_t i = 0; i < nc; ++i) {
            const double z = m(cols[i], rows[j]);
            bad[j * nc + i] = !std::isfinite(z);
            at[j * nc + i] = bad[j * nc + i] ? QPoint() : devicePixel(p.project(cols[i], rows[j], z));
        }
    g.setWorldTransform(QTransform());

    // Which cells are drawn, asked once or twice per cell.
    const std::size_t cc = nc - 1, cr = nr - 1;
    std::vector<std::uint8_t> drawn(cc * cr, 0);
    for (std::size_t j = 0; j < cr; ++j)
        for (std::size_t i = 0; i < cc; ++i) {
            const std::size_t k[4] = {j * nc + i, j * nc + i + 1, (j + 1) * nc + i + 1, (j + 1) * nc + i};
            if (bad[k[0]] || bad[k[1]] || bad[k[2]] || bad[k[3]])
                continue;
            bool leave = false;
            if (skip) {
                try {
                    // A coarse block reaching past the data's edge would
                    // show heights that are not there.
                    const int lastC = cols[i + 1] - 1, lastR = rows[j + 1] - 1;
                    leave = skip(cols[i], rows[j]) || ((lastC != cols[i] || lastR != rows[j]) && skip(lastC, lastR));
                } catch (...) {
                    leave = true;
                }
            }
            drawn[j * cc + i] = leave ? 0 : 1;
        }
    auto isDrawn = [&](std::size_t i, std::size_t j) { return i < cc && j < cr && drawn[j * cc + i] != 0; };

    // Mesh lines closer than a few pixels would bury the colours; keep every
    // k-th one so the mesh stays readable. The outline of the drawn cells
    // always goes on, or the lines across it would end in loose strokes.
    const std::size_t meshEvery = meshSpacing(at, nc, nr, std::sqrt(std::abs(toDevice.determinant())));
    // A line between two cells goes on with the one drawn later, which
    // would otherwise cover it; a line with no drawn cell beyond it goes on
    // with the cell that has it.
    const bool rowsDown = p.rowsDescending(), colsDown = p.colsDescending();
    // Cell j's line toward its neighbour j + toward (toward is -1 or +1),
    // along an axis of cells walked in descending order when down.
    auto drawsLine = [meshEvery](std::size_t j, int toward, bool down, bool neighbourDrawn) {
        const std::size_t line = toward < 0 ? j : j + 1;
        if (!neighbourDrawn)
            return true;
        const bool drawnLater = down ? toward > 0 : toward < 0;
        return line % meshEvery == 0 && drawnLater;
    };
    auto rowLine = [&](std::size_t i, std::size_t j, int toward) {
        const bool beyond = toward < 0 ? j > 0 && isDrawn(i, j - 1) : isDrawn(i, j + 1);
        return drawsLine(j, toward, rowsDown, beyond);
    };
    auto colLine = [&](std::size_t i, std::size_t j, int toward) {
        const bool beyond = toward < 0 ? i > 0 && isDrawn(i - 1, j) : isDrawn(i + 1, j);
        return drawsLine(i, toward, colsDown, beyond);
    };

    std::array<QBrush, Shades> brushes;
    for (int i = 0; i < Shades; ++i)
        brushes[i] = QBrush(shade(view, i / double(Shades - 1)));
    int current = -1;
    const QPen mesh(view.colorMesh, 0);
    std::vector<QLine> lines;
    lines.reserve(nc * 2);

    // Neighbouring cells of one shade in a row go out as one polygon: along
    // the row's first node line, back along its second.
    std::vector<QPoint> run;
    run.reserve(nc * 2 + 2);
    std::vector<QPoint> backEdge;
    backEdge.reserve(nc + 1);
    auto flush = [&] {
        if (backEdge.empty())
            return;
        run.insert(run.end(), backEdge.rbegin(), backEdge.rend());
        g.drawPolygon(run.data(), static_cast<int>(run.size()), Qt::WindingFill);
        run.clear();
        backEdge.clear();
    };
    for (std::size_t jj = 0; jj < cr; ++jj) {
        const std::size_t j = rowsDown ? cr - 1 - jj : jj;
        g.setPen(Qt::NoPen);
        lines.clear();
        for (std::size_t ii = 0; ii < cc; ++ii) {
            const std::size_t i = colsDown ? cc - 1 - ii : ii;
            if (!isDrawn(i, j)) {
                flush();
                continue;
            }
            const std::size_t k[4] = {j * nc + i, j * nc + i + 1, (j + 1) * nc + i + 1, (j + 1) * nc + i};
            const int c = cols[i], r = rows[j];
            const double mean = (m(c, r) + m(cols[i + 1], r) + m(cols[i + 1], rows[j + 1]) + m(c, rows[j + 1])) / 4.0;
            const int s = static_cast<int>(std::lround(scalePosition(view, mean) * (Shades - 1)));
            if (s != current) {
                flush();
                g.setBrush(brushes[s]);
                current = s;
            }
            const QPoint q[4] = {at[k[0]], at[k[1]], at[k[2]], at[k[3]]};
            // Walking down the columns a cell is entered at its column i + 1.
            if (backEdge.empty()) {
                run.push_back(colsDown ? q[1] : q[0]);
                backEdge.push_back(colsDown ? q[2] : q[3]);
            }
            run.push_back(colsDown ? q[0] : q[1]);
            backEdge.push_back(colsDown ? q[3] : q[2]);
            if (!view.meshVisible)
                continue;
            if (rowLine(i, j, -1))
                lines.emplace_back(q[0], q[1]);
            if (rowLine(i, j, +1))
                lines.emplace_back(q[3], q[2]);
            if (colLine(i, j, -1))
                lines.emplace_back(q[0], q[3]);
            if (colLine(i, j, +1))
                lines.emplace_back(q[1], q[2]);
        }
        flush();
        // The row's mesh goes on once its cells are filled, before the
        // nearer rows cover it.
        if (!lines.empty()) {
            g.setPen(mesh);
            g.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
    g.setWorldTransform(toDevice);
    if (view.frameVisible) {
        g.setPen(QPen(view.colorFrame, 0));
        paintFrame(g, p, m);
    }
}

} // namespace

QColor scaleColor(const ViewSettings& view, double z)
{
    return shade(view, scalePosition(view, z));
}

void paintHeightField(QPainter& g, const QSizeF& surface, const ElevationMatrix& m, const ViewSettings& view,
                      const SkipCell& skip, int step)
{
    // The painter's state comes back on every way out.
    struct Saved {
        QPainter& g;
        explicit Saved(QPainter& p) : g(p) { g.save(); }
        ~Saved() { g.restore(); }
    } saved(g);
    try {
        g.setRenderHint(QPainter::Antialiasing, false);
        g.fillRect(QRectF(QPointF(0, 0), surface), view.colorBackground);
        paintCells(g, m, view, skip, std::max(step, 1));
    } catch (...) {
        // A picture half drawn is better than a paint that throws.
    }
}

int decimationStep(const ElevationMatrix& m, int maxCells)
{
    const double cells = std::max(0.0, double(m.cols() - 1)) * std::max(0.0, double(m.rows() - 1));
    if (maxCells <= 0 || cells <= maxCells)
        return 1;
    return static_cast<int>(std::ceil(std::sqrt(cells / maxCells)));
}

} // namespace gv::plot3d
