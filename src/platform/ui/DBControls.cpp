/*
 * Binds Qt editors to one dataset field each through the shared DBFieldControl part. Dataset news
 * arrives at changed(), which ends in the control's showField(); user input goes the other way,
 * through write() or writeText(), which store into the field and remember a refusal. A refused
 * write makes the control show the stored value again. Flags such as writing_ and showing_, and
 * signal blockers, keep the two directions from feeding each other. Typed text still unwritten is
 * reached through pending_, and takeRefusals() collects the refusals of a whole form.
 */
#include "platform/ui/DBControls.h"

#include "platform/core/NumberFormat.h"
#include "platform/ui/ButtonAccessibility.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QWindow>

#include <cmath>
#include <functional>
#include <utility>

namespace gv {

// ---------------------------------------------------------------- DBFieldControl

namespace {

// Runs an action when the watched widget is shown.
class WhenShown : public QObject {
public:
    WhenShown(QObject* watched, std::function<void()> action) : QObject(watched), action_(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            action_();
        // The event is only observed; false lets it go on to the widget.
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

// The widget must stand before DBFieldControl in a derived class's base list: self is used here at
// once, as parent of the WhenShown object and to install its filter. pending_ answers true when
// nothing waits to be written and false only when the waiting input was refused.
DBFieldControl::DBFieldControl(QObject* self)
    : self_(self), shown_(new WhenShown(self,
                                        [this] {
                                            // Cleared before showing, so changes missed while
                                            // hidden cost one refresh, however many there were.
                                            if (std::exchange(stale_, false))
                                                showField();
                                        })),
      link_([this](DataChange c, Field*) { changed(c); }),
      pending_([this] { return !hasPendingInput() || writePendingInput(); })
{
}

DBFieldControl::~DBFieldControl()
{
    // The widget part outlives this one for a moment; nothing it signals
    // or hears may reach the binding any more.
    QObject::disconnect(self_, nullptr, self_, nullptr);
    self_->removeEventFilter(shown_);
    // A child of the widget; deleting it here takes it off the widget's child list, so it is not
    // deleted twice.
    delete shown_;
}

// False while the window itself is hidden, so a form not yet on screen is still filled as its data
// arrives.
bool DBFieldControl::hiddenInShownWindow() const
{
    const auto* w = qobject_cast<const QWidget*>(self_);
    return w && !w->isVisible() && w->window()->isVisible();
}

// Both links must name the same dataset: link_ brings its changes, pending_ offers it the input
// not yet written.
void DBFieldControl::setDataSet(Dataset* dataSet)
{
    link_.setDataSet(dataSet);
    pending_.setDataSet(dataSet);
    showField();
}

// Takes the dataset the source has now; the source itself is not kept.
void DBFieldControl::setDataSource(DataSource* source)
{
    setDataSet(source ? source->dataSet() : nullptr);
}

void DBFieldControl::setDataField(std::string_view fieldName)
{
    fieldName_ = std::string(fieldName);
    showField();
}

// Looked up by name at each call and not kept, so closing or reopening the dataset leaves no old
// pointer here.
Field* DBFieldControl::field() const
{
    Dataset* ds = dataSet();
    if (!ds || fieldName_.empty() || !ds->active())
        return nullptr;
    return ds->findField(fieldName_);
}

void DBFieldControl::setDataReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    showField();
}

bool DBFieldControl::canModify() const
{
    const Field* f = field();
    if (!f || readOnly_ || f->readOnly() || f->kind() == FieldKind::Calculated)
        return false;
    const Dataset& ds = f->dataSet();
    // Outside Edit and Insert a valid bookmark stands for a current record that can be edited.
    // Insert needs none, so the first record of an empty dataset can be filled in.
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert || ds.bookmark().valid();
}

void DBFieldControl::changed(DataChange change)
{
    // Another field of the record changed, or the record went into editing,
    // while the user is typing here: keep the typing.
    if ((change == DataChange::Field || change == DataChange::State) && hasPendingInput())
        return;
    // Controls enabled again after a quiet load hear the state and then the
    // whole table: the record is shown once, at the second.
    if (change == DataChange::State && dataSet() && dataSet()->dataSetChangeFollows())
        return;
    // On a hidden page nobody sees the value, but a screen reader hears of
    // each new text or check: a calculation that moves through the tables
    // would tell it of the fields of every page. The field shows when the
    // page does.
    if (hiddenInShownWindow()) {
        stale_ = true;
        return;
    }
    // This refresh covers earlier ones missed while hidden, so the next show event need not repeat
    // it.
    stale_ = false;
    showField();
}

void DBFieldControl::startEditing()
{
    Field* f = field();
    if (!f || !canModify())
        return;
    Dataset& ds = f->dataSet();
    // A record already in Edit or Insert stays as it is.
    if (ds.state() == DatasetState::Browse)
        ds.edit();
}

// False means either that nothing may be written now or that the field refused the value; only the
// refusal is remembered in refused_.
bool DBFieldControl::write(const Value& value)
{
    Field* f = field();
    if (!f || !canModify())
        return false;
    const bool ok = setFieldFromUser(*f, value);
    // A later success does not clear an earlier refusal; that takes takeRefusal().
    refused_ = refused_ || !ok;
    return ok;
}

bool DBFieldControl::writeText(const QString& text, const NotInListEvent* notInList)
{
    Field* f = field();
    if (!f || !canModify())
        return false;
    const bool ok = setFieldTextFromUser(*f, text, notInList);
    refused_ = refused_ || !ok;
    return ok;
}

namespace {

bool isNumber(const Field& f)
{
    return f.dataType() == FieldType::Integer || f.dataType() == FieldType::Float;
}

} // namespace

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DBFieldControl(this)
{
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
    connect(this, &QLineEdit::textEdited, this, [this] { startEditing(); });
    showField();
}

void DBEdit::showField()
{
    const Field* f = field();
    // Only text fields with a declared size limit the typing: a String field of size 20 stops at
    // 20 characters, while a number field gets 32767, the line edit's default.
    const bool sized = f && (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) && f->size() > 0;
    // The length set again, even unchanged, sets the text anew: the cursor
    // and selection go and a screen reader hears of it. The alignment set
    // again repaints.
    if (const int length = sized ? f->size() : 32767; maxLength() != length)
        setMaxLength(length);
    if (const Qt::Alignment align = (f && isNumber(*f) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        alignment() != align)
        setAlignment(align);
    QString text;
    if (f)
        text = hasFocus() ? editTextOf(*f) : QString::fromStdString(f->displayText());
    if (text != this->text())
        setText(text);
    // Needed even when setText() was skipped: the modified flag is what marks input as pending,
    // and here the text equals the field.
    setModified(false);
    setReadOnly(!canModify());
}

// True also when there was nothing to write, so that a post can go on. After an attempt
// showField() clears the modified flag, so a refused text is dropped and not tried again at the
// next focus change.
bool DBEdit::commit()
{
    if (writing_ || !isModified())
        return true;
    bool ok = false;
    {
        // A message about the value moves the focus, which finishes the
        // editing a second time.
        QScopedValueRollback<bool> guard(writing_, true);
        ok = writeText(text());
    }
    showField();
    return ok;
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Text typed but not yet written must survive the focus coming back; showField() would replace
    // it.
    if (!isModified()) {
        showField(); // the plain value to edit
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            selectAll();
    }
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // QLineEdit does not signal editingFinished when the focus goes to a popup or another window;
    // this call writes the text then too. After the signal it normally finds nothing modified and
    // returns.
    commit();
    if (!isModified())
        showField(); // the display format again
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    // Only the text goes back; the record stays in the Edit state that typing began. With nothing
    // typed, Esc goes on to QLineEdit and can reach the form from there.
    if (event->key() == Qt::Key_Escape && isModified()) {
        showField();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBSpinEdit

DBSpinEdit::DBSpinEdit(QWidget* parent) : QDoubleSpinBox(parent), DBFieldControl(this)
{
    setKeyboardTracking(false); // typing is written when finished, steps at once
    setDecimals(0);
    setRange(-2147483647.0, 2147483647.0);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!showing_)
            lastWriteOk_ = commit();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { startEditing(); });
    showField();
}

void DBSpinEdit::showField()
{
    // setValue() emits valueChanged; showing_ keeps that from writing the shown, perhaps rounded,
    // number back into the field.
    QScopedValueRollback<bool> guard(showing_, true);
    const Field* f = field();
    // Without a field the box goes to its minimum, where Qt shows the special value text if one is
    // set.
    setValue(f ? f->asFloat() : minimum());
    setReadOnly(!canModify());
}

bool DBSpinEdit::hasPendingInput() const
{
    const Field* f = field();
    // The field may hold more digits than the box shows, so half of the last shown digit is
    // allowed: with 2 decimals the limit is 0.005, and a stored 1.234 shown as 1.23 is not
    // pending.
    return f && std::abs(valueFromText(cleanText()) - f->asFloat()) > 0.5 * std::pow(10.0, -decimals());
}

bool DBSpinEdit::writePendingInput()
{
    // Reset first, because interpretText() emits no valueChanged when the typed number equals the
    // current value, and an older failure would then be returned.
    lastWriteOk_ = true;
    interpretText(); // a changed value comes back through valueChanged
    return lastWriteOk_;
}

bool DBSpinEdit::commit()
{
    const Field* f = field();
    if (!f)
        return true;
    bool ok = false;
    if (f->dataType() == FieldType::Integer) {
        try {
            // The range can be set wider than 32 bits; a number that does not fit counts as a
            // failed write, and the stored value is shown again.
            ok = write(Value(roundToInt32(value())));
        } catch (const std::range_error&) {
            ok = false;
        }
    } else {
        ok = write(Value(value()));
    }
    if (!ok)
        showField();
    return ok;
}

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), DBFieldControl(this)
{
    installButtonAccessibility();
    // clicked follows the mouse, the keyboard and click(), but not setChecked(), so showing a
    // record writes nothing.
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::userClicked);
    showField();
}

// checkedText_, if set, decides before the field's type does: with "1" given, a stored "2" shows
// unchecked although it is not zero. A null field shows unchecked.
void DBCheckBox::showField()
{
    const Field* f = field();
    bool on = false;
    if (f && !f->isNull()) {
        if (!checkedText_.isEmpty())
            on = QString::fromStdString(f->asString()).compare(checkedText_, Qt::CaseInsensitive) == 0;
        else if (f->dataType() == FieldType::Boolean)
            on = f->asBoolean();
        else if (isNumber(*f))
            on = f->asFloat() != 0;
        else
            on = QString::fromStdString(f->asString()).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    const QSignalBlocker block(this);
    setChecked(on);
}

void DBCheckBox::userClicked(bool checked)
{
    const Field* f = field();
    bool ok = false;
    if (f && canModify()) {
        // Each side falls back to the field's type on its own when its text is empty, writing 1 or
        // 0, or the words that showField() reads back.
        const QString& text = checked ? checkedText_ : uncheckedText_;
        if (!text.isEmpty())
            ok = writeText(text);
        else if (f->dataType() == FieldType::Boolean)
            ok = write(Value(checked));
        else if (isNumber(*f))
            ok = write(Value(static_cast<std::int32_t>(checked ? 1 : 0)));
        else
            ok = write(Value(checked ? "True" : "False"));
    }
    // The click has already changed the box, so a value that was not written has to be undone on
    // screen.
    if (!ok)
        showField();
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(QWidget* parent) : DBRadioGroup(QString(), parent) {}

DBRadioGroup::DBRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), DBFieldControl(this), group_(new QButtonGroup(this)), grid_(new QGridLayout(this))
{
    // Toggled, not clicked: a screen reader's toggle chooses too.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // The button losing its check is reported too, with on false; only the newly checked one
        // counts as a choice.
        if (on && !showing_)
            chosen(id);
    });
    showField();
}

void DBRadioGroup::setItems(const QStringList& captions)
{
    items_ = captions;
    rebuild();
}

void DBRadioGroup::setValues(const QStringList& values)
{
    values_ = values;
    showField();
}

void DBRadioGroup::setColumns(int columns)
{
    // At least one, since rebuild() divides by it.
    columns_ = std::max(1, columns);
    rebuild();
}

// Items fill the columns top to bottom, then left to right.
void DBRadioGroup::rebuild()
{
    // buttons() returns a list of its own, so removing from the group does not disturb the loop.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    // Rounded up: 5 items in 2 columns give 3 per column, so items 0 to 2 fill the first and 3 and
    // 4 the second.
    const int perColumn = static_cast<int>((items_.size() + columns_ - 1) / columns_);
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        group_->addButton(b, i);
        grid_->addWidget(b, perColumn > 0 ? i % perColumn : 0, perColumn > 0 ? i / perColumn : 0);
    }
    showField();
}

