#pragma once

// The lines every grid-data export carries above and below the rows: the
// project's user-defined fields, scale and square size; then the stake
// note, the other user fields, the project area, the topsoil and subsoil
// quantities of the last calculation, the site balance and the file name.
// Label and value columns are separated by tabs.

#include "document/EarthworkTotals.h"
#include "reports/ReportCommands.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TdmDirt_Base;

struct TGridExportInputs {
    struct TUserField {
        std::string Caption;
        std::string Text;
        bool Visible = false;
    };
    std::array<TUserField, 8> Fields; // user-defined fields 1 to 8
    TCutFillSite Site;                // scale, square size, area, factor texts, decimals
    bool AfterStrip = false;          // stakes after the topsoil strip
    bool UseExponents = false;
    bool BoringLogs = false;          // the project header's switch
    std::string FileName;
};

// What the lines need, from the document (its user fields as stored); the
// stake note follows the stakes the document's host calculates.
TGridExportInputs GridExportInputsOf(TdmDirt_Base& doc, bool useExponents);

std::vector<std::string> GridExportHeader(const TGridExportInputs& in);
std::vector<std::string> GridExportFooter(const TGridExportInputs& in, const TEarthworkTotals& totals);
