// Fields of the dataset: column storage, value conversions, calculated and
// lookup values, display texts.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/DatasetImpl.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

namespace gv::detail {

namespace {

// One folded unit of a string: a byte, or for a Latin-1 capital in UTF-8
// the lead byte plus its lower-case trail byte.
inline unsigned char foldAt(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // In UTF-8 the Latin-1 capitals are C3 80 to C3 9E and their small forms lie 0x20 higher, so
    // C3 84 (Ä) folds to C3 A4 (ä). C3 97 is the multiplication sign and has no small form. The i
    // > 0 test keeps a stray trail byte at the start from reading before the string.
    if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC3)
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

} // namespace

// The order is by folded byte, not by language rules: "ä" (C3 A4) comes after "z" (7A). When one
// text is a prefix of the other the shorter one comes first, so "Ab" against "abc" gives -1.
int compareFolded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAt(a, i), y = foldAt(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Folding never changes the number of bytes, so the byte sizes can be compared before any folding.
// An empty prefix matches every text.
bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (foldAt(text, i) != foldAt(prefix, i))
            return false;
    return true;
}

// Unlike compareFolded this folds A to Z only, so "Ä" and "ä" count as different here.
bool equalsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::vector<std::string> splitNames(std::string_view names)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test is <= because start may equal the size after a trailing separator; substr then
    // yields an empty part, which is dropped. On the last part end is the size, so start becomes
    // size + 1 and the loop stops. "Id; Name;" gives "Id" and "Name".
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos)
            end = names.size();
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

std::size_t utf8Length(std::string_view text)
{
    std::size_t n = 0;
    // Trail bytes have the form 10xxxxxx and are skipped, so each code point counts once: "Ä" is
    // two bytes but adds 1.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Only the store that matches the column type grows. This has to run before put uses a new slot,
// as put indexes the presence words without a range check.
void Column::reserveFor(std::uint32_t slotCount)
{
    switch (type) {
    case FieldType::Integer: ints.reserveFor(slotCount); break;
    case FieldType::Float: reals.reserveFor(slotCount); break;
    case FieldType::Boolean: bools.reserveFor(slotCount); break;
    case FieldType::String:
    case FieldType::Memo: texts.reserveFor(slotCount); break;
    }
    // One presence bit per slot, rounded up to whole words: 65 slots need (65 + 63) / 64 = 2
    // words. New words are zero, so new slots start out null. Widening before the addition keeps
    // large slot counts from wrapping.
    const std::size_t words = (static_cast<std::size_t>(slotCount) + 63) / 64;
    if (present.size() < words)
        present.resize(words, 0);
}

void Column::clear(std::uint32_t slotsUsed)
{
    // Swapping with a fresh string gives up the heap memory, which assigning an empty text need
    // not do. The loop stops at kSize slots, or earlier when fewer were in use.
    if (type == FieldType::String || type == FieldType::Memo)
        for (std::uint32_t s = 0; s < std::min(slotsUsed, Chunked<std::string>::kSize); ++s)
            std::string().swap(texts[s]);
    ints.keepFirst();
    reals.keepFirst();
    bools.keepFirst();
    texts.keepFirst();
    const std::size_t firstWords = Chunked<std::string>::kSize / 64;
    if (present.size() > firstWords) {
        present.resize(firstWords);
        present.shrink_to_fit();
    }
    // Zeroed bits make every remaining slot null. Old numbers may stay in their stores, since get
    // asks has() before it reads one.
    std::fill(present.begin(), present.end(), 0);
}

Value Column::get(std::uint32_t s) const
{
    if (!has(s))
        return Value();
    switch (type) {
    case FieldType::Integer: return Value(ints[s]);
    case FieldType::Float: return Value(reals[s]);
    case FieldType::Boolean: return Value(bools[s] != 0);
    case FieldType::String:
    case FieldType::Memo: return Value(texts[s]);
    }
    return Value();
}

// Expects a value already of the column's type, as convert produces; nothing is converted here.
// Slot 70 uses bit 6 of presence word 1.
void Column::put(std::uint32_t s, Value&& v)
{
    const std::uint64_t bit = std::uint64_t(1) << (s & 63);
    if (v.isNull()) {
        present[s >> 6] &= ~bit;
        // A null number needs only its bit cleared, but a text would go on holding its memory.
        if (type == FieldType::String || type == FieldType::Memo)
            std::string().swap(texts[s]);
        return;
    }
    present[s >> 6] |= bit;
    switch (type) {
    case FieldType::Integer: ints[s] = v.integer(); break;
    case FieldType::Float: reals[s] = v.real(); break;
    case FieldType::Boolean: bools[s] = v.boolean() ? 1 : 0; break;
    case FieldType::String:
    // The text is moved out rather than copied, so the caller must not rely on the value's content
    // afterwards.
    case FieldType::Memo: texts[s] = std::move(const_cast<std::string&>(v.text())); break;
    }
}

void Column::drop(std::uint32_t s)
{
    put(s, Value());
}

std::size_t Column::bytes() const
{
    return ints.bytes() + reals.bytes() + bools.bytes() + texts.bytes() +
           present.capacity() * sizeof(std::uint64_t);
}

} // namespace gv::detail

