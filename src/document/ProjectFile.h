#pragma once

// Opening and saving the project file of a document: the open and save
// dialogs through the user-interface port, the reader and the writer, the
// busy dialog of a save and the save through a temporary file and backup.
//
//   TProjectFile file(doc);
//   doc.SetFileName(""); doc.Initialize();       // the caller starts fresh
//   if (!file.OpenFile(true)) { /* start fresh again */ }
//   file.SaveFile();                              // asks for a name when there is none

#include "document/ProjectFileSystem.h"

#include <optional>
#include <string>

class TdmDirt;

class TProjectFile {
public:
    explicit TProjectFile(TdmDirt& doc, IProjectFileSystem& fs = ProjectFileSystem());

    // Reads the file named by the document's FileName (with ShowDialog, the
    // one the user picks in the open dialog) into the document. True when
    // the file was read and accepted. A file that cannot be read is named to
    // the user with what is wrong; then, and whenever the result is false
    // after reading began, the document is started fresh, so a half-read
    // project is never left in it.
    bool OpenFile(bool ShowDialog);
    // The two halves of OpenFile without the dialog. ReadFileBytes reads
    // the file, the document untouched; a missing file whose backup or
    // complete temporary file is there is offered back first. When the file
    // cannot be read the user is told why and the answer is false.
    // OpenBytes reads those bytes into the document, which the caller has
    // started fresh, as OpenFile does.
    bool ReadFileBytes(const std::string& fileName, std::string& bytes);
    bool OpenBytes(std::string bytes);
    // The open dialog alone: the file the user picks, nothing when cancelled.
    // Nothing of the document changes.
    std::optional<std::string> chooseFile();

    // Writes the project to FileName, asking for a name first when there is
    // none. True when the file was written. A failed save leaves the previous
    // file as it was, tells the user why (through the busy dialog) and keeps
    // the document changed.
    // A file changed on disk since the project was read from it or saved to
    // it is not overwritten silently: the user chooses Overwrite, Save As or
    // Cancel (a program without a window answers Save As with no name, so
    // nothing is written).
    bool SaveFile();
    // Asks for a name, then saves under it. A name asked for here or by
    // SaveFile becomes FileName only when the project was written there.
    bool SaveFileAs();
    // The save dialog; true when a name was chosen (it becomes FileName).
    bool getFileName();

private:
    bool SaveUnderChosenName(const std::string& own);
    bool WriteToFileName();
    bool OfferRecovery(const std::string& fileName);
    // The writer run by the busy dialog; throws on failure.
    void WriteProjectFile();

    TdmDirt& fDoc;
    IProjectFileSystem& fFs;
    bool fWritten = false;
    bool fReplaced = false;
    std::string fKeptAside;
    std::string fReadStamp;
};
