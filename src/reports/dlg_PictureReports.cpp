/*
 * Holds the dialogs that prepare picture reports. A common base shows a live 3D preview of a grid
 * and, on Preview, copies its matrix, view and elevation scale into the print form before passing
 * that form's report to OnShowReport. One descendant adds mouse and height controls, another draws
 * labels and outlines over the preview. The base needs its grid and print form set before it is
 * shown, because showing it fits and loads the plot. A separate dialog turns four groups of check
 * boxes into the choices of a take-off form.
 */
#include "dlg_PictureReports.h"

#include "drawing/qmv_plot3d.h"
#include "geometry/QMVGridArrayBase.h"
#include "platform/ui/GuardedCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Screen pixels per millimetre of the printed picture.
constexpr double kScreenPerMm = 96.0 / 25.4;

// Puts painting back as it was on every way out.
struct Suspended {
    TQMVPlot3D& plot;
    bool was;
    // The earlier state is remembered rather than taken to be false, so a guard used inside
    // another leaves painting suspended until the outer one ends.
    explicit Suspended(TQMVPlot3D& p) : plot(p), was(p.PaintingSuspended()) { plot.setPaintingSuspended(true); }
    ~Suspended() { plot.setPaintingSuspended(was); }
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;
};

// The preview, with what a descendant draws over each of its paints.
class TPreviewPlot : public TQMVPlot3D {
public:
    using TQMVPlot3D::TQMVPlot3D;
    std::function<void(QPainter&)> Overlay;

protected:
    void paintPlot(QPainter& g) override
    {
        // The plot is painted first so that the overlay lies on top of it.
        TQMVPlot3D::paintPlot(g);
        if (Overlay)
            Overlay(g);
    }
};

// Marks a handler as running for as long as the object lives, also when an exception ends it.
// Unlike Suspended it always leaves the flag false, so take it only after checking that the flag
// is clear.
struct BusyFlag {
    bool& flag;
    explicit BusyFlag(bool& f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
};

} // namespace

QSize PreviewDialogSize(const QSizeF& picture, const QSize& screen, bool landscape)
{
    // On a screen under 1280 by 1024 the dialog may take 95 percent of each side, on a larger one
    // 75 percent.
    const double factor = screen.height() < 1024 || screen.width() < 1280 ? 0.95 : 0.75;
    // The room needed beside and around the picture: the buttons sit below a landscape preview and
    // so cost height, and beside a portrait one and so cost width.
    const int across = landscape ? 16 : 146;
    const int down = landscape ? 108 : 18;
    // At least one pixel each way, so that the divisions below cannot be by zero.
    const double w = std::max(1.0, picture.width()), h = std::max(1.0, picture.height());
    if (w + across < factor * screen.width() && h + down < factor * screen.height())
        return {int(std::lround(w)) + across, int(std::lround(h)) + down};
    // The smaller scale wins, so both sides stay within the limit and the proportions hold. For a
    // landscape picture of 2000 by 1000 on a 1920 by 1080 screen the limits are 1440 and 810; the
    // scales are 702 / 1000 = 0.702 for height and 1424 / 2000 = 0.712 for width. With 0.702 the
    // dialog becomes 1404 + 16 = 1420 by 702 + 108 = 810.
    const double s = std::min((factor * screen.height() - down) / h, (factor * screen.width() - across) / w);
    return {int(std::lround(s * w)) + across, int(std::lround(s * h)) + down};
}

// ---------------------------------------------------------------------------

