/*
 * Shows the trench definition panel beside two pictures and keeps them in step with it. A change
 * in the panel, a resized picture or a switch of picture all lead to DrawTrench, which renders
 * both pictures into images held by the dialog; the paint boxes merely copy those images to the
 * screen. The field values themselves live in the datasets behind the data sources, so OK must
 * flush and post them and Cancel must cancel them, both in done. The panel width travels
 * separately, from the settings file to the splitter and back.
 */
#include "dialogs/dlgDefineTrench.h"

#include "platform/core/Abort.h"
#include "platform/core/IniFile.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace {

constexpr int DefaultPanelWidth = 355;
constexpr int MinimumPanelWidth = 200;
constexpr int MaximumPanelWidth = 2000;
constexpr int PictureSize = 300;

// A surface painted from an image its owner keeps up to date.
class PaintBox : public QWidget {
public:
    // Holds a reference to the image, not a copy: when the dialog assigns a new image to the same
    // member, the next paint shows it. The image must therefore outlive any painting of this
    // widget.
    PaintBox(QWidget* parent, const QImage& image, std::function<void()> resized)
        : QWidget(parent), image_(image), resized_(std::move(resized))
    {
        setMinimumSize(PictureSize, PictureSize);
    }

protected:
    // White is laid down first, so any part of the widget the image does not cover is still
    // painted.
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        g.fillRect(rect(), Qt::white);
        g.drawImage(0, 0, image_);
    }
    // The callback redraws the images at the new size and schedules a repaint, so the picture
    // follows the widget.
    void resizeEvent(QResizeEvent*) override { resized_(); }

private:
    const QImage& image_;
    std::function<void()> resized_;
};

struct Outline {
    std::vector<QPoint> points;
};

// Points lie on the same 300 by 300 grid as the markers in SchematicMarkers, so the two tables
// must be changed together. Types 0, 1 and 2 are a V, a flat-bottomed trapezoid and a
// straight-walled trench under sloped sides. Any other type has no outline.
std::vector<Outline> SchematicOutline(std::int32_t type)
{
    switch (type) {
    case 0: return {{{{30, 60}, {150, 240}, {270, 60}}}};
    case 1: return {{{{20, 60}, {90, 240}, {210, 240}, {280, 60}}}};
    case 2: return {{{{30, 50}, {100, 150}, {100, 280}, {200, 280}, {200, 150}, {270, 50}}}};
    default: return {};
    }
}

// A dimension line with a tick across each end.
void DrawMarker(QPainter& g, const QLine& l)
{
    g.drawLine(l);
    // Only upright and level lines are expected; anything not upright gets upright ticks. The line
    // from (285, 60) to (285, 240), for example, gets ticks from x 281 to 289 at y 60 and y 240.
    const bool vertical = l.x1() == l.x2();
    for (const QPoint& p : {l.p1(), l.p2()}) {
        if (vertical)
            g.drawLine(p.x() - 4, p.y(), p.x() + 4, p.y());
        else
            g.drawLine(p.x(), p.y() - 4, p.x(), p.y() + 4);
    }
}

} // namespace

