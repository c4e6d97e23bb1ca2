/*
 * Checks a combo whose lines hold a display text and a stored number split by a tab, which can
 * show a picture beside an item and be bound to an integer field. The dataset and the pictures are
 * shared by the slots, so a slot moves to the record it needs and cancels its edit instead of
 * posting it. Data runs both ways: moving to a record selects the item that stands for the field's
 * value, and choosing an item writes its number into the field.
 */
#include "dialogframework/QMVwwdbCombo.h"

#include "platform/core/Dataset.h"

#include <QPainter>
#include <QtTest>

namespace {

// In this list and the next the stored number equals the item's position, so they cannot tell a
// lookup by value from one by position. The grid test uses a list in tens for that.
const QStringList pointStyles = {
    "Cross\t0",    "X\t1",          "Box\t2",         "Circle\t3",    "Triangle\t4",      "Diamond\t5",
    "Box Cross\t6", "Box X\t7",     "Circle Cross\t8", "Circle X\t9", "Diamond Cross\t10", "Diamond X\t11"};
const QStringList lineStyles = {"Solid\t0", "Dash\t1", "Dot\t2", "Dash Dot\t3", "Dash Dot Dot\t4"};

// Seventeen pictures, each of its own colour, so a shown picture names its index.
TQMVImageList makeImages()
{
    TQMVImageList list;
    // Twelve point styles and five line styles make 17, which is why the line styles start at
    // offset 12. The last index gives 160 and 95, so the colour parts stay within 0 to 255.
    for (int i = 0; i < 17; ++i) {
        QPixmap p(16, 16);
        p.fill(QColor(10 * i, 255 - 10 * i, 100));
        list.append(p);
    }
    return list;
}

// An item without an icon gives an invalid colour, which matches no picture. Otherwise the middle
// of the 16 by 16 picture is sampled.
QColor iconColour(const QComboBox& c, int k)
{
    const QIcon icon = c.itemIcon(k);
    return icon.isNull() ? QColor() : icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

class TestImageCombo : public QObject {
    Q_OBJECT

    gv::Dataset points_{"tblPoint"};
    // Pixmaps need a running GUI application. As a member this is built with the test object,
    // which QTEST_MAIN creates after the application.
    TQMVImageList images_ = makeImages();

    void addPoint(int no, int style)
    {
        points_.append();
        points_.fieldByName("Point_No").setAsInteger(no);
        points_.fieldByName("PointStyle").setAsInteger(style);
        points_.post();
    }

private slots:
    // Qt Test runs this once, before the other slots. The index on Point_No fixes the order of the
    // records, so that next() meets the styles 3, 11, 40 and 2.
    void initTestCase()
    {
        points_.addIntegerField("Point_No");
        points_.addIntegerField("PointStyle");
        points_.setIndexFieldNames("Point_No");
        points_.open();
        addPoint(1, 3);
        addPoint(2, 11);
        addPoint(3, 40); // no item stores it
        addPoint(4, 2);
        points_.first();
    }

    void partsOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("value");
        QTest::newRow("mapped") << "Box\t2" << "Box" << 2;
        // Only the first tab splits the line. The value part is then "7\tx", which is no number,
        // so the answer is -1 and not 7.
        QTest::newRow("second tab kept in value") << "A\t7\tx" << "A" << -1;
        QTest::newRow("no tab") << "Plain" << "Plain" << -1;
        QTest::newRow("not a number") << "Odd\tzz" << "Odd" << -1;
    }
    void partsOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QString, display);
        QFETCH(int, value);
        QCOMPARE(TQMVwwDBComboBox::DisplayPart(line), display);
        QCOMPARE(TQMVwwDBComboBox::StoredValue(line), value);
    }

    void picturesBesideItems()
    {
        TQMVwwDBComboBox points;
        points.SetMapList(true);
        points.SetImageList(&images_);
        points.SetItems(pointStyles);
        QCOMPARE(points.itemText(2), QString("Box"));
        QCOMPARE(points.valueAt(2), 2);
        QCOMPARE(points.PictureIndex(2), 2);
        QCOMPARE(iconColour(points, 2), images_[2].toImage().pixelColor(8, 8));

        TQMVwwDBComboBox lines;
        lines.SetMapList(true);
        lines.SetItems(lineStyles);
        // Without pictures the texts still show.
        QCOMPARE(lines.PictureIndex(2), -1);
        QVERIFY(lines.itemIcon(2).isNull());
        QCOMPARE(lines.itemText(2), QString("Dot"));
        // Pictures and offset arrive after the items here, so both setters must refresh the icons
        // already in the list. Item 2 with offset 12 shows picture 14.
        lines.SetImageList(&images_);
        lines.SetImageOffset(12);
        QCOMPARE(lines.PictureIndex(2), 14);
        QCOMPARE(iconColour(lines, 2), images_[14].toImage().pixelColor(8, 8));
        // A picture the list lacks is left out, not read past the end.
        lines.SetImageOffset(15);
        // Item 1 lands on 16, the last picture; item 2 would need 17 and gets -1.
        QCOMPARE(lines.PictureIndex(1), 16);
        QCOMPARE(lines.PictureIndex(2), -1);
        QVERIFY(lines.itemIcon(2).isNull());
    }

    void showsTheFieldsItem()
    {
        TQMVwwDBComboBox c;
        c.SetMapList(true);
        c.SetImageList(&images_);
        c.SetItems(pointStyles);
        c.setDataSet(&points_);
        c.setDataField("PointStyle");
        points_.first();
        QCOMPARE(c.currentText(), QString("Circle"));
        points_.next();
        QCOMPARE(c.currentText(), QString("Diamond X"));
        // A stored value no item stands for shows no item, not the last one.
        points_.next();
        QCOMPARE(c.currentIndex(), -1);
        points_.next();
        QCOMPARE(c.currentText(), QString("Box"));

        // Items given after binding show the field at once.
        TQMVwwDBComboBox late;
        // The dataset still stands on the fourth record, whose style is 2, so "Box" must appear
        // without another move of the record.
        late.setDataSet(&points_);
        late.setDataField("PointStyle");
        late.SetMapList(true);
        late.SetItems(pointStyles);
        QCOMPARE(late.currentText(), QString("Box"));
    }

    void inGridTakesTheValueAsPosition()
    {
        TQMVwwDBComboBox c;
        c.SetMapList(true);
        c.SetInGrid(true);
        // Stored in tens, no value is also a position from 0 to 4, so the two ways of finding an
        // item cannot be confused.
        c.SetItems({"Low\t10", "Mid\t20", "High\t30", "Top\t40", "Peak\t50"});
        c.setDataSet(&points_);
        c.setDataField("PointStyle");
        points_.first(); // 3: no item stores it, position 3
        QCOMPARE(c.currentText(), QString("Top"));
        points_.next(); // 11: beyond the items
        QCOMPARE(c.currentIndex(), -1);
        points_.next(); // 40: stored by "Top"
        QCOMPARE(c.currentText(), QString("Top"));
    }

    void choosingWritesTheStoredValue()
    {
        TQMVwwDBComboBox c;
        c.SetMapList(true);
        c.SetItems(lineStyles);
        c.setDataSet(&points_);
        c.setDataField("PointStyle");
        points_.first();
        QCOMPARE(c.currentText(), QString("Dash Dot"));
        points_.last();                 // 2
        QCOMPARE(c.currentText(), QString("Dot"));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it itself.
        c.setCurrentIndex(4);
        emit c.activated(4);
        QCOMPARE(points_.fieldByName("PointStyle").asInteger(), 4);
        // The choice was written but not posted, so cancelling takes the field from 4 back to 2
        // and the combo follows. It also leaves the shared record as the other slots expect it.
        points_.cancel();
        QCOMPARE(c.currentText(), QString("Dot"));
    }

    // The closed combo shows the chosen item's picture beside its text.
    void closedComboShowsPictureAndText()
    {
        TQMVwwDBComboBox c;
        c.SetMapList(true);
        c.SetImageList(&images_);
        c.SetItems(pointStyles);
        c.setCurrentIndex(8);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const QImage shot = c.grab().toImage();
        // The neighbour's colour differs by only 10 in red and green, so the pixels are compared
        // exactly.
        const QColor shown = images_[8].toImage().pixelColor(8, 8);
        const QColor other = images_[9].toImage().pixelColor(8, 8);
        int pictureAt = -1;
        int otherPixels = 0;
        int textPixels = 0;
        for (int x = 0; x < shot.width(); ++x) {
            // One row through the middle is enough to find the picture. pictureAt keeps the first
            // column that matches, its left edge.
            const QColor p = shot.pixelColor(x, shot.height() / 2);
            if (p == shown && pictureAt < 0)
                pictureAt = x;
            otherPixels += p == other ? 1 : 0;
        }
        QVERIFY(pictureAt >= 0);
        QVERIFY(pictureAt < shot.width() / 4); // at the left
        QCOMPARE(otherPixels, 0);
        // The search starts right of the picture, so that only what is drawn beside it can count
        // as dark text.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = pictureAt + c.iconSize().width(); x < shot.width(); ++x)
                textPixels += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        QVERIFY(textPixels > 0); // "Circle Cross" beside it
        QCOMPARE(c.currentText(), QStringLiteral("Circle Cross"));
    }
};

QTEST_MAIN(TestImageCombo)
#include "tst_QMVwwdbCombo.moc"
