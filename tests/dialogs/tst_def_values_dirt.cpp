/*
 * Checks how TQMVDefaultValues_Dirt keeps one record of drawing defaults per kind of object, and
 * how those records travel to and from an INI file. Takeoff, Include and Proposed together select
 * a record, and the set...Defaults methods store through that selection. Restore fills the records
 * from the file or from built-in seeds, while Execute shows a form whose ticked boxes decide which
 * records are written. The tests reach the same file directly through file(), to prepare it or to
 * see what was written.
 */
#include "dialogs/def_values_dirt.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/ui/WhenModal.h"

#include <functional>

namespace {

// One row of the selector table: the three selector values and the record they must lead to.
struct SelectorCase {
    std::int32_t takeoff;
    bool include;
    bool proposed;
    TQMVDefaultRecord record;
};

} // namespace

class TestDefValuesDirt : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. A new folder replaces the last one, so no test sees another's
    // settings; only the path is built here, and the INI file does not exist until something
    // writes it.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        ini = dir->filePath(QStringLiteral("Gravelon.ini"));
    }

    void selectorPicksTheRecord();
    void setDefaultsStoreIntoTheKindsRecord();
    void missingSectionGivesTheSeeds();
    void recordsAreReadFromTheirKeys();
    void okWritesOnlyTickedRecords();
    void cancelWritesNothing();
    void allNoneAndHiddenRows();
    void soilFactorsKeepTheirValueWhenMissing();

