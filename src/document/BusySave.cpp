/*
 * Runs one save from building its lines to replacing the file, with the busy dialog telling the
 * user each stage.
 */
#include "document/BusySave.h"

#include "document/ProjectFileSystem.h"
#include "platform/core/IBusyDialog.h"

bool SaveUnderBusyDialog(gv::IBusyDialog& busy, IProjectFileSystem& fs, TProjectFileWriter& writer,
                         const std::function<bool(const TProjectFileWriter::StepFn&)>& build,
                         const std::string& path, std::string_view backupExt, std::string_view outputFailure,
                         bool& replaced, std::string* keptAside)
{
    // The destructor closes the dialog, so the early returns and an exception from the build or
    // the file replacement all pass through it.
    struct Close {
        gv::IBusyDialog& b;
        ~Close() { b.closeDialog(); }
    } close{busy};

    const bool complete = build([&busy](const std::string& status) {
        busy.setStatusMessage(status);
        return !busy.cancelled();
    });
    if (!complete)
        return false; // cancelled: nothing reached the disk

    busy.setStatusMessage("Backing up old data.");
    // The last look at Cancel: once the replacement below has begun, it is not asked again.
    if (busy.cancelled())
        return false;
    // Set only past both Cancel exits, so a cancelled save leaves the caller's value as it was.
    replaced = writer.Lines().CharactersReplaced();
    SaveFileThroughTemporary(fs, path, writer.Lines().Bytes(), backupExt, outputFailure, keptAside);
    return true;
}

std::string KeptAsideMessage(const std::string& temp, const std::string& keptAs)
{
    return "Something stood at " + temp +
           ", the name a save writes its temporary file under (a save that was stopped leaves one there). It was "
           "not written through but moved to " +
           keptAs + ", and the project was saved.";
}
