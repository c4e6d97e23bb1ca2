/*
 * Drives data-aware editors bound to one points table and checks both directions: the current
 * record shows in the editors, and user input reaches the fields. Input first changes the record
 * being edited; it reaches the table only when the record is posted. Tests therefore read a field
 * for the pending value and use a lookup for the stored one. Messages meant for the user are
 * collected by a fake interface, so a test can count them.
 */
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"

#include "platform/core/Fakes.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QAccessible>
#include <QtTest>

#include "DatasetFixture.h"

#include <memory>

using gv::DatasetState;

// Qt Test calls init before and cleanup after each test function, so every test starts on point 10
// of a fresh five-point table, in Browse state, with no messages collected.
class TestDBControls : public QObject {
    Q_OBJECT

    std::unique_ptr<gv::FakeUserInterface> ui_;
    std::unique_ptr<PointTables> t_;
    std::unique_ptr<QWidget> host_;
    // The editors belong to host_ through Qt's parent chain. These plain pointers are valid only
    // from init to cleanup.
    gv::DBEdit* elevation_ = nullptr;
    gv::DBEdit* name_ = nullptr;
    gv::DBSpinEdit* number_ = nullptr;
    gv::DBCheckBox* proposed_ = nullptr;
    gv::DBRadioGroup* materialChoice_ = nullptr;
    gv::DBMemo* notes_ = nullptr;
    gv::DBColorCombo* color_ = nullptr;
    gv::DBImageCombo* materialPicture_ = nullptr;
    gv::DBLookupCombo* material_ = nullptr;

    // Reads the current record, including values written to it but not yet posted.
    gv::Field& f(const char* name) { return t_->points.fieldByName(name); }

    // Adding the widget to the layout makes host_ its parent, and so its owner. The host must have
    // its layout before the first call.
    template <class W>
    W* bind(W* w, const char* field)
    {
        w->setDataSet(&t_->points);
        w->setDataField(field);
        host_->layout()->addWidget(w);
        return w;
    }

    // Focus can arrive late, so this polls until the widget has it. It needs an active window,
    // which init waits for.
    void focus(QWidget* w)
    {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
    }

private slots:
    void init()
    {
        ui_ = std::make_unique<gv::FakeUserInterface>();
        gv::setUserInterface(ui_.get());
        t_ = std::make_unique<PointTables>();
        t_->addPoints(5);
        t_->points.first();
        host_ = std::make_unique<QWidget>();
        new QVBoxLayout(host_.get());
        auto* other = new QLineEdit; // holds the focus until a test moves it
        host_->layout()->addWidget(other);
        elevation_ = bind(new gv::DBEdit, "Elevation");
        name_ = bind(new gv::DBEdit, "Name");
        number_ = bind(new gv::DBSpinEdit, "Point_No");
        proposed_ = bind(new gv::DBCheckBox(QStringLiteral("Proposed")), "Proposed");
        materialChoice_ = bind(new gv::DBRadioGroup, "Material_id");
        materialChoice_->setItems({QStringLiteral("Sand"), QStringLiteral("Clay")});
        // Items and values pair up by position: index 0 shows Sand and stores 1, index 1 shows
        // Clay and stores 2.
        materialChoice_->setValues({QStringLiteral("1"), QStringLiteral("2")});
        notes_ = bind(new gv::DBMemo, "Notes");
        color_ = bind(new gv::DBColorCombo, "Color");
        materialPicture_ = bind(new gv::DBImageCombo, "Material_id");
        materialPicture_->addItem(QIcon(), QStringLiteral("Sand"), 1);
        materialPicture_->addItem(QIcon(), QStringLiteral("Clay"), 2);
        material_ = bind(new gv::DBLookupCombo, "Material");
        host_->show();
        QVERIFY(QTest::qWaitForWindowActive(host_.get()));
        // With the focus elsewhere, the elevation starts out showing its formatted text, 100.50,
        // rather than the plain 100.5 it shows while focused.
        focus(other);
    }
    // The editors go first, while the table they are bound to still exists. The fake interface is
    // uninstalled before it is destroyed, so no pointer to it is left behind.
    void cleanup()
    {
        host_.reset();
        t_.reset();
        gv::setUserInterface(nullptr);
        ui_.reset();
    }