Tdlg_Plot3DRpt_Base::Tdlg_Plot3DRpt_Base(QWidget* parent) : TdlgBase(parent)
{
    setWindowTitle(QStringLiteral("Gravelon - 3D Preview"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Plot3DPreview = new TPreviewPlot(this);
    Plot3DPreview->setAccessibleName(QStringLiteral("Preview"));
    Plot3DPreview->setColorBackground(Qt::white);
    Plot3DPreview->setColorHigh(Qt::yellow);
    Plot3DPreview->setColorMid(Qt::blue);
    Plot3DPreview->setColorLow(Qt::black);
    Plot3DPreview->setMeshVisible(true);
    Plot3DPreview->setFrameVisible(false);
    Plot3DPreview->setMouseAction(gv::plot3d::MouseAction::None);
    Plot3DPreview->setMinimumSize(120, 120);

    btnPrint = btnOK;
    btnPrint->setText(QStringLiteral("Preview"));
    btnPrint->setDefault(true);
    btnCancel->setText(QStringLiteral("&Close"));

    rgDisplay = new QGroupBox(QStringLiteral("Display"), this);
    auto* rg = new QGridLayout(rgDisplay);
    for (const char* caption : {"Existing", "Proposed", "Cut/Fill"}) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), rgDisplay);
        rg->addWidget(b, int(fDisplayButtons.size()), 0);
        fDisplayButtons.push_back(b);
        // A change of radio button signals twice, once for the button going off and once for the
        // one going on; just the second loads data.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                gv::guardedCall([this] {
                    LoadPlotData();
                    LoadColorScale();
                });
        });
    }
    // This already runs the two loaders, before setGrid can have been called and before the check
    // boxes below exist, so the loaders must not use those boxes.
    fDisplayButtons[2]->setChecked(true);
    cbMesh = new QCheckBox(QStringLiteral("Show Mesh"), this);
    cbMesh->setChecked(true);
    connect(cbMesh, &QCheckBox::toggled, this, [this](bool on) { Plot3DPreview->setMeshVisible(on); });
    cbOB = new QCheckBox(QStringLiteral("Show OB"), this);
    cbOB->setChecked(true);
    connect(cbOB, &QCheckBox::toggled, this, [this] { Plot3DPreview->update(); });
    // SkippedCells is asked again for each polygon and reads cbOB at that moment, which is why a
    // change of that box needs a repaint but no reload.
    Plot3DPreview->OnBeforeRenderPolygon = [this](int c, int r, bool& handled, QObject*) {
        handled = SkippedCells()(c, r);
    };

    fButtons = new QWidget(this);
    fExtra = new QVBoxLayout;
    connect(btnPrint, &QPushButton::clicked, this, [this] { gv::guardedCall([this] { btnPrintClick(); }); });
    // Preview closes the dialog itself, after the report.
    disconnect(btnPrint, &QPushButton::clicked, this, &QDialog::accept);
    // UniqueConnection keeps accept from being connected twice if the base class has already done
    // it.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::accept, Qt::UniqueConnection);

    auto* main = new QGridLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(Plot3DPreview, 0, 0);
    main->addWidget(fButtons, 0, 1);
    ArrangePanel();
    resize(721, 610);
}

Tdlg_Plot3DRpt_Base::~Tdlg_Plot3DRpt_Base() = default;

// Rebuilds the button panel for the current fLandscape. It runs once in the constructor and again
// when SetPrintForm learns the page's shape, so it must cope with a panel that is already laid
// out.
void Tdlg_Plot3DRpt_Base::ArrangePanel()
{
    // The buttons go under the preview on a landscape page, beside it on a portrait one.
    if (QLayout* old = fButtons->layout()) {
        // fExtra holds the descendants' controls and would be deleted along with the layout that
        // contains it, so it is taken out first. The old layout then has to go, because a widget
        // accepts just one. The buttons survive, being owned by widgets and not by the layout.
        old->removeItem(fExtra);
        delete old;
    }
    QBoxLayout* panel = fLandscape ? static_cast<QBoxLayout*>(new QHBoxLayout(fButtons))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(fButtons));
    panel->setContentsMargins(8, 8, 8, 8);
    panel->addWidget(btnPrint);
    auto* rg = static_cast<QGridLayout*>(rgDisplay->layout());
    // In landscape the buttons fill two rows to save height: Existing at row 0 and Proposed at row
    // 1 of the first column, Cut/Fill at row 0 of the second. In portrait they form one column.
    for (std::size_t i = 0; i < fDisplayButtons.size(); ++i)
        rg->addWidget(fDisplayButtons[i], fLandscape ? int(i % 2) : int(i), fLandscape ? int(i / 2) : 0);
    panel->addWidget(rgDisplay);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(cbMesh);
    boxes->addWidget(cbOB);
    panel->addLayout(boxes);
    panel->addLayout(fExtra);
    panel->addStretch(1);
    panel->addWidget(btnCancel);
    auto* main = static_cast<QGridLayout*>(layout());
    main->removeWidget(fButtons);
    main->addWidget(fButtons, fLandscape ? 1 : 0, fLandscape ? 0 : 1);
}

