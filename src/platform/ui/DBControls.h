#pragma once

// Editors bound to one field of a dataset. Each shows the field of the
// current record and follows the cursor; what the user enters is written
// when the editing is finished (Enter, leaving the editor, a choice made),
// the dataset going into Edit state as needed and the record staying there
// until the form posts or cancels it. A value the field cannot take is
// reported through gv::userInterface() and the editor shows the stored
// value again. Typed text not yet written is written first when a
// navigator or the grid posts (see flushPendingEdits).
//
// Binding:
//   auto* e = new gv::DBEdit(this);
//   e->setDataSource(&doc.dsPoint);       // or setDataSet(&doc.tblPoint)
//   e->setDataField("Elevation");
//
// The editors are read-only (or ignore the user) while the dataset is
// closed or empty, the field is read-only or calculated, or the editor
// itself is set read-only; they never enable or disable themselves.

#include "platform/core/BaseTypes.h"
#include "platform/core/Dataset.h"
#include "platform/ui/DataLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QButtonGroup;
class QGridLayout;

namespace gv {

// What every field editor shares: the binding and the writing.
class DBFieldControl {
public:
    DBFieldControl(const DBFieldControl&) = delete;
    DBFieldControl& operator=(const DBFieldControl&) = delete;

    void setDataSet(Dataset* dataSet);
    void setDataSource(DataSource* source);
    Dataset* dataSet() const { return link_.dataSet(); }
    void setDataField(std::string_view fieldName);
    const std::string& dataField() const { return fieldName_; }
    // The bound field; null when unbound, the dataset is closed or lacks it.
    Field* field() const;

    bool isDataReadOnly() const { return readOnly_; }
    void setDataReadOnly(bool readOnly);
    // True when what the user enters can be written now.
    bool canModify() const;
    // Whether the field refused what the user entered since the last call
    // (the user was told); a form can then stay open instead of going on.
    bool takeRefusal() { return std::exchange(refused_, false); }

protected:
    explicit DBFieldControl(QObject* self);
    virtual ~DBFieldControl();

    // Shows the field of the current record (or nothing).
    virtual void showField() = 0;
    // True while the user has entered something not yet written.
    virtual bool hasPendingInput() const { return false; }
    // Writes that input; false when the field refused it.
    virtual bool writePendingInput() { return true; }

    bool write(const Value& value);
    bool writeText(const QString& text, const NotInListEvent* notInList = nullptr);
    void refresh() { showField(); }
    // The user began to change the value: the record goes into editing at
    // once (as the first key in a data-aware edit does), so that whatever
    // follows the dataset's state, such as Save and Cancel, does so too.
    void startEditing();

private:
    void changed(DataChange change);
    // True on a hidden page of a window on screen.
    bool hiddenInShownWindow() const;

    QObject* self_;
    QObject* shown_; // hears the widget shown, to show a field it missed
    bool stale_ = false;
    DatasetLink link_;
    PendingEdit pending_;
    std::string fieldName_;
    bool readOnly_ = false;
    bool refused_ = false;
};

// A line of text: the display format while it shows, the plain value
// while it edits. Esc puts the stored value back.
class DBEdit : public QLineEdit, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);

protected:
    void showField() override;
    bool hasPendingInput() const override { return isModified(); }
    bool writePendingInput() override { return commit(); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool commit();
    bool writing_ = false;
};

// A number with up and down steps; each step and each finished entry is
// written. Decimals, range and step are the spin box's own settings.
class DBSpinEdit : public QDoubleSpinBox, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBSpinEdit(QWidget* parent = nullptr);

protected:
    void showField() override;
    bool hasPendingInput() const override;
    bool writePendingInput() override;

private:
    bool commit();
    bool showing_ = false;
    bool lastWriteOk_ = true;
};

// A box for a boolean field, or for a field whose two values are given as
// texts (setValueChecked("1"), setValueUnchecked("0")).
class DBCheckBox : public QCheckBox, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setValueChecked(const QString& text) { checkedText_ = text; refresh(); }
    void setValueUnchecked(const QString& text) { uncheckedText_ = text; refresh(); }

