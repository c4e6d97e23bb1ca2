/*
 * Lets the user pick a tablet device and cursor type on one page and give each button an action
 * and a sound on the other. The button handler holds the working map: it is loaded on the first
 * show, edited in memory, and saved when the dialog closes with OK. One set of controls serves all
 * buttons, so values are copied out to the map before another button is shown, with fShownTab
 * telling whose values they hold. The ini file, registry key and tablet must be set before the
 * first show, which reads them once. A cursor type has to be chosen before the button count is
 * known.
 */
#include "digitizing/frmBtnSetup_Dirt.h"

#include "digitizing/RadioGroupBox.h"
#include "digitizing/TabletDevice.h"
#include "digitizing/TabletSound.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace gv::tablet;

// Builds both pages first and connects the signals last, so filling tabs and combo boxes here runs
// none of the handlers. Data from the tablet and the settings file is not read until the first
// show.
TfrmBtnSetup_Dirt::TfrmBtnSetup_Dirt(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("frmBtnSetup_Dirt"));
    setWindowTitle(QStringLiteral("Cursor/Button Setup"));
    QMVButtonHandler1 = new TQMVButtonHandler_Dirt(this);
    QMVButtonHandler1->SetUseRegistry(false);

    pcCursor = new QTabWidget(this);
    tsCursor = new QWidget;
    tsButtons = new QWidget;
    pcCursor->addTab(tsCursor, QStringLiteral("Cursor Style"));
    pcCursor->addTab(tsButtons, QStringLiteral("Buttons"));

    auto* device = new QGroupBox(QStringLiteral("Tablet Device"), tsCursor);
    cmbDevice = new QComboBox(device);
    cmbDevice->setAccessibleName(QStringLiteral("Tablet device"));
    lblDevice = new QLabel(device);
    lblDevice->setWordWrap(true);
    auto* deviceBox = new QVBoxLayout(device);
    deviceBox->addWidget(cmbDevice);
    deviceBox->addWidget(lblDevice);
    Label1 = new QLabel(tsCursor);
    Label1->setWordWrap(true);
    rgCursorType = new RadioGroupBox(QStringLiteral("Cursor Types"), tsCursor);
    rgNames = new RadioGroupBox(QStringLiteral("Buttons Names"), tsCursor);
    rgNames->setItems({QStringLiteral("From Wintab"), QStringLiteral("Default")}, 2);
    // Index 1 matches the initial fNameSource; ChooseCursor later sets the group from that field
    // again.
    rgNames->setItemIndex(1);
    auto* Label2 = new QLabel(QStringLiteral("Set button actions to recommended values"), tsCursor);
    btnDefaultButtons = new QPushButton(QStringLiteral("Defaults"), tsCursor);
    btnDefaultButtons->setAccessibleName(Label2->text());
    // Stays disabled until ChooseCursor has set fNumButtons, which decides how many recommended
    // actions are requested.
    btnDefaultButtons->setEnabled(false);
    auto* cursorPage = new QVBoxLayout(tsCursor);
    cursorPage->addWidget(device);
    cursorPage->addWidget(Label1);
    cursorPage->addWidget(rgCursorType);
    cursorPage->addWidget(rgNames);
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(Label2, 1);
    defaults->addWidget(btnDefaultButtons);
    cursorPage->addLayout(defaults);
    cursorPage->addStretch();

    tcButtons = new QTabBar(tsButtons);
    tcButtons->setExpanding(false);
    tcButtons->setUsesScrollButtons(true);
    tcButtons->setAccessibleName(QStringLiteral("Buttons"));
    rgAction = new RadioGroupBox(QStringLiteral("Action"), tsButtons);
    rgAction->setItems(ActionItemCaptions(), 3);
    auto* sound = new QGroupBox(QStringLiteral("Sound"), tsButtons);
    cmbSound = new QComboBox(sound);
    // The position in this list is what gets stored as SoundAction, and SoundChanged and TestSound
    // treat position 8 as the sound file, so the order of the captions must not change on its own.
    cmbSound->addItems(SoundItemCaptions());
    cmbSound->setAccessibleName(QStringLiteral("Sound"));
    edtFileName = new QLineEdit(sound);
    edtFileName->setAccessibleName(QStringLiteral("Sound file"));
    btnOpenFile = new QPushButton(QStringLiteral("..."), sound);
    btnOpenFile->setAccessibleName(QStringLiteral("Choose sound file"));
    btnOpenFile->setFixedWidth(32);
    btnTest = new QPushButton(QStringLiteral("Test"), sound);
    auto* soundRow = new QHBoxLayout(sound);
    soundRow->addWidget(cmbSound);
    soundRow->addWidget(edtFileName, 1);
    soundRow->addWidget(btnOpenFile);
    soundRow->addWidget(btnTest);
    auto* buttonsPage = new QVBoxLayout(tsButtons);
    buttonsPage->addWidget(tcButtons);
    buttonsPage->addWidget(rgAction);
    buttonsPage->addWidget(sound);
    buttonsPage->addStretch();

    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    auto* pnlButtons = new QHBoxLayout;
    pnlButtons->addStretch();
    pnlButtons->addWidget(btnOK);
    pnlButtons->addWidget(btnCancel);
    pnlButtons->addWidget(btnHelp);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pcCursor, 1);
    main->addLayout(pnlButtons);
    btnOK->setDefault(true);
    resize(600, 440);

    connect(rgCursorType, &RadioGroupBox::clicked, this, &TfrmBtnSetup_Dirt::ChooseCursor);
    connect(cmbDevice, &QComboBox::currentIndexChanged, this, &TfrmBtnSetup_Dirt::ShowDevice);
    connect(rgNames, &RadioGroupBox::clicked, this, [this](int index) { fNameSource = index; });
    connect(btnDefaultButtons, &QPushButton::clicked, this, &TfrmBtnSetup_Dirt::DefaultButtons);
    // Opening the buttons page rebuilds its tabs from the current cursor and name source. Leaving
    // it stores the shown button, since the controls alone do not update the map.
    connect(pcCursor, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) {
            ShowButtonsPage();
        } else if (fActivated) {
            StoreTab(fShownTab);
        }
    });
    // The order matters: the controls still hold the old button's values when the signal arrives,
    // so they are stored under fShownTab before ShowTab overwrites both.
    connect(tcButtons, &QTabBar::currentChanged, this, [this](int tab) {
        StoreTab(fShownTab);
        ShowTab(tab);
    });
    connect(cmbSound, &QComboBox::currentIndexChanged, this, &TfrmBtnSetup_Dirt::SoundChanged);
    connect(btnOpenFile, &QPushButton::clicked, this, [this] {
        const auto chosen = gv::chooseFile(
            this, {QString(), QString(), edtFileName->text(), QStringLiteral("Wave Files(*.WAV *.wav)"), QString()}, false);
        // A cancelled file dialog leaves the present file name in place.
        if (chosen && !chosen->fileName.isEmpty())
            edtFileName->setText(chosen->fileName);
    });
    connect(btnTest, &QPushButton::clicked, this, &TfrmBtnSetup_Dirt::TestSound);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    // Writes the cursor number under the same key that FormShow restores from; it is -1 if no
    // cursor was chosen.
    PosSaver->Saving = [this](TQMVSaver* saver) { saver->saveInteger(QStringLiteral("Cursor Selection"), fCursor); };
    // No signal has fired yet, so the file controls get their first enabled state from this direct
    // call.
    SoundChanged();
}

