/*
 * Builds one dialog for the properties of every takeoff kind and shows the panels that fit the
 * current one. Most editors are bound to fields of the caller's record and write there directly;
 * the elevation has its own data source and is also kept in fElevation, so it works without a
 * record. The kind must be set before the data source, because it decides which editors are bound.
 * On OK, done() settles the elevation first, then flushes the other editors, and closes only if
 * nothing was refused. TQMVPropertiesDlg feeds the form in that order and copies the elevation and
 * the show-again choice back.
 */
#include "dialogs/dlgProperties.h"

#include "dialogframework/dbFillStyle.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/dlgElevation.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFormLayout* formOf(QWidget* panel)
{
    auto* f = new QFormLayout(panel);
    f->setContentsMargins(0, 0, 0, 0);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return f;
}

// Items have the form caption, tab, stored value. The map list makes the field hold the value, so
// the order of the list is free.
TQMVwwDBComboBox* styleCombo(QWidget* parent, const QStringList& items, int imageOffset = 0)
{
    auto* c = new TQMVwwDBComboBox(parent);
    c->SetMapList(true);
    c->SetImageOffset(imageOffset);
    c->SetItems(items);
    return c;
}

// Leaves text that is no number to the dialog's OK, which answers it with
// its own message and keeps the dialog open; posting it on leaving the edit
// would refuse it with the field's message and put the old value back.
class ElevationValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate rather than Invalid, because QLineEdit drops a keystroke that makes the text
    // Invalid: a lone "-" on the way to "-5" could then not be typed.
    State validate(QString& input, int&) const override
    {
        double v = 0;
        return Tdlg_Elevation::ParseElevation(input, v) ? Acceptable : Intermediate;
    }
};

class ElevationEdit : public gv::DBEdit {
public:
    explicit ElevationEdit(QWidget* parent) : gv::DBEdit(parent) { setValidator(new ElevationValidator(this)); }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // Text that is no number skips DBEdit's handling and gets only the plain line edit's. It
        // stays in the edit, still marked modified, which is how done() finds it later.
        if (isModified() && !hasAcceptableInput()) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        gv::DBEdit::focusOutEvent(event);
    }
};

gv::DBSpinEdit* widthEdit(QWidget* parent)
{
    auto* e = new gv::DBSpinEdit(parent);
    e->setDecimals(0);
    e->setRange(1, 20);
    return e;
}

gv::DBRadioGroup* proposedGroup(QWidget* parent)
{
    // Existing comes first and stands for False, so the values run opposite to those of the
    // Include group, where the first button is True.
    auto* g = new gv::DBRadioGroup(parent);
    g->setItems({QStringLiteral("Existing"), QStringLiteral("Proposed")});
    g->setValues({QStringLiteral("False"), QStringLiteral("True")});
    g->setColumns(2);
    return g;
}

// The field name is set before the dataset, so a control never meets the new dataset with the name
// of its former field.
void bind(gv::DBFieldControl* c, gv::Dataset* ds, const char* field)
{
    c->setDataField(field);
    c->setDataSet(ds);
}

void unbind(gv::DBFieldControl* c)
{
    c->setDataSet(nullptr);
}

} // namespace

