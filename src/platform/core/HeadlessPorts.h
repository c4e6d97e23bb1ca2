#pragma once

// The ports the project document needs, for programs without a window: no
// box is shown (each is kept, and a question gets the answer that changes
// nothing), the busy dialog runs its operation at once and keeps what ended
// it, and the main window's settings are plain values.

#include "platform/core/Abort.h"
#include "platform/core/Fakes.h"
#include "platform/core/IBusyDialog.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IMessageSink.h"
#include "platform/core/IUserInterface.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace headless {

class UserInterface : public gv::IUserInterface {
public:
    std::vector<gv::MessageBoxRequest> boxes;
    // Called with each box as it is answered.
    std::function<void(const gv::MessageBoxRequest&)> onBox;

    gv::MsgButton messageBox(const gv::MessageBoxRequest& r) override
    {
        boxes.push_back(r);
        if (onBox)
            onBox(r);
        // Never the answer that deletes or overwrites: No, else Cancel, else
        // the box's own default, else OK.
        if (r.buttons.has(gv::MsgButton::No))
            return gv::MsgButton::No;
        if (r.buttons.has(gv::MsgButton::Cancel))
            return gv::MsgButton::Cancel;
        if (r.defaultButton != gv::MsgButton::None)
            return r.defaultButton;
        return gv::MsgButton::Ok;
    }
    void showException(const std::string& message) override { exceptions.push_back(message); }
    std::optional<std::string> chooseOpenFile(const gv::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const gv::FileDialogRequest&) override { return std::nullopt; }
    std::optional<gv::SavePhaseChoice> chooseSavePhase(const std::string&, const gv::FontInfo&) override
    {
        return std::nullopt;
    }
    gv::Cursor cursor() const override { return cursor_; }
    void setCursor(gv::Cursor c) override { cursor_ = c; }
    // Without a window there are no events to let run.
    void pumpEvents(gv::PumpMode) override {}

    std::vector<std::string> exceptions;

    // The text of the last error or warning box (what stopped an operation).
    std::string LastProblem() const
    {
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            if (it->icon == gv::MsgIcon::Error || it->icon == gv::MsgIcon::Warning)
                return it->text;
        return {};
    }

private:
    gv::Cursor cursor_ = gv::Cursor::Default;
};

class BusyDialog : public gv::IBusyDialog {
public:
    explicit BusyDialog(UserInterface& ui) : ui_(ui) {}

    // Called with each caption as it is set (timing the steps of a run).
    std::function<void(const std::string&)> onCaption;
    // The message of the exception that ended the last run (empty: none, or a silent stop).
    std::string error;

    void setCaption(const std::string& c) override
    {
        caption_ = c;
        if (onCaption && executing_)
            onCaption(c);
    }
    std::string caption() const override { return caption_; }
    void setStatusMessage(const std::string& t) override { status_ = t; }
    std::string statusMessage() const override { return status_; }
    void setProgressMax(int v) override { max_ = v; }
    int progressMax() const override { return max_; }
    void setProgress(int v) override { progress_ = v; }
    int progress() const override { return progress_; }
    void setProgressVisible(bool v) override { progressVisible_ = v; }
    bool progressVisible() const override { return progressVisible_; }
    void setCancelVisible(bool v) override { cancelVisible_ = v; }
    bool cancelVisible() const override { return cancelVisible_; }
    bool cancelled() const override { return cancelled_; }
    void setCancelled(bool v) override { cancelled_ = v; }
    bool executing() const override { return executing_; }
    // Nothing is shown, so nothing closes.
    void closeDialog() override {}

    bool execute(std::function<void()> operation) override
    {
        if (!operation)
            throw eNoExecuteException();
        if (executing_)
            return false;
        cancelled_ = false;
        error.clear();
        executing_ = true;
        try {
            operation();
        } catch (const gv::Abort&) {
            cancelled_ = true;
        } catch (const std::exception& e) {
            cancelled_ = true;
            error = e.what();
            ui_.showException(error);
        } catch (...) {
            cancelled_ = true;
            error = "Unknown error.";
        }
        executing_ = false;
        return true;
    }

private:
    UserInterface& ui_;
    std::string caption_, status_;
    int max_ = 0, progress_ = 0;
    bool progressVisible_ = false, cancelVisible_ = false, cancelled_ = false, executing_ = false;
};

class MessageSink : public gv::IMessageSink {
public:
    // No window listens to a headless run.
    void post(const gv::WindowMessage&) override {}
};

// The main window's settings a calculation reads, at the program's
// defaults; the square size in drawing units comes from whoever laid out
// the grid.
class DocumentHost : public gv::FakeDocumentHost {
public:
    std::function<double()> GridSizeTicFrom = [] { return 0.0; };
    double gridSizeTic() const override { return GridSizeTicFrom(); }
};

} // namespace headless