namespace gv {

using detail::RecRef;

namespace {

[[noreturn]] void conversionError(const Field& f, std::string_view what)
{
    throw DatasetError("'" + std::string(what) + "' is not a valid value for field '" + f.fieldName() + "'");
}

[[noreturn]] void accessError(const Field& f, const char* as)
{
    throw DatasetError("Field '" + f.fieldName() + "' cannot be read as " + as);
}

// Null reads as 0, so callers that must tell null from zero have to ask isNull first. Text that
// does not parse and a float outside the 32-bit range both end as a DatasetError naming the field;
// a boolean is refused.
std::int32_t toInteger(const Field& f, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Integer: return v.integer();
    case Value::Type::Float:
        try {
            return roundToInt32(v.real());
        } catch (const std::range_error& e) {
            throw DatasetError("Field '" + f.fieldName() + "': " + e.what());
        }
    case Value::Type::String: {
        std::int32_t i = 0;
        if (!parseInt32(v.text(), i))
            conversionError(f, v.text());
        return i;
    }
    case Value::Type::Boolean: break;
    }
    accessError(f, "an integer");
}

double toFloat(const Field& f, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Integer: return v.integer();
    case Value::Type::Float: return v.real();
    case Value::Type::String: {
        double d = 0;
        if (!parseFloat(v.text(), d))
            conversionError(f, v.text());
        return d;
    }
    case Value::Type::Boolean: break;
    }
    accessError(f, "a number");
}

// Text is matched against the field's own two words, ignoring ASCII case, with the true word tried
// first. Numbers are not accepted as booleans: 1 ends in the access error.
bool toBoolean(const Field& f, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return false;
    case Value::Type::Boolean: return v.boolean();
    case Value::Type::String:
        if (detail::equalsAsciiNoCase(v.text(), f.trueText()))
            return true;
        if (detail::equalsAsciiNoCase(v.text(), f.falseText()))
            return false;
        conversionError(f, v.text());
    default: break;
    }
    accessError(f, "a boolean");
}

std::string toText(const Field& f, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return std::string();
    case Value::Type::Integer: return std::to_string(v.integer());
    case Value::Type::Float: return formatFloatGeneral(v.real());
    case Value::Type::Boolean: return v.boolean() ? f.trueText() : f.falseText();
    case Value::Type::String: return v.text();
    }
    return std::string();
}

// The display format applies to numbers only; the other types show the same text that asString
// gives.
std::string displayOf(const Field& f, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return std::string();
    case Value::Type::Integer:
        return f.displayFormat().empty() ? std::to_string(v.integer())
                                         : formatFloatMask(v.integer(), f.displayFormat());
    case Value::Type::Float:
        return f.displayFormat().empty() ? formatFloatGeneral(v.real())
                                         : formatFloatMask(v.real(), f.displayFormat());
    default: return toText(f, v);
    }
}

} // namespace

// ---- conversions and access in the dataset ----

