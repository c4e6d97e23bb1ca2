/*
 * Checks a control that shows a record's fill style and colour as a swatch, with a button that
 * asks for a picker. The two values come from two fields, each bound through its own setters, here
 * on one dataset. The tests change the record and read the control and its painted pixels, or set
 * a pattern on the control and read the record. The dataset is shared, so init() rebuilds its two
 * records before each test.
 */
#include "dialogframework/dbFillStyle.h"

#include "platform/core/Dataset.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Grabbing paints the control into an image even when it is not on screen, so these tests need no
// visible window.
QColor centreOfSwatch(TQMVwwDBFillStyleDisplay& d)
{
    const QImage img = d.grab().toImage();
    return img.pixelColor(d.SwatchRect().center());
}

} // namespace

class TestDBFillStyle : public QObject {
    Q_OBJECT

    gv::Dataset regions_{"tblRegion"};

    void addRegion(int no, int fill, TColor colour)
    {
        regions_.append();
        regions_.fieldByName("Region_No").setAsInteger(no);
        regions_.fieldByName("FillStyle").setAsInteger(fill);
        regions_.fieldByName("Color").setAsInteger(colour);
        regions_.post();
    }

    // Fill and colour are bound separately. The size is fixed so that the swatch has room to be
    // sampled.
    void bind(TQMVwwDBFillStyleDisplay& d)
    {
        d.setDataSet(&regions_);
        d.setDataField("FillStyle");
        d.SetDataSetColor(&regions_);
        d.SetDataFieldColor("Color");
        d.resize(120, 23);
    }

private slots:
    // Qt Test calls this before each test and each data row. A test may leave the dataset closed
    // or mid-edit, so it is closed first and emptied after opening; the fields are added only the
    // first time, as they outlast the close.
    void init()
    {
        if (regions_.active())
            regions_.close();
        if (regions_.fieldCount() == 0) {
            regions_.addIntegerField("Region_No");
            regions_.addIntegerField("FillStyle");
            regions_.addIntegerField("Color");
            regions_.setIndexFieldNames("Region_No");
        }
        regions_.open();
        regions_.emptyTable();
        // A TColor keeps red in the lowest byte, so 0x000000FF is red and 0x00FF0000 blue.
        addRegion(1, 0, 0x000000FF); // solid red
        addRegion(2, 1, 0x00FF0000); // outline only
        regions_.first();
    }

    void unboundShowsSolidBlack()
    {
        TQMVwwDBFillStyleDisplay d;
        d.resize(120, 23);
        QCOMPARE(d.FillPattern(), 0);
        // 255 is red as a TColor, yet the swatch is black: without a binding the painting does not
        // use this colour.
        QCOMPARE(d.LineColor(), 255);
        QCOMPARE(centreOfSwatch(d), QColor(Qt::black));
        d.SetFillPattern(5); // ignored
        QCOMPARE(d.FillPattern(), 0);
        QVERIFY(d.ColorField() == nullptr);
    }

    void followsTheRecord()
    {
        TQMVwwDBFillStyleDisplay d;
        bind(d);
        QCOMPARE(d.FillPattern(), 0);
        QCOMPARE(d.LineColor(), 0x000000FF);
        QCOMPARE(centreOfSwatch(d), QColor(Qt::red));
        regions_.next();
        QCOMPARE(d.FillPattern(), 1);
        // The second record is blue, but pattern 1 fills nothing, so the centre stays white.
        QCOMPARE(centreOfSwatch(d), QColor(Qt::white));
        // A new colour shows at once.
        regions_.first();
        regions_.edit();
        // The edit is not posted; the swatch must follow the field itself and go back to red on
        // cancel.
        regions_.fieldByName("Color").setAsInteger(0x0000FF00);
        QCOMPARE(centreOfSwatch(d), QColor(Qt::green));
        regions_.cancel();
        QCOMPARE(centreOfSwatch(d), QColor(Qt::red));
        // A null colour reads as red.
        regions_.edit();
        regions_.fieldByName("Color").clear();
        QCOMPARE(d.LineColor(), 255);
        regions_.cancel();
        d.grab().save(QStringLiteral("/tmp/dbfillstyle.png"));
    }

