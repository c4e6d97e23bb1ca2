#pragma once

// The in-memory dataset under every object table of a project.
//
// Storage is by column (one typed array per data field plus a presence bit
// per value), so a point record of two integers and two reals costs about
// 30 bytes. The records are ordered by one index at a time, kept in an
// order-statistics B+ tree of record numbers: append, delete, key lookup and
// "row n" are O(log n); an append in key order is O(1) amortized.
//
// Declaring a table:
//
//   gv::Dataset t("tblPolyXY");
//   t.addIntegerField("Poly_No").setVisible(false);
//   t.addIntegerField("Poly_Point_No").setDisplayLabel("Corner");
//   t.addFloatField("X").setDisplayFormat("######.####");
//   t.addCalculatedField("Area_Type", gv::FieldType::String, 16);
//   t.addLookupField("Material", gv::FieldType::String, 30, tblMaterial,
//                    "Material_id", "Material_Id", "Description");
//   t.setIndexFieldNames("Poly_No;Poly_Point_No");
//   t.setMasterLink(&dsPoly, "Poly_No", "Poly_No");   // follows tblPoly
//   t.afterPost = [&](gv::Dataset& ds) { ... };
//   t.open();
//
// Semantics worth knowing (the callers rely on them):
// - Field values: null is distinct from 0, false and "" for numbers and
//   booleans; for text fields "" and null are the same (setting "" stores
//   null). Reading a null gives 0 / 0.0 / false / "".
// - Fields are set only in Edit or Insert state; a read-only field refuses
//   every write (make it writable first). Text longer than a data field's
//   size (in characters) is refused with a DatasetError rather than cut;
//   calculated and lookup values are not limited.
// - Field names are matched without regard to ASCII case.
// - Text keys of the index compare without regard to case (ASCII and the
//   Latin-1 letters); equal keys keep their insertion order. findKey and the
//   partial-key option follow the same rule; locate() compares text exactly
//   unless asked to ignore case.
// - Navigating (first/next/prior/last/locate/findKey/gotoBookmark) first
//   finishes a pending edit: posted when a field was set, else cancelled.
// - BOF/EOF: first() sets BOF, last() sets EOF; next() on the last visible
//   record sets EOF and stays there, prior() on the first sets BOF. An empty
//   view has both set. AfterScroll fires after first(), last() and every
//   search or bookmark jump that lands, and after next()/prior() when they
//   move (not when they cannot).
// - Post keeps the cursor on the posted record. When the record is no longer
//   visible (the filter rejects it, or it left the master's range), the
//   cursor goes to the next visible record, else to the last one, and
//   AfterScroll fires.
// - Delete moves to the next visible record, else to the previous one (with
//   EOF set), else the view is empty.
// - Turning the filter on goes to the first record; turning it off keeps the
//   current record. Assigning another onFilterRecord does not move the
//   cursor; it applies from the next move (refresh() applies it at once).
// - A detail follows its master's current record (also while the master's
//   controls are disabled): when the master's link values change, a pending
//   edit of the detail is finished and the detail goes to its first record.
//   A new detail record takes the master's link values before OnNewRecord.
// - disableControls()/enableControls() nest; while disabled, listeners and
//   data sources hear nothing; the last enable sends one DataSet change, or
//   one Scroll when the cursor was all that moved.
//   Dataset events (AfterScroll ...) still fire.
// - Slots of deleted records are not reused until the table is emptied or
//   closed, so a bookmark never names another record.
//
// Event order: Append/Insert: BeforeInsert, (state Insert, link fields),
// OnNewRecord, AfterInsert, AfterScroll. Post: BeforePost (the doBeforePost
// step), store, AfterPost (then AfterScroll when the posted record is hidden
// and the cursor moved on). Delete: BeforeDelete, delete, AfterDelete,
// AfterScroll. Cancel: AfterCancel. Open: AfterOpen, AfterScroll.
// A handler may start another operation (a Post from inside AfterPost): the
// dataset is in its final state before each After... event runs.
// A DatasetError from the before-post step or the store goes to onPostError
// when assigned: Fail passes the error on, Abort turns it into the silent
// gv::Abort, Retry runs the post again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Abort.h"
#include "platform/core/Event.h"

