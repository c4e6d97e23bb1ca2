/*
 * Runs the boring dialog in two layers: a form bound to three data sources, and a wrapper that
 * carries plain default values between the project header and the form. ReadHeader() fills Values,
 * InitDialog() loads them into the form, Execute() takes the answers back and ApplyHeader() writes
 * the differences to the header. Page buttons turn the stacked pages through their toggled signal,
 * with fPage holding the current page. StateChange() must follow a change of the boring dataset's
 * state, because the enabled Save button doubles as the test for pending boring edits.
 */
#include "dialogs/dlgBoringSetup.h"

#include "dialogs/DialogSupport.h"
#include "document/HeaderInfo.h"
#include "platform/core/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/QMV_Base_Paint.h"

#include "ui_dlgBoringSetup.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace {

// Must agree with the numeric fallbacks in ReadHeader() and ApplyHeader(), which repeat 1.31 and
// 1.0 as doubles.
const QString kDefaultSwell = QStringLiteral("1.31");
const QString kOne = QStringLiteral("1.00");

// Fixed notation with two decimals, so 1.3 becomes "1.30" and 1.3149 becomes "1.31". ApplyHeader()
// relies on this same rounding to tell whether a text was changed.
QString FactorOf(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// ---------------------------------------------------------- Tdlg_BoringSetup

Tdlg_BoringSetup::Tdlg_BoringSetup(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgBoringSetup>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    fPointColor = std::make_unique<TColorChoice>(*ui->cmbPointColor);
    ui->cmbPointStyle->addItems(PointStyleNames());
    ui->cmbBoringStyle->SetMapList(true);
    ui->cmbBoringStyle->SetImageOffset(PointStyleImageOffset);
    ui->cmbBoringStyle->SetItems(PointStyleItems());
    ui->grdSoil->setFieldDelegate("Display", new TStrataSwatchDelegate(ui->grdSoil));
    ui->grdSoil->setFieldDelegate("Color", new TSoilStyleDelegate(ui->grdSoil));
    ui->grdSoil->setFieldDelegate("Fill", new TSoilStyleDelegate(ui->grdSoil));
    ui->grdLog->setFieldDelegate("Display", new TStrataSwatchDelegate(ui->grdLog));
    // Toggled, not clicked: a screen reader's toggle turns the page too.
    for (int page = 0; page < 3; ++page)
        connect(PageButton(page), &QRadioButton::toggled, this, [this, page](bool on) {
            // A page change toggles two buttons, the old one off and the new one on; reacting to
            // the "on" half alone turns the page once.
            if (on)
                PageClicked(page);
        });
    // The callback is looked up when the box is toggled, so InitDialog() can assign it long after
    // this connection is made.
    connect(ui->cbSurfaceZero, &QCheckBox::toggled, this, [this] {
        if (OnDefaultChange)
            OnDefaultChange();
    });
    connect(ui->btnSaveChanges, &QPushButton::clicked, this, &Tdlg_BoringSetup::SaveBoring);
    connect(ui->btnCancelChanges, &QPushButton::clicked, this, &Tdlg_BoringSetup::CancelBoring);
    connect(ui->grdSoil, &QAbstractItemView::doubleClicked, this, &Tdlg_BoringSetup::SoilCellDoubleClicked);
    // The log belongs to the boring: its pending edits are saved first.
    ui->grdLog->installEventFilter(this);
    // A soil type typed into the log that the list lacks is added through
    // the owner, which answers the new type's identifier.
    ui->grdLog->dataModel()->onNotInList = [this](const std::string& text, gv::Field&) {
        // Starts negative so that a missing handler, or one that leaves the identifier alone,
        // makes the function answer false; 0 already counts as a valid identifier.
        std::int32_t id = -1;
        if (OnAddMaterial)
            OnAddMaterial(text, id);
        return id >= 0;
    };
    PosSaver->Saving = [this](TQMVSaver* s) { SaveColumnWidths(*s); };
    PosSaver->Restoring = [this](TQMVSaver* s) { RestoreColumnWidths(*s); };
    // Starts in setup mode with page 2 hidden. With no boring source yet, StateChange() then
    // disables both the save and cancel buttons.
    SetLogEntry(false);
    StateChange();
}

Tdlg_BoringSetup::~Tdlg_BoringSetup() = default;

QLineEdit* Tdlg_BoringSetup::DefaultSwellEdit() const { return ui->edtDefaultSwell; }
QLineEdit* Tdlg_BoringSetup::TopsoilSwellEdit() const { return ui->edtTopsoilSwell; }
QLineEdit* Tdlg_BoringSetup::TopsoilWasteEdit() const { return ui->edtTopsoilWaste; }
QPushButton* Tdlg_BoringSetup::SaveChangesButton() const { return ui->btnSaveChanges; }
QPushButton* Tdlg_BoringSetup::CancelChangesButton() const { return ui->btnCancelChanges; }
gv::DBGrid* Tdlg_BoringSetup::SoilGrid() const { return ui->grdSoil; }
gv::DBGrid* Tdlg_BoringSetup::LogGrid() const { return ui->grdLog; }

QRadioButton* Tdlg_BoringSetup::PageButton(int page) const
{
    // Found by object name, so the buttons in the form must stay named rbPage0 to rbPage2; another
    // number gives null, which the callers do not test for.
    return findChild<QRadioButton*>(QStringLiteral("rbPage%1").arg(page));
}

QString Tdlg_BoringSetup::FactorText(const QString& text, const QString& fallback)
{
    // Checks that the text is a number but not its range: " 1.5 " gives "1.5", "abc" gives the
    // fallback and "0" stays "0". The range rules are applied in done().
    return ReadNumber(text) ? text.trimmed() : fallback;
}

void Tdlg_BoringSetup::SetLogEntry(bool v)
{
    // Hides or shows the button without turning the page; showEvent() picks the page that suits
    // the mode.
    fLogEntry = v;
    ui->rbPage2->setVisible(v);
}

int Tdlg_BoringSetup::PageCount() const
{
    // The log page has the highest number, so a count of 2 is enough to make SetPage() refuse it.
    return fLogEntry ? 3 : 2;
}

void Tdlg_BoringSetup::SetImageList(const TQMVImageList* list)
{
    ShowImageListPictures(*ui->cmbPointStyle, list, PointStyleImageOffset);
    ui->cmbBoringStyle->SetImageList(list);
}

void Tdlg_BoringSetup::SetEnableShowDialog(bool v)
{
    ui->cbShowDialog->setEnabled(v);
}

void Tdlg_BoringSetup::SetDefaults(const TBoringDefaults& d)
{
    (d.EnterDepths ? ui->rbDepth : ui->rbBottom)->setChecked(true);
    ui->edtLineWidth->setValue(d.LineWidth);
    // A style outside 0 to 11 selects the first entry, so both -1 and 12 show index 0.
    ui->cmbPointStyle->setCurrentIndex(d.PointStyle >= 0 && d.PointStyle < 12 ? d.PointStyle : 0);
    fPointColor->SetColor(d.PointColor);
    {
        const QSignalBlocker loading(ui->cbSurfaceZero); // showing the defaults changes nothing
        // Type 2 ticks the box and other values clear it; Defaults() turns the box back into 2 or
        // 0.
        ui->cbSurfaceZero->setChecked(d.SurfaceElevationType == 2);
    }
    ui->cbShowDialog->setChecked(d.ShowDialog);
    ui->cbTopsoilStrip->setChecked(d.TopsoilStrip);
    (d.DefaultUse ? ui->rbUseYes : ui->rbUseNo)->setChecked(true);
    ui->edtDefaultSwell->setText(d.DefaultSwell);
    ui->edtTopsoilSwell->setText(d.TopsoilSwell);
    ui->edtTopsoilWaste->setText(d.TopsoilWaste);
}

TBoringDefaults Tdlg_BoringSetup::Defaults() const
{
    // Read afresh from the controls on each call, so it also gives the current answers while the
    // dialog is still open.
    TBoringDefaults d;
    d.EnterDepths = ui->rbDepth->isChecked();
    d.LineWidth = ui->edtLineWidth->value();
    d.PointStyle = ui->cmbPointStyle->currentIndex();
    d.PointColor = fPointColor->Color();
    d.SurfaceElevationType = ui->cbSurfaceZero->isChecked() ? 2 : 0;
    d.ShowDialog = ui->cbShowDialog->isChecked();
    d.TopsoilStrip = ui->cbTopsoilStrip->isChecked();
    d.DefaultUse = ui->rbUseYes->isChecked();
    d.DefaultSwell = FactorText(ui->edtDefaultSwell->text(), kDefaultSwell);
    d.TopsoilSwell = FactorText(ui->edtTopsoilSwell->text(), kOne);
    d.TopsoilWaste = FactorText(ui->edtTopsoilWaste->text(), kOne);
    return d;
}

void Tdlg_BoringSetup::SetBoringDataSource(gv::DataSource* s)
{
    // The pointer is kept but not owned, and null is accepted: InitDialog() passes null to detach
    // the controls before binding them again.
    fBorings = s;
    ui->edtBoringId->setDataSource(s);
    ui->edtBoringId->setDataField("Boring_id");
    ui->edtElevation->setDataSource(s);
    ui->edtElevation->setDataField("Elevation");
    ui->cmbBoringColor->setDataSource(s);
    ui->cmbBoringColor->setDataField("Color");
    ui->cmbBoringStyle->setDataSource(s);
    ui->cmbBoringStyle->setDataField("PointStyle");
    ui->edtBoringWidth->setDataSource(s);
    ui->edtBoringWidth->setDataField("LineWidth");
    ui->memBoringNotes->setDataSource(s);
    ui->memBoringNotes->setDataField("Notes");
    // The new source may be in another state than the old one, so the save and cancel buttons are
    // set again.
    StateChange();
}

void Tdlg_BoringSetup::SetBoringLogDataSource(gv::DataSource* s)
{
    fLogs = s;
    ui->grdLog->setDataSource(s);
    ui->navLog->setDataSource(s);
}

void Tdlg_BoringSetup::SetSoilTypeDataSource(gv::DataSource* s)
{
    fSoil = s;
    ui->grdSoil->setDataSource(s);
    ui->navSoil->setDataSource(s);
}

namespace {
// The grids keep one width per visible field: "Soil Type-Field 3 Width".
template <class F>
void ForEachColumn(gv::DBGrid& grid, const QString& prefix, F&& f)
{
    // Keys use the field's own index, not the column position: a field of index 3 shown in column
    // 1 is still stored as "-Field 3 Width". A grid without a model is skipped.
    gv::DataSetModel* m = grid.dataModel();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (const gv::Field* field = m->field(c))
            f(c, prefix + QStringLiteral("-Field %1 Width").arg(field->index()));
}
} // namespace

void Tdlg_BoringSetup::SaveColumnWidths(TQMVSaver& saver)
{
    // The two prefixes must match those in RestoreColumnWidths(), or stored widths are no longer
    // found. The grid pointer is copied into the lambda by name because C++17 does not let a
    // lambda capture a structured binding.
    for (auto [grid, prefix] : {std::pair{ui->grdSoil, QStringLiteral("Soil Type")}, std::pair{ui->grdLog, QStringLiteral("Log")}})
        ForEachColumn(*grid, prefix, [&, g = grid](int c, const QString& key) { saver.saveInteger(key, g->columnWidth(c)); });
}

void Tdlg_BoringSetup::RestoreColumnWidths(TQMVSaver& saver)
{
    for (auto [grid, prefix] : {std::pair{ui->grdSoil, QStringLiteral("Soil Type")}, std::pair{ui->grdLog, QStringLiteral("Log")}})
        ForEachColumn(*grid, prefix, [&, g = grid](int c, const QString& key) {
            // -1 stands for "nothing stored"; a stored 0 is ignored as well, so a column cannot be
            // restored to no width.
            const int w = saver.restoreInteger(key, -1);
            if (w > 0)
                g->setColumnWidth(c, w); // a missing width keeps the field's own
        });
}

gv::Dataset* Tdlg_BoringSetup::BoringTable() const
{
    // No source, no dataset and a closed dataset all come back as null, which leaves the callers a
    // single test to make.
    gv::Dataset* ds = fBorings ? fBorings->dataSet() : nullptr;
    return ds && ds->active() ? ds : nullptr;
}

void Tdlg_BoringSetup::StateChange()
{
    const gv::Dataset* ds = BoringTable();
    const bool editing =
        ds && (ds->state() == gv::DatasetState::Edit || ds->state() == gv::DatasetState::Insert);
    ui->btnSaveChanges->setEnabled(editing);
    ui->btnCancelChanges->setEnabled(editing);
}

void Tdlg_BoringSetup::SaveBoring()
{
    // In Browse there is nothing to post. After a refused post the record is still being edited,
    // so the StateChange() below leaves both buttons enabled for another try.
    if (gv::Dataset* ds = BoringTable(); ds && ds->state() != gv::DatasetState::Browse) {
        // A refused record stays in edit with the user's values and the
        // table's message; nothing else is posted.
        try {
            ds->post();
        } catch (const std::exception& e) {
            RefuseInput(e.what());
        }
    }
    StateChange();
}

void Tdlg_BoringSetup::CancelBoring()
{
    // Cancelling applies to an edit or an insert alike; StateChange() then disables the two
    // buttons.
    if (gv::Dataset* ds = BoringTable(); ds && ds->state() != gv::DatasetState::Browse)
        ds->cancel();
    StateChange();
}

int Tdlg_BoringSetup::Page() const
{
    return fPage;
}

void Tdlg_BoringSetup::SetPage(int page)
{
    // Without log entry PageCount() is 2, so a request for page 2 is ignored.
    if (page < 0 || page >= PageCount())
        return;
    PageButton(page)->setChecked(true); // turns the page
}

void Tdlg_BoringSetup::PageClicked(int page)
{
    // Stops a toggle for the page already shown from calling the owner's handlers again;
    // showEvent() depends on this by setting fPage first.
    if (page == fPage)
        return;
    // Runs while fPage still names the page being left, so Page() gives the old page inside the
    // handler.
    if (OnDefaultChange)
        OnDefaultChange();
    if (fPage == 2 && ui->btnSaveChanges->isEnabled())
        SaveBoring(); // pending boring edits are kept before leaving the page
    if (page == 1 && OnSetupMaterialDisplay)
        OnSetupMaterialDisplay(false);
    // Set only after the save above, which needs the old page number to know that the log page is
    // being left.
    fPage = page;
    ui->stkPages->setCurrentIndex(page);
}

void Tdlg_BoringSetup::SoilCellDoubleClicked(const QModelIndex& index)
{
    gv::DataSetModel* model = ui->grdSoil->dataModel();
    // The index supplies the column and the insert-row test below; the values themselves are read
    // from and written to the dataset's current record.
    gv::Field* field = model ? model->field(index.column()) : nullptr;
    gv::Dataset* ds = model ? model->dataSet() : nullptr;
    if (!field || !ds || model->isInsertRow(index.row()))
        return;
    // Stays empty for a column other than Fill or Color and when the colour dialog is cancelled,
    // so the record is then not touched.
    std::optional<std::int32_t> chosen;
    const TColor color = static_cast<TColor>(ds->fieldByName("Color").asInteger());
    if (field->fieldName() == "Fill") {
        chosen = PickFillStyle(*this, color, field->asInteger());
    } else if (field->fieldName() == "Color") {
        const QColor c = QColorDialog::getColor(gv::toQColor(color), this, QStringLiteral("Color"));
        if (c.isValid())
            chosen = static_cast<std::int32_t>(gv::fromQColor(c));
    }
    if (!chosen)
        return;
    try {
        // A record already being edited or inserted is used as it is; calling edit() is needed
        // only from Browse.
        if (ds->state() == gv::DatasetState::Browse)
            ds->edit();
        field->setAsInteger(*chosen);
        ds->post();
    } catch (const std::exception& e) {
        // The record edit is dropped before the message appears, so the grid is not left holding a
        // value the table refused.
        ds->cancel();
        RefuseInput(e.what());
    }
}

bool Tdlg_BoringSetup::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base class after saving, so the grid still takes the focus.
    if (watched == ui->grdLog && event->type() == QEvent::FocusIn && ui->btnSaveChanges->isEnabled())
        SaveBoring();
    return TdlgBase::eventFilter(watched, event);
}