    void writesIntoTheRecordWithoutPosting()
    {
        TQMVwwDBFillStyleDisplay d;
        bind(d);
        // The value already there changes nothing.
        d.SetFillPattern(0);
        // Writing an equal value must not put the dataset into edit, or merely confirming the
        // present fill would leave a pending change.
        QCOMPARE(regions_.state(), gv::DatasetState::Browse);
        d.SetFillPattern(2);
        QCOMPARE(regions_.state(), gv::DatasetState::Edit);
        QCOMPARE(regions_.fieldByName("FillStyle").asInteger(), 2);
        QCOMPARE(d.FillPattern(), 2);
        const QImage img = d.grab().toImage();
        // Pattern 2 must show both the colour and its background. Pixels that are not exactly red
        // are counted as white.
        int red = 0, white = 0;
        const QRect r = d.SwatchRect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                (img.pixelColor(x, y) == QColor(Qt::red) ? red : white)++;
        QVERIFY(red > 0 && white > 0);
        regions_.cancel();
        QCOMPARE(d.FillPattern(), 0);
    }

    void closedDatasetIgnoresWrites()
    {
        TQMVwwDBFillStyleDisplay d;
        bind(d);
        // Once the dataset is closed, the bound control answers just as an unbound one does:
        // pattern 0, colour 255 and a black swatch.
        regions_.close();
        d.SetFillPattern(4);
        QCOMPARE(d.FillPattern(), 0);
        QCOMPARE(d.LineColor(), 255);
        QCOMPARE(centreOfSwatch(d), QColor(Qt::black));
    }

    void buttonAsksForThePicker()
    {
        TQMVwwDBFillStyleDisplay d;
        bind(d);
        QSignalSpy spy(&d, &TQMVwwDBFillStyleDisplay::OnCustomDlg);
        d.Button()->click();
        // A click only emits the signal, once; choosing a pattern is left to whoever is connected.
        QCOMPARE(spy.count(), 1);
        QVERIFY(d.Button()->width() <= 22);
        d.SetShowButton(false);
        QVERIFY(d.Button()->isHidden());
    }

    void aRecordThatCannotBeWrittenOffersNoPicker_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("read-only control") << 0;
        QTest::newRow("read-only field") << 1;
        QTest::newRow("no current record") << 2;
    }
    void aRecordThatCannotBeWrittenOffersNoPicker()
    {
        QFETCH(int, how);
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        TQMVwwDBFillStyleDisplay d;
        bind(d);
        QVERIFY(d.Button()->isEnabled());
        // Three reasons for refusing, on the control, on the field and in the dataset, must all
        // lead to the same behaviour below.
        if (how == 0)
            d.setDataReadOnly(true);
        else if (how == 1)
            regions_.fieldByName("FillStyle").setReadOnly(true);
        else
            regions_.emptyTable();
        d.setDataField("FillStyle"); // shows the binding again
        QSignalSpy spy(&d, &TQMVwwDBFillStyleDisplay::OnCustomDlg);
        QVERIFY(!d.Button()->isEnabled());
        // A disabled button swallows the click, so there is neither a signal nor a message.
        QTest::mouseClick(d.Button(), Qt::LeftButton);
        QCOMPARE(ui.boxes.size(), std::size_t(0));
        // The keyboard's way is refused aloud.
        QTest::keyClick(&d, Qt::Key_F4);
        QCOMPARE(spy.count(), 0);
        // QCOMPARE leaves the test if the count is wrong, so reading boxes[0] next is within
        // range.
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QCOMPARE(ui.boxes[0].text, std::string("The fill style of this record cannot be changed."));
        // A choice made anyway is refused aloud, and the record keeps its fill.
        d.SetFillPattern(6);
        QCOMPARE(ui.boxes.size(), std::size_t(2));
        QCOMPARE(d.FillPattern(), 0);
        QCOMPARE(regions_.state(), gv::DatasetState::Browse);
        // The field outlives this row and init() does not reset the flag, so it has to be cleared
        // here for the rows and tests that follow.
        regions_.fieldByName("FillStyle").setReadOnly(false);
        gv::setUserInterface(nullptr);
    }
};

QTEST_MAIN(TestDBFillStyle)
#include "tst_dbFillStyle.moc"
