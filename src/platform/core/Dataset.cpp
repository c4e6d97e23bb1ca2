// The dataset: records, index, cursor, editing, filter, master link and observers.

#include "platform/core/Dataset.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/DatasetImpl.h"
#include "platform/core/ScopeGuard.h"

namespace gv {

using detail::kNoSlot;
using detail::RecRef;

namespace {

// Numbers are never handed out twice in a run, so a bookmark from an earlier opening, or from
// another table, cannot match the current epoch. The counter is a plain integer and needs callers
// to stay on one thread.
std::uint64_t nextEpoch()
{
    static std::uint64_t epochs = 0;
    return ++epochs;
}

// A plain comparison would make NaN tie with every number, which breaks the strict ordering that
// the sort and the tree searches rely on. Two NaNs count as equal here.
int compareReals(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    const bool na = std::isnan(a), nb = std::isnan(b);
    return na == nb ? 0 : (na ? 1 : -1); // NaN after every number
}

// One counter serves all datasets, so a change in one table also makes the cached row lists of the
// others stale. That matters when a filter handler reads another table.
std::atomic<std::uint64_t> viewGenerations{1};

} // namespace

void detail::viewChanged()
{
    // Relaxed order is enough: the value is only compared for equality and publishes no other
    // data.
    viewGenerations.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t detail::viewGeneration()
{
    return viewGenerations.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- helpers

void Dataset::Impl::checkActive() const
{
    if (state == DatasetState::Inactive)
        throw DatasetError("Table '" + name + "' is not open");
}

// The override is set while a filter handler runs or a field is read on some other record. Moving
// or editing at that point would change the dataset under the walk that set it, so the public
// moves call this first.
void Dataset::Impl::checkBrowseState() const
{
    checkActive();
    if (state == DatasetState::CalcFields || override)
        throw DatasetError("Table '" + name + "' cannot move while records are filtered or calculated");
}

// An override wins over the cursor, which lets a walk show handlers and fields a record without
// moving the cursor.
RecRef Dataset::Impl::activeRef() const
{
    if (override)
        return *override;
    return currentRef();
}

// While editing, the buffer is the current record, so unposted values are what readers see. The
// override is ignored here on purpose of the result: computeMasterKey needs the cursor's record
// even during a walk.
RecRef Dataset::Impl::currentRef() const
{
    if (editing())
        return RecRef{RecRef::Buffer, kNoSlot};
    if (state != DatasetState::Inactive && cur != kNoSlot)
        return RecRef{RecRef::Slot, cur};
    return RecRef{};
}

// ---------------------------------------------------------------- order

void Dataset::Impl::resolveIndex()
{
    if (indexResolved)
        return;
    // Collected in a local list, so that an unknown or calculated field throws before the old
    // index columns are replaced.
    std::vector<int> cols;
    for (const std::string& n : detail::splitNames(indexNames)) {
        Field& f = self.fieldByName(n);
        if (f.kind() != FieldKind::Data)
            throw DatasetError("Field '" + f.fieldName() + "' of table '" + name + "' cannot be an index field");
        cols.push_back(f.column_);
    }
    indexCols = std::move(cols);
    indexResolved = true;
}

int Dataset::Impl::compareCells(int col, std::uint32_t a, std::uint32_t b) const
{
    const detail::Column& c = columns[static_cast<std::size_t>(col)];
    const bool ha = c.has(a), hb = c.has(b);
    if (!ha || !hb)
        return ha == hb ? 0 : (ha ? 1 : -1); // null first
    switch (c.type) {
    case FieldType::Integer: return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
    case FieldType::Float: return compareReals(c.reals[a], c.reals[b]);
    case FieldType::Boolean: return static_cast<int>(c.bools[a]) - static_cast<int>(c.bools[b]);
    case FieldType::String:
    case FieldType::Memo: return detail::compareFolded(c.texts[a], c.texts[b]);
    }
    return 0;
}

// The slot number breaks ties, so no two records compare equal and each has exactly one place in
// the tree. With equal keys, slot 3 comes before slot 8.
int Dataset::Impl::compareSlots(std::uint32_t a, std::uint32_t b) const
{
    for (int col : indexCols)
        if (int r = compareCells(col, a, b))
            return r;
    return a < b ? -1 : (a > b ? 1 : 0); // equal keys in insertion order
}

// Orders a stored cell against a loose value by the same rules as compareCells, null first. With
// partial set, a text that starts with the value counts as equal: "Main" against "Ma" gives 0.
int Dataset::Impl::compareCellValue(int col, std::uint32_t s, const Value& v, bool partial) const
{
    const detail::Column& c = columns[static_cast<std::size_t>(col)];
    const bool hs = c.has(s);
    if (!hs || v.isNull())
        return hs == !v.isNull() ? 0 : (hs ? 1 : -1);
    switch (c.type) {
    case FieldType::Integer: {
        const std::int32_t x = c.ints[s], y = v.integer();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float: return compareReals(c.reals[s], v.real());
    case FieldType::Boolean: return static_cast<int>(c.bools[s]) - static_cast<int>(v.boolean());
    case FieldType::String:
    case FieldType::Memo:
        if (partial && detail::startsWithFolded(c.texts[s], v.text()))
            return 0;
        return detail::compareFolded(c.texts[s], v.text());
    }
    return 0;
}

int Dataset::Impl::compareProbe(std::uint32_t s, const std::vector<int>& cols, const std::vector<Value>& key,
                                std::size_t n, bool partial) const
{
    for (std::size_t i = 0; i < n; ++i)
        if (int r = compareCellValue(cols[i], s, key[i], partial))
            return r;
    return 0;
}

// Finds the record itself when it is in the tree, else the place it belongs. The search compares
// the cells stored in the columns, so a record must leave the tree before its index cells are
// overwritten.
Dataset::Impl::Pos Dataset::Impl::positionOf(std::uint32_t s) const
{
    return tree.lowerBound([&](std::uint32_t e) { return compareSlots(e, s) < 0; });
}

// The cached position holds only for the tree version it was taken from; after any insert or erase
// it is searched again. The current slot must not be kNoSlot, which the callers check first.
Dataset::Impl::Pos Dataset::Impl::curPosition()
{
    if (curPosVersion != tree.version()) {
        curPos = positionOf(cur);
        curPosVersion = tree.version();
    }
    return curPos;
}

Dataset::Impl::Pos Dataset::Impl::insertIntoTree(std::uint32_t s)
{
    // Records that arrive in index order go straight to the end, with one comparison in place of a
    // search.
    if (tree.empty() || compareSlots(tree.back(), s) < 0)
        return tree.insert(tree.end(), s);
    return tree.insert(positionOf(s), s);
}

void Dataset::Impl::rebuildTree()
{
    std::vector<std::uint32_t> order;
    order.reserve(tree.size());
    // Starts from the alive bits and not from the old tree, whose order belongs to the previous
    // index.
    for (std::uint32_t s = 0; s < slots; ++s)
        if (isAlive(s))
            order.push_back(s);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return compareSlots(a, b) < 0; });
    tree.assign(order);
    // This stamp marks the cached cursor position as stale. The cursor keeps its slot and so stays
    // on the same record in the new order.
    curPosVersion = ~0ull;
}

// ---------------------------------------------------------------- view

bool Dataset::Impl::hasLink() const
{
    return masterSource != nullptr && !detailCols.empty();
}

bool Dataset::Impl::inRange(std::uint32_t s) const
{
    if (!hasLink())
        return true;
    if (masterNone)
        return false;
    for (std::size_t i = 0; i < detailCols.size(); ++i)
        if (compareCellValue(detailCols[i], s, masterKey[i], false) != 0)
            return false;
    return true;
}

bool Dataset::Impl::filterActive() const
{
    return filtered && self.onFilterRecord.assigned();
}

bool Dataset::Impl::passesFilter(std::uint32_t s)
{
    if (!filterActive())
        return true;
    // The handler gets the dataset itself, so the override has to point the fields at the tested
    // record. The scoped value restores the previous one even when the handler throws.
    ScopedValue at(override, RecRef{RecRef::Slot, s});
    bool accept = true;
    self.onFilterRecord.raise(accept, self);
    return accept;
}

Dataset::Impl::Pos Dataset::Impl::rangeBegin() const
{
    if (!hasLink())
        return tree.begin();
    if (masterNone)
        return tree.end();
    if (!linkIsPrefix)
        return tree.begin();
    const std::size_t k = detailCols.size();
    // The first entry whose leading index fields are not below the master's key. With key 5 over
    // the index values 4, 5, 5, 6 the range begins at the first 5.
    return tree.lowerBound([&](std::uint32_t e) { return compareProbe(e, indexCols, masterKey, k, false) < 0; });
}

Dataset::Impl::Pos Dataset::Impl::rangeEnd() const
{
    if (!prefixLink() || masterNone)
        return tree.end();
    const std::size_t k = detailCols.size();
    // Using <= in place of < gives the position just past the range: the 6 in 4, 5, 5, 6 for key
    // 5.
    return tree.lowerBound([&](std::uint32_t e) { return compareProbe(e, indexCols, masterKey, k, false) <= 0; });
}

// The first visible record from p on, walking forward or backward; stops at
// the edge of the master's range when the link leads the index.
Dataset::Impl::Pos Dataset::Impl::seek(Pos p, bool forward)
{
    if (hasLink() && masterNone)
        return tree.end();
    const bool prefix = prefixLink();
    const std::size_t k = detailCols.size();
    for (; !p.atEnd(); p = forward ? tree.next(p) : tree.prev(p)) {
        const std::uint32_t s = tree.at(p);
        if (prefix) {
            const int r = compareProbe(s, indexCols, masterKey, k, false);
            // Once the walk has passed the range in its direction, the order guarantees no further
            // match. Going forward with key 5, a 4 is skipped, a 5 is tested and a 6 ends the
            // walk.
            if (forward ? r > 0 : r < 0)
                return tree.end();
            if (r != 0)
                continue;
        } else if (!inRange(s)) {
            // Without a link that leads the index, matching records can lie anywhere, so the walk
            // cannot stop early.
            continue;
        }
        if (passesFilter(s))
            return p;
    }
    return p;
}

// Like seekForward for a walk that found the master's range once: the records
// before end need no comparison with the master's key.
Dataset::Impl::Pos Dataset::Impl::seekBefore(Pos p, Pos end)
{
    if (hasLink() && masterNone)
        return tree.end();
    const bool prefix = prefixLink();
    for (; p != end && !p.atEnd(); p = tree.next(p)) {
        const std::uint32_t s = tree.at(p);
        if ((prefix || inRange(s)) && passesFilter(s))
            return p;
    }
    // Answers the tree's end and not the range's end, so callers need to test only atEnd().
    return tree.end();
}

const std::vector<std::size_t>& Dataset::Impl::visibleRows()
{
    // A handler assigned, or the outside state a filter reads changed, takes
    // effect at the next move, setFiltered or refresh, as for the cursor.
    const std::uint64_t generation = detail::viewGeneration();
    if (rowsGeneration == generation && rowsVersion == version && rowsTreeVersion == tree.version() &&
        rowsEpoch == epoch && rowsFiltered == filtered)
        return rowRanks;
    rowRanks.clear();
    // Stores the tree rank of each visible record. The ranks rise along the walk, and rowOf relies
    // on this for its binary search.
    for (Pos p = seekForward(rangeBegin()); !p.atEnd(); p = seekForward(tree.next(p)))
        rowRanks.push_back(tree.rank(p));
    // Stamped with what held before the walk: a filter that changed
    // something meanwhile has the rows walked again next time.
    rowsGeneration = generation;
    rowsVersion = version;
    rowsTreeVersion = tree.version();
    rowsEpoch = epoch;
    rowsFiltered = filtered;
    return rowRanks;
}

// Puts the cursor on the first visible record from p on, else on the last
// visible one before p (with EOF set), else nowhere.
void Dataset::Impl::landNear(Pos p)
{
    if (const Pos q = seekForward(p); !q.atEnd()) {
        setCur(tree.at(q), q);
        // The walk back begins before p because p and everything after it were just found hidden.
        // For an end position this means starting at the last record.
        bof = eof = false;
    } else if (const Pos r = seekBackward(tree.prev(p)); !r.atEnd()) {
        setCur(tree.at(r), r);
        bof = false;
        eof = true;
    } else {
        clearCur();
    }
}

void Dataset::Impl::step(bool forward)
{
    // A pending edit is posted or cancelled first. That may move or clear the cursor, so cur is
    // read only afterwards.
    self.checkBrowseMode();
    if (cur == kNoSlot) {
        bof = eof = true;
        return;
    }
    if (forward ? eof : bof)
        return;
    const Pos here = curPosition();
    const Pos p = seek(forward ? tree.next(here) : tree.prev(here), forward);
    // Running off the view sets only the flag: the cursor stays on the last visible record in that
    // direction, and neither observers nor AfterScroll hear of a move.
    if (p.atEnd()) {
        (forward ? eof : bof) = true;
        return;
    }
    setCur(tree.at(p), p);
    bof = eof = false;
    moved();
}

namespace {

bool cellMatches(const Field& f, const Value& cell, const Value& v, const LocateOptions& o)
{
    // A null matches only a null, unlike an empty text, which is a value.
    if (cell.isNull() || v.isNull())
        return cell.isNull() == v.isNull();
    if (f.dataType() == FieldType::String || f.dataType() == FieldType::Memo) {
        const std::string& a = cell.text();
        const std::string& b = v.text();
        // A cell shorter than the searched text fails here, since compare then sees a shorter
        // part.
        if (o.partialKey)
            return o.caseInsensitive ? detail::startsWithFolded(a, b) : a.compare(0, b.size(), b) == 0;
        return o.caseInsensitive ? detail::compareFolded(a, b) == 0 : a == b;
    }
    // Reals must be exactly equal, so a NaN cell is not found even when NaN is searched for.
    if (f.dataType() == FieldType::Float)
        return cell.real() == v.real();
    return cell == v;
}

} // namespace

// The first visible record in index order whose fields have the values. The
// index narrows the search when the fields lead it; otherwise every record
// of the view is tried.
std::uint32_t Dataset::Impl::findSlot(const std::vector<Field*>& flds, const std::vector<Value>& values,
                                      LocateOptions options, Pos* where)
{
    if (flds.size() != values.size())
        throw DatasetError("Table '" + name + "': " + std::to_string(values.size()) + " values for " +
                           std::to_string(flds.size()) + " fields");
    if (state == DatasetState::Inactive || flds.empty())
        return kNoSlot;
    std::vector<Value> key;
    key.reserve(values.size());
    // Values are converted to each field's type up front, because the comparisons below read them
    // by the column's type.
    for (std::size_t i = 0; i < flds.size(); ++i)
        key.push_back(convert(values[i], *flds[i], false));

    resolveIndex();
    bool leading = flds.size() <= indexCols.size();
    // Only the same fields in the same order can use the index; for an index on A and B, a search
    // on B and A takes the slow way.
    for (std::size_t i = 0; leading && i < flds.size(); ++i)
        leading = flds[i]->kind() == FieldKind::Data && flds[i]->column_ == indexCols[i];
    std::size_t narrow = 0; // leading values that bound the search
    if (leading) {
        narrow = flds.size();
        if (options.partialKey)
            for (std::size_t i = 0; i < flds.size(); ++i)
                if (key[i].type() == Value::Type::String) {
                    // For example, with an index on name and number and the partial key "Ma", 7,
                    // the records may run "Main" 9, "Marsh" 7. Numbers are not sorted across the
                    // names, so only the name bounds the search.
                    narrow = i + 1; // after a partial text the order no longer follows the values
                    break;
                }
    }
    Pos p = narrow ? tree.lowerBound([&](std::uint32_t e) {
        return compareProbe(e, indexCols, key, narrow, options.partialKey) < 0;
    })
                   : rangeBegin();
    const bool prefix = prefixLink();
    for (; !p.atEnd(); p = tree.next(p)) {
        const std::uint32_t s = tree.at(p);
        // Records equal on the narrowing values lie together, so the first different one ends the
        // search.
        if (narrow && compareProbe(s, indexCols, key, narrow, options.partialKey) != 0)
            break;
        // Without narrowing the walk began at the master's range, and past its end nothing can
        // match.
        if (prefix && !narrow && compareProbe(s, indexCols, masterKey, detailCols.size(), false) > 0)
            break;
        if (!inRange(s) || !passesFilter(s))
            continue;
        bool all = true;
        {
            // Lets field values, calculated ones included, be read from the candidate in place of
            // the cursor's record.
            ScopedValue at(override, RecRef{RecRef::Slot, s});
            // The full test is still needed after narrowing: the index ignores case, so its run
            // may hold texts that a case-sensitive search must reject.
            for (std::size_t i = 0; all && i < flds.size(); ++i)
                all = cellMatches(*flds[i], flds[i]->value(), key[i], options);
        }
        if (all) {
            if (where)
                *where = p;
            return s;
        }
    }
    return kNoSlot;
}

// ---------------------------------------------------------------- moves

void Dataset::Impl::setCur(std::uint32_t s, Pos p)
{
    detail::viewChanged();
    cur = s;
    curPos = p;
    curPosVersion = tree.version();
}

// No current record means both flags are set, so loops that run until either end stop at once.
void Dataset::Impl::clearCur()
{
    detail::viewChanged();
    cur = kNoSlot;
    curPosVersion = ~0ull;
    bof = eof = true;
}

// Details follow before AfterScroll is raised, so its handler already finds them on the new master
// record.
void Dataset::Impl::moved(bool raiseScroll)
{
    notify(DataChange::Scroll);
    notifyDetails();
    if (raiseScroll)
        self.afterScroll.raise(self);
}

void Dataset::Impl::gotoSlot(std::uint32_t s, Pos p)
{
    setCur(s, p);
    bof = eof = false;
    moved();
}

// Does not end an edit itself; callers settle a pending one first. BOF is set on arrival, not only
// after a failed step back.
void Dataset::Impl::firstInternal()
{
    const Pos p = seekForward(rangeBegin());
    if (p.atEnd()) {
        clearCur();
    } else {
        setCur(tree.at(p), p);
        bof = true;
        eof = false;
    }
    moved();
}

// ---------------------------------------------------------------- editing

void Dataset::Impl::growTo(std::uint32_t slotCount)
{
    for (auto& c : columns)
        c.reserveFor(slotCount);
    // Rounds up to whole 64-bit words: 64 slots need one word, 65 need two.
    const std::size_t words = (static_cast<std::size_t>(slotCount) + 63) / 64;
    if (alive.size() < words)
        alive.resize(words, 0);
}

// Writes the edit buffer into the columns and the index. Runs no handler,
// so that a failure here is a failure of the post itself.
Dataset::Impl::Stored Dataset::Impl::store()
{
    const bool inserting = state == DatasetState::Insert;
    std::uint32_t s;
    bool reordered = inserting;
    Pos p;
    if (inserting) {
        // Keeps every slot number different from kNoSlot. Thrown before anything is written, so
        // the buffer and the Insert state survive for a retry.
        if (slots == kNoSlot - 1)
            throw DatasetError("Table '" + name + "' is full");
        // New records take the next unused slot, and deleted slots are not filled again. An old
        // bookmark therefore cannot come to mean a newer record.
        s = slots;
        growTo(slots + 1);
        ++slots;
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].put(s, std::move(buffer[c]));
        // Slot 70 is bit 6 of word 1. The cells are already in place here, because the tree
        // insertion below compares them.
        alive[s >> 6] |= std::uint64_t(1) << (s & 63);
        p = insertIntoTree(s);
    } else {
        s = editSlot;
        // Order is compared without case, so changing "main" to "Main" leaves the record where it
        // is and observers get a Record change, not a whole DataSet one.
        for (int col : indexCols)
            if (compareCellValue(col, s, buffer[static_cast<std::size_t>(col)], false) != 0)
                reordered = true;
        // Has to come before the cells are overwritten: the search finds the record by its old
        // key.
        if (reordered)
            tree.erase(positionOf(s));
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c].put(s, std::move(buffer[c]));
        p = reordered ? insertIntoTree(s) : positionOf(s);
    }
    buffer.clear();
    // The state returns to Browse before settle raises anything, so listeners meet a finished
    // post.
    state = DatasetState::Browse;
    modified = false;
    editSlot = kNoSlot;
    ++version;
    setCur(s, p);
    return Stored{s, p, reordered};
}

