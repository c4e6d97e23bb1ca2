// The 3-D View page: filling the plot, its colour schemes and scale, the
// stored view, Reset and the Z exaggeration.

#include "frmEarth_Base.h"

#include "ActionList.h"
#include "View3DPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/PosSaver.h"
#include "dialogframework/ZMagSpinBox.h"
#include "dialogs/dlg_3dColor.h"
#include "document/HeaderInfo.h"
#include "geometry/QMVViewArray.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Schemes 0 to 2 are the preset colour sets; 3 stands for the user's own colours, so it also marks
// the end of the range Set3DColorScheme accepts.
constexpr int kCustomScheme = 3;

// Puts painting back as it was on every way out.
struct SuspendPlot {
    TQMVPlot3D& plot;
    // The state found on entry, not simply false, is put back: inside an outer suspension painting
    // stays suspended until the outer one ends.
    bool was;
    explicit SuspendPlot(TQMVPlot3D& p) : plot(p), was(p.PaintingSuspended()) { plot.setPaintingSuspended(true); }
    ~SuspendPlot() { plot.setPaintingSuspended(was); }
    SuspendPlot(const SuspendPlot&) = delete;
    SuspendPlot& operator=(const SuspendPlot&) = delete;
};

} // namespace

// Runs from ConnectPages, once the menus, the pages and fTimZ exist. A second call would double
// the connections, so each click would be handled twice.
void TfrmEarthBase::Connect3DView()
{
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    plot.setMeshVisible(true);
    plot.setFrameVisible(false);
    for (QAction* a : fMenus.mnuOpt3DColors->actions()) {
        const int scheme = a->data().toInt();
        fMenus.commands->bind(a, [this, scheme] {
            if (scheme == kCustomScheme)
                mnuOpt3DColorCustomClick();
            else
                Set3DColorScheme(scheme);
        });
    }
    // The plot starts with the colours of the ticked scheme.
    const int ticked = ColorScheme3D();
    // The custom entry has no preset colours to look up, so a ticked 3 starts as scheme 0, and the
    // call moves the tick there too.
    Set3DColorScheme(ticked == kCustomScheme ? 0 : ticked);
    connect(f3DView->sb3DReset(), &QToolButton::clicked, this, [this] { gv::guardedCall([this] { sb3DResetClick(); }); });
    connect(f3DView->sb3DMesh(), &QToolButton::clicked, this,
            [this](bool down) { f3DView->Plot3DView()->setMeshVisible(down); });
    // clicked comes from the user and not from setChecked, so Restore3DSettings can set this
    // button without marking the project changed.
    connect(f3DView->sb3DDisplayOB(), &QToolButton::clicked, this, [this](bool down) {
        gv::guardedCall([this, down] {
            if (fBtnBusy)
                return;
            dmDirt->Plot3DInfo()->Display_Outside = down;
            dmDirt->setChanged(false, true); // the project keeps its 3-D view
            f3DView->Plot3DView()->update();
        });
    });
    // This signal also fires when code changes the index, which is how Reset reaches the mouse
    // action through the box. An empty choice gives -1, which the clamp turns into 0.
    connect(f3DView->cbManipulate(), &QComboBox::currentIndexChanged, this, [this](int index) {
        f3DView->Plot3DView()->setMouseAction(gv::plot3d::MouseAction(std::clamp(index, 0, 6)));
    });
    connect(f3DView->neZMag(), &QSpinBox::valueChanged, this, [this](int) { gv::guardedCall([this] { neZMagChange(); }); });
    f3DView->neZMag()->setTimer(fTimZ);
    connect(f3DView, &T3DViewPage::dataChoiceChanged, this, [this] { gv::guardedCall([this] { rg3DDataChange(); }); });
    connect(f3DView, &T3DViewPage::viewChoiceChanged, this, [this] { gv::guardedCall([this] { rg3DViewChange(); }); });
    plot.OnMouseAction = [this](QObject*) { gv::guardedCall([this] { Store3DView(); }); };
    // The sense is inverted: a cell that Draw3DCell refuses is reported as handled, so the plot
    // leaves it out.
    plot.OnBeforeRenderPolygon = [this](int c, int r, bool& handled, QObject*) { handled = !Draw3DCell(c, r); };
}

// Returns the number held in the ticked action's data, or 0 when none is ticked. Set3DColorScheme
// and Restore3DSettings tick by position in the menu instead, so the order of the actions must
// match their data.
std::int32_t TfrmEarthBase::ColorScheme3D() const
{
    for (QAction* a : fMenus.mnuOpt3DColors->actions())
        if (a->isChecked())
            return a->data().toInt();
    return 0;
}

