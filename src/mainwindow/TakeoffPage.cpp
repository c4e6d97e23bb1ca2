/*
 * Builds the take-off page: a wrapping bar with the kind box, toggles and option panels, above a
 * splitter with the plan on the left and the properties on the right. The properties are a stack
 * with one page per kind, in the order of the kind box. User actions leave as signals, and the
 * page itself does not act on them. The constructor's order matters: the bar is filled before its
 * layout is replaced, and a plain widget holds the plan's place until setPlanView brings another.
 * heightForWidth tells how low the page may get.
 */
#include "TakeoffPage.h"

#include "PageControls.h"
#include "ui_TakeoffPage.h"

#include "drawing/QMVTrenchDefPanel.h"
#include "platform/ui/FlowLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>


namespace {

// The least height of drawing the plan keeps below its buttons.
constexpr int kPlanRoom = 120;

// Scrolls a panel up and down only: as wide as the panel needs, as short as
// the window allows.
class TallPanelScroller : public QScrollArea {
public:
    TallPanelScroller()
    {
        setFrameShape(QFrame::NoFrame);
        // The content follows the width of the view, so its layout fits it without a horizontal
        // scroll bar.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize minimumSizeHint() const override
    {
        const int panel = widget() ? widget()->minimumSizeHint().width() : 0;
        // Room for the vertical bar is always counted, since the content could not be scrolled
        // sideways when the bar appears. A panel of 240 and a bar of 16 give 256 without a frame.
        return {panel + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                QScrollArea::minimumSizeHint().height()};
    }
    // Keeps the preferred size from falling below what the panel needs.
    QSize sizeHint() const override { return QScrollArea::sizeHint().expandedTo(minimumSizeHint()); }

protected:
    // The splitter holds its panel to a minimum set on it, not to a hint.
    void showEvent(QShowEvent* event) override
    {
        // Worked out at each show, because the content is filled after the scroller is made and
        // may need more width by then.
        setMinimumWidth(minimumSizeHint().width());
        QScrollArea::showEvent(event);
    }
};

} // namespace

TTakeoffPage::TTakeoffPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TTakeoffPage>())
{
    ui->setupUi(this);
    // The position in this list is the kind number used below: the page names follow the same
    // order, and kind 6 must stay Trench.
    ui->cmbTakeoff->addItems({QStringLiteral("Project Boundary"), QStringLiteral("Topsoil Strip"),
                              QStringLiteral("Topsoil Respread"), QStringLiteral("Contour Line"),
                              QStringLiteral("Point Elevation"), QStringLiteral("Area Elevation"),
                              QStringLiteral("Trench"), QStringLiteral("Design Line"), QStringLiteral("Boring Log"),
                              QStringLiteral("Length Measurement"), QStringLiteral("Review")});
    // Adding items to an empty box selects the first one; -1 leaves no kind chosen.
    ui->cmbTakeoff->setCurrentIndex(-1);
    // The three groups share one signal without arguments, so a listener reads the groups to learn
    // what is chosen.
    const auto changed = [this] { emit displayChoiceChanged(); };
    setupRadioGroup(ui->rgView, {QStringLiteral("Takeoff"), QStringLiteral("Both")}, 0, QStringLiteral("Display"), changed);
    setupRadioGroup(ui->rgProposed, {QStringLiteral("Existing"), QStringLiteral("Proposed")}, 0,
                    QStringLiteral("Existing or Proposed"), changed);
    setupRadioGroup(ui->rgIncludeExclude, {QStringLiteral("Include"), QStringLiteral("Exclude")}, 0,
                    QStringLiteral("Include or Exclude"), changed);

    // Start Digitizing and Select Object follow the kind box.
    const auto bar = ui->layTakeoffBar;
    const auto toggle = [this, bar](const char* name, const QString& hint, auto signal) {
        auto* g = new TQMVRadioGroup;
        g->setObjectName(QString::fromLatin1(name));
        g->setToolTip(hint);
        // The toggle starts up, with ItemIndex -1.
        setupToggle(g, hint, false, [this, signal] { emit (this->*signal)(); });
        // The group sizes its button to itself: room for the caption.
        g->setMinimumSize(g->fontMetrics().horizontalAdvance(hint) + 24, 28);
        // Each toggle goes directly after the kind box, so the one made last comes first: kind
        // box, Start Digitizing, Select Object.
        bar->insertWidget(bar->indexOf(ui->cmbTakeoff) + 1, g);
        return g;
    };
    fSelect = toggle("sbSelect", QStringLiteral("Select Object"), &TTakeoffPage::selectClicked);
    fResume = toggle("sbResume", QStringLiteral("Start Digitizing"), &TTakeoffPage::resumeClicked);

    // The option panels sit in the bar before its closing spacer.
    const auto panel = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        // Maximum keeps a panel from growing past its preferred width when the bar has room to
        // spare.
        w->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        return std::pair{w, l};
    };
    const auto label = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(90);
        return e;
    };
    // This is the index of the closing spacer, and each insertion pushes it one on. With six items
    // the panels go to 5, 6 and 7, and the spacer ends at 8.
    int at = bar->count() - 1;
    auto [grid, gridLayout] = panel("pnlGridOffset");
    fGridOffset = grid;
    fAlignGrid = new QToolButton;
    fAlignGrid->setObjectName(QStringLiteral("btnAlignGrid"));
    fAlignGrid->setText(QStringLiteral("Align Grid..."));
    gridLayout->addWidget(fAlignGrid);
    bar->insertWidget(at++, fGridOffset);

    auto [depth, depthLayout] = panel("pnlDepth");
    fLblDepth = label("lblDepth", QStringLiteral("Depth"));
    fDepth = edit("edtDepth");
    fLblDepth->setBuddy(fDepth);
    depthLayout->addWidget(fLblDepth);
    depthLayout->addWidget(fDepth);
    bar->insertWidget(at++, depth);

    auto [elev, elevLayout] = panel("pnlElevations");
    fElevations = elev;
    fLblElevation = label("lblElevation", QStringLiteral("Elevation"));
    fLblInv = label("lblInv", QStringLiteral("Inv"));
    fCalcInv = new QCheckBox(QStringLiteral("Calc. Inv. Elev."));
    fCalcInv->setObjectName(QStringLiteral("cbCalcInvElev"));
    fElevation = edit("edtElevation");
    // A fixed name, since setUnitSuffix changes the label's text.
    fElevation->setAccessibleName(QStringLiteral("Elevation"));
    fLblElevation->setBuddy(fElevation);
    // The elevation's up-down: its arrows step the elevation up and down.
    fElevationUpDown = new QWidget;
    fElevationUpDown->setObjectName(QStringLiteral("udElevation"));
    auto* arrows = new QVBoxLayout(fElevationUpDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    const auto arrow = [this, arrows](const char* name, Qt::ArrowType type, const QString& caption, auto signal) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        b->setAccessibleName(caption);
        b->setToolTip(caption);
        // Two arrows of 11 without spacing make a control 22 high.
        b->setFixedSize(16, 11);
        arrows->addWidget(b);
        // The click is only reported; the text of the elevation edit is not changed here.
        connect(b, &QToolButton::clicked, this, [this, signal] { emit (this->*signal)(); });
    };
    arrow("udElevationUp", Qt::UpArrow, QStringLiteral("Increase Elevation"), &TTakeoffPage::elevationUp);
    arrow("udElevationDown", Qt::DownArrow, QStringLiteral("Decrease Elevation"), &TTakeoffPage::elevationDown);
    fLblStep = label("lblElevationStep", QStringLiteral("Step"));
    fElevationStep = edit("edtElevationStep");
    fLblStep->setBuddy(fElevationStep);
    // The casts give the list one element type. Its order is the order from left to right in the
    // bar.
    for (QWidget* w : {static_cast<QWidget*>(fLblElevation), static_cast<QWidget*>(fLblInv),
                       static_cast<QWidget*>(fElevation), fElevationUpDown, static_cast<QWidget*>(fCalcInv),
                       static_cast<QWidget*>(fLblStep), static_cast<QWidget*>(fElevationStep)})
        elevLayout->addWidget(w);
    bar->insertWidget(at++, fElevations);
    // textChanged also fires when the program sets a different text, so a listener must expect
    // this signal outside of typing.
    connect(fElevation, &QLineEdit::textChanged, this, [this] { emit elevationEdited(); });
    connect(fElevationStep, &QLineEdit::textChanged, this, [this] { emit elevationStepEdited(); });

    // The bar wraps rather than widen the window; the plan below takes every
    // row the bar does not need.
    ui->layTakeoffBar = nullptr;
    // A widget has one layout, so the old one is given up here: every insertion through bar must
    // come before this line, and bar must not be used after it.
    gv::FlowLayout::replaceLayoutOf(ui->pnlTakeoffBar);
    ui->layTakeoff->setStretchFactor(ui->splProperties, 1);

    // Puts a plain widget at index 0, so the properties added below land at index 1 and
    // heightForWidth has a plan to measure.
    setPlanView(new QWidget);
    fProperties = new QFrame;
    fProperties->setObjectName(QStringLiteral("pnlProperties"));
    auto* propLayout = new QVBoxLayout(fProperties);
    propLayout->setContentsMargins(2, 2, 2, 2);
    fPropertyPages = new QStackedWidget;
    fPropertyPages->setObjectName(QStringLiteral("pnlPropertyPages"));
    propLayout->addWidget(fPropertyPages);
    // Indexed by kind. The first three pages share a name, so a page must be found by its index
    // and not by its object name.
    static const char* const pageNames[] = {"pnlProp_Region", "pnlProp_Region", "pnlProp_Region", "pnlProp_Contour",
                                            "pnlProp_Point",  "pnlProp_Area",   "pnlProp_Trench", "pnlPropDesignLine",
                                            "pnlProp_Borings", "pnlPropLength", "pnlPropReview"};
    // The count must match the entries of the kind box and of pageNames, and fit the two arrays
    // filled below.
    for (int kind = 0; kind < 11; ++kind) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageNames[kind]));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        // A kind's panel taller than the window scrolls, the plan keeps its
        // room, and the buttons under it stay in view.
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("pnlPropContent"));
        // The content needs its layout before setWidget; children may be added to it later.
        auto* l = new QVBoxLayout(content);
        l->setContentsMargins(0, 0, 0, 0);
        auto* scroller = new TallPanelScroller;
        scroller->setObjectName(QStringLiteral("pnlPropertyScroller"));
        scroller->setWidget(content);
        pageLayout->addWidget(scroller, 1);
        auto* buttons = new QWidget;
        buttons->setObjectName(QStringLiteral("pnlPropButtons"));
        auto* buttonRows = new QVBoxLayout(buttons);
        buttonRows->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(buttons);
        // Kept by kind, so that controls can be added to the scrolled part and buttons to the
        // fixed part below it.
        fPropertyContents[std::size_t(kind)] = content;
        fPropertyButtons[std::size_t(kind)] = buttonRows;
        // Taken from the kind box, so title and entry read the same.
        auto* title = new QLabel(ui->cmbTakeoff->itemText(kind));
        title->setObjectName(QStringLiteral("lblPropTitle"));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        l->addWidget(title);
        // The trench panel takes the spare height itself; the other pages get a stretch for it.
        if (kind == 6) {
            fTrenchDef = new TQMVTrenchDefPanel;
            fTrenchDef->setObjectName(QStringLiteral("pnlTrenchDef"));
            fTrenchDef->setColumns(1);
            l->addWidget(fTrenchDef, 1);
            fDefineTrench = new QToolButton;
            fDefineTrench->setObjectName(QStringLiteral("btnDefineTrench"));
            fDefineTrench->setText(QStringLiteral("Define..."));
            l->addWidget(fDefineTrench);
        } else {
            // Keeps the title at the top. A control has to be inserted before this stretch to sit
            // right under the title.
            l->addStretch(1);
        }
        fPropertyPages->addWidget(page);
    }
    ui->splProperties->addWidget(fProperties);
    // From here on propertiesWidth and setPropertiesWidth mean this frame; the splitter ignores a
    // size while it has no panel.
    ui->splProperties->setPanel(fProperties);
    ui->splProperties->setStretchFactor(0, 1);
}