// The pointer is kept in a QPointer, which turns null if the tablet object is destroyed; that is
// why the methods here test it before use.
void TfrmBtnSetup_Dirt::SetTabletInterface(TQMVTabletInterface* tablet)
{
    fTabletInterface = tablet;
    // Never set up before: the dialog shows the defaults the window works with.
    QMVButtonHandler1->SetTabletInterface(tablet);
}

// Edits to the button on display reach this map only after StoreTab has run, which happens on a
// tab or page change or on OK.
TQMVButtonHandler* TfrmBtnSetup_Dirt::ButtonMap() const { return QMVButtonHandler1; }

void TfrmBtnSetup_Dirt::SetINIFile(const QString& value)
{
    TdlgBase::SetINIFile(value);
    QMVButtonHandler1->SetINIFile(value);
}

void TfrmBtnSetup_Dirt::SetRegKey(const QString& value)
{
    TdlgBase::SetRegKey(value);
    QMVButtonHandler1->SetRegKey(value);
}

void TfrmBtnSetup_Dirt::SetUseINI(bool value)
{
    TdlgBase::SetUseINI(value);
    // The handler's flag has the opposite sense: using the ini file means not using the registry.
    QMVButtonHandler1->SetUseRegistry(!value);
}

void TfrmBtnSetup_Dirt::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    if (!fActivated) {
        try {
            FormShow();
        } catch (const std::exception& e) {
            // A failing tablet server leaves the list empty, not the program.
            gv::userInterface().showException(e.what());
        }
    }
    // Set even when FormShow threw, so a failed load is reported once and not tried again on a
    // later show.
    fActivated = true;
}

