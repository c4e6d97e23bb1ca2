// The calculated task pages: the cross sections through the chosen row and
// column, the soil sections through the borings, and the grid data table
// read through the grid's model.

#include "frmEarth_Base.h"

#include "CrossSectionsPage.h"
#include "GridDataPage.h"
#include "PageControls.h"
#include "SoilAnalysisPage.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/dlgSoilLookup.h"
#include "drawing/QMVBoringDrawEngine.h"
#include "geometry/QMVViewArray.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/PaintBox.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QStackedWidget>

// Wires the cross-section, soil and grid data pages to the document and brings them up to date
// from it. ConnectDataPages creates the two drawing engines and must run before any update, since
// the updates dereference them. After that, RefreshDataPage picks the update for the current page;
// the section updates load an engine with the document's arrays and then repaint, while the grid
// data view switches between two tables. Painting and table display depend on fGridCalculated, so
// a stale calculation shows nothing.
void TfrmEarthBase::ConnectDataPages()
{
    fXSectionEngine = new TQMVXSectionDrawEngine(this);
    fBoringEngine = new TQMVBoringDrawEngine(this);
    const TdmDirt_Base* d = dmDirt.get();
    // The document returns two coordinate pairs, and the second overwrites the first. The engine
    // therefore gets XD and YD whichever pair it reads.
    fXSectionEngine->OnColRowToXY = [d](std::int32_t c, std::int32_t r, double& X, double& Y, double& XD, double& YD,
                                        QObject*) {
        d->ColRowToXY(c, r, X, Y, XD, YD);
        X = XD;
        Y = YD;
    };
    fXSectionEngine->OnXYtoColRow = [d](double X, double Y, std::int32_t& c, std::int32_t& r, QObject*) {
        d->XYtoColRow(X, Y, c, r);
    };
    // The locator outlines the project boundary: the document visits its
    // regions with the engine as the region event for the one scan.
    fXSectionEngine->OnDrawBoundary = [this](QObject*) {
        TObjectChangeEvent& event = dmDirt->OnRegionEvent();
        // The document has a single region event, borrowed here for one scan. The destructor puts
        // the earlier handler back even if the scan throws; otherwise later scans would keep
        // drawing into this engine.
        struct Restore {
            TObjectChangeEvent& event;
            TObjectChangeEvent::Handler saved;
            ~Restore()
            {
                // An event that had no handler is cleared explicitly instead of being assigned an
                // empty one.
                if (saved)
                    event = saved;
                else
                    event = nullptr;
            }
        } restore{event, event.handler()};
        event = [this](std::int32_t no, std::int32_t type, TColor color, std::int32_t width, std::int32_t style,
                       TZRPointStyle point, std::int32_t fill, pElevationArray elevations, bool proposed,
                       pXYRealArray points, std::int32_t count, bool negative, void* sender) {
            fXSectionEngine->TakeoffDrawRegion(no, type, color, width, style, point, fill, elevations, proposed,
                                               points, count, negative, sender);
        };
        // This must run while the restore object is alive, because the regions reach the engine
        // through the temporary handler.
        dmDirt->ScanRegion(rt_IncludeExclude, true, false, true);
    };
    // The engines draw nothing before a calculation.
    const auto paintWith = [this](gv::PaintBox* box, auto draw) {
        box->OnPaint = [this, draw](QPainter& g, const QRect& rect) {
            if (fGridCalculated && dmDirt->CalcArray())
                draw(g, rect);
        };
    };
    paintWith(fCrossSections->pbXSectionControl(),
              [this](QPainter& g, const QRect& r) { fXSectionEngine->DrawControl(g, r); });
    paintWith(fCrossSections->pbXSectionHoriz(),
              [this](QPainter& g, const QRect& r) { fXSectionEngine->DrawHorizontal(g, r); });
    paintWith(fCrossSections->pbXSectionVert(),
              [this](QPainter& g, const QRect& r) { fXSectionEngine->DrawVertical(g, r); });
    paintWith(fSoilAnalysis->pbSoilsHoriz(), [this](QPainter& g, const QRect& r) { fBoringEngine->DrawHorizontal(g, r); });
    paintWith(fSoilAnalysis->pbSoilsVert(), [this](QPainter& g, const QRect& r) { fBoringEngine->DrawVertical(g, r); });
    // A click on the locator picks the grid lines nearest to it.
    fCrossSections->pbXSectionControl()->OnMouseUp = [this](Qt::MouseButton, const QPoint& p) {
        // Before a calculation the locator is blank, so a click has no grid line to pick.
        if (!fGridCalculated)
            return;
        gv::guardedCall([this, p] {
            std::int32_t col = 0, row = 0;
            fXSectionEngine->TextClick(p.x(), p.y(), col, row);
            fCrossSections->setCell(col, row);
        });
    };
    fSoilAnalysis->navSoilsTabBoring()->setDataSource(&dmDirt->dsBorings);
    fSoilAnalysis->edBoringId()->setDataSource(&dmDirt->dsBorings);
    fSoilAnalysis->edBoringId()->setDataField("Boring_id");
    fSoilAnalysis->mmBoringNotes()->setDataSource(&dmDirt->dsBorings);
    fSoilAnalysis->mmBoringNotes()->setDataField("Notes");
    fSoilAnalysis->gridStrata()->setDataSource(&dmDirt->dsStrata);
    fSoilAnalysis->gridMaterial()->setDataSource(&dmDirt->dsMaterial);
    fSoilAnalysis->gridMaterial()->setFieldDelegate("Display", new TStrataSwatchDelegate(fSoilAnalysis->gridMaterial()));
    fGridData->gridSquare()->setDataSource(&dmDirt->dsSquare);
    fGridData->gridGrid()->setDataSource(&dmDirt->dsGrid);
    // This is just the starting source; ShowGridDataView points the navigator at whichever table
    // is on view.
    fGridData->navGrid()->setDataSource(&dmDirt->dsSquare);
    connect(fGridData, &TGridDataPage::stakeCutFillChanged, this, [this] {
        gv::guardedCall([this] {
            ShowGridDataView();
            dmDirt->setChanged(false, true);
        });
    });
}