namespace gv {

class Dataset;
class DataSource;
class Field;

enum class FieldType { Integer, Float, Boolean, String, Memo };
enum class FieldKind { Data, Calculated, Lookup };
enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class DataAction { Fail, Abort, Retry };

// What a listener is told. Field: a field of the edit buffer was set.
// Record: the current record's values changed in place (a post that kept its
// position). Scroll: the cursor moved. DataSet: records were added, removed
// or reordered, or the view changed (filter, master, index); re-read all.
// Layout: field metadata or order changed. State: the dataset state changed.
enum class DataChange { State, Field, Record, Scroll, DataSet, Layout };

class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One field value: null or a typed value.
class Value {
public:
    enum class Type { Null, Integer, Float, Boolean, String };

    Value() = default;
    Value(std::int32_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // The stored alternative; calling the wrong one throws std::bad_variant_access.
    std::int32_t integer() const { return std::get<std::int32_t>(v_); }
    double real() const { return std::get<double>(v_); }
    bool boolean() const { return std::get<bool>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int32_t, double, bool, std::string> v_;
};

struct Bookmark {
    std::uint64_t epoch = 0;
    std::uint32_t slot = UINT32_MAX;
    bool valid() const { return epoch != 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches a field that begins with it
};

using ListenerId = std::uint64_t;
using DatasetListener = std::function<void(DataChange change, Field* field, Dataset& sender)>;

// A field of a dataset: its definition, its display settings (changeable at
// run time) and typed access to the value of the dataset's active record
// (the cursor's record, the edit buffer in Edit/Insert, the candidate record
// inside onFilterRecord and onCalcFields).
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    FieldKind kind() const { return kind_; }
    int size() const { return size_; } // characters of a text field; 0 = no limit
    Dataset& dataSet() const { return ds_; }

    // Position in the field order; setIndex moves the field there.
    int index() const;
    Field& setIndex(int index);

    // The grid title; "~" marks a line break. The field name when none is set.
    const std::string& displayLabel() const { return label_.empty() ? name_ : label_; }
    Field& setDisplayLabel(std::string label);
    const std::string& displayFormat() const { return format_; }
    Field& setDisplayFormat(std::string format);
    int tag() const { return tag_; }
    Field& setTag(int tag);
    bool visible() const { return visible_; }
    Field& setVisible(bool visible);
    bool readOnly() const { return readOnly_; }
    Field& setReadOnly(bool readOnly);
    // Boolean texts as "true text;false text" (e.g. "Yes;No"); empty means "True;False".
    const std::string& displayValues() const { return displayValues_; }
    Field& setDisplayValues(std::string texts);
    std::string trueText() const;
    std::string falseText() const;

    // Lookup fields: the value is lookupResultField of the record of
    // lookupDataSet whose lookupKeyFields equal this dataset's keyFields.
    Dataset* lookupDataSet() const { return lookupDs_; }
    const std::string& keyFields() const { return keyFields_; }
    const std::string& lookupKeyFields() const { return lookupKeyFields_; }
    const std::string& lookupResultField() const { return lookupResult_; }

    // The value of the active record.
    bool isNull() const;
    Value value() const;
    std::int32_t asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    std::string asString() const;
    // The text a grid shows: the display format for numbers, the boolean
    // texts for booleans, "" for null.
    std::string displayText() const;

    // Setting converts to the field's type (text is parsed with "." for
    // reals; a real goes to an integer field rounded half to even) and fails
    // with a DatasetError when it cannot. Setting a lookup field looks the
    // value up and sets the key fields.
    void setValue(const Value& value);
    void setAsInteger(std::int32_t value);
    void setAsFloat(double value);
    void setAsBoolean(bool value);
    void setAsString(std::string_view value);
    void clear();

    // The value of another record, without moving the cursor (for models).
    Value valueAt(Bookmark record) const;
    std::string displayTextAt(Bookmark record) const;

    // Raised after the field was set in the edit buffer.
    Event<Field&> onChange;

private:
    friend class Dataset;
    Field(Dataset& ds, std::string name, FieldType type, int size, FieldKind kind);
    void changed();

    Dataset& ds_;
    std::string name_;
    FieldType type_;
    FieldKind kind_;
    int size_;
    int column_ = -1; // data column, or the slot among calculated/lookup values
    std::string label_;
    std::string format_;
    int tag_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
    std::string displayValues_;
    Dataset* lookupDs_ = nullptr;
    std::string keyFields_;
    std::string lookupKeyFields_;
    std::string lookupResult_;
};

class Dataset {
public:
    explicit Dataset(std::string name = {});
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& name() const;
    void setName(std::string name);

    // ---- fields (defined while the dataset is closed) ----
    Field& addField(std::string name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    Field& addIntegerField(std::string name) { return addField(std::move(name), FieldType::Integer); }
    Field& addFloatField(std::string name) { return addField(std::move(name), FieldType::Float); }
    Field& addBooleanField(std::string name) { return addField(std::move(name), FieldType::Boolean); }
    Field& addStringField(std::string name, int size) { return addField(std::move(name), FieldType::String, size); }
    Field& addMemoField(std::string name) { return addField(std::move(name), FieldType::Memo); }
    // Values come from onCalcFields, which sets them for the record being calculated.
    Field& addCalculatedField(std::string name, FieldType type, int size = 0);
    Field& addLookupField(std::string name, FieldType type, int size, Dataset& lookupDataSet,
                          std::string keyFields, std::string lookupKeyFields,
                          std::string lookupResultField);

    int fieldCount() const;
    Field& field(int index) const;            // in field order
    Field& fieldByName(std::string_view name) const; // throws DatasetError when missing
    Field* findField(std::string_view name) const;   // nullptr when missing
    std::vector<Field*> fieldList(std::string_view names) const; // "A;B"; throws when one is missing

    // ---- open and close ----
    // Opening starts empty; closing drops every record (the definitions stay).
    void open();
    void close();
    bool active() const;
    void setActive(bool active);
    DatasetState state() const;
    // Removes every record at once (no delete events).
    void emptyTable();

    // ---- the index ----
    // "Poly_No;Poly_Point_No"; empty orders by insertion. Switching keeps the
    // current record. Only data fields can be index fields.
    const std::string& indexFieldNames() const;
    void setIndexFieldNames(std::string names);
    int indexFieldCount() const;
    Field& indexField(int i) const;

    // ---- the cursor ----
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    // Visible records (filter and master range applied). O(log n) without a
    // filter, a walk with one.
    std::size_t recordCount() const;

    Bookmark bookmark() const; // the current record; invalid when there is none
    bool bookmarkValid(Bookmark b) const;
    // Goes to the record; false (cursor unchanged) when it was deleted or is not visible.
    bool gotoBookmark(Bookmark b);
    // Row access for models: the visible record at a 0-based row and back.
    Bookmark bookmarkAt(std::size_t row) const;
    std::optional<std::size_t> rowOf(Bookmark b) const;
    // Every stored record, whatever the filter and the master's range show,
    // in the order they were stored; nothing moves and nobody is told.
    std::vector<Bookmark> storedRecords() const;

    // ---- reading in bulk ----
    // What asFloat gives for each of the fields (of this dataset), record
    // after record, appended to values (fields.size() per record), for the
    // records the loop `for (first(); !eof() && read < maxRecords; next())`
    // visits; returns how many it read. The cursor ends where that loop
    // leaves it, with one Scroll and one AfterScroll instead of one per
    // record, and the master's range is found once instead of per record.
    std::size_t readFloats(std::span<const Field* const> fields, std::vector<double>& values,
                           std::size_t maxRecords = SIZE_MAX);

    // ---- searching ----
    // Goes to the first visible record whose leading index fields equal the
    // values (as many values as given, at most the index's field count).
    // With partialKey a text value matches a field that begins with it;
    // numbers must be equal. O(log n) (a partial text followed by further
    // values walks the records that begin with it). False leaves the cursor
    // where it was.
    bool findKey(const std::vector<Value>& keyValues, bool partialKey = false);
    // Goes to the first visible record in index order whose fields ("A;B")
    // have the values. Uses the index when the fields lead it, else walks.
    bool locate(std::string_view fieldNames, const std::vector<Value>& values,
                LocateOptions options = {});
    // The result field of the first visible matching record, without moving
    // the cursor; null when none matches.
    Value lookup(std::string_view keyFields, const std::vector<Value>& keyValues,
                 std::string_view resultField) const;

    // ---- editing ----
    void append(); // same as insert(): the index decides where the record goes
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit when a field was set, else cancels it.
    void checkBrowseMode();
    bool modified() const;

    // ---- filter ----
    bool filtered() const;
    void setFiltered(bool filtered);
    // Re-applies the filter and the master range and calculates the
    // calculated fields again: stays on the current record while it is
    // visible, else goes to the next visible one.
    void refresh();

    // ---- master and detail ----
    // The detail shows the records whose detailFields equal the masterFields
    // of the master source's current record. Fastest when the detail fields
    // lead the detail's index. A null source makes the dataset stand alone.
    void setMasterSource(DataSource* source);
    DataSource* masterSource() const;
    void setMasterFields(std::string names);
    const std::string& masterFields() const;
    void setDetailFields(std::string names);
    const std::string& detailFields() const;
    void setMasterLink(DataSource* source, std::string masterFields, std::string detailFields);
    // The datasets that follow this one through any of its data sources.
    std::vector<Dataset*> details() const;

    // ---- data-aware controls ----
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    // True while enableControls tells a State change that a DataSet change
    // follows at once: a listener that shows the record may wait for that.
    bool dataSetChangeFollows() const;
    ListenerId addListener(DatasetListener listener);
    void removeListener(ListenerId id);

    // ---- events (sender last, handlers may be swapped at any time) ----
    Event<Dataset&> beforeInsert;
    Event<Dataset&> onNewRecord;
    Event<Dataset&> afterInsert;
    Event<Dataset&> beforePost;
    Event<Dataset&> afterPost;
    Event<Dataset&> afterCancel;
    Event<Dataset&> beforeDelete;
    Event<Dataset&> afterDelete;
    Event<Dataset&> afterScroll;
    Event<Dataset&> afterOpen;
    Event<Dataset&> onCalcFields;
    Event<bool& /*accept*/, Dataset&> onFilterRecord;
    Event<const DatasetError&, DataAction& /*action, Fail on entry*/, Dataset&> onPostError;

    // Bytes held by the records: columns, presence bits and the index tree.
    std::size_t storageBytes() const;

protected:
    // The before-post step: raises beforePost. Tables add their own checks.
    virtual void doBeforePost();

private:
    friend class Field;
    friend class DataSource;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Names a dataset for data-aware controls and detail tables. Its two events
// follow the dataset (silent while its controls are disabled or the source
// is not enabled); details linked through it follow it always.
class DataSource {
public:
    explicit DataSource(Dataset* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Dataset* dataSet() const { return ds_; }
    void setDataSet(Dataset* dataSet);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    DatasetState state() const;

    // Field is the changed field, or nullptr when the record or the view changed.
    Event<Field*, DataSource&> onDataChange;
    Event<DataSource&> onStateChange;

private:
    friend class Dataset;
    void attach();
    void detach();

    Dataset* ds_ = nullptr;
    ListenerId listener_ = 0;
    bool enabled_ = true;
    std::vector<Dataset*> details_;
};

// Disables a dataset's controls for a scope.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Dataset& ds_;
};

// Disables the controls of several datasets for a scope; each hears one
// change at the end.
class ControlsDisabledOf {
public:
    explicit ControlsDisabledOf(std::vector<Dataset*> sets) : quiet_(std::move(sets))
    {
        for (Dataset* q : quiet_)
            q->disableControls();
    }
    ~ControlsDisabledOf()
    {
        for (auto q = quiet_.rbegin(); q != quiet_.rend(); ++q)
            (*q)->enableControls();
    }
    ControlsDisabledOf(const ControlsDisabledOf&) = delete;
    ControlsDisabledOf& operator=(const ControlsDisabledOf&) = delete;

private:
    std::vector<Dataset*> quiet_;
};

// Disables the controls of a dataset and of the datasets that follow it for
// a scope: a loop over the records would otherwise have every view of them
// redraw at each record. They hear one change at the end.
class FamilyControlsDisabled : public ControlsDisabledOf {
public:
    explicit FamilyControlsDisabled(Dataset& ds) : ControlsDisabledOf(Family(ds)) {}

private:
    static std::vector<Dataset*> Family(Dataset& ds)
    {
        std::vector<Dataset*> family = ds.details();
        family.insert(family.begin(), &ds);
        return family;
    }
};

} // namespace gv
