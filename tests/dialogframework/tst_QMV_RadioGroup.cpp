/*
 * Checks a group of exclusive push buttons through what a caller can see: button geometry, item
 * index, events, enabled states, palettes and painted pixels. A test builds its own group rather
 * than sharing one. Recorder turns the group's callbacks into strings so that their order can be
 * compared, and downButtons reads which buttons are really pressed, so that index and buttons are
 * held against each other. Tests that click, resize live or look at the picture show the group
 * first.
 */
#include "dialogframework/QMV_RadioGroup.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"
#include "support/EventCounter.h"

#include <QtTest>

#include <stdexcept>

#include <vector>

namespace {

// Logs the callbacks of one group in the order they fire. The handlers hold on to the recorder and
// the group by address, so both must stay alive and in place while the group can fire.
struct Recorder {
    std::vector<std::string> log;
    void attach(TQMVRadioGroup& g)
    {
        // The old index is read inside the handler, so "changing 1 from -1" proves that OnChanging
        // runs before the group takes the new index. With a wrong sender QCOMPARE returns from the
        // lambda, and the line is missing from the log too.
        g.OnChanging = [this, &g](std::int32_t v, QObject* s) {
            QCOMPARE(s, &g);
            log.push_back("changing " + std::to_string(v) + " from " + std::to_string(g.ItemIndex()));
        };
        g.OnChange = [this](QObject*) { log.push_back("change"); };
        g.OnClick = [this](QObject*) { log.push_back("click"); };
    }
};

// Gives the Tag of each pressed button, in button order. The tests compare the result with item
// indexes, so they also rely on Tag being the button's position.
std::vector<int> downButtons(const TQMVRadioGroup& g)
{
    std::vector<int> down;
    for (TQMVSpeedButton* b : g.Buttons())
        if (b->Down())
            down.push_back(b->Tag);
    return down;
}

} // namespace

