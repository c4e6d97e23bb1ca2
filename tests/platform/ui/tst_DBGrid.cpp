/*
 * Drives a shown grid with keys, mouse events and navigator clicks, and checks that it and its
 * table stay in step. init() builds a new user-interface fake, table set and grid for every test
 * and cleanup() takes them down in reverse, so no edit carries over. Some tests act on widgets and
 * read the dataset, others move the cursor and read the grid. They share the numbering of the 25
 * points: row n holds Point_No 10 * (n + 1), so point 200 is row 19. Typed text passes through
 * cell editor, record buffer and posted table, and the edit tests check which of these it has
 * reached.
 */
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QtTest>

#include "DatasetFixture.h"
#include "support/EventCounter.h"

#include <memory>

using gv::DatasetState;
using Nav = gv::DBNavigator;

class TestDBGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<gv::FakeUserInterface> ui_;
    // Owned here and given to the grid as a plain pointer. One test frees it early, after which
    // the reset() in cleanup() does nothing.
    std::unique_ptr<PointTables> t_;
    std::unique_ptr<gv::DBGrid> grid_;

    // Looks the column up by field name on each call, because hiding a field shifts the columns
    // after it: Name is column 2 until Elevation is hidden, then 1. An index should not be kept
    // across such a change.
    QModelIndex cell(int row, const char* field)
    {
        return grid_->model()->index(row, grid_->dataModel()->columnOf(field));
    }

    // Opens the cell's editor, types the text and leaves the editor with Enter.
    QLineEdit* typeInto(const QModelIndex& index, const QString& text, bool commit = true)
    {
        // Making the cell current also moves the table's cursor to its row, so the edit that
        // follows belongs to that record.
        grid_->setCurrentIndex(index);
        grid_->edit(index);
        // The new editor takes the focus, which is how it is reached. A cell that opens no editor,
        // or one of another kind such as the lookup combo, gives null here, and callers turn that
        // into a failure with QVERIFY.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            return nullptr;
        // With everything selected the typed keys replace the old text instead of joining it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        if (commit) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the view commits Enter from a queued call
        }
        // After Enter the view has finished with the editor, so callers take the pointer only as a
        // sign that one was opened.
        return editor;
    }

    // Drags the right edge of a column's title by dx, as a user widens it.
    static void dragColumnEdge(gv::DBGrid& grid, int column, int dx)
    {
        QHeaderView* h = grid.horizontalHeader();
        // The last pixel of the section lies within the header's resize grip: a section at 100
        // with a width of 80 is pressed at 179.
        const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
        // Both moves are offsets from the edge where the drag began, so a dx of 40 goes to 20 and
        // then to 40, not to 60.
        QTest::mouseMove(h->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(h->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }

    // Pixel widths in the order of the model's columns; two lists compare only while the same
    // fields are visible. displayWidth() counts in characters instead.
    QList<int> widths() const
    {
        QList<int> w;
        for (int c = 0; c < grid_->model()->columnCount(); ++c)
            w << grid_->columnWidth(c);
        return w;
    }

    // Counts the header titles the style measures for the grid.
    struct MeasuringStyle : QProxyStyle {
        // Mutable because the style function that counts is const.
        mutable int titles = 0;
        // Passes every request on to the base style, so the sizes stay what they would be without
        // the counter.
        QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                               const QWidget* widget) const override
        {
            if (type == CT_HeaderSection)
                ++titles;
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
    };

private slots:
    void init()
    {
        // The fake is in place before the grid exists. setUserInterface() is given a plain
        // pointer, so ui_ stays the owner and has to outlive its use.
        ui_ = std::make_unique<gv::FakeUserInterface>();
        gv::setUserInterface(ui_.get());
        t_ = std::make_unique<PointTables>();
        t_->addPoints(25);
        grid_ = std::make_unique<gv::DBGrid>();
        // At this size the columns do not all fit, which the locked-columns test needs to get a
        // scroll offset above zero.
        grid_->resize(500, 300);
        grid_->setDataSet(&t_->points);
        grid_->show();
        // Focus, cell editors and visible rectangles need a window that is really on screen, so no
        // test starts before it is.
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        grid_->setFocus();
    }
    // The grid goes before the table it shows, and the global pointer is cleared before the fake
    // it points to is freed.
    void cleanup()
    {
        grid_.reset();
        t_.reset();
        gv::setUserInterface(nullptr);
        ui_.reset();
    }

    // Moves the cursor from the table first (point 200, row 19), then from the grid: Up leads to
    // row 18, point 190, and a click on row 17 to point 180.
    void gridAndCursorFollowEachOther()
    {
        QCOMPARE(grid_->currentIndex().row(), 0);
        QVERIFY(t_->points.locate("Point_No", {gv::Value(200)}));
        QCOMPARE(grid_->currentIndex().row(), 19);
        QVERIFY(grid_->selectionModel()->isRowSelected(19, QModelIndex()));
        // Being current is not enough; the grid must also have scrolled the row into view.
        QVERIFY(grid_->viewport()->rect().intersects(grid_->visualRect(grid_->currentIndex())));

        QTest::keyClick(grid_.get(), Qt::Key_Up);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 190);
        const QRect r = grid_->visualRect(cell(17, "Name"));
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 180);
    }

    // A hidden grid (a page not shown) leaves its selection alone while the
    // cursor walks the records, and shows the cursor's row once it is shown.
    void aHiddenGridFollowsTheCursorOnceShown()
    {
        grid_->hide();
        // Changes are counted because the final row alone would not show a grid that had followed
        // the walk and come back.
        int selections = 0;
        connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, grid_.get(), [&] { ++selections; });
        for (t_->points.first(); !t_->points.eof(); t_->points.next()) {
        }
        QVERIFY(t_->points.locate("Point_No", {gv::Value(200)}));
        QCOMPARE(selections, 0);
        // The grid is behind on purpose here: the cursor is on point 200 while row 0 is still
        // current.
        QCOMPARE(grid_->currentIndex().row(), 0);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        QCOMPARE(grid_->currentIndex().row(), 19);
        QVERIFY(grid_->selectionModel()->isRowSelected(19, QModelIndex()));
        QVERIFY(grid_->viewport()->rect().intersects(grid_->visualRect(grid_->currentIndex())));
        // and follows at once again while shown
        QVERIFY(t_->points.locate("Point_No", {gv::Value(30)}));
        QCOMPARE(grid_->currentIndex().row(), 2);
    }

    // A grid on a page not shown measures nothing while its table is reset
    // (a Calculate, an Open) and shows the widths it had once shown again:
    // the titles' own, one given, and one the user dragged.
    void aHiddenGridSizesItsColumnsOnceShown()
    {
        grid_->setDisplayWidth("Name", 14);
        const int elevation = grid_->dataModel()->columnOf("Elevation");
        const int before = grid_->columnWidth(elevation);
        dragColumnEdge(*grid_, elevation, 40);
        QVERIFY(grid_->columnWidth(elevation) > before + 20);
        t_->points.close(); // a reset puts the dragged width back in characters
        t_->points.open();
        // Taken after the close and open, not straight after the drag: turning pixels into
        // characters and back may round, and later resets have to arrive at these same widths.
        const QList<int> shown = widths();
        QVERIFY(shown[elevation] > before + 20);

        auto* style = new MeasuringStyle;
        // setStyle() does not take ownership, so the grid is made the parent and the style is
        // freed with it.
        style->setParent(grid_.get());
        grid_->setStyle(style);
        // A style set on a widget is not handed down to its children, so the header needs it set
        // as well.
        grid_->horizontalHeader()->setStyle(style);
        grid_->hide();
        // Cleared only now, since setting the styles may itself have measured titles.
        style->titles = 0;
        for (int i = 0; i < 3; ++i) {
            t_->points.close();
            t_->points.open();
        }
        QCOMPARE(style->titles, 0);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        QCOMPARE(widths(), shown);
    }

    // Who reads a hidden grid's widths (the settings, a dialog saving them)
    // reads what the grid shows.
    void aHiddenGridsWidthsReadAsShown()
    {
        grid_->setDisplayWidth("Name", 14);
        dragColumnEdge(*grid_, grid_->dataModel()->columnOf("Elevation"), 30);
        t_->points.close();
        t_->points.open();
        const QList<int> shown = widths();
        const int name = grid_->displayWidth("Name");
        const int elevation = grid_->displayWidth("Elevation");
        const int point = grid_->displayWidth("Point_No");
        QCOMPARE(name, 14);

        grid_->hide();
        // This reset leaves the hidden grid with column sizing still to do, so the reads below
        // must account for it and not return leftover widths.
        t_->points.close();
        t_->points.open();
        QCOMPARE(grid_->displayWidth("Name"), name);
        QCOMPARE(grid_->displayWidth("Elevation"), elevation);
        QCOMPARE(grid_->displayWidth("Point_No"), point);
        QCOMPARE(widths(), shown);
        // and a width set while hidden is the one shown
        t_->points.close();
        t_->points.open();
        // Set while the sizing is still put off; showing the grid must not replace it with the
        // title's width.
        grid_->setColumnWidth(0, shown[0] + 33);
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        QCOMPARE(grid_->columnWidth(0), shown[0] + 33);
    }

    // Enter moves the text only into the record buffer: the state is Edit while the table still
    // holds 102.5 for point 30. Leaving the row with Down posts it, and only then does the table
    // hold 12.5.
    void aCellEditIsPostedWhenTheRowIsLeft()
    {
        QVERIFY(typeInto(cell(2, "Elevation"), QStringLiteral("12.5")));
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QCOMPARE(t_->elevationOf(30), 102.5);
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(t_->elevationOf(30), 12.5);
        QCOMPARE(grid_->currentIndex().row(), 3);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 40);
    }

    // The exception from beforePost must end at the user interface, reported exactly once, and
    // must not pass through the key event. The record stays in Edit with the typed X, and the
    // grid's current row stays at 2 although Down was pressed.
    void aRefusedPostKeepsTheGridOnTheRow()
    {
        t_->points.beforePost = [](gv::Dataset&) { throw gv::DatasetError("Not now"); };
        QVERIFY(typeInto(cell(2, "Name"), QStringLiteral("X")));
        QTest::keyClick(grid_.get(), Qt::Key_Down);
        // Lets anything the refused move has queued take effect before the row is checked.
        QCoreApplication::processEvents();
        QCOMPARE(ui_->exceptions, std::vector<std::string>{"Not now"});
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QCOMPARE(grid_->currentIndex().row(), 2);
        QCOMPARE(grid_->model()->data(cell(2, "Name")).toString(), QStringLiteral("X"));
    }

    // The cell editor has already closed with Enter, so this Escape reaches the grid itself and
    // drops the whole record's changes, bringing back P2.
    void escapeCancelsTheRecordsEdit()
    {
        QVERIFY(typeInto(cell(1, "Name"), QStringLiteral("Changed")));
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QTest::keyClick(grid_.get(), Qt::Key_Escape);
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(grid_->model()->data(cell(1, "Name")).toString(), QStringLiteral("P2"));
    }

    // The text is refused when the editor commits, before the record is touched: one message, no
    // edit begun, and the cell still shows 101.50.
    void aNonNumberInANumberCellKeepsTheOldValue()
    {
        QVERIFY(typeInto(cell(1, "Elevation"), QStringLiteral("abc")));
        QCOMPARE(ui_->exceptions.size(), std::size_t(1));
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(grid_->model()->data(cell(1, "Elevation")).toString(), QStringLiteral("101.50"));
    }

    // Picking a text writes the key behind it: the cell shows Sand, but the field that changes is
    // Material_id, to 1.
    void lookupCellsOfferTheLookupTablesValues()
    {
        const QModelIndex material = cell(0, "Material");
        grid_->setCurrentIndex(material);
        grid_->edit(material);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(combo);
        QVERIFY(!combo->isEditable()); // nobody adds values
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Clay"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Sand")));
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(t_->points.fieldByName("Material_id").asInteger(), 1);

        // With an owner that adds values, typing is allowed, in any case.
        grid_->dataModel()->onNotInList = [this](const std::string& text, gv::Field&) {
            t_->addMaterial(3, text);
            return true;
        };
        grid_->edit(material);
        combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(combo && combo->isEditable());
        // Differs from Clay only in case, so it has to match the existing entry and give id 2. The
        // record count of 2 below shows that the handler was not called to add a third.
        combo->setEditText(QStringLiteral("clay"));
        QTest::keyClick(combo, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(t_->points.fieldByName("Material_id").asInteger(), 2);
        QCOMPARE(t_->material.recordCount(), std::size_t(2));
    }

    // The text is still in the open editor when Post is clicked. If the navigator posted without
    // having the editor commit first, the 77 would be missing from the table.
    void navigatorPostWritesTheOpenCellEditorFirst()
    {
        Nav nav;
        nav.setDataSet(&t_->points);
        QVERIFY(typeInto(cell(4, "Elevation"), QStringLiteral("77"), false));
        QCOMPARE(t_->points.state(), DatasetState::Browse); // nothing written yet
        nav.click(Nav::Edit);
        nav.click(Nav::Post);
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(t_->elevationOf(50), 77.0);
    }

    // Walks one table through its start, its end, an insert, a cancel and a close, checking the
    // buttons after each. This navigator is never shown, yet it must answer with the current
    // state.
    void navigatorButtonsFollowTheState()
    {
        Nav nav;
        nav.setDataSet(&t_->points);
        const auto on = [&](Nav::Button b) { return nav.button(b)->isEnabled(); };
        t_->points.first();
        QVERIFY(!on(Nav::First) && !on(Nav::Prior) && on(Nav::Next) && on(Nav::Last));
        QVERIFY(on(Nav::Insert) && on(Nav::Delete) && on(Nav::Edit) && !on(Nav::Post) && !on(Nav::Cancel));
        nav.click(Nav::Last);
        QVERIFY(on(Nav::First) && !on(Nav::Next) && !on(Nav::Last));
        nav.click(Nav::Insert);
        QCOMPARE(t_->points.state(), DatasetState::Insert);
        QVERIFY(!on(Nav::Edit) && on(Nav::Post) && on(Nav::Cancel));
        QCOMPARE(grid_->currentIndex().row(), 25); // the grid shows the new row
        nav.click(Nav::Cancel);
        QVERIFY(on(Nav::Edit) && !on(Nav::Post));
        QCOMPARE(grid_->dataModel()->rowCount(), 25);
        QVERIFY(!nav.isButtonVisible(Nav::NextPage));
        // The set given replaces the old one, it does not add to it: NextPage appears and Post
        // goes.
        nav.setVisibleButtons({Nav::First, Nav::PriorPage, Nav::NextPage});
        QVERIFY(nav.isButtonVisible(Nav::NextPage) && !nav.isButtonVisible(Nav::Post));

        t_->points.close();
        for (int b = 0; b < Nav::ButtonCount; ++b)
            QVERIFY(!on(static_cast<Nav::Button>(b)));
    }

    // A navigator on a hidden page of a window on screen is not turned on
    // and off as a walk passes the ends of its table (a screen reader would
    // hear of each button each time); it shows the table's state once its
    // page shows.
    void aNavigatorOnAHiddenPageIsSetWhenItShows()
    {
        QWidget window;
        auto* pages = new QStackedWidget(&window);
        auto* front = new QWidget;
        auto* back = new QWidget;
        auto* nav = new Nav(back);
        pages->addWidget(front);
        pages->addWidget(back);
        nav->setDataSet(&t_->points);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Watching starts once the window is up, so changes made during setup are not counted. The
        // stack shows the page added first, which leaves the navigator's page hidden.
        EventCounter told;
        for (int b = 0; b < Nav::ButtonCount; ++b)
            told.watch(nav->button(static_cast<Nav::Button>(b)));
        // Each pass touches both ends of the table, where First, Prior, Next and Last would
        // otherwise change.
        for (int pass = 0; pass < 3; ++pass)
            for (t_->points.first(); !t_->points.eof(); t_->points.next()) {
            }
        t_->points.first();
        QCOMPARE(told.of(QEvent::EnabledChange), 0);

        pages->setCurrentWidget(back);
        const auto on = [&](Nav::Button b) { return nav->button(b)->isEnabled(); };
        QVERIFY(!on(Nav::First) && !on(Nav::Prior) && on(Nav::Next) && on(Nav::Last));
        t_->points.last();
        QVERIFY(on(Nav::First) && !on(Nav::Next) && !on(Nav::Last));
    }

    // A page is ten records: from 10 to 110, then 210, then past the end, where the cursor stops
    // on the last record, 250. One page back from there is 150, row 14.
    void navigatorPagesAndDeletes()
    {
        Nav nav;
        nav.setDataSet(&t_->points);
        t_->points.first();
        nav.click(Nav::NextPage);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 110);
        nav.click(Nav::NextPage);
        nav.click(Nav::NextPage);
        QVERIFY(t_->points.eof());
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 250);
        nav.click(Nav::PriorPage);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 150);

        // The answer is set before the click because the question is put and answered within
        // click().
        ui_->answer(gv::MsgButton::Cancel);
        nav.click(Nav::Delete);
        QCOMPARE(t_->points.recordCount(), std::size_t(25));
        QCOMPARE(ui_->boxes.back().text, std::string("Delete record?"));
        ui_->answer(gv::MsgButton::Ok);
        nav.click(Nav::Delete);
        QCOMPARE(t_->points.recordCount(), std::size_t(24));
        QCOMPARE(grid_->dataModel()->rowCount(), 24);
        // The record after the deleted one takes over its row, so row 14 now holds point 160.
        QCOMPARE(grid_->currentIndex().row(), 14);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 160);
    }

    void footerSitsBelowTheRowsAndIsAskedForOnChanges()
    {
        QSignalSpy ask(grid_.get(), &gv::DBGrid::updateFooter);
        grid_->setFooterVisible(true);
        // The request comes later from the event loop, which is what lets several changes share
        // one, so the test has to wait for it.
        QVERIFY(ask.wait(1000));
        grid_->setFooterText("elevation", QStringLiteral("123.00"));
        QCOMPARE(grid_->footerText("Elevation"), QStringLiteral("123.00"));
        QVERIFY(grid_->footer()->isVisible());
        // QRect::bottom() is the last pixel inside the rectangle, so the footer touches the rows
        // with neither gap nor overlap.
        QCOMPARE(grid_->footer()->geometry().top(), grid_->viewport()->geometry().bottom() + 1);
        if (grid_->horizontalScrollBar()->isVisible())
            QVERIFY(grid_->footer()->geometry().bottom() < grid_->horizontalScrollBar()->parentWidget()->y());
        // The footer hides no row: the last one scrolls fully into view.
        for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
            // The two modes work out the scroll range differently, in rows and in pixels, and both
            // must leave room for the footer.
            grid_->setVerticalScrollMode(mode);
            grid_->scrollToBottom();
            const QRect last = grid_->visualRect(grid_->model()->index(24, 0));
            QVERIFY(last.bottom() < grid_->viewport()->height());
            QVERIFY(last.bottom() >= grid_->viewport()->height() - 2);
        }

        ask.clear();
        t_->addPoint(300, 1);
        QVERIFY(ask.wait(1000));
        QCOMPARE(ask.count(), 1); // one request for the whole append

        const int withFooter = grid_->viewport()->height();
        grid_->setFooterVisible(false);
        QVERIFY(!grid_->footer()->isVisible());
        // A hidden footer gives its whole height back to the rows.
        QCOMPARE(grid_->viewport()->height(), withFooter + grid_->footer()->height());
    }

    void lockedColumnsStayWhileTheOthersScroll()
    {
        grid_->setLockedColumns(2);
        QCoreApplication::processEvents();
        QTableView* locked = nullptr;
        // The locked columns are drawn by a second table view inside the grid, found here as a
        // visible child that is not the grid itself.
        for (QTableView* v : grid_->findChildren<QTableView*>())
            if (v != grid_.get() && v->isVisible())
                locked = v;
        QVERIFY(locked);
        QVERIFY(!locked->isColumnHidden(0) && !locked->isColumnHidden(1) && locked->isColumnHidden(2));
        const QRect before = locked->geometry();
        QCOMPARE(before.width(), grid_->columnWidth(0) + grid_->columnWidth(1));

        const QModelIndex far = cell(0, "Color");
        grid_->scrollTo(far);
        QVERIFY(grid_->horizontalScrollBar()->value() > 0);
        QCOMPARE(locked->geometry(), before);
        const QModelIndex near = cell(0, "Name"); // the first scrolling column
        grid_->scrollTo(near);
        // The strip under the locked view counts as covered, so scrolling to a column must bring
        // it fully to the right of that strip.
        QVERIFY(grid_->visualRect(near).left() >= before.width());

        // Locked columns are resized in the locked header.
        locked->horizontalHeader()->resizeSection(0, 120);
        QCOMPARE(grid_->columnWidth(0), 120);
        // The locked view grows with its column, otherwise it would cut off its second one.
        QCOMPARE(locked->width(), 120 + grid_->columnWidth(1));

        // Rows scroll together.
        grid_->verticalScrollBar()->setValue(5);
        QCOMPARE(locked->verticalScrollBar()->value(), 5);
    }

    // The delegate belongs to the field, not to the column number. Hiding Elevation moves Name
    // from 2 to 1, and the delegate has to move with it and leave column 2.
    void fieldDelegatesFollowTheirField()
    {
        QStyledItemDelegate mine;
        grid_->setFieldDelegate("Name", &mine);
        QCOMPARE(grid_->itemDelegateForColumn(2), &mine);
        t_->points.fieldByName("Elevation").setVisible(false);
        QCOMPARE(grid_->itemDelegateForColumn(1), &mine);
        QVERIFY(grid_->itemDelegateForColumn(2) != &mine);
        // The delegate is a local that ends with this test while the grid lives on until
        // cleanup(), so it is taken off here.
        grid_->setFieldDelegate("Name", nullptr);
        QCOMPARE(grid_->itemDelegateForColumn(1), static_cast<QAbstractItemDelegate*>(nullptr));
    }

    // The grid must let go of the table when that is destroyed, and then still paint.
    void theGridOutlivesItsTable()
    {
        t_.reset();
        QCOMPARE(grid_->dataSet(), static_cast<gv::Dataset*>(nullptr));
        grid_->viewport()->repaint();
    }
};

// The test class is declared in a .cpp file, so the moc code for it has to be included at the end
// here.
QTEST_MAIN(TestDBGrid)
#include "tst_DBGrid.moc"
