/*
 * Extends the dataset with key searches, with copying a record to text lines and back, and with
 * helpers for reading delimited text. CopyToList and CopyFromList share one line format, field
 * number, TAB, text, which the second takes apart with SplitTab. The Split functions consume their
 * argument from the left, so repeated calls on the same string deliver its fields in order.
 * EncodeNote, SplitNoteField and DecodeNote belong together: write a quoted note, cut it out of a
 * line, turn it back into text.
 */
#include "geometry/QMVwwMemTable.h"

#include "platform/core/NumberFormat.h"

TQMVwwMemTable::TQMVwwMemTable(std::string name) : gv::Dataset(std::move(name)) {}

bool TQMVwwMemTable::FindKey(const gv::Value& key)
{
    // Suits an index of exactly one field; with any other index the overload below throws.
    return FindKey(std::vector<gv::Value>{key});
}

bool TQMVwwMemTable::FindKey(const std::vector<gv::Value>& keyValues)
{
    // Every field of the index needs a value, in index order; a partial key is refused.
    if (static_cast<int>(keyValues.size()) != indexFieldCount())
        throw gv::DatasetError("Table '" + name() + "': " + std::to_string(keyValues.size()) +
                               " key values for the index \"" + indexFieldNames() + "\"");
    return findKey(keyValues, true);
}

bool TQMVwwMemTable::FindPoint(gv::Field& theField, std::int32_t thePoint)
{
    if (locate(theField.fieldName(), {gv::Value(thePoint)}))
        return true;
    // After a miss the cursor stands past the end rather than on some unrelated record.
    last();
    next(); // past the last record
    return false;
}

void TQMVwwMemTable::CopyToList(std::vector<std::string>& theList) const
{
    theList.clear();
    for (int i = 0; i < fieldCount(); ++i) {
        const gv::Field& f = field(i);
        // Fields of other kinds are left out, but i still counts them, so the numbers in the list
        // can have gaps and remain true field positions.
        if (f.kind() != gv::FieldKind::Data)
            continue;
        const gv::Value v = f.value();
        // Reals in their exact form, so that a copy loses nothing.
        const std::string text = v.type() == gv::Value::Type::Float ? gv::formatFloatExact(v.real()) : f.asString();
        theList.push_back(std::to_string(i) + '\t' + text);
    }
}

void TQMVwwMemTable::CopyFromList(const std::vector<std::string>& theList)
{
    // Outside Edit and Insert the call does nothing and reports nothing. The caller opens the
    // record beforehand and posts it afterwards.
    if (state() != gv::DatasetState::Edit && state() != gv::DatasetState::Insert)
        return;
    // Key fields are passed over below, so the receiving record keeps its own key instead of
    // taking that of the record copied.
    const std::vector<gv::Field*> keys = fieldList(indexFieldNames());
    for (const std::string& line : theList) {
        std::string rest = line;
        // Only the first TAB is a separator; further ones stay in rest as part of the value.
        const std::string indexText = SplitTab(rest);
        std::int32_t index = 0;
        // A bad number stops the copy midway, with the fields of earlier lines already set.
        if (!gv::parseInt32(indexText, index))
            throw gv::DatasetError("'" + indexText + "' is not a valid field number");
        gv::Field& f = field(index);
        bool isKey = false;
        for (const gv::Field* k : keys)
            isKey = isKey || k == &f;
        if (!isKey)
            f.setAsString(rest);
    }
}

std::int32_t TQMVwwMemTable::QMVRecordCount() const
{
    // A closed table counts as empty.
    if (!active())
        return 0;
    return static_cast<std::int32_t>(recordCount());
}

void TQMVwwMemTable::DoBeforePost()
{
    gv::Dataset::doBeforePost();
}

// ---- text-field helpers

std::string SplitField(std::string& theText, char separator)
{
    // "a,b,c" split at the comma returns "a" and leaves "b,c". Without a separator the whole text
    // is returned and theText ends up empty, so "a" and "a," look the same to the caller.
    const auto at = theText.find(separator);
    if (at == std::string::npos) {
        std::string field = std::move(theText);
        theText.clear();
        return field;
    }
    std::string field = theText.substr(0, at);
    theText.erase(0, at + 1);
    return field;
}

std::string SplitComma(std::string& theText)
{
    return SplitField(theText, ',');
}

std::string SplitEquals(std::string& theText)
{
    return SplitField(theText, '=');
}

std::string SplitTab(std::string& theText)
{
    return SplitField(theText, '\t');
}

std::string SplitDot(std::string& theText)
{
    return SplitField(theText, '.');
}

std::string EncodeNote(std::string_view note)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < note.size(); ++i) {
        // Only the pair CR LF becomes /n; a CR or LF standing alone is copied as it is.
        if (note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n') {
            out += "/n";
            ++i;
        } else if (note[i] == '"') {
            // Doubling marks a quote as part of the note, so that a single one can end the field.
            out += "\"\"";
        } else {
            out += note[i];
        }
    }
    out += '"';
    return out;
}

std::string DecodeNote(std::string_view field)
{
    // Only a quoted field is decoded; anything else gives an empty note.
    if (field.empty() || field.front() != '"')
        return std::string();
    // Quotes are resolved first and line breaks in a second pass. If the closing quote is missing,
    // the note runs to the end of the field.
    std::string unquoted;
    for (std::size_t i = 1; i < field.size(); ++i) {
        if (field[i] == '"') {
            if (i + 1 < field.size() && field[i + 1] == '"') {
                unquoted += '"';
                ++i;
                continue;
            }
            break; // the closing quote; anything after it is dropped
        }
        unquoted += field[i];
    }
    std::string out;
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        if (unquoted[i] == '/' && i + 1 < unquoted.size() && unquoted[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += unquoted[i];
        }
    }
    return out;
}

std::string SplitNoteField(std::string& theText)
{
    // An unquoted field ends at the first TAB. In a quoted one the TABs inside belong to the note,
    // so the closing quote has to be found first.
    if (theText.empty() || theText.front() != '"')
        return SplitTab(theText);
    std::size_t i = 1;
    while (i < theText.size()) {
        if (theText[i] == '"') {
            if (i + 1 < theText.size() && theText[i + 1] == '"') {
                // A doubled quote is text, so both characters are stepped over and the search goes
                // on.
                i += 2;
                continue;
            }
            ++i; // past the closing quote
            break;
        }
        ++i;
    }
    // The field keeps its quotes, as DecodeNote expects them. Without a closing quote, i has
    // reached the end and the whole text becomes the field.
    std::string field = theText.substr(0, i);
    std::string rest = theText.substr(i);
    field += SplitTab(rest); // whatever stands between the quote and the TAB
    theText = std::move(rest);
    return field;
}