void Tdlg_BoringSetup::done(int r)
{
    // Returning early without reaching TdlgBase::done() is what keeps the dialog open after a bad
    // factor.
    if (r == mrOk) {
        btnOK->setFocus(); // the last edit reaches its field
        QApplication::processEvents();
        struct Check {
            QLineEdit* edit;
            bool zeroAllowed;
            const char* message;
        };
        const Check checks[] = {
            {ui->edtDefaultSwell, false, "The default expansion factor must be a number greater than 0."},
            {ui->edtTopsoilSwell, false, "The topsoil expansion factor must be a number greater than 0."},
            {ui->edtTopsoilWaste, true, "The topsoil waste must be a number of 0 or more."},
        };
        // Stops at the first bad factor, so one message shows at a time. A 0 is refused for both
        // expansion factors but passes for the waste, and -0.5 is refused for all three.
        for (const Check& c : checks) {
            const auto v = ReadNumber(c.edit->text());
            if (!v || *v < 0 || (*v == 0 && !c.zeroAllowed)) {
                // Turned first, so that the field to correct is in view when it gets the focus.
                SetPage(0);
                RefuseInput(c.message);
                c.edit->setFocus();
                c.edit->selectAll();
                return;
            }
        }
        // Reached only once the three factors have passed, just before the form closes.
        if (OnDefaultChange)
            OnDefaultChange();
    } else {
        // Leaving without OK drops what is still being typed into a record.
        for (gv::DataSource* s : {fBorings, fLogs, fSoil})
            if (gv::Dataset* ds = s ? s->dataSet() : nullptr;
                ds && ds->active() && ds->state() != gv::DatasetState::Browse)
                ds->cancel();
    }
    TdlgBase::done(r);
}

