/*
 * Measures a printer's sheet and fits a report's page to it. The chosen printer is kept as a copy
 * of its settings in one static record: setCurrentPrinter fills it and useCurrentPrinter writes it
 * into another QPrinter. currentPrinterPage applies that record to a temporary printer, or takes
 * the system default, and has printerPageOf measure it; fitPageToPrinter turns the measured pixels
 * into millimetres.
 */
#include "PrinterPage.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace gv::report {

PrinterPage printerPageOf(const QPrinter& printer)
{
    PrinterPage p;
    const QPageLayout layout = printer.pageLayout();
    p.paper = layout.pageSize().id();
    p.landscape = layout.orientation() == QPageLayout::Landscape;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    p.physicalWidth = paper.width();
    p.physicalHeight = paper.height();
    p.dpiX = printer.logicalDpiX();
    p.dpiY = printer.logicalDpiY();
    p.offsetX = printable.left() - paper.left();
    p.offsetY = printable.top() - paper.top();
    return p;
}

namespace {

// The settings are copied out one by one because a QPrinter cannot be copied.
struct ChosenPrinter {
    bool chosen = false;
    QString name;
    QPageLayout layout;
    int copies = 1;
    QPrinter::ColorMode color = QPrinter::Color;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QString outputFile;
};

ChosenPrinter& chosenPrinter()
{
    static ChosenPrinter c;
    return c;
}

} // namespace

void setCurrentPrinter(const QPrinter& printer)
{
    ChosenPrinter& c = chosenPrinter();
    c.chosen = true;
    c.name = printer.printerName();
    c.layout = printer.pageLayout();
    c.copies = printer.copyCount();
    c.color = printer.colorMode();
    c.duplex = printer.duplex();
    c.format = printer.outputFormat();
    c.outputFile = printer.outputFileName();
}

void useCurrentPrinter(QPrinter& printer)
{
    const ChosenPrinter& c = chosenPrinter();
    if (!c.chosen)
        return;
    // The destination is set before the layout, copies, colour and duplex are applied to it. An
    // empty name is not passed on, as QPrinter answers one by switching to PDF output.
    if (c.format == QPrinter::PdfFormat) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(c.outputFile);
    } else if (!c.name.isEmpty()) {
        printer.setPrinterName(c.name);
    }
    printer.setPageLayout(c.layout);
    printer.setCopyCount(c.copies);
    printer.setColorMode(c.color);
    printer.setDuplex(c.duplex);
}

PrinterPage currentPrinterPage()
{
    if (chosenPrinter().chosen) {
        QPrinter printer(QPrinter::HighResolution);
        useCurrentPrinter(printer);
        return printerPageOf(printer);
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PrinterPage{};
    QPrinter printer(info, QPrinter::HighResolution);
    return printerPageOf(printer);
}

void fitPageToPrinter(PageSettings& page, const PrinterPage& printer)
{
    // A custom size is recorded as Letter, though length and width below still come from the
    // measured sheet.
    page.paper = printer.paper == QPageSize::Custom ? QPageSize::Letter : printer.paper;
    page.landscape = printer.landscape;
    const double hppmm = printer.dpiX / 25.4;
    const double vppmm = printer.dpiY / 25.4;
    // Without a usable resolution the page keeps its length, width and margins.
    if (hppmm <= 0 || vppmm <= 0)
        return;
    // The length runs down the sheet, the width across it.
    page.length = printer.physicalHeight / vppmm;
    page.width = printer.physicalWidth / hppmm;
    if (std::max(page.length, page.width) > 431.8) {
        page.topMargin = 25.4;
        page.bottomMargin = 31.8;
        page.leftMargin = page.topMargin;
        page.rightMargin = page.bottomMargin;
    }
    // At 300 dpi a millimetre is 11.81 pixels, so an offset of 150 pixels is 12.7 mm and replaces
    // a 10 mm margin, while 75 pixels (6.35 mm) leaves it alone. The top and left offsets also
    // serve for bottom and right.
    const double v = printer.offsetY / vppmm;
    const double h = printer.offsetX / hppmm;
    page.topMargin = std::max(page.topMargin, v);
    page.bottomMargin = std::max(page.bottomMargin, v);
    page.leftMargin = std::max(page.leftMargin, h);
    page.rightMargin = std::max(page.rightMargin, h);
}

} // namespace gv::report