// Fills the device combo box and fDeviceDetails in step: row n of one describes row n of the
// other, with row 0 as the automatic choice. Every item added needs a matching detail line, or
// ShowDevice shows the wrong text.
void TfrmBtnSetup_Dirt::ListDevices()
{
    fDevice = gv::tablet::ChosenDevice(INIFile());
    const std::vector<gv::tablet::DeviceEntry> found = gv::tablet::ConnectedDigitizers(&fDeviceProblem);
    // Clearing and adding items would otherwise call ShowDevice while the two lists are out of
    // step.
    const QSignalBlocker quiet(cmbDevice);
    cmbDevice->clear();
    fDeviceDetails.clear();
    cmbDevice->addItem(QStringLiteral("Automatic: the best digitizer connected"), QString());
    // What the driver has now, whichever driver it is.
    const bool tablet = fTabletInterface && fTabletInterface->LibHandle() != 0;
    const auto best = std::find_if(found.begin(), found.end(), [](const auto& e) { return e.automatic; });
    // The device the open tablet reports goes before the one marked automatic in the list, as the
    // driver may be using something else.
    fDeviceDetails << (tablet            ? QStringLiteral("Now: %1").arg(fTabletInterface->DvcName())
                       : best == found.end() ? QStringLiteral("No digitizer is connected now.")
                                             : QStringLiteral("Now: %1").arg(best->caption));
    int chosen = 0;
    for (const gv::tablet::DeviceEntry& e : found) {
        // The count is taken before the item is added, so it equals the new row. If the second
        // device found is the stored one, the automatic row and the first device make the count 2,
        // and it lands on row 2.
        if (e.path == fDevice)
            chosen = cmbDevice->count();
        cmbDevice->addItem(e.caption, e.path);
        fDeviceDetails << e.details;
    }
    // A device chosen before and not connected now stays the choice.
    if (!fDevice.isEmpty() && chosen == 0) {
        chosen = cmbDevice->count();
        cmbDevice->addItem(QStringLiteral("%1 (not connected)").arg(fDevice), fDevice);
        fDeviceDetails << QStringLiteral("Plug it in; it is taken within a few seconds.");
    }
    cmbDevice->setCurrentIndex(chosen);
    // Signals are still blocked, so the label has to be refreshed by hand.
    ShowDevice();
}

void TfrmBtnSetup_Dirt::ShowDevice()
{
    const int i = cmbDevice->currentIndex();
    QString text = i >= 0 && i < fDeviceDetails.size() ? fDeviceDetails[i] : QString();
    // A problem met while searching for devices is shown with the automatic entry only.
    if (i == 0 && !fDeviceProblem.isEmpty())
        text += QLatin1Char(' ') + fDeviceProblem;
    lblDevice->setText(text);
}

