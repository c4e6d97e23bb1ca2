#include "platform/core/Parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace gv {

unsigned PieceThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    return threads;
}

void ForEachPiece(std::size_t count, std::size_t minPiece,
                  const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    if (count == 0)
        return;
    const std::size_t most = std::max<std::size_t>(count / std::max<std::size_t>(minPiece, 1), 1);
    const std::size_t pieces = std::min<std::size_t>(most, PieceThreads());
    if (pieces <= 1) {
        work(0, count);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&](std::size_t k) {
        try {
            work(count * k / pieces, count * (k + 1) / pieces);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(pieces - 1);
        for (std::size_t k = 1; k < pieces; ++k)
            helpers.emplace_back(run, k);
        run(0);
    } // the helpers join here
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace gv
