#pragma once

// The phase save: chosen parts of a project written to another project file
// in the same format, for example the proposed surface of one construction
// phase as the existing surface of the next. The project itself, its file
// name and its change flags stay as they were.
//
//   TPhaseSave phase(doc);
//   phase.SavePartial();   // asks for the choices, then a file name

#include "document/ProjectFileSystem.h"
#include "document/ProjectFileWriter.h"
#include "platform/core/IUserInterface.h"

#include <string>

class TdmDirt;

class TPhaseSave {
public:
    explicit TPhaseSave(TdmDirt& doc, IProjectFileSystem& fs = ProjectFileSystem());

    // Runs the Save Phase dialog and the save dialog, then writes the phase
    // file under the busy dialog. True when the file was written; false when
    // either dialog was cancelled, Cancel was pressed or the save failed (the
    // user was told why). The document's FileName and change flags are kept.
    bool SavePartial();

    // Writes the phase file's lines for the choices into the writer; false
    // when a step was stopped. The previous file is not touched.
    static bool WritePartial(TProjectFileWriter& writer, const gv::SavePhaseChoice& choice,
                             const TProjectFileWriter::StepFn& step);

private:
    // The writer run by the busy dialog; throws on failure.
    void WritePartialFile(const std::string& path, const gv::SavePhaseChoice& choice);

    TdmDirt& fDoc;
    IProjectFileSystem& fFs;
    bool fWritten = false;
    bool fReplaced = false;
    std::string fKeptAside;
};
