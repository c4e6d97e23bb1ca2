#pragma once

// The program's Open and Save file dialogs: every dialog that asks for a
// file name shows the detail list's Size, Type and Date whole.

#include <QString>

#include <optional>

class QWidget;

namespace gv {

struct FileChoice {
    QString title;
    QString directory;
    QString fileName;      // preset name, may include a folder
    QString filters;       // in the toolkit's form: "Text (*.txt);;All (*)"
    QString defaultSuffix; // without the dot
};

struct ChosenFile {
    QString fileName;
    QString filter; // the filter chosen in the dialog
};

// The file the user chose, nullopt when cancelled. A save dialog asks
// before it overwrites; an open dialog takes existing files only.
std::optional<ChosenFile> chooseFile(QWidget* parent, const FileChoice& choice, bool save);

} // namespace gv
