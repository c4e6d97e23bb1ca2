// The window's panel sizes, cross-section choices and grid column widths
// kept in the settings file from one run to the next.

#include "TestFrame.h"

#include "mainwindow/CrossSectionsPage.h"
#include "mainwindow/PanelSplitter.h"
#include "mainwindow/SoilAnalysisPage.h"
#include "mainwindow/TakeoffPage.h"

#include "dialogframework/PosSaver.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/UiServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using SplitterOf = std::function<TPanelSplitter*(TfrmEarthBase&)>;

// One splitter whose panel size goes into the settings file. The key is its name in the "Main
// Form" section, and the function finds the splitter in whichever window it is given, so one table
// serves both the window that saves and the one that restores.
struct Split {
    const char* key;
    SplitterOf splitter;
    int defaultSize; // -1: the splitter's own share
};

// The order of this table matters. Sizes are handed out by position, counting up from 111, so
// "Strata Display Split", fourth in the list, is saved as 114, and the restoring loop counts the
// same way.
const std::vector<Split>& splits()
{
    static const std::vector<Split> s{
        {"Takeoff Splitter Position", [](TfrmEarthBase& w) { return w.TakeoffPage()->splProperties(); }, 200},
        {"Soil Display Strata Split", [](TfrmEarthBase& w) { return w.SoilAnalysisPage()->splSoilStrata(); }, 350},
        {"Soil Display Split", [](TfrmEarthBase& w) { return w.SoilAnalysisPage()->splSoil(); }, -1},
        {"Strata Display Split", [](TfrmEarthBase& w) { return w.SoilAnalysisPage()->splStrata(); }, 160},
        {"Cross Section Control Split", [](TfrmEarthBase& w) { return w.CrossSectionsPage()->splXSectionControl(); },
         200},
        {"Cross Section Button Split", [](TfrmEarthBase& w) { return w.CrossSectionsPage()->splXSectionButton(); },
         200}};
    return s;
}

// The grid of a section and a field it shows.
struct GridCase {
    // Doubles as the settings file section that holds the column widths of this grid.
    const char* section;
    // A pointer to member rather than a data source, because the table is built once while the
    // tests create several windows, each with its own document.
    gv::DataSource TdmDirt_Base::*source;
    const char* field;
};

// Widths follow the position here just as sizes do in the splitter table: counting from 5, "Area
// Corners" gets 5 and "Boring Logs", the eighth, gets 12.
const std::vector<GridCase>& gridCases()
{
    static const std::vector<GridCase> g{{"Area Corners", &TdmDirt_Base::dsPolyXY, "X"},
                                         {"Region Corners", &TdmDirt_Base::dsRegionXY, "Y"},
                                         {"Design Lines", &TdmDirt_Base::dsDes_LineXY, "X"},
                                         {"Area Layers", &TdmDirt_Base::dsPolyLayer, "Depth"},
                                         {"Trench", &TdmDirt_Base::dsTrenchXY, "X"},
                                         {"Borings", &TdmDirt_Base::dsBoringLogs, "Depth"},
                                         {"Soil Materials", &TdmDirt_Base::dsMaterial, "Description"},
                                         {"Boring Logs", &TdmDirt_Base::dsStrata, "TopElevation"}};
    return g;
}

// Finds grids by what they show, not by object name: a grid matches when its data set is the very
// one behind the case's data source. Several grids may match, and the result is empty when none
// does, so check it before calling front().
std::vector<gv::DBGrid*> gridsOver(TfrmEarthBase& w, const GridCase& c)
{
    std::vector<gv::DBGrid*> grids;
    for (gv::DBGrid* g : w.findChildren<gv::DBGrid*>())
        if (g->dataSet() == (w.dmDirt.get()->*c.source).dataSet())
            grids.push_back(g);
    return grids;
}

} // namespace

