/*
 * Cuts a range into contiguous pieces, runs them on helper threads and the caller, and funnels
 * exceptions through one locked slot, while a process-wide counter can force the path taken when
 * no thread starts.
 */
#include "platform/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace gv {

namespace {
// A count rather than a flag, so overlapping guards keep refusing until the last one is gone.
std::atomic<int> gRefusals{0};
} // namespace

RefuseHelperThreads::RefuseHelperThreads() { ++gRefusals; }
RefuseHelperThreads::~RefuseHelperThreads() { --gRefusals; }

unsigned PieceThreads()
{
    // hardware_concurrency() may return 0 when unknown; the clamp turns that into 1.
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
            // Each end equals the next begin: 10 in 3 pieces gives [0,3), [3,6), [6,10).
            work(count * k / pieces, count * (k + 1) / pieces);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> helpers;
        std::size_t started = 1;
        try {
            helpers.reserve(pieces - 1);
            // started advances only once a thread exists, so after a failure it names the first
            // piece left for the caller.
            for (; started < pieces; ++started) {
                if (gRefusals.load() > 0)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                helpers.emplace_back(run, started);
            }
        } catch (const std::system_error&) {
            // No thread to spare: the pieces not started run here instead.
        } catch (const std::bad_alloc&) {
            // No memory for another thread: the same.
        }
        run(0);
        for (std::size_t k = started; k < pieces; ++k)
            run(k);
    } // the helpers join here
    // Read without the lock, because the joins have ended every writer.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace gv
