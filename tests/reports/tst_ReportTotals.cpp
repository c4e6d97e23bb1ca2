// A calculated project with areas, layers, trenches, borings and soil
// types, printed in each unit system: the reports' row streams carry the
// document's own figures (area sizes and layer volumes, trench lengths and
// cuts, cut by soil type) under the unit names of that system.

#include "reports/ReportCommands.h"

#include "document/CalcRunner.h"
#include "platform/report/Report.h"

#include <QTest>

#include <cmath>
#include <map>

namespace {

// Prepares every report it is shown, as the headless tool does, and keeps it.
class CalculatingHost : public IReportHost {
public:
    explicit CalculatingHost(headless::Calculator& calc) : calc_(calc)
    {
        calc_.host.NumberDecimals_V = 1;
        calc_.host.NumberDecimals_L = 2;
        calc_.host.NumberDecimals_A = 1;
    }
    gv::report::PreparedReport printed;

    TdmDirt_Base& Document() override { return calc_.doc; }
    gv::IDocumentHost& DocumentHost() override { return calc_.host; }
    gv::IUserInterface& UserInterface() override { return calc_.ui; }
    TReportOptions ReportOptions() const override { return {}; }
    const TEarthworkTotals& Totals() const override { return calc_.totals; }
    bool GridCalculated() const override { return calculated_; }
    bool FullyCalculated() const override { return calculated_ && calc_.doc.BoringsCalculated(); }
    bool Calculate() override
    {
        calc_.LayOutGrid();
        calc_.Calculate();
        calculated_ = true;
        return true;
    }
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void StoreUDFFields() override {}
    void ShowReport(gv::report::Report& report) override { printed = report.prepare(true); }
    std::optional<int> ChooseAreaFilter() override { return 2; } // both surfaces

private:
    headless::Calculator& calc_;
    bool calculated_ = false;
};

// The numbers of the rows whose first cell is `name`, in order.
std::vector<double> numbersOf(const gv::report::PreparedReport& p, const QString& name)
{
    std::vector<double> out;
    for (const auto& row : p.rows) {
        if (row.cells.empty() || row.cells.front().text != name)
            continue;
        for (const auto& c : row.cells)
            if (c.number)
                out.push_back(*c.number);
    }
    return out;
}

bool contains(const std::vector<double>& v, double x)
{
    for (const double y : v)
        if (std::abs(y - x) <= 1e-9 * std::max(1.0, std::abs(x)))
            return true;
    return false;
}

QString allText(const gv::report::PreparedReport& p)
{
    QString out;
    for (const auto& page : p.pages)
        for (const auto& item : page.items)
            out += item.text + QLatin1Char('|');
    return out;
}

// A table's numeric field by its text key.
std::map<std::string, double> byName(gv::Dataset& t, const char* key, const char* value)
{
    std::map<std::string, double> out;
    t.setFiltered(false);
    for (t.first(); !t.eof(); t.next())
        out[t.fieldByName(key).asString()] += t.fieldByName(value).asFloat();
    return out;
}

} // namespace