// Puts the cursor after a post and tells observers; true when the posted
// record is hidden and the cursor moved on.
bool Dataset::Impl::settle(const Stored& stored)
{
    bool scrolled = false;
    bool reordered = stored.reordered;
    if (!visible(stored.slot)) {
        landNear(tree.next(positionOf(stored.slot)));
        scrolled = reordered = true;
    } else {
        bof = eof = false;
    }
    notify(DataChange::State);
    notify(reordered ? DataChange::DataSet : DataChange::Record);
    notifyDetails();
    return scrolled;
}

// Only drops the buffer and leaves Edit or Insert; it tells no observer and does not move the
// cursor, which is left to the caller.
void Dataset::Impl::discardEdit()
{
    buffer.clear();
    modified = false;
    editSlot = kNoSlot;
    state = DatasetState::Browse;
    ++version;
}

void Dataset::Impl::clearStorage()
{
    // Columns are cleared with the old slot count, so this must run before slots is set to 0.
    for (auto& c : columns)
        c.clear(slots);
    alive.clear();
    alive.shrink_to_fit();
    slots = 0;
    tree.clear();
    clearCur();
    calcValid = false;
    ++version;
}

// ---------------------------------------------------------------- master link

void Dataset::Impl::relink()
{
    detailCols.clear();
    linkIsPrefix = false;
    if (!masterSource)
        return;
    for (const std::string& n : detail::splitNames(detailNames)) {
        Field& f = self.fieldByName(n);
        if (f.kind() != FieldKind::Data)
            throw DatasetError("Field '" + f.fieldName() + "' of table '" + name + "' cannot link to a master");
        detailCols.push_back(f.column_);
    }
    resolveIndex();
    // The link may use range searches only if its fields lead the index in the same order. Detail
    // fields A, B fit an index on A, B, C; detail fields B, A do not and are tested record by
    // record.
    linkIsPrefix = detailCols.size() <= indexCols.size() &&
                   std::equal(detailCols.begin(), detailCols.end(), indexCols.begin());
}

