#pragma once

// Helpers shared by the document's source files; not for other users.

#include "document/dm_Dirt_Base.h"
#include "platform/core/Abort.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Dataset.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <vector>

namespace dmdirt {

inline bool Editing(const gv::Dataset& t)
{
    return t.state() == gv::DatasetState::Edit || t.state() == gv::DatasetState::Insert;
}

// A field made writable for a scope; its read-only state comes back after.
class WritableField {
public:
    explicit WritableField(gv::Field& f) : f_(f), readOnly_(f.readOnly()) { f_.setReadOnly(false); }
    ~WritableField() { f_.setReadOnly(readOnly_); }
    WritableField(const WritableField&) = delete;
    WritableField& operator=(const WritableField&) = delete;

private:
    gv::Field& f_;
    bool readOnly_;
};

// A table's filter switched off for a scope and back on after (which goes to
// its first record); the current record is kept where it can be.
class Unfiltered {
public:
    explicit Unfiltered(gv::Dataset& t) : t_(t), was_(t.filtered()) { t_.setFiltered(false); }
    ~Unfiltered()
    {
        if (!was_ || !t_.active())
            return;
        const gv::Bookmark here = t_.bookmark();
        t_.setFiltered(true);
        if (here.valid())
            t_.gotoBookmark(here);
    }
    Unfiltered(const Unfiltered&) = delete;
    Unfiltered& operator=(const Unfiltered&) = delete;

private:
    gv::Dataset& t_;
    bool was_;
};

// A table's current record kept for a scope: a walk over the records, and
// over a master's, leaves the record shown where it was when it still shows.
class KeptRecord {
public:
    explicit KeptRecord(gv::Dataset& t) : t_(t), here_(t.active() ? t.bookmark() : gv::Bookmark{}) {}
    ~KeptRecord()
    {
        // A walk that failed leaves the table as the failure left it: moving
        // would post an open edit, and a second error here would end the program.
        if (std::uncaught_exceptions() > unwinding_ || t_.state() != gv::DatasetState::Browse)
            return;
        if (here_.valid() && t_.bookmark() != here_)
            t_.gotoBookmark(here_);
    }
    KeptRecord(const KeptRecord&) = delete;
    KeptRecord& operator=(const KeptRecord&) = delete;

private:
    gv::Dataset& t_;
    gv::Bookmark here_;
    int unwinding_ = std::uncaught_exceptions();
};

// Every record of a detail table, whatever master it belongs to: the table
// stands alone for the scope and is linked again after.
class Detached {
public:
    explicit Detached(gv::Dataset& t) : t_(t), source_(t.masterSource()) { t_.setMasterSource(nullptr); }
    ~Detached() { t_.setMasterSource(source_); }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    gv::Dataset& t_;
    gv::DataSource* source_;
};

// An object table's record filter and its flags, kept for a scope and put
// back after however the scope ends.
class KeptFilter {
public:
    explicit KeptFilter(TQMVMemTableDirt& t)
        : restore_([&t, handler = t.onFilterRecord.handler(), proposed = t.Proposed(), showBoth = t.ShowBoth(),
                    filtered = t.filtered()] {
              t.setFiltered(false);
              t.onFilterRecord = handler;
              t.setProposed(proposed);
              t.setShowBoth(showBoth);
              t.setFiltered(filtered);
          }),
          t_(t)
    {
    }
    // Filters the table by this handler and these flags at once.
    void Show(const TFilterHandler& handler, bool proposed, bool showBoth)
    {
        t_.setFiltered(false);
        t_.onFilterRecord = handler;
        t_.setProposed(proposed);
        t_.setShowBoth(showBoth);
        t_.setFiltered(true);
    }

private:
    gv::ScopeGuard<std::function<void()>> restore_;
    TQMVMemTableDirt& t_;
};

// The records the table shows now, as bookmarks: a walk over them is not
// disturbed by handlers that move the cursor after a post.
inline std::vector<gv::Bookmark> Bookmarks(gv::Dataset& t)
{
    std::vector<gv::Bookmark> out;
    if (!t.active())
        return out;
    const std::size_t n = t.recordCount();
    out.reserve(n);
    for (std::size_t row = 0; row < n; ++row)
        out.push_back(t.bookmarkAt(row));
    return out;
}

// Two values that a careful reader would call equal (stored decimals do not
// survive a subtraction exactly).
inline bool SameValue(double a, double b)
{
    const double scale = std::max({1.0, std::abs(a), std::abs(b)});
    return std::abs(a - b) <= 1e-9 * scale;
}


// Appends a record, lets fill write it and posts it; a failure before the
// post drops the half-made record.
template <typename F>
void AppendPosted(gv::Dataset& t, F&& fill)
{
    t.append();
    gv::ScopeGuard drop([&t] {
        if (Editing(t))
            t.cancel();
    });
    fill();
    t.post();
    drop.dismiss();
}

// Appends and posts one point of the detail table's current master.
inline void AppendXY(TQMVwwMemTableXY& xy, double X, double Y, gv::Field* elevation = nullptr,
                     double Elevation = 0.0)
{
    AppendPosted(xy, [&] {
        xy.FldX->setAsFloat(X);
        xy.FldY->setAsFloat(Y);
        if (elevation)
            elevation->setAsFloat(Elevation);
    });
}

inline void SetLineStyle(TQMVMemTableDirt& t, TColor color, std::int32_t lineStyle, std::int32_t lineWidth)
{
    t.ColorField->setAsInteger(color);
    t.LineStyleField->setAsInteger(lineStyle);
    t.LineWidthField->setAsInteger(lineWidth);
}

} // namespace dmdirt

// While the document walks the borings itself, their scrolls raise nothing
// and leave the next stratum's number alone.
class TdmDirt_Base::QuietBorings {
public:
    explicit QuietBorings(TdmDirt_Base& doc) : t_(doc.tblBorings), was_(t_.Scan_or_Test()) { t_.setScan_or_Test(true); }
    ~QuietBorings() { t_.setScan_or_Test(was_); }
    QuietBorings(const QuietBorings&) = delete;
    QuietBorings& operator=(const QuietBorings&) = delete;

private:
    TQMVMemTablePoint& t_;
    bool was_;
};

// Tells the user why a polygon cannot be built and stops the load silently;
// an invalid polygon's record is deleted when the user says so.
template <typename F>
void TdmDirt_Base::GuardSetLoad(F&& load, bool addingOne)
{
    const auto tell = [&](const std::string& title, const std::string& text, gv::MsgButtons buttons) {
        if (addingOne) {
            fSetErrorTold = text; // before the box: its event loop may run the reload
        } else if (text == fSetErrorTold) {
            fSetErrorTold.clear();
            return gv::MsgButton::No;
        }
        return gv::showMessage(fUI, gv::MsgIcon::Error, title, text, buttons);
    };
    try {
        load();
    } catch (const e_InvalidPolygon& e) {
        if (tell(e.Title(), e.what(), gv::MsgButton::Yes | gv::MsgButton::No) == gv::MsgButton::Yes) {
            TQMVMemTableDirt& table = e.IsRegion() ? static_cast<TQMVMemTableDirt&>(tblRegion)
                                                   : static_cast<TQMVMemTableDirt&>(tblPoly);
            dmdirt::Unfiltered all(table);
            if (table.GoToObject(e.ObjectNo()))
                table.deleteRecord();
        }
        gv::abortSilently();
    } catch (const e_AreaPolyError& e) {
        tell(e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        gv::abortSilently();
    } catch (const std::out_of_range& e) {
        // A polygon with more corners than a polygon holds.
        tell(e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        gv::abortSilently();
    }
}
