/*
 * Lays out the report forms from small in-memory datasets and compares the printed text with
 * values worked out by hand. Most tests fill a dataset or a site record, set the form's units and
 * decimals, call prepare() on its report and search the flat list of strings that texts()
 * extracts. Tests of the report commands go through FakeReportHost instead, which stands in for
 * the application and keeps the texts of the last report shown. Since a printed value is found by
 * its distance from its label, the order in which a form lays out its items is part of what is
 * checked.
 */
#include "reports/CutFillReports.h"
#include "reports/ReportCommands.h"
#include "reports/SoilTypeReports.h"
#include "reports/SubsoilStakeReports.h"
#include "reports/TrenchDefinitionReport.h"
#include "reports/TrenchReports.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"
#include "platform/report/ReportOutput.h"

#include "FakeProject.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Flattens the pages into one list, in page order and then item order, leaving out images and
// other primitives. Tests rely on that order: a label at index i usually has its value at i + 1
// and its unit at i + 2, so moving an item in a form's layout can break them even when the same
// words are printed.
QStringList texts(const gv::report::PreparedReport& p)
{
    QStringList out;
    for (const auto& page : p.pages)
        for (const auto& item : page.items)
            if (item.kind == gv::report::Primitive::Kind::Text)
                out << item.text;
    return out;
}

// Squares with the fields the square report prints.
void fillSquares(gv::Dataset& ds, double subCut = 1.5, double subFill = 1.5)
{
    ds.addStringField("Location", 10);
    ds.addStringField("Stake_NW", 20);
    // The volume fields start with a one-decimal mask. Giving one of them a different mask just
    // below lets a test tell from the number of decimals which field's mask a printed total has
    // taken.
    for (const char* name : {"Vol_Cut", "Vol_Fill", "Topsoil_Strip", "Topsoil_Respread", "Vol_Cut_2", "Vol_Fill_2"})
        ds.addFloatField(name).setDisplayFormat("#0.0");
    ds.fieldByName("Vol_Cut_2").setDisplayFormat("#0.000");
    // Height and Width get no display mask here. Their expected texts differ with the form's
    // length unit: 2500 for millimetres, 2.50 for feet.
    ds.addFloatField("Height");
    ds.addFloatField("Width");
    ds.open();
    for (int i = 0; i < 2; ++i) {
        ds.append();
        ds.fieldByName("Location").setAsString(i == 0 ? "A1" : "B1");
        ds.fieldByName("Stake_NW").setAsString("0.50");
        // With the default arguments each volume is 1.5 in both squares, so each column adds up to
        // 3. The two subsoil fields are written here too, then overwritten with the caller's
        // values.
        for (const char* name : {"Vol_Cut", "Vol_Fill", "Topsoil_Strip", "Topsoil_Respread", "Vol_Cut_2", "Vol_Fill_2"})
            ds.fieldByName(name).setAsFloat(1.5);
        ds.fieldByName("Vol_Cut_2").setAsFloat(subCut);
        ds.fieldByName("Vol_Fill_2").setAsFloat(subFill);
        // The same stored pair serves both unit tests: 2.5 and 0.012 print as 2500 and 12 in
        // millimetres, and as 2.50 and 0.01 where two decimals round them.
        ds.fieldByName("Height").setAsFloat(2.5);
        ds.fieldByName("Width").setAsFloat(0.012);
        ds.post();
    }
}

// A filled-in site that tests adjust before passing it to SetCutFillValues. The swell and waste
// factors are text, not numbers, and the project area is above zero, which a site balance needs.
TCutFillSite englishSite()
{
    TCutFillSite s;
    s.Units = 3;
    s.Scale = "1\" = 100'";
    s.GridSize = 20;
    s.Res = 4;
    s.ProjectArea = 43560;
    s.TopsoilWasteFactor = s.TopsoilSiteSwell = s.TopsoilImportSwell = "1.1";
    s.SubsoilSiteSwell = "1.25";
    s.SubsoilImportSwell = "0.9";
    s.DecimalsL = 2;
    s.DecimalsA = 1;
    s.DecimalsV = 1;
    return s;
}

// A report host without windows. Public members set in advance decide how calculating, showing and
// choosing an area filter turn out, and the counters record what the commands asked for. The
// document, its host and the user interface all belong to the project member, so the references
// handed out last as long as this object.
class FakeReportHost : public IReportHost {
public:
    Project project;
    TEarthworkTotals totals;
    TReportOptions options;
    // Starts as false, so a command that needs the grid has to go through Calculate() first; tests
    // that aren't about calculating set it to true.
    bool calculated = false;
    bool calculateWorks = true;
    bool failShowing = false;
    int shown = 0;
    std::function<void()> duringCalculate;
    // The areas a user would pick: 0 for existing, 1 for proposed, 2 for both. An empty value
    // stands for cancelling the choice.
    std::optional<int> areaChoice = 1;
    int asked = 0;
    QStringList printed; // texts of the last report shown

