#pragma once

// Plain stand-ins for the UI ports, for tests of the core: they script the
// user's answers, run the busy operation synchronously, and queue posted
// messages until the test drains them.

#include "platform/core/Abort.h"
#include "platform/core/IBusyDialog.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IHelp.h"
#include "platform/core/IMessageSink.h"
#include "platform/core/IUserInterface.h"

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gv {

// Scripted user. Message boxes take the next queued answer; with none queued
// they answer the request's default button, else the first button offered.
class FakeUserInterface : public IUserInterface {
public:
    // --- scripting
    void answer(MsgButton b) { answers_.push_back(b); }
    void answerOpenFile(std::optional<std::string> path) { openFiles_.push_back(std::move(path)); }
    void answerSaveFile(std::optional<std::string> path) { saveFiles_.push_back(std::move(path)); }
    void answerSavePhase(std::optional<SavePhaseChoice> c) { savePhases_.push_back(std::move(c)); }
    // Runs inside every pumpEvents(), as pending events would.
    std::function<void(PumpMode)> onPump;
    // Runs as each box shows, before it is answered.
    std::function<void(const MessageBoxRequest&)> onBox;

    // --- records
    std::vector<MessageBoxRequest> boxes;        // every box shown, in order
    std::vector<std::string> exceptions;         // showException texts
    std::vector<FileDialogRequest> openRequests; // chooseOpenFile requests
    std::vector<FileDialogRequest> saveRequests; // chooseSaveFile requests
    std::vector<std::pair<std::string, FontInfo>> savePhaseRequests;
    std::vector<Cursor> cursorHistory;           // every setCursor
    int pumpCount = 0;
    int repaintPumpCount = 0;

    // --- IUserInterface
    MsgButton messageBox(const MessageBoxRequest& r) override
    {
        boxes.push_back(r);
        if (onBox)
            onBox(r);
        if (!answers_.empty()) {
            MsgButton b = answers_.front();
            answers_.pop_front();
            return b;
        }
        if (r.defaultButton != MsgButton::None)
            return r.defaultButton;
        for (unsigned bit = 1; bit != 0 && bit <= r.buttons.bits(); bit <<= 1)
            if (r.buttons.bits() & bit)
                return static_cast<MsgButton>(bit);
        return MsgButton::Ok;
    }
    void showException(const std::string& message) override { exceptions.push_back(message); }
    std::optional<std::string> chooseOpenFile(const FileDialogRequest& r) override
    {
        openRequests.push_back(r);
        return next(openFiles_);
    }
    std::optional<std::string> chooseSaveFile(const FileDialogRequest& r) override
    {
        saveRequests.push_back(r);
        return next(saveFiles_);
    }
    std::optional<SavePhaseChoice> chooseSavePhase(const std::string& ini, const FontInfo& font) override
    {
        savePhaseRequests.emplace_back(ini, font);
        return next(savePhases_);
    }
    Cursor cursor() const override { return cursor_; }
    void setCursor(Cursor c) override
    {
        cursor_ = c;
        cursorHistory.push_back(c);
    }
    void pumpEvents(PumpMode mode) override
    {
        ++pumpCount;
        if (mode == PumpMode::RepaintOnly)
            ++repaintPumpCount;
        if (onPump)
            onPump(mode);
    }

    // Answers still queued (a test may check that all were used).
    std::size_t pendingAnswers() const { return answers_.size(); }

private:
    template <typename T>
    static std::optional<T> next(std::deque<std::optional<T>>& q)
    {
        if (q.empty())
            return std::nullopt; // an unscripted dialog is cancelled
        auto v = std::move(q.front());
        q.pop_front();
        return v;
    }

    std::deque<MsgButton> answers_;
    std::deque<std::optional<std::string>> openFiles_;
    std::deque<std::optional<std::string>> saveFiles_;
    std::deque<std::optional<SavePhaseChoice>> savePhases_;
    Cursor cursor_ = Cursor::Default;
};

// Runs the operation synchronously. cancelAtStep(n) presses Cancel during
// the n-th status or progress update (1-based) of a run. Exceptions of the
// operation are caught and shown through the UI given (or only recorded),
// as the real dialog does; rethrowExceptions lets a test see them instead.
class FakeBusyDialog : public IBusyDialog {
public:
    explicit FakeBusyDialog(IUserInterface* ui = nullptr) : ui_(ui) {}

    void cancelAtStep(int n) { cancelAt_ = n; }
    bool rethrowExceptions = false;

    // --- records
    std::vector<std::string> captions;      // caption at the start of each run
    std::vector<std::string> statusHistory; // every status text set
    std::vector<std::string> caughtErrors;  // messages of caught exceptions
    int steps = 0;                          // status/progress updates of the last run
    int runs = 0;
    int refusedRuns = 0;
    int closeDialogCalls = 0;

    void setCaption(const std::string& c) override { caption_ = c; }
    std::string caption() const override { return caption_; }
    void setStatusMessage(const std::string& t) override
    {
        status_ = t;
        statusHistory.push_back(t);
        step();
    }
    std::string statusMessage() const override { return status_; }
    void setProgressMax(int v) override { progressMax_ = v; }
    int progressMax() const override { return progressMax_; }
    void setProgress(int v) override
    {
        progress_ = v;
        step();
    }
    int progress() const override { return progress_; }
    void setProgressVisible(bool v) override { progressVisible_ = v; }
    bool progressVisible() const override { return progressVisible_; }
    void setCancelVisible(bool v) override { cancelVisible_ = v; }
    bool cancelVisible() const override { return cancelVisible_; }
    bool cancelled() const override { return cancelled_; }
    void setCancelled(bool v) override { cancelled_ = v; }
    bool executing() const override { return executing_; }
    void closeDialog() override { ++closeDialogCalls; }

    bool execute(std::function<void()> operation) override
    {
        if (!operation)
            throw eNoExecuteException();
        if (executing_) {
            ++refusedRuns;
            return false;
        }
        ++runs;
        captions.push_back(caption_);
        cancelled_ = false;
        status_.clear();
        steps = 0;
        executing_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{executing_};
        try {
            operation();
        } catch (const Abort&) {
            cancelled_ = true; // stopped on purpose: no message
        } catch (const std::exception& e) {
            fail(e.what());
        } catch (...) {
            fail("Unknown error.");
        }
        return true;
    }

private:
    void step()
    {
        if (!executing_)
            return;
        ++steps;
        if (cancelAt_ > 0 && steps == cancelAt_)
            cancelled_ = true;
        if (ui_)
            ui_->pumpEvents(PumpMode::All);
    }
    void fail(const std::string& message)
    {
        cancelled_ = true;
        if (rethrowExceptions)
            throw;
        caughtErrors.push_back(message);
        if (ui_)
            ui_->showException(message);
    }

    IUserInterface* ui_;
    std::string caption_;
    std::string status_;
    int progressMax_ = 0;
    int progress_ = 0;
    bool progressVisible_ = false;
    bool cancelVisible_ = false;
    bool cancelled_ = false;
    bool executing_ = false;
    int cancelAt_ = 0;
};

// Queues posted messages; the test drains them when it wants them handled.
class FakeMessageSink : public IMessageSink {
public:
    void post(const WindowMessage& m) override { queue_.push_back(m); }

    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }
    const std::deque<WindowMessage>& pending() const { return queue_; }

    // Removes and returns everything queued so far.
    std::vector<WindowMessage> take()
    {
        std::vector<WindowMessage> out(queue_.begin(), queue_.end());
        queue_.clear();
        return out;
    }

    // Hands queued messages to the handler in order until the queue is
    // empty, messages posted by the handler included; returns how many.
    std::size_t drain(const std::function<void(const WindowMessage&)>& handler)
    {
        std::size_t n = 0;
        while (!queue_.empty()) {
            WindowMessage m = queue_.front();
            queue_.pop_front();
            ++n;
            if (handler)
                handler(m);
        }
        return n;
    }

    std::size_t count(std::uint32_t msg) const
    {
        std::size_t n = 0;
        for (const auto& m : queue_)
            n += m.msg == msg;
        return n;
    }

private:
    std::deque<WindowMessage> queue_;
};