Value Dataset::Impl::convert(const Value& v, const Field& f, bool checkSize) const
{
    if (v.isNull())
        return v;
    switch (f.dataType()) {
    case FieldType::Integer:
        // Empty text counts as null for numbers and booleans and never reaches the parser, so
        // clearing an input does not raise a conversion error.
        if (v.type() == Value::Type::String && v.text().empty())
            return Value();
        return Value(toInteger(f, v));
    case FieldType::Float:
        if (v.type() == Value::Type::String && v.text().empty())
            return Value();
        return Value(toFloat(f, v));
    case FieldType::Boolean:
        if (v.type() == Value::Type::String && v.text().empty())
            return Value();
        return Value(toBoolean(f, v));
    case FieldType::String:
    case FieldType::Memo: {
        std::string t = toText(f, v);
        // Null and empty text are one state in a text field: an empty result is stored as null.
        if (t.empty())
            return Value();
        // The limit counts characters, not bytes, so five umlauts fit a size of 5 although they
        // take ten bytes. A size of 0 means no limit.
        if (checkSize && f.size() > 0 && detail::utf8Length(t) > static_cast<std::size_t>(f.size()))
            throw DatasetError("Text for field '" + f.fieldName() + "' is longer than " +
                               std::to_string(f.size()) + " characters");
        return Value(std::move(t));
    }
    }
    return Value();
}

Value Dataset::Impl::readCell(int col, RecRef r) const
{
    switch (r.kind) {
    case RecRef::Buffer: return buffer[static_cast<std::size_t>(col)];
    case RecRef::Slot: return columns[static_cast<std::size_t>(col)].get(r.slot);
    case RecRef::None: break;
    }
    return Value();
}

// Sums this table's version and that of each lookup table, so a change in either makes the cached
// values stale. With versions 5 and 3 the stamp is 8; one edit in the lookup table makes it 9.
std::uint64_t Dataset::Impl::calcStampNow() const
{
    std::uint64_t stamp = version;
    for (const Field* f : calcFields)
        if (f->lookupDs_)
            stamp += f->lookupDs_->d_->version;
    return stamp;
}

// The cache holds the calculated and lookup values of one record at a time. Reading another
// record, or a changed stamp, fills it anew.
void Dataset::Impl::ensureCalc(RecRef r)
{
    const std::uint64_t stamp = calcStampNow();
    // While a calculation runs, reads of calculated fields return here and see what has been
    // filled in so far. Without the flag, a handler reading such a field would start the
    // calculation again without end.
    if (calculating || (calcValid && calcRef == r && calcStamp == stamp))
        return;
    calculating = true;
    // Reads of key fields, here and in the handler, must refer to the record being calculated and
    // not to the current one.
    ScopedValue keepOverride(override, r);
    const DatasetState keptState = state;
    state = DatasetState::CalcFields;
    // Runs on exceptions too; otherwise a throwing handler would leave the dataset stuck in the
    // calculating state.
    ScopeGuard restore([&] {
        state = keptState;
        calculating = false;
    });
    // Marked invalid before the old values go, so a calculation that throws is not taken for a
    // finished one.
    calcValid = false;
    calcValues.assign(calcFields.size(), Value());
    for (std::size_t i = 0; i < calcFields.size(); ++i) {
        Field* f = calcFields[i];
        if (f->kind() != FieldKind::Lookup || !f->lookupDs_)
            continue;
        std::vector<Value> keys;
        bool anyNull = false;
        // A key may itself be a lookup field, but it has its value only if it stands earlier in
        // calcFields; until then it reads as null. A null in any key leaves the result null
        // without a search.
        for (Field* k : self.fieldList(f->keyFields_)) {
            keys.push_back(k->value());
            anyNull = anyNull || keys.back().isNull();
        }
        if (!anyNull && f->lookupDs_->active())
            calcValues[i] = convert(f->lookupDs_->lookup(f->lookupKeyFields_, keys, f->lookupResult_), *f, false);
    }
    // The handler runs after the lookups, so it can use their results and may also overwrite them.
    self.onCalcFields.raise(self);
    calcRef = r;
    // This is the stamp taken before the work began: if the handler changed a version, the next
    // read calculates again.
    calcStamp = stamp;
    calcValid = true;
}

Value Dataset::Impl::fieldValue(const Field& f)
{
    const RecRef r = activeRef();
    if (f.kind() == FieldKind::Data)
        return readCell(f.column_, r);
    if (r.kind == RecRef::None || calcFields.empty())
        return Value();
    ensureCalc(r);
    // For calculated and lookup fields column_ is a position in calcValues; for data fields it is
    // one in the buffer and the columns.
    return calcValues[static_cast<std::size_t>(f.column_)];
}

