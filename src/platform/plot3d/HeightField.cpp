#include "platform/plot3d/HeightField.h"

#include <QPainter>
#include <QPolygonF>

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
}

void ElevationMatrix::range(double& low, double& high) const
{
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

constexpr int Shades = 256;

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
    std::vector<QPointF> at(nc * nr);
    for (std::size_t j = 0; j < nr; ++j)
        for (std::size_t i = 0; i < nc; ++i)
            at[j * nc + i] = p.project(cols[i], rows[j], m(cols[i], rows[j]));

    std::array<QBrush, Shades> brushes;
    for (int i = 0; i < Shades; ++i)
        brushes[i] = QBrush(shade(view, i / double(Shades - 1)));
    int current = -1;

    const QPen mesh = view.meshVisible ? QPen(view.colorMesh, 0) : QPen(Qt::NoPen);
    g.setPen(mesh);
    for (std::size_t jj = 0; jj + 1 < nr; ++jj) {
        const std::size_t j = p.rowsDescending() ? nr - 2 - jj : jj;
        for (std::size_t ii = 0; ii + 1 < nc; ++ii) {
            const std::size_t i = p.colsDescending() ? nc - 2 - ii : ii;
            const int c = cols[i], r = rows[j];
            const double z1 = m(c, r), z2 = m(cols[i + 1], r), z3 = m(cols[i + 1], rows[j + 1]),
                         z4 = m(c, rows[j + 1]);
            const double mean = (z1 + z2 + z3 + z4) / 4.0;
            if (!std::isfinite(mean))
                continue;
            if (skip) {
                bool leave = true;
                try {
                    leave = skip(c, r);
                } catch (...) {
                }
                if (leave)
                    continue;
            }
            const int s = static_cast<int>(std::lround(scalePosition(view, mean) * (Shades - 1)));
            if (s != current) {
                g.setBrush(brushes[s]);
                current = s;
            }
            const QPointF q[4] = {at[j * nc + i], at[j * nc + i + 1], at[(j + 1) * nc + i + 1], at[(j + 1) * nc + i]};
            g.drawConvexPolygon(q, 4);
        }
    }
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
    try {
        g.save();
        g.setRenderHint(QPainter::Antialiasing, false);
        g.fillRect(QRectF(QPointF(0, 0), surface), view.colorBackground);
        paintCells(g, m, view, skip, std::max(step, 1));
        g.restore();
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
