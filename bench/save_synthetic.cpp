// Saves a synthetic project of the calculation benchmarks as a project file,
// laid out and ready to open:
//   save_synthetic OUT.ewd [typical|small]

#include "SyntheticDocument.h"
#include "document/CalcRunner.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.ewd [typical|small]\n", argv[0]);
        return 2;
    }
    const bool small = argc > 2 && std::string(argv[2]) == "small";
    const synthetic::Size size = small ? synthetic::Size{200, 150, 1500, 12, 60, 4}
                                       : synthetic::Size{707, 707, 15000, 40, 400, 20};
    try {
        headless::Calculator calc;
        calc.doc.Initialize();
        THeaderInfo& h = *calc.doc.HeaderInfo();
        h.Units = 3;
        h.Scale = "1\" = 100'";
        h.Factor = 1200;
        h.Resolution = 100;
        h.TabletFactor = 1;
        h.CalcRes = 1;
        // a drawing unit per foot, laid on the tablet as it is
        h.Origin = {0, 0};
        h.Shrink = 1;
        h.Skew = 0;
        h.DrawingOrigin = {0, 0};
        h.DrawingExtent = {double(size.Cols), double(size.Rows)};
        calc.doc.setGridSize(20);
        synthetic::Fill(calc.doc, synthetic::Make(size));
        calc.LayOutGrid();
        calc.Save(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
