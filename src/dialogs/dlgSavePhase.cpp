/*
 * Builds the phase-save form in code, lets its three mode buttons preset twelve check boxes in
 * three groups, and wraps the form in a dialog component that hands back the result. Checking a
 * mode button fires idToggled, which runs rgSaveClick and overwrites the ticks; the user may then
 * change single boxes in the enabled groups. On OK, Execute copies the form's state into fChoice
 * by value. RunSavePhaseDialog sets up such a component, runs it and returns that copy, and
 * InstallSavePhaseDialog registers the function with the user interface.
 */
#include "dialogs/dlgSavePhase.h"

#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kSaveHelpContext = 1700;

// A group of four check boxes, one above the other.
QGroupBox* BoxGroup(QWidget* parent, const char* name, const QString& caption, std::array<QCheckBox**, 4> boxes,
                    int firstNumber, std::array<const char*, 4> captions)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(group);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(captions[i]), group);
        // Object names continue across the groups: with firstNumber 5, the box at i = 2 becomes
        // CheckBox7, matching the member that its pointer in boxes fills.
        box->setObjectName(QStringLiteral("CheckBox%1").arg(firstNumber + static_cast<int>(i)));
        column->addWidget(box);
        *boxes[i] = box;
    }
    // Takes up spare height, so the boxes stay together at the top when the group is stretched.
    column->addStretch(1);
    return group;
}

// Gives every box in the group the same state. The ticks matter even in a disabled group, because
// the getters read isChecked() and ignore whether the box is enabled; switching a group off
// therefore has to clear it too.
void SetGroup(QGroupBox* group, bool enabled, bool ticked)
{
    group->setEnabled(enabled);
    for (QCheckBox* box : group->findChildren<QCheckBox*>())
        box->setChecked(ticked);
}

} // namespace

// ----------------------------------------------------------- Tdlg_SavePhase

Tdlg_SavePhase::Tdlg_SavePhase(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlg_SavePhase"));
    setWindowTitle(QStringLiteral("Save Phase"));
    resize(505, 243);
    PosSaver->DefaultWidth = 505;
    PosSaver->DefaultHeight = 243;

    rgSave = new QGroupBox(QStringLiteral("Save"), this);
    rgSave->setObjectName(QStringLiteral("rgSave"));
    // The button group makes the items exclusive and carries their ids; rgSave is only the visible
    // frame.
    fItems = new QButtonGroup(this);
    auto* items = new QGridLayout(rgSave);
    const char* const captions[] = {"Proposed as Existing", "Existing as Proposed", "Normal"};
    // Two columns, filled top to bottom.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(captions[i]), rgSave);
        // The id is the mode number that ItemIndex returns and rgSaveClick switches on, so the
        // order of the captions must not change on its own.
        fItems->addButton(item, i);
        // Items 0 and 1 land in rows 0 and 1 of the first column, item 2 in row 0 of the second.
        items->addWidget(item, i % 2, i / 2);
    }

    const std::array<const char*, 4> kinds = {"Contour Lines", "Point Elevations", "Area Elevations", "Design Lines"};
    gbExisting = BoxGroup(this, "gbExisting", QStringLiteral("Existing"),
                          {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4}, 1, kinds);
    gbProposed = BoxGroup(this, "gbProposed", QStringLiteral("Proposed"),
                          {&CheckBox5, &CheckBox6, &CheckBox7, &CheckBox8}, 5, kinds);
    GroupBox3 = BoxGroup(this, "GroupBox3", QStringLiteral("Other"),
                         {&CheckBox9, &CheckBox10, &CheckBox11, &CheckBox12}, 9,
                         {"Topsoil Strip", "Topsoil Respread", "Trenches", "Boring Logs"});

    auto* grid = new QGridLayout(this);
    grid->addWidget(rgSave, 0, 0, 1, 3);
    grid->addWidget(gbExisting, 1, 0);
    grid->addWidget(gbProposed, 1, 1);
    grid->addWidget(GroupBox3, 1, 2);
    auto* buttons = new QVBoxLayout;
    btnOK->setFixedSize(72, 33);
    btnCancel->setFixedSize(72, 33);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 3, 2, 1);
    grid->setRowStretch(1, 1);

    // Each setTabOrder call links one widget behind the previous one, so the chain runs from
    // Cancel through the modes and then the boxes in numeric order. A widget added to the form
    // needs its place in this chain.
    QWidget* previous = btnCancel;
    for (QAbstractButton* item : fItems->buttons()) {
        setTabOrder(previous, item);
        previous = item;
    }
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8,
                           CheckBox9, CheckBox10, CheckBox11, CheckBox12}) {
        setTabOrder(previous, box);
        previous = box;
    }

    // A change of mode toggles two buttons, the old one off and the new one on; reacting only to
    // the checked one presets the groups once.
    connect(fItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgSaveClick();
    });
    // Must follow both the connection and the creation of the boxes: this first toggle is what
    // brings the groups into the state of mode 0.
    SetItemIndex(0);
    KeepCaptionsWhole();
}

