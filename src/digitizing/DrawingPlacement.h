#pragma once

// The commands that take a drawing's place from the puck: Pos. Drawing,
// Align Dwg. and the digitized scale. Each shows its puck dialog with the
// window's settings and writes the result into the project header; the
// window then updates its displays and marks the document changed when a
// command answers true.

#include "digitizing/dlgDigBase.h"
#include "document/HeaderInfo.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class TQMVButtonHandler;

struct TPuckDialogSettings {
    QWidget* parent = nullptr;
    std::optional<QFont> font;
    QString iniFile;
    int helpContext = 0;
    TQMVTabletInterface* tablet = nullptr;
    TQMVButtonHandler* buttons = nullptr;
};

class TDrawingPlacement {
public:
    TDrawingPlacement(THeaderInfo& header, THeaderInfo_GV& info) : fHeader(header), fInfo(info) {}

    // Registers the drawing by its border corners. An aligned drawing asks
    // first. Cancel changes nothing, the alignment of other sheets included.
    bool PositionDrawing(const TPuckDialogSettings& settings);
    // The last positioning was the drawing's first: its origin and extent
    // were fixed, and the plan view takes them from the header.
    bool FirstPositioned() const { return fFirstPositioned; }
    // Aligns the sheet on the tablet by the two common points.
    bool AlignDrawing(const TPuckDialogSettings& settings);
    // The scale from two points a known distance apart, starting in units:
    // the modal result, and on OK the units, the scale's name and factor.
    int DigitizeScale(const TPuckDialogSettings& settings, int& units, QString& scale, double& factor);

    // Shows a puck dialog modally and answers its result; tests put one in
    // place that feeds points.
    std::function<int(Tdlg_Digitizer_Base&)> RunDialog = [](Tdlg_Digitizer_Base& d) { return d.exec(); };

private:
    void Prepare(Tdlg_Digitizer_Base& dialog, const TPuckDialogSettings& settings, const char* section) const;

    THeaderInfo& fHeader;
    THeaderInfo_GV& fInfo;
    bool fFirstPositioned = false;
};
