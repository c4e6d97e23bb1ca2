/*
 * Checks that ForEachPiece covers a range completely, without overlap, and that it behaves the
 * same when no helper threads can be started. Each test runs once normally and once with a
 * RefuseHelperThreads object alive. The pieces report to a shared Visits record, which is read
 * only after ForEachPiece has returned and the workers are done.
 */
#include "platform/core/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Split {
    std::size_t Count, MinPiece;
};

// How often each place of the range was worked on, and on which threads.
struct Visits {
    // Atomic, because pieces that wrongly overlap would count the same place from two threads.
    std::vector<std::atomic<int>> Times;
    std::set<std::thread::id> Threads;
    std::mutex Lock;

    // The counters start at zero and their number is fixed here, since atomics cannot be moved to
    // a larger buffer.
    explicit Visits(std::size_t count) : Times(count) {}

    void Work(std::size_t begin, std::size_t end)
    {
        for (std::size_t i = begin; i < end; ++i)
            ++Times[i];
        // Only the set of threads needs the lock, so it is taken once per piece and not for each
        // place.
        const std::lock_guard lock(Lock);
        Threads.insert(std::this_thread::get_id());
    }
    bool EachOnce() const
    {
        for (const auto& t : Times)
            if (t != 1)
                return false;
        return true;
    }
};

// An empty range, ranges shorter than one piece, and lengths that do not divide evenly.
const Split kSplits[] = {{0, 4}, {1, 4}, {7, 8}, {1000, 1}, {1000, 300}, {100003, 16}};

TEST(ForEachPiece, WorksEveryPlaceOnceWhetherOrNotThreadsStart)
{
    for (const bool refuse : {false, true})
        for (const Split& s : kSplits) {
            SCOPED_TRACE(testing::Message() << "count " << s.Count << " min piece " << s.MinPiece
                                            << (refuse ? ", threads refused" : ""));
            // Threads are refused for as long as this object lives, so it is made anew in each
            // round.
            std::optional<gv::RefuseHelperThreads> refusal;
            if (refuse)
                refusal.emplace();
            Visits v(s.Count);
            gv::ForEachPiece(s.Count, s.MinPiece, [&](std::size_t b, std::size_t e) { v.Work(b, e); });
            EXPECT_TRUE(v.EachOnce());
            // Below twice the minimum no two full pieces fit, as with 7 places and a minimum of 8.
            // An empty range is left out because it need not record a thread.
            if (s.Count > 0 && (refuse || s.Count < 2 * s.MinPiece)) { // all on the caller's thread
                EXPECT_EQ(v.Threads, (std::set{std::this_thread::get_id()}));
            }
        }
}

// A failing piece does not stop the others; its exception reaches the
// caller once they have ended, with threads or without.
TEST(ForEachPiece, AFailingPieceReachesTheCallerAfterTheOthers)
{
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "threads refused" : "threads started");
        std::optional<gv::RefuseHelperThreads> refusal;
        if (refuse)
            refusal.emplace();
        Visits v(1000);
        EXPECT_THROW(gv::ForEachPiece(1000, 1,
                                      [&](std::size_t b, std::size_t e) {
                                          if (b == 0)
                                              throw std::runtime_error("first piece");
                                          v.Work(b, e);
                                      }),
                     std::runtime_error);
        int worked = 0;
        for (const auto& t : v.Times)
            worked += t;
        // every piece but the first, each place once
        EXPECT_EQ(worked, 1000 - static_cast<int>(1000 / gv::PieceThreads()));
    }
}

} // namespace
