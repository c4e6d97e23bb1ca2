// The command template: where a press lands on the card, in both layouts,
// and what a packet inside the card does.

#include "support/TabletTestRig.h"

#include "digitizing/qmv_Template_Dirt.h"
#include "platform/core/Fakes.h"

#include <QtTest>

namespace {

// One button down is the default, a plain press; 0 stands for a release. Fields not set here keep
// what TMyPacket gives them.
TMyPacket packet(int x, int y, std::uint32_t buttons = 1)
{
    TMyPacket p;
    p.pkButtons = buttons;
    p.pkX = x;
    p.pkY = y;
    return p;
}

// A template located with A and B, enabled, whose commands are logged.
struct LoggedTemplate {
    // The handlers set in the constructor capture this, so an object must stay where it was built;
    // a copy would go on logging into the first one.
    TQMVTemplateInterfaceDirt t;
    tablettest::SoundLog sounds;
    std::vector<QString> commands;

    LoggedTemplate(bool vertical, TQMVRealPoint A, TQMVRealPoint B)
    {
        t.SetSoundPlayer(&sounds);
        // Corners come before SetEnabled, because a template without two distinct corners refuses
        // to be enabled.
        t.PositionCommandTemplate(vertical, true, A, B);
        t.SetEnabled(true);
        // The pad passes a character code, so 45 in the log is the minus key and 43 the plus key.
        t.OnNumericPad = [this](std::int32_t key) { commands.push_back(QStringLiteral("key %1").arg(key)); };
        t.OnStopDigitizing = [this] { commands.push_back(QStringLiteral("stop")); };
        t.OnSaveFile = [this] { commands.push_back(QStringLiteral("save")); };
        t.OnProposed = [this] { commands.push_back(QStringLiteral("proposed")); };
    }
    // Answers whether the packet was a command.
    bool press(int x, int y, std::uint32_t buttons = 1, bool changed = true)
    {
        // IsCommand answers through its reference argument, which starts as false so that an
        // untouched value reads as no command.
        bool isCommand = false;
        t.IsCommand(packet(x, y, buttons), changed, isCommand);
        return isCommand;
    }
};

} // namespace

class CommandTemplateTest : public QObject {
    Q_OBJECT

    gv::FakeUserInterface fUi;

private slots:
    // Runs once before the tests, so messages reach the fake and no server library is looked for
    // beside the program.
    void initTestCase() { tablettest::isolate(fUi); }

