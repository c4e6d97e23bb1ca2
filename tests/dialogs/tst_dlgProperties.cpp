/*
 * Tests the properties dialog for points, lengths, areas and regions on in-memory tables shared by
 * all tests. The wrapper TQMVPropertiesDlg binds a form to the data sources, runs it in Execute()
 * and hands back the elevation and the show-again answer on OK, while the form's editors write
 * into the current record. The record stays in Edit state for the caller to post, so the tests
 * look at both the wrapper's fields and the table, and pending edits are cancelled before the next
 * test. Panel visibility and locked choices are checked on forms that are not shown.
 */
#include "dialogs/dlgProperties.h"

#include "dialogframework/dbFillStyle.h"
#include "dialogframework/dlg_FillStyle.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// A template because two kinds of form are awaited here: the properties form and the fill style
// picker opened from it.
template <class TForm>
void whenShown(const std::function<void(TForm*)>& act)
{
    // Runs as soon as an event loop turns, so it has to be called before the call that opens the
    // form. The callback is copied, as this function returns long before it is used.
    QTimer::singleShot(0, [act] {
        auto* f = qobject_cast<TForm*>(QApplication::activeModalWidget());
        // Another window, or none, is the active modal one: try again on the next turn of the
        // event loop.
        if (!f) {
            whenShown<TForm>(act);
            return;
        }
        act(f);
    });
}

} // namespace

class TestDlgProperties : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    gv::FakeUserInterface ui_;
    gv::Dataset points_{"tblPoint"};
    gv::Dataset lengths_{"tblLength"};
    gv::Dataset areas_{"tblPoly"};
    gv::Dataset regions_{"tblRegion"};
    // The data sources hold the addresses of the tables above. Declared after them, they are
    // destroyed first.
    gv::DataSource dsRegion_{&regions_};
    gv::DataSource dsPoint_{&points_};
    gv::DataSource dsLength_{&lengths_};
    gv::DataSource dsPoly_{&areas_};

    void setUp(TQMVPropertiesDlg& d)
    {
        // Settings go to a file in the temporary directory, not to the registry of the machine
        // running the test.
        d.SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        d.SetINISection(QStringLiteral("Properties Dialog"));
        d.SetUseRegistry(false);
    }

    // The dialog on the fixture's point, elevation 100.
    void setUpPoint(TQMVPropertiesDlg& d)
    {
        setUp(d);
        // The takeoff type selects the panels: 4 is a point here, 5 an area, 9 a length, and 0 and
        // 1 are regions.
        d.TakeoffType = 4;
        d.Datasource = &dsPoint_;
        // A point keeps its elevation in its own record, so both sources are the same.
        d.ElevationDatasource = &dsPoint_;
        d.Elevation = 100;
    }