// The record link calls back on any change in the record, since Include and Negative decide
// whether the fill style is shown. It has no dataset until SetDataSource(), by which time the
// widgets it touches exist.
Tdlg_Properties::Tdlg_Properties(QWidget* parent)
    : TdlgBase(parent), fRecordLink([this](gv::DataChange, gv::Field*) { UpdateFillVisibility(); })
{
    setObjectName(QStringLiteral("dlg_Properties"));
    setWindowTitle(QStringLiteral("Elevation"));

    // Region.
    pnlRegion = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlRegion);
        cmbRegionType = styleCombo(pnlRegion, {QStringLiteral("Project Boundaries\t0"), QStringLiteral("Topsoil Strip\t1"),
                                               QStringLiteral("Topsoil Respread\t2"), QStringLiteral("Other\t3")});
        rgInclude = new gv::DBRadioGroup(pnlRegion);
        rgInclude->setItems({QStringLiteral("Include"), QStringLiteral("Exclude")});
        rgInclude->setValues({QStringLiteral("True"), QStringLiteral("False")});
        rgInclude->setColumns(2);
        cmbRegionColor = new gv::DBColorCombo(pnlRegion);
        // The caption stands only until SetUnits() replaces it; the same goes for the overcut
        // label.
        lblDepth = new QLabel(RegionDepthCaption(3, 1), pnlRegion);
        edtDepth = new gv::DBEdit(pnlRegion);
        lblRegionFill = new QLabel(QStringLiteral("Fill Style:"), pnlRegion);
        dbRegionFill = new TQMVwwDBFillStyleDisplay(pnlRegion);
        edtRegionWidth = widthEdit(pnlRegion);
        cmbRegionLineStyle = styleCombo(pnlRegion, LineStyleItems(), LineStyleImageOffset);
        f->addRow(QStringLiteral("Region Type:"), cmbRegionType);
        f->addRow(QString(), rgInclude);
        f->addRow(QStringLiteral("Color:"), cmbRegionColor);
        lblDepth->setBuddy(edtDepth);
        f->addRow(lblDepth, edtDepth);
        f->addRow(lblRegionFill, dbRegionFill);
        f->addRow(QStringLiteral("Line Width:"), edtRegionWidth);
        f->addRow(QStringLiteral("Line Style:"), cmbRegionLineStyle);
    }

    // Elevation.
    pnlElevation = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlElevation);
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        edtElevation = new ElevationEdit(pnlElevation);
        edtElevation->setObjectName(QStringLiteral("edtElevation"));
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        btnUp = new QToolButton(pnlElevation);
        btnUp->setArrowType(Qt::UpArrow);
        btnDown = new QToolButton(pnlElevation);
        btnDown->setArrowType(Qt::DownArrow);
        btnUp->setAccessibleName(QStringLiteral("Increase Elevation"));
        btnDown->setAccessibleName(QStringLiteral("Decrease Elevation"));
        // Without a focus policy a click on an arrow leaves the focus in the elevation edit, so
        // stepping does not trigger its focus-out handling.
        for (QToolButton* b : {btnUp, btnDown}) {
            b->setToolTip(QStringLiteral("Increase/Decrease Elevation"));
            b->setFixedSize(16, 11);
            b->setFocusPolicy(Qt::NoFocus);
            arrows->addWidget(b);
        }
        row->addWidget(edtElevation, 1);
        row->addLayout(arrows);
        auto* caption = new QLabel(QStringLiteral("Elevation:"), pnlElevation);
        caption->setBuddy(edtElevation); // a row of controls takes no buddy of itself
        f->addRow(caption, row);
    }

    // Contour (also design lines and lengths).
    pnlContour = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlContour);
        cmbContourColor = new gv::DBColorCombo(pnlContour);
        edtContourWidth = widthEdit(pnlContour);
        cmbContourLineStyle = styleCombo(pnlContour, LineStyleItems(), LineStyleImageOffset);
        rgContourProposed = proposedGroup(pnlContour);
        f->addRow(QStringLiteral("Color:"), cmbContourColor);
        f->addRow(QStringLiteral("Line Width:"), edtContourWidth);
        f->addRow(QStringLiteral("Line Style:"), cmbContourLineStyle);
        f->addRow(QString(), rgContourProposed);
    }

    // Point.
    pnlPoint = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlPoint);
        cmbPointColor = new gv::DBColorCombo(pnlPoint);
        edtPointWidth = widthEdit(pnlPoint);
        cmbPointStyle = styleCombo(pnlPoint, PointStyleItems(), PointStyleImageOffset);
        rgPointProposed = proposedGroup(pnlPoint);
        f->addRow(QStringLiteral("Color:"), cmbPointColor);
        f->addRow(QStringLiteral("Line Width:"), edtPointWidth);
        f->addRow(QStringLiteral("Point Style:"), cmbPointStyle);
        f->addRow(QString(), rgPointProposed);
    }

    // Area.
    pnlArea = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlArea);
        // The list order differs from the stored numbers: the second item, Subgrade Only, stores 2
        // and the last, Other, stores 1. Code that reads the field must use the stored number, not
        // the position.
        cmbAreaType = styleCombo(pnlArea, {QStringLiteral("Surface\t0"), QStringLiteral("Subgrade Only\t2"),
                                           QStringLiteral("Basement\t3"), QStringLiteral("Other\t1")});
        lblOvercut = new QLabel(OvercutCaption(3), pnlArea);
        edtOvercut = new gv::DBEdit(pnlArea);
        cmbAreaColor = new gv::DBColorCombo(pnlArea);
        lblAreaFill = new QLabel(QStringLiteral("Fill Style:"), pnlArea);
        dbAreaFill = new TQMVwwDBFillStyleDisplay(pnlArea);
        edtAreaWidth = widthEdit(pnlArea);
        cmbAreaLineStyle = styleCombo(pnlArea, LineStyleItems(), LineStyleImageOffset);
        cbNegative = new gv::DBCheckBox(pnlArea);
        rgAreaProposed = proposedGroup(pnlArea);
        f->addRow(QStringLiteral("Area Type:"), cmbAreaType);
        f->addRow(lblOvercut, edtOvercut);
        lblOvercut->setBuddy(edtOvercut);
        f->addRow(QStringLiteral("Color:"), cmbAreaColor);
        f->addRow(lblAreaFill, dbAreaFill);
        f->addRow(QStringLiteral("Line Width:"), edtAreaWidth);
        f->addRow(QStringLiteral("Line Style:"), cmbAreaLineStyle);
        f->addRow(QStringLiteral("Negative:"), cbNegative);
        f->addRow(QString(), rgAreaProposed);
    }

    // Name.
    pnlName = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlName);
        edtName = new gv::DBEdit(pnlName);
        lblGroup = new QLabel(QStringLiteral("Group:"), pnlName);
        edtGroup = new gv::DBEdit(pnlName);
        f->addRow(QStringLiteral("Name:"), edtName);
        lblGroup->setBuddy(edtGroup);
        f->addRow(lblGroup, edtGroup);
    }

    pnlNotes = new QWidget(this);
    {
        QFormLayout* f = formOf(pnlNotes);
        memNotes = new gv::DBMemo(pnlNotes);
        memNotes->setFixedHeight(60);
        f->addRow(QStringLiteral("Notes:"), memNotes);
    }

    cbShowAgain = new QCheckBox(QStringLiteral("Do not show dialog again"), this);

    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    btnCancel->setToolTip(QStringLiteral("Cancel Takeoff"));
    // Enter accepts the dialog, so the default mark is set on OK and taken from Cancel explicitly.
    btnOK->setDefault(true);
    btnCancel->setDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The panels' captions share one column.
    int labelWidth = 0;
    QList<QWidget*> labels;
    // The width is measured over all panels, also those hidden for the current kind, so the
    // editors keep their left edge when the kind changes. Each panel listed must have its layout
    // from formOf(), as the cast below is unchecked.
    for (QWidget* panel : {pnlRegion, pnlElevation, pnlContour, pnlPoint, pnlArea, pnlName, pnlNotes}) {
        auto* form = static_cast<QFormLayout*>(panel->layout());
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                labels.append(item->widget());
                labelWidth = std::max(labelWidth, item->widget()->sizeHint().width());
            }
    }
    for (QWidget* l : labels)
        l->setMinimumWidth(labelWidth);

    auto* outer = new QVBoxLayout(this);
    // The dialog follows the size of its visible panels, so SetTakeoffType() need not resize it
    // after hiding some.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w : {pnlRegion, pnlElevation, pnlContour, pnlPoint, pnlArea, pnlName, pnlNotes})
        outer->addWidget(w);
    outer->addWidget(cbShowAgain);
    outer->addLayout(buttons);

    actIncrease = new QAction(QStringLiteral("Increase  Elevation"), this);
    actIncrease->setShortcut(QKeySequence(Qt::Key_F11));
    actDecrease = new QAction(QStringLiteral("Decrease Elevation"), this);
    actDecrease->setShortcut(QKeySequence(Qt::Key_F12));
    // An action's shortcut works only once the action belongs to a widget, so both are added to
    // the dialog although no menu shows them. The keys set here are defaults that InitDialog()
    // replaces.
    for (QAction* a : {actIncrease, actDecrease}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(actIncrease, &QAction::triggered, this, [this] { StepElevation(+1); });
    connect(actDecrease, &QAction::triggered, this, [this] { StepElevation(-1); });
    connect(btnUp, &QToolButton::clicked, this, [this] { StepElevation(+1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { StepElevation(-1); });
    // textEdited comes from typing only. Text set by the program, such as the value shown after a
    // step, does not pass here.
    connect(edtElevation, &QLineEdit::textEdited, this, [this] { fElevationChanged = true; });

    // The callback is tested when the signal arrives, not when it is connected, so InitDialog()
    // can assign it after construction. It may also stay empty.
    connect(rgInclude, &gv::DBRadioGroup::itemChosen, this, [this] {
        if (OnIncludeChange)
            OnIncludeChange(this);
    });
    for (gv::DBRadioGroup* g : {rgContourProposed, rgPointProposed, rgAreaProposed})
        connect(g, &gv::DBRadioGroup::itemChosen, this, [this] {
            if (OnProposedChange)
                OnProposedChange(this);
        });
    // INIFile() and HelpFile() are read at the click, so values assigned after construction are
    // used.
    for (TQMVwwDBFillStyleDisplay* d : {dbRegionFill, dbAreaFill})
        connect(d, &TQMVwwDBFillStyleDisplay::OnCustomDlg, this, [this, d] { d->RunPicker(INIFile(), HelpFile()); });

    // Brings the panels in line with the initial kind, so the dialog is consistent even before a
    // caller sets one.
    SetTakeoffType(fTakeoffType);
}

Tdlg_Properties::~Tdlg_Properties() = default;

// Kinds 0 to 2 use the region panel, 3, 7 and 9 the contour panel, 4 the point panel and 5 the
// area panel. Kind 9 is the one outside the regions that has no elevation. Only visibility changes
// here; the editors stay bound as they were until SetDataSource() is called again.
void Tdlg_Properties::SetTakeoffType(std::int32_t kind)
{
    fTakeoffType = kind;
    const bool region = kind >= 0 && kind <= 2;
    pnlElevation->setVisible(!region && kind != 9);
    pnlRegion->setVisible(region);
    pnlContour->setVisible(kind == 3 || kind == 7 || kind == 9);
    rgContourProposed->setVisible(kind == 3 || kind == 7);
    pnlPoint->setVisible(kind == 4);
    pnlArea->setVisible(kind == 5);
    pnlName->setVisible(kind != 3 && kind != 4 && kind != 9);
    // This matters within the region panel only: kinds 1 and 2 show a depth, kind 0 does not.
    lblDepth->setVisible(kind != 0);
    edtDepth->setVisible(kind != 0);
    lblGroup->setVisible(kind == 5);
    edtGroup->setVisible(kind == 5);
    // isVisibleTo() tells whether the panel would show once the dialog does; isVisible() would be
    // false for every panel while the dialog is still closed.
    btnUp->setVisible(pnlContour->isVisibleTo(this));
    btnDown->setVisible(pnlContour->isVisibleTo(this));
    UpdateFillVisibility();
}

// Releases all editors, then binds those of the current kind to the source's dataset. A null
// source, or one without a dataset, leaves them all unbound. After a change of kind it must be
// called again, since the choice of fields is made here. The elevation edit is left alone:
// SetElevationDataSource() looks after it.
void Tdlg_Properties::SetDataSource(gv::DataSource* source)
{
    fDataSource = source;
    gv::Dataset* ds = source ? source->dataSet() : nullptr;
    // Editors of other kinds must not hold on to this record.
    for (gv::DBFieldControl* c : std::initializer_list<gv::DBFieldControl*>{
             cmbRegionType, rgInclude, cmbRegionColor, edtDepth, dbRegionFill, edtRegionWidth, cmbRegionLineStyle,
             cmbContourColor, edtContourWidth, cmbContourLineStyle, rgContourProposed, cmbPointColor, edtPointWidth,
             cmbPointStyle, rgPointProposed, cmbAreaType, edtOvercut, cmbAreaColor, dbAreaFill, edtAreaWidth,
             cmbAreaLineStyle, cbNegative, rgAreaProposed, edtName, edtGroup, memNotes})
        unbind(c);
    // The fill displays hold a second link, to the dataset their colour comes from, which unbind()
    // does not reach.
    dbRegionFill->SetDataSetColor(nullptr);
    dbAreaFill->SetDataSetColor(nullptr);
    fRecordLink.setDataSet(ds);
    if (!ds)
        return;
    const std::int32_t k = fTakeoffType;
    if (k >= 0 && k <= 2) {
        bind(rgInclude, ds, "Include");
        bind(cmbRegionType, ds, "Type");
        bind(edtDepth, ds, "Depth");
        bind(cmbRegionColor, ds, "Color");
        bind(dbRegionFill, ds, "FillStyle");
        dbRegionFill->SetDataSetColor(ds);
        dbRegionFill->SetDataFieldColor("Color");
        bind(cmbRegionLineStyle, ds, "LineStyle");
        bind(edtRegionWidth, ds, "LineWidth");
        bind(edtName, ds, "Area_Name");
    } else if (k == 3 || k == 7 || k == 9) {
        // Kind 9 shares the colour, style and width editors but not the Proposed choice, whose
        // buttons are hidden for it.
        if (k != 9)
            bind(rgContourProposed, ds, "Proposed");
        bind(cmbContourColor, ds, "Color");
        bind(cmbContourLineStyle, ds, "LineStyle");
        bind(edtContourWidth, ds, "LineWidth");
        if (k == 7)
            bind(edtName, ds, "Line_Name");
    } else if (k == 4) {
        bind(rgPointProposed, ds, "Proposed");
        bind(cmbPointColor, ds, "Color");
        bind(edtPointWidth, ds, "LineWidth");
        bind(cmbPointStyle, ds, "PointStyle");
    } else if (k == 5) {
        bind(rgAreaProposed, ds, "Proposed");
        bind(cmbAreaType, ds, "Type");
        bind(cbNegative, ds, "Negative");
        bind(edtOvercut, ds, "Offset");
        bind(cmbAreaColor, ds, "Color");
        bind(dbAreaFill, ds, "FillStyle");
        dbAreaFill->SetDataSetColor(ds);
        dbAreaFill->SetDataFieldColor("Color");
        bind(cmbAreaLineStyle, ds, "LineStyle");
        bind(edtAreaWidth, ds, "LineWidth");
        bind(edtName, ds, "Area_Name");
        bind(edtGroup, ds, "Group");
    }
    // The note is bound for any kind, but only if the dataset has such a field.
    if (ds->findField("Note"))
        bind(memNotes, ds, "Note");
    UpdateFillVisibility();
}

void Tdlg_Properties::SetElevationDataSource(gv::DataSource* source)
{
    fElevationDataSource = source;
    edtElevation->setDataField("Elevation");
    edtElevation->setDataSource(source);
}

// Blocks or frees the choices that change what the object is: Include or Exclude, and Existing or
// Proposed. The other editors stay open either way.
void Tdlg_Properties::SetAllowTypeChange(bool allow)
{
    for (gv::DBRadioGroup* g : {rgInclude, rgContourProposed, rgPointProposed, rgAreaProposed})
        g->setDataReadOnly(!allow);
}

void Tdlg_Properties::SetStyleImageList(const TQMVImageList* list)
{
    for (TQMVwwDBComboBox* c : {cmbRegionLineStyle, cmbContourLineStyle, cmbPointStyle, cmbAreaLineStyle})
        c->SetImageList(list);
}

void Tdlg_Properties::SetUnits(std::int32_t units, std::int32_t metricUnits)
{
    lblDepth->setText(RegionDepthCaption(units, metricUnits));
    lblOvercut->setText(OvercutCaption(units));
}

gv::Field* Tdlg_Properties::ElevationField() const
{
    return edtElevation->field();
}

// Puts the value into the Elevation field and returns false only if the dataset refused it. Having
// nothing to write counts as success, so done() can go on without a record. With always false, a
// field that already holds the value is not touched and its dataset is not put into edit state for
// nothing; a null field is written even for 0.
bool Tdlg_Properties::WriteElevation(double value, bool always)
{
    gv::Field* f = ElevationField();
    if (!f || (!always && !f->isNull() && f->asFloat() == value))
        return true;
    // Without a vertex yet the elevation is only handed back to the caller.
    const gv::Dataset& table = f->dataSet();
    // The state is tested too: a dataset in Insert state has a record under way that can take the
    // value, even if the table is still empty.
    if (table.state() == gv::DatasetState::Browse && table.isEmpty())
        return true;
    // A refusal of the dataset is shown and leaves the record as it was.
    return gv::runForUser([&] {
        gv::Dataset& ds = f->dataSet();
        // A field can be set only while its record is being edited or inserted; calling edit()
        // during an insert is avoided.
        if (ds.state() != gv::DatasetState::Edit && ds.state() != gv::DatasetState::Insert)
            ds.edit();
        f->setAsFloat(value);
    });
}

void Tdlg_Properties::SetElevation(double value)
{
    fElevation = value;
    WriteElevation(value, false);
    // Cleared last: a value set by the program is no change by the user, so OK without further
    // input leaves the elevation as it is.
    fElevationChanged = false;
}

// The tag is the direction: from 100 with a step of 0.5, -1 gives 99.5. The change flag is set so
// that done() takes the stepped value even though the edit itself is not marked modified.
void Tdlg_Properties::StepElevation(int tag)
{
    fElevation += tag * fElevationStep;
    WriteElevation(fElevation, true);
    fElevationChanged = true;
}

bool Tdlg_Properties::ShowAgain() const
{
    // The box says "Do not show", so its tick is the opposite of the value here and in
    // SetShowAgain().
    return !cbShowAgain->isChecked();
}

void Tdlg_Properties::SetShowAgain(bool value)
{
    cbShowAgain->setChecked(!value);
}

void Tdlg_Properties::UpdateFillVisibility()
{
    gv::Dataset* ds = fRecordLink.dataSet();
    // Gives the fallback when there is no dataset, it is not active, the field is missing or the
    // field is null. The fallbacks below are chosen so that the fill style shows until the record
    // says otherwise.
    auto boolField = [ds](const char* name, bool fallback) {
        gv::Field* f = ds && ds->active() ? ds->findField(name) : nullptr;
        return f && !f->isNull() ? f->asBoolean() : fallback;
    };
    const bool region = fTakeoffType >= 0 && fTakeoffType <= 2;
    // An excluded region has no fill to choose: Include False hides label and display. For areas
    // Negative True does the same.
    const bool regionFill = region && boolField("Include", true);
    lblRegionFill->setVisible(regionFill);
    dbRegionFill->setVisible(regionFill);
    const bool areaFill = fTakeoffType == 5 && !boolField("Negative", false);
    lblAreaFill->setVisible(areaFill);
    dbAreaFill->setVisible(areaFill);
}

void Tdlg_Properties::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    gv::watchRefusals(*this);
    // The first editor depends on the kind, because the elevation edit is hidden for regions and
    // for kind 9.
    QWidget* first = edtElevation;
    if (fTakeoffType >= 0 && fTakeoffType <= 2)
        first = rgInclude;
    else if (fTakeoffType == 9)
        first = cmbContourColor;
    // The focus is set from the event loop, after the show event has been handled. With the editor
    // as the timer's context, the call is dropped if the editor is destroyed before.
    QTimer::singleShot(0, first, [first] { first->setFocus(); });
    fElevationChanged = false;
    fPropertyChanged = false;
}

void Tdlg_Properties::done(int r)
{
    if (r == mrOk) {
        // Kinds without an elevation skip this block. For the others it runs only if the user
        // typed or stepped, so an untouched elevation is not rewritten from its rounded text.
        if (pnlElevation->isVisibleTo(this) && (fElevationChanged || edtElevation->isModified())) {
            double v = 0;
            gv::Field* f = ElevationField();
            if (!edtElevation->isModified()) {
                // Already posted: the edit may show it rounded to the display
                // decimals, the field holds what was typed. Without a record
                // the stepped value stands.
                v = f && !f->isNull() ? f->asFloat() : fElevation;
            } else if (!Tdlg_Elevation::ParseElevation(edtElevation->text(), v)) {
                Tdlg_Elevation::ReportInvalidElevation();
                edtElevation->setFocus();
                // fElevation has not been changed yet, so the edit goes back to the last accepted
                // value and the user can correct the entry.
                edtElevation->setText(Tdlg_Elevation::FormatElevation(fElevation, fNumberDecimals_L));
                edtElevation->setModified(false);
                return;
            }
            // The typed text is marked as taken before the write, as the number goes to the field
            // directly. If the field already holds it, WriteElevation() leaves the record alone.
            fElevation = v;
            edtElevation->setModified(false);
            if (!WriteElevation(v, false))
                return;
        }
        // What the other editors still hold goes into the record first. An
        // entry refused on the way, or when the mouse took the focus to OK,
        // was reported: the user sees the kept value before going on.
        bool written = true;
        for (gv::DataSource* s : {fDataSource, fElevationDataSource})
            if (s && s->dataSet())
                written = gv::flushPendingEdits(*s->dataSet()) && written;
        // takeRefusals() is called first, so that refusals are collected even when a flush failed
        // and do not hold up the next OK.
        if (gv::takeRefusals(*this) || !written)
            return;
    } else {
        // On Cancel the refusals are collected too, but their result is ignored: nothing may keep
        // the dialog from closing.
        gv::takeRefusals(*this);
    }
    TdlgBase::done(r);
}

TQMVPropertiesDlg::TQMVPropertiesDlg(QObject* owner) : TQMVBaseDlg(owner) {}

// Fills the form from this component's properties. The kind goes before the data source, which
// binds by it, and the elevation source before SetElevation(), which writes through the field of
// the bound edit. If Elevation differs from the field, that call already puts the record into edit
// state.
void TQMVPropertiesDlg::InitDialog()
{
    TQMVBaseDlg::InitDialog();
    auto* f = qobject_cast<Tdlg_Properties*>(dialog());
    // A form of another class is left with what the base class set up.
    if (!f)
        return;
    // F11 always increases as well.
    QList<QKeySequence> increase{IncreaseElevationShortcut};
    // The test keeps F11 from being listed twice. With Ctrl+Up as the caller's key, the list
    // becomes Ctrl+Up and F11.
    if (IncreaseElevationShortcut != QKeySequence(Qt::Key_F11))
        increase.append(QKeySequence(Qt::Key_F11));
    f->actIncrease->setShortcuts(increase);
    f->actDecrease->setShortcut(DecreaseElevationShortcut);
    f->SetStyleImageList(StyleImageList);
    f->SetUnits(Units, MetricUnits);
    f->SetTakeoffType(TakeoffType);
    f->SetDataSource(Datasource);
    f->SetElevationDataSource(ElevationDatasource);
    f->SetAllowTypeChange(AllowTypeChange);
    if (!Caption.isEmpty())
        f->setWindowTitle(Caption);
    f->SetElevation(Elevation);
    f->SetElevationStep(ElevationStep);
    f->SetNumberDecimals_L(NumberDecimals_L);
    // The box starts unticked each time, whatever ShowAgain holds.
    f->SetShowAgain(true);
    f->OnIncludeChange = OnIncludeChange;
    f->OnProposedChange = OnProposedChange;
}

bool TQMVPropertiesDlg::Execute()
{
    // Only these two values are copied back here; the other properties reach the caller through
    // the bound record.
    return ExecuteForm<Tdlg_Properties>([this](Tdlg_Properties& f) {
        ShowAgain = f.ShowAgain();
        Elevation = f.Elevation();
    });
}