Tdlg_DefineTrench::Tdlg_DefineTrench(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlg_DefineTrench"));
    setWindowTitle(QStringLiteral("Define Trench"));

    TrenchDefPanel = new TQMVTrenchDefPanel(this);
    TrenchDefPanel->setColumns(2);
    TrenchDefPanel->setBorderWidth(4);
    TrenchDefPanel->OnDrawTrench = [this](QObject*) { DrawTrench(); };

    auto* rgDrawing = new QGroupBox(QStringLiteral("Drawing"), this);
    rbSchematic = new QRadioButton(QStringLiteral("Schematic"), rgDrawing);
    rbActual = new QRadioButton(QStringLiteral("Actual"), rgDrawing);
    rbSchematic->setChecked(true);
    auto* lr = new QHBoxLayout(rgDrawing);
    lr->addWidget(rbSchematic);
    lr->addWidget(rbActual);
    lr->addStretch(1);

    pnlPictures = new QStackedWidget(this);
    auto* schematicBox = new QGroupBox(QStringLiteral("Schematic"));
    pnlSchematic = schematicBox;
    pbSchematic = new PaintBox(schematicBox, fSchematicImage, [this] { DrawTrench(); });
    (new QVBoxLayout(schematicBox))->addWidget(pbSchematic);
    auto* actualBox = new QGroupBox(QStringLiteral("Plan"));
    pnlActual = actualBox;
    stkActual = new QStackedWidget(actualBox);
    pbActual = new PaintBox(stkActual, fActualImage, [this] { DrawTrench(); });
    lblInsufficient = new QLabel(QStringLiteral("Insufficient data to draw trench cross section."), stkActual);
    lblInsufficient->setAlignment(Qt::AlignCenter);
    lblInsufficient->setWordWrap(true);
    stkActual->addWidget(pbActual);
    stkActual->addWidget(lblInsufficient);
    (new QVBoxLayout(actualBox))->addWidget(stkActual);
    pnlPictures->addWidget(pnlSchematic);
    pnlPictures->addWidget(pnlActual);
    // One connection is enough: the two buttons share a parent and exclude each other, so choosing
    // Schematic unchecks this one and also fires toggled, with false.
    connect(rbActual, &QRadioButton::toggled, this, [this](bool actual) {
        pnlPictures->setCurrentWidget(actual ? pnlActual : pnlSchematic);
        DrawTrench();
    });

    pnlElevation = new QWidget(this);
    auto* le = new QHBoxLayout(pnlElevation);
    le->setContentsMargins(0, 0, 0, 0);
    auto* lblElevation = new QLabel(QStringLiteral("Inverse Elevation:"), pnlElevation);
    edtInverseElevation = new gv::DBEdit(pnlElevation);
    edtInverseElevation->setDataField("Inverse_Elevation");
    lblElevation->setBuddy(edtInverseElevation);
    cbCalculateElevation = new gv::DBCheckBox(QStringLiteral("Calculate Inverse Elevation"), pnlElevation);
    cbCalculateElevation->setDataField("Calculate _Elevation");
    le->addWidget(lblElevation);
    le->addWidget(edtInverseElevation);
    le->addWidget(cbCalculateElevation);
    le->addStretch(1);
    // Hidden until setShowElevation asks for it.
    pnlElevation->hide();

    btnOK->setDefault(true);
    btnCancel->setDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pnlElevation, 1);
    buttons->addStretch(0);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The user may widen the panel; its width is kept as "Def Panel Width".
    splPanel = new QSplitter(Qt::Horizontal, this);
    splPanel->setObjectName(QStringLiteral("splPanel"));
    splPanel->setAccessibleName(QStringLiteral("Definition panel width"));
    // Without this a drag could squeeze either side to nothing, and a zero width would be what
    // PanelWidth reports.
    splPanel->setChildrenCollapsible(false);
    auto* pictures = new QWidget(splPanel);
    auto* right = new QVBoxLayout(pictures);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(rgDrawing);
    right->addWidget(pnlPictures, 1);
    TrenchDefPanel->setMinimumWidth(MinimumPanelWidth);
    splPanel->addWidget(TrenchDefPanel);
    splPanel->addWidget(pictures);
    // Stretch 0 against 1 gives extra dialog width to the pictures and leaves the panel as wide as
    // it was set.
    splPanel->setStretchFactor(0, 0);
    splPanel->setStretchFactor(1, 1);
    // Runs before the outer layout is created, which is why SetPanelWidth tests layout() for null.
    // The splitter must already hold both its widgets, since the second one is asked for its
    // minimum size.
    SetPanelWidth(DefaultPanelWidth);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(splPanel, 1);
    outer->addLayout(buttons);
    setTabOrder(TrenchDefPanel, rbSchematic);
    setTabOrder(rbSchematic, rbActual);
    setTabOrder(rbActual, edtInverseElevation);
    setTabOrder(edtInverseElevation, cbCalculateElevation);
    setTabOrder(cbCalculateElevation, btnOK);
    setTabOrder(btnOK, btnCancel);
    resize(DefaultPanelWidth + PictureSize + 60, 560);
}

gv::DataSource* Tdlg_DefineTrench::DataSource() const
{
    return TrenchDefPanel->DataSource();
}

void Tdlg_DefineTrench::setDataSource(gv::DataSource* source)
{
    if (source != TrenchDefPanel->DataSource())
        TrenchDefPanel->setDataSource(source);
}