TTakeoffPage::~TTakeoffPage() = default;

int TTakeoffPage::heightForWidth(int width) const
{
    // The window's scroller makes the page as tall as this says; the layout's
    // own answer is the height every part would like, which left the plan
    // partly out of view in any window shorter than that.
    const QMargins m = ui->layTakeoff->contentsMargins();
    // The bar is measured at the width left inside the margins: 982 for a page of 1000 with
    // margins of 9. The answer is negative when its height does not depend on width, hence the max
    // with 0 below.
    const int bar = ui->pnlTakeoffBar->heightForWidth(width - m.left() - m.right());
    // The plan's buttons wrap most at its narrowest; below them some drawing.
    QLayout* plan = fPlanView->layout();
    const int planWidth = fPlanView->minimumSizeHint().width();
    // A plan without a layout, such as the plain widget from the constructor, counts only the
    // drawing room of 120.
    const int planHeight = (plan ? plan->totalMinimumHeightForWidth(planWidth) : 0) + kPlanRoom;
    // Plan and properties stand side by side, so the taller one decides.
    const int below = std::max(planHeight, ui->splProperties->minimumSizeHint().height());
    // With margins of 9, a bar of 60, spacing of 6, a plan of 160 and a splitter minimum of 300
    // the page needs 9 + 60 + 6 + 300 + 9 = 384.
    return m.top() + std::max(bar, 0) + ui->layTakeoff->spacing() + below + m.bottom();
}

