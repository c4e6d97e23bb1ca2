// The prompts after a digitized point: the point message leads to the
// prompt of the take-off mode, which opens the properties dialog on a new
// object or the elevation dialog on a later vertex, and their answers reach
// the tables.

#include "AccessibleWalk.h"
#include "TestFrame.h"

#include "mainwindow/TakeoffPage.h"

#include "dialogs/DialogTest.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogs/dlgElevation.h"
#include "dialogs/dlgProperties.h"
#include "document/ProjectFixture.h"
#include "document/TableRows.h"
#include "platform/core/Fakes.h"
#include "platform/core/IMessageSink.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

using gvtest::AllRows;
using gvtest::Rows;

// A project boundary only: every object a test makes is new.
class PromptProject : public gvtest::ProjectFixture {
public:
    PromptProject()
    {
        SetUp();
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 500)});
    }
    void TestBody() override {}
    using ProjectFixture::doc;
};

// The controls of the prompts shown so far that a screen reader finds
// without a name, as "caption: control".
QStringList unnamedInPrompts;

// Answers the first modal dialog that shows: fill, then OK or Cancel.
// The caption is kept; without a dialog nothing is recorded.
struct Answer {
    QString caption;
    int shown = 0;
    std::shared_ptr<bool> stop = std::make_shared<bool>(false);

    void arm(std::function<void(QWidget*)> fill, bool ok)
    {
        poll(std::move(fill), ok);
    }
    ~Answer() { *stop = true; }

private:
    void poll(std::function<void(QWidget*)> fill, bool ok)
    {
        QTimer::singleShot(0, [this, fill, ok, stop = stop] {
            if (*stop)
                return;
            auto* f = qobject_cast<TdlgBase*>(QApplication::activeModalWidget());
            if (!f) {
                poll(fill, ok);
                return;
            }
            ++shown;
            caption = f->windowTitle();
            for (const QString& c : unnamedControls(f))
                unnamedInPrompts << caption + QStringLiteral(": ") + c;
            DialogShot(f, QStringLiteral("prompt-") + caption);
            if (fill)
                fill(f);
            if (ok)
                QTest::mouseClick(f->btnOK, Qt::LeftButton);
            else
                QTest::mouseClick(f->btnCancel, Qt::LeftButton);
        });
    }
};

