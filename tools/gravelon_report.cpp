// gravelon-report FILE.ewd REPORT OUT
// gravelon-report FILE.ewd takeoff OUT [--layers LIST]
// gravelon-report FILE.ewd grid-data OUT
// gravelon-report --list
//
// Opens and calculates a project without a window, prepares the named
// report as the Reports menu does, and writes OUT as PDF, XLSX, CSV, HTML,
// RTF or text by its suffix (a picture report as PDF or HTML, the HTML
// holding its pictures). The report settings (CSV separator, export
// headers, unit symbols, decimals, report font) come from the program's
// settings file when there is one, else from their defaults; the plan
// cut/fill map draws the contours and elevations the settings file chose. A file that
// cannot be read, calculated or written gets one line on standard error
// and exit status 2.
//
// "grid-data" (also "Grid Data") exports the Grid Data page's squares as
// its Export button does, with the lines above and below them, in the
// format OUT's suffix names (xlsx, docx, rtf, html, xml, dbf, pdf, txt,
// csv, dif, slk, sql, ods, odt, sqlite).
//
// The take-off drawing prints what the "Print Takeoff" dialog ticks when
// it opens (the grid and the project boundaries); --layers names the
// layers to print instead, comma-separated, or "all".

#include "document/CalcRunner.h"

#include "platform/core/FailureText.h"
#include "platform/core/FileAccess.h"
#include "platform/core/IniFile.h"
#include "platform/report/CompositeReport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TableExport.h"
#include "platform/ui/SettingsLocation.h"
#include "reports/GridExportLines.h"
#include "reports/ReportCommands.h"
#include "reports/TakeoffReport.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int Fail(const std::string& file, std::string reason)
{
    for (char& c : reason)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    std::string text;
    for (const char c : reason)
        if (!(c == ' ' && !text.empty() && text.back() == ' '))
            text += c;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), text.c_str());
    return 2;
}

int Usage()
{
    std::fprintf(stderr, "usage: gravelon-report FILE.ewd REPORT OUT [--layers LIST] | gravelon-report --list\n");
    return 2;
}

// The ticked item of a decimals submenu ("0 Decimals Volume" ...).
int TickedDecimals(const gv::IniFile* ini, const char* kind, int count, int fallback)
{
    if (!ini)
        return fallback;
    for (int i = 0; i < count; ++i)
        if (ini->ReadBool("Main Form", std::to_string(i) + " Decimals " + kind, i == fallback))
            return i;
    return fallback;
}

class HeadlessReportHost : public IReportHost {
public:
    HeadlessReportHost(headless::Calculator& calc, QString out, const TTakeoffChoices& layers)
        : calc_(calc), out_(std::move(out)), layers_(layers)
    {
        const QString path = gv::settingsFilePath();
        std::shared_ptr<gv::IniFile> ini;
        if (QFileInfo::exists(path)) {
            try {
                ini = gv::IniFile::open(path.toStdString());
            } catch (const std::exception&) {
                ini.reset();
            }
        }
        options_ = ReportOptionsOf(ini.get());
        auto& h = calc_.host;
        h.NumberDecimals_V = TickedDecimals(ini.get(), "Volume", 3, 1);
        h.NumberDecimals_L = TickedDecimals(ini.get(), "Length", 5, 2);
        h.NumberDecimals_A = TickedDecimals(ini.get(), "Area", 3, 1);
        auto mask = [](int d) { return d > 0 ? "#,##0." + std::string(static_cast<std::size_t>(d), '0') : std::string("#,##0"); };
        calc_.doc.setDisplayFormat_V(mask(h.NumberDecimals_V));
        calc_.doc.setDisplayFormat_A(mask(h.NumberDecimals_A));
        calc_.doc.setDisplayFormat_L(mask(h.NumberDecimals_L));
        // The project's extent and grid, as the window works them out on
        // opening (the take-off drawing is fitted to them). A project
        // without them prints its take-off empty.
        try {
            calc_.LayOutGrid();
        } catch (const std::exception&) {
        }
    }