void TfrmEarthBase::RefreshDataPage()
{
    switch (CurrentPage()) {
    case tp3DView:
        Show3DView();
        break;
    case tpCrossSections:
        UpdateCrossSection();
        break;
    case tpGridData:
        ShowGridDataView();
        break;
    case tpSoilAnalysis:
        UpdateSoilSections();
        break;
    default:
        break;
    }
}

// Loads what both engines share. The calculated array is passed as a pointer and may be null
// before a calculation, so the callers run this on every update, and the paint handlers test the
// array before drawing.
void TfrmEarthBase::SetupSectionEngine(TQMVSectionDrawEngine& engine)
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    engine.setNumCols(h.NumCols);
    engine.setNumRows(h.NumRows);
    engine.setCalcArray(dmDirt->CalcArray());
    engine.setCalcPerGrid(dmDirt->CalcPerGrid());
    engine.setCADScaling(CADScaling());
    engine.setGridColor(GetPlanGridColor());
}

void TfrmEarthBase::UpdateCrossSection()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    // The page learns the grid's size before its column and row are read below, so the cell is
    // read against the current project's dimensions.
    fCrossSections->setGridSize(h.NumCols, h.NumRows);
    // With borings the strip comes from the soil layers, not the box.
    const bool borings = dmDirt->tblBorings.recordCount() > 0;
    QCheckBox* strip = fCrossSections->cbXSectionStrip();
    strip->setEnabled(!borings);
    if (borings) {
        // Clearing the box from code must not look like a user's change, which could start another
        // update in the middle of this one.
        const QSignalBlocker block(strip);
        strip->setChecked(false);
    }
    TQMVXSectionDrawEngine& e = *fXSectionEngine;
    SetupSectionEngine(e);
    e.setGridSizeTic(GridSizeTic());
    e.setStripArray(&dmDirt->baTopsoilStrip);
    e.setRespreadArray(&dmDirt->baTopsoilSpread);
    e.setCol(fCrossSections->column());
    e.setRow(fCrossSections->row());
    e.setAfterStrip(fCrossSections->afterStrip());
    e.setBeforeRespread(fCrossSections->beforeRespread());
    // The text is built from the cell the engine now holds, so it has to follow setCol and setRow.
    fCrossSections->setLocationText(e.MakeLocation(e.Col(), e.Row()));
    fCrossSections->repaintSections();
}

void TfrmEarthBase::UpdateSoilSections()
{
    TQMVBoringDrawEngine& e = *fBoringEngine;
    SetupSectionEngine(e);
    e.setBoundsArray(&dmDirt->baProject);
    e.setRespreadArray(&dmDirt->baTopsoilSpread);
    e.setBoringLog(dmDirt->QMVBoringLog1());
    e.setBoringTable(&dmDirt->tblBorings);
    e.setMaterialTable(&dmDirt->tblMaterial);
    e.setStrataArray(dmDirt->StrataArray());
    e.setStrataTable(&dmDirt->tblStrata);
    // Sections need three things at once: a current calculation, a strata array and at least one
    // boring. A calculated project with no borings therefore still hides them.
    fSoilAnalysis->showSections(fGridCalculated && dmDirt->StrataArray() && dmDirt->tblBorings.recordCount() > 0);
    fSoilAnalysis->repaintSections();
}

void TfrmEarthBase::RestoreGridDataSettings(TFormPosSaver& s)
{
    // Item 0 is the cut/fill squares and item 1 the stake heights at the nodes. A missing setting
    // reads as true and selects item 1. The view is then refreshed explicitly, which also writes
    // the choice into the project header.
    setQuietly(fGridData->rgStake_CutFill(), s.restoreBool(QStringLiteral("Stake Heights"), true) ? 1 : 0);
    ShowGridDataView();
}

void TfrmEarthBase::SaveGridDataSettings(TFormPosSaver& s)
{
    // The setting is the inverse of cutFill: squares on view save false, which restores as item 0.
    s.saveBool(QStringLiteral("Stake Heights"), !fGridData->cutFill());
}

void TfrmEarthBase::ShowGridDataView()
{
    const bool squares = fGridData->cutFill();
    // The header stores 1 for squares and 0 for nodes, the reverse of the button's item numbers.
    // ApplyProjectHeader turns it back, so a stored 1 selects item 0.
    dmDirt->HeaderInfo()->GridTabView = squares ? 1 : 0;
    fGridData->gridGrid()->setVisible(!squares && fGridCalculated);
    // "Show O.B." filters the nodes only.
    fGridData->rgShowOB()->setVisible(!squares);
    fGridData->gridSquare()->setVisible(squares && fGridCalculated);
    // The page's filter choice reaches the document only in the node view; while squares are
    // shown, the document keeps its earlier setting.
    if (!squares)
        dmDirt->setGridShowOB(fGridData->showOB());
    // The choice is already stored and both tables are hidden, so a view picked before calculating
    // still takes effect once results exist.
    if (!fGridCalculated)
        return;
    gv::DataSource* shown = squares ? &dmDirt->dsSquare : &dmDirt->dsGrid;
    fGridData->navGrid()->setDataSource(shown);
    // Each refresh returns to the first record, so the user's place in the table is lost. A data
    // set that is not open is left alone.
    if (shown->dataSet()->active())
        shown->dataSet()->first();
}