// Takes presets alone: a negative number, or 3 and above, becomes scheme 0. The plot's background
// colour is not touched.
void TfrmEarthBase::Set3DColorScheme(std::int32_t scheme)
{
    if (scheme < 0 || scheme >= kCustomScheme)
        scheme = 0;
    QColor low, mid, high;
    Plot3DSchemeColors(scheme, low, mid, high);
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    plot.setColorLow(low);
    plot.setColorMid(mid);
    plot.setColorHigh(high);
    if (QAction* a = fMenus.mnuOpt3DColors->actions().value(scheme))
        a->setChecked(true);
    ApplyPlot3DColors();
}

// The dialog starts from the plot's present colours, and they are copied back on OK alone; after
// Cancel the plot keeps all four.
void TfrmEarthBase::mnuOpt3DColorCustomClick()
{
    fMenus.mnuOpt3DColorCustom->setChecked(true);
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    Tdlg_3dColor dlg(this);
    dlg.SetINIFile(IniFile());
    dlg.setHelpFile(gv::helpIndexFile());
    dlg.setBackColor(plot.ColorBackground());
    dlg.setMinColor(plot.ColorLow());
    dlg.setMidColor(plot.ColorMid());
    dlg.setMaxColor(plot.ColorHigh());
    if (dlg.exec() != QDialog::Accepted)
        return;
    plot.setColorBackground(dlg.BackColor());
    plot.setColorLow(dlg.MinColor());
    plot.setColorMid(dlg.MidColor());
    plot.setColorHigh(dlg.MaxColor());
    ApplyPlot3DColors();
}

// The plot itself holds the current colours, so preset, custom and restored ones are all read back
// the same way.
TPlot3DColors TfrmEarthBase::Plot3DColors() const
{
    const TQMVPlot3D& plot = *f3DView->Plot3DView();
    TPlot3DColors c;
    c.Max = gv::fromQColor(plot.ColorHigh());
    c.Mid = gv::fromQColor(plot.ColorMid());
    c.Min = gv::fromQColor(plot.ColorLow());
    c.Background = gv::fromQColor(plot.ColorBackground());
    return c;
}

void TfrmEarthBase::Restore3DSettings(TFormPosSaver& s)
{
    const int scheme = s.restoreInteger(QStringLiteral("3D Color Selection"), 0);
    // Unlike Set3DColorScheme this accepts 3, because the custom colours are read from the
    // settings just below. Setting the tick alone keeps the preset colours from being loaded.
    if (QAction* a = fMenus.mnuOpt3DColors->actions().value(scheme >= 0 && scheme <= kCustomScheme ? scheme : 0))
        a->setChecked(true);
    // The stored colours win over the scheme's: they are what was shown.
    const TPlot3DColors defaults;
    const auto colour = [&s](const char* key, TColor fallback) {
        return gv::toQColor(s.restoreInteger(QString::fromLatin1(key), fallback));
    };
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    plot.setColorHigh(colour(TPlot3DColors::MaxKey, defaults.Max));
    plot.setColorMid(colour(TPlot3DColors::MidKey, defaults.Mid));
    plot.setColorLow(colour(TPlot3DColors::MinKey, defaults.Min));
    plot.setColorBackground(colour(TPlot3DColors::BackgroundKey, defaults.Background));
    ApplyPlot3DColors();
    f3DView->sb3DDisplayOB()->setChecked(s.restoreBool(QStringLiteral("Display Out of Bounds"), false));
    plot.update();
}

// Writes the keys that Restore3DSettings reads; a key renamed in one must be renamed in the other.
// The colours are stored beside the scheme number because number 3 alone would not bring them
// back.
void TfrmEarthBase::Save3DSettings(TFormPosSaver& s)
{
    s.saveInteger(QStringLiteral("3D Color Selection"), ColorScheme3D());
    const TPlot3DColors c = Plot3DColors();
    s.saveInteger(QString::fromLatin1(TPlot3DColors::MaxKey), c.Max);
    s.saveInteger(QString::fromLatin1(TPlot3DColors::MidKey), c.Mid);
    s.saveInteger(QString::fromLatin1(TPlot3DColors::MinKey), c.Min);
    s.saveInteger(QString::fromLatin1(TPlot3DColors::BackgroundKey), c.Background);
    s.saveBool(QStringLiteral("Display Out of Bounds"), f3DView->sb3DDisplayOB()->isChecked());
}

