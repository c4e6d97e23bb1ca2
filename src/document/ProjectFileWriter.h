#pragma once

// Writes the document in the project file's layout: the header lines, the
// regions, the two sections with their objects, soil types, borings,
// trenches, lengths and the balance list, and the checksum line. The full
// save uses WriteProject; a partial save picks the pieces it needs.

#include "document/ProjectFileLines.h"
#include "document/dm_Dirt_Base.h"

#include <functional>
#include <optional>
#include <string>

class TdmDirt;
namespace gv {
class Dataset;
class Field;
} // namespace gv

class TProjectFileWriter {
public:
    explicit TProjectFileWriter(TdmDirt& doc);
    // A check switched off for the save is set again: a save never ends a check.
    ~TProjectFileWriter();
    TProjectFileWriter(const TProjectFileWriter&) = delete;
    TProjectFileWriter& operator=(const TProjectFileWriter&) = delete;

    // Before each step: shows its status and answers false to stop the save.
    using StepFn = std::function<bool(const std::string& status)>;

    // A full save into Lines(); false when a step was stopped.
    bool WriteProject(const StepFn& step);

    // Puts the tables' normal record filters and detail links back, as a
    // save does before it writes; the check in force comes back when the
    // writer goes.
    void SwitchCheckingFiltersOff();

    // The pieces, in the file's words.
    void WriteHeader();
    void WriteSection(bool proposed); // "[Existing]" or "[Proposed]"
    // Regions with at least one point: of one type, or all for -1.
    void WriteRegions(int regionType = -1);
    // Objects of one section of the document, whichever section of the file
    // they go into.
    void WriteContours(bool takeProposed);
    void WritePoints(bool takeProposed);
    void WriteAreas(bool takeProposed);
    void WriteDesignLines(bool takeProposed);
    void WriteSoilTypes();
    void WriteBorings();
    void WriteTrenches();
    void WriteLengths();
    void WriteBalance();
    void WriteChecksum() { fOut.WriteChecksumLine(); }

    TProjectLineWriter& Lines() { return fOut; }

    // A field as the file writes it: "" for null, reals in general form,
    // booleans as the field's texts, texts on one line.
    static std::string FieldText(const gv::Field& f);
    // "Circle2", "Circle3", "Rectangle3" for shapes 1 to 3, else "Points".
    static std::string ShapeName(std::int32_t shape);

private:
    // Visits every record of a table in index order, with its filter off,
    // and puts the cursor and the filter back afterwards.
    static void Walk(gv::Dataset& t, const std::function<void()>& each);

    TdmDirt& fDoc;
    TProjectLineWriter fOut;
    std::optional<TdmDirt_Base::TCheckFilters> fPausedCheck;
};