int Tdlg_Plot3DRpt_Base::Display() const
{
    for (std::size_t i = 0; i < fDisplayButtons.size(); ++i)
        if (fDisplayButtons[i]->isChecked())
            return int(i);
    // With no button checked the display counts as Cut/Fill. The result is cast straight to
    // T3DData by the loaders, so the order of the buttons must match that type.
    return 2;
}

// Works through the button's toggled signal: a new choice loads its surface and colours at once,
// while the one already checked loads nothing. Values outside 0 to 2 are ignored.
void Tdlg_Plot3DRpt_Base::SetDisplay(int value)
{
    if (value < 0 || value > 2)
        return;
    fDisplayButtons[std::size_t(value)]->setChecked(true);
}

bool Tdlg_Plot3DRpt_Base::DisplayGrid() const { return cbMesh->isChecked(); }
void Tdlg_Plot3DRpt_Base::setDisplayGrid(bool on) { cbMesh->setChecked(on); }
bool Tdlg_Plot3DRpt_Base::DisplayOB() const { return cbOB->isChecked(); }
void Tdlg_Plot3DRpt_Base::setDisplayOB(bool on) { cbOB->setChecked(on); }
// Just the pointer is kept, so the grid must live as long as the dialog and the skip tests made
// from it are used. Nothing is loaded here; that waits until the dialog is shown or the display
// changes.
void Tdlg_Plot3DRpt_Base::setGrid(const TQMVBaseGridArray* grid) { fGrid = grid; }
gv::plot3d::SkipCell Tdlg_Plot3DRpt_Base::SkippedCells() const
{
    // Grid pointer and check box state are copied into the result, so a test handed to the print
    // form keeps the choice made at that time. Without a grid every cell is skipped.
    const TQMVBaseGridArray* grid = fGrid;
    const bool outside = cbOB->isChecked();
    return [grid, outside](int c, int r) { return !grid || !Plot3DCellShown(*grid, c, r, outside); };
}

QSize Tdlg_Plot3DRpt_Base::GridNodes() const { return fGrid ? QSize(fGrid->NumCols(), fGrid->NumRows()) : QSize(); }

void Tdlg_Plot3DRpt_Base::SetPrintForm(Tfrm3D_Rpt* form)
{
    fPrintForm = form;
    if (!form)
        return;
    const auto& page = form->QuickRep1.page;
    fLandscape = page.width > page.length;
    ArrangePanel();

    // From millimetres to screen pixels at 96 to the inch: a picture 254 mm wide becomes 960
    // pixels.
    const QSizeF picture = form->PictureSize() * kScreenPerMm;
    const QScreen* screen = QApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1280, 1024);
    fFormSize = PreviewDialogSize(picture, screenSize, fLandscape);
    // The preview keeps the picture's proportions.
    const QSize plot(fFormSize.width() - (fLandscape ? 16 : 146), fFormSize.height() - (fLandscape ? 108 : 18));
    // The amounts subtracted are those PreviewDialogSize added, and the two places must change
    // together or the preview loses the picture's shape. The minimum of 120 each way can still
    // alter that shape for a very small or narrow picture.
    Plot3DPreview->setFixedSize(plot.expandedTo(QSize(120, 120)));
}

void Tdlg_Plot3DRpt_Base::showEvent(QShowEvent* e)
{
    TdlgBase::showEvent(e);
    // The size is valid only once SetPrintForm has been given a form; until then the constructor's
    // size stands.
    if (fFormSize.isValid())
        resize(fFormSize);
    TQMVPlot3D& plot = *Plot3DPreview;
    const QSize s = plot.size();
    const int cols = fGrid ? fGrid->NumCols() : 0, rows = fGrid ? fGrid->NumRows() : 0;
    // Magnification and centre are fitted to the preview's size at each show event, replacing an
    // earlier zoom or pan, while the viewing angles are kept.
    const gv::plot3d::ViewSettings fitted = FittedView(QSizeF(s), cols, rows, plot.ViewAngleX(), plot.ViewAngleZ());
    plot.setMagnification(fitted.magnification);
    plot.setCentre(fitted.centre.toPoint());
    LoadPlotData();
    LoadColorScale();
}