// Before the page has been shown this is the width waiting to be applied, or -1 when none was
// given.
int TTakeoffPage::propertiesWidth() const { return ui->splProperties->panelSize(); }
void TTakeoffPage::setPropertiesWidth(int width) { ui->splProperties->setPanelSize(width); }
TPanelSplitter* TTakeoffPage::splProperties() const { return ui->splProperties; }

void TTakeoffPage::setUnitSuffix(const QString& suffix)
{
    // Each text is built anew from its plain word, so repeated calls do not pile up suffixes. The
    // suffix brings its own space: " (ft)" gives "Elevation (ft)".
    fLblElevation->setText(QStringLiteral("Elevation") + suffix);
    fLblInv->setText(QStringLiteral("Inv") + suffix);
    fLblStep->setText(QStringLiteral("Step") + suffix);
    fLblDepth->setText(QStringLiteral("Depth") + suffix);
}

QComboBox* TTakeoffPage::cmbTakeoff() const { return ui->cmbTakeoff; }
TQMVRadioGroup* TTakeoffPage::rgView() const { return ui->rgView; }
TQMVRadioGroup* TTakeoffPage::rgProposed() const { return ui->rgProposed; }
TQMVRadioGroup* TTakeoffPage::rgIncludeExclude() const { return ui->rgIncludeExclude; }

void TTakeoffPage::setPlanView(QWidget* view)
{
    // Destroys the previous view and takes it out of the splitter, so pointers to it kept
    // elsewhere become invalid. The new view must be neither null nor the current one, because it
    // is used right after this.
    delete fPlanView;
    fPlanView = view;
    fPlanView->setObjectName(QStringLiteral("pnlPlan"));
    // Index 0 keeps the plan left of the properties. The stretch belongs to the widget and not to
    // the position, so each new view is given its own.
    ui->splProperties->insertWidget(0, fPlanView);
    // the plan takes the room the properties panel leaves
    ui->splProperties->setStretchFactor(0, 1);
}
