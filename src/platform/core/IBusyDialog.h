#pragma once

// A modal "please wait" window that runs a long operation on the UI thread,
// shows a caption, a status line, an optional progress bar and an optional
// Cancel button. The operation reports through setStatusMessage/setProgress
// (each lets pending events run, so Cancel is seen) and polls cancelled().

#include <functional>
#include <stdexcept>
#include <string>

// Raised by execute() when it is given no operation.
class eNoExecuteException : public std::logic_error {
public:
    eNoExecuteException() : std::logic_error("Busy Dialog OnExecute not assigned.") {}
};

namespace gv {

class IBusyDialog {
public:
    virtual ~IBusyDialog() = default;

    virtual void setCaption(const std::string& caption) = 0;
    virtual std::string caption() const = 0;

    // Setting the status line lets pending events run.
    virtual void setStatusMessage(const std::string& text) = 0;
    virtual std::string statusMessage() const = 0;

    virtual void setProgressMax(int value) = 0;
    virtual int progressMax() const = 0;
    // Setting the position lets pending events run.
    virtual void setProgress(int value) = 0;
    virtual int progress() const = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual bool progressVisible() const = 0;
    // One report of a step under way, as the four setters above: a
    // calculation reports thousands of times between two updates shown.
    virtual void report(const std::string& status, int position, int max, bool showProgress)
    {
        setProgressMax(max);
        setProgressVisible(showProgress);
        setStatusMessage(status);
        setProgress(position);
    }
    virtual void setCancelVisible(bool visible) = 0;
    virtual bool cancelVisible() const = 0;

    // True once the user pressed Cancel, or the operation failed. Reset at
    // the start of every execute(); false before the first one.
    virtual bool cancelled() const = 0;
    virtual void setCancelled(bool value) = 0;

    // Shows the dialog, runs the operation once it is on screen and closes
    // the dialog when the operation returns. An exception of the operation
    // does not reach the caller: it is shown to the user and cancelled()
    // reads true. Returns false, doing nothing, when an operation of this
    // dialog already runs. Throws eNoExecuteException for an empty operation.
    virtual bool execute(std::function<void()> operation) = 0;

    // True while an operation runs.
    virtual bool executing() const = 0;

    // Kept for operations written to end the dialog themselves; the dialog
    // closes when the operation returns whether or not this was called.
    virtual void closeDialog() = 0;
};

} // namespace gv
