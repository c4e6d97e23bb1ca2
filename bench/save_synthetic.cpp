// Saves a synthetic project of the calculation benchmarks as a project file,
// laid out and ready to open:
//   save_synthetic OUT.ewd [typical|typical-dense|small|large [CONTOURS.txt]]
// typical and small: squares of 20 feet, a node every 2 feet; typical-dense
// (the window benchmark's typical site): the same with a node a foot; large
// (the calculation benchmark's large site): squares of 50 feet, a node a
// foot, the boundary matched. With CONTOURS.txt, the existing contours are also
// written as 3-D lines in the plain vector text of GIS tools ("L n 1", then
// "x y z" a vertex, then "1 category"), for a side-by-side run.

#include "SyntheticDocument.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

void SaveContours(const std::string& path, const TQMVSurfaceData& d)
{
    std::ofstream out(path);
    out.precision(17);
    int category = 0;
    for (const auto& c : d.Contours) {
        if (c.Proposed)
            continue;
        out << "L " << c.Points.size() << " 1\n";
        for (const TQMVRealPoint& p : c.Points)
            out << ' ' << p.X << ' ' << p.Y << ' ' << c.Elevation << '\n';
        out << " 1 " << ++category << '\n';
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.ewd [typical|typical-dense|small|large [CONTOURS.txt]]\n", argv[0]);
        return 2;
    }
    const std::string which = argc > 2 ? argv[2] : "typical";
    try {
        const synthetic::Size size = which == "large"   ? synthetic::Size{1732, 1732, 240000, 160, 2000, 80}
                                     : which == "small" ? synthetic::Size{200, 150, 1500, 12, 60, 4}
                                                        : synthetic::Size{707, 707, 15000, 40, 400, 20};
        if (which == "large")
            synthetic::SaveProject(argv[1], size, 50, 3, true);
        else
            synthetic::SaveProject(argv[1], size, 20, which == "typical-dense" ? 2 : 1, false);
        if (argc > 3)
            SaveContours(argv[3], synthetic::Make(size));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
