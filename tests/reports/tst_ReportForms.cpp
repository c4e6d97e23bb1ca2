#include "reports/CutFillReports.h"
#include "reports/ReportCommands.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"
#include "platform/report/ReportOutput.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

QStringList texts(const gv::report::PreparedReport& p)
{
    QStringList out;
    for (const auto& page : p.pages)
        for (const auto& item : page.items)
            if (item.kind == gv::report::Primitive::Kind::Text)
                out << item.text;
    return out;
}

// A document on fake ports.
struct Project {
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};
    Project()
    {
        doc.Initialize();
        doc.ResetChanged();
    }
};

// Squares with the fields the square report prints.
void fillSquares(gv::Dataset& ds)
{
    ds.addStringField("Location", 10);
    ds.addStringField("Stake_NW", 20);
    for (const char* name : {"Vol_Cut", "Vol_Fill", "Topsoil_Strip", "Topsoil_Respread", "Vol_Cut_2", "Vol_Fill_2"})
        ds.addFloatField(name).setDisplayFormat("#0.0");
    ds.fieldByName("Vol_Cut_2").setDisplayFormat("#0.000");
    ds.addFloatField("Height");
    ds.addFloatField("Width");
    ds.open();
    for (int i = 0; i < 2; ++i) {
        ds.append();
        ds.fieldByName("Location").setAsString(i == 0 ? "A1" : "B1");
        ds.fieldByName("Stake_NW").setAsString("0.50");
        for (const char* name : {"Vol_Cut", "Vol_Fill", "Topsoil_Strip", "Topsoil_Respread", "Vol_Cut_2", "Vol_Fill_2"})
            ds.fieldByName(name).setAsFloat(1.5);
        ds.fieldByName("Height").setAsFloat(2.5);
        ds.fieldByName("Width").setAsFloat(0.012);
        ds.post();
    }
}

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

class FakeReportHost : public IReportHost {
public:
    Project project;
    TEarthworkTotals totals;
    TReportOptions options;
    bool calculated = false;
    bool calculateWorks = true;
    bool failShowing = false;
    int shown = 0;
    std::function<void()> duringCalculate;

