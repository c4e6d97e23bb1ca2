#pragma once

// A printer of 100 dpi without unprintable margins: Letter, portrait or
// landscape, so report layouts do not depend on the machine's printer.

#include "platform/report/PrinterPage.h"

inline gv::report::PrinterPage TestPrinter(bool landscape)
{
    gv::report::PrinterPage printer;
    printer.dpiX = printer.dpiY = 100;
    printer.physicalWidth = landscape ? 1100 : 850;
    printer.physicalHeight = landscape ? 850 : 1100;
    printer.landscape = landscape;
    return printer;
}
