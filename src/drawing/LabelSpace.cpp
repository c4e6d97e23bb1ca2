#include "drawing/LabelSpace.h"

#include <algorithm>

namespace {

constexpr std::int64_t kCell = 64; // pixels; a few labels wide

std::int64_t cellOf(std::int64_t v)
{
    return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell);
}

} // namespace

template <typename F>
void TLabelSpace::ForEachCell(const QRect& box, F f) const
{
    // The span QRect::intersects tests, which for a box of no width or
    // height reaches one pixel back.
    const std::int64_t right = std::int64_t(box.left()) + box.width() - 1;
    const std::int64_t bottom = std::int64_t(box.top()) + box.height() - 1;
    const std::int64_t x0 = cellOf(std::min<std::int64_t>(box.left(), right));
    const std::int64_t x1 = cellOf(std::max<std::int64_t>(box.left(), right));
    const std::int64_t y0 = cellOf(std::min<std::int64_t>(box.top(), bottom));
    const std::int64_t y1 = cellOf(std::max<std::int64_t>(box.top(), bottom));
    for (std::int64_t cy = y0; cy <= y1; ++cy)
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            if (!f(cy * (std::int64_t(1) << 32) + (cx & 0xFFFFFFFF)))
                return;
}

bool TLabelSpace::Take(const QRect& box)
{
    // A box of no size meets nothing, as QRect::intersects has it.
    if (box.isNull()) {
        fBoxes.push_back(box);
        return true;
    }
    bool free = true;
    ForEachCell(box, [&](std::int64_t cell) {
        const auto it = fCells.find(cell);
        if (it != fCells.end())
            for (const std::size_t i : it->second)
                if (box.intersects(fBoxes[i])) {
                    free = false;
                    return false;
                }
        return true;
    });
    if (!free)
        return false;
    const std::size_t index = fBoxes.size();
    fBoxes.push_back(box);
    ForEachCell(box, [&](std::int64_t cell) {
        fCells[cell].push_back(index);
        return true;
    });
    return true;
}

void TLabelSpace::Clear()
{
    fBoxes.clear();
    fCells.clear();
}