class tst_ReportTotals : public QObject {
    Q_OBJECT
private slots:
    void eachLooseFigureNamesItsSwell_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("borings");
        QTest::newRow("borings") << "report_totals.ewd" << true;
        QTest::newRow("no borings") << "topsoil_trench.ewd" << false;
    }
    void eachLooseFigureNamesItsSwell()
    {
        // With borings the two reports' loose subsoil figures differ: each
        // says under its totals which swell it used.
        QFETCH(QString, file);
        QFETCH(bool, borings);
        headless::Calculator calc;
        calc.Open(QStringLiteral(GRAVELON_CALC_DATA "/%1").arg(file).toStdString());
        CalculatingHost host(calc);
        TReportCommands commands(host);
        QVERIFY(commands.Run(TReportId::CutFill));
        QCOMPARE(calc.doc.BoringsCalculated(), borings);
        const QString cutFill = allText(host.printed);
        const QString perSoil = QStringLiteral("Loose subsoil volumes use the swell factor of each soil type");
        const QString siteSwell = QStringLiteral("Loose subsoil volumes use the Site Swell");
        QVERIFY2(cutFill.contains(borings ? perSoil : siteSwell), qPrintable(cutFill));
        QVERIFY(!cutFill.contains(borings ? siteSwell : perSoil));
        QVERIFY(commands.Run(TReportId::CutFillSummary));
        QVERIFY(allText(host.printed).contains(borings ? perSoil : siteSwell));
        if (!borings)
            return; // the Subsoil report is offered with soil types only
        QVERIFY(commands.Run(TReportId::Subsoil));
        const QString subsoil = allText(host.printed);
        QVERIFY2(subsoil.contains(QStringLiteral("Loose volumes: spoil times the Site Swell, borrow times the Import "
                                                 "Swell, for every soil type")),
                 qPrintable(subsoil));
    }

    void reportsCarryTheDocumentsTotals_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("horizontal");
        // One project drawn in each system (horizontal metres in both metric ones).
        QTest::newRow("feet") << "report_totals.ewd" << "(ft)" << "(CY)" << "ft";
        QTest::newRow("metres") << "report_totals_m.ewd" << "(m)" << "(m³)" << "m";
        QTest::newRow("millimetres") << "report_totals_mm.ewd" << "(mm)" << "(m³)" << "m";
    }
    void reportsCarryTheDocumentsTotals()
    {
        QFETCH(QString, file);
        QFETCH(QString, length);
        QFETCH(QString, volume);
        QFETCH(QString, horizontal);
        headless::Calculator calc;
        calc.Open(QStringLiteral(GRAVELON_CALC_DATA "/%1").arg(file).toStdString());
        TdmDirt& doc = calc.doc;
        CalculatingHost host(calc);
        TReportCommands commands(host);

        QVERIFY(commands.Run(TReportId::CutBySoilType));
        QVERIFY(doc.BoringsCalculated());
        const gv::report::PreparedReport soils = host.printed;
        double soilCut = 0;
        for (const auto& [name, cut] : byName(doc.tblMaterial, "Description", "Cut")) {
            QVERIFY2(cut > 0, name.c_str());
            QVERIFY2(contains(numbersOf(soils, QString::fromStdString(name)), cut), name.c_str());
            soilCut += cut;
        }
        QVERIFY(contains(numbersOf(soils, QStringLiteral("Total")), soilCut));
        // Every stratum cut is the grid's cut, topsoil and subsoil.
        QCOMPARE_LE(std::abs(soilCut - (calc.totals.SubsoilCut + calc.totals.TopsoilCut)), 1e-6 * soilCut);
        QVERIFY2(allText(soils).contains(volume), qPrintable(allText(soils)));

        QVERIFY(commands.Run(TReportId::Trench));
        const gv::report::PreparedReport trenches = host.printed;
        doc.tblTrench.setFiltered(false);
        int trenchCount = 0;
        double trenchCut = 0;
        for (doc.tblTrench.first(); !doc.tblTrench.eof(); doc.tblTrench.next(), ++trenchCount) {
            const double len = doc.tblTrench.fieldByName("Length").asFloat();
            const double cut = doc.tblTrench.fieldByName("Cut").asFloat();
            QVERIFY(len > 0 && cut > 0);
            QVERIFY2(contains(numbersOf(trenches, QStringLiteral("Length:")), len), qPrintable(QString::number(len)));
            QVERIFY2(contains(numbersOf(trenches, QStringLiteral("Length:")), cut), qPrintable(QString::number(cut)));
            trenchCut += cut;
        }
        QCOMPARE(trenchCount, 2);
        // A trench's length runs along the ground: metres in a millimetre project.
        for (const auto& row : trenches.rows)
            if (!row.cells.empty() && row.cells.front().text == QStringLiteral("Length:"))
                QCOMPARE(row.cells.at(2).text, horizontal);
        QVERIFY2(allText(trenches).contains(length), qPrintable(allText(trenches)));

        QVERIFY(commands.Run(TReportId::AreaFull));
        const gv::report::PreparedReport areas = host.printed;
        const auto sizes = byName(doc.tblPoly, "Area_Name", "Area");
        QCOMPARE(sizes.size(), std::size_t(2));
        for (const auto& [name, area] : sizes) {
            QVERIFY(area > 0);
            QVERIFY2(contains(numbersOf(areas, QStringLiteral("Area:")), area), name.c_str());
        }
        QVERIFY(commands.Run(TReportId::MaterialVolumes));
        const gv::report::PreparedReport materials = host.printed;
        double layerVolume = 0;
        doc.tblPoly.setFiltered(false);
        for (doc.tblPoly.first(); !doc.tblPoly.eof(); doc.tblPoly.next())
            for (doc.tblPolyLayer.first(); !doc.tblPolyLayer.eof(); doc.tblPolyLayer.next())
                layerVolume += doc.tblPolyLayer.fieldByName("Volume").asFloat();
        const auto grand = numbersOf(materials, QStringLiteral("Total"));
        double printedSum = 0;
        for (const double v : grand)
            printedSum += v;
        QVERIFY2(std::abs(printedSum - layerVolume) <= 1e-9 * layerVolume,
                 qPrintable(QStringLiteral("%1 %2").arg(printedSum).arg(layerVolume)));
    }

    // Every trench dimension is labelled with the unit its number is in: the
    // figures, read back in the units the reports name, work out by hand to
    // the cut both reports print. A flat-bottom trench with 1:1 walls, 4 ft
    // deep under a level site, 100 ft long.
    void trenchLabelsNameTheUnitsOfTheirNumbers()
    {
        headless::Calculator calc;
        calc.Open(QStringLiteral(GRAVELON_CALC_DATA "/topsoil_trench.ewd").toStdString());
        gv::Dataset& t = calc.doc.tblTrench;
        t.setFiltered(false);
        t.first();
        t.edit();
        t.fieldByName("Slope_Wall_Rise").setAsFloat(12);
        t.fieldByName("Slope_Wall_Run").setAsFloat(1);
        t.post();
        CalculatingHost host(calc);
        TReportCommands commands(host);
        const std::map<QString, double> feet{{"in", 1.0 / 12}, {"ft", 1.0}, {"CY", 27.0}};
        // The number after a caption, in feet (or cubic feet), by the unit printed after it.
        const auto read = [&feet](const gv::report::PreparedReport& p, const QString& caption) {
            for (const auto& row : p.rows)
                for (std::size_t i = 0; i + 2 < row.cells.size(); ++i)
                    if (row.cells[i].text == caption && row.cells[i + 1].number) {
                        QString unit = row.cells[i + 2].text;
                        unit.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
                        const auto f = feet.find(unit);
                        return f == feet.end() ? std::nan("") : *row.cells[i + 1].number * f->second;
                    }
            return std::nan("");
        };
        QVERIFY(commands.Run(TReportId::Trench));
        const gv::report::PreparedReport trench = host.printed;
        const double rise = read(trench, QStringLiteral("Wall Rise:")), run = read(trench, QStringLiteral("Wall Run:"));
        const double width = read(trench, QStringLiteral("Width:")), length = read(trench, QStringLiteral("Length:"));
        const double cut = read(trench, QStringLiteral("Cut:"));
        QVERIFY2(!std::isnan(rise + run + width + length + cut), qPrintable(allText(trench)));
        QVERIFY(allText(trench).contains(QStringLiteral("Depth (ft)")));
        const double depth = 4, slope = run / rise;
        QCOMPARE(slope, 1.0);
        const double byHand = (slope * depth * depth + width * depth) * length;
        QVERIFY2(std::abs(cut - byHand) <= 0.05 * 27, qPrintable(QStringLiteral("%1 %2").arg(cut).arg(byHand)));
        QVERIFY(std::abs(byHand - 2400) < 1e-6);

        QVERIFY(commands.Run(TReportId::TrenchDefinition));
        const gv::report::PreparedReport definition = host.printed;
        QCOMPARE(read(definition, QStringLiteral("Sloped Wall Rise:")), rise);
        QCOMPARE(read(definition, QStringLiteral("Sloped Wall Run:")), run);
        QCOMPARE(read(definition, QStringLiteral("Width:")), width);
    }

    // The topsoil's two loose figures in Cut by Soil Type each say which
    // swell they are taken at: the soil type's row its own swell, the
    // strip's line the Calculations page's site swell.
    void cutBySoilTypeNamesTheSwellOfEachLooseFigure()
    {
        headless::Calculator calc;
        calc.Open(QStringLiteral(GRAVELON_CALC_DATA "/report_totals.ewd").toStdString());
        TdmDirt& doc = calc.doc;
        doc.setBoringDefaults("1.31", "1.31", true);
        calc.host.setTopsoilSwell("1.25");
        CalculatingHost host(calc);
        TReportCommands commands(host);
        QVERIFY(commands.Run(TReportId::CutBySoilType));
        const gv::report::PreparedReport soils = host.printed;
        const double stripped = calc.totals.TopsoilCut;
        QVERIFY(stripped > 0);
        QCOMPARE(calc.totals.TopsoilSiteSwell, 1.25);

        const std::vector<double> row = numbersOf(soils, QStringLiteral("Topsoil"));
        QCOMPARE(row.size(), std::size_t(3)); // cut, swell, loose
        QCOMPARE(row[1], 1.31);
        QVERIFY(std::abs(row[2] - row[0] * 1.31) <= 0.051);

        const QString strip = QStringLiteral("Topsoil Strip (Site Swell 1.25)");
        const std::vector<double> line = numbersOf(soils, strip);
        QVERIFY2(line.size() == 2, qPrintable(allText(soils)));
        QVERIFY(std::abs(line[0] - stripped) <= 0.051);
        QVERIFY(std::abs(line[1] - stripped * 1.25) <= 0.051);
        QVERIFY2(numbersOf(soils, QStringLiteral("Topsoil Strip")).empty(), qPrintable(allText(soils)));
    }
};

QTEST_MAIN(tst_ReportTotals)
#include "tst_ReportTotals.moc"