void Tdlg_Plot3DRpt_Base::LoadPlotData()
{
    if (!fGrid || !fGrid->Allocated())
        return;
    const Suspended quiet(*Plot3DPreview);
    // The matrix is square with one row and column to spare over the longer side: 40 columns by 25
    // rows give 41 by 41.
    const int n = std::max(fGrid->NumCols(), fGrid->NumRows()) + 1;
    gv::plot3d::ElevationMatrix m(n, n);
    Fill3DMatrix(m, *fGrid, T3DData(Display()));
    Plot3DPreview->setGridMat(m);
}

void Tdlg_Plot3DRpt_Base::LoadColorScale()
{
    if (!fGrid)
        return;
    // Both ends of the scale are set before painting resumes, so no paint mixes a new low with an
    // old high.
    const Suspended quiet(*Plot3DPreview);
    fScale = Plot3DScale(*fGrid, T3DData(Display()));
    Plot3DPreview->setColorScaleLow(fScale.Low);
    Plot3DPreview->setColorScaleHigh(fScale.High);
}

void Tdlg_Plot3DRpt_Base::FillPrintForm()
{
    if (!fPrintForm)
        return;
    const TQMVPlot3D& plot = *Plot3DPreview;
    // Starts from the form's present picture, so that fields not set here, such as labels and
    // outlines put in by a descendant, are kept.
    TSurfacePicture pic = fPrintForm->Picture();
    pic.Matrix = plot.GridMat();
    pic.View = plot.view();
    pic.View.centre = plot.Centre();
    // The view was fitted to the preview's pixel size, so that size travels with it.
    pic.Preview = QSizeF(plot.size());
    pic.Nodes = GridNodes();
    pic.Skip = SkippedCells();
    fPrintForm->setPicture(std::move(pic));
    fPrintForm->setMinElevation(fScale.Min);
    fPrintForm->setCtrElevation(fScale.Ctr);
    fPrintForm->setMaxElevation(fScale.Max);
}

void Tdlg_Plot3DRpt_Base::btnPrintClick()
{
    if (fBtnBusy || !fPrintForm)
        return;
    {
        // Flag and wait cursor cover just the filling of the form. Both are put back at the end of
        // this block, so the report does not open under a wait cursor.
        const BusyFlag busy(fBtnBusy);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        FillPrintForm();
    }
    if (OnShowReport)
        OnShowReport(fPrintForm->QuickRep1);
    done(mrOk);
}

// ---------------------------------------------------------------------------

Tdlg_Plot3DReport::Tdlg_Plot3DReport(QWidget* parent) : Tdlg_Plot3DRpt_Base(parent)
{
    setWindowTitle(QStringLiteral("Prepare 3D Report"));
    auto* manipulate = new QLabel(QStringLiteral("Manipulate"), this);
    cmbManipulate = new QComboBox(this);
    cmbManipulate->addItems({QStringLiteral("None"), QStringLiteral("Zoom"), QStringLiteral("Pan"),
                             QStringLiteral("Rotate"), QStringLiteral("Rot. and Zoom"),
                             QStringLiteral("Rotate X Only"), QStringLiteral("Rotate Z Only")});
    manipulate->setBuddy(cmbManipulate);
    auto* z = new QLabel(QStringLiteral("Z %"), this);
    neZMag = new TZMagSpinBox(this);
    // The box counts ten-thousandths of the plot's height factor: 250 stands for 0.025 and the
    // upper limit of 20000 for 2.0.
    neZMag->setRange(1, 20000);
    neZMag->setGroupSeparatorShown(false);
    z->setBuddy(neZMag);
    fExtra->addWidget(manipulate);
    fExtra->addWidget(cmbManipulate);
    fExtra->addWidget(z);
    fExtra->addWidget(neZMag);
    timZ = new QTimer(this);
    timZ->setInterval(100);
    neZMag->setTimer(timZ);
    connect(cmbManipulate, &QComboBox::currentIndexChanged, this, [this](int i) {
        using gv::plot3d::MouseAction;
        // The combo box index picks the action directly, so the order here must match the order of
        // its items. The clamp turns -1, nothing selected, into None.
        static const MouseAction actions[] = {MouseAction::None,       MouseAction::Zoom,        MouseAction::Pan,
                                              MouseAction::Rotate,     MouseAction::RotateZoom,  MouseAction::RotateXOnly,
                                              MouseAction::RotateZOnly};
        Plot3DPreview->setMouseAction(actions[std::clamp(i, 0, 6)]);
    });
    connect(neZMag, &QSpinBox::valueChanged, this, [this] { gv::guardedCall([this] { neZMagChange(); }); });
}