void Tdlg_BoringSetup::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    setWindowTitle(fLogEntry ? QStringLiteral("Boring Log Entry") : QStringLiteral("Boring Log Setup"));
    const int page = fLogEntry ? 2 : 0;
    fPage = page; // first, so the page button's toggle is no page change
    PageButton(page)->setChecked(true);
    // Needed besides checking the button: fPage already equals the page, so PageClicked() returns
    // early and would leave the stack where it was.
    ui->stkPages->setCurrentIndex(page);
    StateChange();
    if (OnSetupMaterialDisplay)
        OnSetupMaterialDisplay(false);
}

// ------------------------------------------------------------ TBoringSetupDlg

TBoringSetupDlg::TBoringSetupDlg(QObject* owner) : TQMVBaseDlg(owner) {}

Tdlg_BoringSetup* TBoringSetupDlg::form() const
{
    // Null while no dialog exists, which is why the methods below test it and fall back to Values.
    return qobject_cast<Tdlg_BoringSetup*>(dialog());
}

QString TBoringSetupDlg::GetDefaultSwell() const
{
    return form() ? form()->Defaults().DefaultSwell : Values.DefaultSwell;
}

QString TBoringSetupDlg::GetTopsoilSwell() const
{
    return form() ? form()->Defaults().TopsoilSwell : Values.TopsoilSwell;
}

