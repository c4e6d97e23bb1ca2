/*
 * Runs operations inside a TBusyDialog and checks what the user sees, what the operation can ask
 * of it and what is left afterwards. The operation runs on the thread of the window, so clicks and
 * repaints get through while it reports progress or waits. Tests therefore sample the form inside
 * the operation and check the samples after execute() has returned. Paint and event counters are
 * cleared inside the operation where the opening of the window must not count, and the limits on
 * updates are worked out from the time the loop took.
 */
#include "dialogframework/dlg_Busy.h"

#include "platform/core/Abort.h"
#include "platform/core/Fakes.h"

#include "support/EventCounter.h"
#include "support/PaintCounter.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <stdexcept>

class TestDlgBusy : public QObject {
    Q_OBJECT
private slots:
    void startsUncancelledAndRefusesAnEmptyOperation()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        QVERIFY(!busy.cancelled());
        // An empty operation is refused with an exception before the window shows. Execute() below
        // throws the same one, as no OnExecute handler is set.
        QVERIFY_THROWS_EXCEPTION(eNoExecuteException, busy.execute(nullptr));
        QVERIFY(!busy.form()->isVisible());
        QVERIFY_THROWS_EXCEPTION(eNoExecuteException, busy.Execute());
    }

    void runsOnScreenAndClosesWhenDone()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setCaption("Saving Data to job.ewd");
        bool visibleWhileRunning = false;
        QString title;
        QVERIFY(busy.execute([&] {
            visibleWhileRunning = busy.form()->isVisible();
            title = busy.form()->windowTitle();
            busy.setStatusMessage("Writing Header");
        }));
        QVERIFY(visibleWhileRunning);
        QCOMPARE(title, QStringLiteral("Saving Data to job.ewd"));
        QVERIFY(!busy.form()->isVisible());
        QVERIFY(!busy.cancelled());
        QVERIFY(ui.exceptions.empty());
        const auto flags = busy.form()->windowFlags();
        // The window stays in front and has no close button, so it cannot be shut that way under a
        // running operation.
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    }

    // A long first step must not leave an empty frame on screen: the window
    // is painted before the operation holds the thread.
    void paintedBeforeTheOperationStarts()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setCaption("Calculating");
        // Made before execute(), so that it also sees the first paint of the window.
        PaintCounter paints;
        // Starts at -1, so an operation that never ran fails the check as surely as a missing
        // paint.
        int paintedAtStart = -1;
        bool exposedAtStart = false;
        QVERIFY(busy.execute([&] {
            paintedAtStart = paints.of(busy.form());
            // windowHandle() is null until the native window exists, so it is tested before it is
            // used.
            exposedAtStart = busy.form()->windowHandle() && busy.form()->windowHandle()->isExposed();
        }));
        QVERIFY(exposedAtStart);
        QVERIFY(paintedAtStart > 0);
    }

    void cancelIsSeenByTheOperation_data()
    {
        QTest::addColumn<bool>("useEsc");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelIsSeenByTheOperation()
    {
        QFETCH(bool, useEsc);
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setCancelVisible(true);
        busy.setProgressVisible(true);
        busy.setProgressMax(100000);
        int steps = 0;
        bool stillShown = false, labelShown = false, buttonHidden = false;
        QVERIFY(busy.execute([&] {
            // Queued from inside the operation, so the click or key press comes in the middle of
            // the loop below, during one of its setProgress calls.
            QTimer::singleShot(20, busy.form(), [&] {
                if (useEsc)
                    QTest::keyClick(busy.form(), Qt::Key_Escape);
                else
                    busy.form()->btnCancel->click();
            });
            // The count ends the loop even if the cancel is never noticed. At 200 microseconds or
            // more a step, 100000 steps take at least 20 seconds, so a cancel after some 20 ms
            // leaves steps far below the limit.
            for (int i = 1; i <= 100000 && !busy.cancelled(); ++i) {
                busy.setProgress(i); // lets the click through
                QThread::usleep(200);
                ++steps;
            }
            // Sampled after the loop has seen the cancel but before the operation returns: the
            // window must still be up, with the label in place of the button.
            stillShown = busy.form()->isVisible();
            labelShown = busy.form()->lblCancel->isVisible();
            buttonHidden = !busy.form()->btnCancel->isVisible();
        }));
        QVERIFY(busy.cancelled());
        QVERIFY(steps < 100000);
        QVERIFY(stillShown); // the window waits for the operation to stop
        QVERIFY(labelShown);
        QVERIFY(buttonHidden);
        QVERIFY(!busy.form()->isVisible());
        QCOMPARE(busy.form()->lblCancel->text(), QStringLiteral("Cancelling. Please be patient."));
    }

    // An operation that reports a hundred thousand times has its status and
    // position painted at most 20 times a second; the last status shows once
    // the operation pauses.
    void progressShowsAtMostTwentyTimesASecond_data()
    {
        QTest::addColumn<bool>("oneReport");
        QTest::newRow("status and position set") << false;
        QTest::newRow("reported at once") << true;
    }
    void progressShowsAtMostTwentyTimesASecond()
    {
        QFETCH(bool, oneReport);
        gv::FakeUserInterface ui;
        PaintCounter updates;
        TBusyDialog busy(nullptr, &ui);
        busy.setProgressVisible(true);
        busy.setProgressMax(100000);
        qint64 ms = 0;
        QString shownAfterPause, titleAfterPause;
        // Each step of a calculation names itself in the title as well.
        int titles = 0;
        connect(busy.form(), &QWidget::windowTitleChanged, this, [&titles] { ++titles; });
        QVERIFY(busy.execute([&] {
            // Cleared here, inside the operation, so that the paints and the title from opening
            // the window are not counted.
            updates.clear();
            titles = 0;
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= 100000; ++i) {
                // Gives 1000 titles over the loop, the last at i = 100000, which is the "Step
                // 1000" expected after the pause.
                if (i % 100 == 0)
                    busy.setCaption("Step " + std::to_string(i / 100));
                if (oneReport) {
                    // One call passes status, position, maximum and whether the bar shows; the
                    // other row sets status and position by separate calls. Both must be held to
                    // the same limit.
                    busy.report("Processing Grid " + std::to_string(i), i, 100000, true);
                    continue;
                }
                busy.setStatusMessage("Processing Grid " + std::to_string(i));
                busy.setProgress(i);
            }
            // Read before the wait below, so the limit is worked out from the busy loop alone.
            ms = clock.elapsed();
            // The getter gives the newest status at once, even while the label still shows an
            // older one. A failed compare here leaves only the lambda, not the test function.
            QCOMPARE(busy.statusMessage(), std::string("Processing Grid 100000"));
            // More than two gaps of 50 ms, and the wait runs the event loop, so an update that was
            // held back gets its chance to show.
            QTest::qWait(120);
            shownAfterPause = busy.form()->Label3->text();
            titleAfterPause = busy.form()->windowTitle();
        }));
        // Twenty a second is one per 50 ms, with two to spare for the updates at either end. A
        // loop of 1000 ms may show 1000 / 50 + 2 = 22.
        const int allowed = int(ms / 50) + 2;
        QVERIFY2(titles <= allowed, qPrintable(QString("%1 titles shown in %2 ms").arg(titles).arg(ms)));
        QCOMPARE(titleAfterPause, QStringLiteral("Step 1000"));
        QVERIFY2(updates.of(busy.form()->Label3) <= allowed,
                 qPrintable(QString("%1 status lines shown in %2 ms").arg(updates.of(busy.form()->Label3)).arg(ms)));
        QVERIFY(updates.of(busy.form()->Gauge1) <= allowed);
        // The limit alone would also be met by a window that never updates, so at least one paint
        // is required.
        QVERIFY(updates.of(busy.form()->Label3) >= 1);
        QCOMPARE(shownAfterPause, QStringLiteral("Processing Grid 100000"));
        QCOMPARE(busy.form()->Gauge1->value(), 100000);
    }

    // The window's first paint counts as an update: a report at once after
    // the start shows a full gap later, not a few milliseconds after it.
    void theFirstPaintCountsAsAnUpdate()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setProgressVisible(true);
        QString shownAtOnce, shownLater;
        qint64 ms = 0;
        QVERIFY(busy.execute([&] {
            QElapsedTimer clock;
            clock.start();
            // The first call after the window's opening paint, so it falls inside the gap that
            // paint began and must be held back.
            busy.report("Laying out the grid", 1, 10, true);
            shownAtOnce = busy.form()->Label3->text();
            ms = clock.elapsed();
            QTest::qWait(120);
            shownLater = busy.form()->Label3->text();
        }));
        // Checked only if the report came back well within the 50 ms gap. On a slow machine the
        // gap may have passed by then, and the label could rightly show the text already.
        if (ms < 40)
            QCOMPARE(shownAtOnce, QString());
        QCOMPARE(shownLater, QStringLiteral("Laying out the grid"));
    }

    // Before its run the window is not on screen: a status set then lets
    // none of the caller's events run in the middle of its work.
    void aStatusSetBeforeTheRunLetsNoEventsRun()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        bool ran = false;
        // A timer of zero fires in the next pass of the event loop, so ran turns true as soon as
        // one of the calls below lets events run.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        busy.setCaption("Calculating Project");
        busy.setStatusMessage("");
        busy.setProgress(1);
        busy.report("Starting", 2, 10, true);
        QVERIFY(!ran);
        QVERIFY(busy.execute([] {}));
        // The same timer does fire during the run, which shows that it was pending all along and
        // that the check above meant something.
        QVERIFY(ran);
    }

    // A new status line, short or wrapped over two lines, is painted where
    // the line is: the window is not laid out again for it.
    void aNewStatusLaysOutNothingElse()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setProgressVisible(true);
        busy.setProgressMax(10);
        EventCounter window(busy.form());
        // Starts at -1, so the compare with 0 also fails if the operation never ran.
        int layouts = -1;
        QString shown;
        QVERIFY(busy.execute([&] {
            // Lets the layout work of the opening window finish before the count starts from zero.
            QTest::qWait(60);
            window.clear();
            for (const char* status : {"Processing Grid A-1",
                                       "Pass 2 interpolating row 123 of 700, a status line long enough to wrap "
                                       "onto a second line of the window",
                                       "Processing Grid A-2"}) {
                busy.setStatusMessage(status);
                // Longer than the 50 ms gap, so each line is shown on its own instead of being
                // replaced by the next while held back. The long line between two short ones
                // covers wrapping and unwrapping.
                QTest::qWait(60);
            }
            layouts = window.of(QEvent::LayoutRequest);
            shown = busy.form()->Label3->text();
        }));
        QCOMPARE(layouts, 0);
        QCOMPARE(shown, QStringLiteral("Processing Grid A-2"));
    }

    void aRangeThatChangesAtEveryStepShowsNoMoreOften()
    {
        // A calculation gives each step a range of its own: the bar must not
        // repaint at every new range, apart from the throttled updates.
        gv::FakeUserInterface ui;
        PaintCounter updates;
        TBusyDialog busy(nullptr, &ui);
        busy.setProgressVisible(true);
        qint64 ms = 0;
        int maxAfterPause = 0, valueAfterPause = 0;
        QVERIFY(busy.execute([&] {
            QTest::qWait(60);
            updates.clear();
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= 20000; ++i) {
                // The range moves between 100 and 149 and is new at every step. The position below
                // stays under 100, so it fits whichever range is set.
                busy.setProgressMax(100 + i % 50);
                busy.setProgress(i % 100);
                if (i % 100 == 0)
                    busy.setStatusMessage("Step " + std::to_string(i / 100));
            }
            ms = clock.elapsed();
            QTest::qWait(120);
            maxAfterPause = busy.form()->Gauge1->maximum();
            valueAfterPause = busy.form()->Gauge1->value();
        }));
        const int allowed = int(ms / 50) + 2;
        QVERIFY2(updates.of(busy.form()->Gauge1) <= allowed,
                 qPrintable(QString("%1 bars shown in %2 ms").arg(updates.of(busy.form()->Gauge1)).arg(ms)));
        QVERIFY(updates.of(busy.form()->Label3) <= allowed);
        // The last step decides what shows after the pause: for i = 20000 the range is 100 + 0 and
        // the position 0. Had the bar kept an earlier range or position, these would differ.
        QCOMPARE(maxAfterPause, 100 + 20000 % 50);
        QCOMPARE(valueAfterPause, 20000 % 100);
        QCOMPARE(busy.progressMax(), 100 + 20000 % 50);
    }

    // Steps that show the bar and steps that hide it, many times a second:
    // the bar comes and goes with the window's other updates, not at every
    // step, where each would lay the window out and tell a screen reader.
    void aBarThatComesAndGoesAtEveryStepShowsNoMoreOften()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        // Panel1 is what gets shown and hidden for the bar, so its Show and Hide events are what
        // is counted.
        EventCounter bar(busy.form()->Panel1);
        qint64 ms = 0;
        bool hiddenAsAsked = false, shownAsAsked = false;
        QVERIFY(busy.execute([&] {
            bar.clear();
            QElapsedTimer clock;
            clock.start();
            // Odd steps hide the bar and even steps show it, so each step asks for the opposite of
            // the one before. Without the throttle that would come to about 20000 changes.
            for (int i = 1; i <= 20000; ++i)
                busy.report("Step " + std::to_string(i), i, 20000, i % 2 == 0);
            ms = clock.elapsed();
            busy.report("Without a bar", 0, 0, false);
            // Waits for the held-back update, running events until the panel is hidden. If it
            // times out, the lambda returns early and the two flags stay false, which the check
            // after execute() catches.
            QTRY_VERIFY(busy.form()->Panel1->isHidden());
            hiddenAsAsked = !busy.progressVisible();
            busy.report("With a bar", 1, 2, true);
            QTRY_VERIFY(!busy.form()->Panel1->isHidden());
            shownAsAsked = busy.progressVisible();
        }));
        QVERIFY(hiddenAsAsked && shownAsAsked);
        // Twice the usual limit, plus room for the changes made after the loop, which are counted
        // but not timed. A loop of 1000 ms may have 2 * 22 + 3 = 47.
        const int allowed = 2 * (int(ms / 50) + 2) + 3;
        const int changes = bar.of(QEvent::Show) + bar.of(QEvent::Hide);
        QVERIFY2(changes <= allowed, qPrintable(QString("the bar came or went %1 times in %2 ms").arg(changes).arg(ms)));
    }

    // The bar as the user sees it while the operation runs: navy on the
    // button face up to its position, no text.
    void theBarIsNavyOnTheButtonFaceUpToItsPosition_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::newRow("none") << 200 << 0;
        QTest::newRow("a quarter") << 200 << 50;
        // A ratio that does not divide evenly, so the way the fill is rounded matters.
        QTest::newRow("six of seven") << 7 << 6;
        QTest::newRow("all") << 200 << 200;
        // A position above the maximum must look like a full bar and not run over.
        QTest::newRow("past the end") << 10 << 12;
    }
    void theBarIsNavyOnTheButtonFaceUpToItsPosition()
    {
        QFETCH(int, max);
        QFETCH(int, position);
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        busy.setProgressVisible(true);
        busy.setProgressMax(max);
        QImage bar;
        QVERIFY(busy.execute([&] {
            busy.setProgress(position);
            QTest::qWait(120); // past the throttle
            bar = busy.form()->Gauge1->grab().toImage();
        }));
        QVERIFY(!bar.isNull());
        const QColor navy(0, 0, 0x80);
        // Taken from the widget's palette, as the button face depends on the style and colours of
        // the system.
        const QColor face = busy.form()->Gauge1->palette().color(QPalette::Button);
        // Multiplies before dividing and rounds down: 6 of 7 on a bar 200 pixels wide fills 1200 /
        // 7 = 171. The min caps 12 of 10 at 10, the whole width.
        const int filled = std::min(position, max) * bar.width() / max;
        int wrong = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                wrong += QColor(bar.pixel(x, y)) != (x < filled ? navy : face);
        QCOMPARE(wrong, 0);
    }

    void exceptionIsShownAndReadAsCancelled()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        // The result is true although the operation threw: it says that the operation was run, not
        // that it succeeded. The exception stays inside execute(), and the caller learns of it
        // from cancelled().
        QVERIFY(busy.execute([] { throw std::runtime_error("Unable to create output file."); }));
        QVERIFY(busy.cancelled());
        QVERIFY(!busy.form()->isVisible());
        QCOMPARE(ui.exceptions.size(), size_t(1));
        QCOMPARE(ui.exceptions[0], std::string("Unable to create output file."));

        // The next run starts afresh.
        QVERIFY(busy.execute([] {}));
        QVERIFY(!busy.cancelled());
        // Still the one message of the first run; the second adds none.
        QCOMPARE(ui.exceptions.size(), size_t(1));
    }

    void aSilentAbortEndsTheRunAsCancelledWithoutABox()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        // Ends the run like an exception, but nothing is handed to the user interface to show.
        QVERIFY(busy.execute([] { gv::abortSilently(); }));
        QVERIFY(busy.cancelled());
        QVERIFY(!busy.form()->isVisible());
        QVERIFY(ui.exceptions.empty());
    }

    void refusesToNest()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        // innerResult starts as true, so the false checked below can only come from the refused
        // inner call.
        bool innerRan = false, innerResult = true;
        QVERIFY(busy.execute([&] { innerResult = busy.execute([&] { innerRan = true; }); }));
        QVERIFY(!innerResult);
        QVERIFY(!innerRan);
        QVERIFY(!busy.cancelled()); // the running operation was not disturbed
    }

    void cancelPanelChangesTheHeightOnlyOnChange()
    {
        TBusyDialog busy;
        TdlgBusy* f = busy.form();
        const int h = f->height();
        f->setCancelVisible(true);
        QCOMPARE(f->height(), h); // already visible on a fresh form
        f->setCancelVisible(false);
        // The window shrinks by the height of the panel once. Repeating the same setting must not
        // take it off again, or each run without Cancel would leave the window smaller than the
        // last.
        QCOMPARE(f->height(), h - TdlgBusy::kCancelPanelHeight);
        f->setCancelVisible(false);
        QCOMPARE(f->height(), h - TdlgBusy::kCancelPanelHeight);
        f->setCancelVisible(true);
        QCOMPARE(f->height(), h);
    }

    // A window made ahead of its first run runs as a fresh one.
    void centredOnTheMainWindow_data()
    {
        QTest::addColumn<bool>("madeAhead");
        QTest::newRow("made at its run") << false;
        QTest::newRow("made ahead") << true;
    }
    void centredOnTheMainWindow()
    {
        QFETCH(bool, madeAhead);
        QMainWindow main;
        main.setGeometry(100, 80, 600, 500);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        gv::FakeUserInterface ui;
        TBusyDialog busy(&main, &ui);
        // Without screen centring the window is placed over the parent it was given, here the main
        // window.
        busy.setScreenCenter(false);
        if (madeAhead) {
            busy.prepareWindow();
            // The native window exists already, though nothing is shown yet.
            QVERIFY(busy.form()->testAttribute(Qt::WA_WState_Created));
            QVERIFY(!busy.form()->isVisible());
        }
        QPoint pos;
        QSize size;
        bool shown = false, onTop = false;
        busy.execute([&] {
            // Read during the run, as the window is placed by then and closed once execute()
            // returns.
            pos = busy.form()->pos();
            size = busy.form()->size();
            shown = busy.form()->isVisible();
            onTop = busy.form()->windowFlags() & Qt::WindowStaysOnTopHint;
        });
        QVERIFY(shown);
        QVERIFY(onTop);
        QVERIFY(!busy.form()->isVisible());
        // The frame is used, title bar and borders included, and half of the room left over goes
        // on each side. For a frame 600 wide at x = 100 and a window 300 wide, x is 100 + 300 / 2
        // = 250.
        const QRect m = main.frameGeometry();
        QCOMPARE(pos, QPoint(m.left() + (m.width() - size.width()) / 2, m.top() + (m.height() - size.height()) / 2));
    }

    // A window made ahead has its image made too, at the size of a run with
    // Cancel, and the run paints into that one.
    void madeAheadWithItsImage()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        // Set before prepareWindow(), so that the image is made at the height that includes the
        // Cancel panel.
        busy.setCancelVisible(true);
        busy.prepareWindow();
        QBackingStore* store = busy.form()->backingStore();
        QVERIFY(store);
        QCOMPARE(store->size(), busy.form()->size());
        QSize runSize;
        QVERIFY(busy.execute([&] { runSize = busy.form()->size(); }));
        // The same pointer and an unchanged size show that the run used the image made ahead
        // instead of making another.
        QCOMPARE(busy.form()->backingStore(), store);
        QCOMPARE(store->size(), runSize);
    }

    // The main window takes no click while the operation runs; only its
    // shown widgets are told they are blocked, and a page hidden then works
    // as any other once shown.
    void theMainWindowIsBlockedAndOnlyItsShownPartsAreTold()
    {
        QMainWindow main;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* shown = new QPushButton(QStringLiteral("Shown"));
        auto* pages = new QStackedWidget;
        auto* hiddenPage = new QWidget;
        auto* onHiddenPage = new QPushButton(QStringLiteral("On the hidden page"), hiddenPage);
        pages->addWidget(new QWidget);
        // The second page added: a QStackedWidget keeps showing its first one, so this page and
        // its button start out hidden.
        pages->addWidget(hiddenPage);
        layout->addWidget(shown);
        layout->addWidget(pages);
        main.setCentralWidget(central);
        main.setGeometry(100, 80, 400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // clicked on the screen, through the window the user sees
        const auto click = [&main](QWidget* w) {
            // The event goes to the native window, so the centre of the button has to be given in
            // the main window's coordinates.
            QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, w->mapTo(&main, w->rect().center()));
        };
        int clicks = 0;
        connect(shown, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        connect(onHiddenPage, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        EventCounter toldShown(shown), toldHidden(onHiddenPage), toldHiddenPage(hiddenPage);
        gv::FakeUserInterface ui;
        TBusyDialog busy(&main, &ui);
        QVERIFY(busy.execute([&] { click(shown); }));
        QCOMPARE(clicks, 0);
        // Exactly one of each per run: a widget told twice, or never told that the block is over,
        // would fail here.
        QCOMPARE(toldShown.of(QEvent::WindowBlocked), 1);
        QCOMPARE(toldShown.of(QEvent::WindowUnblocked), 1);
        for (const EventCounter* hidden : {&toldHidden, &toldHiddenPage}) {
            QCOMPARE(hidden->of(QEvent::WindowBlocked), 0);
            QCOMPARE(hidden->of(QEvent::WindowUnblocked), 0);
        }

        // Shown only after the first run, so its button must work although it was never told of
        // the block or of its end. Both clicks below have to count.
        pages->setCurrentWidget(hiddenPage);
        click(onHiddenPage);
        click(shown);
        QCOMPARE(clicks, 2);
        QVERIFY(busy.execute([&] { click(onHiddenPage); }));
        QCOMPARE(clicks, 2);
        // The count was 0 after the first run, so this one comes from the second, when the page
        // was on screen.
        QCOMPARE(toldHidden.of(QEvent::WindowBlocked), 1);
        QCOMPARE(toldHidden.of(QEvent::WindowUnblocked), 1);
    }

    void onExecuteEventRunsWithTheForm()
    {
        gv::FakeUserInterface ui;
        TBusyDialog busy(nullptr, &ui);
        QObject* sender = nullptr;
        // The handler is given the form as its sender, not the TBusyDialog that owns the event.
        busy.OnExecute = [&](QObject* s) { sender = s; };
        busy.Execute();
        QCOMPARE(sender, static_cast<QObject*>(busy.form()));
    }
};

QTEST_MAIN(TestDlgBusy)
#include "tst_dlg_Busy.moc"
