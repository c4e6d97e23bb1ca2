#include "platform/core/UpdateThrottle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = gv::UpdateThrottle::Clock;

enum class At100 { Nothing, Reset, Wait };

// Updates at the given milliseconds, against a throttle of 20 a second.
std::vector<bool> Shown(const std::vector<int>& ms, At100 at100 = At100::Nothing)
{
    Clock::time_point now{};
    gv::UpdateThrottle t(20, [&] { return now; });
    std::vector<bool> shown;
    for (const int m : ms) {
        now = Clock::time_point{} + std::chrono::milliseconds(m);
        if (at100 == At100::Reset && m == 100)
            t.reset();
        if (at100 == At100::Wait && m == 100)
            t.wait();
        shown.push_back(t.due());
    }
    return shown;
}

TEST(UpdateThrottle, LetsThroughOneUpdateAGap)
{
    struct Case {
        std::vector<int> ms;
        std::vector<bool> shown;
        At100 at100;
    };
    const Case cases[] = {
        // the first update shows, then none until 50 ms have passed since the last shown
        {{0, 1, 49, 50, 60, 99, 100}, {true, false, false, true, false, false, true}, At100::Nothing},
        // a reset shows the next update at once
        {{0, 90, 100, 101}, {true, true, true, false}, At100::Reset},
        // a long pause: every update shows
        {{5, 500, 1000}, {true, true, true}, At100::Nothing},
        // after a wait, even after a long pause, the next update waits a gap
        {{0, 100, 120, 149, 150, 160}, {true, false, false, false, true, false}, At100::Wait},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.ms, c.at100), c.shown);
}

TEST(UpdateThrottle, AThousandUpdatesASecondShowTwentyTimes)
{
    Clock::time_point now{};
    gv::UpdateThrottle t(20, [&] { return now; });
    int shown = 0;
    for (int i = 0; i < 1000; ++i) {
        now += 1ms;
        shown += t.due();
    }
    EXPECT_EQ(shown, 20);
}

// The coarse clock is the steady clock read a tick late at most: never
// ahead of it, never going back.
TEST(UpdateThrottle, TheCoarseClockKeepsToTheSteadyClock)
{
    Clock::time_point last = gv::UpdateThrottle::coarseNow();
    for (int i = 0; i < 100000; ++i) {
        const Clock::time_point quick = gv::UpdateThrottle::coarseNow();
        const Clock::time_point steady = Clock::now();
        ASSERT_LE(quick, steady);
        ASSERT_GE(quick, last);
        ASSERT_LT(steady - quick, 1s);
        last = quick;
    }
}

} // namespace
