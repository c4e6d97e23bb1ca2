#pragma once

// Private to the dataset's own sources.

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Dataset.h"
#include "platform/core/RecordTree.h"

namespace gv::detail {

constexpr std::uint32_t kNoSlot = UINT32_MAX;

// Text order and matching without regard to case: ASCII letters and the
// Latin-1 letters (UTF-8 C3 80..C3 9E but not the multiplication sign) fold
// to lower case; everything else compares by byte, i.e. by code point.
int compareFolded(std::string_view a, std::string_view b);
bool startsWithFolded(std::string_view text, std::string_view prefix);
bool equalsAsciiNoCase(std::string_view a, std::string_view b);
std::vector<std::string> splitNames(std::string_view names); // "A;B" -> {"A","B"}, blanks trimmed
std::size_t utf8Length(std::string_view text);

// Chunks of a fixed size, so growing a large table never copies the values
// already stored and never holds two copies at once. The first chunk alone
// starts small and doubles up to that size, copying at most one chunk's
// values: most of a project's tables hold a few records, and a whole chunk
// for each of their columns was megabytes to allocate and clear at each read.
template <typename T>
class Chunked {
public:
    static constexpr std::uint32_t kShift = 12;
    static constexpr std::uint32_t kSize = 1u << kShift;
    static constexpr std::uint32_t kFirstSize = 64;

    T& operator[](std::uint32_t i) { return chunks_[i >> kShift][i & (kSize - 1)]; }
    const T& operator[](std::uint32_t i) const { return chunks_[i >> kShift][i & (kSize - 1)]; }
    void reserveFor(std::uint32_t n)
    {
        if (n <= capacity())
            return;
        if (first_ < kSize)
            growFirst(n >= kSize ? kSize : std::max(kFirstSize, std::bit_ceil(n)));
        while (capacity() < n)
            chunks_.push_back(std::make_unique<T[]>(kSize));
    }
    // Empty again but for the first chunk, whose stale values the caller no
    // longer reads: a table emptied and filled anew (a project opened over
    // another) reuses it, where a small table would otherwise allocate and
    // zero a whole chunk again; an emptied table keeps no more than that.
    void keepFirst()
    {
        if (chunks_.size() > 1)
            chunks_.resize(1);
    }
    std::uint32_t capacity() const
    {
        return chunks_.empty() ? 0 : first_ + static_cast<std::uint32_t>(chunks_.size() - 1) * kSize;
    }
    std::size_t bytes() const { return capacity() * sizeof(T) + chunks_.capacity() * sizeof(void*); }

private:
    void growFirst(std::uint32_t size)
    {
        auto first = std::make_unique<T[]>(size);
        if (chunks_.empty()) {
            chunks_.push_back(std::move(first));
        } else {
            std::move(chunks_[0].get(), chunks_[0].get() + first_, first.get());
            chunks_[0] = std::move(first);
        }
        first_ = size;
    }

    std::vector<std::unique_ptr<T[]>> chunks_;
    std::uint32_t first_ = 0; // the first chunk's size; kSize once a second exists
};

struct Column {
    FieldType type;
    Chunked<std::int32_t> ints;
    Chunked<double> reals;
    Chunked<std::uint8_t> bools;
    Chunked<std::string> texts;
    std::vector<std::uint64_t> present; // one bit per slot: the value is not null

    explicit Column(FieldType t) : type(t) {}
    bool has(std::uint32_t s) const { return (present[s >> 6] >> (s & 63)) & 1u; }
    void reserveFor(std::uint32_t slots);
    void clear(std::uint32_t slotsUsed); // every slot null; see Chunked::keepFirst
    Value get(std::uint32_t s) const;
    void put(std::uint32_t s, Value&& v); // v is null or of the column's type
    void drop(std::uint32_t s);           // forget a deleted record's value
    std::size_t bytes() const;
};

// Whose values the fields read: nobody, a stored record, or the edit buffer.
struct RecRef {
    enum Kind : std::uint8_t { None, Slot, Buffer };
    Kind kind = None;
    std::uint32_t slot = kNoSlot;
    friend bool operator==(const RecRef&, const RecRef&) = default;
};

} // namespace gv::detail

namespace gv {

namespace detail {
// Bumped at every change, move or view change of any dataset.
void viewChanged();
std::uint64_t viewGeneration();
} // namespace detail

struct Dataset::Impl {
    using Tree = detail::RecordTree;
    using Pos = Tree::Pos;
    using RecRef = detail::RecRef;

    explicit Impl(Dataset& owner, std::string n) : self(owner), name(std::move(n)) {}

    Dataset& self;
    std::string name;

    // definitions
    std::vector<std::unique_ptr<Field>> fields; // in field order
    std::vector<Field*> dataFields;             // by column
    std::vector<Field*> calcFields;             // calculated and lookup, by calc slot
    std::vector<detail::Column> columns;

    // records
    std::uint32_t slots = 0;
    std::vector<std::uint64_t> alive;
    Tree tree;
    std::uint64_t epoch = 0;
    std::uint64_t version = 1; // any change of this dataset's data

