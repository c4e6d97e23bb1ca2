#pragma once

// A table model over a dataset: one column per visible field in field
// order, one row per visible record in index order, plus a last row for a
// record being inserted (it moves to its place when posted).
//
// Reading: the display text (display format, boolean texts) for DisplayRole,
// the typed value for EditRole, a check state for boolean fields, numbers
// aligned right. Titles are the fields' labels with "~" as a line break.
// The row being edited or inserted is read from the edit buffer.
//
// Writing goes through the dataset: setData moves the cursor to the row
// (posting the edit of the row left), puts the dataset into Edit state and
// sets the field. The edit stays pending until the cursor leaves the row or
// post() is called; cancel() drops it. submit()/revert() of the item views
// do nothing, so that closing a cell editor neither posts nor cancels.
//
// The model follows the dataset's notifications with fine-grained signals:
// an insert adds one row, a post moves it, a delete removes one, a field
// change repaints one row; only a change it cannot account for (a new
// filter, index or master record, the refresh after enableControls) resets.
// rowCount() is O(1); a cell is found through the dataset's row access.

#include "platform/core/Dataset.h"
#include "platform/ui/DataLink.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace gv {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(QObject* parent = nullptr);
    explicit DataSetModel(Dataset* dataSet, QObject* parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(Dataset* dataSet);
    Dataset* dataSet() const { return link_.dataSet(); }

    // Columns and fields.
    Field* field(int column) const;
    int columnOf(const Field* field) const;       // -1 when not shown
    int columnOf(std::string_view fieldName) const;

    // Rows and records. The insert row has no bookmark.
    bool isInsertRow(int row) const;
    Bookmark bookmarkAt(int row) const;
    int rowOf(Bookmark record) const;             // -1 when not shown
    // The row of the dataset's current record (the insert row while
    // inserting); -1 when there is none.
    int currentRow() const { return curRow_; }
    // Moves the dataset's cursor to the row, posting a pending edit of the
    // row it leaves. False (reported to the user) when that fails.
    bool setCurrentRow(int row);

    bool post();   // writes pending editor text, then posts; false on failure
    void cancel(); // drops the pending edit

    // A read-only model lets nothing be edited, whatever the fields allow.
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // A value typed into a lookup column that the lookup table lacks.
    NotInListEvent onNotInList;

    // The text a cell editor starts from (the plain value, no format).
    QString editText(const QModelIndex& index) const;

    // True while the model is passing a dataset notification on; views must
    // not move the dataset's cursor from inside those signals.
    bool isSyncing() const { return syncing_ > 0; }

    // Re-reads everything.
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;
    void revert() override;

signals:
    // The dataset's cursor is now on this row (-1: none).
    void currentRowChanged(int row);
    void stateChanged();
    // Records were added, removed, reordered or posted: sums may differ.
    void recordsChanged();

private:
    void changed(DataChange change, Field* field);
    void onState();
    void onRecordsChanged();
    void onRecord();
    void onLayout();
    void readCurrent(); // the dataset's current record and its row, without signals
    void syncCurrent();
    void resetAll();
    void rebuildColumns(std::vector<Field*>& out) const;
    bool sameColumns() const;
    void invalidateRows() const;
    bool readsBuffer(int row, Bookmark bm) const;
    bool canEdit(const Field& f) const;
    QVariant cellValue(const Field& f, int row, int role) const;

    DatasetLink link_;
    std::vector<Field*> cols_;
    int count_ = 0;           // visible records
    bool insertRow_ = false;  // a last row for the record being inserted
    DatasetState state_ = DatasetState::Inactive;
    DatasetState headerState_ = DatasetState::Inactive; // the state the current row's header was told of
    std::optional<DatasetState> endedFrom_; // an edit that just ended, for the change that follows
    Bookmark curBm_;          // the dataset's current record
    int curBmRow_ = -1;       // its row
    int curRow_ = -1;         // the current model row
    bool readOnly_ = false;
    int syncing_ = 0;

    // While a begin... signal is out the dataset has already changed; the
    // rows keep their old numbers until the change is applied here.
    struct Pending {
        enum Kind { None, Remove, Move } kind = None;
        int from = -1, to = -1; // Move: the old row and its new row
    };
    int liveRow(int row) const;
    bool beginRemove(int row);
    bool beginMove(int from, int to);
    Pending pending_;

    // Recently used rows: painting asks for the same rows over and over.
    struct CachedRow {
        int row = -1;
        Bookmark bm;
    };
    mutable std::array<CachedRow, 256> rowCache_{};
};

} // namespace gv