QString DBRadioGroup::valueOf(int index) const
{
    // A values list shorter than the items is allowed; an item past its end stands for its index.
    return index < values_.size() ? values_[index] : QString::number(index);
}

int DBRadioGroup::indexOfField() const
{
    const Field* f = field();
    if (!f || f->isNull())
        return -1;
    const Value stored = f->value();
    for (int i = 0; i < items_.size(); ++i) {
        // The item's text is converted as for this field, so values are compared and not
        // spellings; an item whose text does not convert is passed over. The first match wins
        // among duplicates.
        const std::optional<Value> v = valueFromText(*f, valueOf(i));
        // An item read as the integer 2 also matches a stored real 2.0.
        if (v && (*v == stored || (v->type() == Value::Type::Integer && stored.type() == Value::Type::Float &&
                                   v->integer() == stored.real())))
            return i;
    }
    return -1;
}

int DBRadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void DBRadioGroup::setItemIndex(int index)
{
    // An index out of range, -1 included, is ignored, so the choice cannot be cleared this way.
    if (index >= 0 && index < items_.size())
        chosen(index);
}

void DBRadioGroup::chosen(int index)
{
    // itemChosen goes out only after the write succeeded and the group shows the stored value, so
    // a listener can read either.
    if (canModify() && writeText(valueOf(index))) {
        showField();
        emit itemChosen(index);
        return;
    }
    // The clicked button is already checked; this moves the check back to the stored value's item.
    showField();
}

