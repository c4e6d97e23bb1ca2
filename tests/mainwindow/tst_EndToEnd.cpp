// The program's window from opening a project to saving it again: every
// figure the window shows equals what the calculation tool works out.

#include "digitizing/frmEarth_Main.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/GridDataPage.h"
#include "mainwindow/View3DPage.h"
#include "mainwindow/DocumentNotifier.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"
#include "mainwindow/dlg_Startup.h"
#include "drawing/QMVPanZoom.h"
#include "AccessibleWalk.h"
#include "TestFrame.h"
#include "support/EventCounter.h"
#include "support/PaintCounter.h"
#include "support/TabletTestRig.h"

#include "dialogs/DialogTest.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgProperties.h"
#include "dialogframework/PosSaver.h"
#include "dialogframework/dlg_Base.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogs/dlgBoringSetup.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "dialogs/qmvscale_base.h"
#include "platform/report/PrinterPage.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "reports/dlg_ReportFont.h"
#include "document/CalcRunner.h"
#include "document/ProjectFile.h"
#include "document/ProjectFileLines.h"
#include "document/EarthworkTotals.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/FileDialogColumns.h"
#include "platform/ui/WhenModal.h"
#include "reports/QExport4Dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QMenuBar>
#include <QRegularExpression>
#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QProcess>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kData = QStringLiteral(GRAVELON_CALC_DATA);

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the calculation tool works out for a file: opened, grid laid out, calculated.
struct Expected {
    std::unique_ptr<headless::Calculator> calc = std::make_unique<headless::Calculator>();
    explicit Expected(const QString& path)
    {
        calc->Open(path.toStdString());
        calc->LayOutGrid();
        calc->Calculate();
    }
};

// A HOME of the test's own: the settings file starts empty and goes with it.
struct OwnHome {
    QByteArray home = qgetenv("HOME");
    QTemporaryDir dir;
    OwnHome() { qputenv("HOME", dir.path().toLocal8Bit()); }
    ~OwnHome() { qputenv("HOME", home); }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
};

// The five soil factor edits' texts, in the page's order.
QStringList factorTexts(TfrmEarthBase& w)
{
    QStringList t;
    for (int f = 0; f < TEarthworkTotals::FactorCount; ++f)
        t << w.CalculationsPage()->factorText(TCalculationsPage::TFactor(f));
    return t;
}

// What the calculation tool prints for a file: its quantities and grid,
// without the balance and the timings.
QJsonObject toolQuantities(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral(GRAVELON_CALC_TOOL), {path});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        return {};
    QJsonObject o = QJsonDocument::fromJson(tool.readAllStandardOutput().split('\n').value(0)).object();
    o.remove(QStringLiteral("balance"));
    o.remove(QStringLiteral("timings_ms"));
    return o;
}

// The same quantities of a calculated document (the window's or the tool's own).
QJsonObject quantitiesOf(TdmDirt& d)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString("{" + headless::QuantitiesJson(d) + "}")).object();
}

// The grid a project file keeps: size, resolution and the offsets of its squares.
struct StoredGrid {
    std::int32_t size = 0, calcRes = 0;
    double offsetX = 0, offsetY = 0;
    bool operator==(const StoredGrid&) const = default;
};

StoredGrid storedGrid(const QString& path)
{
    headless::Calculator c;
    c.Open(path.toStdString());
    const THeaderInfo& h = *c.doc.HeaderInfo();
    return {c.doc.GridSize(), h.CalcRes, h.GridOffsetX, h.GridOffsetY};
}

StoredGrid gridOf(TdmDirt& d)
{
    const THeaderInfo& h = *d.HeaderInfo();
    return {d.GridSize(), h.CalcRes, h.GridOffsetX, h.GridOffsetY};
}

// The program's window with the report preview replaced by a capture: the
// pages each report prepared (and, with GRAVELON_SHOT_DIR set, a PDF of it).
class CapturingMain : public TfrmEarthMain {
public:
    std::vector<std::size_t> pages;
    void ShowReport(gv::report::Report& report) override
    {
        const gv::report::PreparedReport prepared = report.prepare();
        pages.push_back(prepared.pages.size());
        const QString dir = qEnvironmentVariable("GRAVELON_SHOT_DIR");
        if (!dir.isEmpty())
            gv::report::exportReport(prepared, gv::report::ExportFormat::Pdf,
                                     dir + QStringLiteral("/report-%1.pdf").arg(pages.size()), QLatin1Char(','));
    }
};

// Acts on the modal form of type TForm once it shows; disarmed when the
// guard goes, so a form that never shows leaves nothing behind.
template <class TForm>
struct WhenShown {
    std::shared_ptr<bool> armed = std::make_shared<bool>(true);
    bool acted = false;
    explicit WhenShown(std::function<void(TForm*)> act) { poll(std::move(act)); }
    ~WhenShown() { *armed = false; }
    void poll(std::function<void(TForm*)> act)
    {
        QTimer::singleShot(0, [this, act, armed = armed] {
            if (!*armed)
                return;
            auto* f = qobject_cast<TForm*>(QApplication::activeModalWidget());
            if (!f) {
                poll(act);
                return;
            }
            acted = true;
            act(f);
            if (f->isVisible())
                f->reject();
        });
    }
};

// The first page of a PDF as pdftoppm draws it at 100 pixels to the inch;
// null without pdftoppm.
QImage pdfPage(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                   pdf + QStringLiteral("-page")});
    p.waitForFinished(120000);
    return QImage(pdf + QStringLiteral("-page.png"));
}

// Pixels of about the colour.
int pixelsLike(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60 &&
                std::abs(c.blue() - color.blue()) < 60)
                ++n;
        }
    return n;
}

} // namespace

class tst_EndToEnd : public QObject {
    Q_OBJECT

private:
    gv::FakeUserInterface ui;
    QTemporaryDir dir;