    // cursor and state
    DatasetState state = DatasetState::Inactive;
    std::uint32_t cur = detail::kNoSlot;
    bool bof = true, eof = true;
    Pos curPos;
    std::uint64_t curPosVersion = ~0ull;
    std::uint32_t curBeforeInsert = detail::kNoSlot;
    std::vector<Value> buffer;
    std::uint32_t editSlot = detail::kNoSlot;
    bool modified = false;
    std::optional<RecRef> override; // the record filters and calculations look at

    // calculated and lookup values of one record
    std::vector<Value> calcValues;
    RecRef calcRef;
    std::uint64_t calcStamp = 0;
    bool calcValid = false;
    bool calculating = false;

    // index
    std::string indexNames;
    std::vector<int> indexCols;
    bool indexResolved = true;

    bool filtered = false;

    // The tree ranks of the visible records, kept for row access (recordCount,
    // bookmarkAt, rowOf: O(1) instead of a walk each) when a filter or a link
    // that does not lead the index hides records. A filter may read other
    // tables or outside state, so they are rebuilt after any change or move
    // of any dataset, setFiltered or refresh (viewGeneration).
    std::vector<std::size_t> rowRanks;
    std::uint64_t rowsGeneration = 0;
    std::uint64_t rowsVersion = 0;
    std::uint64_t rowsTreeVersion = 0;
    std::uint64_t rowsEpoch = 0;
    bool rowsFiltered = false;

    // master link
    DataSource* masterSource = nullptr;
    std::string masterNames, detailNames;
    std::vector<int> detailCols;
    bool linkIsPrefix = false;
    bool masterNone = true;
    std::vector<Value> masterKey;

    // observers
    int disableCount = 0;
    bool pendingData = false, pendingLayout = false, pendingState = false;
    // only the cursor moved while the controls were disabled
    bool pendingScroll = false;
    bool dataSetFollows = false;
    std::vector<std::pair<ListenerId, DatasetListener>> listeners;
    ListenerId nextListener = 1;
    int notifying = 0;
    std::vector<DataSource*> sources;
    std::size_t detailLinks = 0; // details that follow one of the sources

    // ---- helpers ----
    void checkActive() const;
    void checkBrowseState() const;
    bool editing() const { return state == DatasetState::Edit || state == DatasetState::Insert; }
    RecRef activeRef() const;
    RecRef currentRef() const; // the cursor's record or the buffer, never the override
    bool isAlive(std::uint32_t s) const { return s < slots && ((alive[s >> 6] >> (s & 63)) & 1u); }

    Value readCell(int col, RecRef r) const;
    Value fieldValue(const Field& f);
    void ensureCalc(RecRef r);
    std::uint64_t calcStampNow() const;
    Value convert(const Value& v, const Field& f, bool checkSize = true) const;
    void setField(Field& f, const Value& v);
    void setLookupField(Field& f, const Value& v);

    // order
    void resolveIndex();
    int compareCells(int col, std::uint32_t a, std::uint32_t b) const;
    int compareSlots(std::uint32_t a, std::uint32_t b) const;
    int compareCellValue(int col, std::uint32_t s, const Value& v, bool partial) const;
    int compareProbe(std::uint32_t s, const std::vector<int>& cols, const std::vector<Value>& key,
                     std::size_t n, bool partial) const;
    Pos positionOf(std::uint32_t s) const;
    Pos curPosition();
    Pos insertIntoTree(std::uint32_t s);
    void rebuildTree();

    // view
    bool hasLink() const;
    bool prefixLink() const { return hasLink() && linkIsPrefix; }
    bool inRange(std::uint32_t s) const;
    bool passesFilter(std::uint32_t s);
    bool filterActive() const;
    bool visible(std::uint32_t s) { return inRange(s) && passesFilter(s); }
    // Row access cannot count by rank alone: the visible rows are walked.
    bool rowsWalked() const { return filterActive() || (hasLink() && !linkIsPrefix); }
    const std::vector<std::size_t>& visibleRows();
    Pos rangeBegin() const;
    Pos rangeEnd() const;
    Pos seek(Pos p, bool forward);
    Pos seekForward(Pos p) { return seek(p, true); }
    Pos seekBackward(Pos p) { return seek(p, false); }
    // The first visible record in [p, end), end being rangeEnd() or after it.
    Pos seekBefore(Pos p, Pos end);
    void landNear(Pos p);
    std::uint32_t findSlot(const std::vector<Field*>& fields, const std::vector<Value>& values,
                           LocateOptions options, Pos* where);

    // moves
    void setCur(std::uint32_t s, Pos p);
    void clearCur();
    void moved(bool raiseScroll = true);
    void gotoSlot(std::uint32_t s, Pos p);
    void firstInternal();
    void step(bool forward);

    // editing
    struct Stored {
        std::uint32_t slot = detail::kNoSlot;
        Pos pos;
        bool reordered = false;
    };
    Stored store();
    bool settle(const Stored& stored);
    void discardEdit();
    void clearStorage();
    void growTo(std::uint32_t slotCount);

    // master link
    void relink();
    void masterChanged(bool force);
    bool computeMasterKey(std::vector<Value>& key) const;

    // observers
    void notify(DataChange c, Field* f = nullptr);
    void notifyDetails();
    void unfollow(); // off the master source's details, masterSource left as it is
};

} // namespace gv