// False means the detail shows no records: the master is absent, closed or without a current
// record, the name counts differ, or a value does not convert to the detail's type.
bool Dataset::Impl::computeMasterKey(std::vector<Value>& key) const
{
    key.clear();
    Dataset* m = masterSource ? masterSource->dataSet() : nullptr;
    if (!m || !m->active() || detailCols.empty())
        return false;
    Impl& M = *m->d_;
    // While the master is being edited this is its buffer, so details follow a key that is not
    // posted yet.
    const RecRef r = M.currentRef();
    if (r.kind == RecRef::None)
        return false;
    const std::vector<std::string> names = detail::splitNames(masterNames);
    if (names.size() != detailCols.size())
        return false;
    // The master may itself be in the middle of a walk with another record overriding; the key has
    // to come from its current one.
    ScopedValue at(M.override, r);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Field& f = m->fieldByName(names[i]);
        try {
            key.push_back(convert(f.value(), *dataFields[static_cast<std::size_t>(detailCols[i])]));
        } catch (const DatasetError&) {
            return false;
        }
    }
    return true;
}

void Dataset::Impl::masterChanged(bool force)
{
    std::vector<Value> key;
    const bool none = !computeMasterKey(key);
    // Most master changes leave the link values alone. Stopping here keeps the detail's cursor and
    // pending edit undisturbed.
    if (!force && none == masterNone && key == masterKey)
        return;
    // A closed detail only remembers the key; open() computes it afresh.
    if (state == DatasetState::Inactive) {
        masterNone = none;
        masterKey = std::move(key);
        return;
    }
    if (state == DatasetState::CalcFields || override)
        return;
    // A pending edit is settled while the old key still stands, since posting tests the record's
    // visibility against that key.
    self.checkBrowseMode();
    masterNone = none;
    masterKey = std::move(key);
    notify(DataChange::DataSet);
    firstInternal();
}

