#include "document/ProjectFile.h"

#include "document/BusySave.h"
#include "document/ProjectFileLines.h"
#include "document/ProjectFileReader.h"
#include "document/ProjectFileWriter.h"
#include "document/dm_Dirt.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/ScopeGuard.h"

#include <cctype>
#include <vector>

namespace {

std::string Capitalized(std::string s)
{
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

void ShowCannotRead(gv::IUserInterface& ui, const std::string& fileName, const std::string& why)
{
    gv::showMessage(ui, gv::MsgIcon::Error, "Open Project",
                    "The project file " + fileName + " cannot be read.\n\n" + Capitalized(why) + ".");
}

} // namespace

TProjectFile::TProjectFile(TdmDirt& doc, IProjectFileSystem& fs) : fDoc(doc), fFs(fs) {}

bool TProjectFile::OpenFile(bool ShowDialog)
{
    gv::IUserInterface& ui = fDoc.UI();
    if (ShowDialog) {
        const std::optional<std::string> chosen = chooseFile();
        if (!chosen)
            return false;
        fDoc.SetFileName(*chosen);
        fDoc.setProjectDir(ExtractFileDir(*chosen));
    }
    gv::CursorGuard busy(ui, gv::Cursor::Busy);
    const std::string fileName = fDoc.FileName();

    std::string bytes;
    const std::string why = fFs.readFile(fileName, bytes);
    if (!why.empty()) {
        ShowCannotRead(ui, fileName, why);
        return false;
    }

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
        }
        if (!accepted)
            fDoc.Initialize();
    }
    if (!failure.empty())
        ShowCannotRead(ui, fileName, failure);
    if (!accepted)
        return false;

    fDoc.OnStatusMessageEvent.raise("Read file complete. Processing data.", &fDoc);
    const std::string folder = ExtractFileDir(fileName);
    fDoc.dlgSave.initialDir = folder;
    fDoc.dlgSave.fileName = ExtractFileName(fileName);
    fDoc.dlgOpen.initialDir = folder;
    fDoc.CalcArray()->setMetric_Units(fDoc.HeaderInfo()->Metric_Units);
    // The strata take depths or bottoms as the project says, also before its first boring.
    const THeaderInfo& h = *fDoc.HeaderInfo();
    fDoc.setBoringProperties(h.BoringEnterDepths, h.BoringSurfaceElevationType, h.TopsoilStrip);
    fDoc.OnOpenFile.raise(&fDoc);
    // The next calculation builds the surface of this project afresh.
    fDoc.CalcArray()->DeAllocate();
    fDoc.OnStatusMessageEvent.raise("", &fDoc);
    fDoc.ResetChanged();
    return true;
}

std::optional<std::string> TProjectFile::chooseFile()
{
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
    ui.setCursor(gv::Cursor::Busy);
    if (!chosen)
        return false;
    fDoc.SetFileName(*chosen);
    return true;
}

bool TProjectFile::SaveFileAs()
{
    const std::string own = fDoc.FileName();
    return getFileName() && SaveUnderChosenName(own);
}

bool TProjectFile::SaveFile()
{
    if (!fDoc.FileName().empty())
        return WriteToFileName();
    return getFileName() && SaveUnderChosenName({});
}

bool TProjectFile::SaveUnderChosenName(const std::string& own)
{
    // The chosen name is the project's only once the project is written there:
    // else Save, autosave and the recent projects would take a file never written.
    if (WriteToFileName())
        return true;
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
    fWritten = false;
    fReplaced = false;
    busy.execute([this] { WriteProjectFile(); });
    if (fWritten && fReplaced)
        gv::showMessage(fDoc.UI(), gv::MsgIcon::Warning, "Save Project",
                        "Some characters of this project cannot be stored in a project file and were saved as "
                        "\"?\".");
    return fWritten;
}

void TProjectFile::WriteProjectFile()
{
    TProjectFileWriter writer(fDoc);
    fWritten = SaveUnderBusyDialog(
        fDoc.BusyDialog(), fFs, writer, [&writer](const auto& step) { return writer.WriteProject(step); },
        fDoc.FileName(), kBackupExt, "Unable to create output file - ", fReplaced);
    if (fWritten)
        fDoc.ResetChanged();
}