QString TBoringSetupDlg::GetTopsoilWaste() const
{
    return form() ? form()->Defaults().TopsoilWaste : Values.TopsoilWaste;
}

bool TBoringSetupDlg::GetDefaultUse() const
{
    return form() ? form()->Defaults().DefaultUse : Values.DefaultUse;
}

// Factors of 0 or less count as not set: 0 shows as "1.31" for the default and "1.00" for the
// topsoil. Fields the header is not asked for, such as the waste and the point style, keep their
// values.
void TBoringSetupDlg::ReadHeader(const THeaderInfo& header)
{
    Values.EnterDepths = header.BoringEnterDepths;
    Values.SurfaceElevationType = header.BoringSurfaceElevationType;
    Values.DefaultSwell = FactorOf(header.BoringDefaultSwell > 0 ? header.BoringDefaultSwell : 1.31);
    Values.TopsoilSwell = FactorOf(header.BoringTopsoilSwell > 0 ? header.BoringTopsoilSwell : 1.0);
    Values.TopsoilStrip = header.TopsoilStrip;
    Values.DefaultUse = header.DefaultUseAsFill;
}

TBoringDefaults TBoringSetupDlg::Current() const
{
    return form() ? form()->Defaults() : Values;
}

bool TBoringSetupDlg::ApplyHeader(const TBoringDefaults& Values, THeaderInfo& header)
{
    bool changed = false;
    // Assigns only on a difference and notes it, so that writing equal values does not report a
    // change.
    auto set = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    set(header.BoringEnterDepths, Values.EnterDepths);
    set(header.BoringSurfaceElevationType, Values.SurfaceElevationType);
    // The texts shown with 2 decimals: an unchanged text keeps the exact value.
    if (FactorOf(header.BoringDefaultSwell) != Values.DefaultSwell)
        set(header.BoringDefaultSwell, ReadNumber(Values.DefaultSwell).value_or(1.31));
    // Text is compared first, then the number. A stored 1.004 shown as "1.00" keeps its exact
    // value; typing "1" over a stored 1.0 differs as text but not as a number, so nothing changes.
    // A stored 0, shown as "1.00", is replaced by 1.0 and reported as changed.
    if (FactorOf(header.BoringTopsoilSwell) != Values.TopsoilSwell)
        set(header.BoringTopsoilSwell, ReadNumber(Values.TopsoilSwell).value_or(1.0));
    set(header.TopsoilStrip, Values.TopsoilStrip);
    set(header.DefaultUseAsFill, Values.DefaultUse);
    return changed;
}

