#pragma once

// TQMVwwMemTable: the base of every in-memory object table of a project (an
// in-memory dataset plus key and point lookups, a copy of the current record
// to and from a list, and the settings the grids read), and the text-field
// helpers with which project-file lines are split and notes are stored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Dataset.h"
#include "platform/core/Event.h"

class TQMVwwMemTable : public gv::Dataset {
public:
    explicit TQMVwwMemTable(std::string name = {});

    // Per-field edit controls for the grids, one line per field:
    // "field;kind of control;control name;flag". Stored only.
    const std::vector<std::string>& ControlType() const { return FControlType; }
    void setControlType(const std::vector<std::string>& lines) { FControlType = lines; }

    // Per-field picture masks for the grids. Stored only: no table sets
    // masks, so posting validates none (ValidateWithMask and OnInvalidValue
    // are kept for the grids and raise nothing here).
    const std::vector<std::string>& PictureMasks() const { return FPictureMasks; }
    void setPictureMasks(const std::vector<std::string>& lines) { FPictureMasks = lines; }
    bool ValidateWithMask() const { return FUsePictureMask; }
    void setValidateWithMask(bool on) { FUsePictureMask = on; }
    gv::Event<gv::Field&, TQMVwwMemTable&> OnInvalidValue;

    // Locked grid columns; stored for the grids.
    std::int32_t LockCols() const { return fLockCols; }
    void setLockCols(std::int32_t n) { fLockCols = n; }

    // Name of the table's index as the document names it; no behaviour here
    // (the order comes from indexFieldNames()).
    const std::string& IndexName() const { return FIndexName; }
    void setIndexName(std::string name) { FIndexName = std::move(name); }

    // Goes to the first visible record whose index fields match: one value
    // per index field (a DatasetError otherwise); a text value matches a
    // field that begins with it, numbers must be equal. O(log n).
    bool FindKey(const gv::Value& key);
    bool FindKey(const std::vector<gv::Value>& keyValues);

    // Goes to the first visible record whose theField equals thePoint; when
    // there is none the cursor is past the last record (EOF).
    bool FindPoint(gv::Field& theField, std::int32_t thePoint);

    // The current record's data fields, in field order, one line each:
    // field index, TAB, value. Reals are written so that they read back
    // exactly ("." decimal point); null is an empty value.
    void CopyToList(std::vector<std::string>& theList) const;
    // Sets fields of the record being edited or inserted from such lines
    // (nothing in Browse state). Fields of the index are left alone (matched
    // by exact name). A line whose index part is not a field number raises
    // a DatasetError.
    void CopyFromList(const std::vector<std::string>& theList);

    // The number of visible records; 0 when closed. The cursor stays put.
    std::int32_t QMVRecordCount() const;

protected:
    // The dataset's before-post step (no mask validation, see PictureMasks).
    virtual void DoBeforePost();

private:
    void doBeforePost() final { DoBeforePost(); }

    std::vector<std::string> FControlType;
    std::vector<std::string> FPictureMasks;
    bool FUsePictureMask = true;
    std::int32_t fLockCols = 0;
    std::string FIndexName;
};

// Text-field helpers. The text is changed in place.
//
// SplitField: empty text gives an empty field. Otherwise the field is the
// text before the first separator and the text keeps what follows it (one
// separator removed); without a separator the field is the whole text and
// the text becomes empty.
std::string SplitField(std::string& theText, char separator);
std::string SplitComma(std::string& theText);
std::string SplitEquals(std::string& theText);
std::string SplitTab(std::string& theText);
std::string SplitDot(std::string& theText);

// A note to one file field: every CR LF becomes "/n", then the whole is
// quoted with double quotes, inner quotes doubled. Other characters
// (a lone CR or LF, tabs) pass unchanged.
std::string EncodeNote(std::string_view note);
// One file field to a note: without an opening quote the note is empty;
// otherwise the text up to the closing quote (or the end) with doubled quotes
// made single, anything after the closing quote dropped, and every "/n"
// turned back into CR LF.
std::string DecodeNote(std::string_view field);
// Like SplitTab, but a field that begins with a double quote runs to its
// closing quote, so a note holding a TAB stays one field.
std::string SplitNoteField(std::string& theText);