// ---------------------------------------------------------------- observers

void Dataset::Impl::notify(DataChange c, Field* f)
{
    // Done even while controls are disabled, because cached row lists must not outlive a change
    // that observers hear of later.
    detail::viewChanged();
    // Changes are merged into flags. Which field or record changed is lost, so both come back from
    // enableControls as a DataSet change.
    if (disableCount > 0) {
        if (c == DataChange::Layout)
            pendingLayout = true;
        else if (c == DataChange::State)
            pendingState = true;
        else if (c == DataChange::Scroll)
            pendingScroll = true;
        else
            pendingData = true;
        return;
    }
    if (listeners.empty())
        return;
    ++notifying;
    // Listeners removed during the calls are only emptied. The outermost notification sweeps them
    // out, also when a listener throws, so nested ones never shift the indexes in use.
    ScopeGuard done([&] {
        if (--notifying == 0)
            std::erase_if(listeners, [](const auto& l) { return !l.second; });
    });
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // Called through a copy, as a listener may remove itself or add another, which can move
        // the vector's storage. The index loop allows for that growth.
        DatasetListener fn = listeners[i].second;
        if (fn)
            fn(c, f, self);
    }
}

void Dataset::Impl::notifyDetails()
{
    // Called at each field set: most tables lead none, and most sources
    // (a window's bound controls) none either.
    if (detailLinks == 0)
        return;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i]->details_.empty())
            continue;
        // Copied because a detail's handlers may link or unlink tables and so change the list
        // during the loop.
        const std::vector<Dataset*> details = sources[i]->details_;
        for (Dataset* d : details)
            d->d_->masterChanged(false);
    }
}

// Must run while masterSource still names the old source, which it does not clear. The number of
// entries erased keeps the master's detailLinks equal to the details on its attached sources.
void Dataset::Impl::unfollow()
{
    if (!masterSource)
        return;
    const std::size_t n = std::erase(masterSource->details_, &self);
    if (Dataset* master = masterSource->ds_)
        master->d_->detailLinks -= n;
}

// ================================================================ Dataset

Dataset::Dataset(std::string name) : d_(std::make_unique<Impl>(*this, std::move(name))) {}

Dataset::~Dataset()
{
    d_->unfollow();
    // Sources outlive the dataset, so they lose their pointer to it. Tables that followed through
    // them are left without a master record and therefore show nothing.
    for (DataSource* src : d_->sources) {
        src->ds_ = nullptr;
        src->listener_ = 0;
        for (Dataset* det : src->details_) {
            det->d_->masterNone = true;
            det->d_->clearCur();
        }
    }
}

const std::string& Dataset::name() const
{
    return d_->name;
}

void Dataset::setName(std::string name)
{
    d_->name = std::move(name);
}

Field& Dataset::addField(std::string name, FieldType type, int size, FieldKind kind)
{
    if (d_->state != DatasetState::Inactive)
        throw DatasetError("Cannot add field '" + name + "' to the open table '" + d_->name + "'");
    if (findField(name))
        throw DatasetError("Table '" + d_->name + "' already has a field '" + name + "'");
    if (name.empty())
        throw DatasetError("A field of table '" + d_->name + "' needs a name");
    std::unique_ptr<Field> f(new Field(*this, std::move(name), type, size, kind));
    // The two kinds are numbered apart: for a Data field column_ indexes both columns and
    // dataFields, for the others it indexes calcFields.
    if (kind == FieldKind::Data) {
        f->column_ = static_cast<int>(d_->columns.size());
        d_->columns.emplace_back(type);
        d_->dataFields.push_back(f.get());
    } else {
        f->column_ = static_cast<int>(d_->calcFields.size());
        d_->calcFields.push_back(f.get());
    }
    d_->fields.push_back(std::move(f));
    // With index names set, the index is resolved again at the next use, as the new field may be
    // one it was waiting for.
    d_->indexResolved = d_->indexNames.empty() && d_->indexResolved;
    d_->notify(DataChange::Layout);
    return *d_->fields.back();
}

Field& Dataset::addCalculatedField(std::string name, FieldType type, int size)
{
    return addField(std::move(name), type, size, FieldKind::Calculated);
}

