#pragma once

// Where the program keeps its settings file, and how trouble with it is
// reported: once, after which the program goes on with defaults.

#include <QString>

#include <string>

namespace gv {

// The user's documents folder + "Hollenbrak/Gravelon/Gravelon.ini".
QString settingsFilePath();

struct SettingsFile {
    QString path;    // always set: the savers use it even when it failed
    bool ok = false; // the file exists and could be written
    QString problem; // why not, when !ok
};

// Makes sure the settings file exists: when missing, creates its folder and
// copies "Gravelon.ini" from programDir byte for byte, or else creates an
// empty file. A failure is reported once (reportSettingsProblem) and never
// ends the program. The file stays open for the whole run, so settings
// changed while it cannot be written last until the program closes.
SettingsFile prepareSettingsFile(const QString& programDir);
SettingsFile prepareSettingsFile(); // programDir = the program's folder

// Tells the user, the first time only, that the settings cannot be saved.
void reportSettingsProblem(const std::string& detail);
// For tests: whether a problem was reported, and forgetting it.
bool settingsProblemReported();
void resetSettingsProblemReport();

} // namespace gv
