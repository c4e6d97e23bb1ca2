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

PrinterPage currentPrinterPage()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return PrinterPage{};
    QPrinter printer(info, QPrinter::HighResolution);
    return printerPageOf(printer);
}

void fitPageToPrinter(PageSettings& page, const PrinterPage& printer)
{
    page.paper = printer.paper == QPageSize::Custom ? QPageSize::Letter : printer.paper;
    page.landscape = printer.landscape;
    const double hppmm = printer.dpiX / 25.4;
    const double vppmm = printer.dpiY / 25.4;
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
    const double v = printer.offsetY / vppmm;
    const double h = printer.offsetX / hppmm;
    page.topMargin = std::max(page.topMargin, v);
    page.bottomMargin = std::max(page.bottomMargin, v);
    page.leftMargin = std::max(page.leftMargin, h);
    page.rightMargin = std::max(page.rightMargin, h);
}

} // namespace gv::report
