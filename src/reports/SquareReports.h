#pragma once

// What the reports over the grid's squares share: scale and square size in
// the page header, the project band (area, hectares or acres, resolution)
// under the summary, values handed over as text, unit labels filled before
// printing, and the square's height and width in the length unit.

#include "ReportForms.h"

#include <string>
#include <utility>
#include <vector>

inline QString QText(const std::string& s) { return QString::fromStdString(s); }

// "Corner dimension is calculated after topsoil strip." and its kin.
QString DimensionNote(const char* what, bool beforeStrip);

// Millimetres per printed line.
inline constexpr double kReportLine = 4.5;

// A caption that is a number is exported as that number, with as many
// decimals as it shows.
void SetNumberText(gv::report::Control& c, const std::string& text);

class TfrmSquares_Rpt : public TfrmBase_Rpt {
public:
    // projectLines: lines of the project band (0: no project band).
    explicit TfrmSquares_Rpt(int projectLines);

    void setScale(const std::string& v);
    void setGridSize(double v);
    std::string Resolution() const;
    void setResolution(const std::string& v);
    void setProjectArea1(const std::string& v) { SetValue("ProjectArea1", v); }
    void setProjectArea2(const std::string& v) { SetValue("ProjectArea2", v); }

    gv::report::Band* ProjectBand = nullptr;

protected:
    void BeforePrint() override;

    gv::report::Control* AddLabel(gv::report::Band& b, const char* text, double x, double line, double width = 34);
    gv::report::Control* AddValue(gv::report::Band& b, const std::string& name, double x, double line,
                                  double width = 26);
    // A value followed by the volume unit ("L" + the unit when loose).
    void AddVolume(gv::report::Band& b, const std::string& name, double x, double line, bool loose);
    gv::report::Control* AddHeading(gv::report::Band& b, const char* text);
    gv::report::Control* Value(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& text);
    // The square's Height and Width: whole millimetres of the stored metres
    // in a millimetre project, else NumDecLen decimals.
    void PrintDimensions(gv::report::Control* height, gv::report::Control* width);

    gv::report::Control* lblScale = nullptr;
    gv::report::Control* lblGridSize = nullptr;
    gv::report::Control* lblResolution = nullptr;
    gv::report::Control* lblAreaUnits = nullptr;
    gv::report::Control* lblArea2Units = nullptr;
    std::vector<gv::report::Control*> volumeUnitLabels_;
    std::vector<gv::report::Control*> looseUnitLabels_;
    std::vector<std::pair<std::string, gv::report::Control*>> values_;
};