Field& Dataset::addLookupField(std::string name, FieldType type, int size, Dataset& lookupDataSet,
                               std::string keyFields, std::string lookupKeyFields,
                               std::string lookupResultField)
{
    Field& f = addField(std::move(name), type, size, FieldKind::Lookup);
    // Only the address of the lookup table and the names are stored; no name is checked at this
    // point.
    f.lookupDs_ = &lookupDataSet;
    f.keyFields_ = std::move(keyFields);
    f.lookupKeyFields_ = std::move(lookupKeyFields);
    f.lookupResult_ = std::move(lookupResultField);
    return f;
}

int Dataset::fieldCount() const
{
    return static_cast<int>(d_->fields.size());
}

Field& Dataset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DatasetError("Table '" + d_->name + "' has no field number " + std::to_string(index));
    return *d_->fields[static_cast<std::size_t>(index)];
}

// Letter case is ignored for ASCII only, and a missing name gives null where fieldByName throws.
Field* Dataset::findField(std::string_view name) const
{
    for (const auto& f : d_->fields)
        if (detail::equalsAsciiNoCase(f->fieldName(), name))
            return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(std::string_view name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DatasetError("Table '" + d_->name + "' has no field '" + std::string(name) + "'");
}

std::vector<Field*> Dataset::fieldList(std::string_view names) const
{
    std::vector<Field*> out;
    for (const std::string& n : detail::splitNames(names))
        out.push_back(&fieldByName(n));
    return out;
}

// ---- open and close

void Dataset::open()
{
    Impl& d = *d_;
    if (d.state != DatasetState::Inactive)
        return;
    // Resolved while the table is still closed, so a bad index name throws without leaving it half
    // open.
    d.resolveIndex();
    d.clearStorage();
    d.epoch = nextEpoch();
    d.state = DatasetState::Browse;
    d.relink();
    // Set directly and not through masterChanged, which would send notifications and move the
    // cursor before opening is done.
    d.masterNone = !d.computeMasterKey(d.masterKey);
    d.notify(DataChange::State);
    d.notify(DataChange::DataSet);
    const Impl::Pos p = d.seekForward(d.rangeBegin());
    // Nothing to do for an empty view, since clearStorage already left no current record and both
    // flags set.
    if (!p.atEnd()) {
        d.setCur(d.tree.at(p), p);
        d.bof = true;
        d.eof = false;
    }
    d.notifyDetails();
    afterOpen.raise(*this);
    afterScroll.raise(*this);
}

void Dataset::close()
{
    Impl& d = *d_;
    if (d.state == DatasetState::Inactive)
        return;
    // Unposted changes are thrown away on closing, not posted.
    if (d.editing())
        d.discardEdit();
    d.state = DatasetState::Inactive;
    d.clearStorage();
    d.epoch = 0;
    d.notify(DataChange::State);
    d.notify(DataChange::DataSet);
    d.notifyDetails();
}

bool Dataset::active() const
{
    return d_->state != DatasetState::Inactive;
}

void Dataset::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

DatasetState Dataset::state() const
{
    return d_->state;
}

void Dataset::emptyTable()
{
    Impl& d = *d_;
    d.checkBrowseState();
    if (d.editing())
        d.discardEdit();
    d.clearStorage();
    // Slots are numbered from 0 again after this, so a new epoch is needed to keep old bookmarks
    // from matching the new records.
    d.epoch = nextEpoch();
    d.notify(DataChange::State);
    d.notify(DataChange::DataSet);
    d.notifyDetails();
}

// ---- index

const std::string& Dataset::indexFieldNames() const
{
    return d_->indexNames;
}

void Dataset::setIndexFieldNames(std::string names)
{
    Impl& d = *d_;
    if (d.state != DatasetState::Inactive)
        checkBrowseMode();
    const std::string oldNames = d.indexNames;
    d.indexNames = std::move(names);
    d.indexResolved = false;
    if (d.state == DatasetState::Inactive) {
        bool known = true;
        // On a closed table the index may name fields that are added later. Unknown names are then
        // left for open() to resolve.
        for (const std::string& n : detail::splitNames(d.indexNames))
            known = known && findField(n);
        if (known)
            d.resolveIndex();
        return;
    }
    try {
        d.resolveIndex();
    } catch (...) {
        // Restores the old index so the table stays usable and its tree still fits the index
        // columns, then passes the error on.
        d.indexNames = oldNames;
        d.indexResolved = false;
        d.resolveIndex();
        throw;
    }
    d.rebuildTree();
    // The same detail fields may lead the new index but not the old one, or the reverse.
    d.relink();
    d.notify(DataChange::DataSet);
}

int Dataset::indexFieldCount() const
{
    d_->resolveIndex();
    return static_cast<int>(d_->indexCols.size());
}

Field& Dataset::indexField(int i) const
{
    d_->resolveIndex();
    if (i < 0 || i >= indexFieldCount())
        throw DatasetError("Table '" + d_->name + "' has no index field number " + std::to_string(i));
    return *d_->dataFields[static_cast<std::size_t>(d_->indexCols[static_cast<std::size_t>(i)])];
}

// ---- cursor

void Dataset::first()
{
    d_->checkBrowseState();
    checkBrowseMode();
    d_->firstInternal();
}

void Dataset::last()
{
    Impl& d = *d_;
    d.checkBrowseState();
    checkBrowseMode();
    // The range's end is one past its last record, so the walk starts one step back.
    const Impl::Pos p = d.seekBackward(d.tree.prev(d.rangeEnd()));
    if (p.atEnd()) {
        d.clearCur();
    } else {
        d.setCur(d.tree.at(p), p);
        d.bof = false;
        d.eof = true;
    }
    d.moved();
}

void Dataset::next()
{
    d_->checkBrowseState();
    d_->step(true);
}

void Dataset::prior()
{
    d_->checkBrowseState();
    d_->step(false);
}

// A closed table reports both BOF and EOF, which ends loops over it at once.
bool Dataset::bof() const
{
    return d_->state == DatasetState::Inactive || d_->bof;
}

bool Dataset::eof() const
{
    return d_->state == DatasetState::Inactive || d_->eof;
}

bool Dataset::isEmpty() const
{
    Impl& d = *d_;
    if (d.state == DatasetState::Inactive)
        return true;
    // The new record is only in the buffer and not in the tree, yet the table already has a
    // current record.
    if (d.state == DatasetState::Insert)
        return false;
    return d.seekForward(d.rangeBegin()).atEnd();
}

std::size_t Dataset::recordCount() const
{
    Impl& d = *d_;
    if (d.state == DatasetState::Inactive || (d.hasLink() && d.masterNone))
        return 0;
    // When no walk is needed, the count is the distance between two ranks: a range from rank 5 up
    // to rank 12 holds 7 records.
    if (!d.rowsWalked())
        return d.tree.rank(d.rangeEnd()) - d.tree.rank(d.rangeBegin());
    return d.visibleRows().size();
}

Bookmark Dataset::bookmark() const
{
    const Impl& d = *d_;
    // During an insert cur still names the record that was current before, so that is the one
    // marked.
    if (d.state == DatasetState::Inactive || d.cur == kNoSlot)
        return Bookmark{};
    return Bookmark{d.epoch, d.cur};
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    const Impl& d = *d_;
    return b.valid() && d.state != DatasetState::Inactive && b.epoch == d.epoch && d.isAlive(b.slot);
}

bool Dataset::gotoBookmark(Bookmark b)
{
    Impl& d = *d_;
    d.checkBrowseState();
    // Settled before the test below, because posting can hide the marked record.
    checkBrowseMode();
    if (!bookmarkValid(b) || !d.visible(b.slot))
        return false;
    d.gotoSlot(b.slot, d.positionOf(b.slot));
    return true;
}

// Runs in slot order, which is the order of insertion, and takes no account of filter, master or
// index.
std::vector<Bookmark> Dataset::storedRecords() const
{
    const Impl& d = *d_;
    std::vector<Bookmark> out;
    if (d.state == DatasetState::Inactive)
        return out;
    for (std::uint32_t s = 0; s < d.slots; ++s)
        if (d.isAlive(s))
            out.push_back(Bookmark{d.epoch, s});
    return out;
}

Bookmark Dataset::bookmarkAt(std::size_t row) const
{
    Impl& d = *d_;
    if (d.state == DatasetState::Inactive || (d.hasLink() && d.masterNone))
        return Bookmark{};
    if (!d.rowsWalked()) {
        // Row 2 of a range that begins at rank 5 is the tree's entry with rank 7.
        const std::size_t from = d.tree.rank(d.rangeBegin());
        if (from + row >= d.tree.rank(d.rangeEnd()))
            return Bookmark{};
        return Bookmark{d.epoch, d.tree.at(d.tree.select(from + row))};
    }
    const std::vector<std::size_t>& rows = d.visibleRows();
    if (row >= rows.size())
        return Bookmark{};
    // The row list translates a visible row to a tree rank: with ranks 2, 5, 9, row 1 is the entry
    // at rank 5.
    return Bookmark{d.epoch, d.tree.at(d.tree.select(rows[row]))};
}

std::optional<std::size_t> Dataset::rowOf(Bookmark b) const
{
    Impl& d = *d_;
    if (!bookmarkValid(b) || !d.visible(b.slot))
        return std::nullopt;
    if (!d.rowsWalked())
        return d.tree.rank(d.positionOf(b.slot)) - d.tree.rank(d.rangeBegin());
    const std::vector<std::size_t>& rows = d.visibleRows();
    const std::size_t rank = d.tree.rank(d.positionOf(b.slot));
    // The reverse of bookmarkAt: with ranks 2, 5, 9, a record at rank 5 is row 1.
    const auto at = std::lower_bound(rows.begin(), rows.end(), rank);
    if (at == rows.end() || *at != rank)
        return std::nullopt;
    return static_cast<std::size_t>(at - rows.begin());
}

// ---- reading in bulk

std::size_t Dataset::readFloats(std::span<const Field* const> fields, std::vector<double>& values,
                                std::size_t maxRecords)
{
    // Appends one group of values per record, starting at the top of the view wherever the cursor
    // is. The cursor ends on the first unread record, or on the last one with EOF set: of 10
    // records with a limit of 4, it stops on the fifth.
    Impl& d = *d_;
    d.checkBrowseState();
    for (const Field* f : fields)
        if (!f || &f->dataSet() != this)
            throw DatasetError("Table '" + d.name + "' reads only its own fields");
    checkBrowseMode();
    // Data fields of reals are read from their columns as asFloat reads them;
    // any other field through asFloat on the record.
    std::vector<const detail::Column*> direct;
    direct.reserve(fields.size());
    for (const Field* f : fields)
        direct.push_back(f->kind() == FieldKind::Data && f->dataType() == FieldType::Float
                             ? &d.columns[static_cast<std::size_t>(f->column_)]
                             : nullptr);
    const auto readRecord = [&](std::uint32_t s, double* out) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (const detail::Column* c = direct[i]) {
                // A null cell is read as 0.0, and the column is not asked for a value it does not
                // hold.
                out[i] = c->has(s) ? c->reals[s] : 0.0;
            } else {
                ScopedValue at(d.override, RecRef{RecRef::Slot, s});
                out[i] = fields[i]->asFloat();
            }
        }
    };
    const Impl::Pos begin = d.rangeBegin();
    const Impl::Pos end = d.rangeEnd();
    Impl::Pos p;
    std::size_t read = 0;
    bool atEof = false;
    if (!d.filterActive() && (!d.hasLink() || d.linkIsPrefix)) {
        // Without a filter the view is the range itself: its records are
        // read along the leaves, with no test per record.
        const std::size_t count = d.tree.rank(end) - d.tree.rank(begin);
        read = std::min(count, maxRecords);
        atEof = read == count;
        const std::size_t at = values.size();
        // Resized once for all records, so the output pointer stays valid throughout the loop.
        values.resize(at + read * fields.size());
        double* out = values.data() + at;
        p = begin;
        Impl::Pos last = p;
        for (std::size_t k = 0; k < read; ++k, out += fields.size()) {
            readRecord(p.leaf->items[p.i], out);
            last = p;
            // At the end of a leaf the walk goes on to the next one, or to an end position after
            // the last leaf.
            if (++p.i == p.leaf->n)
                p = p.leaf->next ? Impl::Pos{p.leaf->next, 0} : Impl::Pos{};
        }
        // The loop has stepped past the last record by now, so the cursor is put back on it.
        if (atEof)
            p = read ? last : Impl::Pos{};
    } else {
        p = d.seekBefore(begin, end);
        while (!p.atEnd() && read < maxRecords) {
            values.resize(values.size() + fields.size());
            readRecord(d.tree.at(p), values.data() + values.size() - fields.size());
            ++read;
            // Looks ahead to learn whether a visible record remains; if not, p stays on the last
            // one read.
            const Impl::Pos q = d.seekBefore(d.tree.next(p), end);
            if (q.atEnd()) {
                atEof = true;
                break;
            }
            p = q;
        }
    }
    if (p.atEnd()) {
        d.clearCur();
    } else {
        // the walk's first() set BOF, each next() that moved cleared it
        d.setCur(d.tree.at(p), p);
        // The count of moves is one less than the records read at EOF. One record read out of one
        // gives 0 moves, so BOF and EOF are both set.
        d.bof = read - (atEof ? 1 : 0) == 0;
        d.eof = atEof;
    }
    d.moved();
    return read;
}