// Document host with plain settable values.
class FakeDocumentHost : public IDocumentHost {
public:
    std::string TopsoilWasteFactor = "20";
    std::string TopsoilSwell = "1";
    std::string TopsoilShrink = "1";
    std::string SubsoilShrink = "1";
    std::string SubsoilSwell = "1";
    std::string IniFileName;
    FontInfo Font{"Tahoma", 8.0};
    bool CADScaling = false;
    double GridSizeTic = 1200.0;
    bool StakeBeforeStrip = false;
    int NumberDecimals_L = 2;
    int NumberDecimals_A = 2;
    int NumberDecimals_V = 2;

    std::string topsoilWasteFactor() const override { return TopsoilWasteFactor; }
    std::string topsoilSwell() const override { return TopsoilSwell; }
    std::string topsoilShrink() const override { return TopsoilShrink; }
    std::string subsoilShrink() const override { return SubsoilShrink; }
    std::string subsoilSwell() const override { return SubsoilSwell; }
    void setTopsoilWasteFactor(const std::string& v) override { TopsoilWasteFactor = v; }
    void setTopsoilSwell(const std::string& v) override { TopsoilSwell = v; }
    void setTopsoilShrink(const std::string& v) override { TopsoilShrink = v; }
    void setSubsoilShrink(const std::string& v) override { SubsoilShrink = v; }
    void setSubsoilSwell(const std::string& v) override { SubsoilSwell = v; }
    std::string iniFileName() const override { return IniFileName; }
    FontInfo windowFont() const override { return Font; }
    bool cadScaling() const override { return CADScaling; }
    double gridSizeTic() const override { return GridSizeTic; }
    bool stakeBeforeStrip() const override { return StakeBeforeStrip; }
    int numberDecimalsL() const override { return NumberDecimals_L; }
    int numberDecimalsA() const override { return NumberDecimals_A; }
    int numberDecimalsV() const override { return NumberDecimals_V; }
};

// Records the help asked for.
class FakeHelp : public IHelp {
public:
    std::vector<int> shown; // contexts; 0 for the contents
    bool showContext(int ctx) override
    {
        shown.push_back(ctx);
        return true;
    }
    void showContents() override { shown.push_back(0); }
};

} // namespace gv
