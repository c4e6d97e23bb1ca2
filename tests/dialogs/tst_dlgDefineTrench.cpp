/*
 * Drives the trench definition dialog against a document built on fakes. open() makes a new
 * document with one trench and one corner, binds a dialog to it and shows it without a modal loop,
 * so a test types, clicks and reads result() in plain sequence. Snapshots of a record before and
 * after tell exactly which fields were changed, and the dataset state tells whether the edit was
 * posted or is still pending. The settings file lies in one directory for the whole run, so what
 * one test stores there is seen by the next.
 */
#include "dialogs/dlgDefineTrench.h"

#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSplitter>
#include <QtTest>

#include <map>
#include <string>

namespace {

using Record = std::map<std::string, std::string>;

// Reads the current row only, as display text by field name. A change too small for a field's
// display format therefore doesn't count as a difference.
Record Snapshot(gv::Dataset& t)
{
    Record r;
    for (int i = 0; i < t.fieldCount(); ++i)
        r[t.field(i).fieldName()] = t.field(i).displayText();
    return r;
}

// The fields whose values differ.
QStringList Changed(const Record& before, const Record& after)
{
    // Filled in the order of the map, which is alphabetical and not the order of editing. The
    // expected lists have to be written in that order, as with Trench_Name before Width.
    QStringList names;
    for (const auto& [name, value] : before)
        if (after.at(name) != value)
            names << QString::fromStdString(name);
    return names;
}

} // namespace

class TestDlgDefineTrench : public QObject {
    Q_OBJECT

    gv::FakeUserInterface ui_;
    gv::FakeDocumentHost host_;
    // Takes the address of ui_, which is declared earlier and so outlives it.
    gv::FakeBusyDialog busy_{&ui_};
    gv::FakeMessageSink messages_;
    // Built on references to the fakes above. Being declared after them, it is destroyed before
    // them.
    std::unique_ptr<TdmDirt> doc_;
    // One directory for all tests of the run: a panel width stored by one test is still there for
    // the following ones.
    QTemporaryDir dir_;

    // A flat-bottom trench with one corner, the dialog shown and active on it.
    std::unique_ptr<Tdlg_DefineTrench> open(int type = 1)
    {
        // Destroys the document of an earlier open(). A dialog still bound to it has to be gone
        // first, which is why tests that open twice keep the first dialog in a block or loop body
        // of its own.
        doc_ = std::make_unique<TdmDirt>(host_, ui_, busy_, messages_);
        doc_->Initialize();
        auto& t = doc_->tblTrench;
        t.append();
        t.fieldByName("Trench_Type").setAsInteger(type);
        t.fieldByName("Slope_Wall_Rise").setAsFloat(1);
        t.fieldByName("Slope_Wall_Run").setAsFloat(1);
        t.fieldByName("Width").setAsFloat(24);
        t.fieldByName("LineColor").setAsInteger(0x808080);
        t.fieldByName("LineWidth").setAsInteger(1);
        t.fieldByName("LineStyle").setAsInteger(0);
        // Posted, so that the trench starts in Browse state; the tests tell a pending edit from a
        // finished one by that state.
        t.post();
        auto& xy = doc_->tblTrenchXY;
        xy.append();
        xy.fieldByName("X").setAsFloat(10);
        xy.fieldByName("Y").setAsFloat(20);
        // The stored corner elevation that newTrenchEditsItsCornerToo expects to find again after
        // Cancel.
        xy.fieldByName("Inverse_Elevation").setAsFloat(95);
        xy.post();

        auto d = std::make_unique<Tdlg_DefineTrench>();
        // File, section and switch are set before show(), so a stored panel width is already in
        // force when open() returns.
        d->SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        d->SetINISection(QStringLiteral("Define Trench"));
        d->SetUseINI(true);
        d->setDataSource(&doc_->dsTrench);
        d->setDimensionCaption(QStringLiteral("All dimensions are in inches."));
        d->setExceptionCaption(QStringLiteral(" (ft)"));
        // show() returns at once, unlike exec(), so the test itself can type and click and needs
        // no callback.
        d->show();
        // Typing relies on keyboard focus, which a widget has only in the active window. If
        // activation fails there is just a warning, and the test's own checks decide.
        QApplication::setActiveWindow(d.get());
        if (!QTest::qWaitForWindowActive(d.get()))
            qWarning("the dialog did not become active");
        return d;
    }