void Tdlg_Plot3DReport::SetDisplay(int value)
{
    if (value < 0 || value > 2)
        return;
    Tdlg_Plot3DRpt_Base::SetDisplay(value);
    // Read after the base has switched the display, so that it is the factor in force with the new
    // data. showEvent puts it in the box.
    fZmag = int(std::lround(Plot3DPreview->ScaleFactZ() * 10000));
}

void Tdlg_Plot3DReport::showEvent(QShowEvent* e)
{
    // A value that differs from the box's own fires neZMagChange, so the limit reaches the plot
    // too: a factor of 3.0 is held as 30000, shown as 20000 and applied as 2.0.
    neZMag->setValue(std::clamp(fZmag, 1, 20000));
    cbMesh->setChecked(Plot3DPreview->MeshVisible());
    Tdlg_Plot3DRpt_Base::showEvent(e);
}

void Tdlg_Plot3DReport::neZMagChange()
{
    Plot3DPreview->setScaleFactZ(neZMag->value() / 10000.0);
}

void Tdlg_Plot3DReport::btnPrintClick()
{
    // The caption has to be in place before the base method runs, because that one shows the
    // report.
    if (fPrintForm) {
        static const char* captions[] = {"Existing Elevations", "Proposed Elevations", "Cut and Fill"};
        fPrintForm->setPlotCaption(QString::fromLatin1(captions[Display()]));
    }
    Tdlg_Plot3DRpt_Base::btnPrintClick();
}

// ---------------------------------------------------------------------------

Tdlg_RptPlanCF::Tdlg_RptPlanCF(QWidget* parent) : Tdlg_Plot3DRpt_Base(parent)
{
    setWindowTitle(QStringLiteral("Prepare Plan Cut/Fill Report"));
    Plot3DPreview->setAutoCentred(false);
    auto* print = new QLabel(QStringLiteral("Print"), this);
    cbContours = new QCheckBox(QStringLiteral("Contours"), this);
    cbElevations = new QCheckBox(QStringLiteral("Elevations"), this);
    cbElevations->setChecked(true);
    fExtra->addWidget(print);
    fExtra->addWidget(cbContours);
    fExtra->addWidget(cbElevations);
    for (QCheckBox* b : {cbContours, cbElevations})
        connect(b, &QCheckBox::toggled, this, [this] { Plot3DPreview->update(); });
    // The cast holds because the base constructor always creates the preview as a TPreviewPlot.
    static_cast<TPreviewPlot*>(Plot3DPreview)->Overlay = [this](QPainter& g) { PaintOverlay(g); };
    // Just the elevations choice is kept between sessions, and it comes back ticked when nothing
    // was saved. The contours box is not stored.
    PosSaver->Saving = [this](TQMVSaver* s) { s->saveBool(QStringLiteral("Print Elevations"), cbElevations->isChecked()); };
    PosSaver->Restoring = [this](TQMVSaver* s) {
        cbElevations->setChecked(s->restoreBool(QStringLiteral("Print Elevations"), true));
    };
}

bool Tdlg_RptPlanCF::PrintElevations() const { return cbElevations->isChecked(); }
void Tdlg_RptPlanCF::setPrintElevations(bool on) { cbElevations->setChecked(on); }
int Tdlg_RptPlanCF::ShowContours() const { return cbContours->isChecked() ? 1 : 0; }
void Tdlg_RptPlanCF::setShowContours(int v) { cbContours->setChecked(v != 0); }