// Loads everything the dialog shows, once. The button map is loaded before a cursor is selected
// because ChooseCursor then sets the handler's button count.
void TfrmBtnSetup_Dirt::FormShow()
{
    ListDevices();
    QMVButtonHandler1->LoadButtonInfo();
    Label1->setText(QStringLiteral("Select cursor type from the list below."));
    QStringList types;
    fCursorNumbers.clear();
    int select = -1;
    const int count = fTabletInterface ? std::max(fTabletInterface->NumCursors(), 0) : 0;
    for (int c = 0; c < count; ++c) {
        types << CursorTypeCaption(fTabletInterface->CursorName(c), fTabletInterface->NumButtons(c));
        fCursorNumbers << c;
        // With several active cursors the last one wins.
        if (fTabletInterface->CursorActive(c))
            select = c;
    }
    // The saved cursor is a fallback for when the tablet reports none active. A failed read counts
    // as no selection and leaves the list without a chosen type.
    if (select < 0 && !INIFile().isEmpty()) {
        try {
            PosSaver->OpenFiles();
            select = PosSaver->restoreInteger(QStringLiteral("Cursor Selection"), -1);
        } catch (const std::exception&) {
            select = -1;
        }
    }
    rgCursorType->setItems(types, 2);
    // Under four types the height allows a row for each plus one, from four on half as many rows
    // plus one. Three types give 28 * 4 = 112 pixels, and six also give 28 * (3 + 1) = 112.
    rgCursorType->setMinimumHeight(28 * (types.size() < 4 ? types.size() + 1 : types.size() / 2 + 1));
    if (types.isEmpty()) {
        Label1->setText(QStringLiteral(
            "Wintab is not reporting information on your pointing device. Use your tablet control software, usually "
            "found in Control Panel, to select a pointing device."));
    } else if (select >= 0 && select < types.size()) {
        rgCursorType->setItemIndex(select);
        ChooseCursor(select);
    }
    const bool virtualTablet = fTabletInterface && fTabletInterface->VirtualTablet();
    rgNames->setEnabled(!virtualTablet);
    if (virtualTablet)
        pcCursor->setTabText(1, QStringLiteral("Actions"));
    else if (fTabletInterface) {
        const QString id = fTabletInterface->WintabID();
        fIsGTCO = id.contains(QLatin1String("GTCO")) || id.contains(QLatin1String("Calcomp"));
    }
}

// Turns a list position into a cursor number and takes over its button count. An index outside the
// list changes nothing.
void TfrmBtnSetup_Dirt::ChooseCursor(int item)
{
    if (item < 0 || item >= fCursorNumbers.size())
        return;
    fCursor = fCursorNumbers[item];
    const int buttons = fTabletInterface ? fTabletInterface->NumButtons(fCursor) : 2;
    // Keeps the count within 2 to 32: a cursor reporting 1 button gets 2, one reporting 40 gets
    // 32. Without a tablet the count is 2.
    fNumButtons = std::clamp(buttons, 2, 32);
    const bool virtualTablet = fTabletInterface && fTabletInterface->VirtualTablet();
    rgNames->setEnabled(!virtualTablet);
    rgNames->setItemIndex(fNameSource);
    pcCursor->setCurrentIndex(0);
    QMVButtonHandler1->SetButtonCount(fNumButtons);
    btnDefaultButtons->setEnabled(true);
}

// Rebuilds the button tabs, since the cursor or the name source may have changed on the other
// page. Driver names are fetched only when that source is selected and a tablet is present.
void TfrmBtnSetup_Dirt::ShowButtonsPage()
{
    const bool virtualTablet = fTabletInterface && fTabletInterface->VirtualTablet();
    QStringList driverNames;
    if (fNameSource == 0 && fTabletInterface)
        for (int b = 0; b < fNumButtons; ++b)
            driverNames << fTabletInterface->ButtonName(fCursor, b);
    const QStringList tabs = ButtonTabCaptions(virtualTablet, fNameSource, fNumButtons, driverNames);
    // Removing and adding tabs changes the current one, and the connected handler would then store
    // the controls' old values into the map.
    const QSignalBlocker block(tcButtons);
    while (tcButtons->count() > 0)
        tcButtons->removeTab(0);
    for (const QString& tab : tabs)
        tcButtons->addTab(tab);
    fShownTab = -1;
    // With no tabs the current index is -1, and ShowTab returns without touching the map.
    ShowTab(tcButtons->currentIndex());
}