void TBoringSetupDlg::StateChange()
{
    if (Tdlg_BoringSetup* f = form())
        f->StateChange();
}

void TBoringSetupDlg::InitDialog()
{
    if (Tdlg_BoringSetup* f = form()) {
        // Old sources are detached before the mode, defaults and pictures are set, and the new
        // ones are attached afterwards, so the symbol list has its pictures when it meets a
        // record.
        f->SetBoringDataSource(nullptr);
        f->SetBoringLogDataSource(nullptr);
        f->SetSoilTypeDataSource(nullptr);
        f->SetLogEntry(LogEntry);
        f->SetDefaults(Values);
        f->SetImageList(ImageList);
        f->SetBoringDataSource(BoringDatasource);
        f->SetBoringLogDataSource(BoringLogDatasource);
        f->SetSoilTypeDataSource(SoilTypeDatasource);
        f->SetEnableShowDialog(EnableShowDialog);
        f->OnDefaultChange = OnDefaultChange;
        f->OnSetupMaterialDisplay = OnSetupMaterialDisplay;
        f->OnAddMaterial = OnAddMaterial;
    }
    TQMVBaseDlg::InitDialog();
    if (Tdlg_BoringSetup* f = form())
        f->SetINISection(QStringLiteral("Boring Log Dialog")); // the form's own place
}

bool TBoringSetupDlg::Execute()
{
    // Replaces Values as a whole but leaves the project header alone; the caller passes it to
    // ApplyHeader() for that.
    return ExecuteForm<Tdlg_BoringSetup>([this](Tdlg_BoringSetup& f) { Values = f.Defaults(); });
}
