#pragma once

// What the model steps need of the owner's tables: every record of a table
// for a while (filter and master link off) with the owner's view put back
// afterwards, and quick reads that leave the cursor where it is.

#include "platform/core/Dataset.h"

#include <cstddef>
#include <string>

// Shows every record of a table for a scope: the filter off and, unless
// asked to keep it, the master link off. Puts both back, and the record
// that was current, on every way out.
class TTableAllRecords {
public:
    explicit TTableAllRecords(gv::Dataset& table, bool keepMaster = false)
        : fTable(table), fFiltered(table.filtered()), fMaster(table.masterSource()),
          fMasterFields(table.masterFields()), fDetailFields(table.detailFields()), fKeepMaster(keepMaster),
          fHere(table.bookmark())
    {
        if (fFiltered)
            fTable.setFiltered(false);
        if (!fKeepMaster && fMaster)
            fTable.setMasterSource(nullptr);
    }
    ~TTableAllRecords()
    {
        try {
            if (!fKeepMaster && fMaster)
                fTable.setMasterLink(fMaster, fMasterFields, fDetailFields);
            if (fFiltered)
                fTable.setFiltered(true);
            if (fHere.valid() && fTable.bookmark() != fHere)
                fTable.gotoBookmark(fHere);
        } catch (...) {
            // Putting the view back is best effort; the step's own outcome counts.
        }
    }
    TTableAllRecords(const TTableAllRecords&) = delete;
    TTableAllRecords& operator=(const TTableAllRecords&) = delete;

    // The master source the table had (null when it stood alone).
    gv::DataSource* Master() const { return fMaster; }

private:
    gv::Dataset& fTable;
    bool fFiltered;
    gv::DataSource* fMaster;
    std::string fMasterFields;
    std::string fDetailFields;
    bool fKeepMaster;
    gv::Bookmark fHere;
};

// Calls visit(bookmark) for every record the table shows, in index order,
// without moving the cursor. Fast while the table is neither filtered nor
// a detail (see TTableAllRecords).
template <typename Visit>
void ForEachRecord(const gv::Dataset& table, Visit visit)
{
    const std::size_t n = table.recordCount();
    for (std::size_t row = 0; row < n; ++row) {
        const gv::Bookmark b = table.bookmarkAt(row);
        if (!b.valid())
            break;
        visit(b);
    }
}

// Typed reads of one record without moving the cursor; null reads as 0.
inline std::int32_t IntAt(const gv::Field& f, gv::Bookmark b)
{
    const gv::Value v = f.valueAt(b);
    switch (v.type()) {
    case gv::Value::Type::Integer: return v.integer();
    case gv::Value::Type::Float: return static_cast<std::int32_t>(v.real());
    case gv::Value::Type::Boolean: return v.boolean() ? 1 : 0;
    default: return 0;
    }
}

inline double FloatAt(const gv::Field& f, gv::Bookmark b)
{
    const gv::Value v = f.valueAt(b);
    switch (v.type()) {
    case gv::Value::Type::Float: return v.real();
    case gv::Value::Type::Integer: return v.integer();
    default: return 0.0;
    }
}

inline bool BoolAt(const gv::Field& f, gv::Bookmark b)
{
    const gv::Value v = f.valueAt(b);
    switch (v.type()) {
    case gv::Value::Type::Boolean: return v.boolean();
    case gv::Value::Type::Integer: return v.integer() != 0;
    default: return false;
    }
}

inline bool NullAt(const gv::Field& f, gv::Bookmark b)
{
    return f.valueAt(b).isNull();
}

// Opens a closed table (empty) so that a step can fill it.
inline void EnsureOpen(gv::Dataset& table)
{
    if (!table.active())
        table.open();
}
