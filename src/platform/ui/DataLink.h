#pragma once

// The plumbing shared by the data-aware widgets: a dataset listener that
// survives whichever side goes first, turning what the user typed into a
// field value, writing it with the dataset put into Edit state as needed,
// and the typed text that editors still hold when a record is posted.

#include "platform/core/Dataset.h"
#include "platform/core/Event.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace gv {

// Asked when the user enters a value that a lookup field's table lacks:
// (the text, the lookup field). True when the handler added it to the
// lookup table, so that setting the field can succeed. Unassigned: such a
// value is refused with a message.
using NotInListEvent = Event<bool(const std::string& text, Field& field)>;

// Listens to one dataset. The handler hears every change the dataset
// reports. Destroying the dataset first is safe: the link then reports no
// dataset and never touches it again.
class DatasetLink {
public:
    using Handler = std::function<void(DataChange change, Field* field)>;

    explicit DatasetLink(Handler handler);
    ~DatasetLink();
    DatasetLink(const DatasetLink&) = delete;
    DatasetLink& operator=(const DatasetLink&) = delete;

    void setDataSet(Dataset* dataSet);
    Dataset* dataSet() const { return tracker_.dataSet(); }

private:
    Handler handler_;
    DataSource tracker_; // the dataset clears it when it is destroyed
    ListenerId id_ = 0;
};

// The label as one line ("~" breaks become blanks), for messages.
QString fieldCaption(const Field& field);

// The value a user's text stands for in the field: numbers in the program's
// form ("." decimals) or the user's locale, booleans by the field's texts,
// blank for null. nullopt with a message when the text is not such a value.
std::optional<Value> valueFromText(const Field& field, const QString& text, QString* error = nullptr);

// The text an editor starts from: the plain value, not the display format.
QString editTextOf(const Field& field);

// The values a lookup field offers: its lookup table's result field over
// the table's visible records, in their order. Empty for other fields.
QStringList lookupList(const Field& lookupField);

// Runs an action for the user: a failure is shown through
// gv::userInterface(), gv::Abort passes silently. False when it failed.
bool runForUser(const std::function<void()>& action);

// Writes a value the user gave into the field of the active record. A value
// equal to the stored one changes nothing (no Edit state). Otherwise the
// dataset goes into Edit state when it browses, and the field is set; a
// lookup value missing from the lookup table goes to notInList first.
// Failures are shown to the user and leave the field as it was (an Edit
// state started here for nothing is cancelled again). False on failure.
bool setFieldFromUser(Field& field, const Value& value, const NotInListEvent* notInList = nullptr);
bool setFieldTextFromUser(Field& field, const QString& text, const NotInListEvent* notInList = nullptr);

// Typed text an editor has not written into its field yet. While it is
// registered for a dataset, flushPendingEdits() asks it to write.
class PendingEdit {
public:
    // write: writes the typed text, if any; false when it was refused.
    explicit PendingEdit(std::function<bool()> write);
    ~PendingEdit();
    PendingEdit(const PendingEdit&) = delete;
    PendingEdit& operator=(const PendingEdit&) = delete;

    void setDataSet(const Dataset* dataSet) { ds_ = dataSet; }
    const Dataset* dataSet() const { return ds_; }
    bool write() { return write_(); }

private:
    std::function<bool()> write_;
    const Dataset* ds_ = nullptr;
};

// Has every editor of the dataset write its typed text, as a post from a
// navigator or a window's Save button needs first. False when one refused.
bool flushPendingEdits(const Dataset& dataSet);

} // namespace gv
