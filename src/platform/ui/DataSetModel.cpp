/*
 * Shows a dataset as a flat Qt table with one row per record, plus an extra last row while a
 * record is being inserted. Views read through data(), headerData() and flags(); setData() first
 * makes the row current and then writes through setFieldFromUser(). Dataset notifications arrive
 * in changed(), where onRecordsChanged() compares the new count and state with the remembered ones
 * to announce one small row change, or resets. count_, insertRow_ and cols_ describe what the
 * views have been told, which can lag behind the dataset, so the row total and the columns change
 * only between Qt's begin and end calls.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/UiServices.h"

#include <algorithm>
#include <exception>

namespace gv {

namespace {

bool isEditState(DatasetState s)
{
    return s == DatasetState::Edit || s == DatasetState::Insert;
}

bool isNumber(const Field& f)
{
    return f.dataType() == FieldType::Integer || f.dataType() == FieldType::Float;
}

QVariant toVariant(const Value& v)
{
    switch (v.type()) {
    // Null becomes an invalid QVariant, which setData() turns back into null.
    case Value::Type::Null: return {};
    case Value::Type::Integer: return QVariant(static_cast<int>(v.integer()));
    case Value::Type::Float: return QVariant(v.real());
    case Value::Type::Boolean: return QVariant(v.boolean());
    case Value::Type::String: return QVariant(QString::fromStdString(v.text()));
    }
    return {};
}

bool contains(const std::vector<Field*>& v, const Field* f)
{
    return std::find(v.begin(), v.end(), f) != v.end();
}

} // namespace

DataSetModel::DataSetModel(QObject* parent) : DataSetModel(nullptr, parent) {}

DataSetModel::DataSetModel(Dataset* dataSet, QObject* parent)
    : QAbstractTableModel(parent), link_([this](DataChange c, Field* f) { changed(c, f); })
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setDataSet(Dataset* dataSet)
{
    // Null always goes on to the reset: the link may have lost a destroyed dataset by itself while
    // the model still holds its rows and columns.
    if (dataSet == link_.dataSet() && dataSet)
        return;
    link_.setDataSet(dataSet);
    resetAll();
}

void DataSetModel::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    // flags() depends on readOnly_, so views are told to ask again. Without a row or a column
    // there is no valid corner index to send.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

void DataSetModel::refresh()
{
    resetAll();
}

// ---------------------------------------------------------------- columns

void DataSetModel::rebuildColumns(std::vector<Field*>& out) const
{
    // Fills the caller's list rather than cols_, so that sameColumns() and onLayout() can compare
    // before the views are told anything.
    out.clear();
    if (Dataset* ds = dataSet())
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i).visible())
                out.push_back(&ds->field(i));
}

Field* DataSetModel::field(int column) const
{
    // cols_ keeps its pointers until the next reset, so once the dataset is gone they must not be
    // handed out.
    if (!dataSet() || column < 0 || column >= static_cast<int>(cols_.size()))
        return nullptr;
    return cols_[static_cast<std::size_t>(column)];
}

int DataSetModel::columnOf(const Field* f) const
{
    const auto it = std::find(cols_.begin(), cols_.end(), f);
    // A null f gives -1, so the by-name overload can pass on what findField() returns unchecked.
    return it == cols_.end() || !f ? -1 : static_cast<int>(it - cols_.begin());
}

int DataSetModel::columnOf(std::string_view fieldName) const
{
    Dataset* ds = dataSet();
    return ds ? columnOf(ds->findField(fieldName)) : -1;
}

// ---------------------------------------------------------------- rows

bool DataSetModel::isInsertRow(int row) const
{
    return insertRow_ && row == count_;
}

void DataSetModel::invalidateRows() const
{
    // No valid row is -1, so every slot misses on its next use.
    for (auto& c : rowCache_)
        c.row = -1;
}

int DataSetModel::liveRow(int row) const
{
    // Maps a row as the views still number it to its place in the dataset, which has already
    // changed. Removing row 2 makes old row 3 read from 2, and old row 2 gives -1. Moving row 1 to
    // 4 makes old row 1 read from 4 and old row 3 from 2, while rows 0 and 5 stay.
    const int from = pending_.from, to = pending_.to;
    switch (pending_.kind) {
    case Pending::None: break;
    case Pending::Remove: return row == from ? -1 : (row > from ? row - 1 : row);
    case Pending::Move:
        if (row == from)
            return to;
        if (from < to && row > from && row <= to)
            return row - 1;
        if (from > to && row >= to && row < from)
            return row + 1;
        break;
    }
    return row;
}

bool DataSetModel::beginRemove(int row)
{
    // Set only during the begin call, because views may read rows by their old numbers while they
    // hear of the change. Afterwards row numbers and dataset agree again.
    pending_ = {Pending::Remove, row, row};
    beginRemoveRows(QModelIndex(), row, row);
    pending_ = {};
    return true;
}

bool DataSetModel::beginMove(int from, int to)
{
    // Qt refuses to move a row onto itself. On false the caller must not call endMoveRows().
    if (from == to)
        return false;
    pending_ = {Pending::Move, from, to};
    // Qt wants the row before which the moved one lands, counted before the move: from 1 to 4
    // passes 5, from 4 to 1 passes 1.
    const bool ok = beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    pending_ = {};
    return ok;
}

Bookmark DataSetModel::bookmarkAt(int row) const
{
    Dataset* ds = dataSet();
    if (!ds || row < 0 || row >= rowCount())
        return {};
    // Goes past the cache, whose slots are filled by the new row numbers and not by the old ones
    // asked for here.
    if (pending_.kind != Pending::None) {
        const int live = liveRow(row);
        return live < 0 ? Bookmark{} : ds->bookmarkAt(static_cast<std::size_t>(live));
    }
    if (row >= count_)
        return {}; // the insert row
    // The remainder of the row picks the slot, and two rows that share one overwrite each other.
    // The stored row number tells a hit from a leftover.
    CachedRow& c = rowCache_[static_cast<std::size_t>(row) % rowCache_.size()];
    if (c.row != row) {
        c.row = row;
        c.bm = ds->bookmarkAt(static_cast<std::size_t>(row));
    }
    return c.bm;
}

int DataSetModel::rowOf(Bookmark record) const
{
    Dataset* ds = dataSet();
    if (!ds || !record.valid())
        return -1;
    const std::optional<std::size_t> r = ds->rowOf(record);
    // The dataset may already have more records than the views were told of, so a row from count_
    // on is reported as absent.
    return r && *r < static_cast<std::size_t>(count_) ? static_cast<int>(*r) : -1;
}

bool DataSetModel::setCurrentRow(int row)
{
    Dataset* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= rowCount())
        return false;
    // The insert row has no bookmark to go to; it is current for as long as the insert lasts.
    if (isInsertRow(row))
        return ds->state() == DatasetState::Insert;
    const Bookmark bm = bookmarkAt(row); // before a post moves rows about
    if (!bm.valid())
        return false;
    // An edit on this record goes on without a flush. During an insert the user is on the extra
    // row, so even an equal bookmark needs the move.
    if (ds->state() != DatasetState::Insert && bm == ds->bookmark())
        return true;
    bool moved = false;
    // moved stays false when an editor refuses its text or the move throws, so the caller knows
    // not to write.
    runForUser([&] {
        if (!flushPendingEdits(*ds))
            throw Abort();
        moved = ds->gotoBookmark(bm);
    });
    return moved;
}

bool DataSetModel::post()
{
    Dataset* ds = dataSet();
    if (!ds)
        return false;
    return runForUser([&] {
        // Text still in an editor has to reach its field first, or the record would be posted
        // without it.
        if (!flushPendingEdits(*ds))
            throw Abort();
        ds->post();
    });
}

void DataSetModel::cancel()
{
    // No flush here: typed text belongs to the edit being dropped.
    if (Dataset* ds = dataSet())
        runForUser([&] { ds->cancel(); });
}

// ---------------------------------------------------------------- notifications

void DataSetModel::changed(DataChange change, Field* f)
{
    // A counter and not a flag, since resetAll() can run inside this call and would clear a flag
    // too early.
    ++syncing_;
    ScopeGuard done([this] { --syncing_; });
    switch (change) {
    case DataChange::State: onState(); break;
    case DataChange::Field:
        // The whole current row is announced, whichever field f is, since calculated columns may
        // follow from the changed value.
        if (curRow_ >= 0 && curRow_ < rowCount() && !cols_.empty())
            emit dataChanged(index(curRow_, 0), index(curRow_, columnCount() - 1), {});
        break;
    case DataChange::Record: onRecord(); break;
    case DataChange::Scroll: syncCurrent(); break;
    case DataChange::DataSet: onRecordsChanged(); break;
    case DataChange::Layout: onLayout(); break;
    }
}

void DataSetModel::onState()
{
    Dataset* ds = dataSet();
    const DatasetState now = ds ? ds->state() : DatasetState::Inactive;
    // Keeps which kind of edit has ended for onRecordsChanged(), because state_ will say only
    // Browse by then.
    if (isEditState(state_) && now == DatasetState::Browse)
        endedFrom_ = state_;
    state_ = now;
    // A notification that leaves the state as the header was last told of
    // it (each table refreshed after a project is read) changes no marker.
    if (curRow_ >= 0 && curRow_ < rowCount() && now != headerState_) {
        headerState_ = now;
        emit headerDataChanged(Qt::Vertical, curRow_, curRow_);
    }
    emit stateChanged();
}

void DataSetModel::onRecord()
{
    Dataset* ds = dataSet();
    // Forgotten here so that an edit ended earlier is not taken as the cause of a later change in
    // the records.
    endedFrom_.reset();
    state_ = ds ? ds->state() : DatasetState::Inactive;
    syncCurrent();
    // Uses the record's own row and not curRow_, which can be the insert row.
    if (curBmRow_ >= 0 && !cols_.empty())
        emit dataChanged(index(curBmRow_, 0), index(curBmRow_, columnCount() - 1), {});
    emit recordsChanged();
}

// Works out from the record counts, the state and the remembered current
// record what one operation did; anything else re-reads everything.
void DataSetModel::onRecordsChanged()
{
    Dataset* ds = dataSet();
    // Inactive: no edit ended. A plain value, since an optimised test of a
    // disengaged optional reads its unset payload, which memcheck reports.
    DatasetState ended = endedFrom_.value_or(DatasetState::Inactive);
    endedFrom_.reset();
    if (!ds || !ds->active()) {
        resetAll();
        emit recordsChanged();
        return;
    }
    const DatasetState now = ds->state();
    if (ended == DatasetState::Inactive && isEditState(state_) && now == DatasetState::Browse)
        ended = state_; // a delete drops an edit without a state notification
    state_ = now;
    // n is the count now, count_ the one the views know; the cases below tell the operations apart
    // by the difference.
    const int n = static_cast<int>(ds->recordCount());
    const bool inserting = now == DatasetState::Insert;
    // Records may have changed places even when the count is the same.
    invalidateRows();

    const auto rowChanged = [this](int row) {
        if (row >= 0 && row < rowCount() && !cols_.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
    };
    const auto done = [this] {
        syncCurrent();
        emit recordsChanged();
    };

    // A record being inserted is not in the count yet, so n still equals count_. The extra row
    // goes last, wherever the record will land once posted.
    if (!insertRow_ && inserting && n == count_) { // insert started
        beginInsertRows(QModelIndex(), count_, count_);
        insertRow_ = true;
        endInsertRows();
        return done();
    }
    if (insertRow_ && inserting && n == count_) { // still inserting
        rowChanged(count_);
        return done();
    }
    if (insertRow_ && !inserting) {
        // Only the extra row goes; the records the views know are untouched.
        if (n == count_) { // cancelled, or posted where this view does not show it
            beginRemoveRows(QModelIndex(), count_, count_);
            insertRow_ = false;
            endRemoveRows();
            return done();
        }
        // With 5 records the insert row is row 5. A post that lands at place 2 gives n = 6 and r =
        // 2, so row 5 moves to row 2. Any other count, or a record without a row, sets r to n and
        // ends in the reset.
        const int r = n == count_ + 1 ? static_cast<int>(ds->rowOf(ds->bookmark()).value_or(n)) : n;
        if (r < n) { // posted: the insert row becomes the record's row
            const bool move = beginMove(count_, r);
            // The row total stays the same, 5 + 1 before and 6 + 0 after, so no insertion or
            // removal is announced.
            count_ = n;
            insertRow_ = false;
            if (move)
                endMoveRows();
            rowChanged(r);
            return done();
        }
    }
    if (!insertRow_ && !inserting && curBm_.valid() && curBmRow_ >= 0) {
        // One record fewer counts as a removal only if the remembered one is missing: its bookmark
        // no longer holds, or an edit ended and the view lost it. With ten rows and row 3 current,
        // n = 9 then removes row 3. If another record went, the reset follows.
        if (n == count_ - 1 &&
            (!ds->bookmarkValid(curBm_) || (ended != DatasetState::Inactive && rowOf(curBm_) < 0))) {
            // deleted, or an edit posted that this view no longer shows
            beginRemove(curBmRow_);
            count_ = n;
            endRemoveRows();
            return done();
        }
        // The same count without an ended edit may mean a new order of all records, which a single
        // move could not describe.
        if (n == count_ && ended == DatasetState::Edit && ds->bookmarkValid(curBm_)) {
            // an edit posted that changed the record's place in the index
            const int from = curBmRow_;
            const auto to = ds->rowOf(curBm_);
            if (to) {
                const int r = static_cast<int>(*to);
                // An edit that keeps its place gives no move, and the row is only repainted.
                if (beginMove(from, r))
                    endMoveRows();
                rowChanged(r);
                return done();
            }
        }
    }
    if (!insertRow_ && !inserting && n == 0 && count_ == 0 && sameColumns()) {
        // Empty before and after: a reset would only have every view start
        // over (headers, widths, selection) to show the same nothing.
        return done();
    }
    resetAll();
    emit recordsChanged();
}

bool DataSetModel::sameColumns() const
{
    std::vector<Field*> now;
    rebuildColumns(now);
    return now == cols_;
}

void DataSetModel::onLayout()
{
    std::vector<Field*> next;
    rebuildColumns(next);
    if (next != cols_) {
        // The fields present both before and after, each list in its own order. Equal lists mean
        // that removals and insertions alone lead from cols_ to next.
        std::vector<Field*> keptOld, keptNew;
        for (Field* f : cols_)
            if (contains(next, f))
                keptOld.push_back(f);
        for (Field* f : next)
            if (contains(cols_, f))
                keptNew.push_back(f);
        if (keptOld != keptNew) { // fields moved: no smaller change says that
            resetAll();
            return;
        }
        // Goes from the back so that an erased column does not shift those still to be checked.
        for (int i = static_cast<int>(cols_.size()) - 1; i >= 0; --i)
            if (!contains(next, cols_[static_cast<std::size_t>(i)])) {
                beginRemoveColumns(QModelIndex(), i, i);
                cols_.erase(cols_.begin() + i);
                endRemoveColumns();
            }
        // The kept fields are already in order, so a mismatch at j is a new field. From A B C to A
        // D C, the loop above leaves A C, and D goes in at 1.
        for (std::size_t j = 0; j < next.size(); ++j)
            if (j >= cols_.size() || cols_[j] != next[j]) {
                beginInsertColumns(QModelIndex(), static_cast<int>(j), static_cast<int>(j));
                cols_.insert(cols_.begin() + static_cast<std::ptrdiff_t>(j), next[j]);
                endInsertColumns();
            }
    }
    // Labels or formats may have changed with the same columns, so headers and cells are announced
    // in either case.
    if (!cols_.empty()) {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
    }
}

void DataSetModel::readCurrent()
{
    Dataset* ds = dataSet();
    // curBmRow_ is the row of the record the bookmark names, curRow_ the row marked as current;
    // they differ during an insert, when curRow_ is the extra row. Both depend on count_ and
    // insertRow_, which must be up to date before this runs.
    curBm_ = ds && ds->active() ? ds->bookmark() : Bookmark{};
    curBmRow_ = curBm_.valid() ? rowOf(curBm_) : -1;
    curRow_ = insertRow_ && ds && ds->state() == DatasetState::Insert ? count_ : curBmRow_;
}

void DataSetModel::syncCurrent()
{
    const int old = curRow_;
    readCurrent();
    const int row = curRow_;
    if (row == old)
        return;
    // Clears the marker on the row left behind, unless that row has been removed since.
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0) {
        // Noted so that onState() does not announce the same marker a second time.
        headerState_ = dataSet() ? dataSet()->state() : DatasetState::Inactive;
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit currentRowChanged(row);
}

void DataSetModel::resetAll()
{
    Dataset* ds = dataSet();
    ++syncing_;
    ScopeGuard done([this] { --syncing_; });
    beginResetModel();
    // Everything the views can ask for is replaced before endResetModel(), because they read again
    // as soon as it is called.
    rebuildColumns(cols_);
    state_ = ds ? ds->state() : DatasetState::Inactive;
    headerState_ = state_;
    count_ = ds && ds->active() ? static_cast<int>(ds->recordCount()) : 0;
    insertRow_ = state_ == DatasetState::Insert;
    endedFrom_.reset();
    invalidateRows();
    // The current row is part of the reset: its header is read afresh with
    // all the others, not told again after it.
    readCurrent();
    endResetModel();
    // Sent even when the row number is unchanged, since a reset makes views drop their current
    // index.
    emit currentRowChanged(curRow_);
}

// ---------------------------------------------------------------- reading

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : count_ + (insertRow_ ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(cols_.size());
}

bool DataSetModel::readsBuffer(int row, Bookmark bm) const
{
    Dataset* ds = dataSet();
    if (!ds)
        return false;
    // During an insert the fields hold the new record, so only the extra row reads them; during an
    // edit it is the current record's row. Other rows are read by bookmark.
    if (ds->state() == DatasetState::Insert)
        return isInsertRow(row);
    return ds->state() == DatasetState::Edit && bm.valid() && bm == ds->bookmark();
}

bool DataSetModel::canEdit(const Field& f) const
{
    Dataset* ds = dataSet();
    // Asked by flags() and again by setData(), so a caller that ignores the flags is still
    // refused.
    return !readOnly_ && ds && ds->active() && !f.readOnly() && f.kind() != FieldKind::Calculated;
}

QVariant DataSetModel::cellValue(const Field& f, int row, int role) const
{
    const Bookmark bm = bookmarkAt(row);
    const bool buffer = readsBuffer(row, bm);
    // A row without a bookmark, such as one just being removed, shows as empty.
    if (!buffer && !bm.valid())
        return {};
    if (role == Qt::DisplayRole) {
        if (f.dataType() == FieldType::Boolean && f.displayValues().empty())
            return {}; // the check box says it
        return QString::fromStdString(buffer ? f.displayText() : f.displayTextAt(bm));
    }
    const Value v = buffer ? f.value() : f.valueAt(bm);
    // A null Boolean shows as unchecked, the same as false.
    if (role == Qt::CheckStateRole)
        return v.type() == Value::Type::Boolean && v.boolean() ? Qt::Checked : Qt::Unchecked;
    return toVariant(v);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const Field* f = index.isValid() ? field(index.column()) : nullptr;
    if (!f || index.row() >= rowCount())
        return {};
    // Views ask while they paint: a value that cannot be worked out (a
    // failing calculation or lookup) shows as an empty cell.
    const auto value = [&]() -> QVariant {
        try {
            return cellValue(*f, index.row(), role);
        } catch (const std::exception&) {
            return {};
        }
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return value();
    case Qt::CheckStateRole:
        if (f->dataType() == FieldType::Boolean)
            return value();
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter) |
                                   (isNumber(*f) ? Qt::AlignRight : Qt::AlignLeft));
    default: return {};
    }
}

QString DataSetModel::editText(const QModelIndex& index) const
{
    const Field* f = index.isValid() ? field(index.column()) : nullptr;
    if (!f)
        return {};
    const Bookmark bm = bookmarkAt(index.row());
    if (readsBuffer(index.row(), bm))
        return editTextOf(*f);
    if (!bm.valid())
        return {};
    const Value v = f->valueAt(bm);
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Integer: return QString::number(v.integer());
    case Value::Type::Float: return QString::fromStdString(formatFloatGeneral(v.real()));
    case Value::Type::Boolean:
        // These texts are among those valueFromText() accepts, so they can be read back.
        return QString::fromStdString(v.boolean() ? f->trueText() : f->falseText());
    case Value::Type::String: return QString::fromStdString(v.text());
    }
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field* f = field(section);
        if (!f)
            return {};
        // A "~" breaks the line in the header, while the tool tip has the label on one line.
        if (role == Qt::DisplayRole)
            return QString::fromStdString(f->displayLabel()).replace(QLatin1Char('~'), QLatin1Char('\n'));
        if (role == Qt::ToolTipRole)
            return fieldCaption(*f);
        return {};
    }
    if (role != Qt::DisplayRole || section < 0 || section >= rowCount())
        return {};
    // Only the current row carries a marker, which is why syncCurrent() announces both the old and
    // the new row.
    if (section != curRow_)
        return QString();
    Dataset* ds = dataSet();
    const DatasetState s = ds ? ds->state() : DatasetState::Inactive;
    if (s == DatasetState::Insert)
        return QStringLiteral("*");
    if (s == DatasetState::Edit)
        return QString(QChar(0x270E)); // pencil: the row holds unposted changes
    return QString(QChar(0x25B6));     // the current record
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    const Field* f = index.isValid() ? field(index.column()) : nullptr;
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A Boolean is switched by its check box and gets no text editor.
    if (canEdit(*f))
        fl |= f->dataType() == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

// ---------------------------------------------------------------- writing

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = index.isValid() ? field(index.column()) : nullptr;
    if (!f || !canEdit(*f) || index.row() >= rowCount())
        return false;
    std::optional<Value> v;
    if (role == Qt::CheckStateRole) {
        if (f->dataType() != FieldType::Boolean)
            return false;
        v = Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        // Numbers and Booleans are taken by the variant's type, not the field's;
        // setFieldFromUser() later turns a whole number into a Float where the field needs it.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar: v = Value(static_cast<std::int32_t>(value.toInt())); break;
        case QMetaType::Double:
        case QMetaType::Float: v = Value(value.toDouble()); break;
        case QMetaType::Bool: v = Value(value.toBool()); break;
        case QMetaType::UnknownType:
        case QMetaType::Nullptr: v = Value(); break;
        // Strings and types not listed, such as LongLong, are read from their text by the field's
        // rules.
        default: {
            QString error;
            v = valueFromText(*f, value.toString(), &error);
            if (!v) {
                userInterface().showException(error.toStdString());
                return false;
            }
        }
        }
    } else {
        return false;
    }
    // The value is converted first, so a bad one does not move the current record. A refused move
    // must stop here, because setFieldFromUser() writes to whichever record is active. The index
    // is not used after this, as a post on the way may have renumbered the rows.
    if (!setCurrentRow(index.row()))
        return false;
    return setFieldFromUser(*f, *v, &onNotInList);
}

// Closing a cell editor must neither post nor cancel the dataset's edit.
bool DataSetModel::submit()
{
    // True reports that nothing failed; storing the record is left to post().
    return true;
}

// See submit: the dataset's edit stays as it is.
void DataSetModel::revert() {}

} // namespace gv