void Tdlg_RptPlanCF::setLabels(std::vector<TNodeLabel> labels, std::vector<TPlanOutline> outlines)
{
    fLabels = std::move(labels);
    fOutlines = std::move(outlines);
    // Outlines gathered for the old project data would otherwise still be drawn.
    fObjectsSeen.clear();
    Plot3DPreview->update();
}

const std::vector<TPlanOutline>& Tdlg_RptPlanCF::Outlines()
{
    // Without ObjectsFor the fixed list from setLabels is used. With it, outlines are fetched once
    // for each pair of display and contours choice, at most 3 x 2 = 6 lists, so that repeated
    // paints do not gather them again. The returned reference is good until setLabels empties the
    // cache.
    if (!ObjectsFor)
        return fOutlines;
    const std::pair<int, bool> key{Display(), cbContours->isChecked()};
    auto it = fObjectsSeen.find(key);
    if (it == fObjectsSeen.end())
        it = fObjectsSeen.emplace(key, ObjectsFor(key.first, key.second)).first;
    return it->second;
}

void Tdlg_RptPlanCF::PaintOverlay(QPainter& g)
{
    const TQMVPlot3D& plot = *Plot3DPreview;
    // Points go through the plot's current projection, so the overlay follows the view.
    PaintPlanOverlay(
        g, [&plot](double c, double r, double z) { return plot.project(c, r, z); }, GridNodes(), SkippedCells(),
        Outlines(), fLabels, cbElevations->isChecked(), QRectF(plot.rect()));
}

void Tdlg_RptPlanCF::btnPrintClick()
{
    if (fPrintForm) {
        fPrintForm->setPlotCaption(QStringLiteral("Plan Cut/Fill Report"));
        // Labels and outlines go in before the base method, which builds on this picture and then
        // shows the report.
        TSurfacePicture pic = fPrintForm->Picture();
        pic.Labels = fLabels;
        pic.Outlines = Outlines();
        pic.PrintElevations = cbElevations->isChecked();
        fPrintForm->setPicture(std::move(pic));
    }
    Tdlg_Plot3DRpt_Base::btnPrintClick();
}

// ---------------------------------------------------------------------------

TdlgPrtTakeoff::TdlgPrtTakeoff(QWidget* parent) : TdlgBase(parent)
{
    setWindowTitle(QStringLiteral("Print Takeoff"));
    setMinimumSize(455, 335);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    auto* groups = new QHBoxLayout;
    // Makes one titled column of boxes. A toggle of 0 or more adds a button that inverts the
    // column; -1 leaves it out.
    const auto group = [&](const char* title, std::initializer_list<const char*> boxes, int toggle) {
        auto* g = new QGroupBox(QString::fromLatin1(title), this);
        auto* l = new QVBoxLayout(g);
        std::vector<QCheckBox*> list;
        for (const char* b : boxes) {
            auto* box = new QCheckBox(QString::fromLatin1(b), g);
            // The same captions recur in several groups, so the title is put in front to tell them
            // apart, as in "Existing Contour Lines".
            box->setAccessibleName(QString::fromLatin1(title) + QLatin1Char(' ') + QString::fromLatin1(b));
            l->addWidget(box);
            list.push_back(box);
        }
        l->addStretch(1);
        if (toggle >= 0) {
            auto* t = new QPushButton(QStringLiteral("Toggle"), g);
            t->setAccessibleName(QStringLiteral("Toggle ") + QString::fromLatin1(title));
            connect(t, &QPushButton::clicked, this, [this, toggle] { Toggle(toggle); });
            l->addWidget(t);
        }
        groups->addWidget(g);
        // Choices, setChoices and Toggle find boxes by position alone, so the order of the groups
        // and of their captions must match the indexes used there.
        fGroups.push_back(list);
    };
    group("Print", {"Grid", "Project Boundaries", "Topsoil Strip", "Topsoil Respread"}, -1);
    group("Existing", {"Contour Lines", "Point Elevations", "Area Elevations", "Design Lines", "Boring Logs"}, 0);
    group("Proposed", {"Contour Lines", "Point Elevations", "Area Elevations", "Trenches", "Design Lines"}, 1);
    group("Elevations", {"Contour Lines", "Point Elevations", "Area Elevations", "Trenches", "Design Lines"}, 2);
    main->addLayout(groups);
    auto* all = new QHBoxLayout;
    auto* selectAll = new QPushButton(QStringLiteral("Select All"), this);
    auto* clearAll = new QPushButton(QStringLiteral("Clear All"), this);
    connect(selectAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    all->addWidget(selectAll);
    all->addWidget(clearAll);
    all->addStretch(1);
    main->addLayout(all);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK->setText(QStringLiteral("Preview"));
    btnOK->setDefault(true);
    // The usual accept is removed, or a click would close the dialog even when Preview declines to
    // act.
    disconnect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, [this] { gv::guardedCall([this] { Preview(); }); });
    bottom->addWidget(btnOK);
    bottom->addSpacing(8);
    bottom->addWidget(btnCancel);
    bottom->addStretch(1);
    main->addLayout(bottom);
    setChoices(TTakeoffChoices{});
    // Wide enough for the captions of every box.
    resize(sizeHint().expandedTo(QSize(470, 342)));
}

