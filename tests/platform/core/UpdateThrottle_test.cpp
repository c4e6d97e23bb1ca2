#include "platform/core/UpdateThrottle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = gv::UpdateThrottle::Clock;

// Updates at the given milliseconds, against a throttle of 20 a second.
std::vector<bool> Shown(const std::vector<int>& ms, bool resetAt100 = false)
{
    Clock::time_point now{};
    gv::UpdateThrottle t(20, [&] { return now; });
    std::vector<bool> shown;
    for (const int m : ms) {
        now = Clock::time_point{} + std::chrono::milliseconds(m);
        if (resetAt100 && m == 100)
            t.reset();
        shown.push_back(t.due());
    }
    return shown;
}

TEST(UpdateThrottle, LetsThroughOneUpdateAGap)
{
    struct Case {
        std::vector<int> ms;
        std::vector<bool> shown;
        bool reset;
    };
    const Case cases[] = {
        // the first update shows, then none until 50 ms have passed since the last shown
        {{0, 1, 49, 50, 60, 99, 100}, {true, false, false, true, false, false, true}, false},
        // a reset shows the next update at once
        {{0, 90, 100, 101}, {true, true, true, false}, true},
        // a long pause: every update shows
        {{5, 500, 1000}, {true, true, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.ms, c.reset), c.shown);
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

} // namespace