    TdmDirt_Base& Document() override { return calc_.doc; }
    gv::IDocumentHost& DocumentHost() override { return calc_.host; }
    gv::IUserInterface& UserInterface() override { return calc_.ui; }
    TReportOptions ReportOptions() const override { return options_; }
    const TEarthworkTotals& Totals() const override { return calc_.totals; }
    bool GridCalculated() const override { return calculated_; }
    bool FullyCalculated() const override
    {
        return calculated_ && (!calc_.doc.HaveBorings() || calc_.doc.BoringsCalculated());
    }
    bool Calculate() override
    {
        calc_.LayOutGrid();
        calc_.Calculate();
        calculated_ = true;
        return true;
    }
    bool Busy() const override { return busy_; }
    void SetBusy(bool b) override { busy_ = b; }
    void StoreUDFFields() override {}
    void ShowReport(gv::report::Report& report) override
    {
        gv::report::ExportFormat format{};
        gv::report::formatOfFileName(out_, format);
        Offered(report.exportFormats, format);
        const gv::report::PreparedReport prepared = report.prepare(format != gv::report::ExportFormat::Pdf);
        gv::report::exportReport(prepared, format, out_, report.csvSeparator);
    }
    void PrepareTakeoffReport(TfrmTakeoff_Rpt& form) override
    {
        TTakeoffDrawing d = form.Drawing();
        d.Choices = layers_;
        form.setDrawing(d);
        ShowReport(form.QuickRep1);
    }
    void ShowReports(const std::vector<gv::report::Report*>& reports, const std::string& title) override
    {
        gv::report::ExportFormat format{};
        gv::report::formatOfFileName(out_, format);
        if (!reports.empty())
            Offered(reports.front()->exportFormats, format);
        const gv::report::PreparedReport prepared = gv::report::prepareComposite(
            reports, QString::fromStdString(title), format != gv::report::ExportFormat::Pdf);
        gv::report::exportReport(prepared, format, out_, reports.empty() ? QChar(',') : reports.front()->csvSeparator);
    }

private:
    // A picture report has no rows to write as a table: the formats its
    // preview offers are the ones it is written in.
    static void Offered(const std::vector<gv::report::ExportFormat>& offered, gv::report::ExportFormat format)
    {
        if (std::find(offered.begin(), offered.end(), format) != offered.end())
            return;
        std::string names;
        for (const gv::report::ExportFormat f : offered) {
            const QString filter = gv::report::filterOf(f);
            names += (names.empty() ? "" : ", ") + filter.left(filter.indexOf(QLatin1Char('('))).trimmed().toStdString();
        }
        throw gv::report::ExportError("this report is written only as " + names);
    }

    headless::Calculator& calc_;
    QString out_;
    TTakeoffChoices layers_;
    TReportOptions options_;
    bool calculated_ = false;
    bool busy_ = false;
};

const char* const kGridData = "grid-data";
// The name the tool first knew it by.
const char* const kGridDataAlias = "Grid Data";

QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& l : lines)
        out << QString::fromStdString(l);
    return out;
}

// The squares of the calculated grid with the export's lines.
void ExportGridData(headless::Calculator& calc, const TReportOptions& options, gv::report::TableFormat format,
                    const QString& out)
{
    calc.LayOutGrid();
    calc.Calculate();
    gv::report::ExportTable table = gv::report::tableOf(calc.doc.tblSquare);
    table.title = QStringLiteral("Grid Data");
    const TGridExportInputs in = GridExportInputsOf(calc.doc, options.UseExponents);
    table.header = Lines(GridExportHeader(in));
    table.footer = Lines(GridExportFooter(in, calc.totals));
    gv::report::writeTable(table, format, out, {});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const TReportInfo& r : ReportList())
            if (r.Built)
                std::printf("%s\n", r.Name);
        std::printf("%s\n", kGridData);
        return 0;
    }
    if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--layers"))
        return Usage();
    const std::string file = argv[1], name = argv[2], out = argv[3];
    const bool gridData = name == kGridData || name == kGridDataAlias;
    // The name's own bytes, also where they are no UTF-8.
    const QString outName = gv::report::fileNameOfBytes(out);
    const std::optional<TReportId> id = ReportByName(name);
    if (!id && !gridData)
        return Fail(name, "no such report (gravelon-report --list names them)");
    TTakeoffChoices layers;
    if (argc == 6) {
        if (id != TReportId::Takeoff)
            return Fail(name, "only the takeoff report takes --layers");
        std::string unknown;
        if (!TakeoffChoicesOf(argv[5], layers, unknown))
            return Fail(argv[5], "no layer is named \"" + unknown + "\" (the layers: " + TakeoffLayerNames() + ", all)");
    }
    gv::report::ExportFormat format{};
    gv::report::TableFormat tableFormat{};
    if (gridData && !gv::report::tableFormatOfFileName(outName, tableFormat))
        return Fail(out, "the suffix names no format (xlsx, docx, rtf, html, xml, dbf, pdf, txt, csv, dif, slk, sql, ods, "
                         "odt, sqlite)");
    if (!gridData && !gv::report::formatOfFileName(outName, format))
        return Fail(out, "the suffix names no format (pdf, xlsx, csv, html, rtf, txt)");
    // Written over, the project would be lost.
    if (gv::sameFile(out, file))
        return Fail(out, "it is the project file being reported; the report needs a name of its own");
    // Past a file-size limit the write fails and says so, instead of the
    // signal ending the tool with a temporary file left behind.
    gv::ignoreFileSizeSignal();

    // Fonts and painting without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own notes (a missing runtime folder and the like) are not the
    // tool's one line of failure.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    int qargc = 1;
    QGuiApplication app(qargc, argv);

    headless::Calculator calc;
    try {
        calc.Open(file);
    } catch (const std::exception& e) {
        return Fail(file, gv::failureText(e));
    }
    HeadlessReportHost host(calc, outName, layers);
    TReportCommands commands(host);
    try {
        if (gridData)
            ExportGridData(calc, host.ReportOptions(), tableFormat, outName);
        else if (!commands.Run(*id))
            return Fail(name, "the report is not offered for this project");
    } catch (const headless::CalcError& e) {
        return Fail(file, gv::failureText(e));
    } catch (const gv::report::ExportError& e) {
        return Fail(out, e.what());
    } catch (const std::exception& e) {
        return Fail(file, gv::failureText(e));
    }
    return 0;
}