// Copies one map entry into the controls. fShownTab is set before the range check, so a later
// StoreTab with the same bad index is turned away too.
void TfrmBtnSetup_Dirt::ShowTab(int button)
{
    fShownTab = button;
    if (fViewerMode || button < 0 || button >= ::ButtonCount)
        return;
    const TButtonInfo& e = QMVButtonHandler1->entry(button);
    rgAction->setItemIndex(ItemOfAction(e.Action));
    edtFileName->setText(QString::fromStdString(e.Sound));
    // A stored sound outside the list, such as -1, shows as item 0, and the next StoreTab writes
    // that 0 back.
    cmbSound->setCurrentIndex(e.SoundAction >= 0 && e.SoundAction < cmbSound->count() ? e.SoundAction : 0);
    // The combo box signals only a real change of index, so the file controls are updated here for
    // the case where two buttons have the same sound.
    SoundChanged();
}

// The counterpart of ShowTab: writes the controls into the map entry in memory. Nothing reaches
// the settings until done saves the handler.
void TfrmBtnSetup_Dirt::StoreTab(int button)
{
    if (fViewerMode || button < 0 || button >= ::ButtonCount)
        return;
    TButtonInfo& e = QMVButtonHandler1->entry(button);
    e.Action = ActionOfItem(rgAction->itemIndex());
    e.Sound = edtFileName->text().toStdString();
    e.SoundAction = cmbSound->currentIndex();
}

// Replaces the leading map entries with the recommended actions and also clears their sounds and
// sound files. Entries past the returned list keep their values. The button controls are not
// refreshed here; opening the buttons page reads the new entries.
void TfrmBtnSetup_Dirt::DefaultButtons()
{
    fNameSource = 1;
    rgNames->setItemIndex(1);
    const bool virtualTablet = fTabletInterface && fTabletInterface->VirtualTablet();
    const std::string id = fTabletInterface ? fTabletInterface->WintabID().toStdString() : std::string();
    const std::vector<std::int32_t> actions = RecommendedActions(virtualTablet, id, fNumButtons);
    for (std::size_t b = 0; b < actions.size(); ++b)
        QMVButtonHandler1->entry(static_cast<int>(b)) = TButtonInfo{actions[b], 0, {}};
}

void TfrmBtnSetup_Dirt::SoundChanged()
{
    const bool file = cmbSound->currentIndex() == 8;
    edtFileName->setEnabled(file);
    btnOpenFile->setEnabled(file);
}

void TfrmBtnSetup_Dirt::TestSound()
{
    const int item = cmbSound->currentIndex();
    // Item 8 plays the named file and other items from 1 up play a system alias; item 0, or no
    // selection, plays nothing.
    if (item == 8)
        SystemSoundPlayer().PlayFile(edtFileName->text().toStdString());
    else if (item >= 1)
        SystemSoundPlayer().PlayAlias(SoundAliasForAction(item));
}

// Saves on OK alone; any other result goes straight to the base class.
void TfrmBtnSetup_Dirt::done(int r)
{
    if (r == mrOk) {
        // On the cursor page the last shown button was already stored when its page was left.
        // Storing it again here would put stale control values over actions set by the Defaults
        // button.
        if (pcCursor->currentIndex() == 1)
            StoreTab(fShownTab);
        QMVButtonHandler1->SaveButtonInfo();
        const QString device = cmbDevice->currentData().toString();
        // The choice is written only if it changed. A stored device that is not connected has its
        // own row with the same path, so pressing OK leaves it as it was.
        if (device != fDevice) {
            try {
                gv::tablet::ChooseDevice(INIFile(), device);
            } catch (const std::exception& e) {
                // A failure to store the device is shown to the user, and the dialog still closes
                // with the button settings saved.
                gv::userInterface().showException(e.what());
            }
        }
    }
    TdlgBase::done(r);
}