    QString copyOf(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        QFile::copy(kData + QLatin1Char('/') + name, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // The level site as it comes (not positioned) and a positioned copy of
    // it, left open in the window; empty names when either fails.
    std::pair<QString, QString> unplacedAndPlaced(TfrmEarthMain& w)
    {
        const QString unplaced = copyOf(QStringLiteral("level_fill.ewd"));
        if (!w.OpenProjectFile(unplaced))
            return {};
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Shrink = 1.0;
        h.Origin = {0.0, 0.0};
        const QString placed = dir.filePath(QStringLiteral("placed.ewd"));
        w.dmDirt->SetFileName(placed.toStdString());
        if (!TProjectFile(*w.dmDirt).SaveFile())
            return {};
        return {unplaced, placed};
    }
    // The window on screen with the level site opened by the menu, as it
    // comes or its positioned copy: both paths, or empty names when a step failed.
    std::pair<QString, QString> shownOn(TfrmEarthMain& w, bool placed)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return {};
        const auto files = unplacedAndPlaced(w);
        const QString& opened = placed ? files.second : files.first;
        if (opened.isEmpty())
            return {};
        ui.answerOpenFile(opened.toStdString());
        if (!w.alProject().execute(w.Menus().actProjOpen))
            return {};
        QCoreApplication::processEvents();
        return files;
    }
    QString shownOnPlaced(TfrmEarthMain& w) { return shownOn(w, true).second; }
    // The header lines of a 200 x 200 ft site, up to its boundary's record,
    // whose point count is `corners`.
    static QStringList siteLines(qint64 corners)
    {
        QStringList lines{QStringLiteral("[Header]=12")};
        for (int i = 1; i <= 8; ++i)
            lines << QStringLiteral("0=%1\t\t\t0").arg(i);
        lines << QStringLiteral("92=1\t0\t0\t0\t1\t0\t1") << QStringLiteral("94=0\t100\t100\t1\t1\t1\t1\t1\t50\t45\t0\t0\t0")
              << QStringLiteral("95=20\t1\t1\t1\t1") << QStringLiteral("96=20\t0\t0\t0\t0\t0\t0")
              << QStringLiteral("97=3\t\t1200\t100\t0\t1\t1") << QStringLiteral("98=0\t0\t0\t0\t\t\t")
              << QStringLiteral("99=11000\t8500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1")
              << QStringLiteral("93=0\t0\t0\t0\t0\t200\t0\t200\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0")
              << QStringLiteral("[Region]=1\t0\tTrue\t0\t0\t0\t1\t1\t%1\tRegion 1\t\"\"\tPoints").arg(corners);
        return lines;
    }
    // A project file of the lines with its checksum line.
    QString writeProject(const QString& name, const QStringList& lines)
    {
        TProjectLineWriter w;
        for (const QString& l : lines)
            w.WriteLine(l.toStdString());
        w.WriteChecksumLine();
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QByteArray::fromStdString(w.Bytes()));
        return path;
    }
    // The window starts on a fresh project once the event loop runs; a
    // project is opened after that.
    static void started(TfrmEarthMain& w) { QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); })); }
    // The totals list shows as many decimals as the tool's, chosen in
    // Options > Decimal Places.
    static void decimalsOf(TfrmEarthBase& w, headless::Calculator& c)
    {
        TMainMenus& m = w.Menus();
        for (const auto& [menu, decimals] : {std::pair{m.mnuOptDecimalsLength, c.host.numberDecimalsL()},
                                             std::pair{m.mnuOptDecimalsArea, c.host.numberDecimalsA()},
                                             std::pair{m.mnuOptDecimalsVolume, c.host.numberDecimalsV()}}) {
            QAction* item = TMainMenus::valueItem(menu, decimals);
            QVERIFY(item && item->isEnabled());
            item->trigger();
            QVERIFY(item->isChecked());
        }
    }
    static void run(TfrmEarthBase& w, QAction* action) { QVERIFY(w.alProject().execute(action)); }
    // File > Open of a file the dialog answers with: how often the spy heard
    // a change meanwhile, or -1 when another file ended up open.
    int changesOpening(TfrmEarthMain& w, const QString& file, QSignalSpy& changes)
    {
        changes.clear();
        ui.answerOpenFile(file.toStdString());
        run(w, w.Menus().actProjOpen);
        return w.dmDirt->FileName() == file.toStdString() ? int(changes.count()) : -1;
    }
    // The totals the window shows, row by row.
    static QStringList shownTotals(TfrmEarthBase& w)
    {
        QStringList rows;
        QTreeWidget* list = w.CalculationsPage()->rlvTotals();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1).trimmed();
        return rows;
    }
    static QStringList expectedTotals(headless::Calculator& c, bool useExponents)
    {
        QStringList rows;
        for (const TTotalsRow& r : c.totals.Rows(TEarthworkTotals::SiteOf(c.doc, useExponents)))
            rows << QString::fromStdString(r.Label) + QLatin1Char('|') + QString::fromStdString(r.Bank).trimmed();
        return rows;
    }
    // File > Open, the file chosen in the open dialog.
    void openByMenu(TfrmEarthBase& w, const QString& path)
    {
        ui.answerOpenFile(path.toStdString());
        w.Menus().actProjOpen->trigger();
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
    }
    // The Calculations task button, then the page's Calculate button.
    static void calculateOnThePage(TfrmEarthBase& w)
    {
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        QCOMPARE(w.rgTask()->ItemIndex(), int(tpCalculations));
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QVERIFY(calculate && calculate->isVisible() && calculate->isEnabled());
        QTest::mouseClick(calculate, Qt::LeftButton);
    }
    // The window shown as the user sees it, with the tool's decimals.
    static void showLikeTheTool(TfrmEarthMain& w, headless::Calculator& c)
    {
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        decimalsOf(w, c);
    }

    // Reports wait, as take-off does, for the drawing's place on the tablet.
    static void readyForReports(TfrmEarthMain& w)
    {
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        w.UpdateTaskAvailability();
    }
    // The window, started, on a copy of a test project ready for reports.
    void openForReports(TfrmEarthMain& w, const char* name)
    {
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QLatin1String(name))));
        readyForReports(w);
    }
    // The window shown at a size, on a calculated copy of a test project.
    void shownCalculated(TfrmEarthMain& w, const QSize& size, const char* name)
    {
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openForReports(w, name);
        run(w, w.Menus().actProjCalculate);
        QVERIFY(w.GetCalculated());
    }
    // A writable copy of the sample project.
    QString sampleCopy()
    {
        const QString path = dir.filePath(QStringLiteral("sample-site.ewd"));
        QFile::remove(path);
        [&] { QVERIFY(QFile::copy(QStringLiteral(GRAVELON_SAMPLE_PROJECT), path)); }();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // The window shown, started, on a project ready for take-off and reports.
    void shownOn(TfrmEarthMain& w, const QString& path)
    {
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        readyForReports(w);
    }
    // Runs a report from the Reports menu and saves its preview as each
    // suffix asks ("saved.csv" ...); the files' texts (empty for a PDF).
    QStringList saveFromPreview(TfrmEarthMain& w, QAction* item, const std::vector<const char*>& suffixes)
    {
        QStringList texts;
        WhenShown<gv::report::ReportPreview> save([&](gv::report::ReportPreview* p) {
            for (const char* suffix : suffixes) {
                const QString file = dir.filePath(QStringLiteral("saved.") + QLatin1String(suffix));
                QFile::remove(file);
                p->saveTo(file);
                texts << (QLatin1String(suffix) == QLatin1String("pdf") ? QString() : QString::fromUtf8(bytesOf(file)));
            }
        });
        emit w.Menus().mnuReports->aboutToShow();
        [&] { QVERIFY(w.Menus().commands->execute(item)); }();
        [&] { QVERIFY(save.acted); }();
        while (texts.size() < static_cast<qsizetype>(suffixes.size()))
            texts << QString();
        return texts;
    }

private slots:
    void init()
    {
        ui = gv::FakeUserInterface();
        gv::setUserInterface(&ui);
    }
    void cleanup() { gv::setUserInterface(nullptr); }

    // A project file that is a FIFO or a device, given on the command line:
    // refused at once with the reason, not waited on or read without end.
    void projectThatIsNoFile()
    {
        const QString fifo = dir.filePath(QStringLiteral("pipe.ewd"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString zero = dir.filePath(QStringLiteral("zero.ewd"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zero));
        for (const QString& path : {fifo, zero}) {
            ui = gv::FakeUserInterface();
            TfrmEarthMain w;
            started(w);
            w.StartUp({path});
            QCOMPARE(ui.boxes.size(), std::size_t(1));
            QVERIFY2(QString::fromStdString(ui.boxes[0].text).contains(QStringLiteral("not a regular file")),
                     ui.boxes[0].text.c_str());
            QVERIFY(QString::fromStdString(w.dmDirt->FileName()) != path);
        }
        ::unlink(QFile::encodeName(fifo).constData());
    }

    // Crafted projects get messages that name the object at fault.
    void craftedProjectsNameTheObject_data()
    {
        QTest::addColumn<QString>("boundary");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        const QString boundary = QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        const QString spot = QStringLiteral("100\t100");
        QTest::newRow("point count 2147483647")
            << QStringLiteral("count") << spot << false
            << QStringLiteral("Line 20: Region 1 claims 2147483647 points, but its point lines end after 4");
        QTest::newRow("spot elevation at 1E308")
            << boundary << QStringLiteral("1E308\t100") << true
            << QStringLiteral("Existing Point Elevation 1 lies too far from the grid to be calculated");
        QTest::newRow("boundary corner at 1E308")
            << QStringLiteral("1\t0\t0\t2\t1E308\t0\t3\t200\t200\t4\t0\t200\t") << spot << true
            << QStringLiteral("The project boundary reaches too far to lay out a grid");
    }
    void craftedProjectsNameTheObject()
    {
        QFETCH(QString, boundary);
        QFETCH(QString, spot);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        const bool badCount = boundary == QStringLiteral("count");
        QStringList lines = siteLines(badCount ? 2147483647 : 4);
        lines << (badCount ? QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t") : boundary)
              << QStringLiteral("[Existing]") << QStringLiteral("[Point Elevation]=1\t100\t32768\t1\t1\t") + spot + QStringLiteral("\t\"\"")
              << QStringLiteral("[Proposed]") << QStringLiteral("[Point Elevation]=2\t98\t32768\t1\t1\t100\t100\t\"\"");
        const QString path = writeProject(QStringLiteral("crafted.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        QCOMPARE(w.OpenProjectFile(path), opens);
        if (opens) {
            THeaderInfo& h = *w.dmDirt->HeaderInfo();
            h.Origin = {0, 0};
            h.Shrink = 1.0;
            w.alProject().execute(w.Menus().actProjCalculate);
        }
        QStringList said;
        for (const auto& b : ui.boxes)
            said << QString::fromStdString(b.text);
        for (const auto& e : ui.exceptions)
            said << QString::fromStdString(e);
        QVERIFY2(said.join(QLatin1Char('\n')).contains(message), qPrintable(said.join(QLatin1Char('\n'))));
        QVERIFY(!said.join(QLatin1Char('\n')).contains(QStringLiteral("out of the integer range")));
    }

    // 3,000 proposed areas with every corner on one point: the window opens
    // the project without following each field of it (that took half a
    // minute and 700 MB), and the calculation names the first area.
    void manyDegenerateAreas()
    {
        QStringList lines = siteLines(4);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t") << QStringLiteral("[Existing]")
              << QStringLiteral("[Point Elevation]=1\t100\t32768\t1\t1\t100\t100\t\"\"") << QStringLiteral("[Proposed]")
              << QStringLiteral("[Point Elevation]=2\t98\t32768\t1\t1\t100\t100\t\"\"");
        for (int k = 1; k <= 3000; ++k)
            lines << QStringLiteral("[Area Elevation]=%1\t65280\t0\t2\t1\t1\t4\tA%1\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1").arg(k)
                  << QStringLiteral("1\t0.75\tGravel\t0\t\"\"")
                  << QStringLiteral("1\t100\t100\t98\t2\t100\t100\t98\t3\t100\t100\t98\t4\t100\t100\t98\t");
        const QString path = writeProject(QStringLiteral("areas.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(w.OpenProjectFile(path));
        QCOMPARE(allRecords(w.dmDirt->tblPoly), std::size_t(3000));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (areas.ewd)"));
        QVERIFY(!ui.boxes.empty());
        QVERIFY2(QString::fromStdString(ui.boxes.front().text).contains(QStringLiteral("area 1 - A1")), ui.boxes.front().text.c_str());
        QVERIFY(!w.dmDirt->Changed());
    }

    // A settings file that is a FIFO, a link to a device or larger than any
    // settings file: the window starts all the same and says once why the
    // settings are not kept.
    void settingsFileThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("oversized") << QStringLiteral("big");
    }
    void settingsFileThatIsNoFile()
    {
        QFETCH(QString, kind);
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir ownHome;
        qputenv("HOME", ownHome.path().toLocal8Bit());
        const auto back = qScopeGuard([&] {
            qputenv("HOME", home);
            gv::resetSettingsProblemReport();
        });
        const QString ini = gv::settingsFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        if (kind == QStringLiteral("fifo")) {
            QVERIFY(::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0);
        } else if (kind == QStringLiteral("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main Form]\r\n");
            f.write(QByteArray(int(gv::IniFile::kMaxFileBytes), ';'));
        }
        gv::resetSettingsProblemReport();
        QVERIFY(!gv::prepareSettingsFile().ok);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
            QVERIFY(w.close());
        }
        int told = 0;
        for (const gv::MessageBoxRequest& b : ui.boxes)
            told += b.title == "Settings";
        QCOMPARE(told, 1);
        QVERIFY(ui.exceptions.empty());
        QVERIFY(QFileInfo(ini).exists() && (kind == QStringLiteral("big")) == QFileInfo(ini).isFile());
    }

    // Open, calculate, balance, undo the balance, save as, reopen.
    void projectRoundTrip()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        Expected expected(path);
        TfrmEarthMain w;
        started(w);
        // The list shows as many decimals as the tool's.
        decimalsOf(w, *expected.calc);
        QVERIFY(w.OpenProjectFile(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (level_fill.ewd)"));
        // The Takeoff page is ready with the first kind.
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->currentText(), QStringLiteral("Project Boundary"));
        TMainMenus& m = w.Menus();
        QVERIFY(m.actProjCalculate->isEnabled());
        QVERIFY(!m.actProjBalance->isEnabled());

        run(w, m.actProjCalculate);
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.dmDirt->GridTotalSubFill(), expected.calc->doc.GridTotalSubFill());
        QCOMPARE(w.dmDirt->GridTotalSubCut(), expected.calc->doc.GridTotalSubCut());
        QCOMPARE(w.Totals().Balance, expected.calc->totals.Balance);
        QCOMPARE(shownTotals(w), expectedTotals(*expected.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(w.dmDirt->GridTotalSubFill() > 0);
        QVERIFY(!m.actProjCalculate->isEnabled());
        QVERIFY(m.actProjBalance->isEnabled());

        // Balance lowers the grade by what the totals say; nothing is left to move.
        ui.answer(gv::MsgButton::Yes);
        run(w, m.actProjBalance);
        QCOMPARE(w.dmDirt->BalanceAdjustmentCount(), 1);
        QVERIFY(m.actProjUndoBalance->isEnabled());
        QVERIFY(m.actProjCalculate->isEnabled());
        QVERIFY(!m.actProjBalance->isEnabled());
        ui.answer(gv::MsgButton::No); // the changed project is not saved before calculating
        run(w, m.actProjCalculate);
        expected.calc->Balance();
        expected.calc->Calculate();
        QCOMPARE(w.dmDirt->GridTotalSubFill(), expected.calc->doc.GridTotalSubFill());
        QVERIFY(std::abs(w.dmDirt->GridTotalSubFill()) < 1e-6);

        run(w, m.actProjUndoBalance);
        QCOMPARE(w.dmDirt->BalanceAdjustmentCount(), 0);
        QVERIFY(!m.actProjUndoBalance->isEnabled());
        ui.answer(gv::MsgButton::No);
        run(w, m.actProjCalculate);
        Expected original(path);
        QCOMPARE(w.dmDirt->GridTotalSubFill(), original.calc->doc.GridTotalSubFill());

        const QString saved = dir.filePath(QStringLiteral("saved.ewd"));
        ui.answerSaveFile(saved.toStdString());
        run(w, m.actProjSaveAs);
        QVERIFY(!w.dmDirt->Changed());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (saved.ewd)"));
        // The same project saved by the tool, byte for byte.
        const QString toolSaved = dir.filePath(QStringLiteral("tool.ewd"));
        original.calc->Save(toolSaved.toStdString());
        QVERIFY(!bytesOf(saved).isEmpty());
        QCOMPARE(bytesOf(saved), bytesOf(toolSaved));

        QVERIFY(w.OpenProjectFile(saved));
        run(w, m.actProjCalculate);
        QCOMPARE(w.dmDirt->GridTotalSubFill(), original.calc->doc.GridTotalSubFill());
        QCOMPARE(shownTotals(w), expectedTotals(*original.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(ui.exceptions.empty());
    }

    // Projects placed on the tablet, opened, calculated, saved and opened
    // again through the window: the grid the file keeps never moves, and
    // every figure is the calculation tool's, before and after the save.
    void windowAgreesWithTheTool_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("quantity"); // the figure the project is about
        QTest::addColumn<double>("expected");
        // 2 ft of fill over 200 x 200 ft: 80,000 ft3.
        QTest::newRow("flat fill") << QStringLiteral("placed_fill.ewd") << QStringLiteral("subsoil/fill")
                                   << 80000.0 / 27.0;
        QTest::newRow("topsoil") << QStringLiteral("placed_topsoil.ewd") << QStringLiteral("topsoil/strip") << -1.0;
        QTest::newRow("strata") << QStringLiteral("placed_strata.ewd") << QStringLiteral("subsoil/cut")
                                << 200000.0 / 27.0;
        QTest::newRow("trench") << QStringLiteral("placed_trench.ewd") << QStringLiteral("trenches/cut") << -1.0;
        // 0.5 m over 20 x 20 m.
        QTest::newRow("metric") << QStringLiteral("placed_metric.ewd") << QStringLiteral("subsoil/fill") << 200.0;
        QTest::newRow("no grid size") << QStringLiteral("placed_auto.ewd") << QStringLiteral("subsoil/fill") << -1.0;
    }
    void windowAgreesWithTheTool()
    {
        QFETCH(QString, file);
        QFETCH(QString, quantity);
        QFETCH(double, expected);
        const QString path = copyOf(file);
        const StoredGrid stored = storedGrid(path);
        Expected tool(path);
        const QJsonObject printed = toolQuantities(path);
        QVERIFY2(!printed.isEmpty(), "the calculation tool printed nothing");
        QCOMPARE(printed, quantitiesOf(tool.calc->doc));
        const QStringList parts = quantity.split(QLatin1Char('/'));
        const double figure = printed.value(parts[0]).toObject().value(parts[1]).toDouble();
        QVERIFY(figure > 0);
        if (expected > 0)
            QVERIFY2(std::abs(figure - expected) < 0.005, qPrintable(QString::number(figure)));

        TfrmEarthMain w;
        started(w);
        showLikeTheTool(w, *tool.calc);
        openByMenu(w, path);
        QVERIFY(!w.dmDirt->Changed());
        if (stored.size > 0)
            QCOMPARE(gridOf(*w.dmDirt), stored); // opening moves no square
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(w.Totals().Balance, tool.calc->totals.Balance);
        const bool exponents = w.Menus().mnuOptDimensionsUseExponents->isChecked();
        QCOMPARE(shownTotals(w), expectedTotals(*tool.calc, exponents));
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        // A size picked for a project without one shows in the choice.
        QCOMPARE(w.CalculationsPage()->rgGridSize()->ItemIndex(), w.GridSizing().SelectedButton());
        QVERIFY(w.CalculationsPage()->rgGridSize()->ItemIndex() >= 0);

        // File > Save: the file keeps its grid; the tool reads the same figures from it.
        w.dmDirt->setChanged(false, true);
        w.Menus().actProjSave->trigger();
        QVERIFY(!w.dmDirt->Changed());
        if (stored.size > 0)
            QCOMPARE(storedGrid(path), stored);
        QCOMPARE(toolQuantities(path), printed);

        openByMenu(w, path);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(shownTotals(w), expectedTotals(*tool.calc, exponents));
        QVERIFY(ui.exceptions.empty());
    }

    // A whole session by the user's routes alone: a project placed on the
    // tablet opened from the File menu; a proposed contour taken with the
    // puck, its elevation typed in the properties that ask for it, a point
    // taken back by the puck's Delete Last Point button (as a first start
    // maps the buttons) and take-off stopped from its menu; the project
    // saved as a new file and calculated to the tool's figures for that
    // file; reopened with the contour as taken, calculating alike; a report
    // saved from its preview as a PDF with pages.
    void aDigitizedProjectCalculatesReopensAndPrints()
    {
        OwnHome home; // a first start's puck buttons and options
        // The other tests run without a tablet.
        const auto noTablet = qScopeGuard([] {
            qunsetenv("HOLLENBRAK_WINTAB_LIBRARY");
            qunsetenv("HOLLENBRAK_CLASSES");
        });
        QVERIFY(tablettest::useSimulatedTablet(dir.filePath(QStringLiteral("classes.ini"))));
        // The topsoil site on a letter page at the tablet's lower left: drawing
        // (X, Y), in hundredths of an inch, lies at tablet (10 X, 10 (1100 - Y)).
        QStringList lines = QString::fromLatin1(bytesOf(kData + QStringLiteral("/placed_topsoil.ewd")))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.takeLast().startsWith(QStringLiteral("[X]="))); // its checksum
        lines.replaceInStrings(QRegularExpression(QStringLiteral("^99=11000\t8500\t")), QStringLiteral("99=1100\t850\t"));
        const QString path = writeProject(QStringLiteral("on_tablet.ewd"), lines);
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // the menus' keys reach the active window only
        openByMenu(w, path);
        TMainMenus& m = w.Menus();
        tablettest::SimPuck puck(*w.Tablet());
        const auto tap = [&puck](int x, int y) { return puck.tap(10 * x, 10 * (1100 - y)); };
        constexpr std::uint32_t deleteLastPoint = 1u << 6;

        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QTest::mouseClick(w.TakeoffPage()->rgProposed()->Buttons().at(1), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        WhenShown<Tdlg_Properties> properties([](Tdlg_Properties* f) {
            f->edtElevation->setFocus();
            f->edtElevation->selectAll();
            QTest::keyClicks(f->edtElevation, QStringLiteral("103"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(tap(20, 100));
        QTRY_VERIFY(properties.acted);
        QVERIFY(tap(100, 150) && tap(150, 120));
        QVERIFY(puck.press(deleteLastPoint, 0, 0));
        QVERIFY(tap(180, 100));
        emit m.mnuTakeoff->aboutToShow();
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Stop Takeoff"));
        m.actStopTakeoff->trigger();
        QVERIFY(!w.StartDigitizingDown());
        const auto proposed = [&w](auto& read) {
            return read(w.dmDirt->OnContourEvent(), [&w] { w.dmDirt->ScanContour(true, false); });
        };
        const std::vector<std::vector<TQMVRealPoint>> taken{{{20, 100}, {100, 150}, {180, 100}}};
        QCOMPARE(proposed(tablettest::objects), taken);
        QCOMPARE(proposed(tablettest::firstElevations), QList<double>{103});

        const QString saved = dir.filePath(QStringLiteral("digitized.ewd"));
        ui.answerSaveFile(saved.toStdString());
        emit m.mnuFile->aboutToShow();
        QVERIFY(m.actProjSaveAs->isEnabled());
        m.actProjSaveAs->trigger();
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), saved);
        QVERIFY(!w.dmDirt->Changed());
        const QJsonObject printed = toolQuantities(saved);
        QVERIFY2(!printed.isEmpty(), "the calculation tool printed nothing");
        QVERIFY(printed != toolQuantities(path)); // the contour counts
        Expected tool(saved);
        decimalsOf(w, *tool.calc);
        const QStringList totals = expectedTotals(*tool.calc, m.mnuOptDimensionsUseExponents->isChecked());
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(w.Totals().Balance, tool.calc->totals.Balance);
        QCOMPARE(shownTotals(w), totals);

        openByMenu(w, saved);
        QCOMPARE(proposed(tablettest::objects), taken);
        QCOMPARE(proposed(tablettest::firstElevations), QList<double>{103});
        calculateOnThePage(w);
        QCOMPARE(quantitiesOf(*w.dmDirt), printed);
        QCOMPARE(shownTotals(w), totals);

        saveFromPreview(w, m.mnuRptCutFillSummary, {"pdf"});
        QVERIFY(bytesOf(dir.filePath(QStringLiteral("saved.pdf"))).count("/Type /Page\n") > 0);
        QVERIFY(ui.exceptions.empty());
        QVERIFY(ui.boxes.empty());
    }

    // A project opened and looked round is the project as stored: its grid
    // stays where it was placed, nothing counts as a change, New asks
    // nothing and the file is not rewritten.
    void anOpenedProjectIsUntouched_data()
    {
        QTest::addColumn<QString>("file");
        // 0 File > Open, 1 Recent Projects, 2 command line, 3 File > Open after
        // the window saved the project with a size of its own typed in Other
        QTest::addColumn<int>("route");
        for (const char* file : {"placed_fill.ewd", "placed_metric.ewd", "placed_strata.ewd", "placed_trench.ewd",
                                 "placed_auto.ewd", "level_fill.ewd"})
            QTest::addRow("%s, File > Open", file) << QString::fromLatin1(file) << 0;
        QTest::newRow("recent projects") << QStringLiteral("placed_fill.ewd") << 1;
        QTest::newRow("command line") << QStringLiteral("placed_metric.ewd") << 2;
        QTest::newRow("other size") << QStringLiteral("placed_fill.ewd") << 3;
    }
    void anOpenedProjectIsUntouched()
    {
        QFETCH(QString, file);
        QFETCH(int, route);
        const QString path = copyOf(file);
        if (route == 3) {
            TfrmEarthMain first;
            started(first);
            first.show();
            QVERIFY(QTest::qWaitForWindowActive(&first));
            openByMenu(first, path);
            QTest::mouseClick(first.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
            TQMVRadioGroup* sizes = first.CalculationsPage()->rgGridSize();
            QTest::mouseClick(sizes->Buttons().at(sizes->Buttons().size() - 1), Qt::LeftButton);
            QLineEdit* other = first.CalculationsPage()->edtGridOther();
            QVERIFY(other->isVisible());
            other->setFocus();
            other->selectAll();
            // Calculate and Save take the size still in the edit.
            QTest::keyClicks(other, QStringLiteral("25"));
            ui.answer(gv::MsgButton::No);
            calculateOnThePage(first);
            QCOMPARE(first.dmDirt->GridSize(), 25);
            other->setFocus();
            other->selectAll();
            QTest::keyClicks(other, QStringLiteral("50"));
            first.Menus().actProjSave->trigger();
            QVERIFY(!first.dmDirt->Changed());
            QCOMPARE(storedGrid(path).size, 50);
            route = 0;
        }
        const QByteArray before = bytesOf(path);
        const StoredGrid stored = storedGrid(path);
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (route == 0) {
            openByMenu(w, path);
        } else if (route == 1) {
            w.MRUFileList()->InsertItem(0, path);
            QVERIFY(!w.MRUFileList()->MenuItems().isEmpty());
            w.MRUFileList()->MenuItems().first()->trigger();
        } else {
            w.StartUp({path});
        }
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        // The user looks at every page open to an uncalculated project.
        for (int page : {tpTakeoff, tpCalculations, tpCrossSections, tpGridData, tpOverview}) {
            QAbstractButton* button = w.rgTask()->Buttons().at(page);
            if (button->isEnabled())
                QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QVERIFY(!w.dmDirt->Changed());
        // A project without a size gets the one the tool would pick; a stored one stays.
        if (stored.size > 0)
            QCOMPARE(gridOf(*w.dmDirt), stored);
        const std::size_t asked = ui.boxes.size();
        w.Menus().actProjNew->trigger();
        QCOMPARE(ui.boxes.size(), asked);
        QVERIFY(w.dmDirt->FileName().empty());
        QCOMPARE(bytesOf(path), before);
        QVERIFY(ui.exceptions.empty());
    }

    // An elevation changed in the properties panel counts at the next
    // Calculate, saved or still being typed; until then the totals say
    // they are out of date.
    // Save As to a place that cannot take the file tells why and leaves the
    // project the one it was: its title, the file Save writes, and the recent
    // projects, which never get the name that was not written.
    void aFailedSaveAsKeepsTheProjectsFile()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        const QByteArray before = bytesOf(path);
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openByMenu(w, path);
        w.OverviewPage()->udfPanel(1)->show();
        QLineEdit* field = w.OverviewPage()->udfEdit(1);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Riverside Mall"));
        QVERIFY(w.dmDirt->Changed());

        // A file stands where the folder would be.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ui.answerSaveFile(dir.filePath(QStringLiteral("blocker/riverside.ewd")).toStdString());
        const std::size_t told = ui.exceptions.size();
        w.Menus().actProjSaveAs->trigger();
        QCOMPARE(ui.exceptions.size(), told + 1);
        QVERIFY2(ui.exceptions.back().find("Not a directory") != std::string::npos, ui.exceptions.back().c_str());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (placed_fill.ewd)"));
        QCOMPARE(w.FileNameText(), path);
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(bytesOf(path), before);

        w.Menus().actProjSave->trigger();
        QVERIFY(!w.dmDirt->Changed());
        QVERIFY(bytesOf(path).contains("Riverside Mall"));
        w.Menus().actProjNew->trigger();
        QCOMPARE(w.MRUFileList()->Items(), QStringList{path});
        QCOMPARE(ui.exceptions.size(), told + 1);
    }

    void editedElevationCountsAtCalculate_data()
    {
        QTest::addColumn<int>("how"); // 0 Save pressed, 1 focus moved on, 2 still in the edit
        QTest::newRow("saved") << 0;
        QTest::newRow("entered") << 1;
        QTest::newRow("typed") << 2;
    }
    void editedElevationCountsAtCalculate()
    {
        QFETCH(int, how);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        Expected tool(path);
        TfrmEarthMain w;
        started(w);
        showLikeTheTool(w, *tool.calc);
        openByMenu(w, path);
        calculateOnThePage(w);
        QCOMPARE(quantitiesOf(*w.dmDirt), quantitiesOf(tool.calc->doc));

        // The proposed point, one foot higher.
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QComboBox* kind = w.TakeoffPage()->cmbTakeoff();
        kind->setCurrentIndex(4);
        w.cmbTakeoffSelect();
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        TdmDirt& d = *w.dmDirt;
        QVERIFY(d.tblPoint.locate("Point_No", {gv::Value(std::int32_t(2))}));
        emit w.Notifier().selectionChanged();
        QCoreApplication::processEvents(); // the panel shows the point before the user types
        auto* elevation = w.TakeoffPage()->propertyPages()->widget(4)->findChild<QLineEdit*>(QStringLiteral("edElevation"));
        QVERIFY(elevation && elevation->isEnabled());
        elevation->setFocus();
        elevation->selectAll();
        QTest::keyClicks(elevation, QStringLiteral("103"));
        if (how == 0)
            w.TakeoffPage()->propertyPages()->widget(4)->findChild<QToolButton*>(QStringLiteral("btnSaveChanges"))->click();
        else if (how == 1)
            QTest::keyClick(elevation, Qt::Key_Tab);
        if (how == 0) {
            QVERIFY(d.Changed());
            QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        }
        ui.answer(gv::MsgButton::No); // not saved before calculating
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        const double fill = w.dmDirt->GridTotalSubFill();
        QVERIFY2(std::abs(fill - 120000.0 / 27.0) < 0.005, qPrintable(QString::number(fill)));
        QCOMPARE(shownTotals(w).filter(QStringLiteral("  Fill:")).value(0),
                 QStringLiteral("  Fill:|") + QString::number(120000.0 / 27.0, 'f', w.NumberDecimals_V()));
        DialogShot(&w, QStringLiteral("calculations-current"));
        // Stale totals are greyed: the list's text in the style's disabled colour.
        const auto listText = [&w](QPalette::ColorGroup group) {
            const QTreeWidget* list = w.CalculationsPage()->rlvTotals();
            return std::pair{list->palette().color(QPalette::Active, QPalette::Text),
                             list->style()->standardPalette().color(group, QPalette::Text)};
        };
        const auto [current, active] = listText(QPalette::Active);
        QCOMPARE(current, active);

        // Balance: the totals are stale until calculated again.
        ui.answer(gv::MsgButton::Yes);
        w.Menus().actProjBalance->trigger();
        QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        QVERIFY(w.CalculationsPage()->lblTotalsOutOfDate()->isVisible());
        const auto [stale, disabled] = listText(QPalette::Disabled);
        QCOMPARE(stale, disabled);
        QVERIFY(stale != active);
        DialogShot(&w, QStringLiteral("calculations-out-of-date"));
        ui.answer(gv::MsgButton::No);
        calculateOnThePage(w);
        QVERIFY(w.CalculationsPage()->totalsShownAsCurrent());
        QCOMPARE(listText(QPalette::Active).first, active);
        QVERIFY(std::abs(w.dmDirt->GridTotalSubFill()) < 1e-6);
        QVERIFY(ui.exceptions.empty());
    }

    // What is typed into the Overview's fields goes into the file by every
    // way the project is saved, and typing counts as a change.
    void overviewFieldsAreSaved_data()
    {
        QTest::addColumn<int>("how"); // 0 Save, 1 Save As, 2 the prompt of New, 3 the prompt at close, 4 autosave
        QTest::newRow("Save") << 0;
        QTest::newRow("Save As") << 1;
        QTest::newRow("New asks") << 2;
        QTest::newRow("close asks") << 3;
        QTest::newRow("autosave") << 4;
    }
    void overviewFieldsAreSaved()
    {
        QFETCH(int, how);
        OwnHome home; // closing writes the recent projects
        QVERIFY(gv::prepareSettingsFile().ok);
        QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            openByMenu(w, path);
            // The project's first two fields, shown with their captions.
            w.OverviewPage()->setUdfCaption(1, QStringLiteral("Project: "));
            w.OverviewPage()->udfPanel(1)->show();
            QLineEdit* field = w.OverviewPage()->udfEdit(1);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("Riverside Mall"));
            QVERIFY(w.dmDirt->Changed());
            switch (how) {
            case 0: w.Menus().actProjSave->trigger(); break;
            case 1:
                path = dir.filePath(QStringLiteral("riverside.ewd"));
                ui.answerSaveFile(path.toStdString());
                w.Menus().actProjSaveAs->trigger();
                break;
            case 2:
                ui.answer(gv::MsgButton::Yes);
                w.Menus().actProjNew->trigger();
                QVERIFY(w.OverviewPage()->udfEdit(1)->text().isEmpty());
                break;
            case 3:
                ui.answer(gv::MsgButton::Yes);
                QVERIFY(w.close());
                break;
            case 4:
                w.setAutoSave(1);
                w.timAutoSave()->start(0);
                QTRY_VERIFY(!w.dmDirt->Changed());
                break;
            }
            QVERIFY(!w.dmDirt->Changed());
        }
        TfrmEarthMain again;
        started(again);
        openByMenu(again, path);
        QCOMPARE(again.OverviewPage()->udfEdit(1)->text(), QStringLiteral("Riverside Mall"));
        QCOMPARE(again.OverviewPage()->udfLabel(1)->text(), QStringLiteral("Project: "));
        QVERIFY(ui.exceptions.empty());
    }

    // Every change a user makes to the project counts as one: the save
    // prompt asks and autosave writes it.
    void everyEditMarksTheProjectChanged_data()
    {
        QTest::addColumn<int>("edit");
        const char* names[] = {"only stratum deleted", "stratum deleted", "maximum elevation",
                               "minimum elevation",    "elevation step",  "boring logs choice",
                               "soil factor",          "slope boundaries", "slope rise",
                               "grid size",            "resolution",      "other grid size",
                               "grid data view",       "show O.B.",       "elevation in the panel",
                               "object deleted",       "boundary corner deleted", "copy trench option",
                               "copy layer option",    "3-D data",        "3-D view",
                               "3-D out of bounds",    "balance"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void everyEditMarksTheProjectChanged()
    {
        QFETCH(int, edit);
        // Balance is offered for projects without borings only.
        const QString path = copyOf(edit == 22 ? QStringLiteral("placed_fill.ewd") : QStringLiteral("placed_strata.ewd"));
        TfrmEarthMain w;
        started(w);
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        TMainMenus& m = w.Menus();
        const auto click = [](TQMVRadioGroup* group, int i) { QTest::mouseClick(group->Buttons().at(i), Qt::LeftButton); };
        const auto typeInto = [](QLineEdit* e, const QString& text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        const auto page = [&](int task) { click(w.rgTask(), task); };
        const auto kind = [&](int k) {
            page(tpTakeoff);
            w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(k);
            w.cmbTakeoffSelect();
        };
        const auto panel = [&](int k, const char* name) {
            return w.TakeoffPage()->propertyPages()->widget(k)->findChild<QWidget*>(QString::fromLatin1(name));
        };
        // The Delete of a grid's navigator on the properties panel.
        const auto deleteRow = [&](int k, const char* grid) {
            auto* nav = panel(k, grid);
            QVERIFY(nav);
            ui.answer(gv::MsgButton::Ok);
            static_cast<gv::DBNavigator*>(nav)->click(gv::DBNavigator::Delete);
        };
        const auto saved = [&] {
            m.actProjSave->trigger();
            QVERIFY(!d.Changed());
        };
        switch (edit) {
        case 0:
        case 1:
            kind(8);
            QVERIFY(d.tblBorings.locate("Boring_id", {gv::Value(std::string("B-1"))}));
            d.tblBorings.setSelected(d.tblBorings.IndexField->asInteger());
            emit w.Notifier().selectionChanged();
            QCoreApplication::processEvents();
            QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(2));
            if (edit == 0) {
                deleteRow(8, "navSoilLayers");
                QCoreApplication::processEvents();
                QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(1));
                saved();
            }
            deleteRow(8, "navSoilLayers");
            QCoreApplication::processEvents();
            QCOMPARE(d.tblBoringLogs.recordCount(), std::size_t(edit == 0 ? 0 : 1));
            break;
        case 2: page(tpOverview); typeInto(w.OverviewPage()->neMaxElevation(), QStringLiteral("110")); break;
        case 3: page(tpOverview); typeInto(w.OverviewPage()->neMinElevation(), QStringLiteral("90")); break;
        case 4: page(tpOverview); typeInto(w.OverviewPage()->neElevationStep(), QStringLiteral("2")); break;
        case 5: page(tpOverview); click(w.OverviewPage()->rgBoringLogs(), 0); break;
        case 6:
            page(tpCalculations);
            typeInto(w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste), QStringLiteral("15"));
            break;
        case 7: page(tpCalculations); click(w.CalculationsPage()->rgSlopeBoundaries(), 0); break;
        case 8:
            page(tpCalculations);
            click(w.CalculationsPage()->rgSlopeBoundaries(), 0);
            saved();
            typeInto(w.CalculationsPage()->findChild<QLineEdit*>(QStringLiteral("neMatchRise")), QStringLiteral("3"));
            break;
        case 9: page(tpCalculations); click(w.CalculationsPage()->rgGridSize(), 2); break;
        case 10: page(tpCalculations); click(w.CalculationsPage()->rgResolution(), 2); break;
        case 11:
            page(tpCalculations);
            click(w.CalculationsPage()->rgGridSize(), 7);
            saved();
            typeInto(w.CalculationsPage()->edtGridOther(), QStringLiteral("25"));
            break;
        case 12:
            page(tpGridData);
            click(w.GridDataPage()->rgStake_CutFill(), w.GridDataPage()->cutFill() ? 1 : 0);
            break;
        case 13:
            page(tpGridData);
            if (w.GridDataPage()->cutFill())
                click(w.GridDataPage()->rgStake_CutFill(), 1);
            saved();
            click(w.GridDataPage()->rgShowOB(), 0);
            break;
        case 14:
        case 15:
            kind(4);
            w.TakeoffPage()->rgProposed()->SetItemIndex(1);
            QVERIFY(d.tblPoint.locate("Point_No", {gv::Value(std::int32_t(2))}));
            emit w.Notifier().selectionChanged();
            QCoreApplication::processEvents();
            if (edit == 14) {
                typeInto(static_cast<QLineEdit*>(panel(4, "edElevation")), QStringLiteral("96"));
                static_cast<QToolButton*>(panel(4, "btnSaveChanges"))->click();
            } else {
                ui.answer(gv::MsgButton::Ok);
                static_cast<QToolButton*>(panel(4, "btnDeleteObject"))->click();
            }
            break;
        case 16:
            kind(0);
            QVERIFY(d.tblRegion.locate("Region_No", {gv::Value(std::int32_t(1))}));
            emit w.Notifier().selectionChanged();
            deleteRow(0, "navCorners");
            break;
        case 17:
        case 18: {
            QMenu* menu = edit == 17 ? m.mnuOptCopyTrenchDef : m.mnuOptCopyLayerInfo;
            emit menu->aboutToShow();
            for (QAction* a : menu->actions())
                if (!a->isChecked() && a->data().isValid()) {
                    a->trigger();
                    break;
                }
            break;
        }
        case 19:
        case 20:
        case 21:
            page(tp3DView);
            saved();
            if (edit == 19)
                click(w.View3DPage()->rg3DData(), 1);
            else if (edit == 20)
                click(w.View3DPage()->rg3DView(), 1);
            else
                QTest::mouseClick(w.View3DPage()->sb3DDisplayOB(), Qt::LeftButton);
            break;
        case 22:
            calculateOnThePage(w);
            QVERIFY(w.GetCalculated());
            saved();
            QVERIFY(m.actProjBalance->isEnabled());
            ui.answer(gv::MsgButton::Yes);
            m.actProjBalance->trigger();
            QCOMPARE(d.BalanceAdjustmentCount(), 1);
            break;
        }
        QVERIFY2(d.Changed(), "the edit left the project unchanged");
        // Closing asks; Cancel keeps the window and the edit.
        const std::size_t before = ui.boxes.size();
        ui.answer(gv::MsgButton::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(ui.boxes.size(), before + 1);
        QCOMPARE(ui.boxes.back().title, std::string("Save Changes"));
        QVERIFY(ui.exceptions.empty());
    }

    // A check of the Checking menu stays on through a save: the objects it
    // left out stay out, and the file holds every object.
    void checkSurvivesASave()
    {
        const QString path = copyOf(QStringLiteral("placed_strata.ewd"));
        TfrmEarthMain w;
        started(w);
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        QLineEdit* max = w.OverviewPage()->neMaxElevation();
        max->selectAll();
        QTest::keyClicks(max, QStringLiteral("98"));
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(4);
        w.cmbTakeoffSelect();
        QTest::mouseClick(w.TakeoffPage()->rgView()->Buttons().at(0), Qt::LeftButton); // "Takeoff"
        TMainMenus& m = w.Menus();
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingAboveMax->isEnabled());
        m.mnuCheckingAboveMax->trigger();
        // Existing points above 98: the one at 100 shows.
        const std::size_t shown = d.tblPoint.recordCount();
        QCOMPARE(shown, std::size_t(1));
        d.setChanged(true, true);
        m.actProjSave->trigger();
        QVERIFY(!d.Changed());
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingAboveMax->isChecked());
        QCOMPARE(d.tblPoint.recordCount(), shown);
        QVERIFY(d.CheckAbove());
        // Autosave too.
        d.setChanged(true, true);
        w.setAutoSave(1);
        w.timAutoSave()->start(0);
        QTRY_VERIFY(!d.Changed());
        QCOMPARE(d.tblPoint.recordCount(), shown);
        // The file has both points.
        headless::Calculator c;
        c.Open(path.toStdString());
        c.doc.tblPoint.setFiltered(false);
        QCOMPARE(c.doc.tblPoint.recordCount(), std::size_t(2));
        m.mnuCheckingAboveMax->trigger();
        QVERIFY(!d.CheckAbove());
    }

    // Soil factors: Restore Default gives the program's defaults when none
    // were saved, the saved ones after Save as Default; either way the
    // totals are stale and the project changed.
    void soilFactorDefaults()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        // A fresh project starts on the defaults.
        const auto factors = [&w] { return factorTexts(w); };
        const QStringList defaults{"25", "1.31", "1.31", "1.31", "1.31"};
        QCOMPARE(factors(), defaults);
        openByMenu(w, path);
        QCOMPARE(factors(), (QStringList{"20", "1.25", "1.3", "1.1", "1.2"}));
        w.show();
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        TMainMenus& m = w.Menus();
        m.mnuOptSoilRestoreDefault->trigger();
        QCOMPARE(factors(), defaults);
        QVERIFY(!w.GetCalculated());
        QVERIFY(w.dmDirt->Changed());
        QVERIFY(!w.CalculationsPage()->totalsShownAsCurrent());
        // Saved defaults come back.
        QLineEdit* waste = w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste);
        waste->setText(QStringLiteral("30"));
        m.mnuOptSoilSave->trigger();
        waste->setText(QStringLiteral("40"));
        m.mnuOptSoilRestoreDefault->trigger();
        QCOMPARE(waste->text(), QStringLiteral("30"));
        // ... and New starts from them.
        ui.answer(gv::MsgButton::No);
        m.actProjNew->trigger();
        QCOMPARE(waste->text(), QStringLiteral("30"));
        QVERIFY(!w.dmDirt->Changed());
    }

    // Boring Log Setup: depths chosen, the strata take depths at once (the
    // typed depth gives the bottom); topsoil soil types take a new topsoil
    // swell; Cancel takes back what the open dialog passed on.
    void boringSetupReachesTheProject_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void boringSetupReachesTheProject()
    {
        QFETCH(bool, accept);
        const QString path = copyOf(QStringLiteral("report_totals.ewd"));
        TfrmEarthMain w;
        started(w);
        openByMenu(w, path);
        TdmDirt& d = *w.dmDirt;
        ui.answer(gv::MsgButton::No);
        w.Menus().actProjCalculate->trigger();
        QVERIFY(w.GetCalculated());
        QVERIFY(!d.HeaderInfo()->BoringEnterDepths);
        WhenShown<Tdlg_BoringSetup> answer([accept](Tdlg_BoringSetup* f) {
            f->findChild<QRadioButton*>(QStringLiteral("rbDepth"))->click();
            f->TopsoilSwellEdit()->selectAll();
            QTest::keyClicks(f->TopsoilSwellEdit(), QStringLiteral("1.25"));
            // Leaving the page passes the choices on while the dialog is open.
            f->PageButton(1)->click();
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        w.Menus().actProjBoringSetup->trigger();
        QVERIFY(answer.acted);
        const THeaderInfo& h = *d.HeaderInfo();
        QCOMPARE(h.BoringEnterDepths, accept);
        QCOMPARE(d.tblBoringLogs.DepthField->readOnly(), !accept);
        QCOMPARE(d.tblBoringLogs.fieldByName("BottomElevation").readOnly(), accept);
        QVERIFY(d.tblMaterial.locate("Description", {gv::Value(std::string("Topsoil"))}));
        QCOMPARE(d.tblMaterial.SwellFactorField->asFloat(), accept ? 1.25 : h.BoringTopsoilSwell);
        if (!accept)
            return;
        QVERIFY(!w.GetCalculated());
        QCOMPARE(w.TopsoilSwell(), std::string("1.25"));
        QVERIFY(d.Changed());
        // The first stratum of B-1 entered by its depth.
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(8);
        w.cmbTakeoffSelect();
        QVERIFY(d.tblBorings.locate("Boring_id", {gv::Value(std::string("B-1"))}));
        emit w.Notifier().selectionChanged();
        auto* grid = w.TakeoffPage()->propertyPages()->widget(8)->findChild<gv::DBGrid*>(QStringLiteral("grdSoilLayers"));
        QVERIFY(grid);
        gv::DataSetModel& model = *grid->dataModel();
        int depth = -1, bottom = -1;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.field(c) && model.field(c)->fieldName() == "Depth")
                depth = c;
            if (model.field(c) && model.field(c)->fieldName() == "BottomElevation")
                bottom = c;
        }
        QVERIFY(depth >= 0 && bottom >= 0);
        QVERIFY(!(model.flags(model.index(0, bottom)) & Qt::ItemIsEditable));
        QVERIFY(model.setData(model.index(0, depth), QStringLiteral("2"), Qt::EditRole));
        if (d.tblBoringLogs.state() != gv::DatasetState::Browse)
            d.tblBoringLogs.post();
        QCoreApplication::processEvents();
        d.tblBoringLogs.first();
        QCOMPARE(d.tblBoringLogs.DepthField->asFloat(), 2.0);
        QCOMPARE(d.tblBoringLogs.fieldByName("BottomElevation").asFloat(), 98.0);
    }

    // New and the first start leave nothing of a project behind: factors,
    // totals, the grid choice, the balance.
    void newProjectStartsClean()
    {
        const QString path = copyOf(QStringLiteral("placed_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        const auto state = [&w] {
            QStringList s = factorTexts(w);
            s << QString::number(w.CalculationsPage()->rgGridSize()->ItemIndex())
              << QString::number(w.CalculationsPage()->rgResolution()->ItemIndex())
              << QString::number(w.CalculationsPage()->rlvTotals()->topLevelItemCount())
              << QString::number(w.Totals().Balance) << QString::number(w.Menus().actProjBalance->isEnabled())
              << QString::number(w.rgTask()->ItemIndex());
            return s;
        };
        const QStringList fresh = state();
        QCOMPARE(fresh.mid(5), (QStringList{"-1", "0", "0", "0", "0", "0"}));
        openByMenu(w, path);
        w.show();
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QVERIFY(state() != fresh);
        w.Menus().actProjNew->trigger();
        QCOMPARE(state(), fresh);
        QVERIFY(!w.dmDirt->Changed());
    }

    // The size warning never stops a project being opened; it shows once
    // the user goes to the grid, and after a calculation it shows again for
    // a size that gives too many points.
    void gridSizeWarning()
    {
        const QString path = copyOf(QStringLiteral("placed_large.ewd"));
        TfrmEarthMain w;
        started(w);
        w.show();
        openByMenu(w, path);
        const auto warnings = [this] {
            int n = 0;
            for (const gv::MessageBoxRequest& b : ui.boxes)
                n += b.title == "Check Grid Size";
            return n;
        };
        QCOMPARE(warnings(), 0);
        QCOMPARE(w.dmDirt->GridSize(), 10);
        TQMVRadioGroup* sizes = w.CalculationsPage()->rgGridSize();
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton); // 10 ft: 88 x 88 squares
        QCOMPARE(warnings(), 1);
        QTest::mouseClick(sizes->Buttons().at(4), Qt::LeftButton); // 200 ft
        QCOMPARE(warnings(), 1);
        ui.answer(gv::MsgButton::No);
        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QTest::mouseClick(sizes->Buttons().at(0), Qt::LeftButton);
        QCOMPARE(warnings(), 2);
        QCOMPARE(sizes->ItemIndex(), 0);
    }

    // The busy windows: the document's and the window's own, centred on the window.
    void busyDialogs()
    {
        TfrmEarthMain w;
        started(w);
        QCOMPARE(w.DocumentBusyDialog().caption(), std::string("Calculating"));
        QCOMPARE(w.BusyDialog().caption(), std::string("Calculating 3D Data"));
        QVERIFY(!w.DocumentBusyDialog().ScreenCenter());
        QVERIFY(!w.BusyDialog().ScreenCenter());
        QVERIFY(&w.dmDirt->BusyDialog() == static_cast<gv::IBusyDialog*>(&w.DocumentBusyDialog()));
    }

    // Reports menu choices and the delete confirmation are settings: kept
    // from one run to the next, and Confirm Deletions reaches the grids.
    void reportAndDeletionSettings()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const auto navigators = [](TfrmEarthBase& w) {
            QStringList confirm;
            for (const char* name : {"navCorners", "navLayers", "navSoilLayers"})
                for (int k : {0, 5, 8})
                    if (auto* nav = w.TakeoffPage()->propertyPages()->widget(k)->findChild<gv::DBNavigator*>(
                            QString::fromLatin1(name)))
                        confirm << QString::number(k) + QLatin1Char(':') + QString::fromLatin1(name) +
                                       (nav->confirmDelete() ? QStringLiteral("=1") : QStringLiteral("=0"));
            return confirm;
        };
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            TMainMenus& m = w.Menus();
            QVERIFY(m.mnuRptCSVComma->isChecked());
            QVERIFY(m.mnuRptExportHeaders->isChecked());
            QVERIFY(m.mnuOptConfirmDeletions->isChecked());
            QVERIFY(!navigators(w).isEmpty());
            QVERIFY(!navigators(w).join(QLatin1Char(' ')).contains(QStringLiteral("=0")));
            m.mnuRptCSVTab->trigger();
            m.mnuRptExportHeaders->trigger();
            m.mnuOptConfirmDeletions->trigger();
            QVERIFY(!navigators(w).join(QLatin1Char(' ')).contains(QStringLiteral("=1")));
            QVERIFY(!w.ReportOptions().CsvSeparatorIsComma);
            QVERIFY(!w.ReportOptions().ExportHeaders);
            QVERIFY(w.close());
        }
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        QCOMPARE(ini->ReadInteger("Main Form", "CSV Separator is Comma", -1), 0);
        QCOMPARE(ini->ReadInteger("Main Form", "Export Report Headers", -1), 0);
        QCOMPARE(ini->ReadInteger("Main Form", "Confirm Deletions", -1), 0);
        ini.reset();
        TfrmEarthMain again;
        started(again);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.Menus().mnuRptCSVTab->isChecked());
        QVERIFY(!again.Menus().mnuRptExportHeaders->isChecked());
        QVERIFY(!navigators(again).join(QLatin1Char(' ')).contains(QStringLiteral("=1")));
        QVERIFY(again.close());
    }

    // A report chosen from the Reports menu calculates first when needed
    // and prepares its pages.
    void reportFromTheMenu_data()
    {
        QTest::addColumn<bool>("calculateFirst");
        QTest::addColumn<QString>("item");
        QTest::newRow("cut and fill") << true << QStringLiteral("mnuRptCutFill");
        QTest::newRow("summary") << true << QStringLiteral("mnuRptCutFillSummary");
        QTest::newRow("summary, calculated by the report") << false << QStringLiteral("mnuRptCutFillSummary");
    }
    void reportFromTheMenu()
    {
        QFETCH(bool, calculateFirst);
        QFETCH(QString, item);
        CapturingMain w;
        openForReports(w, "level_fill.ewd");
        TMainMenus& m = w.Menus();
        if (calculateFirst)
            run(w, m.actProjCalculate);
        emit m.mnuReports->aboutToShow();
        auto* action = m.mnuReports->findChild<QAction*>(item);
        if (!action)
            action = w.findChild<QAction*>(item);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QVERIFY(!m.mnuRptSoilAnalysisComp->isEnabled()); // the project has no borings
        QVERIFY(m.commands->execute(action));
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.pages.size(), std::size_t{1});
        QVERIFY(w.pages.front() > 0);
        QVERIFY(!w.Busy());
        QVERIFY(ui.exceptions.empty());
    }

    // The Reports menu's set-up reaches what the preview saves: the font's
    // colour prints, "CSV Separator" and "Export Headers" shape every CSV
    // and text file, and the summary, which has no rows of its own, keeps
    // its lines without headers.
    void theReportSetUpReachesTheSavedFiles()
    {
        TfrmEarthMain w;
        openForReports(w, "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);

        WhenShown<TdlgReportFont> font([](TdlgReportFont* d) {
            QTest::keyClick(d->cmbColor(), Qt::Key_R);
            DialogShot(d, QStringLiteral("report-font"));
            QTest::mouseClick(d->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(m.commands->execute(m.mnuRptFont));
        QVERIFY(font.acted);
        QCOMPARE(w.ReportFontColor(), TColor(0x0000FF));

        // Headers are exported unless the user says otherwise.
        QVERIFY(m.mnuRptExportHeaders->isChecked());
        QVERIFY(m.mnuRptCSVComma->isChecked());
        m.mnuRptCSVTab->trigger();
        m.mnuRptExportHeaders->trigger();
        QVERIFY(!m.mnuRptExportHeaders->isChecked());
        QVERIFY(!m.mnuRptCSVComma->isChecked());

        const QStringList summary = saveFromPreview(w, m.mnuRptCutFillSummary, {"csv", "txt", "pdf"});
        QVERIFY2(summary[0].contains(QStringLiteral("Total Cut:\t")), qPrintable(summary[0]));
        QVERIFY2(summary[0].contains(QStringLiteral("Strip:\t370.4\t")), qPrintable(summary[0]));
        QVERIFY(!summary[0].contains(QStringLiteral("Page:")));
        QVERIFY(!summary[0].contains(QStringLiteral("Cut and Fill Summary")));
        QVERIFY2(summary[1].startsWith(QStringLiteral("Project Area:")), qPrintable(summary[1].left(100)));
        // The PDF prints everything, in the report font's red.
        const QImage page = pdfPage(dir.filePath(QStringLiteral("saved.pdf")));
        if (!page.isNull()) {
            QVERIFY(pixelsLike(page, QColor(255, 0, 0)) > 1000);
        }

        QStringList squares = saveFromPreview(w, m.mnuRptCutFill, {"csv"});
        QVERIFY2(squares[0].startsWith(QStringLiteral("A1\tO.B.\t")), qPrintable(squares[0].left(200)));
        QVERIFY(!squares[0].contains(QStringLiteral("Total")));

        m.mnuRptCSVComma->trigger();
        m.mnuRptExportHeaders->trigger();
        QVERIFY(m.mnuRptExportHeaders->isChecked());
        squares = saveFromPreview(w, m.mnuRptCutFill, {"csv", "txt"});
        QVERIFY2(squares[0].contains(QStringLiteral("\r\nA1,O.B.,1.2,1.2,1.2,0.0,0.0,1.2,")), qPrintable(squares[0].left(600)));
        QVERIFY(squares[0].contains(QStringLiteral("Total,555.6,555.6,370.4,185.2,185.2,370.4")));
        QVERIFY(squares[1].startsWith(QStringLiteral("Cut and Fill Report\r\n")));
        QVERIFY(ui.exceptions.empty());
    }

    // The cross sections print in the style defaults' own colours, not in
    // those of the contours the plan drew last.
    void crossSectionsKeepTheirColours()
    {
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("topsoil_trench.ewd"))));
        addContour(*w.dmDirt, false, 0xFF00FF);
        addContour(*w.dmDirt, true, 0x00FFFF, 101.0);
        readyForReports(w);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        // Contour lines, both sides in view.
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.TakeoffPage()->rgView()->SetItemIndex(1);
        // The plan drew the contours: new ones would continue their colours.
        QTRY_COMPARE(w.QMVDefaultValues_Dirt1().Record(drContourExisting).ObjectColor, TColor(0xFF00FF));
        QTRY_COMPARE(w.QMVDefaultValues_Dirt1().Record(drContourProposed).ObjectColor, TColor(0x00FFFF));
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        w.rgTask()->SetItemIndex(tpCrossSections);
        saveFromPreview(w, m.mnuRptCrossSection, {"pdf"});
        const QImage page = pdfPage(dir.filePath(QStringLiteral("saved.pdf")));
        if (page.isNull())
            QSKIP("pdftoppm is not installed");
        QVERIFY(pixelsLike(page, QColor(0, 128, 0)) > 50);  // existing
        QVERIFY(pixelsLike(page, QColor(255, 0, 0)) > 50);  // proposed
        QCOMPARE(pixelsLike(page, QColor(255, 0, 255)), 0);
        QCOMPARE(pixelsLike(page, QColor(255, 255, 0)), 0);
    }

    // The plan map and the take-off drawing saved from the preview as HTML
    // carry their pictures in the page, drawn, not blank.
    void picturesReachTheSavedHtmlPage_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("plan cut/fill") << QStringLiteral("mnuRptPlanCF");
        QTest::newRow("takeoff") << QStringLiteral("mnuRptTakeoff");
    }
    void picturesReachTheSavedHtmlPage()
    {
        QFETCH(QString, item);
        TfrmEarthMain w;
        openForReports(w, "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        auto* action = w.findChild<QAction*>(item);
        QVERIFY(action);
        // The preparation dialog's Preview opens the report preview.
        WhenShown<TdlgBase> prepare([](TdlgBase* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); });
        const QString html = saveFromPreview(w, action, {"html"}).front();
        QVERIFY(prepare.acted);
        const QString tag = QStringLiteral("<img src=\"data:image/png;base64,");
        const qsizetype at = html.indexOf(tag);
        QVERIFY2(at > 0, qPrintable(html.left(400)));
        const qsizetype start = at + tag.size();
        const QByteArray png =
            QByteArray::fromBase64(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start).toLatin1());
        const QImage picture = QImage::fromData(png, "PNG");
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 200);
        int drawn = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                drawn += picture.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY2(drawn > 500, qPrintable(QString::number(drawn)));
        QVERIFY(ui.exceptions.empty());
    }

    // The sample project the README and the help name opens, calculates to
    // the tool's figures and prints from the Reports menu as it is.
    void sampleProjectOpensCalculatesAndPrints()
    {
        const QString path = sampleCopy();
        Expected expected(path);
        CapturingMain w;
        started(w);
        decimalsOf(w, *expected.calc);
        QVERIFY(w.OpenProjectFile(path));
        QVERIFY(ui.boxes.empty());
        TMainMenus& m = w.Menus();
        run(w, m.actProjCalculate);
        QVERIFY(w.GetCalculated());
        QCOMPARE(shownTotals(w), expectedTotals(*expected.calc, m.mnuOptDimensionsUseExponents->isChecked()));
        QVERIFY(expected.calc->doc.GridTotalSubCut() > 0 && expected.calc->doc.GridTotalSubFill() > 0);
        emit m.mnuReports->aboutToShow();
        for (const char* item : {"mnuRptCutFillSummary", "mnuRptTrench"}) {
            auto* action = m.mnuReports->findChild<QAction*>(QLatin1String(item));
            if (!action)
                action = w.findChild<QAction*>(QLatin1String(item));
            QVERIFY2(action && action->isEnabled(), item);
            QVERIFY(m.commands->execute(action));
        }
        QCOMPARE(w.pages.size(), std::size_t{2});
        QVERIFY(w.pages[0] > 0 && w.pages[1] > 0);
        QVERIFY(ui.exceptions.empty());
    }

    // Calculate: the busy window and the status bar show progress at most
    // about twenty times a second, however many steps report it, and the
    // views of the tables the model walks are not told of every record.
    void calculateShowsProgressAtMostTwentyTimesASecond()
    {
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(sampleCopy()));
        const std::size_t contours = w.dmDirt->tblContour.recordCount();
        QVERIFY(contours > 2);
        int told = 0;
        for (gv::Dataset* t : {static_cast<gv::Dataset*>(&w.dmDirt->tblContour),
                               static_cast<gv::Dataset*>(&w.dmDirt->tblContourXY)})
            t->addListener([&told](gv::DataChange, gv::Field*, gv::Dataset&) { ++told; });
        auto* status = w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        TdlgBusy* busy = w.BusyDialog().form();
        PaintCounter updates;
        QElapsedTimer clock;
        clock.start();
        run(w, w.Menus().actProjCalculate);
        const qint64 ms = clock.elapsed();
        QVERIFY(w.GetCalculated());
        const int allowed = int(ms / 50) + 3;
        for (const QWidget* shown : std::initializer_list<const QWidget*>{busy->Gauge1, busy->Label3, status})
            QVERIFY2(updates.of(shown) <= allowed, qPrintable(QStringLiteral("%1 painted %2 times in %3 ms")
                                                                  .arg(shown->objectName())
                                                                  .arg(updates.of(shown))
                                                                  .arg(ms)));
        QVERIFY2(told < int(contours), qPrintable(QString::number(told)));
    }

    // Clicks on Calculate and on a page that calculates, given while the
    // calculation runs, start no second one inside it: the progress window
    // holds the input, and the one calculation ends as it would alone.
    void aCalculationStartsNoOtherInsideIt()
    {
        TfrmEarthMain w;
        shownOn(w, sampleCopy());
        QTest::mouseClick(w.rgTask()->Buttons()[tpCalculations], Qt::LeftButton);
        auto* calculate = w.CalculationsPage()->findChild<QToolButton*>(QStringLiteral("btnCalculate"));
        QVERIFY(calculate && calculate->isVisible());
        const auto at = [&w](QWidget* c) { return c->mapTo(&w, c->rect().center()); };
        TdlgBusy* busy = w.DocumentBusyDialog().form();
        int runs = 0, clicks = 0;
        bool clicking = false;
        QTimer poke;
        poke.setInterval(5);
        connect(&poke, &QTimer::timeout, &w, [&] {
            if (!busy->isVisible() || clicking)
                return;
            clicking = true;
            ++clicks;
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(calculate));
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(w.rgTask()->Buttons()[tp3DView]));
            clicking = false;
        });
        connect(busy, &QDialog::finished, &w, [&runs] { ++runs; });
        poke.start();
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at(calculate));
        poke.stop();
        QVERIFY(clicks > 0);
        QCOMPARE(runs, 1);
        QVERIFY(w.GetCalculated());
        QCOMPARE(w.CurrentPage(), tpCalculations);
        QVERIFY(ui.boxes.empty());
    }

    // File > Open cancelled in the file dialog leaves the project as it was;
    // the file picked the next time opens.
    void openCancelledInTheDialogKeepsTheProject()
    {
        TfrmEarthMain w;
        started(w);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        const std::size_t points = w.dmDirt->tblPoint.recordCount();
        QVERIFY(points > 0);
        ui.answerOpenFile(std::nullopt);
        run(w, w.Menus().actProjOpen);
        QCOMPARE(w.dmDirt->FileName(), path.toStdString());
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
        QVERIFY(w.windowTitle().contains(QStringLiteral("level_fill.ewd")));
        QVERIFY(!w.dmDirt->Changed());

        const QString other = dir.filePath(QStringLiteral("other.ewd"));
        QVERIFY(QFile::copy(path, other));
        ui.answerOpenFile(other.toStdString());
        run(w, w.Menus().actProjOpen);
        QCOMPARE(w.dmDirt->FileName(), other.toStdString());
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
    }

    // File > Open over an open project tells each table's views once, of
    // the project read and its header applied, not first of the fresh
    // project the window clears to before it reads.
    void openTellsEachTablesViewsOnce()
    {
        TfrmEarthMain w;
        started(w);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        const std::size_t points = w.dmDirt->tblPoint.recordCount();
        std::map<std::string, std::vector<gv::DataChange>> told;
        std::vector<std::pair<gv::Dataset*, gv::ListenerId>> listening;
        for (gv::Dataset* t : w.dmDirt->AllTables())
            listening.emplace_back(t, t->addListener([&told](gv::DataChange c, gv::Field*, gv::Dataset& ds) {
                                       told[ds.name()].push_back(c);
                                   }));
        ui.answerOpenFile(path.toStdString());
        run(w, w.Menus().actProjOpen);
        for (const auto& [t, id] : listening)
            t->removeListener(id);
        QCOMPARE(w.dmDirt->tblPoint.recordCount(), points);
        for (gv::Dataset* t : w.dmDirt->AllTables()) {
            const std::vector<gv::DataChange>& changes = told[t->name()];
            QVERIFY2(changes.size() <= 3, t->name().c_str());
            QVERIFY2(changes.empty() || changes.back() == gv::DataChange::DataSet, t->name().c_str());
        }
        QVERIFY(!told[w.dmDirt->tblPoint.name()].empty());
    }

    // File > Open shows skew and multiplier as the project read says, and
    // changes them once: a positioned sheet opened over a positioned one
    // keeps its rows, one not positioned hides them, and back again.
    void openShowsTheSkewRowsOfTheProjectReadOnce()
    {
        TfrmEarthMain w;
        started(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());

        QLabel* skew = w.OverviewPage()->findChild<QLabel*>(QStringLiteral("lblSkew"));
        QVERIFY(skew);
        EventCounter toggles(skew);
        struct Step {
            QString file;
            bool rows;
            int shown, hidden;
        };
        const Step steps[] = {{placed, true, 1, 0}, {placed, true, 0, 0}, {unplaced, false, 0, 1}, {placed, true, 1, 0}};
        for (const Step& step : steps) {
            toggles.clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(w.OverviewPage()->positioned(), step.rows);
            QCOMPARE(!skew->isHidden(), step.rows);
            QCOMPARE(toggles.of(QEvent::ShowToParent), step.shown);
            QCOMPARE(toggles.of(QEvent::HideToParent), step.hidden);
        }
    }

    // The skew rows appearing repaint the scale panel where they and the
    // values change: the Scale button above them and the elevations below
    // are not painted again.
    void skewRowsAppearingRepaintOnlyWhereTheyChangeThePanel()
    {
        TfrmEarthMain w;
        started(w);
        const QString placed = shownOn(w, false).second;
        QVERIFY(!placed.isEmpty());

        auto* skew = w.OverviewPage()->findChild<QLabel*>(QStringLiteral("lblSkew"));
        auto* scale = w.OverviewPage()->findChild<QWidget*>(QStringLiteral("btnProjScale"));
        auto* elevation = w.OverviewPage()->findChild<QWidget*>(QStringLiteral("neMaxElevation"));
        QVERIFY(skew && scale && elevation);
        QVERIFY(skew->isHidden() && scale->isVisible() && elevation->isVisible());
        PaintCounter paints;
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        QVERIFY(QTest::qWaitFor([&] { return paints.of(skew) > 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(paints.of(scale), 0);
        QCOMPARE(paints.of(elevation), 0);
    }

    // The skew rows appearing move the scale values over and lay their text
    // out again: each value is painted once for that, not a second time
    // after its own paint.
    void skewRowsAppearingPaintEachScaleValueOnce()
    {
        TfrmEarthMain w;
        started(w);
        const QString placed = shownOn(w, false).second;
        QVERIFY(!placed.isEmpty());

        QList<QLabel*> values;
        for (const char* name : {"lblScaleValue", "lblFactorValue", "lblUnitsValue", "lblSkew", "lblShrink"}) {
            auto* label = w.OverviewPage()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            values << label;
        }
        const int left = values.first()->x();
        PaintCounter paints;
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        for (int step = 0; step < 10; ++step)
            QCoreApplication::processEvents();
        QVERIFY(values.first()->x() != left);
        for (QLabel* label : values)
            QVERIFY2(paints.of(label) == 1, qPrintable(label->objectName() + QStringLiteral(" painted %1 times").arg(paints.of(label))));
    }

    // An open empties the totals list of the last calculation, and an empty
    // one it leaves as it is: no reset of its rows (which tells a screen
    // reader the table changed) and no fitting of its columns again.
    void openEmptiesTheTotalsListOnlyWhenItHasRows()
    {
        TfrmEarthMain w;
        started(w);
        const QString path = sampleCopy();
        QTreeWidget* list = w.CalculationsPage()->rlvTotals();
        QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
        struct Step {
            bool calculateFirst;
            int resets;
        };
        const Step steps[] = {{false, 0}, {false, 0}, {true, 1}, {false, 0}};
        for (const Step& step : steps) {
            if (step.calculateFirst) {
                run(w, w.Menus().actProjCalculate);
                QVERIFY(list->topLevelItemCount() > 0);
            }
            resets.clear();
            ui.answerOpenFile(path.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), path.toStdString());
            QCOMPARE(list->topLevelItemCount(), 0);
            QCOMPARE(resets.count(), step.resets);
        }
    }

    // A reopened sheet's scale block is not cleared and set again: none of
    // its values changes on the way (each change lays the panel out again),
    // and each shows the project read.
    void reopenLeavesTheScaleBlockUntouched()
    {
        TfrmEarthMain w;
        started(w);
        const QString placed = shownOnPlaced(w);
        QVERIFY(!placed.isEmpty());
        QCoreApplication::processEvents();

        QList<QLabel*> values;
        QStringList texts;
        for (const char* name : {"lblScale", "lblScaleValue", "lblFactorValue", "lblUnitsValue", "lblRegistered", "lblSkew", "lblShrink"}) {
            auto* label = w.OverviewPage()->findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            values << label;
            texts << label->text();
        }
        QCOMPARE(texts.at(4), QStringLiteral("Positioned"));
        EventCounter relayouts(values.first()->parentWidget());
        ui.answerOpenFile(placed.toStdString());
        run(w, w.Menus().actProjOpen);
        QCoreApplication::processEvents();
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(values[i]->text(), texts[i]);
        QCOMPARE(relayouts.of(QEvent::LayoutRequest), 0);
    }

    // The task buttons change once, to what the project read offers: a
    // reopened drawing's Takeoff button is not turned off and on again.
    void openTurnsTheTaskButtonsOnceToWhatTheProjectOffers()
    {
        TfrmEarthMain w;
        started(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());

        QAbstractButton* takeoff = nullptr;
        for (QAbstractButton* b : w.rgTask()->findChildren<QAbstractButton*>())
            if (b->text() == QLatin1String("Takeoff"))
                takeoff = b;
        QVERIFY(takeoff);
        EventCounter changes(takeoff);
        struct Step {
            QString file;
            bool enabled;
            int changes;
        };
        const Step steps[] = {{placed, true, 1}, {placed, true, 0}, {unplaced, false, 1}, {unplaced, false, 0}, {placed, true, 1}};
        for (const Step& step : steps) {
            changes.clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(takeoff->isEnabled(), step.enabled);
            QCOMPARE(w.rgTask()->getButtonEnabled(tpTakeoff), step.enabled);
            QCOMPARE(changes.of(QEvent::EnabledChange), step.changes);
        }
    }

    // File > Open changes the drawings choice's state, the elevations and
    // the file name once, to what the project read says: a reopened
    // project's are not cleared and set again.
    void openChangesTheOverviewOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        const auto [unplaced, placed] = unplacedAndPlaced(w);
        QVERIFY(!placed.isEmpty());
        const QString higher = dir.filePath(QStringLiteral("higher.ewd"));
        w.dmDirt->HeaderInfo()->MaxElevation = "123.5";
        w.dmDirt->SetFileName(higher.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QWidget* drawings = w.OverviewPage()->rgDrawings();
        EventCounter drawingsChanges(drawings);
        QLineEdit* const edits[] = {w.OverviewPage()->neMaxElevation(), w.OverviewPage()->neMinElevation(),
                                    w.OverviewPage()->neElevationStep()};
        std::vector<std::unique_ptr<QSignalSpy>> textChanges;
        for (QLineEdit* e : edits)
            textChanges.push_back(std::make_unique<QSignalSpy>(e, &QLineEdit::textChanged));
        auto* name = w.statusBar()->findChild<QWidget*>(QStringLiteral("StatusPanel1"));
        QVERIFY(name);
        EventCounter nameChanges(name);
        struct Step {
            QString file;
            bool drawingsEnabled;
            int drawingsChanges;
            int maxChanges;
            int nameChanges;
        };
        const Step steps[] = {{placed, true, 1, 0, 1},  {placed, true, 0, 0, 0},    {unplaced, false, 1, 0, 1},
                              {unplaced, false, 0, 0, 0}, {higher, true, 1, 1, 1}, {placed, true, 0, 1, 1}};
        for (const Step& step : steps) {
            drawingsChanges.clear();
            nameChanges.clear();
            for (auto& spy : textChanges)
                spy->clear();
            ui.answerOpenFile(step.file.toStdString());
            run(w, w.Menus().actProjOpen);
            QCOMPARE(w.dmDirt->FileName(), step.file.toStdString());
            QCOMPARE(drawings->isEnabled(), step.drawingsEnabled);
            QCOMPARE(drawingsChanges.of(QEvent::EnabledChange), step.drawingsChanges);
            QCOMPARE(edits[0]->text().toDouble(), QString::fromStdString(w.dmDirt->HeaderInfo()->MaxElevation).toDouble());
            QCOMPARE(int(textChanges[0]->count()), step.maxChanges);
            QCOMPARE(int(textChanges[1]->count()), 0);
            QCOMPARE(int(textChanges[2]->count()), 0);
            QCOMPARE(w.FileNameText(), step.file);
            QCOMPARE(nameChanges.of(QEvent::ToolTipChange), step.nameChanges);
        }
    }

    // A box shown while a file is read stands over the window as the read
    // left it so far (cleared), not over the previous project's held parts.
    void aBoxDuringAnOpenShowsTheWindowAsItStands()
    {
        TfrmEarthMain w;
        started(w);
        const QString placed = shownOnPlaced(w);
        QVERIFY(!placed.isEmpty());
        QLabel* registered = w.OverviewPage()->lblRegistered();
        auto* name = dynamic_cast<gv::ElidedLabel*>(w.statusBar()->findChild<QWidget*>(QStringLiteral("StatusPanel1")));
        QVERIFY(name);
        QCOMPARE(registered->text(), QStringLiteral("Positioned"));
        QCOMPARE(name->text(), placed);

        QStringList lines = siteLines(2147483647);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        const QString damaged = writeProject(QStringLiteral("damaged.ewd"), lines);
        QStringList behind;
        ui.onBox = [&](const gv::MessageBoxRequest&) {
            QDialog box(&w);
            box.setModal(true);
            box.show();
            QCoreApplication::processEvents();
            behind << registered->text() << name->text();
            box.hide();
        };
        ui.answerOpenFile(damaged.toStdString());
        w.alProject().execute(w.Menus().actProjOpen);
        ui.onBox = nullptr;
        QVERIFY(!ui.boxes.empty());
        QCOMPARE(behind.value(0), QStringLiteral("Not Positioned"));
        QCOMPARE(behind.value(1), QString());
    }

    // File > Open puts a field's text in its edit once: a reopened
    // project's field is not cleared and set again, and a window title that
    // shows the first field shows the project read.
    void openSetsTheFieldsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        const auto saveWith = [&](const char* file, const char* text) {
            const QString path = dir.filePath(QLatin1String(file));
            w.dmDirt->setFieldInfo("Job", text, true, 1);
            w.dmDirt->SetFileName(path.toStdString());
            return TProjectFile(*w.dmDirt).SaveFile() ? path : QString();
        };
        const QString north = saveWith("north.ewd", "North lot");
        const QString south = saveWith("south.ewd", "South lot");
        QVERIFY(!north.isEmpty() && !south.isEmpty());
        QAction* titleByField = TMainMenus::valueItem(w.Menus().mnuOptWindowTitle, 2);
        QVERIFY(titleByField);
        titleByField->trigger();

        QLineEdit* field = w.OverviewPage()->udfEdit(1);
        QSignalSpy changes(field, &QLineEdit::textChanged);
        struct Step {
            QString file, text;
            int changes;
        };
        const Step steps[] = {{north, "North lot", 1}, {north, "North lot", 0}, {south, "South lot", 1},
                              {plain, "", 1},          {plain, "", 0},          {north, "North lot", 1}};
        for (const Step& step : steps) {
            QCOMPARE(changesOpening(w, step.file, changes), step.changes);
            QCOMPARE(field->text(), step.text);
            QCOMPARE(w.windowTitle().endsWith(QStringLiteral("  (") + step.text + QLatin1Char(')')), !step.text.isEmpty());
        }
    }

    // A project's own soil factors are put in their edits once, and those of
    // a reopened project not at all: not first the defaults and then back.
    void openSetsTheSoilFactorsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        QLineEdit* waste = w.CalculationsPage()->factorEdit(TCalculationsPage::fcTopsoilWaste);
        const QString plainWaste = waste->text();
        QVERIFY(plainWaste != QStringLiteral("1.37"));
        w.setTopsoilWasteFactor("1.37");
        const QString own = dir.filePath(QStringLiteral("own_factors.ewd"));
        w.dmDirt->SetFileName(own.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QSignalSpy changes(waste, &QLineEdit::textChanged);
        struct Step {
            QString file, text;
            int changes;
        };
        const Step steps[] = {{plain, plainWaste, 1}, {own, "1.37", 1}, {own, "1.37", 0}, {plain, plainWaste, 1}};
        for (const Step& step : steps) {
            QCOMPARE(changesOpening(w, step.file, changes), step.changes);
            QCOMPARE(waste->text(), step.text);
            QCOMPARE(w.TopsoilWasteFactor(), step.text.toStdString());
        }
    }

    // The take-off's elevation and step edits take a project's own values
    // once, and those of a reopened project not at all: not first a fresh
    // project's 0 and then the project's, nor its stored text on the way.
    void openSetsTheElevationEditsOnceToTheProjectRead()
    {
        TfrmEarthMain w;
        started(w);
        const QString plain = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(plain));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.MinElevation = "100";
        h.ContourIncrement = "2.5";
        const QString own = dir.filePath(QStringLiteral("own_elevations.ewd"));
        w.dmDirt->SetFileName(own.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        QLineEdit* elevation = w.TakeoffPage()->edtElevation();
        QLineEdit* step = w.TakeoffPage()->edtElevationStep();
        QSignalSpy changes(elevation, &QLineEdit::textChanged);
        QSignalSpy stepChanges(step, &QLineEdit::textChanged);
        struct Step {
            QString file, elevation, step;
            int changes;
        };
        const Step steps[] = {{own, "100.00", "2.50", 1},
                              {own, "100.00", "2.50", 0},
                              {plain, "0.00", "0.00", 1},
                              {plain, "0.00", "0.00", 0}};
        for (const Step& s : steps) {
            stepChanges.clear();
            QCOMPARE(changesOpening(w, s.file, changes), s.changes);
            QCOMPARE(stepChanges.count(), s.changes);
            QCOMPARE(elevation->text(), s.elevation);
            QCOMPARE(step->text(), s.step);
            QCOMPARE(w.Elevation(), s.elevation.toDouble());
            QCOMPARE(w.ElevationStep(), s.step.toDouble());
        }
    }

    // Working out the site's extents walks the boundary's corners: the walk
    // leaves the corner shown where it was. A reopened project shows its
    // first corner as a first open does, and a grid size chosen leaves the
    // corner the user is on.
    void measuringTheSiteLeavesTheCornerShown()
    {
        TfrmEarthMain w;
        started(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString path = sampleCopy();
        gv::Dataset& corners = w.dmDirt->tblRegionXY;
        const auto shown = [&corners] { return corners.rowOf(corners.bookmark()).value_or(999); };
        for (int open = 0; open < 2; ++open) {
            openByMenu(w, path);
            QVERIFY(corners.recordCount() > 2);
            QCOMPARE(shown(), std::size_t(0));
        }
        corners.next();
        QTest::mouseClick(w.rgTask()->Buttons().at(tpCalculations), Qt::LeftButton);
        QTest::mouseClick(w.CalculationsPage()->rgGridSize()->Buttons().at(2), Qt::LeftButton);
        QCOMPARE(w.CalculationsPage()->rgGridSize()->ItemIndex(), 2);
        QCOMPARE(shown(), std::size_t(1));
    }

    // Scale: the change is confirmed, the dialog's choice written to the
    // project; Cancel at either step changes nothing.
    void scale_data()
    {
        QTest::addColumn<int>("confirm");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("changed");
        QTest::newRow("accepted") << int(gv::MsgButton::Ok) << true << true;
        QTest::newRow("dialog cancelled") << int(gv::MsgButton::Ok) << false << false;
        QTest::newRow("change refused") << int(gv::MsgButton::Cancel) << true << false;
    }
    void scale()
    {
        QFETCH(int, confirm);
        QFETCH(bool, accept);
        QFETCH(bool, changed);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        const THeaderInfo before = *w.dmDirt->HeaderInfo();
        QVERIFY(before.Factor > 0);
        QVERIFY(before.Units != 2);
        ui.answer(static_cast<gv::MsgButton>(confirm));
        WhenShown<TdlgScale_base> answer([accept](TdlgScale_base* f) {
            DialogShot(f, QStringLiteral("frame-scale"));
            QTest::mouseClick(f->UnitsButton(2), Qt::LeftButton);
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        run(w, w.Menus().actProjScale);
        QCOMPARE(ui.boxes.size(), std::size_t{1});
        QCOMPARE(ui.boxes.front().title, std::string("Change Scale"));
        QCOMPARE(answer.acted, confirm == int(gv::MsgButton::Ok));
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QCOMPARE(w.dmDirt->Changed(), changed);
        if (changed) {
            QCOMPARE(h.Units, 2);
            QCOMPARE(h.Scale, std::string("1:1000"));
            QCOMPARE(h.Factor, 1000.0);
        } else {
            QCOMPARE(h.Units, before.Units);
            QCOMPARE(h.Scale, before.Scale);
            QCOMPARE(h.Factor, before.Factor);
        }
        QVERIFY(ui.exceptions.empty());
    }

    // Boring Log Setup writes the dialog's choices to the project on OK only.
    void boringLogSetup_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void boringLogSetup()
    {
        QFETCH(bool, accept);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        const double swellBefore = w.dmDirt->HeaderInfo()->BoringTopsoilSwell;
        const std::string topsoilBefore = w.TopsoilSwell();
        WhenShown<Tdlg_BoringSetup> answer([accept](Tdlg_BoringSetup* f) {
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Setup"));
            DialogShot(f, QStringLiteral("frame-boringsetup"));
            f->TopsoilSwellEdit()->selectAll();
            QTest::keyClicks(f->TopsoilSwellEdit(), QStringLiteral("1.25"));
            QTest::mouseClick(accept ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
        run(w, w.Menus().actProjBoringSetup);
        QVERIFY(answer.acted);
        QCOMPARE(w.dmDirt->Changed(), accept);
        QCOMPARE(w.dmDirt->HeaderInfo()->BoringTopsoilSwell, accept ? 1.25 : swellBefore);
        QCOMPARE(w.TopsoilSwell(), accept ? std::string("1.25") : topsoilBefore);
        QVERIFY(ui.exceptions.empty());
    }

    // The millimetre/metre choice of a metric project converts its lengths;
    // a conversion that fails leaves the project and the choice as they were.
    void metricUnits_data()
    {
        QTest::addColumn<QString>("rise");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("riseAfter");
        QTest::addColumn<QStringList>("rangeAfter"); // minimum, maximum, take-off elevation and step
        QTest::newRow("to metres") << QStringLiteral("1500") << 1 << QStringLiteral("1.5")
                                   << QStringList{"95.00", "105.00", "95.00", "0.50"};
        QTest::newRow("bad rise") << QStringLiteral("abc") << 0 << QStringLiteral("abc")
                                  << QStringList{"95000.00", "105000.00", "95000.00", "500.00"};
    }
    void metricUnits()
    {
        QFETCH(QString, rise);
        QFETCH(int, units);
        QFETCH(QString, riseAfter);
        QFETCH(QStringList, rangeAfter);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Units = 2;
        h.Metric_Units = 0;
        h.Match_Rise = rise.toStdString();
        h.MinElevation = "95000";
        h.MaxElevation = "105000";
        h.ContourIncrement = "500";
        w.ApplyProjectHeader();
        w.dmDirt->ResetChanged();
        TQMVRadioGroup* choice = w.OverviewPage()->rgMetricUnits();
        QCOMPARE(choice->ItemIndex(), 0);
        choice->SetItemIndex(1);
        QCOMPARE(h.Metric_Units, units);
        QCOMPARE(QString::fromStdString(h.Match_Rise), riseAfter);
        QCOMPARE(choice->ItemIndex(), units);
        QCOMPARE(w.dmDirt->Changed(), units == 1);
        QCOMPARE(w.CalculationsPage()->matchRise(), riseAfter);
        QCOMPARE((QStringList{w.OverviewPage()->neMinElevation()->text(), w.OverviewPage()->neMaxElevation()->text(),
                              w.TakeoffPage()->edtElevation()->text(), w.TakeoffPage()->edtElevationStep()->text()}),
                 rangeAfter);
        QCOMPARE(!ui.boxes.empty() || !ui.exceptions.empty(), units == 0); // the failure is told
        QVERIFY(!w.Busy());
    }

    // Every caption follows the project's units from the moment it opens:
    // the take-off, the area panel and the column heads of its grids.
    void unitCaptions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("captions"); // take-off depth, overcut, depth column, volume column
        QTest::addColumn<QString>("exponentVolume");
        QTest::newRow("English") << QStringLiteral("level_fill.ewd")
                                 << QStringList{"Depth (ft)", "Overcut (ft):", "Depth\n(ft)", "Volume\n(CY)"}
                                 << QStringLiteral("Volume\n(y\u00B3)");
        QTest::newRow("metres") << QStringLiteral("report_totals_m.ewd")
                                << QStringList{"Depth (m)", "Overcut (M):", "Depth\n(m)", "Volume\n(m\u00B3)"}
                                << QStringLiteral("Volume\n(m\u00B3)");
        QTest::newRow("millimetres") << QStringLiteral("report_totals_mm.ewd")
                                     << QStringList{"Depth (mm)", "Overcut (M):", "Depth\n(mm)", "Volume\n(m\u00B3)"}
                                     << QStringLiteral("Volume\n(m\u00B3)");
    }
    void unitCaptions()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, captions);
        QFETCH(QString, exponentVolume);
        TfrmEarthMain w;
        started(w);
        QAction* exponents = w.Menus().mnuOptDimensionsUseExponents;
        if (exponents->isChecked())
            exponents->trigger();
        const auto heads = [&w] {
            QStringList texts;
            auto* grid = w.findChild<QAbstractItemView*>(QStringLiteral("grdLayers"));
            for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
                texts << grid->model()->headerData(c, Qt::Horizontal).toString();
            return texts;
        };
        // A fresh project is English.
        QVERIFY2(heads().contains(QStringLiteral("Volume\n(CY)")), qPrintable(heads().join('|')));
        QVERIFY(w.OpenProjectFile(copyOf(file)));
        const auto label = [&w](const char* name) {
            auto* l = w.findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QString();
        };
        QCOMPARE(w.TakeoffPage()->lblDepth()->text(), captions[0]);
        // The trench's invert elevation, like every other elevation.
        const QString suffix = captions[0].mid(QStringLiteral("Depth").size());
        QCOMPARE(w.TakeoffPage()->lblInv()->text(), QStringLiteral("Inv") + suffix);
        QCOMPARE(w.TakeoffPage()->lblElevation()->text(), QStringLiteral("Elevation") + suffix);
        QCOMPARE(label("lblOffset"), captions[1]);
        QVERIFY2(heads().contains(captions[2]), qPrintable(heads().join('|')));
        QVERIFY2(heads().contains(captions[3]), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY2(heads().contains(exponentVolume), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY(ui.exceptions.empty());
    }

    // Turning to a page never makes the window larger: a page that needs
    // more room than the window has scrolls. On a large window the plan
    // starts right under the Takeoff page's bar.
    void pagesFitTheWindow()
    {
        TfrmEarthMain w;
        shownCalculated(w, QSize(900, 560), "topsoil_trench.ewd");
        for (const QSize size : {QSize(900, 560), QSize(640, 420), QSize(1700, 1100)}) {
            w.resize(size);
            for (int page = tpOverview; page < tpCount; ++page) {
                if (!w.rgTask()->getButtonEnabled(page))
                    continue; // Soil Analysis: the project has no borings
                QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
                QCOMPARE(w.CurrentPage(), TTaskPage(page));
                QCoreApplication::processEvents();
                QCOMPARE(w.size(), size);
            }
        }
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget* bar = w.findChild<QWidget*>(QStringLiteral("pnlTakeoffBar"));
        QWidget* plan = w.findChild<QWidget*>(QStringLiteral("pnlPlan"));
        QVERIFY(bar && plan);
        const int barBottom = bar->mapTo(&w, QPoint(0, bar->height())).y();
        const int planTop = plan->mapTo(&w, QPoint(0, 0)).y();
        QVERIFY2(planTop - barBottom < 12, qPrintable(QStringLiteral("%1 px between").arg(planTop - barBottom)));
        QVERIFY(plan->height() > 900);
    }

    // Turning to the Takeoff page by its button puts the contour, point and
    // area tables on their last records, wherever the user left them.
    void takeoffPageStandsOnTheLastObjects()
    {
        QStringList lines = siteLines(4);
        lines << QStringLiteral("1\t0\t0\t2\t200\t0\t3\t200\t200\t4\t0\t200\t");
        for (const char* side : {"[Existing]", "[Proposed]"}) {
            const int base = side[1] == 'E' ? 0 : 10;
            lines << QLatin1String(side);
            for (int k = base + 1; k <= base + 2; ++k)
                lines << QStringLiteral("[Contour Line]=%1\t%2\t0\t0\t1\t2\t\"\"\tPoints").arg(k).arg(90 + k)
                      << QStringLiteral("1\t10\t%1\t2\t190\t%1\t").arg(10 * k)
                      << QStringLiteral("[Point Elevation]=%1\t%2\t32768\t1\t1\t%3\t50\t\"\"").arg(k).arg(90 + k).arg(10 * k)
                      << QStringLiteral("[Area Elevation]=%1\t65280\t0\t2\t1\t1\t4\tA%1\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1").arg(k)
                      << QStringLiteral("1\t0.75\tGravel\t0\t\"\"")
                      << QStringLiteral("1\t%1\t100\t98\t2\t%2\t100\t98\t3\t%2\t150\t98\t4\t%1\t150\t98\t")
                             .arg(10 * k)
                             .arg(10 * k + 5);
        }
        TfrmEarthMain w;
        shownOn(w, writeProject(QStringLiteral("objects.ewd"), lines));
        QTest::mouseClick(w.rgTask()->Buttons()[tpOverview], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpOverview);
        const std::pair<const char*, gv::Dataset*> tables[] = {
            {"contours", &w.dmDirt->tblContour}, {"points", &w.dmDirt->tblPoint}, {"areas", &w.dmDirt->tblPoly}};
        for (const auto& [name, t] : tables) {
            QVERIFY2(t->active() && t->recordCount() > 1, name);
            t->first();
        }
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        for (const auto& [name, t] : tables) {
            QVERIFY2(t->rowOf(t->bookmark()) == t->recordCount() - 1, name);
            QVERIFY2(!t->isEmpty(), name);
        }
    }

    // A screen reader finds the Help menu's items before the menu was ever
    // opened, reads the Overview's values with their captions, and reaches
    // every control of the window and its pages by a name.
    void screenReaderReadsTheWindow()
    {
        TfrmEarthMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList helpItems;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.menuBar());
        for (int i = 0; bar && i < bar->childCount(); ++i)
            if (QAccessibleInterface* item = bar->child(i); item->text(QAccessible::Name) == QLatin1String("Help"))
                for (int j = 0; item->childCount() > 0 && j < item->child(0)->childCount(); ++j)
                    helpItems << item->child(0)->child(j)->text(QAccessible::Name);
        QCOMPARE(helpItems.filter(QRegularExpression(QStringLiteral("."))),
                 (QStringList{QStringLiteral("Contents..."), QStringLiteral("Index..."), QStringLiteral("Tool Tips"),
                              QStringLiteral("Digitizer Info..."), QStringLiteral("About...")}));

        openForReports(w, "topsoil_trench.ewd");
        for (const auto& [caption, value] : {std::pair{"Scale:", "lblScaleValue"}, std::pair{"Factor:", "lblFactorValue"},
                                             std::pair{"Units:", "lblUnitsValue"}}) {
            auto* label = w.findChild<QLabel*>(QLatin1String(value));
            QVERIFY2(label && !label->text().isEmpty(), value);
            QVERIFY(label->accessibleName().isEmpty()); // a value, not a name
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            QCOMPARE(a->text(QAccessible::Name), label->text());
            QCOMPARE(a->text(QAccessible::Description), QString::fromLatin1(caption).chopped(1));
            QStringList captions;
            for (const auto& [by, relation] : a->relations(QAccessible::Label))
                captions << by->text(QAccessible::Name);
            QVERIFY2(captions.contains(QString::fromLatin1(caption)), qPrintable(captions.join('|')));
            QVERIFY(a->state().focusable); // the keyboard reaches it
        }
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblFactorValue"))->text(), QStringLiteral("1200.00"));

        run(w, w.Menus().actProjCalculate);
        for (int page = tpOverview; page < tpCount; ++page)
            if (w.rgTask()->getButtonEnabled(page))
                QTest::mouseClick(w.rgTask()->Buttons()[page], Qt::LeftButton);
        const QStringList unnamed = unnamedControls(&w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    // The page and mode buttons switch the page or mode when a screen reader
    // toggles them, exactly as a click does.
    void screenReaderTogglesPagesAndModes()
    {
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        const auto toggle = [](QAbstractButton* b) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            const QString action = QAccessibleActionInterface::toggleAction();
            QVERIFY2(a->actionInterface()->actionNames().contains(action), qPrintable(b->text()));
            a->actionInterface()->doAction(action);
        };
        const auto checked = [](QAbstractButton* b) {
            return QAccessible::queryAccessibleInterface(b)->state().checked;
        };
        const QList<TQMVSpeedButton*> pages = w.rgTask()->Buttons();
        for (int page : {tpTakeoff, tpCalculations, tp3DView, tpCrossSections, tpGridData, tpOverview, tpTakeoff}) {
            toggle(pages[page]);
            QCOMPARE(w.CurrentPage(), TTaskPage(page));
            QVERIFY(w.Page(TTaskPage(page))->isVisible());
            for (int other = 0; other < pages.size(); ++other)
                QCOMPARE(checked(pages[other]), other == page);
        }
        toggle(pages[tpTakeoff]); // the page shown stays shown
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        QVERIFY(checked(pages[tpTakeoff]));

        // Existing or Proposed: the take-off follows the choice.
        TQMVRadioGroup* proposed = w.TakeoffPage()->findChild<TQMVRadioGroup*>(QStringLiteral("rgProposed"));
        QVERIFY(proposed && !w.dmDirt->TakeoffProposed());
        toggle(proposed->Buttons()[1]);
        QVERIFY(w.dmDirt->TakeoffProposed());
        QVERIFY(checked(proposed->Buttons()[1]) && !checked(proposed->Buttons()[0]));
        toggle(proposed->Buttons()[0]);
        QVERIFY(!w.dmDirt->TakeoffProposed());

        // Select Object puts the take-off in select mode and out of it.
        QAbstractButton* select = w.TakeoffPage()->sbSelect()->Buttons()[0];
        toggle(select);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        QVERIFY(checked(select));
        toggle(select);
        QVERIFY(w.TakeoffMode() != tm_Edit);

        // Zoom and pan modes of the plan.
        toggle(w.sbZoomIn);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_In);
        toggle(w.sbPan);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_Pan);
        QVERIFY(checked(w.sbPan) && !checked(w.sbZoomIn));
        toggle(w.sbPan);
        QCOMPARE(w.PlanView()->ZoomMode(), zm_None);
        QVERIFY(ui.exceptions.empty());
    }

    // The choices of the dialogs act when a screen reader toggles them, as a
    // click does: Scale's units, Boring Log Setup's pages and its surface
    // at 0. The toolkit's own toggle (what its interface does for its own
    // buttons) acts the same.
    void screenReaderTogglesTheDialogsChoices_data()
    {
        QTest::addColumn<bool>("byReader"); // else the button's own toggle
        QTest::newRow("reader's toggle action") << true;
        QTest::newRow("toolkit's toggle") << false;
    }
    void screenReaderTogglesTheDialogsChoices()
    {
        QFETCH(bool, byReader);
        const auto toggle = [byReader](QAbstractButton* b) {
            if (!byReader) {
                b->toggle();
                return;
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            QVERIFY2(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()),
                     qPrintable(b->text()));
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(QStringLiteral("level_fill.ewd"))));
        QVERIFY(!w.dmDirt->Changed());

        // Boring Log Setup: the page choice turns the page; the surface at 0
        // reaches the project while the dialog is open.
        const std::int32_t surfaceBefore = w.dmDirt->HeaderInfo()->BoringSurfaceElevationType;
        std::vector<int> pages;
        std::int32_t surfaceWhileOpen = surfaceBefore;
        bool changedWhileOpen = false;
        WhenShown<Tdlg_BoringSetup> boring([&](Tdlg_BoringSetup* f) {
            auto* stack = f->findChild<QStackedWidget*>(QStringLiteral("stkPages"));
            auto* surfaceZero = f->findChild<QCheckBox*>(QStringLiteral("cbSurfaceZero"));
            QVERIFY(stack && surfaceZero);
            pages.push_back(stack->currentIndex());
            toggle(f->PageButton(1));
            pages.push_back(stack->currentIndex());
            toggle(f->PageButton(0));
            pages.push_back(stack->currentIndex());
            toggle(surfaceZero);
            surfaceWhileOpen = w.dmDirt->HeaderInfo()->BoringSurfaceElevationType;
            changedWhileOpen = w.dmDirt->Changed();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        run(w, w.Menus().actProjBoringSetup);
        QVERIFY(boring.acted);
        QCOMPARE(pages, (std::vector<int>{0, 1, 0}));
        QCOMPARE(surfaceWhileOpen, surfaceBefore == 2 ? 0 : 2);
        QVERIFY(changedWhileOpen);
        QCOMPARE(w.dmDirt->HeaderInfo()->BoringSurfaceElevationType, surfaceWhileOpen);

        // Scale: Metric turns the list and factor to the metric defaults.
        ui.answer(gv::MsgButton::Ok);
        QString metricScale, metricFactor;
        int unitsShown = 0;
        WhenShown<TdlgScale_base> scale([&](TdlgScale_base* f) {
            toggle(f->UnitsButton(2));
            unitsShown = f->Units();
            metricScale = f->ScaleList()->currentText();
            metricFactor = f->FactorLabel()->text();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        run(w, w.Menus().actProjScale);
        QVERIFY(scale.acted);
        QCOMPARE(unitsShown, 2);
        QCOMPARE(metricScale, QStringLiteral("1:1000"));
        QCOMPARE(metricFactor, QStringLiteral("1000.00"));
        QCOMPARE(w.dmDirt->HeaderInfo()->Units, 2);
        QVERIFY(ui.exceptions.empty());
    }

    // Every dialog the menus and pages open is a dialog named by its title
    // to a screen reader, names each of its controls by its caption or its
    // buddy label, and leaves its labels to be read by what they show.
    void screenReaderReadsEveryDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* d : {"Scale", "Boring Log Setup", "Save Defaults", "User Defined Fields", "3-D Colors",
                              "Report Font", "3-D Report", "Plan Cut/Fill Report", "Take-off Print", "Report Preview",
                              "Grid Data Export", "About"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void screenReaderReadsEveryDialog()
    {
        QFETCH(QString, dialog);
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        ui.answer(gv::MsgButton::Ok);
        QStringList unnamed;
        QString title;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QStringList namedLabels;
        WhenShown<QDialog> walk([&](QDialog* d) {
            title = d->windowTitle();
            unnamed = unnamedControls(d);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d);
            role = a->role();
            name = a->text(QAccessible::Name);
            // A label is read by what it shows.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->accessibleName().isEmpty())
                    namedLabels << l->objectName() + QLatin1Char('=') + l->accessibleName();
        });
        const std::map<QString, std::function<void()>> open{
            {QStringLiteral("Scale"), [&] { run(w, m.actProjScale); }},
            {QStringLiteral("Boring Log Setup"), [&] { run(w, m.actProjBoringSetup); }},
            {QStringLiteral("Save Defaults"), [&] { m.mnuOptSaveDefaults->trigger(); }},
            {QStringLiteral("User Defined Fields"), [&] { m.mnuOptUDFSetup->trigger(); }},
            {QStringLiteral("3-D Colors"), [&] { m.mnuOpt3DColorCustom->trigger(); }},
            {QStringLiteral("Report Font"), [&] { QVERIFY(m.commands->execute(m.mnuRptFont)); }},
            {QStringLiteral("3-D Report"), [&] { QVERIFY(m.commands->execute(m.mnuRpt3D)); }},
            {QStringLiteral("Plan Cut/Fill Report"), [&] { QVERIFY(m.commands->execute(m.mnuRptPlanCF)); }},
            {QStringLiteral("Take-off Print"), [&] { QVERIFY(m.commands->execute(m.mnuRptTakeoff)); }},
            {QStringLiteral("Report Preview"), [&] { QVERIFY(m.commands->execute(m.mnuRptCutFill)); }},
            {QStringLiteral("Grid Data Export"),
             [&] {
                 QTest::mouseClick(w.rgTask()->Buttons().at(tpGridData), Qt::LeftButton);
                 QTest::mouseClick(w.GridDataPage()->sbExport(), Qt::LeftButton);
             }},
            {QStringLiteral("About"), [&] { m.mnuHelpAbout->trigger(); }},
        };
        open.at(dialog)();
        QVERIFY2(walk.acted, qPrintable(dialog));
        QVERIFY2(unnamed.isEmpty(), qPrintable(title + QStringLiteral(": ") + unnamed.join(QLatin1String(", "))));
        QCOMPARE(role, QAccessible::Dialog);
        QCOMPARE(name, title);
        QVERIFY2(namedLabels.isEmpty(), qPrintable(namedLabels.join(QLatin1String(", "))));
        QVERIFY2(ui.exceptions.empty(), ui.exceptions.empty() ? "" : ui.exceptions.front().c_str());
    }

    // The report preview's Save and the grid export's Browse open the file
    // dialog the File menu uses: Size, Type and Date whole beside the name.
    void fileChoicesShowEveryColumn_data()
    {
        QTest::addColumn<bool>("preview"); // else the grid export
        QTest::newRow("report preview Save") << true;
        QTest::newRow("grid export Browse") << false;
    }
    void fileChoicesShowEveryColumn()
    {
        QFETCH(bool, preview);
        TfrmEarthMain w;
        shownCalculated(w, QSize(1000, 700), "topsoil_trench.ewd");
        // Files of every offered type in the folders the dialogs open on.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        for (const char* suffix : {"pdf", "xlsx", "ods", "csv", "txt", "html"}) {
            QFile f(dir.filePath(QStringLiteral("survey notes.") + QLatin1String(suffix)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(771, 'x'));
        }
        const QFont font = QApplication::font();
        QFont large = font;
        large.setPointSize(14);
        QApplication::setFont(large);
        const auto restore = qScopeGuard([&] { QApplication::setFont(font); });
        QStringList cut{QStringLiteral("not shown")};
        QString title;
        const auto check = [&] {
            whenModal<QFileDialog>([&](QFileDialog* d) {
                title = d->windowTitle();
                cut = cutFileColumns(d);
                DialogShot(d, preview ? QStringLiteral("report-save-dialog") : QStringLiteral("grid-export-browse"));
                d->reject();
            });
        };
        if (preview) {
            WhenShown<gv::report::ReportPreview> save([&](gv::report::ReportPreview* p) {
                for (QAction* a : p->findChildren<QAction*>())
                    if (a->text() == QLatin1String("Save...")) {
                        check();
                        a->trigger();
                    }
            });
            emit w.Menus().mnuReports->aboutToShow();
            QVERIFY(w.Menus().commands->execute(w.Menus().mnuRptCutFill));
            QVERIFY(save.acted);
        } else {
            WhenShown<QExport4Dialog> browse([&](QExport4Dialog* d) {
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("&Browse...")) {
                        check();
                        QTest::mouseClick(b, Qt::LeftButton);
                    }
            });
            QTest::mouseClick(w.rgTask()->Buttons().at(tpGridData), Qt::LeftButton);
            QTest::mouseClick(w.GridDataPage()->sbExport(), Qt::LeftButton);
            QVERIFY(browse.acted);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(QLatin1String(", "))));
        QVERIFY(ui.exceptions.empty());
    }

    // The help window is a window to a screen reader, named by its title,
    // its controls named.
    void helpWindowIsAWindowToAScreenReader()
    {
        gv::QtHelp help;
        gv::setHelp(&help);
        const auto restore = qScopeGuard([] { gv::setHelp(nullptr); });
        TfrmEarthMain w;
        started(w);
        w.Menus().mnuHelpContents->trigger();
        QVERIFY(help.window()->isVisible());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(help.window());
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), help.window()->windowTitle());
        const QStringList unnamed = unnamedControls(help.window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        help.window()->close();
    }

    // A project that cannot be calculated says why and stays uncalculated.
    void calculateFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("told");
        QTest::newRow("boundary without height") << QStringLiteral("flat_boundary.ewd") << QStringLiteral("width");
        QTest::newRow("only exclude regions") << QStringLiteral("exclude_only.ewd")
                                              << QStringLiteral("The project has no project boundary.");
    }
    void calculateFails()
    {
        QFETCH(QString, file);
        QFETCH(QString, told);
        CapturingMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(copyOf(file)));
        run(w, w.Menus().actProjCalculate);
        QVERIFY(!w.GetCalculated());
        QVERIFY(!ui.boxes.empty());
        QVERIFY2(QString::fromStdString(ui.boxes.back().text).contains(told), ui.boxes.back().text.c_str());
        QVERIFY(w.Menus().actProjCalculate->isEnabled());
        QVERIFY(!w.Menus().actProjBalance->isEnabled());

        // A report calculates first: refused the same way, it prints nothing.
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        w.UpdateTaskAvailability();
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        const std::size_t boxes = ui.boxes.size();
        QVERIFY(m.commands->execute(m.mnuRptCutFillSummary));
        QVERIFY(!w.GetCalculated());
        QVERIFY(w.pages.empty());
        QVERIFY(ui.boxes.size() > boxes);
        QVERIFY2(QString::fromStdString(ui.boxes.back().text).contains(told), ui.boxes.back().text.c_str());
        QVERIFY(!m.actProjBalance->isEnabled());
        QVERIFY(ui.exceptions.empty());
    }

    // The save prompt: Cancel keeps everything, a failed save loses nothing.
    void saveChangesPrompt()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        w.dmDirt->setChanged(true, true);
        ui.answer(gv::MsgButton::Cancel);
        run(w, w.Menus().actProjNew);
        QCOMPARE(ui.boxes.back().text, std::string("Save changes to current project?"));
        QCOMPARE(ui.boxes.back().title, std::string("Save Changes"));
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);

        // The file cannot be written: the project stays open and changed.
        const std::string nowhere = dir.filePath(QStringLiteral("missing/level_fill.ewd")).toStdString();
        w.dmDirt->SetFileName(nowhere);
        ui.answer(gv::MsgButton::Yes);
        QCOMPARE(w.QuerySaveChanges(), gv::MsgButton::Cancel);
        QVERIFY(w.dmDirt->Changed());
        QCOMPARE(w.dmDirt->FileName(), nowhere);
        w.dmDirt->SetFileName(path.toStdString());

        ui.answer(gv::MsgButton::No);
        run(w, w.Menus().actProjNew);
        QVERIFY(w.dmDirt->FileName().empty());
        QVERIFY(!w.dmDirt->Changed());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
        // The project it replaced heads the recent list.
        QCOMPARE(w.MRUFileList()->Items().value(0), path);
    }

    // A due autosave waits while a command runs and the timer comes back after it.
    void autosaveNeverInsideABusyRun()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        w.setAutoSave(1);
        QVERIFY(w.timAutoSave()->isActive());
        w.dmDirt->setChanged(true, true);
        const QByteArray before = bytesOf(path);
        bool activeInside = true;
        ui.onPump = [&](gv::PumpMode) {
            activeInside = activeInside && w.timAutoSave()->isActive();
            // The timer runs out in the middle of the calculation.
            w.timAutoSave()->start(0);
            QCoreApplication::processEvents();
        };
        ui.answer(gv::MsgButton::No);
        run(w, w.Menus().actProjCalculate);
        ui.onPump = nullptr;
        QVERIFY(w.GetCalculated());
        QCOMPARE(bytesOf(path), before);
        QVERIFY(w.dmDirt->Changed());
        QVERIFY(w.timAutoSave()->isActive());
        QCOMPARE(w.timAutoSave()->interval(), 2 * 60000);

        // Out of any command a due save writes the project.
        w.timAutoSave()->start(0);
        QTRY_VERIFY(!w.dmDirt->Changed());
        QVERIFY(bytesOf(path) != before);
        QVERIFY(w.timAutoSave()->isActive());
    }

    // An autosave leaves the Takeoff page on the corner it was on.
    void autosaveKeepsTheCurrentCorner()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        w.rgTask()->SetItemIndex(tpTakeoff);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(0);
        w.cmbTakeoffSelect();
        TdmDirt& d = *w.dmDirt;
        QVERIFY(d.tblRegion.locate("Region_No", {gv::Value(std::int32_t(1))}));
        QVERIFY(d.tblRegionXY.locate("Region_No;Region_Point_No", {gv::Value(std::int32_t(1)), gv::Value(std::int32_t(3))}));
        d.setChanged(true, true);
        w.setAutoSave(1);
        w.timAutoSave()->start(0);
        QTRY_VERIFY(!d.Changed());
        QCOMPARE(d.tblRegion.fieldByName("Region_No").asInteger(), 1);
        QCOMPARE(d.tblRegionXY.fieldByName("Region_Point_No").asInteger(), 3);
    }

    // Changing the style leaves the place and the recent list saved at close.
    void styleChangeKeepsSaver()
    {
        OwnHome home; // the recent list holds this test's projects only
        QVERIFY(gv::prepareSettingsFile().ok);
        TfrmEarthMain w;
        started(w);
        w.ApplyTheme(QStringLiteral("Fusion"));
        QVERIFY(w.FormPosSaver1()->Enabled());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.MRUFileList()->InsertItem(0, QStringLiteral("/tmp/Site.ewd"));
        w.MRUFileList()->InsertItem(0, QStringLiteral("/tmp/site.ewd"));
        QVERIFY(w.close());
        auto ini = gv::IniFile::open(w.IniFile().toStdString());
        QVERIFY(ini->SectionExists("Main Form"));
        QCOMPARE(ini->ReadInteger("Project Files", "Project Count"), 2);
        QCOMPARE(ini->ReadString("Main Form", "Theme Name"), std::string("Fusion"));

        // The next run comes back in the style chosen.
        QApplication::setStyle(QStringLiteral("Windows"));
        {
            TfrmEarthMain again;
            QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        }

        // A style this build lacks gives way to "Windows", which the Themes
        // menu then ticks.
        ini->WriteString("Main Form", "Theme Name", "No Such Style");
        TfrmEarthMain other;
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("windows"));
        emit other.Menus().mnuOptSetup->aboutToShow();
        QStringList ticked;
        for (QAction* a : other.Menus().mnuOptThemes->actions())
            if (a->isChecked())
                ticked << a->text();
        QCOMPARE(ticked, QStringList{QStringLiteral("Windows")});
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // A settings file that cannot be made: the window runs on defaults and says so once.
    void unwritableSettings()
    {
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir fakeHome;
        QFile blocker(fakeHome.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        qputenv("HOME", fakeHome.path().toLocal8Bit());
        gv::resetSettingsProblemReport();
        QVERIFY(!gv::prepareSettingsFile().ok);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.AutoSave(), 3);
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
            QVERIFY(w.close());
        }
        qputenv("HOME", home);
        gv::resetSettingsProblemReport();
        int told = 0;
        for (const gv::MessageBoxRequest& b : ui.boxes)
            told += b.title == "Settings";
        QCOMPARE(told, 1);
        QVERIFY(ui.exceptions.empty());
    }

    // Start-up: the command line's project, else the start-up dialog's choice.
    void startUp()
    {
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        {
            TfrmEarthMain w;
            started(w);
            w.StartUp({path});
            QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (level_fill.ewd)"));
        }
        TfrmEarthMain w;
        started(w);
        w.MRUFileList()->InsertItem(0, path);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TdlgStartup*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->LastButton()->text(), QStringLiteral("Open level_fill.ewd"));
            dialog->LastButton()->click();
        });
        w.StartUp({});
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), path);
        // A project opened from the list leaves it.
        QVERIFY(w.MRUFileList()->Items().isEmpty());
    }

    // The display settings of one run are those of the next.
    void settingsSurviveACloseAndReopen()
    {
        OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        const QFont font(QStringLiteral("DejaVu Serif"), 13);
        {
            TfrmEarthMain w;
            started(w);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            TMainMenus& m = w.Menus();
            w.ChooseDecimals(m.mnuOptDecimalsVolume, 2);
            w.ChooseDecimals(m.mnuOptDecimalsLength, 3);
            w.ChooseDecimals(m.mnuOptDecimalsArea, 0);
            w.setReportFont(font, 0x0000FF);
            w.TakeoffPage()->setPropertiesWidth(300);
            w.OverviewPage()->setUdfCaption(3, QStringLiteral("Foreman: "));
            // the plan's own settings, and a length style kept as the default
            QVERIFY(w.PlanView()->ShowScrollBars());
            m.mnuViewScrollbars->trigger();
            TMainMenus::valueItem(m.mnuOptTraceResolution, 50)->trigger();
            QCOMPARE(w.QMVDefaultValues_Dirt1().Record(drLengthProposed).ObjectColor, TColor(0x4080FF));
            w.QMVDefaultValues_Dirt1().setLengthDefaults(0x00AA00, 3, 0);
            QTimer::singleShot(0, [] {
                auto* dialog = qobject_cast<TdlgSaveDefaults*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                dialog->Box(drLengthProposed)->click();
                dialog->btnOK->click();
            });
            m.mnuOptSaveDefaults->trigger();
            QVERIFY(w.close());
        }
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        const std::string main = "Main Form";
        QCOMPARE(ini->ReadInteger(main, "2 Decimals Volume"), 1);
        QCOMPARE(ini->ReadInteger(main, "1 Decimals Volume"), 0);
        QCOMPARE(ini->ReadInteger(main, "3 Decimals Length"), 1);
        QCOMPARE(ini->ReadInteger(main, "0 Decimals Area"), 1);
        QCOMPARE(ini->ReadInteger(main, "Automatic Decimal Selection", 1), 0);
        QCOMPARE(ini->ReadString(main, "Report Font Name"), std::string("DejaVu Serif"));
        QCOMPARE(ini->ReadInteger(main, "Report Font Size"), 13);
        QCOMPARE(ini->ReadInteger(main, "Report Font Color"), 0x0000FF);
        // gravelon-report prints in the same font and colour.
        const TReportOptions tool = ReportOptionsOf(ini.get());
        QCOMPARE(tool.ReportFont.family, std::string("DejaVu Serif"));
        QCOMPARE(tool.ReportFont.color, 0x0000FF);
        QCOMPARE(ini->ReadInteger(main, "Takeoff Splitter Position"), 300);
        QCOMPARE(ini->ReadString("User Defined Fields", "Caption_3"), std::string("Foreman: "));
        QCOMPARE(ini->ReadInteger(main, "Scroll Bars", 1), 0);
        QCOMPARE(ini->ReadInteger(main, "Trace Resolution"), 50);
        QCOMPARE(ini->ReadInteger(main, "Takeoff Grid Color"), 0xC08000);
        QCOMPARE(ini->ReadInteger("Defaults", "Lengths: Object Color"), 0x00AA00);
        QCOMPARE(ini->ReadInteger("Defaults", "Contour Existing: Object Color", -1), -1);
        // The plan cut/fill map's contours, as the dialog left them.
        ini->WriteInteger(main, "Plan Cut Fill Contour Lines", 1);
        ini->flush();
        ini.reset();

        TfrmEarthMain again;
        started(again);
        again.resize(1000, 700);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.NumberDecimals_V(), 2);
        QCOMPARE(again.NumberDecimals_L(), 3);
        QCOMPARE(again.NumberDecimals_A(), 0);
        QVERIFY(again.Menus().mnuOptDecimalsLength->actions().at(3)->isChecked());
        QVERIFY(!again.Menus().mnuOptDecimalPlacesAutomatic->isChecked());
        QCOMPARE(again.ReportFont().family(), font.family());
        QCOMPARE(again.ReportFont().pointSize(), 13);
        QCOMPARE(again.ReportFontColor(), TColor(0x0000FF));
        QCOMPARE(again.OverviewPage()->udfLabel(3)->text(), QStringLiteral("Foreman: "));
        QCOMPARE(again.ReportOptions().PlanCFContour, 1);
        QVERIFY(!again.PlanView()->ShowScrollBars());
        QCOMPARE(again.Tablet()->MinimumMove(), 50);
        QCOMPARE(again.QMVDefaultValues_Dirt1().Record(drLengthProposed).ObjectColor, TColor(0x00AA00));
        QCOMPARE(again.QMVDefaultValues_Dirt1().Record(drLengthProposed).LineWidth, 3);
        again.rgTask()->SetItemIndex(tpTakeoff);
        QTRY_COMPARE(again.TakeoffPage()->pnlProperties()->width(), 300);
        QVERIFY(again.close());
        QCOMPARE(gv::IniFile::open(gv::settingsFilePath().toStdString())->ReadInteger(main, "Plan Cut Fill Contour Lines"),
                 1);
    }

    // File > Print Setup: the choice stays for every print of the run.
    void printSetupIsKept()
    {
        TfrmEarthMain w;
        started(w);
        WhenShown<QPrintDialog> setup([](QPrintDialog* f) {
            auto* copies = f->findChild<QSpinBox*>(QStringLiteral("copies"));
            QVERIFY(copies);
            copies->setValue(3);
            f->accept();
        });
        w.Menus().mnuFilePrintSetup->trigger();
        QVERIFY(setup.acted);
        QPrinter printer(QPrinter::HighResolution);
        gv::report::useCurrentPrinter(printer);
        QCOMPARE(printer.copyCount(), 3);
        QVERIFY(!w.Busy());
    }

    // Open and Save start in Documents, then in the last project's folder.
    void defaultFolder()
    {
        TfrmEarthMain w;
        started(w);
        const std::string documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        QCOMPARE(w.dmDirt->dlgOpen.initialDir, documents);
        QCOMPARE(w.dmDirt->dlgSave.initialDir, documents);
        const QString path = copyOf(QStringLiteral("level_fill.ewd"));
        QVERIFY(w.OpenProjectFile(path));
        QCOMPARE(w.dmDirt->dlgOpen.initialDir, dir.path().toStdString());
    }
};

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
