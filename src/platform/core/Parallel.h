#pragma once

// Work over a range split into consecutive pieces on a few threads, for
// steps whose pieces touch disjoint memory and so give the same result in
// any order:
//
//   gv::ForEachPiece(nodes, 1 << 16, [&](std::size_t begin, std::size_t end) {
//       for (std::size_t i = begin; i < end; ++i) out[i] = f(i);
//   });
//
// The caller's thread takes the first piece, and every piece whose thread
// the system could not start. The first exception of a piece reaches the
// caller once every piece has ended.

#include <cstddef>
#include <functional>

namespace gv {

// The threads a split uses at most: the processors, no more than eight.
unsigned PieceThreads();

// Calls work(begin, end) over [0, count) in at most PieceThreads() pieces of
// at least minPiece each; a short range is one piece on the caller's thread.
void ForEachPiece(std::size_t count, std::size_t minPiece,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

// While one lives, every thread a split starts fails as on a system that has
// none to spare, so that tests can reach the serial fallback.
class RefuseHelperThreads {
public:
    RefuseHelperThreads();
    ~RefuseHelperThreads();
    RefuseHelperThreads(const RefuseHelperThreads&) = delete;
    RefuseHelperThreads& operator=(const RefuseHelperThreads&) = delete;
};

} // namespace gv