protected:
    void showField() override;

private:
    void userClicked(bool checked);
    QString checkedText_, uncheckedText_;
};

// Radio buttons, one per item, each standing for a value of the field
// (values given as texts; without them an item stands for its index).
// A value no item stands for leaves every button unchecked.
class DBRadioGroup : public QGroupBox, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    DBRadioGroup(const QString& title, QWidget* parent = nullptr);

    void setItems(const QStringList& captions);
    QStringList items() const { return items_; }
    void setValues(const QStringList& values);
    QStringList values() const { return values_; }
    void setColumns(int columns);
    int columns() const { return columns_; }

    // The checked item; -1 when none. Setting it writes, as a click does.
    int itemIndex() const;
    void setItemIndex(int index);

signals:
    // The user's choice was written.
    void itemChosen(int index);

protected:
    void showField() override;

private:
    void rebuild();
    void chosen(int index);
    int indexOfField() const;
    QString valueOf(int index) const;

    QStringList items_, values_;
    int columns_ = 1;
    bool showing_ = false;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

// Several lines of text. Line breaks are stored as CR LF, the way notes
// travel through the project file.
class DBMemo : public QPlainTextEdit, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBMemo(QWidget* parent = nullptr);

protected:
    void showField() override;
    bool hasPendingInput() const override;
    bool writePendingInput() override { return commit(); }
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool commit();
    bool writing_ = false;
};

// A colour field (TColor, 0x00BBGGRR) as a list of colour swatches: the
// standard colours, any other colour the field holds, and "Custom..."
// which asks for a colour.
class DBColorCombo : public QComboBox, public DBFieldControl {
    Q_OBJECT

public:
    using ColorChooser = std::function<std::optional<TColor>(TColor current)>;

    explicit DBColorCombo(QWidget* parent = nullptr);

    // The colour shown; setting it writes, as a choice does.
    std::optional<TColor> color() const;
    void setColor(TColor color);

    // Asks the user for a colour; a modal colour dialog at first.
    void setColorChooser(ColorChooser chooser) { chooser_ = std::move(chooser); }

protected:
    void showField() override;

private:
    int indexOf(TColor color) const;
    int addColor(TColor color, const QString& name);
    void chosen(int index);

    ColorChooser chooser_;
    int customIndex_ = -1;
};

// A list of pictures with texts, each item standing for an integer value:
// its item data (addItem(icon, text, value)), else its index.
class DBImageCombo : public QComboBox, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBImageCombo(QWidget* parent = nullptr);

    int valueAt(int index) const;
    int indexOfValue(int value) const;

protected:
    void showField() override;

private:
    void chosen(int index);
};

// The combo box's item that matches the typed text without regard to case,
// in the list's own spelling; the typed text when no item matches.
QString listedText(const QComboBox& combo, const QString& typed);

// A lookup field with the values of its lookup table to choose from; the
// text typed is matched against them. A value not in the list goes to
// onNotInList, which may add it to the lookup table; unassigned, such a
// value is refused with a message.
class DBLookupCombo : public QComboBox, public DBFieldControl {
    Q_OBJECT

public:
    explicit DBLookupCombo(QWidget* parent = nullptr);

    NotInListEvent onNotInList;

    void showPopup() override;

protected:
    void showField() override;
    bool hasPendingInput() const override;
    bool writePendingInput() override { return commit(currentText()); }

private:
    void refreshList();
    bool commit(const QString& text);

    DatasetLink lookupLink_;
    bool listDirty_ = true;
    bool writing_ = false;
};

// Whether any data-aware editor on the form refused an entry since it was
// last asked (the user was told); every editor's refusal is cleared.
bool takeRefusals(const QWidget& form);

// Forgets the editors' refusals at each key or mouse press the form's window
// receives, before the press moves the focus: what takeRefusals then sees
// was refused by the press that confirms the form (leaving the edit for
// OK), while an older refusal, which the user has read, holds nothing up.
// Call when the form is shown; once is enough.
void watchRefusals(QWidget& form);

} // namespace gv
