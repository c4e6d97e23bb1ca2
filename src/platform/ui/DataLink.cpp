/*
 * Carries changes between a dataset and the widgets bound to it. DatasetLink passes notifications
 * to a widget's handler; in the other direction valueFromText() turns typed text into a Value and
 * setFieldFromUser() stores it, starting an edit only when the value differs. Text that editors
 * still hold is reached through PendingEdit objects in one program-wide list, which
 * flushPendingEdits() walks for a given dataset. Standard exceptions end as a message and a false
 * result, an Abort as false alone.
 */
#include "platform/ui/DataLink.h"

#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/UiServices.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace gv {

// ---------------------------------------------------------------- DatasetLink

DatasetLink::DatasetLink(Handler handler) : handler_(std::move(handler)) {}

DatasetLink::~DatasetLink()
{
    // The listener captures this, so it must be removed before the object is gone.
    setDataSet(nullptr);
}

void DatasetLink::setDataSet(Dataset* dataSet)
{
    Dataset* old = tracker_.dataSet();
    if (old == dataSet)
        return;
    // tracker_ reads null once the old dataset is destroyed, so removeListener() is not called on
    // a dead one.
    if (old)
        old->removeListener(id_);
    id_ = 0;
    tracker_.setDataSet(dataSet);
    if (dataSet)
        id_ = dataSet->addListener([this](DataChange c, Field* f, Dataset&) {
            if (handler_)
                handler_(c, f);
        });
}

// ---------------------------------------------------------------- texts and values

QString fieldCaption(const Field& field)
{
    return QString::fromStdString(field.displayLabel()).replace(QLatin1Char('~'), QLatin1Char(' '));
}