void DBRadioGroup::showField()
{
    const int index = indexOfField();
    if (index == group_->checkedId())
        return;
    const QScopedValueRollback showing(showing_, true);
    // An exclusive group cannot show "none" directly.
    group_->setExclusive(false);
    // Ids start at 0, so with index -1 none matches and the whole group is cleared.
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == index);
    group_->setExclusive(true);
}

// ---------------------------------------------------------------- DBMemo

namespace {

QString fromStoredLines(const std::string& text)
{
    // toPlainText() gives single line feeds; with CR LF left in, showField() would see a
    // difference at each refresh and set the text anew.
    return QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), DBFieldControl(this)
{
    // The first change sets the modified flag and opens the record for editing; further typing
    // leaves the flag set and sends no new signal.
    connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (modified)
            startEditing();
    });
    showField();
}

void DBMemo::showField()
{
    const Field* f = field();
    const QString text = f ? fromStoredLines(f->asString()) : QString();
    // setPlainText() loses the cursor, the selection and the undo history, so equal text is left
    // alone.
    if (text != toPlainText())
        setPlainText(text);
    document()->setModified(false);
    setReadOnly(!canModify());
}

bool DBMemo::hasPendingInput() const
{
    return document()->isModified();
}

bool DBMemo::commit()
{
    if (writing_ || !document()->isModified())
        return true;
    bool ok = false;
    {
        // A message about the value can take the focus, and focusOutEvent() would then commit the
        // same text again.
        QScopedValueRollback<bool> guard(writing_, true);
        QString text = toPlainText();
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        ok = writeText(text);
    }
    if (ok)
        document()->setModified(false); // keep the cursor where the user left it
    else
        showField();
    return ok;
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    commit();
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && document()->isModified()) {
        showField();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBColorCombo

namespace {

struct NamedColor {
    TColor color;
    const char* name;
};

// Red is in the low byte: 0x000080 is Maroon and 0x800000 is Navy.
constexpr NamedColor kStandardColors[] = {
    {0x000000, "Black"},  {0x000080, "Maroon"}, {0x008000, "Green"},   {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"}, {0x808000, "Teal"},    {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},    {0x00FF00, "Lime"},    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},   {0xFFFFFF, "White"},
};

QIcon swatch(TColor color)
{
    QPixmap pm(16, 12);
    pm.fill(toQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // A one-pixel outline drawn with the full width and height would fall outside the pixmap on
    // the right and at the bottom.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

} // namespace

DBColorCombo::DBColorCombo(QWidget* parent) : QComboBox(parent), DBFieldControl(this)
{
    setIconSize(QSize(16, 12));
    setMaxVisibleItems(8);
    // customIndex_ is still -1 here, so addColor() appends; once "Custom..." is in place, further
    // colours go in before it.
    for (const NamedColor& c : kStandardColors)
        addColor(c.color, QString::fromLatin1(c.name));
    addItem(QStringLiteral("Custom..."));
    customIndex_ = count() - 1;
    chooser_ = [this](TColor current) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(toQColor(current), this, QStringLiteral("Color"));
        if (!c.isValid())
            return std::nullopt;
        return fromQColor(c);
    };
    connect(this, &QComboBox::activated, this, &DBColorCombo::chosen);
    showField();
}

int DBColorCombo::indexOf(TColor color) const
{
    for (int i = 0; i < count(); ++i)
        if (i != customIndex_ && itemData(i).toInt() == color)
            return i;
    return -1;
}

int DBColorCombo::addColor(TColor color, const QString& name)
{
    // Inserting before "Custom..." keeps that item last, and customIndex_ must move with it: the
    // first extra colour takes index 16 and "Custom..." goes from 16 to 17.
    const int at = customIndex_ >= 0 ? customIndex_ : count();
    insertItem(at, swatch(color), name, QVariant(static_cast<int>(color)));
    if (customIndex_ >= 0)
        ++customIndex_;
    return at;
}

std::optional<TColor> DBColorCombo::color() const
{
    const int i = currentIndex();
    if (i < 0 || i == customIndex_)
        return std::nullopt;
    return static_cast<TColor>(itemData(i).toInt());
}

void DBColorCombo::setColor(TColor color)
{
    int i = indexOf(color);
    if (i < 0)
        i = addColor(color, toQColor(color).name().toUpper());
    chosen(i);
}

void DBColorCombo::chosen(int index)
{
    if (index == customIndex_) {
        const std::optional<TColor> picked = chooser_ ? chooser_(color().value_or(0)) : std::nullopt;
        // Nothing is written on a cancel, but the combo already stands on "Custom..." and must
        // return to the stored colour.
        if (!picked) {
            showField();
            return;
        }
        index = indexOf(*picked);
        if (index < 0)
            index = addColor(*picked, toQColor(*picked).name().toUpper());
    }
    if (index >= 0 && canModify())
        write(Value(static_cast<std::int32_t>(itemData(index).toInt())));
    showField();
}

void DBColorCombo::showField()
{
    const Field* f = field();
    int index = -1;
    if (f && !f->isNull()) {
        const TColor c = f->asInteger();
        index = indexOf(c);
        // A stored colour missing from the list gets its own item, named by its hex code, and
        // stays there for later records.
        if (index < 0)
            index = addColor(c, toQColor(c).name().toUpper());
    }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

// ---------------------------------------------------------------- DBImageCombo

DBImageCombo::DBImageCombo(QWidget* parent) : QComboBox(parent), DBFieldControl(this)
{
    connect(this, &QComboBox::activated, this, &DBImageCombo::chosen);
    // The combo selects the first item added to it; the field decides.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { showField(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { showField(); });
    showField();
}

int DBImageCombo::valueAt(int index) const
{
    // An item without data stands for its position, so inserting another before it changes its
    // value.
    const QVariant v = itemData(index);
    return v.isValid() ? v.toInt() : index;
}

int DBImageCombo::indexOfValue(int value) const
{
    for (int i = 0; i < count(); ++i)
        if (valueAt(i) == value)
            return i;
    return -1;
}

void DBImageCombo::chosen(int index)
{
    if (index >= 0 && canModify())
        write(Value(static_cast<std::int32_t>(valueAt(index))));
    showField();
}

void DBImageCombo::showField()
{
    const Field* f = field();
    const QSignalBlocker block(this);
    // A value that no item stands for selects nothing, just as null does.
    setCurrentIndex(f && !f->isNull() ? indexOfValue(f->asInteger()) : -1);
}

// ---------------------------------------------------------------- DBLookupCombo

QString listedText(const QComboBox& combo, const QString& typed)
{
    // MatchFixedString compares whole texts without case: typing "oak" finds a listed "Oak". Empty
    // text is not looked up, so it stays empty.
    const int listed = typed.isEmpty() ? -1 : combo.findText(typed, Qt::MatchFixedString);
    return listed >= 0 ? combo.itemText(listed) : typed;
}

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : QComboBox(parent), DBFieldControl(this), lookupLink_([this](DataChange c, Field*) {
          // News of these three kinds keeps the list; the rest only marks it, and refreshList()
          // refills it at the next showing or popup.
          if (c != DataChange::Scroll && c != DataChange::State && c != DataChange::Field)
              listDirty_ = true;
      })
{
    setEditable(true);
    // Typed text must not become an item by itself; a new value enters the list through the lookup
    // table.
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::InlineCompletion);
    connect(this, &QComboBox::activated, this, [this](int i) { commit(itemText(i)); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(currentText()); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { startEditing(); });
    showField();
}

void DBLookupCombo::refreshList()
{
    const Field* f = field();
    Dataset* table = f ? f->lookupDataSet() : nullptr;
    if (table != lookupLink_.dataSet()) {
        lookupLink_.setDataSet(table);
        listDirty_ = true;
    }
    if (!listDirty_)
        return;
    listDirty_ = false;
    // Clearing and filling the list changes the edit text, so what the user has typed is kept
    // aside and put back.
    const QString text = currentText();
    const QSignalBlocker block(this);
    clear();
    if (f)
        addItems(lookupList(*f));
    setEditText(text);
}

void DBLookupCombo::showPopup()
{
    refreshList();
    QComboBox::showPopup();
}

void DBLookupCombo::showField()
{
    refreshList();
    const Field* f = field();
    const QString text = f ? QString::fromStdString(f->asString()) : QString();
    const QSignalBlocker block(this);
    // The index comes first because setting it changes the edit text; a stored value missing from
    // the list gives -1 and is still shown by the next call.
    setCurrentIndex(findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    setEditText(text);
    lineEdit()->setReadOnly(!canModify());
}

bool DBLookupCombo::hasPendingInput() const
{
    const Field* f = field();
    return f && currentText() != QString::fromStdString(f->asString());
}

bool DBLookupCombo::commit(const QString& typed)
{
    const Field* f = field();
    const QString text = listedText(*this, typed);
    if (writing_ || !f)
        return true;
    // One entry may bring both activated and editingFinished; the second finds the text stored and
    // writes nothing. If only the case differs from the stored spelling, the stored one is put
    // back.
    if (text == QString::fromStdString(f->asString())) {
        if (typed != text)
            showField();
        return true;
    }
    bool ok = false;
    {
        QScopedValueRollback<bool> guard(writing_, true);
        // canModify() is asked first, so onNotInList cannot add a value to the lookup table for a
        // field that may not change.
        ok = canModify() && writeText(text, &onNotInList);
    }
    listDirty_ = listDirty_ || ok; // a value the owner added is in the table now
    showField();
    return ok;
}

namespace {

class RefusalWatch : public QObject {
public:
    // The form owns the watch, and the object name is how watchRefusals() finds one already
    // installed.
    explicit RefusalWatch(QWidget& form) : QObject(&form), form_(form) { setObjectName(QStringLiteral("RefusalWatch")); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            takeRefusals(form_);
        return false;
    }

private:
    QWidget& form_;
};

} // namespace

void watchRefusals(QWidget& form)
{
    QWindow* window = form.window()->windowHandle();
    // The window handle does not exist before the native window does; a call made too early
    // installs nothing and can be repeated.
    if (!window || form.findChild<QObject*>(QStringLiteral("RefusalWatch"), Qt::FindDirectChildrenOnly))
        return;
    // Installed on the window because a press on a child widget goes to that child and would not
    // pass a filter on the form.
    window->installEventFilter(new RefusalWatch(form));
}

bool takeRefusals(const QWidget& form)
{
    bool refused = false;
    // The cast finds the DBFieldControl part beside the widget part and gives null for other
    // widgets. takeRefusal() stands left of the ||, so each editor is cleared even after a refusal
    // has been found.
    for (QWidget* w : form.findChildren<QWidget*>())
        if (auto* control = dynamic_cast<DBFieldControl*>(w))
            refused = control->takeRefusal() || refused;
    return refused;
}

} // namespace gv
