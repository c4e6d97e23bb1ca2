/*
 * Checks the test doubles for the user interface, the busy dialog and the message queue, so that
 * tests built on them can rely on their answers. Answers are scripted before the call that uses
 * them, and what was shown is recorded in lists that are read afterwards. The busy dialog takes a
 * user interface by pointer and leaves its pumped events and shown exceptions there, so its tests
 * look at both objects.
 */
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace gv;

TEST(FakeUserInterface, ScriptedAnswersThenDefaults)
{
    FakeUserInterface ui;
    ui.answer(MsgButton::No);
    EXPECT_EQ(showMessage(ui, MsgIcon::Question, "Save Changes", "Save changes to current project?",
                          MsgButton::Yes | MsgButton::No | MsgButton::Cancel),
              MsgButton::No);
    // Unscripted: the default button, else the first button offered.
    EXPECT_EQ(showMessage(ui, MsgIcon::Question, "t", "x", MsgButton::Yes | MsgButton::No, MsgButton::No),
              MsgButton::No);
    // No default is passed here. Combining buttons with | keeps no order, so the first one is not
    // the one written first: No | Cancel gives Cancel.
    EXPECT_EQ(showMessage(ui, MsgIcon::Warning, "t", "x", MsgButton::No | MsgButton::Cancel), MsgButton::Cancel);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].title, "Save Changes");
    EXPECT_TRUE(ui.boxes[0].buttons.has(MsgButton::Cancel));
    EXPECT_FALSE(ui.boxes[1].buttons.has(MsgButton::Cancel));

    ui.answerSaveFile(std::string("/tmp/a.ewd"));
    EXPECT_EQ(ui.chooseSaveFile({}), std::optional<std::string>("/tmp/a.ewd"));
    EXPECT_EQ(ui.chooseSaveFile({}), std::nullopt); // unscripted dialogs are cancelled
}

TEST(FakeUserInterface, CursorGuardRestoresOnEveryWayOut)
{
    FakeUserInterface ui;
    try {
        // The guard lives inside the try block, so unwinding destroys it before the handler runs
        // and the cursor is already back when it is checked below.
        CursorGuard busy(ui, Cursor::Busy);
        EXPECT_EQ(ui.cursor(), Cursor::Busy);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ui.cursor(), Cursor::Default);
}

TEST(FakeBusyDialog, CancelAtStepIsSeenByTheOperation)
{
    FakeUserInterface ui;
    FakeBusyDialog busy(&ui);
    // Steps are counted by progress updates. Those for i = 0 and i = 1 pass, the third one
    // cancels, and the operation returns before counting it, which leaves done at 2.
    busy.cancelAtStep(3);
    int done = 0;
    // The result is true even for a cancelled run, so callers have to ask cancelled() for the
    // outcome.
    EXPECT_TRUE(busy.execute([&] {
        for (int i = 0; i < 10; ++i) {
            busy.setProgress(i);
            if (busy.cancelled())
                return;
            ++done;
        }
    }));
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(busy.cancelled());
    EXPECT_EQ(ui.pumpCount, 3); // every update let events run

    // The next run starts uncancelled.
    busy.cancelAtStep(0);
    busy.execute([&] { busy.setStatusMessage("Writing Header"); });
    EXPECT_FALSE(busy.cancelled());
    EXPECT_EQ(busy.statusHistory.back(), "Writing Header");
}

TEST(FakeBusyDialog, ExceptionsAreShownAndReadAsCancelled)
{
    FakeUserInterface ui;
    FakeBusyDialog busy(&ui);
    EXPECT_TRUE(busy.execute([] { throw std::runtime_error("Unable to create output file."); }));
    EXPECT_TRUE(busy.cancelled());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(ui.exceptions[0], "Unable to create output file.");
    EXPECT_FALSE(busy.executing());

    busy.rethrowExceptions = true;
    // The exception now leaves execute, but the dialog has still ended the run and marked it
    // cancelled by then.
    EXPECT_THROW(busy.execute([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_TRUE(busy.cancelled());
    EXPECT_FALSE(busy.executing());
}

TEST(FakeBusyDialog, ASilentAbortIsReadAsCancelledWithoutAMessage)
{
    FakeUserInterface ui;
    FakeBusyDialog busy(&ui);
    EXPECT_TRUE(busy.execute([] { abortSilently(); }));
    EXPECT_TRUE(busy.cancelled());
    EXPECT_TRUE(ui.exceptions.empty());
    EXPECT_TRUE(busy.caughtErrors.empty());
}

TEST(FakeBusyDialog, RefusesToNestAndNeedsAnOperation)
{
    FakeBusyDialog busy;
    EXPECT_THROW(busy.execute(nullptr), eNoExecuteException);
    // innerResult starts as true so that the false checked below can only come from the refused
    // call.
    bool innerRan = false, innerResult = true;
    busy.execute([&] { innerResult = busy.execute([&] { innerRan = true; }); });
    EXPECT_FALSE(innerRan);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(busy.refusedRuns, 1);
    EXPECT_FALSE(busy.cancelled()); // the running operation is not disturbed
}

TEST(FakeMessageSink, QueuesUntilDrained)
{
    FakeMessageSink sink;
    sink.post(WindowMessage{WM_AREASCHANGED});
    sink.postMessage(WM_NEWAREA, 3, 4);
    EXPECT_EQ(sink.size(), 2u);
    EXPECT_EQ(sink.count(WM_NEWAREA), 1u);

    std::vector<WindowMessage> seen;
    // The count covers messages posted during the drain too: two were queued and the handler adds
    // one, which makes 3.
    auto n = sink.drain([&](const WindowMessage& m) {
        seen.push_back(m);
        if (m.msg == WM_NEWAREA)
            sink.postMessage(WM_PROMPTAREA); // follow-up posted while handling
    });
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (WindowMessage{WM_NEWAREA, 3, 4}));
    EXPECT_EQ(seen[2].msg, WM_PROMPTAREA);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WM_STARTUP, 0x041Au);
}