QString Tdlg_DefineTrench::DimensionCaption() const
{
    return TrenchDefPanel->DimensionCaption();
}

void Tdlg_DefineTrench::setDimensionCaption(const QString& text)
{
    TrenchDefPanel->setDimensionCaption(text);
}

QString Tdlg_DefineTrench::ExceptionCaption() const
{
    return TrenchDefPanel->ExceptionCaption();
}

void Tdlg_DefineTrench::setExceptionCaption(const QString& text)
{
    TrenchDefPanel->setExceptionCaption(text);
}

const TQMVImageList* Tdlg_DefineTrench::ImageList() const
{
    return TrenchDefPanel->ImageList();
}

void Tdlg_DefineTrench::setImageList(const TQMVImageList* list)
{
    TrenchDefPanel->setImageList(list);
}

// The edit and the check box work on the same corner record, so both are bound to one source, and
// done posts or cancels that source once for the two of them.
void Tdlg_DefineTrench::setPointDataSource(gv::DataSource* source)
{
    fPointDataSource = source;
    edtInverseElevation->setDataSource(source);
    cbCalculateElevation->setDataSource(source);
}

void Tdlg_DefineTrench::setShowElevation(bool show)
{
    fShowElevation = show;
    pnlElevation->setVisible(show);
}

// The width can be read only when both file and section are known. Both setters try, so they may
// be called in either order; the first attempt just sets the default width.
void Tdlg_DefineTrench::SetINIFile(const QString& value)
{
    TdlgBase::SetINIFile(value);
    ReadPanelWidth();
}

void Tdlg_DefineTrench::SetINISection(const QString& value)
{
    TdlgBase::SetINISection(value);
    ReadPanelWidth();
}

// The default covers an incomplete setting, a missing entry and a failed read alike, so
// SetPanelWidth is called in every case.
void Tdlg_DefineTrench::ReadPanelWidth()
{
    int width = DefaultPanelWidth;
    if (!INIFile().isEmpty() && !INISection().isEmpty()) {
        try {
            const auto ini = gv::IniFile::open(INIFile().toStdString());
            width = ini->ReadInteger(INISection().toStdString(), "Def Panel Width", DefaultPanelWidth);
        } catch (const std::exception&) {
            // An unreadable settings file leaves the panel at its usual width.
        }
    }
    SetPanelWidth(width);
}

void Tdlg_DefineTrench::SetPanelWidth(int width)
{
    // A stored width outside 200 to 2000 is pulled to the nearer limit: 50 becomes 200 and 5000
    // becomes 2000.
    width = std::clamp(width, MinimumPanelWidth, MaximumPanelWidth);
    fPanelWidth = width;
    // The pictures keep their least width: a wider panel widens the dialog.
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    // The dialog width that holds the panel, the handle, the pictures at their minimum and the
    // outer margins. The dialog is widened when it falls short of this but is not narrowed when it
    // exceeds it.
    const int needed = width + splPanel->handleWidth() + splPanel->widget(1)->minimumSizeHint().width() + m.left() +
                       m.right();
    if (this->width() < needed)
        resize(needed, height());
    // Applies the resize to the child widgets now; otherwise the splitter could still report its
    // old width just below.
    if (layout())
        layout()->activate();
    // The pictures' share never drops under 300, which also keeps it positive while the splitter
    // is still narrower than the panel.
    const int rest = std::max(splPanel->width() - width - splPanel->handleWidth(), PictureSize);
    splPanel->setSizes({width, rest});
    // Before the dialog is laid out the splitter has no width to share yet.
    TrenchDefPanel->resize(width, TrenchDefPanel->height());
}

// Reads the splitter's present sizes, so a drag by the user counts; fPanelWidth only holds the
// width last set from code. The panel's own width is the fallback for an empty size list.
int Tdlg_DefineTrench::PanelWidth() const
{
    return splPanel->sizes().value(0, TrenchDefPanel->width());
}

void Tdlg_DefineTrench::WritePanelWidth()
{
    if (INIFile().isEmpty() || INISection().isEmpty())
        return;
    try {
        gv::IniFile::open(INIFile().toStdString())
            ->WriteInteger(INISection().toStdString(), "Def Panel Width", PanelWidth());
    } catch (const std::exception&) {
        // A settings file that cannot be written keeps the width it had.
    }
}