private:
    // Opens the same file the component is given in setUp, so both sides must keep using ini.
    std::shared_ptr<gv::IniFile> file() { return gv::IniFile::open(ini.toStdString()); }
    void setUp(TQMVDefaultValues_Dirt& d)
    {
        d.SetINIFile(ini);
        d.SetINISection(QStringLiteral("Defaults"));
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

void TestDefValuesDirt::selectorPicksTheRecord()
{
    // Takeoff 0 to 2 choose between include and exclude, and 3, 4, 5 and 7 between existing and
    // proposed. 6, 8 and 9 have a single record whatever the flags say. Numbers outside 0 to 9,
    // such as -3, 10 and 99, fall back to the boundary records.
    const SelectorCase cases[] = {
        {0, true, false, drBoundaryInclude},      {0, false, true, drBoundaryExclude},
        {1, true, false, drTopsoilStripInclude},  {1, false, false, drTopsoilStripExclude},
        {2, true, true, drTopsoilSpreadInclude},  {2, false, true, drTopsoilSpreadExclude},
        {3, false, false, drContourExisting},     {3, true, true, drContourProposed},
        {4, true, false, drPointElevExisting},    {4, false, true, drPointElevProposed},
        {5, false, false, drAreaElevExisting},    {5, false, true, drAreaElevProposed},
        {6, false, false, drTrenchProposed},      {6, true, true, drTrenchProposed},
        {7, false, false, drDesignLineExisting},  {7, false, true, drDesignLineProposed},
        {8, false, true, drBoringLogExisting},    {9, true, false, drLengthProposed},
        {10, true, true, drBoundaryInclude},      {10, false, true, drBoundaryExclude},
        {-3, true, false, drBoundaryInclude},     {99, false, false, drBoundaryExclude},
    };
    TQMVDefaultValues_Dirt d;
    for (const SelectorCase& c : cases) {
        d.SetTakeoff(c.takeoff);
        d.SetInclude(c.include);
        d.SetProposed(c.proposed);
        QCOMPARE(d.SelectedRecord(), c.record);
        // Gives each combination its own colour, so a value left by an earlier row cannot pass:
        // takeoff 3 with both flags set gives 0x10000 + 48 + 2 + 1 = 0x10033. The flags add at
        // most 3, less than the step of 16 between takeoffs.
        const TColor colour = 0x10000 + c.takeoff * 16 + c.include * 2 + c.proposed;
        d.SetObjectColor(colour);
        d.SetFillStyle(c.takeoff + 20);
        // Written through the selector but read by record name, which proves where the value
        // landed; ObjectColor() below then reads it back through the selector.
        QCOMPARE(d.Record(c.record).ObjectColor, colour);
        QCOMPARE(d.Record(c.record).FillStyle, c.takeoff + 20);
        QCOMPARE(d.ObjectColor(), colour);
    }
}

void TestDefValuesDirt::setDefaultsStoreIntoTheKindsRecord()
{
    TQMVDefaultValues_Dirt d;
    // The last two arguments are include and takeoff: false and 1 select the topsoil strip exclude
    // record. The call leaves the selector there, as the next checks show.
    d.setRegionDefaults(0x11, 3, 2, zrpsBox, 9, false, 1);
    QCOMPARE(d.Record(drTopsoilStripExclude), (TQMVDefaultValue{0x11, 3, 2, zrpsBox, 9}));
    QCOMPARE(d.Takeoff(), 1);
    QVERIFY(!d.Include());

    d.setAreaDefaults(0x22, 2, 1, zrpsX, 12, true);
    QCOMPARE(d.Record(drAreaElevProposed), (TQMVDefaultValue{0x22, 2, 1, zrpsX, 12}));

    // a trench or a length drawn with a hatch still stores fill and point style 0
    d.setTrenchDefaults(0x33, 4, 3, 2);
    QCOMPARE(d.Record(drTrenchProposed), (TQMVDefaultValue{0x33, 4, 3, zrpsCross, 0}));
    d.setLengthDefaults(0x44, 1, 4);
    QCOMPARE(d.Record(drLengthProposed), (TQMVDefaultValue{0x44, 1, 4, zrpsCross, 0}));

    // borings are existing only: the proposed argument has no effect
    d.setBoringLogDefaults(0x55, 2, 0, zrpsDiamond, 1, true);
    QVERIFY(!d.Proposed());
    QCOMPARE(d.Record(drBoringLogExisting), (TQMVDefaultValue{0x55, 2, 0, zrpsDiamond, 1}));

    d.setContourDefaults(0x66, 1, 0, zrpsCross, 1, false);
    d.setPointDefaults(0x77, 1, 0, zrpsCircle, 1, true);
    d.setDesignLineDefaults(0x88, 2, 1, zrpsCross, 1, false);
    QCOMPARE(d.Record(drContourExisting).ObjectColor, TColor(0x66));
    QCOMPARE(d.Record(drPointElevProposed).PointStyle, zrpsCircle);
    QCOMPARE(d.Record(drDesignLineExisting).ObjectColor, TColor(0x88));
}

void TestDefValuesDirt::missingSectionGivesTheSeeds()
{
    TQMVDefaultValues_Dirt d;
    setUp(d);
    // These two properties feed the seeds, so they have to be set before Restore. The point style
    // reaches the length record as well as the boring log one.
    d.LengthLineColor = 0x4080FF;
    d.BoringLogPointStyle = zrpsTriangle;
    d.Restore();
    // Include and exclude seeds share colour and line and differ in fill: 1 against 7 for the
    // boundary.
    QCOMPARE(d.Record(drBoundaryInclude), (TQMVDefaultValue{0x808080, 2, 0, zrpsCross, 1}));
    QCOMPARE(d.Record(drBoundaryExclude), (TQMVDefaultValue{0x808080, 2, 0, zrpsCross, 7}));
    QCOMPARE(d.Record(drTopsoilStripInclude), (TQMVDefaultValue{0xFF0000, 1, 0, zrpsCross, 1}));
    QCOMPARE(d.Record(drTopsoilStripExclude).FillStyle, 4);
    QCOMPARE(d.Record(drTopsoilSpreadInclude).ObjectColor, TColor(0x004000));
    QCOMPARE(d.Record(drTopsoilSpreadExclude).FillStyle, 5);
    // For these four kinds the seeds differ between existing and proposed only in colour.
    for (auto r : {drContourExisting, drPointElevExisting, drAreaElevExisting, drDesignLineExisting})
        QCOMPARE(d.Record(r), (TQMVDefaultValue{0x008000, 1, 0, zrpsCross, 1}));
    for (auto r : {drContourProposed, drPointElevProposed, drAreaElevProposed, drDesignLineProposed})
        QCOMPARE(d.Record(r), (TQMVDefaultValue{0x0000FF, 1, 0, zrpsCross, 1}));
    QCOMPARE(d.Record(drTrenchProposed), (TQMVDefaultValue{0x800000, 1, 0, zrpsCross, 1}));
    QCOMPARE(d.Record(drBoringLogExisting), (TQMVDefaultValue{0x008080, 1, 0, zrpsTriangle, 1}));
    QCOMPARE(d.Record(drLengthProposed), (TQMVDefaultValue{0x4080FF, 1, 0, zrpsTriangle, 1}));
}

void TestDefValuesDirt::recordsAreReadFromTheirKeys()
{
    {
        // The braces let go of this handle before the component reads the file.
        auto f = file();
        f->WriteInteger("Defaults", "Contour Existing: Object Color", 123);
        f->WriteInteger("Defaults", "Contour Existing: Line Width", 3);
        f->WriteInteger("Defaults", "Contour Existing: Line Style", 2);
        // Point styles are stored as numbers; 5 reads back as zrpsDiamond.
        f->WriteInteger("Defaults", "Contour Existing: Point Style", 5);
        f->WriteInteger("Defaults", "Contour Existing: FillStyle", 17);
        // The only key written for this record: a record need not be complete for its keys to be
        // used.
        f->WriteInteger("Defaults", "Trench (Proposed): Line Width", 4);
        f->WriteInteger("Defaults", "Lengths: Object Color", 77);
        // Cut down to a byte, 300 would become 44; the check below expects 0 instead, which is
        // also the seed.
        f->WriteInteger("Defaults", "Area Elev Proposed: Line Style", 300); // not a byte
    }
    TQMVDefaultValues_Dirt d;
    setUp(d);
    d.Restore();
    QCOMPARE(d.Record(drContourExisting), (TQMVDefaultValue{123, 3, 2, zrpsDiamond, 17}));
    QCOMPARE(d.Record(drTrenchProposed).LineWidth, 4);
    QCOMPARE(d.Record(drLengthProposed).ObjectColor, TColor(77));
    QCOMPARE(d.Record(drAreaElevProposed).LineStyle, std::uint8_t(0));
}

void TestDefValuesDirt::okWritesOnlyTickedRecords()
{
    TQMVDefaultValues_Dirt d;
    setUp(d);
    // Two records are changed in memory, but only the contour one gets ticked, so the boundary one
    // must not reach the file.
    d.setContourDefaults(0x123456, 2, 3, zrpsBoxX, 9, true);
    d.setRegionDefaults(0x654321, 1, 1, zrpsCross, 30, false, 0);
    // Set up before Execute, because Execute runs the modal form and returns once it is closed.
    whenModal<TdlgSaveDefaults>([](TdlgSaveDefaults* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Save Default Object Properties"));
        f->Box(drContourProposed)->setChecked(true);
        f->btnOK->click();
    });
    QVERIFY(d.Execute());
    auto f = file();
    QCOMPARE(f->ReadInteger("Defaults", "Contour Proposed: Object Color"), 0x123456);
    QCOMPARE(f->ReadInteger("Defaults", "Contour Proposed: Line Width"), 2);
    QCOMPARE(f->ReadInteger("Defaults", "Contour Proposed: Line Style"), 3);
    QCOMPARE(f->ReadInteger("Defaults", "Contour Proposed: Point Style"), int(zrpsBoxX));
    QCOMPARE(f->ReadInteger("Defaults", "Contour Proposed: FillStyle"), 9);
    QVERIFY(!f->ValueExists("Defaults", "Boundary Exclude: Object Color"));

    // All: every record's five keys
    whenModal<TdlgSaveDefaults>([](TdlgSaveDefaults* f) {
        f->btnAll->click();
        f->btnOK->click();
    });
    QVERIFY(d.Execute());
    // The 30 set before the first Execute is written only now: leaving a record unticked skips the
    // writing but keeps its value in memory.
    f = file();
    QCOMPARE(f->ReadInteger("Defaults", "Boundary Exclude: FillStyle"), 30);
    for (const char* name : {"Boundary Include", "Topsoil Respread Exclude", "Point Elev Existing",
                             "Trench (Proposed)", "Design Line Proposed", "Boring Log Existing",
                             "Lengths"})
        for (const char* key : {": Object Color", ": Line Width", ": Line Style", ": Point Style",
                                ": FillStyle"})
            QVERIFY2(f->ValueExists("Defaults", std::string(name) + key), name);
}

void TestDefValuesDirt::cancelWritesNothing()
{
    TQMVDefaultValues_Dirt d;
    setUp(d);
    // Everything is ticked first, so an empty file afterwards is due to Cancel and not to a lack
    // of ticks.
    whenModal<TdlgSaveDefaults>([](TdlgSaveDefaults* f) {
        f->btnAll->click();
        f->btnCancel->click();
    });
    QVERIFY(!d.Execute());
    QVERIFY(!file()->ValueExists("Defaults", "Boundary Include: Object Color"));
}

void TestDefValuesDirt::allNoneAndHiddenRows()
{
    TQMVDefaultValues_Dirt d;
    setUp(d);
    d.UseDesignLines = false;
    d.UseBoringLogs = true;
    bool checked = false;
    whenModal<TdlgSaveDefaults>([&checked](TdlgSaveDefaults* f) {
        // A box can be ticked from code although its row is hidden.
        f->Box(drDesignLineExisting)->setChecked(true);
        QVERIFY(f->lblDesignLine->isHidden());
        QVERIFY(f->Box(drDesignLineExisting)->isHidden());
        QVERIFY(f->Box(drDesignLineProposed)->isHidden());
        QVERIFY(!f->lblBoringLog->isHidden());
        QVERIFY(f->Box(drDesignLineExisting)->isChecked()); // hidden, state kept
        f->btnAll->click();
        // Covers every record, so All and None must reach the hidden boxes too.
        for (int r = 0; r < drRecordCount; ++r)
            QVERIFY(f->Box(TQMVDefaultRecord(r))->isChecked());
        f->btnNone->click();
        for (int r = 0; r < drRecordCount; ++r)
            QVERIFY(!f->Box(TQMVDefaultRecord(r))->isChecked());
        // Set after the last check: a failed QVERIFY leaves only the lambda, and a form that never
        // showed would run none of it.
        checked = true;
        f->btnCancel->click();
    });
    d.Execute();
    QVERIFY(checked);

    d.UseBoringLogs = false;
    whenModal<TdlgSaveDefaults>([](TdlgSaveDefaults* f) {
        QVERIFY(f->lblBoringLog->isHidden());
        QVERIFY(f->Box(drBoringLogExisting)->isHidden());
        f->btnCancel->click();
    });
    d.Execute();
}

void TestDefValuesDirt::soilFactorsKeepTheirValueWhenMissing()
{
    // The file gets one factor only, so the restore meets both a present and a missing key.
    file()->WriteString("Defaults", "Subsoil Site Swell", "1.25");
    TQMVDefaultValues_Dirt d;
    setUp(d);
    d.TopsoilWaste = QStringLiteral("25");
    d.SubsoilSiteSwell = QStringLiteral("1.31");
    // The key in the file wins over the value in memory (1.31 becomes 1.25), while the waste
    // factor has no key and keeps its 25. Style records get seeds when missing; factors do not.
    d.restoreTopsoilFactors();
    QCOMPARE(d.TopsoilWaste, QStringLiteral("25"));
    QCOMPARE(d.SubsoilSiteSwell, QStringLiteral("1.25"));

    d.TopsoilImportSwell = QStringLiteral("1.4");
    // Writes factors that the file never had, such as the waste of 25, and not just the one
    // changed last.
    d.saveTopsoilFactors();
    auto f = file();
    QCOMPARE(f->ReadString("Defaults", "Topsoil Import Swell"), std::string("1.4"));
    QCOMPARE(f->ReadString("Defaults", "Topsoil Waste"), std::string("25"));
    // the soil factors alone: no style records
    QVERIFY(!f->ValueExists("Defaults", "Boundary Include: Object Color"));
}

QTEST_MAIN(TestDefValuesDirt)
#include "tst_def_values_dirt.moc"
