// The Grid Data page's Export: the table shown in the page's grid, with the
// project's user fields, scale and square size above the rows and the
// summary of the last calculation below them.

#include "frmEarth_Base.h"

#include "GridDataPage.h"

#include "reports/GridExportLines.h"
#include "reports/QExport4Dialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

namespace {

QStringList toLines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& l : lines)
        out << QString::fromStdString(l);
    return out;
}

} // namespace

void TfrmEarthBase::ConnectGridExport()
{
    connect(fGridData->sbExport(), &QToolButton::clicked, this, [this] { RunGuarded([this] { ExportGridData(); }); });
}

QStringList TfrmEarthBase::GridExportHeaderLines()
{
    StoreUDFFields();
    return toLines(GridExportHeader(
        GridExportInputsOf(*dmDirt, fMenus.mnuOptDimensionsUseExponents->isChecked())));
}

QStringList TfrmEarthBase::GridExportFooterLines()
{
    StoreUDFFields();
    return toLines(GridExportFooter(
        GridExportInputsOf(*dmDirt, fMenus.mnuOptDimensionsUseExponents->isChecked()), fTotals));
}

void TfrmEarthBase::ExportGridData()
{
    QExport4Dialog dlg(this);
    dlg.setFont(font());
    dlg.OnGetTable = [this] {
        // The dataset of the page's navigator: squares with Cut/Fill, nodes with Stake.
        gv::Dataset& table = fGridData->cutFill() ? *dmDirt->dsSquare.dataSet() : *dmDirt->dsGrid.dataSet();
        gv::report::ExportTable t = gv::report::tableOf(table);
        t.title = QStringLiteral("Grid Data");
        return t;
    };
    dlg.OnGetHeader = [this](QStringList& lines) { lines = GridExportHeaderLines(); };
    dlg.OnGetFooter = [this](QStringList& lines) { lines = GridExportFooterLines(); };
    // Beside the project, named after it; a project never saved exports
    // where the file dialogs start.
    const QFileInfo project(QString::fromStdString(dmDirt->FileName()));
    if (!dmDirt->FileName().empty())
        dlg.SetFileName(project.absoluteDir().filePath(project.completeBaseName()));
    else if (!ProjectFolder().isEmpty())
        dlg.SetFileName(QDir(ProjectFolder()).filePath(QStringLiteral("Grid Data")));
    dlg.exec();
}