// Asked for each polygon while the plot paints. Without a grid, or with another task page in
// front, the answer is no for every cell.
bool TfrmEarthBase::Draw3DCell(int c, int r) const
{
    const TQMVCalcArray* grid = dmDirt->CalcArray();
    if (!grid || CurrentPage() != tp3DView)
        return false;
    return Plot3DCellShown(*grid, c, r, f3DView->sb3DDisplayOB()->isChecked());
}

void TfrmEarthBase::Set3DColorScale()
{
    const TQMVCalcArray* grid = dmDirt->CalcArray();
    if (!grid)
        return;
    const T3DScale s = Plot3DScale(*grid, f3DView->dataChoice());
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    plot.setColorScaleLow(s.Low);
    plot.setColorScaleHigh(s.High);
    f3DView->setScaleLabels(s.Min, s.Ctr, s.Max);
}

// Brings the plot in line with the document: first the surface, then the stored view. fView2Index
// names the data choice loaded, and -1 means none; a grid not yet calculated or an empty chosen
// surface ends here with -1.
void TfrmEarthBase::Show3DView()
{
    const TQMVCalcArray* grid = dmDirt->CalcArray();
    const int choice = int(f3DView->dataChoice());
    if (!grid || !fGridCalculated || choice == fView2Index ||
        (choice == int(T3DData::Existing) && grid->ExistingEmpty()) ||
        (choice == int(T3DData::Proposed) && grid->ProposedEmpty())) {
        fView2Index = -1;
        return;
    }
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    {
        const SuspendPlot suspend(plot);
        // The plot grid is square, sized by the longer side: 40 columns by 25 rows give 41 by 41.
        // sb3DResetClick shifts the centre to make up for the unused part.
        const int n = std::max(grid->NumCols(), grid->NumRows()) + 1;
        if (plot.GridCols() != n || plot.GridRows() != n) {
            plot.setGridSize(1, 1);
            plot.setGridSize(n, n);
        }
        Load3DMatrixFrom(*grid);
        // Set after the load, so an exception while loading does not record this choice as loaded.
        fView2Index = choice;
        Set3DColorScale();
        // The Z exaggeration has three scales: 250 in the spin box is a plot factor of 0.025 and a
        // stored ScaleZ of 2.5.
        plot.setScaleFactZ(f3DView->neZMag()->value() / 10000.0);
    }
    const T3DInfo& info = *dmDirt->Plot3DInfo();
    // No view has been stored yet, so Reset makes one; its Store3DView sets Scaled, and later
    // calls restore that view instead.
    if (!info.Scaled) {
        sb3DResetClick();
        return;
    }
    const bool was = fBtnBusy;
    // Setting the spin box below fires neZMagChange, which would store the view and mark the
    // project changed; the flag makes it return at once.
    fBtnBusy = true;
    plot.setCentre(QPoint(info.CenterX, info.CenterY));
    plot.setMagnification(info.Mag);
    plot.setMeshVisible(info.Mesh);
    plot.setScaleFactX(info.ScaleX);
    plot.setScaleFactY(info.ScaleY);
    plot.setScaleFactZ(info.ScaleZ / 100.0);
    // The plan looks straight down with both angles at 0, while info keeps the 3-D angles for the
    // way back.
    plot.setViewAngleX(info.Plan_3D == 1 ? 0.0 : info.AngleX);
    plot.setViewAngleZ(info.Plan_3D == 1 ? 0.0 : info.AngleZ);
    // Rounded, not cut off: a product such as 2.3 * 100 can land just below 230 and would
    // otherwise show 229.
    f3DView->neZMag()->setValue(int(std::lround(info.ScaleZ * 100)));
    fBtnBusy = was;
}

