/*
 * Checks the item model that presents a dataset to Qt views: what its cells and headers answer,
 * how edits reach the record, and which signals it sends. init() makes five points for every test
 * (Point_No 10 to 50, Elevation 100.5 to 104.5) and attaches Qt's model tester, so a wrong signal
 * fails any test that uses this model. Tests change either the dataset or the model, then compare
 * the other side and count signals. The counts matter as much as the values: a single insert,
 * removal or move lets a view keep its place, while a reset makes it start over.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "DatasetFixture.h"

#include <memory>

using gv::DatasetState;

namespace {

// Counts the cells a view asks for.
class CountingModel : public gv::DataSetModel {
public:
    using gv::DataSetModel::DataSetModel;
    // Counts calls, not cells: a view asks for several roles of each cell it paints. Mutable
    // because data() is const.
    mutable int calls = 0;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        ++calls;
        return gv::DataSetModel::data(index, role);
    }
};

// Tells a precise row change from a full reset. The spies count from their construction, so a test
// creates this after its own setup. The row signals carry the parent, first and last row, in that
// order.
struct Spies {
    explicit Spies(QAbstractItemModel& m)
        : reset(&m, &QAbstractItemModel::modelReset), inserted(&m, &QAbstractItemModel::rowsInserted),
          removed(&m, &QAbstractItemModel::rowsRemoved), moved(&m, &QAbstractItemModel::rowsMoved)
    {
    }
    QSignalSpy reset, inserted, removed, moved;
};

} // namespace

class TestDataSetModel : public QObject {
    Q_OBJECT

    std::unique_ptr<gv::FakeUserInterface> uiHolder_;
    // The model holds no ownership of the table. It may be freed before the model, as one test
    // does on purpose.
    std::unique_ptr<PointTables> t_;
    std::unique_ptr<gv::DataSetModel> model_;

    gv::DataSetModel& model() { return *model_; }
    // The column is looked up anew each time because it depends on which fields are visible. A
    // hidden field has column -1, which gives an invalid index.
    QModelIndex cell(int row, const char* field) { return model_->index(row, model_->columnOf(field)); }

private slots:
    void init()
    {
        uiHolder_ = std::make_unique<gv::FakeUserInterface>();
        gv::setUserInterface(uiHolder_.get());
        t_ = std::make_unique<PointTables>();
        t_->addPoints(5);
        // The tester created next is a child of the model and is freed together with it.
        model_ = std::make_unique<gv::DataSetModel>(&t_->points);
        // Checks every signal against the model's answers.
        new QAbstractItemModelTester(model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model_.get());
    }
    // Takes things down in the reverse order of init(), so the global pointer is cleared before
    // the fake goes.
    void cleanup()
    {
        model_.reset();
        t_.reset();
        gv::setUserInterface(nullptr);
        uiHolder_.reset();
    }

    // A hidden field has no column at all, so the columns after it close up. Field names are
    // matched without regard to case, as the lower-case material shows.
    void columnsAreTheVisibleFieldsWithTwoLineTitles()
    {
        QCOMPARE(model().rowCount(), 5);
        QCOMPARE(model().columnCount(), 7); // Material_id is hidden
        QCOMPARE(model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Point\nNo"));
        QCOMPARE(model().field(1)->fieldName(), std::string("Elevation"));
        QCOMPARE(model().columnOf("Material_id"), -1);
        QCOMPARE(model().columnOf("material"), 4);
    }

    // Display gives the formatted text, 101.50, while the edit role keeps the number, 101.5. Point
    // 20 is row 1 here: its lookup reads Sand and its calculated Twice is 2 * 101.5 = 203.
    void cellsShowFormattedTextsAndTypedValues()
    {
        const QModelIndex elev = cell(1, "Elevation");
        QCOMPARE(model().data(elev).toString(), QStringLiteral("101.50"));
        QCOMPARE(model().data(elev, Qt::EditRole).toDouble(), 101.5);
        QCOMPARE(model().data(elev, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
        QCOMPARE(model().data(cell(1, "Name")).toString(), QStringLiteral("P2"));
        QCOMPARE(model().data(cell(1, "Proposed")).toString(), QStringLiteral("Yes"));
        QCOMPARE(model().data(cell(1, "Proposed"), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model().data(cell(0, "Proposed"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model().data(cell(1, "Material")).toString(), QStringLiteral("Sand"));
        QCOMPARE(model().data(cell(0, "Material")).toString(), QStringLiteral("Clay"));
        QCOMPARE(model().data(cell(1, "Twice")).toString(), QStringLiteral("203"));
        QVERIFY(!model().data(cell(1, "Color"), Qt::EditRole).isValid()); // null stays null
        // Booleans without texts of their own show only the box.
        t_->points.fieldByName("Proposed").setDisplayValues("");
        QVERIFY(model().data(cell(1, "Proposed")).toString().isEmpty());
    }

    // Qt does not support exceptions passing through its event handling, so data() has to turn a
    // failing calculation into an invalid value. Only records above 101 fail: row 1 with 101.5 is
    // empty, while row 0 with 100.5 still shows 201.
    void aValueThatCannotBeWorkedOutPaintsAsAnEmptyCell()
    {
        t_->points.onCalcFields = [](gv::Dataset& ds) {
            const double e = ds.fieldByName("Elevation").asFloat();
            if (e > 101)
                throw gv::DatasetError("no value for this record");
            ds.fieldByName("Twice").setAsFloat(e * 2);
        };
        QVariant shown;
        // Caught here so that an escaping exception is reported as a plain failure with its text.
        try {
            shown = model().data(cell(1, "Twice"));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(!shown.isValid());
        QCOMPARE(model().data(cell(0, "Twice")).toString(), QStringLiteral("201"));
        // A view paints every cell without the failure escaping.
        QTableView view;
        view.setModel(&model());
        view.resize(600, 300);
        // grab() renders the view at once, which makes it ask for the failing cells too.
        QVERIFY(!view.grab().isNull());
    }

    // The first setData() puts the record into Edit, and later ones on the same row join it.
    // Moving to another row posts them together.
    void editsStayInTheBufferUntilTheRowIsLeft()
    {
        QVERIFY(model().setData(cell(2, "Elevation"), QStringLiteral("7.25")));
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QCOMPARE(model().data(cell(2, "Elevation")).toString(), QStringLiteral("7.25")); // read from the buffer
        // Calculated fields follow the buffer as well: 2 * 7.25 = 14.5, before anything is posted.
        QCOMPARE(model().data(cell(2, "Twice")).toString(), QStringLiteral("14.5"));
        QCOMPARE(t_->elevationOf(30), 102.5);                                  // not posted yet
        // The row header carries a mark of its own while the record is being edited.
        QCOMPARE(model().headerData(2, Qt::Vertical).toString(), QString(QChar(0x270E)));

        // A second field of the same row joins the same edit.
        QVERIFY(model().setData(cell(2, "Proposed"), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(t_->points.state(), DatasetState::Edit);

        // Leaving the row is what posts: the table goes back to Browse and point 30 holds 7.25,
        // while the cursor is on point 50.
        QVERIFY(model().setCurrentRow(4));
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(t_->elevationOf(30), 7.25);
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 50);
        QCOMPARE(model().currentRow(), 4);
    }

    // Changing 10 to 35 puts the record after 20 and 30, so it goes from row 0 to row 2. It must
    // be one move and no reset, and the current row goes along with the record.
    void editingTheKeyMovesTheRowWhenPosted()
    {
        Spies spy(model());
        // The row keeps its place while the key is only in the buffer; the move comes with the
        // post.
        QVERIFY(model().setData(cell(0, "Point_No"), 35));
        QVERIFY(model().post());
        QCOMPARE(spy.moved.count(), 1);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(model().data(cell(2, "Point_No")).toString(), QStringLiteral("35"));
        QCOMPARE(model().data(cell(2, "Name")).toString(), QStringLiteral("P1"));
        QCOMPARE(model().currentRow(), 2);
    }

    // The new name was only in the buffer, so cancelling shows P2 again.
    void cancelRestoresTheRecord()
    {
        QVERIFY(model().setData(cell(1, "Name"), QStringLiteral("Changed")));
        model().cancel();
        QCOMPARE(t_->points.state(), DatasetState::Browse);
        QCOMPARE(model().data(cell(1, "Name")).toString(), QStringLiteral("P2"));
    }

    // The new record appears as an extra last row, 5, whatever its key will be. Posting key 15
    // places it between 10 and 20, as row 1, through a single move.
    void insertAddsARowThatMovesToItsPlaceWhenPosted()
    {
        Spies spy(model());
        QSignalSpy current(&model(), &gv::DataSetModel::currentRowChanged);
        t_->points.append();
        QCOMPARE(spy.inserted.count(), 1);
        QCOMPARE(model().rowCount(), 6);
        QVERIFY(model().isInsertRow(5));
        QCOMPARE(model().currentRow(), 5);
        // The signal's first argument is the new row.
        QCOMPARE(current.last().at(0).toInt(), 5);
        QCOMPARE(model().headerData(5, Qt::Vertical).toString(), QStringLiteral("*"));

        // The insert row is edited like any other, and the values show formatted before the post.
        QVERIFY(model().setData(model().index(5, 0), 15));
        QVERIFY(model().setData(cell(5, "Elevation"), 1.5));
        QCOMPARE(model().data(cell(5, "Elevation")).toString(), QStringLiteral("1.50"));
        QVERIFY(model().post());
        QCOMPARE(spy.moved.count(), 1);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(model().rowCount(), 6);
        QCOMPARE(model().data(cell(1, "Point_No")).toString(), QStringLiteral("15"));
        QCOMPARE(model().currentRow(), 1);

        // A cancelled insert takes back only its own row: one removal, and the count returns to 6.
        t_->points.append();
        t_->points.cancel();
        QCOMPARE(spy.removed.count(), 1);
        QCOMPARE(model().rowCount(), 6);
        QCOMPARE(spy.reset.count(), 0);
    }

    // Removing row 2 (point 30) brings point 40 up into that row, so the current row number stays
    // while the record under it changes.
    void deleteRemovesOneRow()
    {
        Spies spy(model());
        QVERIFY(model().setCurrentRow(2));
        t_->points.deleteRecord();
        QCOMPARE(spy.removed.count(), 1);
        // Argument 1 is the first removed row.
        QCOMPARE(spy.removed.last().at(1).toInt(), 2);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(model().rowCount(), 4);
        QCOMPARE(model().data(cell(2, "Point_No")).toString(), QStringLiteral("40"));
        QCOMPARE(model().currentRow(), 2);
    }

    // locate() on 40 must give one signal with row 3, not one for each record passed. The other
    // way round, setCurrentRow(1) moves the table to point 20.
    void cursorAndModelFollowEachOther()
    {
        QSignalSpy current(&model(), &gv::DataSetModel::currentRowChanged);
        QVERIFY(t_->points.locate("Point_No", {gv::Value(40)}));
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.last().at(0).toInt(), 3);
        QCOMPARE(model().headerData(3, Qt::Vertical).toString(), QString(QChar(0x25B6)));
        // Only the current row carries a mark; the others have an empty header.
        QVERIFY(model().headerData(0, Qt::Vertical).toString().isEmpty());

        QVERIFY(model().setCurrentRow(1));
        QCOMPARE(t_->points.fieldByName("Point_No").asInteger(), 20);
        QCOMPARE(current.last().at(0).toInt(), 1);
    }

    // QtTest runs the test of the same name once for each row added here, with init() and
    // cleanup() around each run. The messages are parts to be found in the full text, so only the
    // wording that matters is fixed.
    void invalidInputKeepsTheOldValueAndTellsTheUser_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << "Elevation" << "abc" << "'abc' is not a valid number for Elevation.";
        // The message names the field by its label, Point No, not by its field name.
        QTest::newRow("not a whole number") << "Point_No" << "1.5" << "'1.5' is not a valid whole number for Point No.";
        // Twelve characters for a field that holds ten. The text is refused, not cut short.
        QTest::newRow("too long") << "Name" << "Twelve chars" << "longer than 10 characters";
        QTest::newRow("not a material") << "Material" << "Granite" << "'Granite'";
    }
    void invalidInputKeepsTheOldValueAndTellsTheUser()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // for the whole of the call to cell().
        const QModelIndex i = cell(1, fieldName.toUtf8().constData());
        const QString before = model().data(i).toString();
        // The refusal shows twice: false for the caller and exactly one message for the user.
        QVERIFY(!model().setData(i, text));
        QCOMPARE(uiHolder_->exceptions.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(uiHolder_->exceptions[0]).contains(message), uiHolder_->exceptions[0].c_str());
        QCOMPARE(model().data(i).toString(), before);
        QCOMPARE(t_->points.state(), DatasetState::Browse); // no edit left behind
    }

    // The handler adds the record and returns true, after which the text is found in the lookup
    // table and its key, 3, goes into Material_id. This is the same text that is refused as
    // invalid input when no handler is set.
    void aNewLookupValueCanBeAddedByTheOwner()
    {
        model().onNotInList = [this](const std::string& text, gv::Field&) {
            t_->addMaterial(3, text);
            return true;
        };
        QVERIFY(model().setData(cell(1, "Material"), QStringLiteral("Granite")));
        QVERIFY(model().post());
        QCOMPARE(t_->points.fieldByName("Material_id").asInteger(), 3);
        QCOMPARE(model().data(cell(1, "Material")).toString(), QStringLiteral("Granite"));
        QVERIFY(uiHolder_->exceptions.empty());
    }

    // The comparison is by value, not by text: 101.5 equals the stored number although the cell
    // shows 101.50. The call still succeeds, since nothing was wrong with the input.
    void sameValueStartsNoEdit()
    {
        QVERIFY(model().setData(cell(1, "Elevation"), QStringLiteral("101.5")));
        QCOMPARE(t_->points.state(), DatasetState::Browse);
    }

    // Two ways of refusing are checked: flags() keeps a view from opening an editor, and setData()
    // refuses callers that did not ask first. Neither may start an edit.
    void readOnlyFieldsAndModelsRefuseEdits()
    {
        t_->points.fieldByName("Name").setReadOnly(true);
        QVERIFY(!(model().flags(cell(1, "Name")) & Qt::ItemIsEditable));
        QVERIFY(!model().setData(cell(1, "Name"), QStringLiteral("X")));
        QVERIFY(!(model().flags(cell(1, "Twice")) & Qt::ItemIsEditable)); // calculated
        // A boolean is edited through its check box, so it needs the checkable flag.
        QVERIFY(model().flags(cell(1, "Proposed")) & Qt::ItemIsUserCheckable);
        model().setReadOnly(true);
        QVERIFY(!(model().flags(cell(1, "Elevation")) & Qt::ItemIsEditable));
        QVERIFY(!model().setData(cell(1, "Elevation"), 3.0));
        QCOMPARE(t_->points.state(), DatasetState::Browse);
    }

    // Moving away posts first, and a refused post stops the move. setCurrentRow() returns false,
    // row 1 stays current and the buffer keeps -4 for the user to correct.
    void aFailedPostKeepsTheRowAndItsEdit()
    {
        t_->points.beforePost = [](gv::Dataset& ds) {
            if (ds.fieldByName("Elevation").asFloat() < 0)
                throw gv::DatasetError("Elevation must not be negative");
        };
        QVERIFY(model().setData(cell(1, "Elevation"), QStringLiteral("-4")));
        QVERIFY(!model().setCurrentRow(3));
        QCOMPARE(uiHolder_->exceptions.back(), std::string("Elevation must not be negative"));
        QCOMPARE(t_->points.state(), DatasetState::Edit);
        QCOMPARE(model().currentRow(), 1);
        QCOMPARE(model().data(cell(1, "Elevation")).toString(), QStringLiteral("-4.00"));
    }

    // Each kind of change has its own narrow signal, and the last check confirms that none of them
    // fell back on a reset.
    void fieldChangesRepaintOneRowAndLayoutChangesTouchColumns()
    {
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        QSignalSpy removedCols(&model(), &QAbstractItemModel::columnsRemoved);
        QSignalSpy insertedCols(&model(), &QAbstractItemModel::columnsInserted);
        QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
        QVERIFY(model().setData(cell(1, "Name"), QStringLiteral("Q")));
        QCOMPARE(changed.count(), 1);
        // Both corners of the changed range are in row 1, so no other row is repainted.
        QCOMPARE(changed[0].at(0).toModelIndex().row(), 1);
        QCOMPARE(changed[0].at(1).toModelIndex().row(), 1);
        model().cancel();

        t_->points.fieldByName("Name").setVisible(false);
        QCOMPARE(removedCols.count(), 1);
        QCOMPARE(model().columnOf("Name"), -1);
        t_->points.fieldByName("Name").setVisible(true);
        QCOMPARE(insertedCols.count(), 1);
        // The field returns to its former place among the columns, not to the end.
        QCOMPARE(model().columnOf("Name"), 2);
        // Created only here, so that it counts the label change and nothing before it. The ~ in
        // the label becomes the line break of the title.
        QSignalSpy titles(&model(), &QAbstractItemModel::headerDataChanged);
        t_->points.fieldByName("Name").setDisplayLabel("Point~Name");
        QCOMPARE(model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("Point\nName"));
        QVERIFY(titles.count() >= 1);
        QCOMPARE(reset.count(), 0);
    }

    // While controls are disabled four changes go by without a signal, and enabling them brings
    // one reset in place of all. Two records added and one deleted leave 5 + 2 - 1 = 6; the
    // deleted one is point 5, the first after the insert.
    void disabledControlsHearNothingThenOneRefresh()
    {
        Spies spy(model());
        QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
        t_->points.disableControls();
        t_->addPoint(60, 1);
        t_->addPoint(5, 2);
        t_->points.first();
        t_->points.deleteRecord();
        QCOMPARE(spy.inserted.count() + spy.removed.count() + spy.reset.count() + changed.count(), 0);
        t_->points.enableControls();
        QCOMPARE(spy.reset.count(), 1);
        QCOMPARE(spy.inserted.count() + spy.removed.count(), 0);
        QCOMPARE(model().rowCount(), 6);
        QCOMPARE(model().currentRow(), 0);
    }

    // A table that was empty and is empty again after the refresh (a project
    // opened over one without such objects) does not start its views over;
    // its columns still follow the fields, and records coming do.
    void anEmptyTableRefreshedEmptyLeavesItsViews()
    {
        // Emptied before the spies exist, so the model already stands at no rows when counting
        // begins.
        t_->points.emptyTable();
        Spies spy(model());
        QSignalSpy records(&model(), &gv::DataSetModel::recordsChanged);
        {
            // Controls stay disabled until the end of the block, so the single refresh happens at
            // the closing brace and the checks have to come after it.
            const gv::ControlsDisabled quiet(t_->points);
            t_->points.close();
            t_->points.open();
            // Added and removed again within the block; only the state at its end is compared with
            // the one before.
            t_->addPoint(60, 1);
            t_->points.emptyTable();
        }
        QCOMPARE(spy.reset.count(), 0);
        // Listeners of recordsChanged still hear of the refresh, although the views are left
        // alone.
        QCOMPARE(records.count(), 1);
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().currentRow(), -1);

        {
            const gv::ControlsDisabled quiet(t_->points);
            t_->points.fieldByName("Name").setVisible(false);
            t_->points.refresh();
        }
        QCOMPARE(model().columnOf("Name"), -1);
        QCOMPARE(spy.reset.count() + spy.inserted.count() + spy.removed.count(), 0);

        {
            const gv::ControlsDisabled quiet(t_->points);
            t_->addPoint(70, 2);
        }
        // Going from no rows to one is a real change, so this time there is a reset, the first
        // since the spies were made.
        QCOMPARE(spy.reset.count(), 1);
        QCOMPARE(model().rowCount(), 1);
        QCOMPARE(model().currentRow(), 0);
    }

    // The current row's header shows the table's state: it hears when the
    // state changes, not at a notification that leaves it as it was (a
    // project opened again refreshes every table, each still browsing), and
    // not after a reset, which has every header read afresh.
    void theRowHeaderHearsOfStateChangesOnly()
    {
        QVERIFY(model().setCurrentRow(2));
        // Header changes and resets go into one list, so their order can be checked and not just
        // their number. Column titles are left out.
        QStringList heard;
        // Serves as the context of both connections. It is destroyed before the list, which ends
        // the connections while the list still exists.
        QObject listening;
        connect(&model(), &QAbstractItemModel::headerDataChanged, &listening,
                [&heard](Qt::Orientation o, int first, int) {
                    if (o == Qt::Vertical)
                        heard << QString::number(first);
                });
        connect(&model(), &QAbstractItemModel::modelReset, &listening, [&heard] { heard << QStringLiteral("reset"); });
        QSignalSpy current(&model(), &gv::DataSetModel::currentRowChanged);
        {
            const gv::ControlsDisabled quiet(t_->points);
            t_->points.close();
            t_->points.open();
            t_->addPoints(5);
        }
        // Exactly one entry: no header signal came before the reset or after it.
        QCOMPARE(heard, QStringList{QStringLiteral("reset")});
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.last().at(0).toInt(), 0);
        QCOMPARE(model().currentRow(), 0);
        QCOMPARE(model().headerData(0, Qt::Vertical).toString(), QString(QChar(0x25B6)));

        heard.clear();
        QVERIFY(model().setData(cell(0, "Name"), QStringLiteral("Q")));
        QCOMPARE(heard, QStringList{QStringLiteral("0")});
        QCOMPARE(model().headerData(0, Qt::Vertical).toString(), QString(QChar(0x270E)));
        QVERIFY(model().post());
        // The second entry is the return from Edit to Browse when the record is posted.
        QCOMPARE(heard, QStringList({QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(model().headerData(0, Qt::Vertical).toString(), QString(QChar(0x25B6)));
    }

    // Elevations above 101 leave four of the five rows, starting with point 20. Posting 50 for it
    // drops it from the filter, which must arrive as one removal, and point 30 moves up to row 0.
    void filteredViewsTrackDeletesAndHiddenPosts()
    {
        t_->points.onFilterRecord = [](bool& accept, gv::Dataset& ds) {
            accept = ds.fieldByName("Elevation").asFloat() > 101;
        };
        t_->points.setFiltered(true);
        QCOMPARE(model().rowCount(), 4);
        Spies spy(model());
        // Filtering waits for the post: the row stays in view during the edit even though its new
        // value would no longer pass.
        QVERIFY(model().setData(cell(0, "Elevation"), 50.0));
        QVERIFY(model().post()); // no longer passes the filter
        QCOMPARE(spy.removed.count(), 1);
        QCOMPARE(model().rowCount(), 3);
        QCOMPARE(model().data(cell(0, "Point_No")).toString(), QStringLiteral("30"));
        QCOMPARE(model().currentRow(), 0);
        QCOMPARE(spy.reset.count(), 0);
    }

    // A closed table gives no rows and a current row of -1. Once the table is destroyed the model
    // has no dataset, and setCurrentRow() must return false without reaching for it.
    void closingAndDestroyingTheTableEmptyTheModel()
    {
        t_->points.close();
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().currentRow(), -1);
        t_->points.open();
        t_.reset(); // the model outlives its table
        QCOMPARE(model().dataSet(), static_cast<gv::Dataset*>(nullptr));
        QVERIFY(!model().setCurrentRow(0));
    }

    // Guards the cost of showing a big table: 100000 rows may take fewer than 20000 data() calls,
    // so reading every row even once would fail. A later insert must also stay a row-level change.
    void aLargeTableLoadsWithoutPerRowWork()
    {
        // Declared before the model and the view, so it is destroyed after them.
        PointTables big;
        big.points.disableControls();
        for (int i = 1; i <= 100000; ++i) {
            big.points.append();
            // Even keys only, 2, 4, 6 and so on, which leaves 3 free for the insert below.
            big.points.fieldByName("Point_No").setAsInteger(i * 2);
            big.points.fieldByName("Elevation").setAsFloat(i);
            big.points.post();
        }
        big.points.first();
        // Enabled before a model is attached, so the loading causes no signals at all here.
        big.points.enableControls();

        CountingModel counting(&big.points);
        QTableView view;
        view.resize(400, 300);
        view.setModel(&counting);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(counting.rowCount(), 100000);
        QVERIFY2(counting.calls < 20000, QByteArray::number(counting.calls).constData());

        Spies spy(counting);
        big.points.append();
        big.points.fieldByName("Point_No").setAsInteger(3); // between the first two records
        big.points.post();
        // The append shows a last row, and the post moves it to row 1, between keys 2 and 4.
        QCOMPARE(spy.inserted.count(), 1);
        QCOMPARE(spy.moved.count(), 1);
        QCOMPARE(spy.reset.count(), 0);
        QCOMPARE(counting.rowCount(), 100001);
        QCOMPARE(counting.currentRow(), 1);
        QCOMPARE(counting.data(counting.index(1, 0)).toString(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestDataSetModel)
#include "tst_DataSetModel.moc"