    static void type(QWidget* editor, const QString& text)
    {
        // Takes the focus as the Tab key would, then selects the whole text, so the keys replace
        // the old value instead of adding to it.
        editor->setFocus(Qt::TabFocusReason);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

private slots:
    void initTestCase() { gv::setUserInterface(&ui_); }
    void cleanupTestCase() { gv::setUserInterface(nullptr); }
    void init()
    {
        // Both lists are emptied: the dialog's own messages arrive in boxes, a field's conversion
        // errors in exceptions.
        ui_.boxes.clear();
        ui_.exceptions.clear();
    }

    void acceptChangesExactlyWhatWasEdited()
    {
        auto d = open();
        auto& t = doc_->tblTrench;
        const Record before = Snapshot(t);
        type(d->TrenchDefPanel->WidthEdit(), QStringLiteral("30"));
        type(d->TrenchDefPanel->NameEdit(), QStringLiteral("Storm"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        QCOMPARE(d->result(), int(mrOk));
        QVERIFY(!d->isVisible());
        // Browse after OK means that the edit was posted.
        QCOMPARE(t.state(), gv::DatasetState::Browse);
        QCOMPARE(Changed(before, Snapshot(t)), (QStringList{"Trench_Name", "Width"}));
        QCOMPARE(t.fieldByName("Width").asFloat(), 30.0);
        QCOMPARE(t.fieldByName("Trench_Name").asString(), std::string("Storm"));
        QVERIFY(ui_.boxes.empty());
    }

    void cancelChangesNothing()
    {
        auto d = open();
        auto& t = doc_->tblTrench;
        const Record before = Snapshot(t);
        type(d->TrenchDefPanel->WidthEdit(), QStringLiteral("30"));
        type(d->TrenchDefPanel->SlopeRunEdit(), QStringLiteral("2"));
        // Changed through the panel and not by typing; Cancel must undo this along with the two
        // typed values.
        d->TrenchDefPanel->setTrenchType(2);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        QCOMPARE(d->result(), int(mrCancel));
        QCOMPARE(t.state(), gv::DatasetState::Browse);
        QCOMPARE(Changed(before, Snapshot(t)), QStringList());
    }

    void aRiseWithoutARunKeepsTheDialogOpen()
    {
        auto d = open();
        auto& t = doc_->tblTrench;
        // The record was made with a rise of 1, so a run of 0 breaks the rule that a rise needs a
        // run.
        type(d->TrenchDefPanel->SlopeRunEdit(), QStringLiteral("0"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        QVERIFY(d->isVisible());
        QCOMPARE(int(ui_.boxes.size()), 1);
        QCOMPARE(ui_.boxes[0].text, std::string("Slope Wall Run can not be 0 if Slope Wall Rise is not 0"));
        // The refusal comes after the 0 has reached the record, but before posting: the edit is
        // still pending and the user can correct it.
        QCOMPARE(t.state(), gv::DatasetState::Edit);
        QCOMPARE(t.fieldByName("Slope_Wall_Run").asFloat(), 0.0);

        type(d->TrenchDefPanel->SlopeRunEdit(), QStringLiteral("1.5"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(t.state(), gv::DatasetState::Browse);
        QCOMPARE(t.fieldByName("Slope_Wall_Run").asFloat(), 1.5);
    }

    void aValueThatIsNoNumberIsRefusedAndNothingIsPosted()
    {
        auto d = open();
        auto& t = doc_->tblTrench;
        const Record before = Snapshot(t);
        type(d->TrenchDefPanel->NameEdit(), QStringLiteral("Storm"));
        type(d->TrenchDefPanel->WidthEdit(), QStringLiteral("wide"));
        // Enter brings on the conversion of "wide" while the editor still has the focus.
        QTest::keyClick(d->TrenchDefPanel->WidthEdit(), Qt::Key_Return);
        QCOMPARE(int(ui_.exceptions.size()), 1); // the field's own message
        QVERIFY(QString::fromStdString(ui_.exceptions[0]).contains(QLatin1String("'wide'")));
        QVERIFY(d->isVisible());
        QCOMPARE(t.state(), gv::DatasetState::Edit);
        // The refused text reaches neither the record nor a post. The editor goes back to the
        // stored 24 in its display format, and the name typed before stays pending.
        QCOMPARE(t.fieldByName("Width").asFloat(), 24.0);
        QCOMPARE(d->TrenchDefPanel->WidthEdit()->text(), QStringLiteral("24.00"));

        // Seen the stored value, the user goes on: only the name changes.
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(Changed(before, Snapshot(t)), QStringList{"Trench_Name"});
    }

    void newTrenchEditsItsCornerToo()
    {
        // The accepted and the cancelled case each start from a new document, as open() is called
        // in every round.
        for (const bool accept : {true, false}) {
            auto d = open();
            // The corner lives in a table of its own, so its editor needs a second data source
            // besides the trench's.
            d->setPointDataSource(&doc_->dsTrenchXY);
            d->setShowElevation(true);
            QVERIFY(d->pnlElevation->isVisible());
            auto& xy = doc_->tblTrenchXY;
            const Record before = Snapshot(xy);
            type(d->edtInverseElevation, QStringLiteral("96.5"));
            QTest::mouseClick(accept ? d->btnOK : d->btnCancel, Qt::LeftButton);
            QCOMPARE(xy.state(), gv::DatasetState::Browse);
            // OK and Cancel must end the edit of the corner table too: 96.5 is kept or 95 comes
            // back.
            QCOMPARE(Changed(before, Snapshot(xy)), accept ? QStringList{"Inverse_Elevation"} : QStringList());
            QCOMPARE(xy.fieldByName("Inverse_Elevation").asFloat(), accept ? 96.5 : 95.0);
        }
    }

    void actualViewNeedsData()
    {
        auto d = open(0);
        d->rbActual->setChecked(true);
        QCOMPARE(d->pnlPictures->currentWidget(), d->pnlActual);
        QVERIFY(d->ActualDrawn());
        QCOMPARE(d->stkActual->currentWidget(), d->pbActual);

        auto& t = doc_->tblTrench;
        // The zeros are written straight to the record, so the test calls DrawTrench() itself to
        // have the drawing judged again.
        t.edit();
        for (const char* f : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width"})
            t.fieldByName(f).setAsFloat(0);
        d->DrawTrench();
        QVERIFY(!d->ActualDrawn());
        QCOMPARE(d->stkActual->currentWidget(), static_cast<QWidget*>(d->lblInsufficient));
        QCOMPARE(d->lblInsufficient->text(), QStringLiteral("Insufficient data to draw trench cross section."));
        // Drops the zeros, so the table is no longer in Edit state when the dialog is destroyed.
        t.cancel();
    }

    void panelWidthComesFromTheSettings()
    {
        {
            auto d = open();
            QCOMPARE(d->TrenchDefPanel->width(), 355);
        }
        // Written once the first dialog is gone; the next open() must take 400 instead of 355.
        gv::IniFile::open(dir_.filePath(QStringLiteral("gravelon.ini")).toStdString())
            ->WriteInteger("Define Trench", "Def Panel Width", 400);
        auto d = open();
        QCOMPARE(d->TrenchDefPanel->width(), 400);
    }

    // The user widens the panel by its splitter; closed either way, the
    // dialog keeps the width for the next time.
    void panelWidthIsKeptWhenTheDialogCloses_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void panelWidthIsKeptWhenTheDialogCloses()
    {
        QFETCH(bool, accept);
        const std::string ini = dir_.filePath(QStringLiteral("gravelon.ini")).toStdString();
        // Sets the starting width anew, because an earlier test or data row has left 400 in the
        // file.
        gv::IniFile::open(ini)->WriteInteger("Define Trench", "Def Panel Width", 355);
        {
            auto d = open();
            QCOMPARE(d->TrenchDefPanel->width(), 355);
            // QSplitter keeps its handle 0 hidden, so handle 1 is the one between the first two
            // panes.
            QSplitterHandle* handle = d->splPanel->handle(1);
            QVERIFY(handle && handle->isVisible());
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            // A splitter handle follows a move only while the left button is reported as held, so
            // the event is built by hand with that button. Moving 45 pixels to the right takes the
            // panel from 355 to 400.
            QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(45, 0)), handle->mapToGlobal(QPointF(grip + QPoint(45, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(45, 0));
            QCOMPARE(d->TrenchDefPanel->width(), 400);
            // Dragging alone stores nothing: the file still has 355 until the dialog closes.
            QCOMPARE(gv::IniFile::open(ini)->ReadInteger("Define Trench", "Def Panel Width", 0), 355);
            QTest::mouseClick(accept ? d->btnOK : d->btnCancel, Qt::LeftButton);
            QVERIFY(!d->isVisible());
        }
        QCOMPARE(gv::IniFile::open(ini)->ReadInteger("Define Trench", "Def Panel Width", 0), 400);
        auto d = open();
        QCOMPARE(d->TrenchDefPanel->width(), 400);
        d->reject();
    }

    void riseUnitsFollowTheProjectUnits()
    {
        QCOMPARE(Tdlg_DefineTrench::RiseUnitsFor(QStringLiteral(" (m)")), 0);
        QCOMPARE(Tdlg_DefineTrench::RiseUnitsFor(QStringLiteral(" (ft)")), 2);
        // An empty caption gives 1, distinct from metres (0) and feet (2).
        QCOMPARE(Tdlg_DefineTrench::RiseUnitsFor(QString()), 1);
    }

    void schematicHighlightsTheDimensionBeingEdited()
    {
        std::vector<TQMVTrenchDefEdit> order;
        for (const auto& m : Tdlg_DefineTrench::SchematicMarkers(2))
            order.push_back(m.Edit);
        // The order is part of what is checked, not only which markers there are.
        QCOMPARE(order, (std::vector<TQMVTrenchDefEdit>{qmv_te_SideBed, qmv_te_Width, qmv_te_PipeDiameter,
                                                        qmv_te_BottomBed, qmv_te_TopBed, qmv_te_MaxVert,
                                                        qmv_te_SlopeRise, qmv_te_SlopeRun}));
        for (int type : {0, 1, 2}) {
            for (const auto& m : Tdlg_DefineTrench::SchematicMarkers(type)) {
                QImage img(300, 300, QImage::Format_RGB32);
                Tdlg_DefineTrench::DrawSchematic(img, type, m.Edit);
                const QPoint mid = (m.Line.p1() + m.Line.p2()) / 2;
                // The dimension being edited is drawn in red through the middle of its line.
                // Format_RGB32 pixels read as opaque, hence the leading FF.
                QCOMPARE(img.pixel(mid), 0xFFFF0000u);
                // The name is not a dimension in the drawing, so with it as the edited field the
                // same pixel must be black.
                Tdlg_DefineTrench::DrawSchematic(img, type, qmv_te_Name);
                QCOMPARE(img.pixel(mid), 0xFF000000u);
            }
        }
    }
};

QTEST_MAIN(TestDlgDefineTrench)
#include "tst_dlgDefineTrench.moc"
