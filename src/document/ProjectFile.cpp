/*
 * Loads a project from disk into the document and writes it back, with a way to recover a missing
 * file and a check for changes made elsewhere. Opening runs in two steps: ReadFileBytes takes the
 * stamp and the bytes, then OpenBytes parses them and records name and stamp as the document's
 * disk copy. The second step uses the fReadStamp left by the first, so both belong on the same
 * object and in that order. Saving ends in WriteToFileName, which runs WriteProjectFile under the
 * busy dialog and learns the outcome through fWritten, fReplaced and fKeptAside. SaveFile compares
 * the disk copy's stamp with the file's present one before it overwrites.
 */
#include "document/ProjectFile.h"

#include "document/BusySave.h"
#include "document/ProjectFileLines.h"
#include "document/ProjectFileReader.h"
#include "document/ProjectFileWriter.h"
#include "document/dm_Dirt.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/ScopeGuard.h"

#include <cctype>
#include <new>
#include <vector>

namespace {

// Changes the first byte alone. The cast matters because std::toupper is undefined for negative
// values, which a plain char above 127 can be.
std::string Capitalized(std::string s)
{
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Worded as a clause without capital or full stop, since ShowCannotRead adds both.
const char* const kNoMemory = "there is not enough memory to read it";

void ShowCannotRead(gv::IUserInterface& ui, const std::string& fileName, const std::string& why)
{
    gv::showMessage(ui, gv::MsgIcon::Error, "Open Project",
                    "The project file " + fileName + " cannot be read.\n\n" + Capitalized(why) + ".");
}

} // namespace

TProjectFile::TProjectFile(TdmDirt& doc, IProjectFileSystem& fs) : fDoc(doc), fFs(fs) {}

bool TProjectFile::OpenFile(bool ShowDialog)
{
    if (ShowDialog) {
        const std::optional<std::string> chosen = chooseFile();
        if (!chosen)
            return false;
        // OpenBytes takes the file's name from the document, so the name has to be set before the
        // reading.
        fDoc.SetFileName(*chosen);
        fDoc.setProjectDir(ExtractFileDir(*chosen));
    }
    std::string bytes;
    if (!ReadFileBytes(fDoc.FileName(), bytes))
        return false;
    return OpenBytes(std::move(bytes));
}

// An empty `why` stands for success throughout. The bytes go to the caller's string and the stamp
// stays in fReadStamp for OpenBytes.
bool TProjectFile::ReadFileBytes(const std::string& fileName, std::string& bytes)
{
    gv::IUserInterface& ui = fDoc.UI();
    gv::CursorGuard busy(ui, gv::Cursor::Busy);
    std::string why;
    try {
        // Taken first: a change between this and the reading is taken for a
        // change since, never missed.
        fReadStamp = fFs.stamp(fileName);
        why = fFs.readFile(fileName, bytes);
        // Recovery is offered when nothing exists at the name; a file that is there but cannot be
        // read is reported and left alone. After a recovery the stamp is taken again, because the
        // first one was taken while the file was missing.
        if (!why.empty() && fFs.entryAt(fileName) == gv::EntryKind::None && OfferRecovery(fileName)) {
            fReadStamp = fFs.stamp(fileName);
            why = fFs.readFile(fileName, bytes);
        }
    } catch (const std::bad_alloc&) {
        bytes = std::string();
        why = kNoMemory;
    }
    if (!why.empty()) {
        ShowCannotRead(ui, fileName, why);
        return false;
    }
    return true;
}

// Looks for the temporary file first, as it holds the newer state, and accepts it only with a
// matching checksum line; a half-written one falls through to the backup. False means nothing was
// found, the user declined or the file could not be put back, and ReadFileBytes then reports its
// first error.
bool TProjectFile::OfferRecovery(const std::string& fileName)
{
    // A save that was stopped leaves its complete temporary file; every
    // save leaves the previous project as the backup.
    const std::string temp = SaveTemporaryName(fileName);
    const std::string backup = SaveBackupName(fileName, kBackupExt);
    std::string bytes, how;
    bool fromTemp = false;
    if (fFs.entryAt(temp) == gv::EntryKind::Regular && fFs.readFile(temp, bytes).empty() &&
        IsCompleteProjectFile(bytes)) {
        fromTemp = true;
        how = "A save that did not finish left the complete project in " + temp + ".";
    } else if (fFs.entryAt(backup) == gv::EntryKind::Regular) {
        how = "The project as it was before its last save is in the backup " + backup + ".";
    } else {
        return false;
    }
    if (gv::showMessage(fDoc.UI(), gv::MsgIcon::Question, "Recover Project",
                        "The project file " + fileName + " is missing.\n\n" + how + "\n\nPut it back as " +
                            ExtractFileName(fileName) + " and open it?",
                        gv::MsgButton::Yes | gv::MsgButton::No, gv::MsgButton::Yes) != gv::MsgButton::Yes)
        return false;
    if (fromTemp)
        return fFs.rename(temp, fileName).empty();
    // The backup stays a backup; the project gets a name of its own for it.
    if (fFs.link(backup, fileName).empty())
        return true;
    // Where no link can be made, the backup's bytes are copied into a new file instead.
    return fFs.readFile(backup, bytes).empty() && fFs.writeNewFile(fileName, bytes).empty();
}

// The inner block ends before a message is shown, so the tables are enabled and the deferred
// changes released by the time the user sees the box. The guards go in reverse order: the tables
// first, then the deferral.
bool TProjectFile::OpenBytes(std::string bytes)
{
    gv::IUserInterface& ui = fDoc.UI();
    gv::CursorGuard busy(ui, gv::Cursor::Busy);
    const std::string fileName = fDoc.FileName();
    bool accepted = false;
    std::string failure;
    {
        // The views of the tables and the listeners of the data catch up
        // once the file is read, not record by record.
        fDoc.DeferDataChange(true);
        gv::ScopeGuard changes([this] { fDoc.DeferDataChange(false); });
        const gv::ControlsDisabledOf quiet(fDoc.AllTables());
        try {
            TProjectFileReader reader(fDoc, fileName);
            accepted = reader.Read(std::move(bytes));
        } catch (const EProjectFileError& e) {
            failure = e.what();
        } catch (const std::bad_alloc&) {
            failure = kNoMemory;
        }
        // Done while changes are still deferred, so that clearing a half-read project is not
        // followed record by record either.
        if (!accepted)
            fDoc.Initialize();
    }
    // A reader that returns false without throwing leaves `failure` empty; the open then fails
    // with no box from here.
    if (!failure.empty())
        ShowCannotRead(ui, fileName, failure);
    if (!accepted)
        return false;
    // The stamp is the one taken before the bytes were read, so a change made during the reading
    // still shows up as a difference in SaveFile.
    fDoc.setDiskCopy({fileName, fReadStamp});

    fDoc.OnStatusMessageEvent.raise("Read file complete. Processing data.", &fDoc);
    const std::string folder = ExtractFileDir(fileName);
    fDoc.dlgSave.initialDir = folder;
    fDoc.dlgSave.fileName = ExtractFileName(fileName);
    fDoc.dlgOpen.initialDir = folder;
    // Units and boring properties are handed over before OnOpenFile is raised, so its listeners
    // already find them set.
    fDoc.CalcArray()->setMetric_Units(fDoc.HeaderInfo()->Metric_Units);
    // The strata take depths or bottoms as the project says, also before its first boring.
    const THeaderInfo& h = *fDoc.HeaderInfo();
    fDoc.setBoringProperties(h.BoringEnterDepths, h.BoringSurfaceElevationType, h.TopsoilStrip);
    fDoc.OnOpenFile.raise(&fDoc);
    // The next calculation builds the surface of this project afresh.
    fDoc.CalcArray()->DeAllocate();
    fDoc.OnStatusMessageEvent.raise("", &fDoc);
    // Comes last, so that changes flagged by the steps above do not leave a freshly opened project
    // marked as changed.
    fDoc.ResetChanged();
    return true;
}

std::optional<std::string> TProjectFile::chooseFile()
{
    // A copy, so the fallback folder set below does not stick to the document's own dialog
    // settings.
    gv::FileDialogRequest request = fDoc.dlgOpen;
    if (request.initialDir.empty())
        request.initialDir = fDoc.ProjectDir();
    return fDoc.UI().chooseOpenFile(request);
}

bool TProjectFile::getFileName()
{
    gv::IUserInterface& ui = fDoc.UI();
    if (fDoc.dlgSave.initialDir.empty())
        fDoc.dlgSave.initialDir = fDoc.ProjectDir();
    std::optional<std::string> chosen;
    {
        gv::CursorGuard normal(ui, gv::Cursor::Default);
        chosen = ui.chooseSaveFile(fDoc.dlgSave);
    }
    // The cursor is left busy for the writing that follows, and on a cancel too; it is not put
    // back here.
    ui.setCursor(gv::Cursor::Busy);
    if (!chosen)
        return false;
    fDoc.SetFileName(*chosen);
    return true;
}

bool TProjectFile::SaveFileAs()
{
    // Copied before the dialog, because getFileName replaces FileName with the chosen one. After a
    // cancel the name was never changed and needs no restoring.
    const std::string own = fDoc.FileName();
    return getFileName() && SaveUnderChosenName(own);
}

bool TProjectFile::SaveFile()
{
    // The empty name is passed as the one to return to, so a failed first save leaves the project
    // unnamed.
    if (fDoc.FileName().empty())
        return getFileName() && SaveUnderChosenName({});
    // Someone else's save (another window, another program) is not
    // overwritten unasked.
    const TdmDirt::TDiskCopy& copy = fDoc.DiskCopy();
    if (copy.fileName == fDoc.FileName()) {
        // An empty stamp gives nothing to compare, and the save goes on without a question.
        const std::string now = fFs.stamp(copy.fileName);
        if (!now.empty() && now != copy.stamp) {
            gv::MessageBoxRequest r;
            r.icon = gv::MsgIcon::Warning;
            r.title = "Project Changed";
            r.text = "The project file " + copy.fileName +
                     " has been changed by another window or program since it was opened or saved here.\n\n"
                     "Overwrite replaces that file, and what was saved there, with this project.\n"
                     "Save As saves this project under another name and keeps both.\n"
                     "Cancel saves nothing.";
            r.buttons = gv::MsgButton::Yes | gv::MsgButton::No | gv::MsgButton::Cancel;
            // The choices by what they do: a plain Yes or No here is a guess.
            r.captions = {{gv::MsgButton::Yes, "&Overwrite"}, {gv::MsgButton::No, "Save &As..."}};
            // Cancel is the default, so a hasty Enter overwrites nothing.
            r.defaultButton = gv::MsgButton::Cancel;
            switch (fDoc.UI().messageBox(r)) {
            case gv::MsgButton::Yes: break;
            case gv::MsgButton::No: return SaveFileAs();
            default: return false;
            }
        }
    }
    return WriteToFileName();
}

bool TProjectFile::SaveUnderChosenName(const std::string& own)
{
    // The chosen name is the project's only once the project is written there:
    // else Save, autosave and the recent projects would take a file never written.
    if (WriteToFileName())
        return true;
    // With a.ewd open and a failed save as b.ewd, FileName goes from b.ewd back to a.ewd. The disk
    // copy needs no such step, as WriteToFileName sets it only after a successful write.
    fDoc.SetFileName(own);
    return false;
}

bool TProjectFile::WriteToFileName()
{
    gv::IBusyDialog& busy = fDoc.BusyDialog();
    busy.setCaption("Saving Data to " + ExtractFileName(fDoc.FileName()));
    busy.setStatusMessage("");
    busy.setProgressVisible(false);
    busy.setCancelVisible(false);
    // Cleared before every save: a writer that throws never assigns fWritten, and a true left from
    // an earlier save would pass for success.
    fWritten = false;
    fReplaced = false;
    fKeptAside.clear();
    busy.execute([this] { WriteProjectFile(); });
    // Stamped anew after the write, or the next SaveFile would take this save for someone else's.
    if (fWritten)
        fDoc.setDiskCopy({fDoc.FileName(), fFs.stamp(fDoc.FileName())});
    if (fWritten && fReplaced)
        gv::showMessage(fDoc.UI(), gv::MsgIcon::Warning, "Save Project",
                        "Some characters of this project cannot be stored in a project file and were saved as "
                        "\"?\".");
    // Shown whether or not the save succeeded, since a file may have been set aside either way.
    if (!fKeptAside.empty())
        gv::showMessage(fDoc.UI(), gv::MsgIcon::Information, "Save Project",
                        KeptAsideMessage(SaveTemporaryName(fDoc.FileName()), fKeptAside));
    return fWritten;
}

void TProjectFile::WriteProjectFile()
{
    TProjectFileWriter writer(fDoc);
    // The backup gets the same kBackupExt that OfferRecovery looks for; the two have to stay
    // alike.
    fWritten = SaveUnderBusyDialog(
        fDoc.BusyDialog(), fFs, writer, [&writer](const auto& step) { return writer.WriteProject(step); },
        fDoc.FileName(), kBackupExt, "Unable to create output file - ", fReplaced, &fKeptAside);
    if (fWritten)
        fDoc.ResetChanged();
}