// The match is exact, leading space and brackets included: "(m)" without the space gives 1.
std::int32_t Tdlg_DefineTrench::RiseUnitsFor(const QString& exceptionCaption)
{
    if (exceptionCaption == QLatin1String(" (m)"))
        return 0;
    if (exceptionCaption == QLatin1String(" (ft)"))
        return 2;
    return 1;
}

// Each line spans the feature it measures on the SchematicOutline grid. For type 2 the pipe is
// drawn with radius 30 around (150, 235), so its diameter runs from y 205 to 265, the bottom bed
// from 265 to the floor at 280, the top bed from 180 to 205, and the side bed from the wall at x
// 100 to the pipe at 120.
std::vector<Tdlg_DefineTrench::Marker> Tdlg_DefineTrench::SchematicMarkers(std::int32_t trenchType)
{
    switch (trenchType) {
    case 0: return {{qmv_te_SlopeRise, QLine(285, 60, 285, 240)}, {qmv_te_SlopeRun, QLine(150, 45, 270, 45)}};
    case 1:
        return {{qmv_te_SlopeRise, QLine(292, 60, 292, 240)},
                {qmv_te_SlopeRun, QLine(210, 45, 280, 45)},
                {qmv_te_Width, QLine(90, 255, 210, 255)}};
    case 2:
        return {{qmv_te_SideBed, QLine(100, 235, 120, 235)}, {qmv_te_Width, QLine(100, 292, 200, 292)},
                {qmv_te_PipeDiameter, QLine(150, 205, 150, 265)}, {qmv_te_BottomBed, QLine(188, 265, 188, 280)},
                {qmv_te_TopBed, QLine(188, 180, 188, 205)},       {qmv_te_MaxVert, QLine(215, 150, 215, 280)},
                {qmv_te_SlopeRise, QLine(282, 50, 282, 150)},     {qmv_te_SlopeRun, QLine(200, 38, 270, 38)}};
    default: return {};
    }
}

void Tdlg_DefineTrench::DrawSchematic(QImage& image, std::int32_t trenchType, TQMVTrenchDefEdit current)
{
    // A paint box with no area yields a null image, which cannot be painted on.
    if (image.isNull())
        return;
    image.fill(Qt::white);
    QPainter g(&image);
    // The picture is drawn for 300 pixels square and fitted in.
    const double scale = std::min(image.width(), image.height()) / double(PictureSize);
    g.translate((image.width() - PictureSize * scale) / 2, (image.height() - PictureSize * scale) / 2);
    g.scale(scale, scale);
    const QColor grey(0x80, 0x80, 0x80);
    // Drawn before the outline so that the walls lie on top of the hatching. The circle is filled
    // with white to blank the bed where the pipe runs.
    if (trenchType == 2) {
        g.setPen(Qt::NoPen);
        g.setBrush(gv::hatchBrush(2, grey));
        g.drawRect(100, 180, 100, 100);
        g.setBrush(Qt::white);
        g.setPen(QPen(grey, 2));
        g.drawEllipse(QPoint(150, 235), 30, 30);
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(grey, 2));
    for (const Outline& o : SchematicOutline(trenchType))
        g.drawPolyline(o.points.data(), static_cast<int>(o.points.size()));
    for (const Marker& m : SchematicMarkers(trenchType)) {
        const bool edited = m.Edit == current;
        g.setPen(QPen(edited ? Qt::red : Qt::black, edited ? 2 : 1));
        DrawMarker(g, m.Line);
    }
}

// Redraws both pictures even though one is hidden, so switching pages finds them current. An image
// is reallocated only when its box has changed size.
void Tdlg_DefineTrench::DrawTrench()
{
    const QSize size = pbSchematic->size();
    if (fSchematicImage.size() != size)
        fSchematicImage = QImage(size, QImage::Format_RGB32);
    DrawSchematic(fSchematicImage, TrenchDefPanel->TrenchType(), TrenchDefPanel->TrenchDefEdit());
    pbSchematic->update();
    DrawActual();
}