private slots:
    void initTestCase()
    {
        gv::setUserInterface(&ui_);
        // The fields are defined once, before the tables are opened. The rows are left to init()
        // and the tests.
        points_.addIntegerField("Point_No");
        points_.addBooleanField("Proposed");
        points_.addFloatField("Elevation");
        points_.addIntegerField("Color");
        points_.addIntegerField("LineWidth");
        points_.addIntegerField("PointStyle");
        points_.addStringField("Note", 1024);
        points_.open();

        lengths_.addIntegerField("Length_No");
        lengths_.addIntegerField("Color");
        lengths_.addIntegerField("LineWidth");
        lengths_.addIntegerField("LineStyle");
        lengths_.addStringField("Note", 1024);
        lengths_.open();

        areas_.addIntegerField("Poly_No");
        areas_.addBooleanField("Proposed");
        areas_.addIntegerField("Color");
        areas_.addIntegerField("LineWidth");
        areas_.addStringField("Note", 1024);
        areas_.addIntegerField("LineStyle");
        areas_.addIntegerField("FillStyle");
        areas_.addIntegerField("Type");
        areas_.addStringField("Area_Name", 40);
        areas_.addStringField("Group", 24);
        areas_.addBooleanField("Negative");
        areas_.addFloatField("Offset");
        areas_.addFloatField("Elevation");
        areas_.open();

        regions_.addIntegerField("Region_No");
        regions_.addIntegerField("Type");
        regions_.addBooleanField("Include");
        regions_.addStringField("Area_Name", 40);
        regions_.addFloatField("Depth");
        regions_.addIntegerField("Color");
        regions_.addIntegerField("LineWidth");
        regions_.addIntegerField("LineStyle");
        regions_.addIntegerField("FillStyle");
        regions_.addStringField("Note", 1024);
        regions_.open();
    }
    void cleanupTestCase() { gv::setUserInterface(nullptr); }

    void init()
    {
        ui_.boxes.clear();
        ui_.exceptions.clear();
        // The dialog leaves its edit unposted, and a failed test may stop before its own cancel.
        // Ending such edits here keeps them out of the next test.
        for (gv::Dataset* ds : {&points_, &lengths_, &areas_, &regions_})
            if (ds->state() != gv::DatasetState::Browse)
                ds->cancel();
        // Only the point is set up for every test; those that need an area, region or length row
        // empty and fill that table themselves.
        points_.emptyTable();
        points_.append();
        points_.fieldByName("Point_No").setAsInteger(1);
        points_.fieldByName("Proposed").setAsBoolean(false);
        points_.fieldByName("Elevation").setAsFloat(100);
        points_.fieldByName("Color").setAsInteger(0x000000FF);
        points_.fieldByName("LineWidth").setAsInteger(1);
        points_.fieldByName("PointStyle").setAsInteger(3);
        points_.post();
    }

    void increaseStepsTheRecordsElevation()
    {
        TQMVPropertiesDlg d;
        setUpPoint(d);
        d.ElevationStep = 0.5;
        double inRecord = 0;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            f->actIncrease->trigger();
            f->actIncrease->trigger();
            // Read while the form is still open: each step must reach the record at once and not
            // wait for OK. Two steps of 0.5 take 100 to 101.
            inRecord = points_.fieldByName("Elevation").asFloat();
            f->grab().save(QStringLiteral("/tmp/dlg_properties_point.png"));
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        QCOMPARE(inRecord, 101.0);
        QCOMPARE(d.Elevation, 101.0);
        QVERIFY(d.ShowAgain);
        // The record is left for the caller to post.
        QCOMPARE(points_.state(), gv::DatasetState::Edit);
    }

    // A shape whose vertex table has no row yet: the elevation is only
    // handed back, without a complaint about the empty table.
    void elevationWithoutAVertex()
    {
        points_.emptyTable();
        TQMVPropertiesDlg d;
        setUpPoint(d);
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            f->actIncrease->trigger();
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        // No step was set, so the default of 1 applies to the 100 the wrapper was given: 101 comes
        // back although there is no row to write to.
        QCOMPARE(d.Elevation, 101.0);
        QVERIFY(ui_.boxes.empty());
        QVERIFY(ui_.exceptions.empty());
    }

    void typedElevationAndInvalidText()
    {
        TQMVPropertiesDlg d;
        setUpPoint(d);
        bool openAfterBad = false;
        QString textAfterBad;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            // The keys are sent to the edit itself; the test that needs real focus changes is the
            // next one.
            f->edtElevation->setFocus();
            QTest::keyClick(f->edtElevation, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->edtElevation, QStringLiteral("abc"));
            // Refused: one message, the form stays open and the edit returns to the stored 100.00.
            f->btnOK->click();
            openAfterBad = f->isVisible();
            textAfterBad = f->edtElevation->text();
            // Replaces the restored text, after which the same form accepts the new value.
            QTest::keyClick(f->edtElevation, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(f->edtElevation, QStringLiteral("98.25"));
            f->cbShowAgain->setChecked(true);
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        QVERIFY(openAfterBad);
        QCOMPARE(textAfterBad, QStringLiteral("100.00"));
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(ui_.boxes[0].text, std::string("Invalid elevation value."));
        QCOMPARE(d.Elevation, 98.25);
        QCOMPARE(points_.fieldByName("Elevation").asFloat(), 98.25);
        // The checked box means that the dialog is not to be shown again, so the field is the
        // opposite of the box.
        QVERIFY(!d.ShowAgain);
    }

    // Typed as a user types, and confirmed by a mouse click on OK (the edit
    // loses the focus first) or by Enter in the edit (it keeps the focus).
    void typedElevationConfirmedAsAUserDoes_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse on OK") << true;
        QTest::newRow("Enter") << false;
    }
    void typedElevationConfirmedAsAUserDoes()
    {
        QFETCH(bool, byMouse);
        ui_.exceptions.clear();
        // Shown with two decimals, as the project's elevations are.
        points_.fieldByName("Elevation").setDisplayFormat("0.00");
        // The field is shared with other tests, so the format is reset on every way out, also when
        // a failed check returns early.
        auto plain = qScopeGuard([this] { points_.fieldByName("Elevation").setDisplayFormat(""); });
        TQMVPropertiesDlg d;
        setUpPoint(d);
        bool active = false, openAfterBad = false;
        QString textAfterBad;
        double recordAfterBad = 0;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            // Focus has to move as it does for a user, since the two data rows differ only in
            // whether the edit loses it. That needs a window that is really active.
            QApplication::setActiveWindow(f);
            active = QTest::qWaitForWindowActive(f);
            // Clicks into the edit, replaces its text and confirms it in the way the data row asks
            // for.
            auto type = [&](const QString& text) {
                QTest::mouseClick(f->edtElevation, Qt::LeftButton);
                QTest::keyClick(f->edtElevation, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(f->edtElevation, text);
                if (byMouse)
                    QTest::mouseClick(f->btnOK, Qt::LeftButton);
                else
                    QTest::keyClick(f->edtElevation, Qt::Key_Return);
            };
            type(QStringLiteral("abc"));
            openAfterBad = f->isVisible();
            textAfterBad = f->edtElevation->text();
            // Taken before the second value is typed, to show that "abc" did not alter the record.
            recordAfterBad = points_.fieldByName("Elevation").asFloat();
            // Three decimals where the display shows two: kept whole.
            type(QStringLiteral("100.125"));
            // If the good value was refused too, Cancel ends the modal loop. Execute() then
            // returns false and the test fails instead of hanging.
            if (f->isVisible())
                f->btnCancel->click();
        });
        QVERIFY(d.Execute());
        QVERIFY(active);
        QVERIFY(openAfterBad);
        QCOMPARE(ui_.boxes.size(), std::size_t(1));
        QCOMPARE(ui_.boxes[0].text, std::string("Invalid elevation value."));
        // The dialog's own message must be the only one: the field may not raise a conversion
        // error on top of it.
        QVERIFY(ui_.exceptions.empty());
        QCOMPARE(textAfterBad, QStringLiteral("100.00"));
        QCOMPARE(recordAfterBad, 100.0);
        // Must not be cut to the two decimals shown, neither here nor in the record.
        QCOMPARE(d.Elevation, 100.125);
        QCOMPARE(points_.fieldByName("Elevation").asFloat(), 100.125);
    }

    // A value that does not convert, typed and confirmed with the mouse as
    // a user does: refused aloud, the dialog stays open, and the record
    // keeps every value it had; a second OK goes on.
    void unconvertibleValueIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        // Left by Tab, the refusal is read before OK, which then goes on.
        QTest::addColumn<bool>("byTab");
        QTest::newRow("letters as an overcut") << 5 << "edtOvercut" << "abc" << false;
        // The number at the start must not be taken as 2.5: the whole text has to convert.
        QTest::newRow("overcut with a unit") << 5 << "edtOvercut" << "2.5ft" << false;
        QTest::newRow("letters as a depth") << 1 << "edtDepth" << "deep" << false;
        // Well formed as a number, but beyond the largest double of about 1.8e308.
        QTest::newRow("elevation out of range") << 4 << "edtElevation" << "1e999" << false;
        QTest::newRow("overcut left by Tab") << 5 << "edtOvercut" << "abc" << true;
    }
    void unconvertibleValueIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(bool, byTab);
        areas_.emptyTable();
        areas_.append();
        areas_.fieldByName("Poly_No").setAsInteger(1);
        // The values that must survive the refusal are an overcut of 1.5, a depth of 0.5 and an
        // elevation of 100.
        areas_.fieldByName("Offset").setAsFloat(1.5);
        areas_.fieldByName("Elevation").setAsFloat(100);
        areas_.post();
        regions_.emptyTable();
        regions_.append();
        regions_.fieldByName("Region_No").setAsInteger(1);
        regions_.fieldByName("Depth").setAsFloat(0.5);
        regions_.post();
        gv::Dataset& table = kind == 5 ? areas_ : kind == 4 ? points_ : regions_;
        // Reads all fields of the current row, so a change to a field other than the one typed
        // into is noticed too. The table is captured by reference, and each call sees its state at
        // that moment.
        auto text = [&table] {
            QStringList values;
            for (int i = 0; i < table.fieldCount(); ++i)
                values << QString::fromStdString(table.field(i).asString());
            return values;
        };
        const QStringList before = text();

        TQMVPropertiesDlg d;
        setUp(d);
        d.TakeoffType = kind;
        d.Datasource = kind == 5 ? &dsPoly_ : kind == 4 ? &dsPoint_ : &dsRegion_;
        // A region record has no elevation field, hence no elevation source for it.
        d.ElevationDatasource = kind == 1 ? nullptr : d.Datasource;
        d.Elevation = 100;
        bool openAfterOK = false;
        QStringList whileOpen;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            QApplication::setActiveWindow(f);
            QVERIFY(QTest::qWaitForWindowActive(f));
            // Looked up by object name; the overcut and depth edits fall back to the form's
            // members if the name isn't found.
            auto* edit = f->findChild<QLineEdit*>(editor);
            if (!edit)
                edit = editor == "edtOvercut" ? f->edtOvercut : f->edtDepth;
            // Through the window, as the system delivers a user's input.
            QWindow* window = f->windowHandle();
            const auto click = [&](QWidget* w) {
                // The window takes positions relative to the form, so the centre of the widget is
                // mapped to it first.
                QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(f, w->rect().center()));
            };
            click(edit);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            // The window is sent one key at a time; the texts in the data rows are all plain Latin
            // characters.
            for (QChar c : typed)
                QTest::keyClick(window, c.toLatin1());
            // Tab takes the focus from the edit, so the refusal comes at this point and not at the
            // click on OK.
            if (byTab)
                QTest::keyClick(window, Qt::Key_Tab);
            click(f->btnOK);
            openAfterOK = f->isVisible();
            // Read before the second click, so it tells what the refusal alone did to the record.
            whileOpen = text();
            // Told once, the user may go on with the kept value.
            if (openAfterOK)
                click(f->btnOK);
        });
        QVERIFY(d.Execute());
        // After Tab the message has already been given, so the first OK closes the form; in the
        // other rows it takes a second one.
        QCOMPARE(openAfterOK, !byTab);
        // The refusal may arrive as the dialog's box or as the field's exception, but there must
        // be just one.
        QCOMPARE(ui_.boxes.size() + ui_.exceptions.size(), std::size_t(1));
        if (editor == "edtElevation")
            QCOMPARE(ui_.boxes[0].text, std::string("Invalid elevation value."));
        QCOMPARE(whileOpen, before);
        // First compared with the edit still pending, then once more after cancelling, when the
        // stored row itself is read.
        if (table.state() != gv::DatasetState::Browse)
            table.cancel();
        QCOMPARE(text(), before);
    }

    void stylePickersShowTheirOwnPictures()
    {
        // Twelve point symbols, then five line styles, each a picture of
        // its own colour.
        TQMVImageList images;
        // The red part is ten times the index, so a pixel's colour tells which picture an item was
        // given.
        for (int i = 0; i < 17; ++i) {
            QPixmap p(8, 8);
            p.fill(QColor(10 * i, 0, 0));
            images.append(p);
        }
        Tdlg_Properties f;
        f.SetStyleImageList(&images);
        // Finds the item by its text and takes a pixel from the middle of its icon.
        auto pictureOf = [](TQMVwwDBComboBox* c, const QString& text) {
            const int k = c->findText(text);
            return c->itemIcon(k).pixmap(8, 8).toImage().pixelColor(4, 4);
        };
        for (TQMVwwDBComboBox* c : {f.cmbRegionLineStyle, f.cmbContourLineStyle, f.cmbAreaLineStyle}) {
            // Solid is the first line style, so it uses picture 12 after the twelve point symbols:
            // 12 * 10 = 120. Dot is the third, picture 14.
            QCOMPARE(pictureOf(c, QStringLiteral("Solid")), QColor(120, 0, 0));
            QCOMPARE(pictureOf(c, QStringLiteral("Dot")), QColor(140, 0, 0));
        }
        // Point symbols are counted from the start of the list: Box is picture 2, and Diamond X,
        // the last of them, picture 11.
        QCOMPARE(pictureOf(f.cmbPointStyle, QStringLiteral("Box")), QColor(20, 0, 0));
        QCOMPARE(pictureOf(f.cmbPointStyle, QStringLiteral("Diamond X")), QColor(110, 0, 0));
    }

    // Without an image list the pickers show texts only and still write
    // the chosen style.
    void stylePickerWithoutPictures()
    {
        TQMVPropertiesDlg d;
        setUpPoint(d);
        bool noPictures = false;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            // Circle is the text for the point style 3 that init() stored, so the picker reads the
            // record even without pictures.
            noPictures = f->cmbPointStyle->itemIcon(0).isNull() && f->cmbPointStyle->currentText() == "Circle";
            const int box = f->cmbPointStyle->findText(QStringLiteral("Box"));
            f->cmbPointStyle->setCurrentIndex(box);
            // setCurrentIndex() doesn't emit activated, the signal for a user's choice, so the
            // test sends it to have the style written.
            emit f->cmbPointStyle->activated(box);
            f->btnOK->click();
        });
        QVERIFY(d.Execute());
        QVERIFY(noPictures);
        // Box is written as 2, the same number as its picture in the image list.
        QCOMPARE(points_.fieldByName("PointStyle").asInteger(), 2);
    }

    void cancelCopiesNothing()
    {
        TQMVPropertiesDlg d;
        setUpPoint(d);
        d.ElevationStep = 2;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            f->actIncrease->trigger();
            f->cbShowAgain->setChecked(true);
            f->btnCancel->click();
        });
        QVERIFY(!d.Execute());
        // The step to 102 and the checked box were made in the form only: after Cancel the wrapper
        // keeps its 100 and its ShowAgain.
        QCOMPARE(d.Elevation, 100.0);
        QVERIFY(d.ShowAgain);
    }

    // The region's depth and the area's overcut are captioned in the unit
    // the project keeps them in.
    void captionsNameTheProjectsUnits_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metricUnits");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("overcut");
        // Units 3 and 1 give feet, with either metric setting shown here. With units 2 the depth
        // follows the metric setting, m for 1 and mm for 0, while the overcut stays in metres.
        QTest::newRow("engineering") << 3 << 1 << "Depth(ft):" << "Overcut (ft):";
        QTest::newRow("architectural") << 1 << 0 << "Depth(ft):" << "Overcut (ft):";
        QTest::newRow("metres") << 2 << 1 << "Depth(m):" << "Overcut (M):";
        QTest::newRow("millimetres") << 2 << 0 << "Depth(mm):" << "Overcut (M):";
    }
    void captionsNameTheProjectsUnits()
    {
        QFETCH(int, units);
        QFETCH(int, metricUnits);
        QFETCH(QString, depth);
        QFETCH(QString, overcut);
        // The depth is a region's and the overcut an area's, so each data row needs one run of the
        // dialog for either kind.
        for (int kind : {1, 5}) {
            TQMVPropertiesDlg d;
            setUp(d);
            d.TakeoffType = kind;
            d.Datasource = kind == 1 ? &dsRegion_ : &dsPoly_;
            d.Units = units;
            d.MetricUnits = metricUnits;
            QString shown;
            whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
                shown = kind == 1 ? f->lblDepth->text() : f->lblOvercut->text();
                // The buddy is the editor that a label's shortcut leads to, so it has to be the
                // one beside the label.
                QCOMPARE(f->lblDepth->buddy(), f->edtDepth);
                QCOMPARE(f->lblOvercut->buddy(), f->edtOvercut);
                f->btnCancel->click();
            });
            QVERIFY(!d.Execute());
            QCOMPARE(shown, kind == 1 ? depth : overcut);
        }
    }

    void lengthShowsLineEditorsOnly()
    {
        lengths_.emptyTable();
        lengths_.append();
        lengths_.fieldByName("Length_No").setAsInteger(1);
        lengths_.fieldByName("Color").setAsInteger(0x00FF0000);
        lengths_.post();
        Tdlg_Properties f;
        f.SetTakeoffType(9);
        f.SetDataSource(&dsLength_);
        // isVisibleTo() tells whether the panel would be seen if the form were shown, so the form
        // needn't be opened.
        QVERIFY(f.pnlContour->isVisibleTo(&f));
        // A length uses the contour panel but has no existing or proposed side to choose.
        QVERIFY(!f.rgContourProposed->isVisibleTo(&f));
        QVERIFY(!f.pnlElevation->isVisibleTo(&f));
        QVERIFY(!f.pnlName->isVisibleTo(&f));
        QVERIFY(!f.pnlPoint->isVisibleTo(&f));
        QVERIFY(f.pnlNotes->isVisibleTo(&f));
        QCOMPARE(f.cmbContourColor->color().value_or(0), TColor(0x00FF0000));
    }

    void typeChoicesLockedUnlessAllowed()
    {
        Tdlg_Properties f;
        f.SetTakeoffType(4);
        f.SetDataSource(&dsPoint_);
        f.SetAllowTypeChange(false);
        // The second button is the proposed choice. value(1) gives null if there are fewer
        // buttons, which the next check catches.
        auto* proposed = f.rgPointProposed->findChildren<QRadioButton*>().value(1);
        QVERIFY(proposed);
        proposed->click();
        // With changes not allowed, the click must leave the record as it was.
        QCOMPARE(points_.fieldByName("Proposed").asBoolean(), false);
        f.SetAllowTypeChange(true);
        int told = 0;
        // Counts the calls, so a change that is announced twice fails just like one that isn't
        // announced.
        f.OnProposedChange = [&](QObject*) { ++told; };
        proposed->click();
        QCOMPARE(points_.fieldByName("Proposed").asBoolean(), true);
        QCOMPARE(told, 1);
        // The accepted click has put the shared table into Edit state; that change must not stay
        // behind.
        points_.cancel();
    }

    void regionPanelAndIncludeChoice()
    {
        regions_.emptyTable();
        regions_.append();
        regions_.fieldByName("Region_No").setAsInteger(1);
        regions_.fieldByName("Type").setAsInteger(1);
        regions_.fieldByName("Include").setAsBoolean(true);
        regions_.fieldByName("FillStyle").setAsInteger(4);
        regions_.fieldByName("Color").setAsInteger(0x000000FF);
        regions_.post();

        for (int kind : {0, 1}) {
            Tdlg_Properties f;
            f.SetTakeoffType(kind);
            f.SetDataSource(&dsRegion_);
            QVERIFY(f.pnlRegion->isVisibleTo(&f));
            QVERIFY(!f.pnlElevation->isVisibleTo(&f));
            QVERIFY(f.pnlName->isVisibleTo(&f));
            // Both kinds use the region panel, but kind 0 has no depth to edit.
            QCOMPARE(f.edtDepth->isVisibleTo(&f), kind != 0);
            QCOMPARE(f.dbRegionFill->FillPattern(), 4);
            // Type 1 in the record is shown by its name, for either kind.
            QCOMPARE(f.cmbRegionType->currentText(), QStringLiteral("Topsoil Strip"));
        }

        Tdlg_Properties f;
        f.SetTakeoffType(1);
        f.SetDataSource(&dsRegion_);
        int told = 0;
        f.OnIncludeChange = [&](QObject*) { ++told; };
        // The second button is the exclude choice.
        auto* exclude = f.rgInclude->findChildren<QRadioButton*>().value(1);
        QVERIFY(exclude);
        f.SetAllowTypeChange(false);
        exclude->click();
        QCOMPARE(regions_.fieldByName("Include").asBoolean(), true);
        // A locked click must neither change the record nor tell the owner; once allowed, the same
        // click does both, once.
        QCOMPARE(told, 0);
        f.SetAllowTypeChange(true);
        exclude->click();
        QCOMPARE(regions_.fieldByName("Include").asBoolean(), false);
        QCOMPARE(told, 1);
        // An excluded region has no fill.
        QVERIFY(!f.dbRegionFill->isVisibleTo(&f));
        f.grab().save(QStringLiteral("/tmp/dlg_properties_region.png"));
        regions_.cancel();
    }

    void areaFillFollowsNegativeAndPicker()
    {
        areas_.emptyTable();
        areas_.append();
        areas_.fieldByName("Poly_No").setAsInteger(1);
        areas_.fieldByName("Proposed").setAsBoolean(true);
        areas_.fieldByName("Color").setAsInteger(0x0000FF00);
        // Starts from 0, so the 7 found later can only come from the picker.
        areas_.fieldByName("FillStyle").setAsInteger(0);
        areas_.fieldByName("Negative").setAsBoolean(false);
        areas_.post();

        Tdlg_Properties f;
        f.SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        f.SetTakeoffType(5);
        f.SetDataSource(&dsPoly_);
        QVERIFY(f.dbAreaFill->isVisibleTo(&f));
        QVERIFY(f.lblGroup->isVisibleTo(&f));

        TColor pickerColour = 0;
        // Queued before the button is clicked, because the picker runs its own modal loop inside
        // that click.
        whenShown<TdlgFillStyle>([&](TdlgFillStyle* p) {
            // The picker is handed the colour of the area, so its patterns can be shown as they
            // will look.
            pickerColour = p->LineColor();
            p->SetFillPattern(7);
            p->btnOK->click();
        });
        f.dbAreaFill->Button()->click();
        QCOMPARE(pickerColour, TColor(0x0000FF00));
        // The pattern chosen in the picker is already in the record, with no OK on the properties
        // form.
        QCOMPARE(areas_.fieldByName("FillStyle").asInteger(), 7);

        // A negative area has no fill, so the fill box and its label go away with this click.
        f.cbNegative->click();
        QCOMPARE(areas_.fieldByName("Negative").asBoolean(), true);
        QVERIFY(!f.dbAreaFill->isVisibleTo(&f));
        QVERIFY(!f.lblAreaFill->isVisibleTo(&f));
        f.grab().save(QStringLiteral("/tmp/dlg_properties_area.png"));
        // Both the pattern and the negative flag were only pending; cancelling gives the shared
        // table its stored row back.
        areas_.cancel();
    }
};

QTEST_MAIN(TestDlgProperties)
#include "tst_dlgProperties.moc"