    TdmDirt_Base& Document() override { return project.doc; }
    gv::IDocumentHost& DocumentHost() override { return project.host; }
    gv::IUserInterface& UserInterface() override { return project.ui; }
    TReportOptions ReportOptions() const override { return options; }
    const TEarthworkTotals& Totals() const override { return totals; }
    bool GridCalculated() const override { return calculated; }
    bool Calculate() override
    {
        // The hook runs before the outcome is stored, so its side effects happen even when the
        // calculation is set to fail. It is tested first because calling an empty std::function
        // throws.
        if (duringCalculate)
            duringCalculate();
        // A failed calculation also clears the flag, so the next command finds the grid not
        // calculated and has to calculate again.
        calculated = calculateWorks;
        return calculateWorks;
    }
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void StoreUDFFields() override {}
    void ShowReport(gv::report::Report& report) override
    {
        // Throws before anything is recorded: a report that fails to show leaves the counter and
        // the previous texts as they were.
        if (failShowing)
            throw std::runtime_error("no paper");
        ++shown;
        // The texts are copied out while the report still exists, so a test can look at them after
        // the command has returned.
        printed = texts(report.prepare());
    }
    std::optional<int> ChooseAreaFilter() override
    {
        // Counted before answering, so a cancelled choice counts as asked too.
        ++asked;
        return areaChoice;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one it is named after. The class has no data members, so no test depends on what another
// has left behind.
class tst_ReportForms : public QObject {
    Q_OBJECT
private slots:
    void unitTexts_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metricUnits");
        QTest::addColumn<bool>("exponents");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("volume");
        // Units 1 and 3 both give feet here, and 2 gives metric. The English texts change with the
        // exponent option, from SF and CY to ft² and y³, while the metric rows expect exponents
        // with the option on or off.
        QTest::newRow("english") << 3 << 1 << false << "ft" << "SF" << "CY";
        QTest::newRow("english exponents") << 1 << 1 << true << "ft" << "ft²" << "y³";
        QTest::newRow("metres") << 2 << 1 << false << "m" << "m²" << "m³";
        // Metric_Units 0 changes lengths alone to millimetres; areas and volumes stay in square
        // and cubic metres.
        QTest::newRow("millimetres") << 2 << 0 << true << "mm" << "m²" << "m³";
    }
    void unitTexts()
    {
        QFETCH(int, units);
        QFETCH(int, metricUnits);
        QFETCH(bool, exponents);
        Project p;
        p.doc.HeaderInfo()->Units = units;
        p.doc.HeaderInfo()->Metric_Units = metricUnits;
        TfrmCF_SQ_Rpt form;
        TReportOptions options;
        options.UseExponents = exponents;
        SetupReport(form, p.doc, p.host, options);
        QTEST(QString::fromStdString(form.LengthUnits), "length");
        QTEST(QString::fromStdString(form.AreaUnits), "area");
        QTEST(QString::fromStdString(form.VolumeUnits), "volume");
    }

    void userFieldsFillTitleAndFooter()
    {
        Project p;
        // The flag decides whether a field prints and the number decides where. Numbers 1 to 3
        // belong to the three title lines, and the later ones go to the footer. Owner is switched
        // off, so the second line stays empty instead of Bid moving up, and Hidden is missing from
        // the footer.
        p.doc.setFieldInfo("Job", "Main Street", true, 1);
        p.doc.setFieldInfo("Owner", "City", false, 2);
        p.doc.setFieldInfo("Bid", "Friday", true, 3);
        p.doc.setFieldInfo("Note", "Dry", true, 4);
        p.doc.setFieldInfo("Hidden", "Wet", false, 5);
        // With this off, the first title line drops the field name but keeps the space before the
        // value, hence the expected " Main Street". The third line and the footer still print
        // their names.
        p.doc.HeaderInfo()->UseCaptionInTitle = false;
        TfrmCF_Sum_Rpt form;
        TReportOptions options;
        // Turning the comma off selects a tab as the separator of the exported file.
        options.CsvSeparatorIsComma = false;
        SetupReport(form, p.doc, p.host, options);
        QCOMPARE(form.lblCaption1->caption, QStringLiteral(" Main Street"));
        QCOMPARE(form.lblCaption2->caption, QString());
        QCOMPARE(form.lblCaption3->caption, QStringLiteral("Bid Friday"));
        QCOMPARE(form.QRMemoFooter->caption, QStringLiteral("Note Dry"));
        QCOMPARE(form.QuickRep1.csvSeparator, QLatin1Char('\t'));
    }

    void boringsPrintTheStarWithoutTopsoil()
    {
        // Borings calculated, no topsoil quantities: the subsoil swell comes
        // from the soil types, and no site balance is offered.
        TfrmCF_Sum_Rpt form;
        // SetupReport is not called in this test, so the unit texts have to be set by hand.
        form.AreaUnits = "SF";
        form.VolumeUnits = "CY";
        form.LengthUnits = "ft";
        TCutFillSite site = englishSite();
        site.BoringsCalculated = true;
        TEarthworkTotals totals;
        // Spoil above zero with a nonzero project area would otherwise give a site balance, as the
        // next test shows. Its absence below therefore comes from the borings.
        totals.TotalSpoil = 10;
        SetCutFillValues(form, site, totals);
        QVERIFY(form.UseBorings());
        const QStringList t = texts(form.QuickRep1.prepare());
        QVERIFY(t.contains(QStringLiteral("*")));
        QVERIFY(t.contains(QStringLiteral("* See Cut by Soil Type report for subsoil swell factors.")));
        QVERIFY(!t.contains(QStringLiteral("Site Balance:")));
        QVERIFY(!t.contains(QStringLiteral("Topsoil:")));
    }

    void siteBalanceInTheUnitItNames_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metricUnits");
        QTest::addColumn<double>("spoil");
        QTest::addColumn<double>("borrow");
        QTest::addColumn<double>("area");
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("value");
        // 13 m³ over 100 m² raises by 0.13 m, printed as 130 mm.
        QTest::newRow("millimetres") << 2 << 0 << 13.0 << 0.0 << 100.0 << "   Raise proposed elevations by " << "130";
        QTest::newRow("metres") << 2 << 1 << 13.0 << 0.0 << 100.0 << "   Raise proposed elevations by " << "0.13";
        // 1 CY short over 27 SF: 1 ft lower.
        QTest::newRow("feet") << 3 << 1 << 0.0 << 1.0 << 27.0 << "   Lower proposed elevations by " << "1.00";
        // With spoil equal to borrow the difference is 0, and the form uses the "Lower" wording.
        // "Raise" takes a surplus above zero.
        QTest::newRow("balanced") << 3 << 1 << 5.0 << 5.0 << 27.0 << "   Lower proposed elevations by " << "0.00";
        // The height is the surplus divided by the area, which cannot be worked out for an area of
        // 0. An empty wording tells the test to expect no balance section at all.
        QTest::newRow("no area") << 3 << 1 << 5.0 << 0.0 << 0.0 << "" << "";
    }
    void siteBalanceInTheUnitItNames()
    {
        QFETCH(int, units);
        QFETCH(int, metricUnits);
        QFETCH(double, spoil);
        QFETCH(double, borrow);
        QFETCH(double, area);
        QFETCH(QString, wording);
        QFETCH(QString, value);
        Project p;
        p.doc.HeaderInfo()->Units = units;
        p.doc.HeaderInfo()->Metric_Units = metricUnits;
        TfrmCF_Sum_Rpt form;
        SetupReport(form, p.doc, p.host, TReportOptions{});
        TCutFillSite site = englishSite();
        // The site must carry the same units as the document header. The form takes its unit text
        // from the header through SetupReport, while the balance comes from the site, so a
        // mismatch would print a number beside the wrong unit.
        site.Units = units;
        site.Metric_Units = metricUnits;
        site.ProjectArea = area;
        TEarthworkTotals totals;
        totals.TotalSpoil = spoil;
        totals.TotalBorrow = borrow;
        SetCutFillValues(form, site, totals);
        const QStringList t = texts(form.QuickRep1.prepare());
        if (wording.isEmpty()) {
            QVERIFY(!t.contains(QStringLiteral("Site Balance:")));
            return;
        }
        const auto at = t.indexOf(wording);
        // Checked before the neighbours are read: indexOf gives -1 when the wording is missing,
        // and the next line would then compare the first text of the report.
        QVERIFY(at >= 0);
        QCOMPARE(t.value(at + 1), value);
        QCOMPARE(t.value(at + 2), QString::fromStdString(form.LengthUnits));
    }

