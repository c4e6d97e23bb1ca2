// What the plan shows and picks as the user takes off with the puck and
// picks with the mouse: outlines drawn closed, the pick kept marked, a pick
// on a line or inside an outline, the style of the first object after a
// kind change, and the dialog a new boring opens.

#include "support/TakeoffSession.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/qmvbutton.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "document/TQMVMemTable_Dirt.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/DBControls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using tablettest::at;
using tablettest::mid;
using tablettest::planShows;
using tablettest::whenUp;

namespace {

constexpr std::uint32_t NewObjectButton = 1u << 2;

} // namespace

class TakeoffMarksTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    gv::FakeUserInterface fUi;

    using Session = tablettest::TakeoffSession;

    // The window on the Takeoff page, with the project (none: a fresh one)
    // lying on the tablet as it is; no properties dialog asks.
    static std::unique_ptr<Session> start(const QString& project = {})
    {
        return tablettest::startTakeoff({daPoint, daNone, daNewObject}, project);
    }

    // Traces an object of the kind the key starts, closing it with the puck's New Object button.
    static bool trace(Session& s, Qt::Key kindKey, std::initializer_list<QPoint> points)
    {
        QTest::keyClick(&s.w, kindKey);
        s.w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        for (const QPoint& p : points)
            if (!s.puck->tap(p.x(), p.y()))
                return false;
        return s.puck->press(NewObjectButton, 0, 0);
    }
    // Select Object, then a click on the plan at a drawing point.
    static void pickWithTheMouse(TfrmEarthMain& w, const TQMVRealPoint& p)
    {
        if (w.TakeoffPage()->sbResume()->ItemIndex() == 0)
            QTest::keyClick(&w, Qt::Key_F8); // stop take-off
        QTest::mouseClick(w.TakeoffPage()->sbSelect()->Buttons()[0], Qt::LeftButton);
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {}, w.PlanView()->BmptoPBox(p));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
    }
    void init() { fUi = gv::FakeUserInterface(); }

    // A boundary is drawn closed: its own kind's plan and the outline under
    // another kind both show the edge back to the first corner.
    void aRegionIsDrawnClosed()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        emit w.Menus().mnuTakeoff->aboutToShow();
        w.Menus().actProjectBoundary->trigger();
        for (const QPoint& p : {QPoint(200, 200), QPoint(600, 200), QPoint(600, 600), QPoint(200, 600)})
            QVERIFY(s->puck->tap(p.x(), p.y()));
        QTest::keyClick(&w, Qt::Key_F8);
        const TQMVRealPoint closing = mid(at(w, 200, 600), at(w, 200, 200));
        QVERIFY(planShows(w, mid(at(w, 200, 200), at(w, 600, 200))));
        QVERIFY(planShows(w, closing));
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(planShows(w, closing));
    }

    // A pick stays marked on the plan, through a redraw, until another
    // object is picked.
    void aPickStaysMarked()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        QVERIFY(trace(*s, Qt::Key_F5, {{200, 300}, {600, 300}}));
        QVERIFY(trace(*s, Qt::Key_F5, {{200, 600}, {600, 600}}));
        const TQMVRealPoint first = mid(at(w, 200, 300), at(w, 600, 300));
        const TQMVRealPoint second = mid(at(w, 200, 600), at(w, 600, 600));
        const TColor own = TColor(w.dmDirt->tblContour.fieldByName("Color").asInteger());
        const TColor marked = SelectionColor(own, true);

        pickWithTheMouse(w, at(w, 200, 300));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
        QAction* labels = w.Menus().mnuViewTakeoffElevations;
        labels->trigger(); // the plan drawn again
        QVERIFY(planShows(w, first, marked));
        QVERIFY(!planShows(w, second, marked));

        pickWithTheMouse(w, at(w, 600, 600));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 2);
        labels->trigger();
        QVERIFY(planShows(w, second, marked));
        QVERIFY(!planShows(w, first, marked));
        QVERIFY(planShows(w, first, own));
    }

    // A click on the middle of a line or inside an area picks it; the
    // display stays on Both.
    void aClickOnALineOrInsideAnAreaPicks()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        QVERIFY(trace(*s, Qt::Key_F5, {{100, 100}, {300, 100}}));
        QVERIFY(trace(*s, Qt::Key_F7, {{400, 400}, {800, 400}, {800, 800}, {400, 800}}));
        TQMVRadioGroup* view = w.TakeoffPage()->rgView();

        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(view->ItemIndex(), 1); // Both
        pickWithTheMouse(w, mid(at(w, 100, 100), at(w, 300, 100)));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
        QCOMPARE(view->ItemIndex(), 1);

        QTest::keyClick(&w, Qt::Key_F7);
        pickWithTheMouse(w, at(w, 550, 650));
        QCOMPARE(w.dmDirt->tblPoly.Selected(), 1);
        QCOMPARE(view->ItemIndex(), 1);
    }

    // The first contour after F5 on a project takes the style of the
    // project's contours drawn, not the program's default.
    void theFirstObjectTakesTheStyleDrawn()
    {
        const QString path = fDir.filePath(QStringLiteral("sample.ewd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(GRAVELON_SAMPLE_PROJECT), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto s = start(path);
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TdmDirt& d = *w.dmDirt;
        QVERIFY(!d.tblContour.isEmpty());
        d.tblContour.first();
        const std::int32_t drawn = d.tblContour.fieldByName("Color").asInteger();
        QVERIFY(drawn != std::int32_t(w.QMVDefaultValues_Dirt1().Record(drContourExisting).ObjectColor));
        const std::size_t before = d.tblContour.recordCount();

        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.TakeoffPage()->rgProposed()->ItemIndex(), 0);
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        QVERIFY(s->puck->tap(500, 500));
        QCOMPARE(d.tblContour.recordCount(), before + 1);
        d.tblContour.last();
        QCOMPARE(d.tblContour.fieldByName("Color").asInteger(), drawn);
    }

    // A boring taken with the puck opens Boring Log Entry on it: its ID
    // typed there is the boring's.
    void aNewBoringOpensItsEntry()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        TdmDirt& d = *w.dmDirt;
        m.mnuOptShowBoringLogDlg->setChecked(true);
        emit m.mnuTakeoff->aboutToShow();
        m.actBoringLog->trigger();
        QCOMPARE(w.TakeoffMode(), tm_BoringLog);
        bool seen = false;
        whenUp<Tdlg_BoringSetup>([&](Tdlg_BoringSetup* f) {
            seen = true;
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Entry"));
            QCOMPARE(f->Page(), 2);
            auto* id = f->findChild<gv::DBEdit*>(QStringLiteral("edtBoringId"));
            auto* elevation = f->findChild<gv::DBEdit*>(QStringLiteral("edtElevation"));
            QVERIFY(id && id->isVisible() && elevation);
            QCOMPARE(id->text().toStdString(), d.tblBorings.fieldByName("Boring_id").asString());
            QApplication::setActiveWindow(f);
            id->setFocus();
            id->selectAll();
            QTest::keyClicks(id, QStringLiteral("B-12"));
            elevation->setFocus();
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QVERIFY(s->puck->tap(500, 500));
        QTRY_VERIFY(seen);
        QCOMPARE(d.tblBorings.recordCount(), std::size_t(1));
        QCOMPARE(d.tblBorings.fieldByName("Boring_id").asString(), std::string("B-12"));
        QCOMPARE(d.tblBorings.state(), gv::DatasetState::Browse);
    }
};

QTEST_MAIN(TakeoffMarksTest)
#include "tst_takeoff_marks.moc"