namespace {

QLocale userLocale()
{
    QLocale l;
    // "1,5" must not read as 15 where the comma groups thousands.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
}

std::optional<Value> fail(QString* error, const QString& message)
{
    // A caller that only needs to know whether the text fits may pass no string.
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

std::optional<Value> valueFromText(const Field& field, const QString& text, QString* error)
{
    const FieldType type = field.dataType();
    // Text fields keep blanks as typed and only an empty string is null. The other types trim
    // first, so three blanks are null for a number.
    if (type == FieldType::String || type == FieldType::Memo)
        return text.isEmpty() ? Value() : Value(text.toStdString());

    const QString t = text.trimmed();
    if (t.isEmpty())
        return Value();
    const std::string utf8 = t.toStdString();
    const QString quoted = QLatin1Char('\'') + t + QLatin1Char('\'');
    switch (type) {
    case FieldType::Integer: {
        std::int32_t i = 0;
        if (parseInt32(utf8, i))
            return Value(i);
        bool ok = false;
        const int j = userLocale().toInt(t, &ok);
        if (ok)
            return Value(static_cast<std::int32_t>(j));
        return fail(error, quoted + QStringLiteral(" is not a valid whole number for ") + fieldCaption(field) +
                               QLatin1Char('.'));
    }
    case FieldType::Float: {
        double d = 0;
        // The program's own form goes first, so text it accepts means the same in every locale;
        // the user's locale is asked only about what it refuses.
        if (parseFloat(utf8, d))
            return Value(d);
        bool ok = false;
        d = userLocale().toDouble(t, &ok);
        // The locale's conversion can report success for infinity or NaN, which are refused here.
        if (ok && std::isfinite(d))
            return Value(d);
        return fail(error,
                    quoted + QStringLiteral(" is not a valid number for ") + fieldCaption(field) + QLatin1Char('.'));
    }
    case FieldType::Boolean: {
        const auto is = [&](const std::string& s) { return t.compare(QString::fromStdString(s), Qt::CaseInsensitive) == 0; };
        // The true side is tested first, so text that would fit both sides reads as true.
        if (is(field.trueText()) || is("True") || t == QLatin1String("1"))
            return Value(true);
        if (is(field.falseText()) || is("False") || t == QLatin1String("0"))
            return Value(false);
        return fail(error,
                    quoted + QStringLiteral(" is not a valid value for ") + fieldCaption(field) + QLatin1Char('.'));
    }
    case FieldType::String:
    case FieldType::Memo: break;
    }
    return Value(utf8);
}

QString editTextOf(const Field& field)
{
    return QString::fromStdString(field.asString());
}

QStringList lookupList(const Field& lookupField)
{
    QStringList out;
    const Dataset* table = lookupField.lookupDataSet();
    if (lookupField.kind() != FieldKind::Lookup || !table || !table->active())
        return out;
    const Field* result = table->findField(lookupField.lookupResultField());
    if (!result)
        return out;
    const std::size_t n = table->recordCount();
    out.reserve(static_cast<qsizetype>(n));
    // Reads each row by its bookmark, without moving the lookup table's current record.
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(QString::fromStdString(result->displayTextAt(table->bookmarkAt(i))));
    return out;
}

// ---------------------------------------------------------------- writing

bool runForUser(const std::function<void()>& action)
{
    // The Abort handler has to stand first, or an Abort derived from std::exception would be shown
    // as an error. Exceptions of other kinds pass through to the caller.
    try {
        action();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const std::exception& e) {
        userInterface().showException(e.what());
        return false;
    }
}

namespace {

// A typed value in the field's own type, so that comparing with the stored
// value does not tell 2 from 2.0.
Value normalised(const Field& field, const Value& v)
{
    if (field.dataType() == FieldType::Float && v.type() == Value::Type::Integer)
        return Value(static_cast<double>(v.integer()));
    // Empty text is null, as in valueFromText(), so clearing a field that is already null counts
    // as no change.
    if ((field.dataType() == FieldType::String || field.dataType() == FieldType::Memo) &&
        v.type() == Value::Type::String && v.text().empty())
        return Value();
    return v;
}

bool missingFromLookup(const Field& field, const Value& v)
{
    Dataset* lookup = field.lookupDataSet();
    if (field.kind() != FieldKind::Lookup || !lookup || !lookup->active() || v.isNull())
        return false;
    // The result field serves both as the key searched and as the value wanted, so a null answer
    // is taken to mean that no record holds v.
    return lookup->lookup(field.lookupResultField(), {v}, field.lookupResultField()).isNull();
}

std::string textOf(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Integer: return std::to_string(v.integer());
    case Value::Type::Float: return formatFloatGeneral(v.real());
    case Value::Type::Boolean: return v.boolean() ? "True" : "False";
    case Value::Type::String: return v.text();
    }
    return {};
}

} // namespace

bool setFieldFromUser(Field& field, const Value& value, const NotInListEvent* notInList)
{
    Dataset& ds = field.dataSet();
    const Value v = normalised(field, value);
    bool startedEdit = false;
    // Takes back only an Edit state that this call began and nothing has modified; an edit the
    // user already had open stays. An error from cancel() is dropped, since the failure that led
    // here is the one that counts.
    const auto undoEdit = [&] {
        if (startedEdit && ds.state() == DatasetState::Edit && !ds.modified()) {
            try {
                ds.cancel();
            } catch (...) {
            }
        }
    };
    try {
        // Entering 2 in a Float field that holds 2.0 stops here, because normalised() has already
        // made it 2.0.
        if (ds.active() && field.value() == v)
            return true;
        if (ds.state() == DatasetState::Browse) {
            ds.edit();
            startedEdit = true;
        }
        // Without an assigned handler the value goes straight to setValue(). A handler that
        // answers true must have added it by then, and one that answers false ends the call with
        // no message from here.
        if (field.kind() == FieldKind::Lookup && notInList && notInList->assigned() && missingFromLookup(field, v)) {
            if (!notInList->raise(textOf(v), field)) {
                undoEdit();
                return false;
            }
        }
        field.setValue(v);
        return true;
    } catch (const Abort&) {
        undoEdit();
        return false;
    } catch (const std::exception& e) {
        undoEdit();
        userInterface().showException(e.what());
        return false;
    }
}

bool setFieldTextFromUser(Field& field, const QString& text, const NotInListEvent* notInList)
{
    QString error;
    // Converted before the dataset is touched, so unreadable text starts no edit.
    const std::optional<Value> v = valueFromText(field, text, &error);
    if (!v) {
        userInterface().showException(error.toStdString());
        return false;
    }
    return setFieldFromUser(field, *v, notInList);
}

// ---------------------------------------------------------------- pending edits

namespace {

std::vector<PendingEdit*>& pendingEdits()
{
    // Holds bare addresses and owns nothing: each PendingEdit adds itself and must take itself off
    // when destroyed, which is why the class cannot be copied. Being local, the list exists as
    // soon as the first one registers.
    static std::vector<PendingEdit*> all;
    return all;
}

} // namespace

PendingEdit::PendingEdit(std::function<bool()> write) : write_(std::move(write))
{
    pendingEdits().push_back(this);
}

PendingEdit::~PendingEdit()
{
    std::erase(pendingEdits(), this);
}

bool flushPendingEdits(const Dataset& dataSet)
{
    // Writing may lead back here (a cell editor writes through a model that
    // flushes before it moves): the outer flush already covers it.
    static bool flushing = false;
    if (flushing)
        return true;
    flushing = true;
    // Runs on an exception from write() too; a flag left set would make every later flush report
    // success without writing.
    ScopeGuard done([] { flushing = false; });
    const std::vector<PendingEdit*> snapshot = pendingEdits();
    bool ok = true;
    for (PendingEdit* p : snapshot) {
        const auto& now = pendingEdits();
        // A write may destroy or create editors, so the loop walks a copy and looks each pointer
        // up in the live list first. Only then may p be dereferenced.
        if (std::find(now.begin(), now.end(), p) == now.end() || p->dataSet() != &dataSet)
            continue;
        // write() stands left of && so that it runs even after an earlier refusal; swapped, the
        // remaining editors would keep their text unwritten.
        ok = p->write() && ok;
    }
    return ok;
}

} // namespace gv
