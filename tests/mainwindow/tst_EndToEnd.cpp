// The program's window from opening a project to saving it again: every
// figure the window shows equals what the calculation tool works out.

#include "digitizing/frmEarth_Main.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"
#include "mainwindow/dlg_Startup.h"
#include "TestFrame.h"
#include "support/PaintCounter.h"

#include "dialogs/DialogTest.h"
#include "dialogs/def_values_dirt.h"
#include "dialogframework/PosSaver.h"
#include "dialogframework/dlg_Base.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgBoringSetup.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "dialogs/qmvscale_base.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "reports/dlg_ReportFont.h"
#include "document/CalcRunner.h"
#include "document/ProjectFileLines.h"
#include "document/EarthworkTotals.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QProcess>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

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
    // The totals list shows as many decimals as the tool's.
    static void decimalsOf(TfrmEarthBase& w, const Expected& expected)
    {
        w.setNumberDecimals_L(expected.calc->host.numberDecimalsL());
        w.setNumberDecimals_A(expected.calc->host.numberDecimalsA());
        w.setNumberDecimals_V(expected.calc->host.numberDecimalsV());
    }
    static void run(TfrmEarthBase& w, QAction* action) { QVERIFY(w.alProject().execute(action)); }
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
        decimalsOf(w, expected);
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
        const QString path = dir.filePath(QStringLiteral("sample-site.ewd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(GRAVELON_SAMPLE_PROJECT), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Expected expected(path);
        CapturingMain w;
        started(w);
        decimalsOf(w, expected);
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
        const QString path = dir.filePath(QStringLiteral("sample-site.ewd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(GRAVELON_SAMPLE_PROJECT), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TfrmEarthMain w;
        started(w);
        QVERIFY(w.OpenProjectFile(path));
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
        QCOMPARE(label("lblOffset"), captions[1]);
        QVERIFY2(heads().contains(captions[2]), qPrintable(heads().join('|')));
        QVERIFY2(heads().contains(captions[3]), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY2(heads().contains(exponentVolume), qPrintable(heads().join('|')));
        exponents->trigger();
        QVERIFY(ui.exceptions.empty());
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
        TfrmEarthMain again;
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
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
        const QByteArray home = qgetenv("HOME");
        QTemporaryDir ownHome;
        qputenv("HOME", ownHome.path().toLocal8Bit());
        const auto back = qScopeGuard([&] { qputenv("HOME", home); });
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