void Tdlg_SavePhase::KeepCaptionsWhole()
{
    // Drops cached size hints, so that the minimum is measured with the current font.
    layout()->invalidate();
    // Width and height are compared separately: a layout needing 540 by 200 gives a minimum of 540
    // by 241.
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(505, 241)));
}

void Tdlg_SavePhase::showEvent(QShowEvent* event)
{
    KeepCaptionsWhole(); // the caller's font is in place by now
    TdlgBase::showEvent(event);
}

int Tdlg_SavePhase::ItemIndex() const
{
    // Yields -1 when no item is checked, which none of the three mode getters matches.
    return fItems->checkedId();
}

void Tdlg_SavePhase::SetItemIndex(int index)
{
    // An unknown index is ignored. Choosing the item that is already checked emits no toggle, so
    // ticks the user has changed stay as they are.
    if (QAbstractButton* item = fItems->button(index))
        item->setChecked(true);
}

QRadioButton* Tdlg_SavePhase::Item(int index) const
{
    return qobject_cast<QRadioButton*>(fItems->button(index));
}

// Presets the groups for the chosen mode, discarding earlier ticks. A converting mode writes from
// one section only, so the other group is disabled and cleared. "Other" stays available in all
// three modes, but starts ticked only for "Normal".
void Tdlg_SavePhase::rgSaveClick()
{
    switch (ItemIndex()) {
    case 0:
        SetGroup(gbExisting, false, false);
        SetGroup(gbProposed, true, true);
        SetGroup(GroupBox3, true, false);
        break;
    case 1:
        SetGroup(gbExisting, true, true);
        SetGroup(gbProposed, false, false);
        SetGroup(GroupBox3, true, false);
        break;
    case 2:
        SetGroup(gbExisting, true, true);
        SetGroup(gbProposed, true, true);
        SetGroup(GroupBox3, true, true);
        break;
    default: break;
    }
}

// Boxes 1 to 4 belong to Existing, 5 to 8 to Proposed and 9 to 12 to Other; the getters below rely
// on that numbering.
bool Tdlg_SavePhase::SaveExistingContourLines() const { return CheckBox1->isChecked(); }
bool Tdlg_SavePhase::SaveExistingPoints() const { return CheckBox2->isChecked(); }
bool Tdlg_SavePhase::SaveExistingAreas() const { return CheckBox3->isChecked(); }
bool Tdlg_SavePhase::SaveExistingDesignLines() const { return CheckBox4->isChecked(); }
bool Tdlg_SavePhase::SaveProposedContourLines() const { return CheckBox5->isChecked(); }
bool Tdlg_SavePhase::SaveProposedPoints() const { return CheckBox6->isChecked(); }
bool Tdlg_SavePhase::SaveProposedAreas() const { return CheckBox7->isChecked(); }
bool Tdlg_SavePhase::SaveProposedDesignLines() const { return CheckBox8->isChecked(); }
bool Tdlg_SavePhase::SaveTopsoilStrip() const { return CheckBox9->isChecked(); }
bool Tdlg_SavePhase::SaveTopsoilRespread() const { return CheckBox10->isChecked(); }
bool Tdlg_SavePhase::SaveTrenches() const { return CheckBox11->isChecked(); }
bool Tdlg_SavePhase::SaveBoringLogs() const { return CheckBox12->isChecked(); }

