#pragma once

// The screen space the plan's labels have taken in one paint. A label that
// would run into one already printed is left out; the boxes are kept in
// cells of the screen so that a paint with many labels tests each new one
// against its neighbours only.

#include <QRect>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TLabelSpace {
public:
    // Takes the box and returns true when it meets no box taken before.
    bool Take(const QRect& box);
    void Clear();
    // The boxes taken, in the order they were taken.
    const std::vector<QRect>& Boxes() const { return fBoxes; }

private:
    template <typename F>
    void ForEachCell(const QRect& box, F f) const;

    std::vector<QRect> fBoxes;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> fCells;
};