class TestRadioGroup : public QObject {
    Q_OBJECT

private slots:
    void layoutAcross_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("widths");
        // The inset is 1 on each side: 200 leaves 198, which makes three buttons of 66.
        QTest::newRow("three") << 200 << QStringList{"a", "b", "c"} << QList<int>{1, 67, 133}
                               << QList<int>{66, 66, 66};
        // Here 101 leaves 99, and 99 / 4 is 24 with 3 over. The last button takes the 3 and ends
        // at 73 + 27 = 100, just inside the right inset.
        QTest::newRow("four, remainder to the last") << 101 << QStringList{"a", "b", "c", "d"}
                                                     << QList<int>{1, 25, 49, 73} << QList<int>{24, 24, 24, 27};
    }
    void layoutAcross()
    {
        QFETCH(int, width);
        QFETCH(QStringList, items);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, widths);
        TQMVRadioGroup g;
        // The bevels and border are set explicitly, so that the inset of 1 does not hang on the
        // group's defaults.
        g.SetBevelOuter(bvLowered);
        g.SetBevelInner(bvNone);
        g.SetBevelWidth(1);
        g.SetBorderStyle(bsNone);
        // Qt holds back the resize event of a widget not yet shown, so the size comes before the
        // items and the layout checked is the one made by SetItems.
        g.resize(width, 25);
        g.SetItems(items);
        const auto buttons = g.Buttons();
        QCOMPARE(buttons.size(), items.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->geometry(), QRect(lefts[i], 1, widths[i], 23));
            QCOMPARE(buttons[i]->text(), items[i]);
        }
    }

    void layoutDownAndInset()
    {
        TQMVRadioGroup g;
        g.SetBevelOuter(bvRaised); // counts twice its width
        g.SetBevelInner(bvLowered);
        g.SetBevelWidth(2);
        g.SetBorderStyle(bsSingle);
        g.SetBorderWidth(1);
        // The raised outer bevel gives 2 * 2, the inner bevel 2, and the border settings the last
        // 1.
        QCOMPARE(g.Inset(), 7);
        g.resize(60, 100);
        g.SetItems({"a", "b", "c"});
        // Turning the group must lay out the buttons it already has. The height 100 - 2 * 7 = 86
        // gives 28 each with 2 over for the last; the width is 60 - 14 = 46.
        g.SetVertical(true);
        const auto b = g.Buttons();
        QCOMPARE(b[0]->geometry(), QRect(7, 7, 46, 28));
        QCOMPARE(b[1]->geometry(), QRect(7, 35, 46, 28));
        QCOMPARE(b[2]->geometry(), QRect(7, 63, 46, 30));
        // A resize lays out again and is passed on.
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        int resized = 0;
        // Set only once the window is up, so that resize events from showing it are not counted.
        g.OnResize = [&](QObject*) { ++resized; };
        // 130 - 14 = 116 gives 38 each with 2 over, so the third button starts at 7 + 2 * 38 = 83
        // and is 40 high. The list taken before the resize still serves, because the same buttons
        // are moved.
        g.resize(60, 130);
        QCOMPARE(resized, 1);
        QCOMPARE(b[2]->geometry(), QRect(7, 83, 46, 40));
    }

    void itemIndexEvents()
    {
        TQMVRadioGroup g;
        g.SetItems({"a", "b", "c"});
        Recorder r;
        r.attach(g);
        g.SetItemIndex(1);
        QCOMPARE(r.log, (std::vector<std::string>{"changing 1 from -1", "change"}));
        QCOMPARE(downButtons(g), std::vector<int>{1});
        r.log.clear();
        // Setting the index the group already has is no change and fires neither event.
        g.SetItemIndex(1);
        QVERIFY(r.log.empty());
        // An index without a button leaves every button up and is kept.
        g.SetItemIndex(5);
        QCOMPARE(g.ItemIndex(), 5);
        QVERIFY(downButtons(g).empty());
        // No events while loading.
        r.log.clear();
        g.BeginLoading();
        // From 5 to 2 is a real change, which would be logged outside loading. The buttons follow
        // it all the same.
        g.SetItemIndex(2);
        g.EndLoading();
        QVERIFY(r.log.empty());
        QCOMPARE(downButtons(g), std::vector<int>{2});
    }

    void clicks()
    {
        TQMVRadioGroup g;
        g.resize(300, 30);
        g.SetItems({"a", "b", "c"});
        g.show();
        Recorder r;
        r.attach(g);
        auto b = g.Buttons();
        QTest::mouseClick(b[2], Qt::LeftButton);
        QCOMPARE(g.ItemIndex(), 2);
        // OnClick comes last, so its handler already sees the new index.
        QCOMPARE(r.log, (std::vector<std::string>{"changing 2 from -1", "change", "click"}));
        QTest::mouseClick(b[0], Qt::LeftButton);
        QCOMPARE(downButtons(g), std::vector<int>{0});
        // The down button clicked again stays down; only the click is told.
        r.log.clear();
        QTest::mouseClick(b[0], Qt::LeftButton);
        QCOMPARE(r.log, std::vector<std::string>{"click"});
        QCOMPARE(downButtons(g), std::vector<int>{0});
        QCOMPARE(g.ItemIndex(), 0);
        // All-up mode releases it.
        g.SetAllowAllUp(true);
        r.log.clear();
        // Now the press is a change to -1, so the whole sequence of changing, change and click is
        // back.
        QTest::mouseClick(b[0], Qt::LeftButton);
        QCOMPARE(g.ItemIndex(), -1);
        QVERIFY(downButtons(g).empty());
        QCOMPARE(r.log, (std::vector<std::string>{"changing -1 from 0", "change", "click"}));
    }

    // A handler that fails on a click is shown, never passed into Qt, and
    // the buttons keep showing the item index.
    void failingHandlerOnClick()
    {
        // Collects the texts of exceptions shown to the user. It is local, so the pointer to it
        // has to be reset before the function ends.
        gv::FakeUserInterface ui;
        gv::setUserInterface(&ui);
        TQMVRadioGroup g;
        g.resize(300, 30);
        g.SetItems({"a", "b", "c"});
        g.SetItemIndex(0);
        g.show();
        g.OnChanging = [](std::int32_t, QObject*) { throw std::runtime_error("refused"); };
        int clicks = 0;
        g.OnClick = [&](QObject*) { ++clicks; };
        QTest::mouseClick(g.Buttons()[2], Qt::LeftButton);
        // The throw comes before the index is taken, so the index stays 0 and the pressed button 2
        // must come up again in favour of button 0. OnClick is still called once.
        QCOMPARE(g.ItemIndex(), 0);
        QCOMPARE(downButtons(g), std::vector<int>{0});
        QCOMPARE(clicks, 1);
        QCOMPARE(ui.exceptions, std::vector<std::string>{"refused"});
        gv::setUserInterface(nullptr);
    }

    void itemsReplaced()
    {
        TQMVRadioGroup g;
        g.SetItems({"a", "b", "c"});
        g.SetItemIndex(1);
        const auto before = g.Buttons();
        g.SetItems({"x", "y", "z"});
        // With an unchanged count the button objects are kept and only their captions change, so
        // pointers held by a caller stay good. After a change of count the list is fetched anew.
        QCOMPARE(g.Buttons(), before);
        QCOMPARE(before[2]->text(), QString("z"));
        g.SetItems({"p", "q"});
        const auto after = g.Buttons();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1]->text(), QString("q"));
        // Index 1 still has a button among the two left, so that button stays down.
        QCOMPARE(downButtons(g), std::vector<int>{1});
        g.SetItems({});
        QVERIFY(g.Buttons().isEmpty());
    }

    void buttonEnabled()
    {
        TQMVRadioGroup g;
        g.SetItems({"a", "b"});
        g.setButtonEnabled(1, false);
        QVERIFY(g.getButtonEnabled(0));
        QVERIFY(!g.getButtonEnabled(1));
        QVERIFY(!g.Buttons()[1]->isEnabled());
        // -1 and 2 lie just outside the two buttons. Setting them changes neither neighbour, and
        // asking for them answers true.
        g.setButtonEnabled(-1, false);
        g.setButtonEnabled(2, false);
        QVERIFY(g.getButtonEnabled(-1));
        QVERIFY(g.getButtonEnabled(2));
        QVERIFY(g.Buttons()[0]->isEnabled());
    }

    // Held, the group answers with the states set; the buttons take them
    // at release, and one turned off and on again is never touched.
    void buttonStatesHeldUntilRelease()
    {
        TQMVRadioGroup g;
        g.SetItems({"a", "b", "c"});
        // Done before the counter starts watching, so this change is not in the count, and turning
        // c on later is a real change.
        g.setButtonEnabled(2, false);
        EventCounter changes;
        for (TQMVSpeedButton* b : g.Buttons())
            changes.watch(b);

        g.holdButtonStates();
        g.setButtonEnabled(0, false);
        g.setButtonEnabled(1, false);
        g.setButtonEnabled(2, true);
        g.setButtonEnabled(0, true);
        QVERIFY(g.getButtonEnabled(0));
        QVERIFY(!g.getButtonEnabled(1));
        QVERIFY(g.getButtonEnabled(2));
        QCOMPARE(changes.of(QEvent::EnabledChange), 0);
        QVERIFY(g.Buttons()[1]->isEnabled());

        g.releaseButtonStates();
        QCOMPARE(changes.of(QEvent::EnabledChange), 2); // b off, c on; a as it was
        QVERIFY(g.Buttons()[0]->isEnabled());
        QVERIFY(!g.Buttons()[1]->isEnabled());
        QVERIFY(g.Buttons()[2]->isEnabled());
        g.setButtonEnabled(0, false); // released: at once again
        QVERIFY(!g.Buttons()[0]->isEnabled());
    }

    void fontColours()
    {
        TQMVRadioGroup g;
        g.SetChangeFontColor(true);
        g.SetItems({"a", "b", "c"});
        g.SetItemIndex(1);
        const auto b = g.Buttons();
        // The option shows in each button's own palette: red for the down button, black for the
        // others.
        QCOMPARE(b[1]->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
        QCOMPARE(b[0]->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
        QCOMPARE(b[2]->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    }

    // The picture: only the down button's caption is red; the stacked
    // group draws its down button apart from the others.
    void pictureShowsTheDownButton()
    {
        // QRect's right() and bottom() name the last column and row inside the rectangle, hence
        // the <= in both loops.
        const auto count = [](const QImage& img, const QRect& r, auto pred) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += pred(img.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // The limits leave room for the blended edges of smoothed text. No pixel can count as
        // both, since red must be over 180 for one and under 90 for the other.
        const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
        const auto dark = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };

        TQMVRadioGroup g;
        g.SetBevelOuter(bvLowered);
        g.resize(240, 28);
        g.SetItems({"Before", "After", "Both"});
        g.SetChangeFontColor(true);
        g.SetItemIndex(1);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QImage across = g.grab().toImage();
        const QList<TQMVSpeedButton*> b = g.Buttons();
        QVERIFY(count(across, b[1]->geometry(), red) > 0);
        for (int i : {0, 2}) {
            QCOMPARE(count(across, b[i]->geometry(), red), 0);
            // Proves that the up buttons' captions are painted at all, so that finding no red
            // there means something.
            QVERIFY(count(across, b[i]->geometry(), dark) > 0);
        }

        TQMVRadioGroup v;
        v.SetVertical(true);
        v.SetFlat(true);
        v.resize(90, 84);
        v.SetItems({"Rows", "Columns", "Both"});
        v.SetItemIndex(0);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        const QImage down = v.grab().toImage();
        const QList<TQMVSpeedButton*> s = v.Buttons();
        // bottom() is top + height - 1, so the + 1 says that the buttons touch without gap or
        // overlap.
        QCOMPARE(s[1]->geometry().top(), s[0]->geometry().bottom() + 1);
        QCOMPARE(s[2]->geometry().width(), v.width() - 2 * v.Inset());
        // The down button's face differs from an up button's face.
        const QPoint face(4, 3);
        QVERIFY(down.pixelColor(s[0]->geometry().topLeft() + face) != down.pixelColor(s[2]->geometry().topLeft() + face));
    }
};

QTEST_MAIN(TestRadioGroup)
#include "tst_QMV_RadioGroup.moc"