    void editorsFollowTheCurrentRecord()
    {
        // Three editors show the same material in different ways. Radio items count from 0 and
        // material numbers from 1, hence material - 1: Clay, number 2, is item 1.
        const auto check = [&](const QString& elev, const QString& name, int no, bool prop, int material,
                               const QString& materialName) {
            QCOMPARE(elevation_->text(), elev);
            QCOMPARE(name_->text(), name);
            QCOMPARE(number_->value(), double(no));
            QCOMPARE(proposed_->isChecked(), prop);
            QCOMPARE(materialChoice_->itemIndex(), material - 1);
            QCOMPARE(materialPicture_->currentText(), materialName);
            QCOMPARE(material_->currentText(), materialName);
        };
        check(QStringLiteral("100.50"), QStringLiteral("P1"), 10, false, 2, QStringLiteral("Clay"));
        t_->points.next();
        check(QStringLiteral("101.50"), QStringLiteral("P2"), 20, true, 1, QStringLiteral("Sand"));
        // A jump by locate must refresh the editors just as a single step with next does.
        QVERIFY(t_->points.locate("Point_No", {gv::Value(50)}));
        check(QStringLiteral("104.50"), QStringLiteral("P5"), 50, false, 2, QStringLiteral("Clay"));
        QCOMPARE(color_->currentIndex(), -1); // null colour

        // A value no item stands for checks nothing.
        t_->points.edit();
        f("Material_id").setAsInteger(7);
        QCOMPARE(materialChoice_->itemIndex(), -1);
        QCOMPARE(materialPicture_->currentIndex(), -1);
    }

    // Fields on a hidden page of a window on screen are not rewritten at
    // every record a walk passes (a screen reader would hear each new text
    // and check); they show the current record when the page shows.
    void editorsOnAHiddenPageShowTheRecordWhenShown()
    {
        QWidget window;
        auto* pages = new QStackedWidget(&window);
        auto* page = new QWidget;
        auto* name = new gv::DBEdit(page);
        auto* proposed = new gv::DBCheckBox(QStringLiteral("Proposed"), page);
        name->setGeometry(0, 0, 100, 24);
        proposed->setGeometry(0, 30, 100, 24);
        for (gv::DBFieldControl* c : std::initializer_list<gv::DBFieldControl*>{name, proposed})
            c->setDataSet(&t_->points);
        name->setDataField("Name");
        proposed->setDataField("Proposed");
        // The first widget added becomes the current page, so the page with the editors, added
        // second, stays hidden.
        pages->addWidget(new QWidget);
        pages->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spies start after binding and showing, so they count only changes caused by the walk
        // below.
        QSignalSpy texts(name, &QLineEdit::textChanged);
        QSignalSpy checks(proposed, &QCheckBox::toggled);
        // The empty body is intended: only the passing of all five records matters. The walk ends
        // at eof, and locate then settles on point 20, a record with both a name and a check to
        // show.
        for (t_->points.first(); !t_->points.eof(); t_->points.next()) {
        }
        QVERIFY(t_->points.locate("Point_No", {gv::Value(20)}));
        QCOMPARE(texts.count(), 0);
        QCOMPARE(checks.count(), 0);

        pages->setCurrentWidget(page);
        QCOMPARE(name->text(), QStringLiteral("P2"));
        QVERIFY(proposed->isChecked());
        // Once its page is visible, an editor follows each move directly again.
        t_->points.next();
        QCOMPARE(name->text(), QStringLiteral("P3"));
    }