// ---- searching

bool Dataset::findKey(const std::vector<Value>& keyValues, bool partialKey)
{
    Impl& d = *d_;
    d.checkBrowseState();
    d.resolveIndex();
    if (keyValues.empty() || keyValues.size() > d.indexCols.size())
        throw DatasetError("Table '" + d.name + "': " + std::to_string(keyValues.size()) +
                           " key values for an index of " + std::to_string(d.indexCols.size()) + " fields");
    // Settled before searching, so that a posted change can be found and the position returned is
    // not made stale by it.
    checkBrowseMode();
    std::vector<Field*> flds;
    for (std::size_t i = 0; i < keyValues.size(); ++i)
        flds.push_back(d.dataFields[static_cast<std::size_t>(d.indexCols[i])]);
    Impl::Pos p;
    // Case is ignored, in keeping with the index order. The leading index fields are passed, so
    // findSlot can narrow the search by them.
    const std::uint32_t s = d.findSlot(flds, keyValues, LocateOptions{true, partialKey}, &p);
    if (s == kNoSlot)
        return false;
    d.gotoSlot(s, p);
    return true;
}

bool Dataset::locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions options)
{
    Impl& d = *d_;
    d.checkBrowseState();
    // Names are resolved before the edit is settled, so an unknown field throws and leaves the
    // pending edit as it was.
    const std::vector<Field*> flds = fieldList(fieldNames);
    checkBrowseMode();
    Impl::Pos p;
    const std::uint32_t s = d.findSlot(flds, values, options, &p);
    if (s == kNoSlot)
        return false;
    d.gotoSlot(s, p);
    return true;
}