    void squareReportPrintsDimensionsNotesAndTotals()
    {
        gv::Dataset squares;
        fillSquares(squares);
        TfrmCF_SQ_Rpt form;
        form.SetDataset(&squares);
        form.LengthUnits = "mm";
        form.VolumeUnits = "m³";
        form.StakeBeforeStrip = true;
        // Prepared once and searched several times below. Both squares print a row, so a dimension
        // that is the same in both is expected twice.
        const gv::report::PreparedReport p = form.QuickRep1.prepare();
        const QStringList t = texts(p);
        // Heights and widths as whole millimetres of the stored metres.
        QCOMPARE(t.count(QStringLiteral("2500")), 2);
        QCOMPARE(t.count(QStringLiteral("12")), 2);
        QVERIFY(t.contains(QStringLiteral("Corner dimension is calculated before topsoil strip.")));
        QVERIFY(t.contains(QStringLiteral("Volume (m³)")));
        QVERIFY(t.contains(QStringLiteral("Dimension (mm)")));
        // Cut totals take the subsoil cut's mask, the others their own.
        QCOMPARE(t.count(QStringLiteral("3.000")), 2);
        // The list counts whole strings, so "3.0" does not match "3.000". Six columns each total
        // 1.5 + 1.5 = 3: the two cut columns print three decimals and the other four print one.
        // The first cut column's own mask has one decimal, so its total shows that the subsoil
        // mask was used.
        QCOMPARE(t.count(QStringLiteral("3.0")), 4);
    }