// The order of the checks matters: values set during a calculation go to the cache and need no
// edit mode, while data fields are refused as long as reads are redirected to another record.
void Dataset::Impl::setField(Field& f, const Value& v)
{
    if (f.kind() != FieldKind::Data && state == DatasetState::CalcFields) {
        calcValues[static_cast<std::size_t>(f.column_)] = convert(v, f, false); // sizes limit stored text only
        return;
    }
    if (f.kind() == FieldKind::Calculated)
        throw DatasetError("Field '" + f.fieldName() + "' is calculated and cannot be set");
    if (state == DatasetState::CalcFields || override)
        throw DatasetError("Field '" + f.fieldName() + "' cannot be set while records are filtered or calculated");
    if (!editing())
        throw DatasetError("Table '" + name + "' is not in edit or insert mode");
    if (f.readOnly())
        throw DatasetError("Field '" + f.fieldName() + "' is read-only");
    if (f.kind() == FieldKind::Lookup) {
        setLookupField(f, v);
        return;
    }
    // A failed conversion throws before anything has changed, so the buffer, the modified flag and
    // the version stay as they were.
    buffer[static_cast<std::size_t>(f.column_)] = convert(v, f);
    modified = true;
    // Raised before the notices go out, so a listener that reads a calculated field gets it worked
    // out from the new value.
    ++version;
    notify(DataChange::Field, &f);
    notifyDetails();
    f.onChange.raise(f);
}

// Works backwards from the shown text to the keys: choosing "Rome", found in the lookup table with
// key 7, writes 7 into this table's key field. The lookup field stores nothing itself and is
// worked out again on the next read.
void Dataset::Impl::setLookupField(Field& f, const Value& v)
{
    std::vector<Field*> keys = self.fieldList(f.keyFields_);
    if (v.isNull() || (v.type() == Value::Type::String && v.text().empty())) {
        for (Field* k : keys)
            setField(*k, Value());
        return;
    }
    Dataset* lds = f.lookupDs_;
    if (!lds || !lds->active())
        throw DatasetError("Field '" + f.fieldName() + "' has no open lookup table");
    std::vector<Field*> resultField{&lds->fieldByName(f.lookupResult_)};
    Impl& L = *lds->d_;
    const std::uint32_t s = L.findSlot(resultField, {v}, LocateOptions{}, nullptr);
    if (s == detail::kNoSlot)
        throw DatasetError("'" + toText(f, v) + "' is not a value of field '" + f.fieldName() + "'");
    std::vector<Field*> lookupKeys = lds->fieldList(f.lookupKeyFields_);
    std::vector<Value> values;
    {
        // Reads the found record without moving the lookup table's current record. The scope ends
        // before the keys are written, so handlers run by setField see that table on its own
        // record again.
        ScopedValue at(L.override, RecRef{RecRef::Slot, s});
        for (Field* k : lookupKeys)
            values.push_back(k->value());
    }
    // Checked before the first key is written, so a mismatch leaves the record untouched.
    if (values.size() != keys.size())
        throw DatasetError("Field '" + f.fieldName() + "' has key fields that do not pair up");
    for (std::size_t i = 0; i < keys.size(); ++i)
        setField(*keys[i], values[i]);
}

// ---- Field ----

Field::Field(Dataset& ds, std::string name, FieldType type, int size, FieldKind kind)
    : ds_(ds), name_(std::move(name)), type_(type), kind_(kind), size_(size)
{
}

void Field::changed()
{
    ds_.d_->notify(DataChange::Layout);
}