void TfrmEarthBase::sb3DResetClick()
{
    f3DView->cbManipulate()->setCurrentIndex(0);
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    const bool was = fBtnBusy;
    fBtnBusy = true;
    {
        const SuspendPlot suspend(plot);
        // The combo box sends no signal when its index was already 0, so the mouse action is also
        // cleared directly.
        plot.setMouseAction(gv::plot3d::MouseAction::None);
        plot.setScaleFactX(1.0);
        plot.setScaleFactY(1.0);
        // Fits the smaller side of the plot: at 600 by 400 this is 0.9 * 400 / 300 = 1.2.
        plot.setMagnification(0.9 * std::min(plot.width(), plot.height()) / 300.0);
        plot.setScaleFactZ(0.01);
        const TQMVCalcArray* grid = dmDirt->CalcArray();
        const double c = grid ? grid->NumCols() : 0, r = grid ? grid->NumRows() : 0;
        int down = 0, right = 0;
        // Centres a grid that fills part of the square: 40 columns by 25 rows in a plot 400 high
        // move it down 15 / 80 * 400 = 75. Without a grid both counts are 0, neither branch runs
        // and nothing is divided by zero.
        if (c > r)
            down = int(std::nearbyint((c - r) / (2 * c) * plot.height()));
        else if (r > c)
            right = int(std::nearbyint((r - c) / (2 * r) * plot.width()));
        plot.setCentre(QPoint(plot.width() / 2 + right, plot.height() / 2 + down));
        // 100 matches the factor 0.01 set above; fBtnBusy keeps this from running neZMagChange.
        f3DView->neZMag()->setValue(100);
        const int view = f3DView->rg3DView()->ItemIndex();
        if (view == 0) {
            plot.setViewAngleX(50);
            plot.setViewAngleZ(45);
        } else if (view == 1) {
            plot.setViewAngleX(0);
            plot.setViewAngleZ(0);
        }
        // setChecked does not send clicked, so the mesh itself has to be switched on the next
        // line.
        f3DView->sb3DMesh()->setChecked(view == 0);
        plot.setMeshVisible(view == 0);
    }
    fBtnBusy = was;
    Store3DView();
}

// Copies the plot's view into the document, the reverse of the restoring half of Show3DView. It
// does not look at fBtnBusy, so callers decide when the plot is complete enough to store.
void TfrmEarthBase::Store3DView()
{
    const TQMVPlot3D& plot = *f3DView->Plot3DView();
    T3DInfo& info = *dmDirt->Plot3DInfo();
    info.Scaled = true;
    info.CenterX = plot.Centre().x();
    info.CenterY = plot.Centre().y();
    info.Mag = plot.Magnification();
    info.Mesh = plot.MeshVisible();
    info.ScaleX = plot.ScaleFactX();
    info.ScaleY = plot.ScaleFactY();
    info.ScaleZ = plot.ScaleFactZ() * 100;
    // In plan view the plot's angles are 0; storing them would lose the 3-D angles that
    // rg3DViewChange goes back to.
    if (info.Plan_3D == 0) {
        info.AngleX = plot.ViewAngleX();
        info.AngleZ = plot.ViewAngleZ();
    }
    dmDirt->setChanged(false, true);
}

void TfrmEarthBase::neZMagChange()
{
    const QSpinBox& z = *f3DView->neZMag();
    // Passes over values set by code under fBtnBusy, and changes made while the plot is not
    // visible.
    if (fBtnBusy || !f3DView->Plot3DView()->isVisible())
        return;
    f3DView->Plot3DView()->setScaleFactZ(z.value() / 10000.0);
    Store3DView();
}

void TfrmEarthBase::rg3DDataChange()
{
    if (fBtnBusy)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set needs one restore; the destructor gives it on the
    // early return and on an exception too. Declared before the suspension, it runs after painting
    // is back.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    const SuspendPlot suspend(plot);
    // The choice goes into the document before the grid is checked, so it is kept even when there
    // are no results to draw yet.
    dmDirt->Plot3DInfo()->Existing_Proposed_CutFill = int(f3DView->dataChoice());
    dmDirt->setChanged(false, true);
    if (!fGridCalculated)
        return;
    Set3DColorScale();
    Load3DMatrix();
    plot.setScaleFactZ(f3DView->neZMag()->value() / 10000.0);
}

// Switches between 3-D (item 0) and plan without losing the 3-D angles: from 50 and 45 the plan
// shows 0 and 0, Store3DView leaves the stored pair alone meanwhile, and going back gives 50 and
// 45 again.
void TfrmEarthBase::rg3DViewChange()
{
    if (fBtnBusy)
        return;
    T3DInfo& info = *dmDirt->Plot3DInfo();
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    info.Plan_3D = f3DView->rg3DView()->ItemIndex();
    dmDirt->setChanged(false, true);
    const bool threeD = info.Plan_3D == 0;
    plot.setViewAngleX(threeD ? info.AngleX : 0.0);
    plot.setViewAngleZ(threeD ? info.AngleZ : 0.0);
    // The button and the picture agree: the plan is seen without the mesh.
    f3DView->sb3DMesh()->setChecked(threeD);
    plot.setMeshVisible(threeD);
}
