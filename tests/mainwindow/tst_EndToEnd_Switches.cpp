// What a switch leaves behind at the window: the keys straight after
// Calculate, the side shown after a change of object kind.

#include "EndToEndFixture.h"

#include "platform/ui/DBControls.h"

using namespace endtoend;

class tst_EndToEnd_Switches : public EndToEndFixture {
    Q_OBJECT

    // The kind chosen as a user does: the box's list opened by a click,
    // the arrow keys to the kind, Enter.
    static void chooseKind(TfrmEarthBase& w, int kind)
    {
        QComboBox* box = w.TakeoffPage()->cmbTakeoff();
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        for (int i = box->currentIndex(); i < kind; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = box->currentIndex(); i > kind; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentIndex(), kind);
    }

private slots:
    void init() { answerByFake(); }
    void cleanup() { gv::setUserInterface(nullptr); }

    // After Calculate on the sample, Ctrl+O and Ctrl+N work at once: the
    // keys go where a user's keys go, to the widget with the focus.
    void projectKeysWorkAfterCalculate()
    {
        const QString sample = sampleCopy();
        TfrmEarthMain w;
        shownOn(w, sample);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        // The keys go where they will go once the window's events have run.
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(focused->isVisible() && focused->isEnabled(), qPrintable(focused->objectName()));
        ui.answerOpenFile(sample.toStdString());
        QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(ui.openRequests.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(w.dmDirt->FileName()), sample);
        QVERIFY(!w.GetCalculated());

        calculateOnThePage(w);
        QVERIFY(w.GetCalculated());
        QTRY_VERIFY(QApplication::focusWidget());
        focused = QApplication::focusWidget();
        QVERIFY2(focused->isVisible() && focused->isEnabled(), qPrintable(focused->objectName()));
        QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(w.dmDirt->FileName().empty());
        QCOMPARE(w.CurrentPage(), tpOverview);
        QVERIFY(ui.exceptions.empty());
    }

    // The Existing/Proposed choice and the properties panel show one side
    // through kinds that have the choice and kinds that force one: trenches
    // are proposed, borings existing.
    void kindSwitchKeepsOneSide()
    {
        TfrmEarthMain w;
        shownOn(w, sampleCopy());
        QTest::mouseClick(w.rgTask()->Buttons().at(tpTakeoff), Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpTakeoff);
        TTakeoffPage& page = *w.TakeoffPage();
        TdmDirt& d = *w.dmDirt;
        chooseKind(w, 4);
        QTest::mouseClick(page.rgView()->Buttons().at(0), Qt::LeftButton);
        QTest::mouseClick(page.rgProposed()->Buttons().at(1), Qt::LeftButton);
        // The side each switch leaves chosen: the sample has existing and
        // proposed points, proposed areas and existing contours only.
        const std::vector<std::pair<int, int>> steps{{6, 1}, {5, 1}, {4, 1}, {3, 1}, {8, 0}, {4, 0},
                                                     {5, 0}, {7, 0}, {6, 1}, {4, 1}, {3, 1}, {4, 1}};
        for (const auto& [kind, side] : steps) {
            chooseKind(w, kind);
            if (QTest::currentTestFailed())
                return;
            const QByteArray where = "kind " + QByteArray::number(kind);
            QVERIFY2(page.rgProposed()->ItemIndex() == side, where.constData());
            QWidget* panel = page.propertyPages()->widget(kind);
            QVERIFY2(panel->isVisible(), where.constData());
            if (kind == 6 || kind == 8)
                continue; // one side only: no choice on their panels
            // The panel's record is of the chosen side, and says so.
            TQMVMemTableDirt* table = d.KindTable(kind);
            QVERIFY(table);
            QVERIFY2(table->Proposed() == (side == 1) && !table->ShowBoth(), where.constData());
            if (table->isEmpty())
                continue;
            QVERIFY2(table->fieldByName("Proposed").asBoolean() == (side == 1), where.constData());
            gv::DBRadioGroup* shown = nullptr;
            for (auto* g : panel->findChildren<gv::DBRadioGroup*>())
                if (g->accessibleName() == QLatin1String("Existing or Proposed"))
                    shown = g;
            QVERIFY2(shown && shown->isVisible(), where.constData());
            QVERIFY2(shown->itemIndex() == side, where.constData());
        }
    }
};

QTEST_MAIN(tst_EndToEnd_Switches)
#include "tst_EndToEnd_Switches.moc"