// Takes a snapshot that no longer depends on the form. One of the three mode flags is true and the
// other two false, since the constructor checks an item and the button group is exclusive.
gv::SavePhaseChoice Tdlg_SavePhase::Choice() const
{
    gv::SavePhaseChoice c;
    c.SaveExistingAsProposed = SaveExistingAsProposed();
    c.SaveProposedAsExisting = SaveProposedAsExisting();
    c.SaveNormal = SaveNormal();
    c.SaveExistingContourLines = SaveExistingContourLines();
    c.SaveExistingPoints = SaveExistingPoints();
    c.SaveExistingAreas = SaveExistingAreas();
    c.SaveExistingDesignLines = SaveExistingDesignLines();
    c.SaveProposedContourLines = SaveProposedContourLines();
    c.SaveProposedPoints = SaveProposedPoints();
    c.SaveProposedAreas = SaveProposedAreas();
    c.SaveProposedDesignLines = SaveProposedDesignLines();
    c.SaveTopsoilStrip = SaveTopsoilStrip();
    c.SaveTopsoilRespread = SaveTopsoilRespread();
    c.SaveTrenches = SaveTrenches();
    c.SaveBoringLogs = SaveBoringLogs();
    return c;
}

// --------------------------------------------------------- TSavePhaseDialog

TSavePhaseDialog::TSavePhaseDialog(QObject* owner) : TQMVBaseDlg(owner)
{
    SetUseRegistry(false);
    // Nothing is chosen until a dialog ends with OK.
    fChoice.SaveProposedAsExisting = false;
    // Only the mode flag above and these four are cleared here; the other ten values keep the
    // defaults of gv::SavePhaseChoice.
    fChoice.SaveProposedContourLines = fChoice.SaveProposedPoints = fChoice.SaveProposedAreas =
        fChoice.SaveProposedDesignLines = false;
}

void TSavePhaseDialog::InitDialog()
{
    TQMVBaseDlg::InitDialog();
}

bool TSavePhaseDialog::Execute()
{
    // The callback reads the check boxes while the form still exists; later callers use fChoice
    // alone.
    return ExecuteForm<Tdlg_SavePhase>([this](Tdlg_SavePhase& form) { fChoice = form.Choice(); });
}

// ------------------------------------------------------------ the port's hook

std::optional<gv::SavePhaseChoice> RunSavePhaseDialog(const std::string& iniFileName, const gv::FontInfo& font)
{
    TSavePhaseDialog dialog;
    dialog.setObjectName(QStringLiteral("SavePhaseDialog"));
    dialog.setHelpContext(kSaveHelpContext);
    dialog.setHelpFile(gv::helpIndexFile());
    dialog.SetINIFile(QString::fromStdString(iniFileName));
    dialog.SetINISection(QStringLiteral("Save Phase Dialog"));
    dialog.setFont(gv::toQFont(font));
    if (!dialog.Execute())
        return std::nullopt;
    // The choice is copied into the optional before the local dialog is destroyed.
    return dialog.Choice();
}

void InstallSavePhaseDialog(gv::QtUserInterface& ui)
{
    // Stores the function itself, so each call builds a fresh dialog and no choice carries over
    // through the component.
    ui.savePhaseDialog = RunSavePhaseDialog;
}