int Field::index() const
{
    const auto& fs = ds_.d_->fields;
    for (std::size_t i = 0; i < fs.size(); ++i)
        if (fs[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// The target is clamped to the list and means the final position: with A, B, C, D, moving A to 2
// gives B, C, A, D. Only the owning pointer moves, so references to the field stay good and its
// column_ is unaffected.
Field& Field::setIndex(int index)
{
    auto& fs = ds_.d_->fields;
    const int from = this->index();
    const int to = std::clamp(index, 0, static_cast<int>(fs.size()) - 1);
    if (from != to) {
        auto keep = std::move(fs[static_cast<std::size_t>(from)]);
        fs.erase(fs.begin() + from);
        fs.insert(fs.begin() + to, std::move(keep));
        changed();
    }
    return *this;
}

// The views are told only of a change: the units' labels and formats are set
// again at every open, and each notice makes every view of the table re-read.
Field& Field::setDisplayLabel(std::string label)
{
    if (label == label_)
        return *this;
    label_ = std::move(label);
    changed();
    return *this;
}

Field& Field::setDisplayFormat(std::string format)
{
    if (format == format_)
        return *this;
    format_ = std::move(format);
    changed();
    return *this;
}

Field& Field::setTag(int tag)
{
    tag_ = tag;
    return *this;
}

Field& Field::setVisible(bool visible)
{
    if (visible_ != visible) {
        visible_ = visible;
        changed();
    }
    return *this;
}

Field& Field::setReadOnly(bool readOnly)
{
    if (readOnly_ != readOnly) {
        readOnly_ = readOnly;
        changed();
    }
    return *this;
}

Field& Field::setDisplayValues(std::string texts)
{
    displayValues_ = std::move(texts);
    changed();
    return *this;
}

// The texts are held as "true;false". "Yes;No" gives both words; "Yes" alone replaces the true
// word and leaves "False" for the other.
std::string Field::trueText() const
{
    if (displayValues_.empty())
        return "True";
    return displayValues_.substr(0, displayValues_.find(';'));
}

std::string Field::falseText() const
{
    const auto p = displayValues_.find(';');
    if (displayValues_.empty() || p == std::string::npos)
        return "False";
    return displayValues_.substr(p + 1);
}

bool Field::isNull() const
{
    return value().isNull();
}

Value Field::value() const
{
    return ds_.d_->fieldValue(*this);
}

std::int32_t Field::asInteger() const
{
    auto& d = *ds_.d_;
    // Reads a stored integer straight from the column without building a Value. Null gives 0, just
    // as toInteger does; a record in the edit buffer and other kinds or types take the general way
    // below.
    if (kind_ == FieldKind::Data && type_ == FieldType::Integer) {
        const RecRef r = d.activeRef();
        if (r.kind == RecRef::Slot) {
            const auto& c = d.columns[static_cast<std::size_t>(column_)];
            return c.has(r.slot) ? c.ints[r.slot] : 0;
        }
    }
    return toInteger(*this, value());
}

double Field::asFloat() const
{
    auto& d = *ds_.d_;
    // The same short way as in asInteger, for stored floats.
    if (kind_ == FieldKind::Data && type_ == FieldType::Float) {
        const RecRef r = d.activeRef();
        if (r.kind == RecRef::Slot) {
            const auto& c = d.columns[static_cast<std::size_t>(column_)];
            return c.has(r.slot) ? c.reals[r.slot] : 0.0;
        }
    }
    return toFloat(*this, value());
}

bool Field::asBoolean() const
{
    return toBoolean(*this, value());
}

std::string Field::asString() const
{
    return toText(*this, value());
}

std::string Field::displayText() const
{
    return displayOf(*this, value());
}

// The typed setters and clear all come through here, so setField applies the same checks,
// conversion and notices to each of them.
void Field::setValue(const Value& value)
{
    ds_.d_->setField(*this, value);
}

void Field::setAsInteger(std::int32_t value)
{
    setValue(Value(value));
}

void Field::setAsFloat(double value)
{
    setValue(Value(value));
}

void Field::setAsBoolean(bool value)
{
    setValue(Value(value));
}

void Field::setAsString(std::string_view value)
{
    setValue(Value(value));
}

void Field::clear()
{
    setValue(Value());
}

// Redirects reads to the given record for the length of the call and leaves the current record
// where it is. Calculated fields work too, but they refill the one-record cache. A bookmark that
// is no longer valid gives null, and so an empty text in displayTextAt.
Value Field::valueAt(Bookmark record) const
{
    auto& d = *ds_.d_;
    if (!ds_.bookmarkValid(record))
        return Value();
    ScopedValue at(d.override, RecRef{RecRef::Slot, record.slot});
    return value();
}

std::string Field::displayTextAt(Bookmark record) const
{
    return displayOf(*this, valueAt(record));
}

} // namespace gv