// Leaves the cursor and any pending edit alone. It searches stored records of the current view, so
// unposted values are not found, and no match gives a null value.
Value Dataset::lookup(std::string_view keyFields, const std::vector<Value>& keyValues,
                      std::string_view resultField) const
{
    Impl& d = *d_;
    if (d.state == DatasetState::Inactive)
        return Value();
    const std::vector<Field*> flds = fieldList(keyFields);
    const Field& result = fieldByName(resultField);
    const std::uint32_t s = d.findSlot(flds, keyValues, LocateOptions{}, nullptr);
    if (s == kNoSlot)
        return Value();
    ScopedValue at(d.override, RecRef{RecRef::Slot, s});
    return result.value();
}

// ---- editing

void Dataset::append()
{
    // The index alone decides where a record lands, so there is no separate place to append to.
    insert();
}

void Dataset::insert()
{
    Impl& d = *d_;
    d.checkBrowseState();
    checkBrowseMode();
    beforeInsert.raise(*this);
    // Checked again because the BeforeInsert handler may have closed the table or begun an edit of
    // its own.
    d.checkBrowseState();
    checkBrowseMode();
    // Lets cancel() bring the cursor back to where it was.
    d.curBeforeInsert = d.cur;
    d.state = DatasetState::Insert;
    d.buffer.assign(d.columns.size(), Value());
    // The new record starts with the master's key in its link fields, so that it belongs to the
    // current master record.
    if (d.hasLink() && !d.masterNone)
        for (std::size_t i = 0; i < d.detailCols.size(); ++i)
            d.buffer[static_cast<std::size_t>(d.detailCols[i])] = d.masterKey[i];
    d.modified = false;
    d.bof = d.eof = false;
    ++d.version;
    d.notify(DataChange::State);
    d.notify(DataChange::DataSet);
    d.notifyDetails();
    {
        ScopeGuard dropNew([&] { cancel(); }); // a failed or aborted OnNewRecord leaves no half-made record
        onNewRecord.raise(*this);
        dropNew.dismiss();
    }
    afterInsert.raise(*this);
    afterScroll.raise(*this);
}

void Dataset::edit()
{
    Impl& d = *d_;
    d.checkBrowseState();
    // Also returns during an insert, whose buffer is already open for changes.
    if (d.editing())
        return;
    if (d.cur == kNoSlot)
        throw DatasetError("Table '" + d.name + "' has no current record to edit");
    d.buffer.clear();
    d.buffer.reserve(d.columns.size());
    // All cells are copied; the stored record keeps its old values until store() writes the buffer
    // back.
    for (std::size_t c = 0; c < d.columns.size(); ++c)
        d.buffer.push_back(d.columns[c].get(d.cur));
    d.editSlot = d.cur;
    d.state = DatasetState::Edit;
    d.modified = false;
    ++d.version;
    d.notify(DataChange::State);
}

void Dataset::post()
{
    Impl& d = *d_;
    d.checkActive();
    Impl::Stored stored;
    for (;;) {
        if (!d.editing())
            return;
        try {
            doBeforePost();
            // The handler may have cancelled or already posted the record, and then nothing is
            // left to store.
            if (!d.editing())
                return;
            stored = d.store();
            break;
        } catch (const DatasetError& e) {
            if (!onPostError.assigned())
                throw;
            DataAction action = DataAction::Fail;
            onPostError.raise(e, action, *this);
            // A retry raises BeforePost again as well. If the error handler ended the edit, the
            // test at the top of the loop returns.
            if (action == DataAction::Retry)
                continue;
            if (action == DataAction::Abort)
                throw Abort();
            throw;
        }
    }
    // Outside the try block, because the record is stored by now: an error from a listener must
    // not be offered for a retry.
    const bool scrolled = d.settle(stored);
    afterPost.raise(*this);
    if (scrolled)
        afterScroll.raise(*this);
}

void Dataset::doBeforePost()
{
    beforePost.raise(*this);
}

void Dataset::cancel()
{
    Impl& d = *d_;
    if (!d.editing())
        return;
    const bool inserting = d.state == DatasetState::Insert;
    d.discardEdit();
    if (inserting) {
        const std::uint32_t back = d.curBeforeInsert;
        // The earlier record may have been deleted or hidden by a handler in the meantime; the
        // first visible record then takes its place. After a cancelled edit the cursor has not
        // moved.
        if (back != kNoSlot && d.isAlive(back) && d.visible(back)) {
            d.setCur(back, d.positionOf(back));
            d.bof = d.eof = false;
        } else {
            const Impl::Pos p = d.seekForward(d.rangeBegin());
            if (p.atEnd()) {
                d.clearCur();
            } else {
                d.setCur(d.tree.at(p), p);
                d.bof = true;
                d.eof = false;
            }
        }
    }
    d.notify(DataChange::State);
    d.notify(inserting ? DataChange::DataSet : DataChange::Record);
    d.notifyDetails();
    afterCancel.raise(*this);
}

