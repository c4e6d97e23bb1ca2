#pragma once

// The steps a save runs inside the busy dialog: the lines are made step by
// step, each step showing its status and stopping at Cancel, then the file
// is replaced through its temporary file and backup. Shared by the project
// save and the phase save.

#include "document/ProjectFileWriter.h"

#include <functional>
#include <string>
#include <string_view>

class IProjectFileSystem;
namespace gv {
class IBusyDialog;
}

// `build` fills the writer's lines through the step it is given and answers
// false when a step was stopped. True when the file was written; false when
// Cancel was pressed, and then nothing reached the disk. A failing file
// operation throws EProjectFileSaveError. `replaced` tells whether some
// character had no form in the file and was written as "?". The busy dialog
// is closed on every way out.
bool SaveUnderBusyDialog(gv::IBusyDialog& busy, IProjectFileSystem& fs, TProjectFileWriter& writer,
                         const std::function<bool(const TProjectFileWriter::StepFn&)>& build,
                         const std::string& path, std::string_view backupExt, std::string_view outputFailure,
                         bool& replaced, std::string* keptAside = nullptr);

// What the user is told when something stood at the temporary file's name
// and was moved aside to `keptAs`.
std::string KeptAsideMessage(const std::string& temp, const std::string& keptAs);
