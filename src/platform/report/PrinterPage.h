#pragma once

// What a report reads of the current printer to fit its page to it, and
// the fitting itself. Without a printer the page is Letter portrait.

#include "Report.h"

#include <QPageSize>

class QPrinter;

namespace gv::report {

struct PrinterPage {
    QPageSize::PageSizeId paper = QPageSize::Letter;
    bool landscape = false;
    // The whole sheet and the unprintable offsets, in device pixels, as the
    // sheet lies in the printer's orientation.
    double physicalWidth = 2550;  // across
    double physicalHeight = 3300; // down
    double dpiX = 300;
    double dpiY = 300;
    double offsetX = 0;
    double offsetY = 0;
};

// The current printer's page: the printer chosen by File > Print Setup,
// else the system's default printer; Letter portrait at 300 dpi with no
// offsets when there is none.
PrinterPage currentPrinterPage();
// File > Print Setup's choice (printer, paper, orientation, copies, colour,
// duplex, file output), kept for the rest of the run.
void setCurrentPrinter(const QPrinter& printer);
// The chosen printer and its settings into a printer about to print;
// nothing before a choice was made.
void useCurrentPrinter(QPrinter& printer);
PrinterPage printerPageOf(const QPrinter& printer);

// Paper, orientation, length and width from the printer; on paper longer
// than 17 inches either way, margins of 25.4 mm (top, left) and 31.8 mm
// (bottom, right); every margin at least the printer's unprintable offset.
void fitPageToPrinter(PageSettings& page, const PrinterPage& printer);

} // namespace gv::report