void Dataset::deleteRecord()
{
    Impl& d = *d_;
    d.checkBrowseState();
    // A record that was never stored has nothing to delete, so the insert is dropped and no delete
    // events are raised.
    if (d.state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (d.cur == kNoSlot)
        throw DatasetError("Cannot delete from the empty table '" + d.name + "'");
    // Nothing has been changed yet, so a handler that throws, for example by abortSilently(),
    // stops the deletion completely.
    beforeDelete.raise(*this);
    if (d.editing())
        d.discardEdit();
    if (d.cur == kNoSlot)
        return;
    const std::uint32_t s = d.cur;
    // Taken out of the tree before its cells are dropped, since finding its position may compare
    // them. The erase gives the position that follows, where landNear starts.
    const Impl::Pos after = d.tree.erase(d.curPosition());
    d.alive[s >> 6] &= ~(std::uint64_t(1) << (s & 63));
    for (auto& c : d.columns)
        c.drop(s);
    ++d.version;
    d.landNear(after);
    d.notify(DataChange::DataSet);
    d.notifyDetails();
    afterDelete.raise(*this);
    afterScroll.raise(*this);
}

// Posts an edit that has changes and cancels one that has none. A failed post throws, so a caller
// stops before it moves the cursor.
void Dataset::checkBrowseMode()
{
    Impl& d = *d_;
    if (!d.editing())
        return;
    if (d.modified)
        post();
    else
        cancel();
}

bool Dataset::modified() const
{
    return d_->modified;
}

// ---- filter

bool Dataset::filtered() const
{
    return d_->filtered;
}

void Dataset::setFiltered(bool filtered)
{
    Impl& d = *d_;
    // Filtering again is how a changed condition is applied to row access.
    detail::viewChanged();
    if (d.filtered == filtered)
        return;
    if (d.state == DatasetState::Inactive) {
        d.filtered = filtered;
        return;
    }
    d.checkBrowseState();
    checkBrowseMode();
    d.filtered = filtered;
    d.notify(DataChange::DataSet);
    // Turning the filter on may hide the current record, so the cursor goes to the first visible
    // one. Turning it off hides nothing and the cursor stays.
    if (filtered || d.cur == kNoSlot)
        d.firstInternal();
}

void Dataset::refresh()
{
    Impl& d = *d_;
    d.checkBrowseState();
    checkBrowseMode();
    // What the calculated fields read may have changed outside the records.
    d.calcValid = false;
    d.notify(DataChange::DataSet);
    // A record that is still visible keeps the cursor, without AfterScroll.
    if (d.cur != kNoSlot && d.visible(d.cur))
        return;
    if (d.cur == kNoSlot) {
        d.firstInternal();
        return;
    }
    d.landNear(d.curPosition());
    d.moved();
}

// ---- master and detail

void Dataset::setMasterSource(DataSource* source)
{
    Impl& d = *d_;
    // Has to precede the assignment, as it reads the old source to take this table off its list.
    d.unfollow();
    d.masterSource = source;
    if (source) {
        source->details_.push_back(this);
        if (source->ds_)
            ++source->ds_->d_->detailLinks;
    }
    d.relink();
    // Forced, because a new link can show other records even if the key values happen to be equal.
    d.masterChanged(true);
}

DataSource* Dataset::masterSource() const
{
    return d_->masterSource;
}

std::vector<Dataset*> Dataset::details() const
{
    std::vector<Dataset*> all;
    for (const DataSource* src : d_->sources)
        all.insert(all.end(), src->details_.begin(), src->details_.end());
    return all;
}

void Dataset::setMasterFields(std::string names)
{
    d_->masterNames = std::move(names);
    // No relink is needed: the detail columns do not depend on the master's names, only the key
    // does.
    d_->masterChanged(true);
}

const std::string& Dataset::masterFields() const
{
    return d_->masterNames;
}

void Dataset::setDetailFields(std::string names)
{
    d_->detailNames = std::move(names);
    d_->relink();
    d_->masterChanged(true);
}

const std::string& Dataset::detailFields() const
{
    return d_->detailNames;
}

void Dataset::setMasterLink(DataSource* source, std::string masterFields, std::string detailFields)
{
    // Both name lists are set before the source, so the link is evaluated once. Set one at a time,
    // their counts could differ for a moment and the detail would go empty.
    d_->masterNames = std::move(masterFields);
    d_->detailNames = std::move(detailFields);
    setMasterSource(source);
}

// ---- controls and listeners

void Dataset::disableControls()
{
    ++d_->disableCount;
}

void Dataset::enableControls()
{
    Impl& d = *d_;
    // Calls nest, and only the last one reports. An extra call without a matching disableControls
    // does nothing.
    if (d.disableCount == 0 || --d.disableCount > 0)
        return;
    const bool layout = d.pendingLayout, state = d.pendingState, data = d.pendingData,
               scroll = d.pendingScroll;
    // Cleared before the calls below, since a listener may disable controls again and collect new
    // changes.
    d.pendingLayout = d.pendingState = d.pendingData = d.pendingScroll = false;
    if (layout)
        d.notify(DataChange::Layout);
    if (state) {
        // Lets a listener for the State change ask dataSetChangeFollows() and leave its re-reading
        // to the DataSet change that comes next.
        const ScopedValue follows(d.dataSetFollows, layout || data);
        d.notify(DataChange::State);
    }
    // a walk that only moved the cursor needs no re-read of every record
    if (layout || data)
        d.notify(DataChange::DataSet);
    else if (scroll)
        d.notify(DataChange::Scroll);
}

bool Dataset::controlsDisabled() const
{
    return d_->disableCount > 0;
}

bool Dataset::dataSetChangeFollows() const
{
    return d_->dataSetFollows;
}

ListenerId Dataset::addListener(DatasetListener listener)
{
    const ListenerId id = d_->nextListener++;
    d_->listeners.emplace_back(id, std::move(listener));
    return id;
}

void Dataset::removeListener(ListenerId id)
{
    auto& ls = d_->listeners;
    // The entry is emptied first and erased only when no notification is running, so the loop in
    // notify keeps its indexes.
    for (auto& l : ls)
        if (l.first == id)
            l.second = nullptr;
    if (d_->notifying == 0)
        std::erase_if(ls, [](const auto& l) { return !l.second; });
}

// Counts reserved capacity, not only what is in use, for the alive bits, index tree and columns.
// Fields, names and the edit buffer are left out.
std::size_t Dataset::storageBytes() const
{
    const Impl& d = *d_;
    std::size_t n = d.alive.capacity() * sizeof(std::uint64_t) + d.tree.bytes();
    for (const auto& c : d.columns)
        n += c.bytes();
    return n;
}

// ================================================================ DataSource

DataSource::DataSource(Dataset* dataSet)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    // Comes first, because the master's detailLinks is lowered by the number of details still
    // listed here.
    detach();
    for (Dataset* d : details_) {
        // Without a source the former details have no link and show all their records again.
        d->d_->masterSource = nullptr;
        d->d_->detailCols.clear();
        d->d_->linkIsPrefix = false;
    }
}

void DataSource::attach()
{
    if (!ds_)
        return;
    ds_->d_->sources.push_back(this);
    // Tables may have been linked to this source before it had a dataset, so the new master has to
    // count them now.
    ds_->d_->detailLinks += details_.size();
    // The listener holds the address of this source, which is why detach() must remove it before
    // the source goes away.
    listener_ = ds_->addListener([this](DataChange c, Field* f, Dataset&) {
        if (!enabled_)
            return;
        if (c == DataChange::State)
            onStateChange.raise(*this);
        else
            onDataChange.raise(c == DataChange::Field ? f : nullptr, *this);
    });
}

// Does not reset ds_: setDataSet replaces it right after, and the destructor has no further use
// for it.
void DataSource::detach()
{
    if (!ds_)
        return;
    ds_->removeListener(listener_);
    std::erase(ds_->d_->sources, this);
    ds_->d_->detailLinks -= details_.size();
    listener_ = 0;
}

void DataSource::setDataSet(Dataset* dataSet)
{
    if (dataSet == ds_)
        return;
    detach();
    ds_ = dataSet;
    attach();
    // Copied, since following the new master runs handlers that may change the links. The update
    // is forced so details refresh even when both masters give the same key.
    const std::vector<Dataset*> details = details_;
    for (Dataset* d : details)
        d->d_->masterChanged(true);
}

DatasetState DataSource::state() const
{
    return ds_ ? ds_->state() : DatasetState::Inactive;
}

} // namespace gv
