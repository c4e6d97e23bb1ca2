// The site balance: every proposed elevation the surface model reads moved
// by one amount, and the list of the amounts applied, so that each can be
// taken back.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVTableView.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

#include <stdexcept>

namespace {

// One elevation moved: where, so that a failed shift can take it back.
struct Shifted {
    gv::Dataset* Table;
    gv::Field* Field;
    gv::Bookmark At;
};

} // namespace

void TdmDirt_Base::BalanceProject(double Balance)
{
    double amount = Balance;
    if (fHeaderInfo.Units == 2 && fHeaderInfo.Metric_Units == 0)
        amount *= 1000; // metres to millimetres
    // The list keeps the amount as text; the amount applied is what that text
    // reads back as, so that an undo takes back exactly what was applied.
    const std::string text = gv::formatFloatGeneral(amount);
    double applied = amount;
    if (!gv::parseFloat(text, applied))
        throw std::invalid_argument("The balance amount " + text + " is not a number.");
    fElevChgBal = applied;
    if (RunBalanceShift())
        fBalanceList.push_back(text);
}

void TdmDirt_Base::UndoBalanceProject()
{
    if (fBalanceList.empty())
        throw std::out_of_range("There is no balance adjustment to undo.");
    double amount = 0.0;
    if (!gv::parseFloat(fBalanceList.back(), amount))
        throw std::invalid_argument("The balance adjustment \"" + fBalanceList.back() + "\" is not a number.");
    fElevChgBal = -amount;
    if (RunBalanceShift())
        fBalanceList.pop_back();
}

bool TdmDirt_Base::RunBalanceShift()
{
    bool completed = false;
    fBusyDialog.setCaption("Balancing Project");
    fBusyDialog.setStatusMessage("");
    fBusyDialog.setProgressVisible(false);
    fBusyDialog.setCancelVisible(false);
    fBusyDialog.execute([this, &completed] {
        ShiftProposedElevations();
        completed = true;
    });
    return completed;
}

void TdmDirt_Base::ShiftProposedElevations()
{
    gv::ScopeGuard close([this] { fBusyDialog.closeDialog(); });
    const double shift = fElevChgBal;
    std::vector<Shifted> done;

    auto move = [&](gv::Dataset& t, gv::Field& f) {
        t.edit();
        try {
            f.setAsFloat(f.asFloat() + shift);
            t.post();
        } catch (...) {
            if (dmdirt::Editing(t))
                t.cancel();
            throw;
        }
        done.push_back({&t, &f, t.bookmark()});
    };
    // Every point of the current object's point table.
    auto movePoints = [&](TQMVwwMemTableXY& xy) {
        if (!xy.active())
            return;
        for (const gv::Bookmark b : dmdirt::Bookmarks(xy))
            if (xy.gotoBookmark(b))
                move(xy, *xy.ElevationField);
    };
    // The proposed objects of a table, one by one, with their status line.
    auto walk = [&](TQMVMemTableDirt& t, const std::string& status, const auto& perObject) {
        if (!t.active())
            return;
        dmdirt::KeptFilter keep(t);
        keep.Show(NormalFilter(t), true, false);
        gv::ScopeGuard hide([this] { fBusyDialog.setProgressVisible(false); });
        const std::vector<gv::Bookmark> objects = dmdirt::Bookmarks(t);
        fBusyDialog.setProgressMax(static_cast<int>(objects.size()));
        fBusyDialog.setProgress(0);
        fBusyDialog.setProgressVisible(true);
        int i = 0;
        for (const gv::Bookmark b : objects) {
            if (!t.gotoBookmark(b))
                continue;
            fBusyDialog.setProgress(++i);
            fBusyDialog.setStatusMessage(status + t.IndexField->asString());
            perObject(t);
        }
    };

    try {
        walk(tblContour, "Processing Proposed Contour Line ", [&](gv::Dataset& t) { move(t, *tblContour.ElevationField); });
        walk(tblPoint, "Processing Proposed Point ", [&](gv::Dataset& t) { move(t, *tblPoint.ElevationField); });
        walk(tblPoly, "Processing Proposed Area ", [&](gv::Dataset&) {
            movePoints(tblPolyXY);
            // The overcut outline carries its corners' elevations: it moves
            // with them, or the surface would keep the old edge.
            movePoints(tblPolyOffsetXY);
        });
        walk(tblDes_Line, "Processing Proposed Design Line ", [&](gv::Dataset&) { movePoints(tblDes_LineXY); });
    } catch (...) {
        // Half a balance is no balance: what moved moves back, so that the
        // elevations and the list stay in step.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            try {
                TTableAllRecords all(*it->Table);
                if (!it->Table->gotoBookmark(it->At))
                    continue;
                it->Table->edit();
                it->Field->setAsFloat(it->Field->asFloat() - shift);
                it->Table->post();
            } catch (...) {
                if (dmdirt::Editing(*it->Table))
                    it->Table->cancel();
            }
        }
        throw;
    }
}
