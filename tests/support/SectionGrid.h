#pragma once

// A cross-section engine over a plain node grid whose drawing units are
// calculation nodes: grid line n crosses node n * perSquare.

#include "drawing/QMVBoringDrawEngine.h"

#include <cstdint>

namespace gvtest {

inline void BindSquaresToNodes(TQMVXSectionDrawEngine& e, int perSquare)
{
    e.OnColRowToXY = [perSquare](std::int32_t c, std::int32_t r, double& x, double& y, double&, double&, QObject*) {
        x = c * perSquare;
        y = r * perSquare;
    };
    e.OnXYtoColRow = [](double x, double y, std::int32_t& c, std::int32_t& r, QObject*) {
        c = static_cast<std::int32_t>(x);
        r = static_cast<std::int32_t>(y);
    };
}

} // namespace gvtest