    void aLineEditShowsTheFormatAndEditsThePlainValue()
    {
        QCOMPARE(elevation_->text(), QStringLiteral("100.50"));
        // Gaining the focus swaps the display text 100.50 for the plain value 100.5, so the user
        // does not edit the format.
        focus(elevation_);
        QCOMPARE(elevation_->text(), QStringLiteral("100.5"));
        elevation_->selectAll();
        QTest::keyClicks(elevation_, QStringLiteral("12.25"));
        // Typing puts the record into editing; the value is written when finished.
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        // Typing alone leaves the field at 100.5; Return then writes 12.25 to it, still without
        // posting.
        QCOMPARE(f("Elevation").asFloat(), 100.5);
        QTest::keyClick(elevation_, Qt::Key_Return);
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QCOMPARE(f("Elevation").asFloat(), 12.25);
        QCOMPARE(t_->elevationOf(10), 100.5); // the form posts, not the editor
        focus(name_);
        QCOMPARE(elevation_->text(), QStringLiteral("12.25"));

        // Esc puts the stored value back before it is written.
        QTest::keyClicks(name_, QStringLiteral("zz"));
        QTest::keyClick(name_, Qt::Key_Escape);
        QCOMPARE(name_->text(), QStringLiteral("P1"));
        QVERIFY(!name_->isModified());
    }

    // Another field of the record changing, or the record going into
    // editing, leaves an edit the user is in as it is: its text, where its
    // cursor stands and what is selected.
    void anEditKeepsItsCursorWhileTheRecordChangesElsewhere()
    {
        focus(name_);
        name_->setCursorPosition(1);
        // Selects the first three characters of 100.50 while the name keeps the focus, so both a
        // focused and an unfocused editor are checked.
        elevation_->setSelection(0, 3);
        t_->points.edit();
        // Changes the index field itself. 11 still sorts before 20, and the record stays current
        // through the post.
        f("Point_No").setAsInteger(11);
        QCOMPARE(name_->text(), QStringLiteral("P1"));
        QCOMPARE(name_->cursorPosition(), 1);
        QCOMPARE(elevation_->selectedText(), QStringLiteral("100"));
        t_->points.post();
        QCOMPARE(name_->cursorPosition(), 1);
        QCOMPARE(elevation_->selectedText(), QStringLiteral("100"));
    }

    void aNonNumberKeepsTheOldValueAndTellsTheUser()
    {
        focus(elevation_);
        elevation_->selectAll();
        QTest::keyClicks(elevation_, QStringLiteral("abc"));
        QTest::keyClick(elevation_, Qt::Key_Return);
        QCOMPARE(ui_->exceptions, std::vector<std::string>{"'abc' is not a valid number for Elevation."});
        // The rejected text gives way to the plain 100.5 and not 100.50, because the editor still
        // has the focus.
        QCOMPARE(elevation_->text(), QStringLiteral("100.5"));
        QCOMPARE(f("Elevation").asFloat(), 100.5);
        QCOMPARE(t_->points.state(), DatasetState::Edit); // the record unchanged, for Cancel
        // Leaving the editor does not report it a second time.
        focus(name_);
        QCOMPARE(ui_->exceptions.size(), std::size_t(1));
    }