TTakeoffChoices TdlgPrtTakeoff::Choices() const
{
    const auto on = [this](int g, int i) { return fGroups[std::size_t(g)][std::size_t(i)]->isChecked(); };
    TTakeoffChoices c;
    c.Grid = on(0, 0);
    c.ProjectBoundaries = on(0, 1);
    c.TopsoilStrip = on(0, 2);
    c.TopsoilRespread = on(0, 3);
    c.ExContours = on(1, 0);
    c.ExPoints = on(1, 1);
    c.ExAreas = on(1, 2);
    c.ExDesignLines = on(1, 3);
    c.ExBorings = on(1, 4);
    c.PrContours = on(2, 0);
    c.PrPoints = on(2, 1);
    c.PrAreas = on(2, 2);
    c.PrTrenches = on(2, 3);
    c.PrDesignLines = on(2, 4);
    c.ElContours = on(3, 0);
    c.ElPoints = on(3, 1);
    c.ElAreas = on(3, 2);
    c.ElTrenches = on(3, 3);
    c.ElDesignLines = on(3, 4);
    return c;
}

void TdlgPrtTakeoff::setChoices(const TTakeoffChoices& c)
{
    // The Print group has four boxes, so its fifth value is mere padding; the loops run by the
    // number of boxes and do not read it.
    const bool values[4][5] = {
        {c.Grid, c.ProjectBoundaries, c.TopsoilStrip, c.TopsoilRespread, false},
        {c.ExContours, c.ExPoints, c.ExAreas, c.ExDesignLines, c.ExBorings},
        {c.PrContours, c.PrPoints, c.PrAreas, c.PrTrenches, c.PrDesignLines},
        {c.ElContours, c.ElPoints, c.ElAreas, c.ElTrenches, c.ElDesignLines},
    };
    for (std::size_t g = 0; g < fGroups.size(); ++g)
        for (std::size_t i = 0; i < fGroups[g].size(); ++i)
            fGroups[g][i]->setChecked(values[g][i]);
}

void TdlgPrtTakeoff::SetAll(bool checked)
{
    for (auto& g : fGroups)
        for (QCheckBox* b : g)
            b->setChecked(checked);
}

void TdlgPrtTakeoff::Toggle(int group)
{
    // The Print group comes first and has no toggle, so toggle 0 means fGroups[1]. Each box is
    // inverted on its own, so a mixed group stays mixed.
    for (QCheckBox* b : fGroups.at(std::size_t(group + 1)))
        b->setChecked(!b->isChecked());
}

void TdlgPrtTakeoff::Preview()
{
    if (fBtnBusy || !Form)
        return;
    {
        // Here the flag stays set while the report is shown, so another click arriving meanwhile
        // is ignored.
        const BusyFlag busy(fBtnBusy);
        // Works on a copy of the form's drawing and replaces just the choices, so the origin,
        // extents and grid set earlier are kept.
        TTakeoffDrawing d = Form->Drawing();
        d.Choices = Choices();
        Form->setDrawing(d);
        if (OnShowReport)
            OnShowReport(Form->QuickRep1);
    }
    done(mrOk);
}
