#include "document/PhaseSave.h"

#include "document/BusySave.h"
#include "document/ProjectFile.h"
#include "document/ProjectFileLines.h"
#include "document/dm_Dirt.h"
#include "platform/core/FileAccess.h"
#include "platform/core/ScopeGuard.h"

#include <functional>
#include <optional>
#include <string>

namespace {

// The four object kinds of one section, as the dialog ticks them.
struct KindChoice {
    bool contours;
    bool points;
    bool areas;
    bool designLines;
};

// The name first offered for a phase file: the project's own, marked.
std::string PhaseFileNameFor(const std::string& project)
{
    if (project.empty())
        return {};
    const std::string name = ExtractFileName(project);
    const std::size_t dot = name.rfind('.');
    return ChangeFileExt(project, "-phase" + (dot == std::string::npos ? std::string(".ewd") : name.substr(dot)));
}

} // namespace

TPhaseSave::TPhaseSave(TdmDirt& doc, IProjectFileSystem& fs) : fDoc(doc), fFs(fs) {}

bool TPhaseSave::WritePartial(TProjectFileWriter& w, const gv::SavePhaseChoice& c,
                              const TProjectFileWriter::StepFn& step)
{
    w.SwitchCheckingFiltersOff();
    auto run = [&](const char* status, const std::function<void()>& write) {
        if (!step(status))
            return false;
        write();
        return true;
    };
    // The objects of one section of the project, under the statuses given,
    // into whichever section of the file was written last.
    auto kinds = [&](bool takeProposed, const KindChoice& k, const char* const (&status)[4]) {
        return run(status[0], [&] { if (k.contours) w.WriteContours(takeProposed); }) &&
               run(status[1], [&] { if (k.points) w.WritePoints(takeProposed); }) &&
               run(status[2], [&] { if (k.areas) w.WriteAreas(takeProposed); }) &&
               run(status[3], [&] { if (k.designLines) w.WriteDesignLines(takeProposed); });
    };
    auto boringLogs = [&] {
        return run("Writing BoringLogs.", [&] {
            if (!c.SaveBoringLogs)
                return;
            w.WriteSoilTypes();
            w.WriteBorings();
        });
    };
    const KindChoice existing{c.SaveExistingContourLines, c.SaveExistingPoints, c.SaveExistingAreas,
                              c.SaveExistingDesignLines};
    const KindChoice proposed{c.SaveProposedContourLines, c.SaveProposedPoints, c.SaveProposedAreas,
                              c.SaveProposedDesignLines};
    static constexpr const char* kPlain[4] = {"Writing Contours", "Writing Points", "Writing Areas",
                                              "Writing Design Lines"};
    static constexpr const char* kExisting[4] = {"Writing Existing Contours", "Writing Existing Points",
                                                 "Writing Existing Areas", "Writing Existing Design Lines"};
    static constexpr const char* kProposed[4] = {"Writing Proposed Contours", "Writing Proposed Points",
                                                 "Writing Proposed Areas", "Writing Proposed Design Lines"};

    bool done = run("Writing Header", [&] { w.WriteHeader(); }) && run("Writing Drawing Information", [] {}) &&
                run("Writing Boundaries", [&] { w.WriteRegions(rt_IncludeExclude); }) &&
                run("Writing Topsoil Strip", [&] { if (c.SaveTopsoilStrip) w.WriteRegions(rt_TopsoilStrip); }) &&
                run("Writing Topsoil Respread", [&] { if (c.SaveTopsoilRespread) w.WriteRegions(rt_TopsoilSpread); });
    if (!done)
        return false;

    // One section turned into the other. Boring logs, when ticked, go along
    // into the one section there is.
    if (c.SaveProposedAsExisting || c.SaveExistingAsProposed) {
        const bool toExisting = c.SaveProposedAsExisting;
        w.WriteSection(!toExisting);
        done = kinds(toExisting, toExisting ? proposed : existing, kPlain) && (!c.SaveBoringLogs || boringLogs());
    } else {
        w.WriteSection(false);
        done = kinds(false, existing, kExisting) && boringLogs();
        if (done) {
            w.WriteSection(true);
            done = kinds(true, proposed, kProposed);
        }
    }
    // Trenches have no section of their own: they follow whichever came last.
    done = done && run("Writing Trenches.", [&] { if (c.SaveTrenches) w.WriteTrenches(); });
    if (done)
        w.WriteChecksum();
    return done;
}

bool TPhaseSave::SavePartial()
{
    gv::IUserInterface& ui = fDoc.UI();
    const std::string projectFile = fDoc.FileName();
    gv::ScopeGuard restore([&] {
        fDoc.SetFileName(projectFile);
        ui.setCursor(gv::Cursor::Default);
    });

    const std::optional<gv::SavePhaseChoice> choice =
        ui.chooseSavePhase(fDoc.Host().iniFileName(), fDoc.Host().windowFont());
    if (!choice)
        return false;
    TProjectFile project(fDoc, fFs);
    // A phase file written over the open project would replace the whole
    // project with a part of it, while the window still shows the project.
    std::string path;
    for (;;) {
        fDoc.dlgSave.fileName = PhaseFileNameFor(projectFile);
        if (!project.getFileName())
            return false;
        path = fDoc.FileName();
        fDoc.SetFileName(projectFile);
        if (projectFile.empty() || (path != projectFile && !gv::sameFile(path, projectFile)))
            break;
        gv::showMessage(ui, gv::MsgIcon::Warning, "Save Phase",
                        "A phase file cannot replace the open project, " + ExtractFileName(projectFile) +
                            ". Please choose another name for the phase file.");
    }
    // The project keeps its own name while the phase file is written, so
    // that nothing running meanwhile takes the phase file for the project's.

    gv::IBusyDialog& busy = fDoc.BusyDialog();
    busy.setCaption("Saving Data to " + ExtractFileName(path));
    busy.setStatusMessage("");
    busy.setProgressVisible(false);
    // Every step looks for Cancel, and stopping leaves every file as it was.
    busy.setCancelVisible(true);
    fWritten = false;
    fReplaced = false;
    fKeptAside.clear();
    busy.execute([&] { WritePartialFile(path, *choice); });
    if (!fKeptAside.empty())
        gv::showMessage(ui, gv::MsgIcon::Information, "Save Phase", KeptAsideMessage(SaveTemporaryName(path), fKeptAside));
    if (fWritten && fReplaced)
        gv::showMessage(ui, gv::MsgIcon::Warning, "Save Phase",
                        "Some characters of this project cannot be stored in a project file and were saved as "
                        "\"?\".");
    return fWritten;
}

void TPhaseSave::WritePartialFile(const std::string& path, const gv::SavePhaseChoice& choice)
{
    TProjectFileWriter writer(fDoc);
    fWritten = SaveUnderBusyDialog(
        fDoc.BusyDialog(), fFs, writer,
        [&](const TProjectFileWriter::StepFn& step) { return WritePartial(writer, choice, step); }, path,
        kPhaseBackupExt, "Unable to create output file.\n", fReplaced, &fKeptAside);
}