void Tdlg_DefineTrench::DrawActual()
{
    gv::Dataset* ds = DataSource() ? DataSource()->dataSet() : nullptr;
    // Without an open dataset there are no values to draw, so the last image, page and
    // fActualDrawn all stay as they are.
    if (!ds || !ds->active())
        return;
    // A field the dataset does not have counts as 0.
    auto value = [ds](const char* name) {
        const gv::Field* f = ds->findField(name);
        return f ? f->asFloat() : 0.0;
    };
    const QSize size = pbActual->size();
    if (fActualImage.size() != size)
        fActualImage = QImage(size, QImage::Format_RGB32);
    TQMVTrenchDrawEngine eng;
    eng.setCanvas(&fActualImage);
    eng.setCanvasWidth(size.width());
    eng.setCanvasHeight(size.height());
    eng.setTrenchType(TrenchDefPanel->TrenchType());
    eng.setWallRise(value("Slope_Wall_Rise"));
    eng.setWallRun(value("Slope_Wall_Run"));
    eng.setWidth(value("Width"));
    eng.setWallMax(value("Max_Vert_Wall"));
    eng.setPipeDia(value("Pipe_Diameter"));
    eng.setBedBottom(value("Bottom_Bed"));
    eng.setBedTop(value("Top_Bed"));
    eng.setBedSide(value("Side_Bed"));
    // The exception caption doubles as the source of the unit relation, so changing that text also
    // changes how the section is drawn.
    eng.setRiseUnits(RiseUnitsFor(ExceptionCaption()));
    eng.Draw();
    fActualDrawn = eng.Drawn();
    // The cast gives both branches of the conditional a common type; the engine's verdict picks
    // the drawing or the "Insufficient data" label.
    stkActual->setCurrentWidget(fActualDrawn ? pbActual : static_cast<QWidget*>(lblInsufficient));
    pbActual->update();
}

// The width set before the first show was shared out without a finished layout, so it is applied
// again here. ChangeType then brings the panel in line with the current record.
void Tdlg_DefineTrench::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // Laid out now: the splitter shares its width with the panel's as set.
    SetPanelWidth(fPanelWidth);
    gv::watchRefusals(*this);
    TrenchDefPanel->ChangeType();
}

// True means nothing stands in the way of closing, which includes having no dataset or a record
// that is not being edited. When the flush reports failure, Abort is thrown so that post is never
// reached; the outcome of runForUser becomes the answer.
bool Tdlg_DefineTrench::PostPending(gv::DataSource* source)
{
    gv::Dataset* ds = source ? source->dataSet() : nullptr;
    if (!ds || (ds->state() != gv::DatasetState::Edit && ds->state() != gv::DatasetState::Insert))
        return true;
    return gv::runForUser([ds] {
        if (gv::flushPendingEdits(*ds))
            ds->post();
        else
            throw gv::Abort();
    });
}

// Does nothing unless a record is being edited or inserted.
void Tdlg_DefineTrench::CancelPending(gv::DataSource* source)
{
    gv::Dataset* ds = source ? source->dataSet() : nullptr;
    if (ds && (ds->state() == gv::DatasetState::Edit || ds->state() == gv::DatasetState::Insert))
        gv::runForUser([ds] { ds->cancel(); });
}

// On OK every check may return early, which leaves the dialog open. The order matters: pending
// text is written, then refused entries and the slope are checked, and only then is the trench
// posted, followed by the corner when its elevation is shown.
void Tdlg_DefineTrench::done(int r)
{
    // The editor being left writes its text first.
    btnOK->setFocus();
    // Lets events queued by the change of focus run before the refusals are looked at.
    QCoreApplication::processEvents();
    if (r == mrOk) {
        // An entry just refused was reported; the user sees the stored value
        // before anything is posted.
        if (gv::takeRefusals(*this))
            return;
        if (!TrenchDefPanel->CheckTrenchDef())
            return;
        if (!PostPending(DataSource()))
            return;
        if (fShowElevation && !PostPending(fPointDataSource))
            return;
    } else {
        // The result is ignored here: a refused entry clears without holding up Cancel.
        gv::takeRefusals(*this);
        CancelPending(DataSource());
        if (fShowElevation)
            CancelPending(fPointDataSource);
    }
    // Reached after OK and Cancel alike, so a dragged width is kept even when the edits are
    // dropped.
    WritePanelWidth();
    TdlgBase::done(r);
}
