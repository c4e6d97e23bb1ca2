#pragma once

// The whole program's window on the calculation tool's projects: what the
// end-to-end test programs share.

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
#include "dialogframework/QMV_NegativeEdit.h"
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

namespace endtoend {

inline const QString kData = QStringLiteral(GRAVELON_CALC_DATA);

inline QByteArray bytesOf(const QString& path)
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
inline QStringList factorTexts(TfrmEarthBase& w)
{
    QStringList t;
    for (int f = 0; f < TEarthworkTotals::FactorCount; ++f)
        t << w.CalculationsPage()->factorText(TCalculationsPage::TFactor(f));
    return t;
}

// What the calculation tool prints for a file: its quantities and grid,
// without the balance and the timings.
inline QJsonObject toolQuantities(const QString& path)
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
inline QJsonObject quantitiesOf(TdmDirt& d)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString("{" + headless::QuantitiesJson(d) + "}")).object();
}

// The grid a project file keeps: size, resolution and the offsets of its squares.
struct StoredGrid {
    std::int32_t size = 0, calcRes = 0;
    double offsetX = 0, offsetY = 0;
    bool operator==(const StoredGrid&) const = default;
};

inline StoredGrid storedGrid(const QString& path)
{
    headless::Calculator c;
    c.Open(path.toStdString());
    const THeaderInfo& h = *c.doc.HeaderInfo();
    return {c.doc.GridSize(), h.CalcRes, h.GridOffsetX, h.GridOffsetY};
}

inline StoredGrid gridOf(TdmDirt& d)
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
inline QImage pdfPage(const QString& pdf)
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
inline int pixelsLike(const QImage& image, const QColor& color)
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



class EndToEndFixture : public QObject {

protected:
    gv::FakeUserInterface ui;
    // Each test's questions are answered by a fresh fake.
    void answerByFake()
    {
        ui = gv::FakeUserInterface();
        gv::setUserInterface(&ui);
    }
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
    // The window, started, on a project at its Takeoff page with the first
    // kind of object (the project boundary) chosen.
    static void openOnTakeoff(TfrmEarthMain& w, const QString& path)
    {
        started(w);
        QVERIFY(w.OpenProjectFile(path));
        w.rgTask()->SetItemIndex(tpTakeoff);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(0);
        w.cmbTakeoffSelect();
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
};

} // namespace endtoend