// Posts msg to the window and waits until it and the prompt it posts ran.
void deliver(TfrmEarthBase& w, std::uint32_t msg)
{
    bool done = false;
    w.post({msg, 0, 0});
    QMetaObject::invokeMethod(
        &w, [&] { QMetaObject::invokeMethod(&w, [&] { done = true; }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    QTRY_VERIFY(done);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
}

// A new object of kind made as the digitizer makes it, with its first point.
void newObject(TdmDirt& d, int kind)
{
    switch (kind) {
    case 0: d.SaveRegion(0xFF, 0, 1, 1, true, {}, 0.0, 0); d.SaveRegionPoint(10, 10); break;
    case 3: d.SaveContour(0xFF, 0, 1, 100.0, false, {}); d.SaveContourPoint(10, 10); break;
    case 4: d.SavePoint(0xFF, 0, 1, 100.0, false, 10, 10, {}); break;
    case 5: d.SaveArea(0xFF, 0, 1, 1, false, 0); d.SaveAreaPoint(10, 10, 100.0); break;
    case 6: d.SaveTrench(0xFF, 0, 1); d.SaveTrenchPoint(10, 10, 100.0, true); break;
    case 7: d.SaveDesignLine(0xFF, 0, 1, false); d.SaveDesignLinePoint(10, 10, 100.0); break;
    case 9: d.SaveLength(0xFF, 0, 1); d.SaveLengthPoint(10, 10, 0.0); break;
    default: break;
    }
}

const TTakeoffMode kModes[] = {tm_Region,   tm_Region,   tm_Region, tm_ContourLine, tm_PointElev, tm_AreaElev,
                               tm_Trench,   tm_DesignLine, tm_BoringLog, tm_Length};

// The kind chosen and digitizing in its mode; the next point is taken as
// the first of its object, or as a later one.
void takeoff(TfrmEarthBase& w, int kind, bool first)
{
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    w.SetTakeoffMode(kModes[kind]);
    w.SetFirstPointFlag(first);
    w.TakeoffCommands().NotePointArrived();
}

// Rows of the kind's table, whatever the display filters.
std::size_t Count(TdmDirt& d, int kind)
{
    TQMVMemTableDirt& t = *d.KindTable(kind);
    t.setFiltered(false);
    return static_cast<std::size_t>(t.recordCount());
}

// Types into the properties dialog's notes.
void TypeNotes(QWidget* dialog)
{
    auto* f = qobject_cast<Tdlg_Properties*>(dialog);
    QVERIFY(f);
    f->memNotes->setFocus();
    QTest::keyClicks(f->memNotes, QStringLiteral("typed"));
}

} // namespace

class TestFrmEarthPrompts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { saveFixture<PromptProject>(path()); }
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
        const QStringList unnamed = std::exchange(unnamedInPrompts, {});
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    void newObjectPrompts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("ok");
        const struct {
            int kind;
            const char* caption;
        } kinds[] = {{4, "Point Elevation Properties"}, {3, "Contour Line Properties"}, {5, "Area Elevation Properties"},
                     {7, "Design Line Properties"},     {0, "Region Properties"},       {9, "Length Properties"}};
        for (const auto& k : kinds)
            for (bool ok : {true, false})
                QTest::addRow("%s %s", k.caption, ok ? "OK" : "Cancel") << k.kind << QString::fromLatin1(k.caption) << ok;
    }

    // OK keeps the new object with what was typed, posted; Cancel takes it
    // back out with its points and stops digitizing.
    void newObjectPrompts()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(bool, ok);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.Menus().mnuOptShowElevDlg->setChecked(true);
        TdmDirt& d = *w.dmDirt;
        const std::size_t before = Count(d, kind);
        takeoff(w, kind, true);
        // The take-off elevation is the one the new object was made with.
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        newObject(d, kind);
        TQMVMemTableDirt& t = *d.KindTable(kind);
        const std::int32_t no = t.IndexField->asInteger();
        std::vector<std::string> expected = recordText(t);
        expected[std::size_t(t.findField("Note")->index())] = "typed";
        // The kind's style picker shows the frame's pictures from its offset.
        bool pictures = false;
        const auto fill = [&](QWidget* dialog) {
            TypeNotes(dialog);
            auto* f = qobject_cast<Tdlg_Properties*>(dialog);
            const bool point = kind == 4;
            QComboBox* style = point ? f->cmbPointStyle
                               : kind == 5 ? f->cmbAreaLineStyle
                               : kind == 0 ? f->cmbRegionLineStyle
                                           : f->cmbContourLineStyle;
            pictures = ShowsStylePictures(style, w.StyleImages(), point ? PointStyleImageOffset : LineStyleImageOffset,
                                          point ? 12 : 5);
        };
        Answer answer;
        answer.arm(fill, ok);
        deliver(w, gv::WM_POINTDIGITIZED);
        QCOMPARE(answer.shown, 1);
        QCOMPARE(answer.caption, caption);
        QVERIFY(pictures);
        QCOMPARE(t.state(), gv::DatasetState::Browse);
        if (ok) {
            QCOMPARE(Count(d, kind), before + 1);
            QVERIFY(t.GoToObject(no));
            QCOMPARE(recordText(t), expected);
            QCOMPARE(w.TakeoffMode(), kModes[kind]);
        } else {
            QCOMPARE(Count(d, kind), before);
            QCOMPARE(w.TakeoffMode(), tm_None);
            if (kind == 3)
                QCOMPARE(AllRows(d.tblContourXY, {"Contour_No"}), Rows{});
        }
    }

    // A new trench is defined through its own hook and stays.
    void newTrenchGoesToItsDefinition()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.Menus().mnuOptShowElevDlg->setChecked(true);
        takeoff(w, 6, true);
        newObject(*w.dmDirt, 6);
        Answer answer;
        answer.arm({}, false);
        deliver(w, gv::WM_POINTDIGITIZED);
        QCOMPARE(answer.shown, 0);
        QCOMPARE(w.defineTrenchCalls, 1);
        QCOMPARE(Count(*w.dmDirt, 6), std::size_t(1));
    }

    void laterVertexPrompts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("areaOption");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addRow("area") << 5 << true << QStringLiteral("Elevation") << QStringLiteral("Elevation");
        QTest::addRow("area, area dialog off") << 5 << false << QString() << QString();
        QTest::addRow("design line") << 7 << false << QStringLiteral("Elevation") << QStringLiteral("Elevation");
        QTest::addRow("trench") << 6 << false << QStringLiteral("Inverse Elevation")
                                << QStringLiteral("Inverse_Elevation");
        QTest::addRow("contour") << 3 << true << QString() << QString();
        QTest::addRow("region") << 0 << true << QString() << QString();
    }

    // A later vertex asks for its own elevation where its kind has one.
    void laterVertexPrompts()
    {
        QFETCH(int, kind);
        QFETCH(bool, areaOption);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.Menus().mnuOptShowElevDlg->setChecked(true);
        w.Menus().mnuOptShowAreaElevDlg->setChecked(areaOption);
        TdmDirt& d = *w.dmDirt;
        takeoff(w, kind, false);
        newObject(d, kind);
        switch (kind) {
        case 5: d.SaveAreaPoint(20, 10, 100.0); break;
        case 6: d.SaveTrenchPoint(20, 10, 100.0, false); break;
        case 7: d.SaveDesignLinePoint(20, 10, 100.0); break;
        case 3: d.SaveContourPoint(20, 10); break;
        case 0: d.SaveRegionPoint(20, 10); break;
        default: break;
        }
        Answer answer;
        answer.arm(
            [](QWidget* dialog) {
                auto* f = qobject_cast<Tdlg_Elevation*>(dialog);
                QVERIFY(f);
                f->edtElevation->selectAll();
                QTest::keyClicks(f->edtElevation, QStringLiteral("97.25"));
                f->cbCalculate->setChecked(true);
            },
            true);
        deliver(w, gv::WM_POINTDIGITIZED);
        QCOMPARE(answer.shown, caption.isEmpty() ? 0 : 1);
        if (caption.isEmpty())
            return;
        QCOMPARE(answer.caption, caption);
        auto& xy = *static_cast<TQMVMemTableDirtXY*>(d.KindTable(kind))->TableXY();
        xy.last();
        QCOMPARE(xy.state(), gv::DatasetState::Browse);
        QCOMPARE(xy.fieldByName(field.toStdString()).asFloat(), 97.25);
        QCOMPARE(xy.fieldByName("X").asFloat(), 20.0);
        if (kind == 6)
            QVERIFY(xy.fieldByName("Calculate _Elevation").asBoolean());
        QCOMPARE(w.Elevation(), 97.25);
        QCOMPARE(w.TakeoffPage()->edtElevation()->text(), QStringLiteral("97.25"));
    }

    // With the option unticked neither dialog opens, and the object stays.
    void dialogsOffAskNothing()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        TdmDirt& d = *w.dmDirt;
        takeoff(w, 3, true);
        newObject(d, 3);
        QVERIFY(!w.ShowPropertiesDialog(3, &d.dsContour, QStringLiteral("Contour Line Properties"), &d.dsContour));
        QVERIFY(!w.ShowElevationDialog(false, false, 2320, &d.tblContourXY));
        QCOMPARE(Count(d, 3), std::size_t(1));
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
    }

    void boringPrompt_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addRow("setup dialog on") << true;
        QTest::addRow("setup dialog off") << false;
    }

    // A new boring gets the Boring Log Entry dialog while its option is on.
    void boringPrompt()
    {
        QFETCH(bool, option);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.Menus().mnuOptShowBoringLogDlg->setChecked(option);
        TdmDirt& d = *w.dmDirt;
        takeoff(w, 8, true);
        d.SaveBoringLog(0xFF, 0, 1, 100.0, 10, 10);
        // Both of its symbol lists show the frame's point pictures.
        int pictures = 0;
        Answer answer;
        answer.arm(
            [&](QWidget* f) {
                for (const char* name : {"cmbPointStyle", "cmbBoringStyle"})
                    pictures += ShowsStylePictures(f->findChild<QComboBox*>(QLatin1String(name)), w.StyleImages(),
                                                   PointStyleImageOffset, 12);
            },
            true);
        deliver(w, gv::WM_POINTDIGITIZED);
        QCOMPARE(answer.shown, option ? 1 : 0);
        if (option) {
            QCOMPARE(answer.caption, QStringLiteral("Boring Log Entry"));
            QCOMPARE(pictures, 2);
        }
        QCOMPARE(d.tblBorings.state(), gv::DatasetState::Browse);
        QCOMPARE(Count(d, 8), std::size_t(1));
    }

private:
    QString path() const { return dir.filePath(QStringLiteral("prompts.ewd")); }
    QTemporaryDir dir;
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthPrompts)
#include "tst_frmEarth_Prompts.moc"