    TdmDirt_Base& Document() override { return project.doc; }
    gv::IDocumentHost& DocumentHost() override { return project.host; }
    gv::IUserInterface& UserInterface() override { return project.ui; }
    TReportOptions ReportOptions() const override { return options; }
    const TEarthworkTotals& Totals() const override { return totals; }
    bool GridCalculated() const override { return calculated; }
    bool Calculate() override
    {
        if (duringCalculate)
            duringCalculate();
        calculated = calculateWorks;
        return calculateWorks;
    }
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void StoreUDFFields() override {}
    void ShowReport(gv::report::Report& report) override
    {
        if (failShowing)
            throw std::runtime_error("no paper");
        ++shown;
        report.prepare();
    }
};

} // namespace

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
        QTest::newRow("english") << 3 << 1 << false << "ft" << "SF" << "CY";
        QTest::newRow("english exponents") << 1 << 1 << true << "ft" << "ft²" << "y³";
        QTest::newRow("metres") << 2 << 1 << false << "m" << "m²" << "m³";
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
        p.doc.setFieldInfo("Job", "Main Street", true, 1);
        p.doc.setFieldInfo("Owner", "City", false, 2);
        p.doc.setFieldInfo("Bid", "Friday", true, 3);
        p.doc.setFieldInfo("Note", "Dry", true, 4);
        p.doc.setFieldInfo("Hidden", "Wet", false, 5);
        p.doc.HeaderInfo()->UseCaptionInTitle = false;
        TfrmCF_Sum_Rpt form;
        TReportOptions options;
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
        form.AreaUnits = "SF";
        form.VolumeUnits = "CY";
        form.LengthUnits = "ft";
        TCutFillSite site = englishSite();
        site.BoringsCalculated = true;
        TEarthworkTotals totals;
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
        QTest::newRow("balanced") << 3 << 1 << 5.0 << 5.0 << 27.0 << "   Lower proposed elevations by " << "0.00";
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
        const gv::report::PreparedReport exported = form.QuickRep1.prepare(true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sq.csv"));
        gv::report::writeCsv(exported, file, QLatin1Char(','));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("A1,0.50,1.5,1.5,1.5,1.5,1.500,1.5,2.50,0.01\r\nB1,0.50,1.5,1.5,1.5,1.5,1.500,1.5,2.50,0.01\r\n"));
        // The preview still has its header, summary and footer.
        const QStringList shown = texts(form.QuickRep1.prepare());
        QVERIFY(shown.contains(QStringLiteral("Summary")));
        QVERIFY(shown.contains(QStringLiteral("Page: 1")));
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
        QTest::newRow("english") << 3 << 1 << false << "" << 270.0 << 54.0
                                 << "Cut and Fill under Area 3:\nCut - 10.0 CY\nFill - 2.0 CY\nNet Cut - 8.0 CY";
        QTest::newRow("exponents") << 3 << 1 << true << "Pad" << 27.0 << 54.0
                                   << "Cut and Fill under Area 3 \"Pad\":\nCut - 1.0 y³\nFill - 2.0 y³\nNet Fill - 1.0 y³";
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
        doc.AreaFilter(true, false, true);
        // Calculate changes the filter on its way and then fails.
        host.duringCalculate = [&] { doc.AreaFilter(false, true, false); };
        host.calculateWorks = false;
        TReportCommands commands(host);
        QVERIFY(!commands.Run(TReportId::CutFill));
        QCOMPARE(host.shown, 0);
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
        // Showing fails after a calculation that changed it.
        host.calculateWorks = true;
        host.failShowing = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, commands.Run(TReportId::CutFillSummary));
        QVERIFY(doc.tblPoly.Proposed() && !doc.tblPoly.ShowBoth() && doc.tblPoly.filtered());
        host.failShowing = false;
        QVERIFY(commands.Run(TReportId::CutFillSummary));
        QCOMPARE(host.shown, 1);
    }

    void reportsOfLaterWorkAreOfferedDisabled()
    {
        FakeReportHost host;
        TReportCommands commands(host);
        for (const TReportInfo& r : ReportList()) {
            QCOMPARE(commands.Enabled(r.Id), r.Built);
            QCOMPARE(ReportByName(r.Name), std::optional<TReportId>(r.Id));
        }
        QVERIFY(!commands.Run(TReportId::Trench));
        QVERIFY(!ReportByName("nonesuch"));
    }

    void slicesFillWholePages_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("blank");
        QTest::newRow("7 rows, 3 a page") << true << 7 << 9 << 1;
        QTest::newRow("6 rows, 3 a page") << true << 6 << 6 << 0;
        QTest::newRow("6 rows, 4 a page") << false << 6 << 8 << 1;
    }
    void slicesFillWholePages()
    {
        QFETCH(bool, landscape);
        QFETCH(int, rows);
        class Sections : public TfrmXSecRpt_Base {};
        Sections form;
        gv::report::PrinterPage printer;
        printer.dpiX = printer.dpiY = 100;
        printer.physicalWidth = landscape ? 1100 : 850;
        printer.physicalHeight = landscape ? 850 : 1100;
        form.ApplyPrinterSettings(printer);
        QCOMPARE(form.Portrait(), !landscape);
        form.setNumRows(rows);
        form.setNumCols(1);
        form.InitTable();
        int horizontal = 0, blank = 0, lastRow = -1;
        for (form.tblSlices.first(); !form.tblSlices.eof(); form.tblSlices.next()) {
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
        QCOMPARE(lastRow, horizontal - blank - 1);
    }
};

QTEST_MAIN(tst_ReportForms)
#include "tst_ReportForms.moc"
