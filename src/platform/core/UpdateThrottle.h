#pragma once

// Lets a stream of progress updates through at most a few times a second:
// a long operation may report every line or ring it reads, but showing each
// one (repainting, letting events run, telling a screen reader) would cost
// more than the work itself.

#include <chrono>
#include <functional>

#include <time.h>

namespace gv {

class UpdateThrottle {
public:
    using Clock = std::chrono::steady_clock;

    // At most perSecond updates a second; the clock can be replaced for tests.
    explicit UpdateThrottle(int perSecond = 20, std::function<Clock::time_point()> now = {})
        : fGap(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / perSecond))),
          fNow(now ? std::move(now) : [] { return Clock::now(); })
    {
    }

    // True when an update may be shown now (the first always may); the
    // next one may then wait a full gap.
    bool due()
    {
        const Clock::time_point t = fNow();
        if (fShown && t - fLast < fGap)
            return false;
        fShown = true;
        fLast = t;
        return true;
    }
    // The time as the steady clock gives it, but read in a few nanoseconds
    // for being up to a system tick (a few milliseconds) behind: spacing
    // updates 50 ms apart needs no more, where a stream of thousands of
    // updates (a file's lines) would otherwise spend more on reading the
    // clock than on the updates.
    static Clock::time_point coarseNow()
    {
#ifdef CLOCK_MONOTONIC_COARSE
        timespec t{};
        if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) == 0)
            return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
                std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
#endif
        return Clock::now();
    }

    // The next update is shown at once.
    void reset() { fShown = false; }
    // The next update waits a full gap from now: an operation shorter than
    // that shows none of its updates while it runs.
    void wait()
    {
        fShown = true;
        fLast = fNow();
    }

    void setClock(std::function<Clock::time_point()> now) { fNow = std::move(now); }

private:
    Clock::duration fGap;
    std::function<Clock::time_point()> fNow;
    Clock::time_point fLast{};
    bool fShown = false;
};

} // namespace gv