    void choicesAreWrittenAtOnce()
    {
        // Each choice here reaches its field without Return or a change of focus, unlike typed
        // text. The number goes from 10 to 11.
        number_->stepUp();
        QCOMPARE(f("Point_No").asInteger(), 11);
        proposed_->click();
        QVERIFY(f("Proposed").asBoolean());
        materialChoice_->findChildren<QRadioButton*>().at(0)->click();
        QCOMPARE(f("Material_id").asInteger(), 1);
        QCOMPARE(materialPicture_->currentText(), QStringLiteral("Sand")); // the others follow
        materialPicture_->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the
        // test emits it to stand for one.
        emit materialPicture_->activated(1);
        QCOMPARE(f("Material_id").asInteger(), 2);
        QCOMPARE(materialChoice_->itemIndex(), 1);
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        t_->points.post();
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 11);
    }

    void choosingTheStoredValueStartsNoEdit()
    {
        // Point 10 already has material 2, which is item 1. Choosing it again must leave the
        // record in Browse, or the user would be left with an edit that changes nothing.
        materialChoice_->setItemIndex(1); // Clay is stored already
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        emit material_->activated(material_->findText(QStringLiteral("Clay")));
        QCOMPARE(t_->points.state(), DatasetState::Browse);
    }

    void aMemoStoresLineBreaksAsCrLf()
    {
        focus(notes_);
        QTest::keyClicks(notes_, QStringLiteral("first"));
        QTest::keyClick(notes_, Qt::Key_Return);
        QTest::keyClicks(notes_, QStringLiteral("second"));
        // Return only adds a line to a memo, so it is leaving the memo that writes the text.
        focus(name_);
        QCOMPARE(f("Notes").asString(), std::string("first\r\nsecond"));
        t_->points.post();
        // Moving away and back makes the memo load its text from the posted record. Point 20 has
        // no notes, so nothing of the old text may remain in between.
        t_->points.next();
        QVERIFY(notes_->toPlainText().isEmpty());
        t_->points.prior();
        QCOMPARE(notes_->toPlainText(), QStringLiteral("first\nsecond"));
    }

    void colorsAreTColorsAndOtherColorsJoinTheList()
    {
        color_->setCurrentIndex(color_->findText(QStringLiteral("Red")));
        emit color_->activated(color_->currentIndex());
        // A TColor holds red in its lowest byte, so pure red is 0x0000FF. By the same order
        // 0x123456 is red 56, green 34, blue 12, which the list names #563412.
        QCOMPARE(f("Color").asInteger(), 0x0000FF);
        QCOMPARE(color_->color(), std::optional<TColor>(0x0000FF));

        color_->setColorChooser([](TColor) { return std::optional<TColor>(0x123456); });
        const int custom = color_->findText(QStringLiteral("Custom..."));
        color_->setCurrentIndex(custom);
        emit color_->activated(custom);
        QCOMPARE(f("Color").asInteger(), 0x123456);
        QCOMPARE(color_->currentText(), QStringLiteral("#563412"));
        // Samples the middle of the 16 by 12 icon, away from any border, to see that the swatch
        // has the chosen colour.
        QCOMPARE(gv::fromQColor(color_->itemIcon(color_->currentIndex()).pixmap(16, 12).toImage().pixelColor(8, 6)),
                 TColor(0x123456));

        color_->setColorChooser([](TColor) { return std::optional<TColor>(); }); // cancelled
        // The index is looked up again because the list has gained an entry since. An empty result
        // from the chooser must bring back the previous colour in both field and text.
        color_->setCurrentIndex(color_->findText(QStringLiteral("Custom...")));
        emit color_->activated(color_->currentIndex());
        QCOMPARE(f("Color").asInteger(), 0x123456);
        QCOMPARE(color_->currentText(), QStringLiteral("#563412"));
    }

    void aLookupTakesTheListsSpellingAndCanAddNewValues()
    {
        QCOMPARE(material_->count(), 2);
        focus(material_);
        material_->lineEdit()->selectAll();
        // The lower-case text matches the entry Sand. The field gets that material's number, 1,
        // and the editor takes over the list's spelling.
        QTest::keyClicks(material_->lineEdit(), QStringLiteral("sand"));
        QTest::keyClick(material_->lineEdit(), Qt::Key_Return);
        QCOMPARE(f("Material_id").asInteger(), 1);
        QCOMPARE(material_->currentText(), QStringLiteral("Sand"));

        // With no onNotInList handler an unknown name is reported once, and the editor returns to
        // the stored material.
        material_->setEditText(QStringLiteral("Granite"));
        QTest::keyClick(material_->lineEdit(), Qt::Key_Return);
        QCOMPARE(ui_->exceptions.size(), std::size_t(1)); // no one adds it
        QCOMPARE(material_->currentText(), QStringLiteral("Sand"));

        // Returning true says the value is now in the list. The combo then finds the new row and
        // stores its number, 3, and the message count stays at the one from before.
        material_->onNotInList = [this](const std::string& text, gv::Field&) {
            t_->addMaterial(3, text);
            return true;
        };
        material_->setEditText(QStringLiteral("Granite"));
        QTest::keyClick(material_->lineEdit(), Qt::Key_Return);
        QCOMPARE(f("Material_id").asInteger(), 3);
        QCOMPARE(material_->count(), 3);
        QCOMPARE(ui_->exceptions.size(), std::size_t(1));
    }

    void typedTextIsWrittenBeforeANavigatorPosts()
    {
        gv::DBNavigator nav;
        nav.setDataSet(&t_->points);
        focus(name_);
        name_->selectAll();
        QTest::keyClicks(name_, QStringLiteral("Typed"));
        // The call moves no focus, so the editor gets no focus-out to write its text. The
        // navigator has to have it written first, then post point 10 and move to 20.
        nav.click(gv::DBNavigator::Next); // the name still has the focus
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 20);
        QCOMPARE(t_->points.lookup("Point_No", {gv::Value(10)}, "Name"), gv::Value("Typed"));
        QCOMPARE(name_->text(), QStringLiteral("P2"));
    }

    // A screen reader's toggle writes the choice as a click does.
    void choicesToggledByAScreenReaderAreWritten()
    {
        // Goes through the accessibility interface, as assistive software does, with no mouse or
        // key event involved.
        const auto toggle = [](QWidget* w) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggle(proposed_);
        QVERIFY(f("Proposed").asBoolean());
        QVERIFY(QAccessible::queryAccessibleInterface(proposed_)->state().checked);
        toggle(materialChoice_->findChildren<QRadioButton*>().at(1));
        QCOMPARE(f("Material_id").asInteger(), 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(materialChoice_->findChildren<QRadioButton*>().at(1))->role(),
                 QAccessible::RadioButton);
        QCOMPARE(t_->points.state(), DatasetState::Edit);
    }

    void editorsAreReadOnlyWhereNothingCanBeWritten()
    {
        QVERIFY(!elevation_->isReadOnly());
        // Making the field read-only reaches the bound editor at once, with no move or refresh.
        // setDataReadOnly below blocks just the one control: the click neither checks the box nor
        // starts an edit.
        f("Elevation").setReadOnly(true);
        QVERIFY(elevation_->isReadOnly());
        proposed_->setDataReadOnly(true);
        proposed_->click();
        QVERIFY(!proposed_->isChecked());
        QCOMPARE(t_->points.state(), DatasetState::Browse);

        // An open table without records and a closed table both leave nothing to write to, so the
        // editors become read-only and show no value.
        t_->points.emptyTable();
        QVERIFY(name_->isReadOnly());
        QVERIFY(name_->text().isEmpty());
        t_->points.close();
        QVERIFY(name_->isReadOnly());
        QCOMPARE(materialChoice_->itemIndex(), -1);
    }

    void editorsOutliveTheirTable()
    {
        // Destroys the table while its editors live on, the reverse of the order in cleanup. The
        // editors must drop their pointer to it, and later typing, Return and clicks must pass
        // without a message.
        t_.reset();
        QCOMPARE(name_->dataSet(), static_cast<gv::Dataset*>(nullptr));
        focus(name_);
        QTest::keyClicks(name_, QStringLiteral("x"));
        QTest::keyClick(name_, Qt::Key_Return);
        proposed_->click();
        QVERIFY(ui_->exceptions.empty());
    }
};

QTEST_MAIN(TestDBControls)
#include "tst_DBControls.moc"