// The save and restore tests go through the window's position saver: give it the settings file
// name first, then call Save or Restore. The temporary file is the only link between the saving
// and the restoring window.
class TestFrmEarthSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // The global pointer is cleared before the fake is replaced by a fresh one, so nothing can
        // reach it halfway and no recorded state passes to the next test.
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // A size waits until the splitter is shown and big enough, then the panel
    // has it and the other side the rest.
    void panelSizeWaitsForTheSplitter()
    {
        // The splitter takes ownership of both labels through addWidget and deletes them when it
        // goes out of scope.
        TPanelSplitter s(Qt::Horizontal);
        auto* rest = new QLabel(QStringLiteral("plan"));
        auto* panel = new QLabel(QStringLiteral("panel"));
        s.addWidget(rest);
        s.addWidget(panel);
        s.setPanel(panel);
        // -1 stands for "no size asked for yet".
        QCOMPARE(s.panelSize(), -1);
        s.setPanelSize(150);
        // Not shown yet, the splitter reports the size asked for, not one measured from the panel.
        QCOMPARE(s.panelSize(), 150);
        s.resize(600, 200);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(panel->width(), 150);
        QCOMPARE(s.panelSize(), 150);
        // The handle takes its share too: with a handle 4 wide, the other side would have 600 - 4
        // - 150 = 446.
        QCOMPARE(rest->width(), 600 - s.handleWidth() - 150);
    }

    // Closed and opened again, the window has the panel sizes, the
    // cross-section choices and the column widths it had.
    void settingsComeBack()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("gravelon.ini");
        // Kept outside the block because the key of a column width contains the field's index, and
        // the first window is gone by the time the file is read.
        int xIndex = -1;
        {
            // The block destroys the first window before the second is built, as closing the
            // program would.
            TestFrame w;
            xIndex = w.dmDirt->tblPolyXY.fieldByName("X").index();
            w.FormPosSaver1()->setIniName(ini);
            // Distinct sizes, 111 to 116, so that two keys mixed up with each other would show as
            // a wrong number.
            int size = 111;
            for (const Split& s : splits())
                s.splitter(w)->setPanelSize(size++);
            w.CrossSectionsPage()->cbXSectionStrip()->setChecked(true);
            int chars = 5;
            for (const GridCase& c : gridCases()) {
                const auto grids = gridsOver(w, c);
                QVERIFY2(!grids.empty(), c.section);
                // Only the first grid over the data set is given the width, but after the restore
                // the width is expected in whichever grids show that data.
                grids.front()->setDisplayWidth(c.field, chars++);
            }
            w.FormPosSaver1()->Save();
        }
        auto file = gv::IniFile::open(ini.toStdString());
        // The file is read directly, so a key misspelled alike in saving and restoring cannot go
        // unnoticed. The default 0 differs from the expected 114, so a missing key fails.
        QCOMPARE(file->ReadInteger("Main Form", "Strata Display Split", 0), 114);
        // the keys written after the widths are back in "Main Form"
        QCOMPARE(file->ReadInteger("Main Form", "Window Caption Style", -1), 1);
        // "Boring Logs" is the last grid section in the table. Getting the default -1 back shows
        // that the key was not written there by a section left open.
        QCOMPARE(file->ReadInteger("Boring Logs", "Window Caption Style", -1), -1);
        QCOMPARE(file->ReadInteger("Area Corners", "Field " + std::to_string(xIndex) + " Width", 0), 5);
        // Lets go of the file before the second window reads it.
        file.reset();

        TestFrame w;
        w.FormPosSaver1()->setIniName(ini);
        w.FormPosSaver1()->Restore();
        int size = 111;
        for (const Split& s : splits())
            QCOMPARE(s.splitter(w)->panelSize(), size++);
        QVERIFY(w.CrossSectionsPage()->cbXSectionStrip()->isChecked());
        // This box was never ticked, so it must stay clear even though its neighbour was saved as
        // ticked.
        QVERIFY(!w.CrossSectionsPage()->cbXSectionRespread()->isChecked());
        int chars = 5;
        for (const GridCase& c : gridCases()) {
            for (gv::DBGrid* g : gridsOver(w, c))
                QCOMPARE(g->displayWidth(c.field), chars);
            // Counts per case and not per grid, matching the saving loop: two grids over the same
            // data expect the same width.
            ++chars;
        }
        // A project opened later rebuilds the columns; the widths stay.
        openProject(w, fixture("level_fill.ewd"));
        for (gv::DBGrid* g : gridsOver(w, gridCases().front()))
            QCOMPARE(g->displayWidth("X"), 5);
    }

    // A missing or negative value leaves the default.
    void missingOrNegativeKeepsTheDefault_data()
    {
        QTest::addColumn<QString>("stored");
        // An empty value means that no file is written at all, so Restore meets a name with
        // nothing behind it.
        QTest::newRow("missing") << QString();
        QTest::newRow("negative") << QStringLiteral("-1");
    }
    void missingOrNegativeKeepsTheDefault()
    {
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString ini = dir.filePath("gravelon.ini");
        const GridCase& corners = gridCases().front();
        TestFrame w;
        w.resize(800, 700);
        if (!stored.isEmpty()) {
            // Scoped to this block, so the file object is gone before Restore opens the same name.
            auto file = gv::IniFile::open(ini.toStdString());
            for (const Split& s : splits())
                file->WriteString("Main Form", s.key, stored.toStdString());
            const int xIndex = w.dmDirt->tblPolyXY.fieldByName("X").index();
            file->WriteString(corners.section, "Field " + std::to_string(xIndex) + " Width", stored.toStdString());
        }
        // Taken before Restore, since the grid's own width is the default to be kept; the
        // splitters have theirs in the table.
        const int before = gridsOver(w, corners).front()->displayWidth(corners.field);
        w.FormPosSaver1()->setIniName(ini);
        w.FormPosSaver1()->Restore();
        // For "Soil Display Split" the expected -1 means that no size was asked for and the
        // splitter shares out the space itself.
        for (const Split& s : splits())
            QCOMPARE(s.splitter(w)->panelSize(), s.defaultSize);
        QCOMPARE(gridsOver(w, corners).front()->displayWidth(corners.field), before);
    }

private:
    gv::FakeUserInterface ui;
};

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFrmEarthSettings)
#include "tst_frmEarth_Settings.moc"
