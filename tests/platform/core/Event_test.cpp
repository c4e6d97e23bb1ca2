/*
 * Exercises gv::Event as a slot for one handler: raising it while unassigned is harmless,
 * assigning replaces what was there, and nullptr clears it. Handlers record their calls in locals
 * or in Owner, and the tests read those after each raise. A plain argument list declares an event
 * without a result, a function type one with a result.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Owner {
    int calls = 0;
    std::string last;
    void onStatus(const std::string& s, void* sender)
    {
        ++calls;
        last = s;
    }
    bool onCaption(int step, void*) { return step > 2; }
};

} // namespace

TEST(Event, UnassignedIsNotRaisedAndAnswersEmptyResult)
{
    gv::Event<const std::string&, void*> status;
    gv::Event<bool(int, void*)> caption;
    EXPECT_FALSE(status);
    EXPECT_FALSE(caption.assigned());
    status("text", nullptr); // nothing happens
    EXPECT_FALSE(caption(5, nullptr));
    // tryRaise separates "no handler" (nullopt) from a handler that answered false; the plain call
    // above gives false for both.
    EXPECT_EQ(caption.tryRaise(5, nullptr), std::nullopt);
}

TEST(Event, AssignRaiseClearAndRead)
{
    Owner o;
    gv::Event<const std::string&, void*> status;
    status.bind(&o, &Owner::onStatus);
    ASSERT_TRUE(status);
    status.raise("one", &o);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.last, "one");

    // The handler read back can be saved, replaced and put back.
    auto saved = status.handler();
    int other = 0;
    status = [&other](const std::string&, void*) { ++other; };
    status("two", nullptr);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(o.calls, 1);
    status.assign(saved);
    status("three", nullptr);
    EXPECT_EQ(o.last, "three");

    status = nullptr;
    EXPECT_FALSE(status);
    status("four", nullptr);
    // "one" and "three" reached the owner, "two" went to the lambda and "four" to nobody, hence 2.
    EXPECT_EQ(o.calls, 2);

    // Calling an empty std::function throws std::bad_function_call, so it must count as
    // unassigned.
    status.assign(std::function<void(const std::string&, void*)>{}); // empty clears
    EXPECT_FALSE(status.assigned());
}

TEST(Event, ResultAndReferenceArguments)
{
    Owner o;
    gv::Event<bool(int, void*)> caption;
    caption.bind(&o, &Owner::onCaption);
    EXPECT_FALSE(caption(1, nullptr));
    EXPECT_TRUE(caption(3, nullptr));
    EXPECT_EQ(caption.tryRaise(3, nullptr), std::optional<bool>(true));

    // "var" parameters are references the handler writes.
    gv::Event<const std::string&, bool&, void*> progress;
    progress = [](const std::string&, bool& cancel, void*) { cancel = true; };
    bool cancel = false;
    progress("x", cancel, nullptr);
    EXPECT_TRUE(cancel);

    gv::Event<> notify;
    int n = 0;
    notify = [&n] { ++n; };
    notify();
    EXPECT_EQ(n, 1);
}

TEST(Event, HandlerMayReplaceItselfWhileRunning)
{
    gv::Event<int> ev;
    std::string trace;
    std::string captured = "kept alive";
    ev = [&ev, &trace, captured](int v) {
        // This replaces the closure that is still executing. captured lives inside that closure,
        // so the next line relies on the raise keeping the old handler alive until it returns.
        ev = [&trace](int) { trace += "|second"; };
        trace += captured; // the running handler's state is still valid
    };
    ev(1);
    ev(2);
    EXPECT_EQ(trace, "kept alive|second");
}

TEST(Event, CopiesShareTheHandler)
{
    int n = 0;
    gv::Event<> a;
    a = [&n] { ++n; };
    gv::Event<> b = a;
    b();
    a = nullptr;
    // Clearing a leaves b's handler in place, so n goes from 1 to 2.
    b();
    EXPECT_EQ(n, 2);
}
