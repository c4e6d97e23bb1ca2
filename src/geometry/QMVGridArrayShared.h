#pragma once

// Helpers the pieces of TQMVGridArray share; not part of its interface.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gvgrid {

inline std::size_t SlotIndex(bool proposed) { return proposed ? 1 : 0; }

inline double NodeDistance(std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1)
{
    const double dc = static_cast<double>(c1) - c0;
    const double dr = static_cast<double>(r1) - r0;
    return std::sqrt(dc * dc + dr * dr);
}

// The most candidates an index collects.
inline std::size_t MostCandidates(std::int32_t numCols, std::int32_t numRows)
{
    // Past one candidate in eight nodes the rings find one within a step or two.
    return static_cast<std::size_t>(numCols) * static_cast<std::size_t>(numRows) / 8;
}

// A set of nodes, a bit a node, laid out along the rows and along the
// columns, so that the nodes of a ring's side in it are found a word of 64
// nodes at a time.
class TNodeSet {
public:
    // The words a set of this grid takes.
    static std::size_t Words(std::int32_t numCols, std::int32_t numRows)
    {
        return 2 * (static_cast<std::size_t>(numCols + 1) * static_cast<std::size_t>(numRows + 1) / 64 + 2);
    }
    // On `words` (Words() of them, emptied here), else on memory of its own.
    TNodeSet(std::int32_t numCols, std::int32_t numRows, std::uint64_t* words = nullptr) : fC(numCols), fR(numRows)
    {
        const std::size_t n = Words(fC, fR);
        if (!words) {
            fOwn.assign(n, 0);
            words = fOwn.data();
        } else {
            std::fill_n(words, n, std::uint64_t{0});
        }
        fBits[0] = words;
        fBits[1] = words + n / 2;
    }
    TNodeSet(const TNodeSet&) = delete;
    TNodeSet& operator=(const TNodeSet&) = delete;

    bool Has(std::int32_t c, std::int32_t r) const
    {
        const std::int64_t g = static_cast<std::int64_t>(r) * (fC + 1) + c;
        return (fBits[0][static_cast<std::size_t>(g >> 6)] >> (g & 63) & 1) != 0;
    }

    void Set(std::int32_t c, std::int32_t r, bool in)
    {
        for (std::int32_t k = 0; k < 2; ++k) {
            const std::int64_t g = k == 0 ? static_cast<std::int64_t>(r) * (fC + 1) + c
                                          : static_cast<std::int64_t>(c) * (fR + 1) + r;
            std::uint64_t& w = fBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(g >> 6)];
            const std::uint64_t m = std::uint64_t{1} << (g & 63);
            w = in ? (w | m) : (w & ~m);
        }
    }

    // Takes out the node at bit g0 along the rows and g1 along the columns.
    void ClearAt(std::int64_t g0, std::int64_t g1)
    {
        fBits[0][static_cast<std::size_t>(g0 >> 6)] &= ~(std::uint64_t{1} << (g0 & 63));
        fBits[1][static_cast<std::size_t>(g1 >> 6)] &= ~(std::uint64_t{1} << (g1 & 63));
    }

    // Calls visit(k) in order for k from `from` up (rising) or down to `to`,
    // the places on row (alongRow) or column `line` in the set, of the given
    // parity (-1 for both); nothing when `to` lies the other way. The bits
    // are read a word at a time, so a node taken out of the set by an
    // earlier visit of the same word may still be visited.
    template <typename Visit>
    void ForEach(bool alongRow, std::int32_t line, std::int32_t from, std::int32_t to, bool rising,
                 std::int32_t parity, Visit visit) const
    {
        if (rising ? from > to : from < to)
            return;
        const std::int64_t base = alongRow ? static_cast<std::int64_t>(line) * (fC + 1)
                                           : static_cast<std::int64_t>(line) * (fR + 1);
        const std::uint64_t* bits = fBits[alongRow ? 0 : 1];
        const std::int64_t lo = base + std::min(from, to), hi = base + std::max(from, to);
        // Bits of places k with k % 2 == parity.
        const std::uint64_t ofParity = parity < 0                   ? ~std::uint64_t{0}
                                       : ((base + parity) & 1) != 0 ? 0xAAAAAAAAAAAAAAAAull
                                                                    : 0x5555555555555555ull;
        auto word = [&](std::int64_t i) {
            std::uint64_t w = bits[i] & ofParity;
            if (i == lo >> 6)
                w &= ~std::uint64_t{0} << (lo & 63);
            if (i == hi >> 6)
                w &= ~std::uint64_t{0} >> (63 - (hi & 63));
            return w;
        };
        if (rising) {
            for (std::int64_t i = lo >> 6; i <= hi >> 6; ++i)
                for (std::uint64_t w = word(i); w != 0; w &= w - 1)
                    visit(static_cast<std::int32_t>(i * 64 + std::countr_zero(w) - base));
        } else {
            for (std::int64_t i = hi >> 6; i >= lo >> 6; --i)
                for (std::uint64_t w = word(i); w != 0;) {
                    const std::int32_t t = 63 - std::countl_zero(w);
                    w &= ~(std::uint64_t{1} << t);
                    visit(static_cast<std::int32_t>(i * 64 + t - base));
                }
        }
    }

private:
    std::int32_t fC, fR;
    std::uint64_t* fBits[2]; // along the rows, along the columns
    std::vector<std::uint64_t> fOwn;
};

} // namespace gvgrid