    void exportWithoutHeadersHoldsTheSquaresOnly()
    {
        gv::Dataset squares;
        fillSquares(squares);
        TfrmCF_SQ_Rpt form;
        form.SetDataset(&squares);
        form.LengthUnits = "ft";
        form.ExportHeader = false;
        // Passing true prepares the export instead of the preview. ExportHeader affects this
        // variant alone, as the plain prepare() at the end of the test shows.
        const gv::report::PreparedReport exported = form.QuickRep1.prepare(true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sq.csv"));
        gv::report::writeCsv(exported, file, QLatin1Char(','));
        QFile f(file);
        // Opened without the text flag, so the carriage returns in the file reach the comparison
        // on every platform.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One line per square in column order, each ending in a carriage return and a line feed.
        // Numbers appear as they print, not as stored: the subsoil cut is 1.500 because of its own
        // mask, and a width of 0.012 ft becomes 0.01.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("A1,0.50,1.5,1.5,1.5,1.5,1.500,1.5,2.50,0.01\r\nB1,0.50,1.5,1.5,1.5,1.5,1.500,1.5,2.50,0.01\r\n"));
        // The preview still has its header, summary and footer.
        const QStringList shown = texts(form.QuickRep1.prepare());
        QVERIFY(shown.contains(QStringLiteral("Summary")));
        QVERIFY(shown.contains(QStringLiteral("Page: 1")));
    }

    void subsoilSpoilFromThePrintedTotalsEveryRun()
    {
        // Cut 100 and fill 40: spoil 60, loose at 1.25 swell 75; a
        // millimetre project's length decimals (0) leave the factor alone.
        gv::Dataset squares;
        // Two squares of 50 and 20 give the totals of 100 cut and 40 fill.
        fillSquares(squares, 50, 20);
        TfrmCF_Sub_Rpt form;
        form.SetDataset(&squares);
        form.LengthUnits = "mm";
        form.VolumeUnits = "m³";
        form.setNumDecLen(0);
        form.setNumDecVol(1);
        form.setSiteSwellFactor(1.25);
        form.setImportSwellFactor(0.9);
        // The first run is there to leave totals behind. If a run did not start from zero, the
        // second would report 200 and 80 instead of 100 and 40.
        form.QuickRep1.prepare();
        const QStringList t = texts(form.QuickRep1.prepare());
        QCOMPARE(form.TotalSubCut(), 100.0);
        QCOMPARE(form.TotalSubFill(), 40.0);
        const auto spoil = t.indexOf(QStringLiteral("Spoil:"));
        QVERIFY(spoil >= 0);
        // Four texts follow the label: the volume, its unit, the loose volume and the loose unit,
        // which is the volume unit with an L in front. 100 - 40 = 60, and 60 x 1.25 = 75.
        QCOMPARE(t.mid(spoil + 1, 4), (QStringList{"60.0", "m³", "75.0", "Lm³"}));
        const auto borrow = t.indexOf(QStringLiteral("Borrow:"));
        // A surplus of cut leaves nothing to borrow, so this line prints zeros and not -60.
        QCOMPARE(t.mid(borrow + 1, 4), (QStringList{"0.0", "m³", "0.0", "Lm³"}));
        QVERIFY(t.contains(QStringLiteral("1.25")));
        QVERIFY(t.contains(QStringLiteral("Subsoil Volume (m³)")));
    }

    // The swell factors print with the report's length decimals, never as a
    // whole number.
    void subsoilSwellFactorsPrintWithTheReportsDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("import");
        QTest::newRow("two") << 2 << "1.25" << "0.90";
        QTest::newRow("three") << 3 << "1.250" << "0.900";
        // With no length decimals the factors fall back to two. Rounded to whole numbers, 1.25 and
        // 0.9 would both print as 1, and the reader could not tell them apart.
        QTest::newRow("millimetres: none") << 0 << "1.25" << "0.90";
    }
    void subsoilSwellFactorsPrintWithTheReportsDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, site);
        QFETCH(QString, import);
        gv::Dataset squares;
        fillSquares(squares, 50, 20);
        TfrmCF_Sub_Rpt form;
        form.SetDataset(&squares);
        // The factors may come before the decimals: what prints follows both.
        form.setSiteSwellFactor(1.25);
        form.setImportSwellFactor(0.9);
        form.setNumDecLen(decimals);
        const QStringList t = texts(form.QuickRep1.prepare());
        const auto at = t.indexOf(QStringLiteral("Site Swell:"));
        // Without this check a missing label would give index -1, and the comparison would read
        // the first text of the report.
        QVERIFY(at >= 0);
        QCOMPARE(t.value(at + 1), site);
        const auto importAt = t.indexOf(QStringLiteral("Import Swell:"));
        QVERIFY(importAt >= 0);
        QCOMPARE(t.value(importAt + 1), import);
    }

    void cutBySoilTypeWithLooseVolumes()
    {
        gv::Dataset soils;
        soils.addStringField("Description", 50);
        soils.addFloatField("SwellFactor").setDisplayFormat("0.00");
        soils.addBooleanField("Topsoil");
        soils.addBooleanField("Usable");
        soils.addFloatField("Cut").setDisplayFormat("#,##0.0");
        soils.open();
        const struct {
            const char* name;
            // The loose volume is worked out soil by soil: 100 x 1.2 = 120 and 50 x 1.5 = 75,
            // together 195. The swell factors differ so that each row needs its own factor.
            double cut, swell;
        } rows[] = {{"Clay", 100, 1.2}, {"Sand", 50, 1.5}};
        for (const auto& r : rows) {
            soils.append();
            soils.fieldByName("Description").setAsString(r.name);
            soils.fieldByName("Cut").setAsFloat(r.cut);
            soils.fieldByName("SwellFactor").setAsFloat(r.swell);
            soils.fieldByName("Topsoil").setAsBoolean(false);
            soils.fieldByName("Usable").setAsBoolean(true);
            soils.post();
        }
        TfrmCutBySoilType_Rpt form;
        form.SetDataset(&soils);
        form.VolumeUnits = "CY";
        // The spoil figures reach the form as finished text and print as given, so they need not
        // agree with the soil rows.
        form.setSubsoilSpoil("12.5");
        form.setSubsoilSpoil_Loose("15.0");
        // An extra run, so that totals carried over from it would show: the second would then
        // print 300.0 and 390.0 instead of 150.0 and 195.0.
        form.QuickRep1.prepare();
        const gv::report::PreparedReport p = form.QuickRep1.prepare();
        const QStringList t = texts(p);
        QCOMPARE(t.mid(t.indexOf(QStringLiteral("Clay")), 4), (QStringList{"Clay", "100.0", "1.20", "120.0"}));
        QCOMPARE(t.mid(t.indexOf(QStringLiteral("Total")), 3), (QStringList{"Total", "150.0", "195.0"}));
        QCOMPARE(t.mid(t.indexOf(QStringLiteral("Spoil (Export)")), 3), (QStringList{"Spoil (Export)", "12.5", "15.0"}));
        QVERIFY(t.contains(QStringLiteral("(LCY)")));
        // The loose total is a number in the exports.
        bool found = false;
        // Looks through all the export cells, since the position of the total does not matter
        // here. The cell has to hold the value as a number beside its printed text.
        for (const auto& row : p.rows)
            for (const auto& cell : row.cells)
                found = found || (cell.text == QStringLiteral("195.0") && cell.number == 195.0);
        QVERIFY(found);
    }

    void trenchLinesFollowTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("width");
        QTest::addColumn<bool>("pipe");
        QTest::newRow("vee") << 0 << "Vee Bottom Drain" << false << false;
        QTest::newRow("flat") << 1 << "Flat Bottom Drain" << true << false;
        QTest::newRow("pipe") << 2 << "Pipe/Conduit Trench" << true << true;
        // A type outside the known ones still prints, under the name "Unknown" and without the
        // width and pipe lines, although the record below has values for both.
        QTest::newRow("other") << 7 << "Unknown" << false << false;
    }
    void trenchLinesFollowTheType()
    {
        QFETCH(int, type);
        gv::Dataset trenches;
        for (const char* f : {"Trench_Type", "LineColor", "LineWidth", "LineStyle"})
            trenches.addIntegerField(f);
        trenches.addStringField("Trench_Name", 40);
        trenches.addStringField("Note", 100);
        for (const char* f : {"Length", "Cut", "Fill", "Bedding", "Slope_Wall_Rise", "Slope_Wall_Run", "Width",
                              "Pipe_Diameter", "Max_Vert_Wall", "Bottom_Bed", "Side_Bed", "Top_Bed"})
            trenches.addFloatField(f).setDisplayFormat("0.0");
        // Each dimension has a format of its own.
        trenches.fieldByName("Cut").setDisplayFormat("#,##0.000");
        // The quoted part of the mask is printed as it stands, so 18 becomes "18 dia". Finding
        // that text shows that the line uses the pipe field's own mask.
        trenches.fieldByName("Pipe_Diameter").setDisplayFormat("0 \"dia\"");
        trenches.open();
        trenches.append();
        trenches.fieldByName("Trench_Type").setAsInteger(type);
        trenches.fieldByName("Trench_Name").setAsString("Main");
        trenches.fieldByName("Cut").setAsFloat(1234.5);
        trenches.fieldByName("Pipe_Diameter").setAsFloat(18);
        trenches.fieldByName("Width").setAsFloat(24);
        trenches.fieldByName("Slope_Wall_Rise").setAsFloat(2);
        trenches.fieldByName("Slope_Wall_Run").setAsFloat(1.5);
        trenches.post();
        gv::Dataset corners;
        for (const char* f : {"X", "Y", "Inverse_Elevation", "Depth"})
            corners.addFloatField(f);
        // An odd number of corners is used on purpose, since an even one would never leave half a
        // line empty. Each corner gets coordinates of its own, so a skipped, repeated or reordered
        // corner changes the expected list.
        corners.open();
        for (int i = 1; i <= 5; ++i) {
            corners.append();
            corners.fieldByName("X").setAsFloat(i);
            corners.fieldByName("Y").setAsFloat(10 * i);
            corners.fieldByName("Inverse_Elevation").setAsFloat(90 + i);
            corners.post();
        }
        TfrmTrench_rpt form;
        form.SetDataset(&trenches);
        form.setDetail1Dataset(&corners);
        form.LengthUnits = "mm";
        form.NumDecElev = 1;
        const QStringList t = texts(form.QuickRep1.prepare());
        QTEST(t.value(t.indexOf(QStringLiteral("Type:")) + 1), "name");
        QTEST(t.contains(QStringLiteral("Width:")), "width");
        QTEST(t.contains(QStringLiteral("Pipe Dia:")), "pipe");
        // The bedding line belongs to the pipe trench, so the other types must not print it.
        QCOMPARE(t.count(QStringLiteral("Bed:")), type == 2 ? 1 : 0);
        QVERIFY(t.contains(QStringLiteral("1,234.500")));
        if (type == 2)
            QVERIFY(t.contains(QStringLiteral("18 dia")));
        // Five corners, two to a line: the last line has its right half empty.
        QCOMPARE(t.filter(QRegularExpression(QStringLiteral("^\\d\\.0, \\d+\\.0$"))),
                 (QStringList{"1.0, 10.0", "2.0, 20.0", "3.0, 30.0", "4.0, 40.0", "5.0, 50.0"}));
        // The elevation of the fifth corner, 90 + 5, with the single decimal set through
        // NumDecElev. It shows that the last, half-filled line prints its elevation as well.
        QVERIFY(t.contains(QStringLiteral("95.0")));
        // Wall runs of a millimetre project in metres, the rest in millimetres.
        QCOMPARE(t.value(t.indexOf(QStringLiteral("Wall Run:")) + 2), QStringLiteral("m"));
        QCOMPARE(t.value(t.indexOf(QStringLiteral("Wall Rise:")) + 2), QStringLiteral("mm"));
    }

    void trenchDefinitionSketchOrItsExcuse_data()
    {
        QTest::addColumn<double>("rise");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("a flat trench") << 24.0 << true;
        // Without a wall rise there is no cross section to draw, so a sentence takes the place of
        // the picture.
        QTest::newRow("no wall") << 0.0 << false;
    }
    void trenchDefinitionSketchOrItsExcuse()
    {
        QFETCH(double, rise);
        QFETCH(bool, drawn);
        gv::Dataset trenches;
        for (const char* f : {"Trench_Type", "LineColor"})
            trenches.addIntegerField(f);
        trenches.addStringField("Trench_Name", 40);
        trenches.addStringField("Note", 100);
        for (const char* f : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Pipe_Diameter", "Max_Vert_Wall",
                              "Bottom_Bed", "Side_Bed", "Top_Bed"})
            trenches.addFloatField(f).setDisplayFormat("0.00");
        trenches.open();
        trenches.append();
        // Type 1 is the flat bottom drain, which has a width but no pipe. That is why the width
        // line is expected below and the pipe diameter line is not, whether or not the sketch is
        // drawn.
        trenches.fieldByName("Trench_Type").setAsInteger(1);
        trenches.fieldByName("Slope_Wall_Rise").setAsFloat(rise);
        trenches.fieldByName("Slope_Wall_Run").setAsFloat(1);
        trenches.fieldByName("Width").setAsFloat(24);
        trenches.post();
        TfrmTrench_Def_Rpt form;
        form.SetDataset(&trenches);
        // These texts are printed as given, brackets included.
        form.RiseUnits = "(in)";
        form.RunUnits = "(ft)";
        const gv::report::PreparedReport p = form.QuickRep1.prepare();
        const QStringList t = texts(p);
        QCOMPARE(!t.contains(QStringLiteral("Insufficient data to draw trench cross section.")), drawn);
        const auto images = std::count_if(p.pages[0].items.begin(), p.pages[0].items.end(),
                                          [](const auto& i) { return i.kind == gv::report::Primitive::Kind::Image; });
        // The sentence and the picture exclude each other: one image when there is something to
        // draw, none when the sentence is printed.
        QCOMPARE(images, drawn ? 1 : 0);
        QVERIFY(t.contains(QStringLiteral("Width:")));
        QVERIFY(!t.contains(QStringLiteral("Pipe Diameter:")));
        QCOMPARE(t.value(t.indexOf(QStringLiteral("Sloped Wall Run:")) + 2), QStringLiteral("(ft)"));
    }

    void stakeReportNotes()
    {
        // The form is prepared without a dataset, so what is checked comes from the headings and
        // the note, not from any stake rows.
        TfrmSq_Rpt form;
        form.LengthUnits = "m";
        form.StakeBeforeStrip = true;
        const QStringList t = texts(form.QuickRep1.prepare());
        QVERIFY(t.contains(QStringLiteral("Stake dimension is calculated before topsoil strip.")));
        QVERIFY(t.contains(QStringLiteral("Elevations (m)")));
        QVERIFY(t.contains(QStringLiteral("Coordinate (m)")));
    }

    void areaCutFillMessage_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metricUnits");
        QTest::addColumn<bool>("exponents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("cut");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("message");
        // English volumes arrive in cubic feet and are divided by 27: 270 and 54 become 10.0 and
        // 2.0 CY, a net cut of 8.0.
        QTest::newRow("english") << 3 << 1 << false << "" << 270.0 << 54.0
                                 << "Cut and Fill under Area 3:\nCut - 10.0 CY\nFill - 2.0 CY\nNet Cut - 8.0 CY";
        // A named area has its name in quotes after the number. Fill is larger here, so the last
        // line changes to "Net Fill" and shows the difference, 2.0 - 1.0, without a minus sign.
        QTest::newRow("exponents") << 3 << 1 << true << "Pad" << 27.0 << 54.0
                                   << "Cut and Fill under Area 3 \"Pad\":\nCut - 1.0 y³\nFill - 2.0 y³\nNet Fill - 1.0 y³";
        // Cubic metres need no conversion, so the volumes print as they come in.
        QTest::newRow("metres") << 2 << 1 << false << "" << 12.0 << 2.0
                                << "Cut and Fill under Area 3:\nCut - 12.0 m³\nFill - 2.0 m³\nNet Cut - 10.0 m³";
        // Millimetres of depth over square metres: a thousandth of a cubic metre.
        QTest::newRow("millimetres") << 2 << 0 << false << "" << 12000.0 << 2000.0
                                     << "Cut and Fill under Area 3:\nCut - 12.0 m³\nFill - 2.0 m³\nNet Cut - 10.0 m³";
    }
    void areaCutFillMessage()
    {
        QFETCH(int, units);
        QFETCH(int, metricUnits);
        QFETCH(bool, exponents);
        QFETCH(QString, name);
        QFETCH(double, cut);
        QFETCH(double, fill);
        QTEST(QString::fromStdString(AreaCutFillMessage(3, name.toStdString(), cut, fill, units, metricUnits, exponents, 1)),
              "message");
    }

    void commandsLeaveTheAreaFilterAsFound()
    {
        FakeReportHost host;
        TdmDirt_Base& doc = host.project.doc;
        // The three arguments turn up again in the checks below as Proposed(), ShowBoth() and
        // filtered(). The hook sets the opposite of each, so a filter left unrestored, even in
        // part, would be noticed.
        doc.AreaFilter(true, false, true);
        // Calculate changes the filter on its way and then fails.
        host.duringCalculate = [&] { doc.AreaFilter(false, true, false); };
        host.calculateWorks = false;
        TReportCommands commands(host);
        // A failed calculation makes the command return false and show nothing, and the filter
        // still has to be put back on that early way out.
        QVERIFY(!commands.Run(TReportId::CutFill));
        QCOMPARE(host.shown, 0);
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
        // Showing fails after a calculation that changed it.
        host.calculateWorks = true;
        host.failShowing = true;
        // The exception passes through Run to the caller, so the filter must be restored while it
        // unwinds as well as on a normal return.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, commands.Run(TReportId::CutFillSummary));
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
        host.failShowing = false;
        QVERIFY(commands.Run(TReportId::CutFillSummary));
        // One and not two, because the attempt that threw was not counted. The same commands
        // object goes on working after both failures.
        QCOMPARE(host.shown, 1);
    }

    void areaReportsCoverTheChosenAreas_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // Report ids travel through the data table as plain integers and are cast back in the
        // test.
        const auto layers = static_cast<int>(TReportId::AreaLayers);
        const auto full = static_cast<int>(TReportId::AreaFull);
        const auto byColor = static_cast<int>(TReportId::AreaByColor);
        const auto byGroup = static_cast<int>(TReportId::AreaByGroup);
        // The last column is a text that belongs to the layout of the report, so a row fails if
        // the right areas are printed by the wrong report.
        QTest::newRow("layers, proposed") << layers << 1 << QStringList{"Pad", "Lot"} << "Total Volume";
        QTest::newRow("layers, existing") << layers << 0 << QStringList{"Pond"} << "Total Volume";
        QTest::newRow("full, both") << full << 2 << QStringList{"Pond", "Pad", "Lot"} << "Corners";
        QTest::newRow("by colour, both") << byColor << 2 << QStringList{"Pond", "Pad", "Lot"} << "Group Total";
        QTest::newRow("by group, proposed") << byGroup << 1 << QStringList{"Pad", "Lot"} << "Proposed Group:";
    }
    void areaReportsCoverTheChosenAreas()
    {
        QFETCH(int, report);
        QFETCH(int, choice);
        QFETCH(QStringList, names);
        FakeReportHost host;
        // Marked as calculated, so the commands can go straight to the report and the area choice.
        host.calculated = true;
        host.areaChoice = choice;
        TdmDirt_Base& doc = host.project.doc;
        // An existing pond and two proposed areas of one colour, with layers and corners.
        const struct {
            int no;
            bool proposed;
            const char* name;
            int color;
            const char* group;
        } areas[] = {{1, false, "Pond", 0xFF, "A"}, {2, true, "Pad", 0xFF00, "B"}, {3, true, "Lot", 0xFF00, "B"}};
        for (const auto& a : areas) {
            gv::Dataset& t = doc.tblPoly;
            t.append();
            t.fieldByName("Poly_No").setAsInteger(a.no);
            t.fieldByName("Proposed").setAsBoolean(a.proposed);
            t.fieldByName("Area_Name").setAsString(a.name);
            t.fieldByName("Color").setAsInteger(a.color);
            t.fieldByName("Group").setAsString(a.group);
            t.fieldByName("Type").setAsInteger(0);
            t.fieldByName("Area").setAsFloat(100.0 * a.no);
            t.fieldByName("Perimeter").setAsFloat(40.0 * a.no);
            t.post();
            for (int layer = 1; layer <= 2; ++layer) {
                gv::Dataset& l = doc.tblPolyLayer;
                l.append();
                l.fieldByName("Poly_No").setAsInteger(a.no);
                l.fieldByName("Poly_Layer_No").setAsInteger(layer);
                l.fieldByName("Material").setAsString(layer == 1 ? "Gravel" : "Sand");
                l.fieldByName("Depth").setAsFloat(0.5);
                // The volumes differ from area to area and from layer to layer: area 3 has 30 and
                // 60.
                l.fieldByName("Volume").setAsFloat(10.0 * a.no * layer);
                l.post();
            }
        }
        // Set after the areas are filled in, and to proposed only. The rows that choose existing
        // or both areas therefore need the command to change the filter for the report and then
        // change it back.
        doc.AreaFilter(true, false, true);
        TReportCommands commands(host);
        QVERIFY(commands.Enabled(static_cast<TReportId>(report)));
        QVERIFY(commands.Run(static_cast<TReportId>(report)));
        QCOMPARE(host.asked, 1);
        // Checks absence as well as presence: an area outside the choice must not appear anywhere
        // in the printed texts.
        for (const char* name : {"Pond", "Pad", "Lot"})
            QCOMPARE(host.printed.contains(QString::fromLatin1(name)), names.contains(QString::fromLatin1(name)));
        QFETCH(QString, expected);
        // On failure the message lists all the printed texts, separated by bars, which shows at
        // once what was laid out instead.
        QVERIFY2(host.printed.contains(expected), qPrintable(host.printed.join(QLatin1Char('|'))));
        // The area table is left as the command found it.
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
        // Reports that sort by colour or group need another order of the area table. The order by
        // number has to be back afterwards, just like the filter.
        QCOMPARE(QString::fromStdString(doc.tblPoly.indexFieldNames()), QStringLiteral("Poly_No"));
        // Cancelling the choice prints nothing and changes nothing.
        host.areaChoice.reset();
        QVERIFY(!commands.Run(static_cast<TReportId>(report)));
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
    }

    void materialVolumesByMaterial()
    {
        FakeReportHost host;
        host.calculated = true;
        TdmDirt_Base& doc = host.project.doc;
        doc.AreaFilter(true, false, true);
        for (int no = 1; no <= 2; ++no) {
            doc.tblPoly.append();
            doc.tblPoly.fieldByName("Poly_No").setAsInteger(no);
            doc.tblPoly.fieldByName("Proposed").setAsBoolean(true);
            doc.tblPoly.fieldByName("Area_Name").setAsString(no == 1 ? "Pad" : "Lot");
            doc.tblPoly.post();
            doc.tblPolyLayer.append();
            doc.tblPolyLayer.fieldByName("Poly_No").setAsInteger(no);
            doc.tblPolyLayer.fieldByName("Poly_Layer_No").setAsInteger(1);
            doc.tblPolyLayer.fieldByName("Material").setAsString("Gravel");
            // The volumes are 12.5 and 25, both for gravel, so the total for the material is 37.5,
            // printed with two decimals.
            doc.tblPolyLayer.fieldByName("Volume").setAsFloat(12.5 * no);
            doc.tblPolyLayer.post();
        }
        TReportCommands commands(host);
        QVERIFY(commands.Run(TReportId::MaterialVolumes));
        const QStringList& t = host.printed;
        QVERIFY(t.contains(QStringLiteral("Pad")) && t.contains(QStringLiteral("Lot")));
        QCOMPARE(t.value(t.indexOf(QStringLiteral("Total")) + 1), QStringLiteral("37.50"));
        // Collecting by material needs a different order of the layers than the table's own, so
        // the original index must be in place again once the command is done.
        QCOMPARE(QString::fromStdString(doc.tblPolyLayer.indexFieldNames()), QStringLiteral("Poly_No;Poly_Layer_No"));
    }

    void reportsOfLaterWorkAreOfferedDisabled()
    {
        FakeReportHost host;
        TReportCommands commands(host);
        // Runs through the whole list, so a newly added report is covered without touching this
        // test.
        for (const TReportInfo& r : ReportList()) {
            if (!r.Built)
                QVERIFY(!commands.Enabled(r.Id));
            // Looking up a report's name must lead back to its own id, which fails if two entries
            // share a name.
            QCOMPARE(ReportByName(r.Name), std::optional<TReportId>(r.Id));
        }
        // Offered although the grid has not been calculated: the command calculates when it is
        // run.
        QVERIFY(commands.Enabled(TReportId::CutFill));
        // No soil types: no subsoil report.
        QVERIFY(!commands.Enabled(TReportId::Subsoil));
        // The pictures are offered with the grid reports.
        for (const TReportId id : {TReportId::ThreeD, TReportId::PlanCutFill, TReportId::Takeoff})
            QCOMPARE(commands.Enabled(id), host.TakeoffAvailable());
        // An unknown name gives an empty optional, not some default report.
        QVERIFY(!ReportByName("nonesuch"));
    }

    void slicesFillWholePages_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("blank");
        // Seven rows have eight lines, counting both edges. Filled up to whole pages of three,
        // that makes nine slices, one of them blank. Six rows have seven lines: nine slices with
        // two blank at three a page, or eight with one blank at four a page.
        QTest::newRow("7 rows, 3 a page") << true << 7 << 9 << 1;
        QTest::newRow("6 rows, 3 a page") << true << 6 << 9 << 2;
        QTest::newRow("6 rows, 4 a page") << false << 6 << 8 << 1;
    }
    void slicesFillWholePages()
    {
        QFETCH(bool, landscape);
        QFETCH(int, rows);
        // An empty subclass is enough, since the table is built by the base class.
        class Sections : public TfrmXSecRpt_Base {};
        Sections form;
        gv::report::PrinterPage printer;
        printer.dpiX = printer.dpiY = 100;
        // At 100 dots per inch this is a sheet of 11 by 8.5 inches, turned for the portrait case.
        // The form takes its orientation from these sizes, and with it the number of slices on a
        // page: three in landscape, four in portrait.
        printer.physicalWidth = landscape ? 1100 : 850;
        printer.physicalHeight = landscape ? 850 : 1100;
        form.ApplyPrinterSettings(printer);
        QCOMPARE(form.Portrait(), !landscape);
        form.setNumRows(rows);
        form.setNumCols(1);
        // Called after the printer page and both counts are set, since the number of blank slices
        // depends on all of them.
        form.InitTable();
        int horizontal = 0, blank = 0, lastRow = -1;
        for (form.tblSlices.first(); !form.tblSlices.eof(); form.tblSlices.next()) {
            // The slices in the other direction share the table and are left out of the count.
            if (form.tblSlices.fieldByName("Vertical").asBoolean())
                continue;
            ++horizontal;
            if (form.tblSlices.fieldByName("Blank").asBoolean())
                ++blank;
            else
                lastRow = form.tblSlices.fieldByName("Row").asInteger();
        }
        QTEST(horizontal, "horizontal");
        QTEST(blank, "blank");
        // Rows are numbered from 0 without gaps. In the first case 9 - 1 - 1 = 7, so the last
        // slice that is not blank lies on the far edge of the seventh row.
        QCOMPARE(lastRow, horizontal - blank - 1);
    }
};

// Supplies main() with the Qt application object. The include after it is needed because a class
// with Q_OBJECT is defined in a source file, so its generated code has to be compiled in here.
QTEST_MAIN(tst_ReportForms)
#include "tst_ReportForms.moc"