    void aPressFindsTheButtonUnderIt_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPointF>("A");
        QTest::addColumn<QPointF>("B");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QString>("command");
        const QPointF A(10000, 2000);
        // The horizontal card spans 6550 by 1800 counts from A to B, and this press is 100 right
        // of and 100 above A.
        QTest::newRow("horizontal stop") << false << A << QPointF(16550, 3800) << QPoint(10100, 2100) << "stop";
        QTest::newRow("horizontal minus") << false << A << QPointF(16550, 3800) << QPoint(16300, 3700) << "key 45";
        QTest::newRow("horizontal save") << false << A << QPointF(16550, 3800) << QPoint(10400, 2600) << "save";
        QTest::newRow("horizontal proposed") << false << A << QPointF(16550, 3800) << QPoint(13500, 3600)
                                             << "proposed";
        // The vertical card is 1800 wide and 5600 high, with its own button layout. Minus lies
        // 1500 right of and 1500 above A; plus is found 400 lower.
        QTest::newRow("vertical minus") << true << A << QPointF(11800, 7600) << QPoint(11500, 3500) << "key 45";
        QTest::newRow("vertical plus below it") << true << A << QPointF(11800, 7600) << QPoint(11500, 3100)
                                                << "key 43";
        QTest::newRow("vertical save") << true << A << QPointF(11800, 7600) << QPoint(11400, 7400) << "save";
        // printed at half size on a tablet counting twice as fine
        QTest::newRow("twice as large") << false << QPointF(1000, 1000) << QPointF(14100, 4600)
                                        << QPoint(1200, 1200) << "stop";
        // This card spans 13100 by 3600, twice the usual size. The press is (12600, 3400) from A,
        // which halves to (6300, 1700), the same spot as the horizontal minus above.
        QTest::newRow("twice as large minus") << false << QPointF(1000, 1000) << QPointF(14100, 4600)
                                              << QPoint(13600, 4400) << "key 45";
    }
    void aPressFindsTheButtonUnderIt()
    {
        QFETCH(bool, vertical);
        QFETCH(QPointF, A);
        QFETCH(QPointF, B);
        QFETCH(QPoint, press);
        QFETCH(QString, command);
        LoggedTemplate l(vertical, {A.x(), A.y()}, {B.x(), B.y()});
        QVERIFY(l.t.Enabled());
        QVERIFY(l.press(press.x(), press.y()));
        QCOMPARE(l.commands, std::vector<QString>{command});
        // A hit plays this one sound; a press between buttons plays a different one.
        QCOMPARE(l.sounds.played, std::vector<std::string>{"SystemAsterisk"});
    }

    void onlyANewPressInsideTheCardIsACommand()
    {
        LoggedTemplate l(false, {10000, 2000}, {16550, 3800});
        // a release and a held button are commands that do nothing, never points
        QVERIFY(l.press(10100, 2100, 0));
        // The button is down but unchanged since the last packet, so holding it must not repeat
        // the command.
        QVERIFY(l.press(10100, 2100, 1, false));
        QVERIFY(l.commands.empty());
        QVERIFY(l.sounds.played.empty());
        // just outside the card the press is a point of the drawing
        QVERIFY(!l.press(9999, 2100));
        // One count beyond the right edge, as 9999 was one count before the left edge; both must
        // be left to the drawing.
        QVERIFY(!l.press(16551, 3700));
        // between buttons: an error sound and nothing else
        QVERIFY(l.press(10900, 2100));
        QVERIFY(l.commands.empty());
        QCOMPARE(l.sounds.played, std::vector<std::string>{"SystemError"});
    }

    void theBoxTestTakesPacketsInTheUnitOfTheLocatedCorners()
    {
        // corners are located from packets scaled by the resolution, here a half
        TQMVTabletInterface tablet;
        // Packets are scaled by 500 / 1000, so (20200, 4200) becomes (10100, 2100), the stop
        // button.
        tablet.SetResolution(500);
        LoggedTemplate l(false, {10000, 2000}, {16550, 3800});
        l.t.SetTabletInterface(&tablet);
        QVERIFY(l.press(20200, 4200));
        QCOMPARE(l.commands, std::vector<QString>{QStringLiteral("stop")});
        // Unscaled this would hit stop; scaled, its X is 5050, well short of the card's left edge
        // at 10000.
        QVERIFY(!l.press(10100, 2100)); // half-way: left of the card
    }

    // The first two rows change one coordinate each: a setter that stores a corner only when both
    // differ would pass the third row and fail these.
    void aCornerIsReplacedWhenEitherCoordinateDiffers_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::newRow("x differs") << QPointF(500, 300);
        QTest::newRow("y differs") << QPointF(100, 900);
        QTest::newRow("both differ") << QPointF(500, 900);
    }
    void aCornerIsReplacedWhenEitherCoordinateDiffers()
    {
        QFETCH(QPointF, corner);
        TQMVTemplateInterfaceDirt t;
        t.SetLowerLeft({100, 300});
        t.SetUpperRight({100, 300});
        t.SetLowerLeft({corner.x(), corner.y()});
        t.SetUpperRight({corner.x(), corner.y()});
        QCOMPARE(t.LowerLeft().X, corner.x());
        QCOMPARE(t.LowerLeft().Y, corner.y());
        QCOMPARE(t.UpperRight().X, corner.x());
        QCOMPARE(t.UpperRight().Y, corner.y());
    }

    void anEnabledTemplateFollowsAMovedCorner()
    {
        LoggedTemplate l(false, {10000, 2000}, {16550, 3800});
        // the card moved up by 1000: only Y of each corner differs
        l.t.SetLowerLeft({10000, 3000});
        // Size and layout are as before, just 1000 higher, so the press at (10100, 3100) is again
        // 100 in from the lower left. The template is not enabled anew, so the setters themselves
        // must move the buttons.
        l.t.SetUpperRight({16550, 4800});
        QVERIFY(l.press(10100, 3100));
        QCOMPARE(l.commands, std::vector<QString>{QStringLiteral("stop")});
    }

    void enablingNeedsTwoDistinctLocatedCorners()
    {
        TQMVTemplateInterfaceDirt t;
        // Before any corner is located, enabling is ignored without an error; the caller has to
        // read Enabled to know.
        t.SetEnabled(true);
        QVERIFY(!t.Enabled());
        // Coinciding corners give a card of no size, on which no button could be placed.
        t.PositionCommandTemplate(false, true, {500, 500}, {500, 500});
        t.SetEnabled(true);
        QVERIFY(!t.Enabled());
        t.PositionCommandTemplate(false, true, {500, 500}, {7050, 2300});
        QVERIFY(!t.Enabled()); // the caller enables
        t.SetEnabled(true);
        QVERIFY(t.Enabled());
    }
};

QTEST_MAIN(CommandTemplateTest)
#include "tst_command_template.moc"
