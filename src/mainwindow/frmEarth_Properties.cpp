// The Takeoff page's properties panel: data-aware editors on the current
// kind's table, the number row that steps from object to object, and the
// Save / Cancel / Delete / Change All Styles buttons.

#include "frmEarth_Base.h"

#include "DocumentNotifier.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/QMVwwdbCombo.h"
#include "dialogframework/dbFillStyle.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogs/dlgSoilLookup.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "drawing/StyleImages.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The Review kind has no object to edit.
constexpr int kReviewKind = 10;

// Each value picks the control that ConnectProperties builds for a field. Text and Number get the
// same plain edit.
enum class Ed { Text, Number, Color, Proposed, Include, List, Fill, Check };

// One row of a kind's form. An empty caption lets the control span the whole row, and items must
// be set for Ed::List, where it is dereferenced without a test.
struct EditorDef {
    const char* caption;
    const char* field;
    Ed kind;
    // List items as "text\tstored value"; the style lists show their
    // pictures from the style image list at imageOffset.
    const QStringList* items = nullptr;
    // -1 means a list without pictures, such as the region and area types.
    int imageOffset = -1;
};

const QStringList& regionTypeItems()
{
    // The part before the tab is shown and the part after it is stored: choosing "Other" writes 3.
    // Changing a stored number would give existing records another meaning, while the captions and
    // their order are free.
    static const QStringList items{QStringLiteral("Project Boundaries\t0"), QStringLiteral("Topsoil Strip\t1"),
                                   QStringLiteral("Topsoil Respread\t2"), QStringLiteral("Other\t3")};
    return items;
}

const QStringList& areaTypeItems()
{
    // The list is not in the order of the stored values: "Subgrade Only" comes second and stores
    // 2, "Other" comes last and stores 1. Code that needs the type must read the field and not the
    // position in the list.
    static const QStringList items{QStringLiteral("Surface\t0"), QStringLiteral("Subgrade Only\t2"),
                                   QStringLiteral("Basement\t3"), QStringLiteral("Other\t1")};
    return items;
}

// A page of grid beside the properties: a point or layer table of the kind.
struct GridDef {
    const char* caption;
    // A pointer to member lets this static table name a source before any document is at hand; it
    // is applied to dmDirt when the pages are built and when a page is left.
    gv::DataSource TdmDirt_Base::*source;
};

// keyField feeds the read-only number row. The position of an entry in kindDefs is the kind number
// used across this page.
struct KindDef {
    const char* table;
    const char* keyField;
    std::vector<EditorDef> editors;
    std::vector<GridDef> grids = {};
};

// In the take-off box's order; the three region kinds share one table.
const std::array<KindDef, 10>& kindDefs()
{
    // The editors shared by several kinds are defined once and copied into each. They are static,
    // as is the array that is built from them, so the whole table is made at the first call.
    static const EditorDef color{"Color:", "Color", Ed::Color};
    static const EditorDef width{"Line Width:", "LineWidth", Ed::Number};
    static const EditorDef line{"Line Style:", "LineStyle", Ed::List, &LineStyleItems(), LineStyleImageOffset};
    static const EditorDef point{"Point Style:", "PointStyle", Ed::List, &PointStyleItems(), PointStyleImageOffset};
    static const EditorDef proposed{"", "Proposed", Ed::Proposed};
    static const KindDef region{"Region",
                                "Region_No",
                                {{"", "Include", Ed::Include},
                                 {"Region Type:", "Type", Ed::List, &regionTypeItems()},
                                 {"Fill Style:", "FillStyle", Ed::Fill},
                                 line,
                                 {"Depth(ft):", "Depth", Ed::Number},
                                 {"Name:", "Area_Name", Ed::Text},
                                 width,
                                 color,
                                 {"Notes:", "Note", Ed::Text}},
                                {{"Corners", &TdmDirt_Base::dsRegionXY}}};
    // The index is the kind: 0 to 2 regions, 3 contour, 4 point, 5 area, 6 trench, 7 design line,
    // 8 boring, 9 length. selectionTable, KindDataSource, StepObject and the bare 5, 6 and 8 below
    // rely on this order, so an entry moved here must move there too. The trench has no editors
    // because its fields are on the trench definition panel.
    static const std::array<KindDef, 10> defs{
        region,
        region,
        region,
        KindDef{"Contour",
                "Contour_No",
                {proposed, {"Elevation:", "Elevation", Ed::Number}, color, width, line, {"Notes", "Note", Ed::Text}}},
        KindDef{"Point",
                "Point_No",
                {proposed, {"Elevation:", "Elevation", Ed::Number}, color, width, point, {"Notes:", "Note", Ed::Text}}},
        KindDef{"Poly",
                "Poly_No",
                {proposed,
                 {"Area Type:", "Type", Ed::List, &areaTypeItems()},
                 color,
                 {"Fill Style:", "FillStyle", Ed::Fill},
                 width,
                 line,
                 {"Negative:", "Negative", Ed::Check},
                 {"Overcut (ft):", "Offset", Ed::Number},
                 {"Name:", "Area_Name", Ed::Text},
                 {"Group:", "Group", Ed::Text},
                 {"Notes:", "Note", Ed::Text}},
                {{"Corners", &TdmDirt_Base::dsPolyXY}, {"Layers", &TdmDirt_Base::dsPolyLayer}}},
        KindDef{"Trench", "Trench_No", {}, {{"Corners", &TdmDirt_Base::dsTrenchXY}}},
        KindDef{"Des_Line",
                "Line_No",
                {proposed, color, width, line, {"Name:", "Line_Name", Ed::Text}, {"Notes:", "Note", Ed::Text}},
                {{"Corners", &TdmDirt_Base::dsDes_LineXY}}},
        KindDef{"Borings",
                "Point_No",
                {{"Boring ID:", "Boring_id", Ed::Text},
                 {"Surface Elevation:", "Elevation", Ed::Number},
                 color,
                 width,
                 point,
                 {"Notes:", "Notes", Ed::Text}},
                {{"Soil Layers", &TdmDirt_Base::dsBoringLogs}}},
        KindDef{"Length",
                "Contour_No",
                {{"Length:", "Length", Ed::Number}, color, width, line, {"Notes:", "Note", Ed::Text}},
                {{"Corners", &TdmDirt_Base::dsLengthXY}}}};
    return defs;
}

// The selectable tables; the length kind has no selection of its own.
TQMVMemTableDirt* selectionTable(TdmDirt& d, int kind)
{
    // Nine entries leave out the length kind, so 9, the Review kind 10 and an empty box (-1) all
    // give null.
    const std::array<TQMVMemTableDirt*, 9> tables{&d.tblRegion, &d.tblRegion, &d.tblRegion,
                                                   &d.tblContour, &d.tblPoint, &d.tblPoly,
                                                   &d.tblTrench,  &d.tblDes_Line, &d.tblBorings};
    return kind >= 0 && kind < int(tables.size()) ? tables[std::size_t(kind)] : nullptr;
}

} // namespace

// Null is the answer for any kind outside 0 to 9, among them Review and -1 for no choice. Callers
// test for it before they ask for the dataset.
gv::DataSource* TfrmEarthBase::KindDataSource(std::int32_t kind) const
{
    TdmDirt& d = *dmDirt;
    const std::array<gv::DataSource*, 10> sources{&d.dsRegion,  &d.dsRegion, &d.dsRegion,   &d.dsContour, &d.dsPoint,
                                                  &d.dsPoly,    &d.dsTrench, &d.dsDes_Line, &d.dsBorings, &d.dsLength};
    return kind >= 0 && kind < 10 ? sources[std::size_t(kind)] : nullptr;
}

// For each kind this builds the form, the grid tabs and the buttons on a page the Takeoff page
// already holds, then ties the whole panel to the document's notifications. It adds widgets and
// connections at every call, so it is meant to run once.
void TfrmEarthBase::ConnectProperties()
{
    // The list is filled before its address goes to the trench panel and the style combos, which
    // share this one member rather than each having their own.
    fStyleImages = MakeStyleImageList();
    fTakeoff->trenchDefPanel()->setImageList(&fStyleImages);
    const auto& defs = kindDefs();
    for (int k = 0; k < int(defs.size()); ++k) {
        const KindDef& def = defs[std::size_t(k)];
        QWidget* page = fTakeoff->propertyContent(k);
        auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
        // Kinds with point or layer tables get pages: the properties first.
        QVBoxLayout* target = pageLayout;
        // The form goes below the first item of the page, which stays where it is. On a Properties
        // tab it goes to the top instead, at 0.
        int formAt = 1;
        if (!def.grids.empty()) {
            auto* tabs = new QTabWidget;
            tabs->setObjectName(QStringLiteral("tabProperties"));
            tabs->setUsesScrollButtons(false);
            auto* props = new QWidget;
            target = new QVBoxLayout(props);
            target->setContentsMargins(2, 2, 2, 2);
            // Everything after the first item moves to the Properties tab. Taking from index 1
            // each time works because the rest close up: with three items, the second and then the
            // third are taken and one is left. This must come before the tabs are added to the
            // same layout, or they would be moved into themselves.
            while (pageLayout->count() > 1) {
                const int stretch = pageLayout->stretch(1);
                QLayoutItem* item = pageLayout->takeAt(1);
                if (QWidget* w = item->widget())
                    target->addWidget(w, stretch);
                else if (item->spacerItem())
                    target->addStretch(1);
                // takeAt hands the layout item over to the caller. Deleting it frees the wrapper
                // and not the widget, which the new layout holds by now.
                delete item;
            }
            formAt = 0;
            // Properties is tab 0 and the grids follow in order, so tab n shows grids[n - 1].
            // ConnectPageChange counts on this.
            tabs->addTab(props, QStringLiteral("Properties"));
            for (const GridDef& g : def.grids)
                tabs->addTab(MakeGridPage(dmDirt.get()->*g.source, QString::fromLatin1(g.caption)),
                             QString::fromLatin1(g.caption));
            // All tabs are in by now and the first is current, which is the page the handler takes
            // as its starting point.
            ConnectPageChange(tabs, k);
            pageLayout->addWidget(tabs, 1);
            // Both grid tabs of the area kind, Corners and Layers, get the volume button under the
            // grid. The cast holds because MakeGridPage gives its page a QVBoxLayout.
            if (k == 5)
                for (int i = 1; i < tabs->count(); ++i) {
                    auto* row = new QHBoxLayout;
                    CalcVolumesButton(row);
                    row->addStretch(1);
                    static_cast<QVBoxLayout*>(tabs->widget(i)->layout())->addLayout(row);
                }
        }
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

        // The number row: the key stays read-only, since a new number would
        // part the object from its points in the other tables.
        auto* numberRow = new QWidget;
        numberRow->setObjectName(QStringLiteral("pnlNumber"));
        auto* rowLayout = new QHBoxLayout(numberRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* number = new gv::DBEdit;
        number->setObjectName(QStringLiteral("edtNo"));
        number->setMaximumWidth(120);
        number->setAccessibleName(QStringLiteral("No"));
        number->setDataSource(KindDataSource(k));
        number->setDataField(def.keyField);
        number->setDataReadOnly(true);
        rowLayout->addWidget(number);
        // The direction is captured by value, since the click comes long after this loop has
        // ended. The up arrow goes to the next object, the down arrow to the previous one.
        const auto stepButton = [&](const char* name, Qt::ArrowType arrow, const QString& caption,
                                    TUpDownDirection direction) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(name));
            b->setArrowType(arrow);
            b->setAccessibleName(caption);
            b->setToolTip(caption);
            rowLayout->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, direction] {
                gv::guardedCall([this, direction] { StepObject(direction); });
            });
        };
        stepButton("btnStepUp", Qt::UpArrow, QStringLiteral("Next Object"), updUp);
        stepButton("btnStepDown", Qt::DownArrow, QStringLiteral("Previous Object"), updDown);
        rowLayout->addStretch(1);
        auto* noLabel = new QLabel(QStringLiteral("No:"));
        noLabel->setBuddy(number);
        form->addRow(noLabel, numberRow);
        // The row shows only while the menu's examine option is ticked. The signal comes on a
        // change alone, so the state at the start is set by the two calls below. With numberRow as
        // context the connection ends with the row.
        connect(fMenus.mnuCheckingExamine, &QAction::toggled, numberRow, [noLabel, numberRow](bool on) {
            noLabel->setVisible(on);
            numberRow->setVisible(on);
        });
        noLabel->setVisible(fMenus.mnuCheckingExamine->isChecked());
        numberRow->setVisible(fMenus.mnuCheckingExamine->isChecked());

        // w and control point to the same object: w as the widget for the layout, control as the
        // side that is bound to a field. Each case has to set both, because they are used without
        // a test after the switch.
        for (const EditorDef& e : def.editors) {
            QWidget* w = nullptr;
            gv::DBFieldControl* control = nullptr;
            const QString caption = QString::fromLatin1(e.caption);
            switch (e.kind) {
            case Ed::Text:
            case Ed::Number: {
                auto* edit = new gv::DBEdit;
                w = edit;
                control = edit;
                break;
            }
            case Ed::Color: {
                auto* combo = new gv::DBColorCombo;
                w = combo;
                control = combo;
                break;
            }
            case Ed::Proposed:
            case Ed::Include: {
                auto* group = new gv::DBRadioGroup;
                const bool include = e.kind == Ed::Include;
                group->setItems(include ? QStringList{QStringLiteral("Include"), QStringLiteral("Exclude")}
                                        : QStringList{QStringLiteral("Existing"), QStringLiteral("Proposed")});
                // Values pair with the captions by position, and the two groups run opposite ways:
                // "Include" stores True, while "Existing", also first, stores False in the
                // Proposed field.
                group->setValues(include ? QStringList{QStringLiteral("True"), QStringLiteral("False")}
                                         : QStringList{QStringLiteral("False"), QStringLiteral("True")});
                group->setColumns(2);
                group->setAccessibleName(include ? QStringLiteral("Include or Exclude")
                                                 : QStringLiteral("Existing or Proposed"));
                w = group;
                control = group;
                break;
            }
            case Ed::Fill: {
                auto* fill = new TQMVwwDBFillStyleDisplay;
                // The fill control is tied to two fields of the same record: Color here and
                // FillStyle through the common binding below.
                fill->SetDataSourceColor(KindDataSource(k));
                fill->SetDataFieldColor("Color");
                fill->setAccessibleName(QStringLiteral("Fill Style"));
                connect(fill, &TQMVwwDBFillStyleDisplay::OnCustomDlg, this,
                        [this, fill] { gv::guardedCall([&] { fill->RunPicker(IniFile(), QString()); }); });
                w = fill;
                control = fill;
                break;
            }
            case Ed::Check: {
                auto* check = new gv::DBCheckBox;
                // The colon is cut off for the accessible name, so "Negative:" is announced as
                // "Negative".
                check->setAccessibleName(caption.chopped(1));
                w = check;
                control = check;
                break;
            }
            case Ed::List: {
                auto* combo = new TQMVwwDBComboBox;
                // Mapping lets the combo show the text before the tab and store what follows it.
                combo->SetMapList(true);
                combo->SetItems(*e.items);
                if (e.imageOffset >= 0) {
                    combo->SetImageOffset(e.imageOffset);
                    combo->SetImageList(&fStyleImages);
                }
                w = combo;
                control = combo;
                break;
            }
            }
            // The names are used for lookups: ConnectRegionFill finds edFillStyle, edNegative and
            // edInclude by them, and EnablePanelEditors takes every name with a capital after
            // "ed". The number field edtNo has a small letter there and is passed over.
            w->setObjectName(QStringLiteral("ed") + QString::fromLatin1(e.field));
            control->setDataSource(KindDataSource(k));
            control->setDataField(e.field);
            if (caption.isEmpty()) {
                form->addRow(w);
            } else {
                auto* label = new QLabel(caption);
                label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(e.field));
                label->setBuddy(w);
                const THeaderInfo& h = *dmDirt->HeaderInfo();
                // The captions with a unit are kept, so that they can be reworded when the
                // project's units change, and they get their present wording here in place of the
                // table's. The string_view matters: comparing the bare pointers would not compare
                // the text.
                if (k == 5 && std::string_view(e.field) == "Offset") {
                    fOvercutCaption = label;
                    label->setText(OvercutCaption(h.Units));
                }
                if (k <= 2 && std::string_view(e.field) == "Depth") {
                    // One label is added for each of the three region pages, hence a list where
                    // the overcut has a single pointer.
                    fRegionDepthCaptions.push_back(label);
                    label->setText(RegionDepthCaption(h.Units, h.Metric_Units));
                }
                form->addRow(label, w);
            }
        }
        target->insertLayout(formAt, form);
        // This has to follow the insertion of the form, since the controls are searched for among
        // the children of the page.
        if (k <= 2 || k == 5)
            ConnectRegionFill(page);

        // Two rows of buttons, so that a narrow panel shows every caption whole.
        auto* buttons = new QHBoxLayout;
        auto* more = new QHBoxLayout;
        const auto button = [&](QBoxLayout* row, const char* name, const QString& caption,
                                std::function<void()> command) {
            return PanelButton(row, name, caption, caption, std::move(command));
        };
        // One button per kind is collected in each list, so that ShowPanelEditing and
        // UpdateChangeAllStyles can set those of all pages together, whichever page is in front.
        fPanelButtons.save.push_back(
            button(buttons, "btnSaveChanges", QStringLiteral("Save"), [this] { SavePanelChanges(); }));
        fPanelButtons.cancel.push_back(
            button(buttons, "btnCancelChanges", QStringLiteral("Cancel"), [this] { CancelPanelChanges(); }));
        fPanelButtons.remove.push_back(
            button(buttons, "btnDeleteObject", QStringLiteral("Delete"), [this] { DeletePanelObject(); }));
        fPanelButtons.allStyles.push_back(
            button(more, "btnChangeAllStyles", QStringLiteral("All Styles"), [this] { ChangeAllStyles(); }));
        if (k == 5)
            CalcVolumesButton(more);
        if (k == 8)
            PanelButton(more, "btnBoringDialog", QStringLiteral("Dialog..."), QStringLiteral("Boring Log Setup"),
                        [this] { BoringDialog(); });
        buttons->addStretch(1);
        more->addStretch(1);
        fTakeoff->propertyButtons(k)->addLayout(buttons);
        fTakeoff->propertyButtons(k)->addLayout(more);
    }
    // With Options > "Show Trench Definition Dialog" unticked the dialog
    // stays shut: the button's hint and the status line say why.
    static const QString dialogOff =
        QStringLiteral("The Define Trench dialog is switched off: tick Options > Show Trench Definition Dialog.");
    connect(fTakeoff->btnDefineTrench(), &QToolButton::clicked, this, [this] {
        gv::guardedCall([this] {
            // The status line speaks up only if there is a trench, the dialog gave no result and
            // the option is off. A dialog the user cancelled with the option ticked says nothing.
            if (!dmDirt->tblTrench.isEmpty() && !DefineTrenchHook(false) &&
                !fMenus.mnuOptShowTrenchDefDlg->isChecked())
                SetStatusText(dialogOff);
        });
    });
    const auto defineHint = [this] {
        fTakeoff->btnDefineTrench()->setToolTip(fMenus.mnuOptShowTrenchDefDlg->isChecked()
                                                    ? QStringLiteral("Define the trench's cross section")
                                                    : dialogOff);
    };
    connect(fMenus.mnuOptShowTrenchDefDlg, &QAction::toggled, this, defineHint);
    // The toggled signal reports changes alone, so the hint is set once by hand for the state at
    // the start.
    defineHint();
    connect(fNotifier, &TDocumentNotifier::selectionChanged, this,
            [this] { gv::guardedCall([this] { EnablePanelEditors(); }); });
    connect(fNotifier, &TDocumentNotifier::stateChanged, this,
            [this](gv::DataSource* source) { gv::guardedCall([&] { dmDirtStateChange(source); }); });
    // Nothing is being edited yet.
    ShowPanelEditing(false);
}

// Save and Cancel are set on all pages at once, so changing the kind shows them in the right
// state.
void TfrmEarthBase::ShowPanelEditing(bool editing)
{
    for (const auto* buttons : {&fPanelButtons.save, &fPanelButtons.cancel})
        for (QToolButton* b : *buttons)
            b->setEnabled(editing);
}

// The buttons follow the dataset whose state has just changed: Save and Cancel need an open edit
// or insert in it. A source without a dataset changes nothing, and the Review kind turns
// everything off because it has no object to edit.
void TfrmEarthBase::dmDirtStateChange(gv::DataSource* source)
{
    const gv::Dataset* table = source ? source->dataSet() : nullptr;
    if (!table)
        return;
    const bool review = fTakeoff->cmbTakeoff()->currentIndex() == kReviewKind;
    const bool active = table->active();
    const bool editing = active && !review &&
                         (table->state() == gv::DatasetState::Edit || table->state() == gv::DatasetState::Insert);
    ShowPanelEditing(editing);
    // The object buttons need a record to act on and stay off while digitizing is under way, when
    // that record is still being drawn.
    SetObjectButtons(active && !table->isEmpty() && !StartDigitizingDown() && !review);
}

// The grid and its navigator share one source, so both act on the same current record. Object
// names come from the caption without its spaces: "Soil Layers" gives pnlSoilLayers, grdSoilLayers
// and navSoilLayers.
QWidget* TfrmEarthBase::MakeGridPage(gv::DataSource& source, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pnl") + QString(caption).remove(QLatin1Char(' ')));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(2, 2, 2, 2);
    auto* grid = new gv::DBGrid;
    grid->setObjectName(QStringLiteral("grd") + QString(caption).remove(QLatin1Char(' ')));
    grid->setAccessibleName(caption);
    grid->setDataSource(&source);
    l->addWidget(grid, 1);
    auto* nav = new gv::DBNavigator;
    nav->setObjectName(QStringLiteral("nav") + QString(caption).remove(QLatin1Char(' ')));
    nav->setAccessibleName(caption + QStringLiteral(" Navigator"));
    nav->setDataSource(&source);
    l->addWidget(nav);
    // The strata grid of the borings is told apart by the address of its source. It alone gets the
    // material lookup, the swatch column and the Soil Types button.
    if (&source == &dmDirt->dsBoringLogs) {
        ConnectMaterialLookup(grid);
        grid->setFieldDelegate("Display", new TStrataSwatchDelegate(grid));
        auto* row = new QHBoxLayout;
        PanelButton(row, "btnSoilTypes", QStringLiteral("Soil Types..."), QStringLiteral("Soil Types"), [this] {
            // The id is used only after OK; a cancelled lookup leaves the stratum as it is.
            std::int32_t id = 0;
            if (RunSoilLookup(id))
                dmDirt->setSoilType(id);
        });
        row->addStretch(1);
        l->addLayout(row);
    }
    return page;
}

void TfrmEarthBase::ConnectMaterialLookup(gv::DBGrid* grid)
{
    // A soil type typed that the list lacks is added to the soil types.
    grid->dataModel()->onNotInList = [this](const std::string& text, gv::Field&) {
        // A negative result from AddMaterial means that nothing was added, and false then reports
        // the typed text as not accepted.
        return dmDirt->AddMaterial(text) >= 0;
    };
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid](const QModelIndex& index) {
        gv::guardedCall([&] {
            // The column is recognised by its field and not by its position, so another column
            // order does no harm. A double click in any other column does nothing here.
            const gv::Field* f = grid->dataModel()->field(index.column());
            if (!f || f->fieldName() != "Material")
                return;
            TdmDirt& d = *dmDirt;
            std::int32_t id = 0;
            // The lookup opens even when the boring has no strata; the emptiness test after it
            // keeps the choice from being written without a record.
            if (!RunSoilLookup(id) || d.tblBoringLogs.isEmpty())
                return;
            if (d.tblBoringLogs.state() == gv::DatasetState::Browse)
                d.tblBoringLogs.edit();
            // The click is on Material, but the id is what is stored. The record stays in edit,
            // and is posted later with the user's other changes.
            d.tblBoringLogs.fieldByName("Material_id").setAsInteger(id);
        });
    });
}

// id is written on OK alone, so a caller must look at the result first. The dialog lives on the
// stack, and its callback, which refers to the document, goes with it.
bool TfrmEarthBase::RunSoilLookup(std::int32_t& id)
{
    TdmDirt& d = *dmDirt;
    TSoilLookupDlg lookup(this);
    lookup.SetINIFile(IniFile());
    lookup.SetINISection(QStringLiteral("Soil Type Lookup"));
    lookup.setHelpContext(1900);
    lookup.setHelpFile(gv::helpIndexFile());
    lookup.SoilTypeDatasource = &d.dsMaterial;
    lookup.OnSetupMaterialDisplay = [&d](bool isLookup) { d.SetupMaterialDisplay(isLookup); };
    if (!lookup.Execute())
        return false;
    id = lookup.SoilType_ID;
    return true;
}

// Every panel button runs its command through guardedCall, so the commands need no guard of their
// own. The button is made without a parent and gets one from the widget whose layout it joins, at
// once or when that layout is itself added.
QToolButton* TfrmEarthBase::PanelButton(QBoxLayout* layout, const char* name, const QString& caption,
                                        const QString& hint, std::function<void()> command)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addWidget(b);
    connect(b, &QToolButton::clicked, this, [command = std::move(command)] { gv::guardedCall(command); });
    return b;
}

// The area kind uses this three times: on its two grid tabs and in its button rows. All of them
// have the same object name, so a search by that name finds more than one.
void TfrmEarthBase::CalcVolumesButton(QBoxLayout* layout)
{
    PanelButton(layout, "btnCalcVols", QStringLiteral("Calculate Volumes"),
                QStringLiteral("Calculate Areas and Volumes"), [this] { dmDirt->CalculateOffset(); });
}

void TfrmEarthBase::BoringDialog()
{
    // The dialog works on the current boring, so without one there is nothing to open.
    if (dmDirt->tblBorings.isEmpty())
        return;
    TBoringSetupDlg dlg(this);
    PrepareBoringEntry(dlg);
    RunBoringSetup(dlg);
}

// Shared by the button here and by the prompt after a digitized boring. The general preparation
// comes first, so that the settings for log entry made after it are the ones that hold.
void TfrmEarthBase::PrepareBoringEntry(TBoringSetupDlg& dlg)
{
    PrepareBoringSetup(dlg);
    // The current boring's ID and strata are typed on the Boring Log page.
    dlg.LogEntry = true;
    dlg.setHelpContext(1640);
}

void TfrmEarthBase::ConnectPageChange(QTabWidget* tabs, std::int32_t kind)
{
    // What was typed on the page left goes to its own record first; a
    // refused value keeps the user on that page.
    const auto& def = kindDefs()[std::size_t(kind)];
    // The page before is kept in shared storage because the handler is not mutable and has to
    // remember it from one call to the next. It starts at 0, the Properties tab.
    auto previous = std::make_shared<int>(0);
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, kind, previous, &def](int now) {
        gv::guardedCall([&] {
            // The signal comes after the change, so the page to flush is the remembered one and
            // not the current one. On the area kind, leaving tab 2 flushes grids[1], the layers.
            const int was = *previous;
            gv::DataSource* source =
                was == 0 ? KindDataSource(kind) : &(dmDirt.get()->*def.grids[std::size_t(was - 1)].source);
            if (source && source->dataSet() && !gv::flushPendingEdits(*source->dataSet())) {
                // Without the blocker, going back would raise the signal again and run this
                // handler a second time. The remembered page is left as it was, since the user is
                // still on it.
                QSignalBlocker block(tabs);
                tabs->setCurrentIndex(was);
                return;
            }
            *previous = now;
        });
    });
}

void TfrmEarthBase::ConnectRegionFill(QWidget* page)
{
    // Only an included region is filled, and only an area that is not
    // negative. The row is found once: the follow runs at every change of
    // the project's data.
    auto* fill = page->findChild<QWidget*>(QStringLiteral("edFillStyle"));
    // Of the pages passed in, only the area page has a Negative box; finding it is what tells an
    // area from a region further down.
    auto* negative = page->findChild<QCheckBox*>(QStringLiteral("edNegative"));
    QPointer<QFormLayout> form;
    // The page may hold several forms, and the one that contains the fill control is wanted:
    // hiding its row takes the label along with the control.
    for (QFormLayout* f : page->findChildren<QFormLayout*>())
        if (fill && f->indexOf(fill) >= 0)
            form = f;
    if (!form)
        return;
    const auto follow = [this, form, fill, area = negative != nullptr] {
        gv::guardedCall([&] {
            const gv::Dataset& t = area ? static_cast<gv::Dataset&>(dmDirt->tblPoly) : dmDirt->tblRegion;
            // Without a record the row stays visible. Otherwise a region with Include off hides
            // it, and so does an area with Negative on.
            const bool filled = !t.active() || t.isEmpty() ||
                                (area ? !t.fieldByName("Negative").asBoolean() : t.fieldByName("Include").asBoolean());
            if (form)
                form->setRowVisible(fill, filled);
        });
    };
    // The page is the context object, so these connections end with it and the captured fill
    // pointer is not used after that.
    connect(fNotifier, &TDocumentNotifier::selectionChanged, page, follow);
    connect(fNotifier, &TDocumentNotifier::dataChanged, page, follow);
    // The controls report a click directly as well, besides the notifier's word of changed data.
    if (auto* include = page->findChild<gv::DBRadioGroup*>(QStringLiteral("edInclude")))
        connect(include, &gv::DBRadioGroup::itemChosen, page, follow);
    if (negative)
        connect(negative, &QCheckBox::clicked, page, follow);
}

// The editors are enabled only while at least one object of the kind is selected. Lengths and
// Review have no selection table, so their pages are left as they are.
void TfrmEarthBase::EnablePanelEditors()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    TQMVMemTableDirt* table = selectionTable(*dmDirt, k);
    if (!table)
        return;
    const bool selected = !table->isEmpty() && table->Selected() > 0;
    // The pattern wants a capital after "ed", as in edColor, which leaves out the number field
    // edtNo and all labels and buttons.
    for (QWidget* w : fTakeoff->propertyPages()->widget(k)->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^ed[A-Z]"))))
        w->setEnabled(selected);
}

// The result is the number of the object stepped to, or -1 if there is no such kind, if a typed
// value was refused or if the step itself found nothing. The plan is redrawn only after a real
// step.
std::int32_t TfrmEarthBase::StepObject(TUpDownDirection direction)
{
    TdmDirt& d = *dmDirt;
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    using StepFn = std::int32_t (TdmDirt_Base::*)(TUpDownDirection);
    // These are in the order of kindDefs, with the region step three times for the three region
    // kinds.
    const std::array<StepFn, 10> steps{&TdmDirt_Base::StepRegion,  &TdmDirt_Base::StepRegion,
                                       &TdmDirt_Base::StepRegion,  &TdmDirt_Base::StepContour,
                                       &TdmDirt_Base::StepPoint,   &TdmDirt_Base::stepArea,
                                       &TdmDirt_Base::StepTrench,  &TdmDirt_Base::StepDesignLine,
                                       &TdmDirt_Base::StepBoring,  &TdmDirt_Base::StepLength};
    if (k < 0 || k >= int(steps.size()))
        return -1;
    // Unfinished input goes to the record it was typed for, not the next.
    if (!FlushPanel(k))
        return -1;
    const std::int32_t no = (d.*steps[std::size_t(k)])(direction);
    if (no != -1)
        InvalidatePlan();
    return no;
}

// True also when there is nothing to flush; false means that a typed value was refused and the
// caller should stop.
bool TfrmEarthBase::FlushPanel(std::int32_t kind)
{
    gv::DataSource* source = KindDataSource(kind);
    return !source || !source->dataSet() || gv::flushPendingEdits(*source->dataSet());
}

// True means that no edit is left open in the document. The typed text goes to the record first,
// then refusals are looked at, and SaveChanges comes last.
bool TfrmEarthBase::SavePanelChanges()
{
    // A trench's definition is checked before anything is written, so a faulty one leaves the
    // record in edit.
    if (fTakeoff->cmbTakeoff()->currentIndex() == 6 && !fTakeoff->trenchDefPanel()->CheckTrenchDef())
        return false;
    // An entry refused on the way to Save, or as Save was pressed, holds
    // every edit back: the user sees the kept value before anything posts.
    const bool written = FlushPanel(fTakeoff->cmbTakeoff()->currentIndex());
    // takeRefusals stands first so that it runs even when the flush has failed. The other way
    // round, a refusal would be left behind and hold up the next Save as well.
    if (gv::takeRefusals(*fTakeoff->propertyPages()) || !written)
        return false;
    dmDirt->SaveChanges();
    RedrawPlan();
    // An edit still open after SaveChanges counts as a failed save, and CommitTakeoffEdits passes
    // that on to stop Calculate.
    return !dmDirt->CheckEdit();
}

// Called before work that needs the panel's entries in the document. With nothing being edited it
// succeeds without saving; otherwise the result is that of SavePanelChanges.
bool TfrmEarthBase::CommitTakeoffEdits()
{
    const int kind = fTakeoff->cmbTakeoff()->currentIndex();
    if (!FlushPanel(kind) || gv::takeRefusals(*fTakeoff->propertyPages()))
        return false;
    return !dmDirt->CheckEdit() || SavePanelChanges();
}

void TfrmEarthBase::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A refusal the user has read before pressing Save holds nothing up.
    gv::watchRefusals(*fTakeoff->propertyPages());
}

void TfrmEarthBase::CancelPanelChanges()
{
    // The refusals are taken and dropped, so that they do not block the next Save for values that
    // are being discarded here.
    gv::takeRefusals(*fTakeoff->propertyPages());
    dmDirt->CancelChanges();
    // Text typed but not yet written goes too: the editors show the record again.
    gv::DataSource* source = KindDataSource(fTakeoff->cmbTakeoff()->currentIndex());
    // The Review kind has no source, and a closed table cannot be refreshed; both are passed over.
    if (gv::Dataset* t = source ? source->dataSet() : nullptr; t && t->active())
        t->refresh();
}

// text is a phrase that starts with a verb: "delete this line" gives "Press OK to delete this
// line, otherwise press Cancel."
QString TfrmEarthBase::PanelQuestion(const QString& text) const
{
    return QStringLiteral("Press OK to ") + text + QStringLiteral(", otherwise press Cancel.");
}

// Cancel is the default button, so pressing Enter by habit deletes nothing. With the confirmation
// option off, the object goes at once.
void TfrmEarthBase::DeletePanelObject()
{
    if (fMenus.mnuOptConfirmDeletions->isChecked()) {
        const QString text = PanelQuestion(QStringLiteral("delete this ") + CurrentObjectCaption());
        if (gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, fAppString.toStdString(), text.toStdString(),
                            gv::MsgButton::Ok | gv::MsgButton::Cancel, gv::MsgButton::Cancel) != gv::MsgButton::Ok)
            return;
    }
    dmDirt->DeleteObject();
    // The object that further points would have joined may be the one deleted, so the next point
    // is made to start a new one. The pen then returns to its defaults.
    fCommands->setNewObject(true);
    SetFirstPointHook(true);
    RedrawPlan();
    dmDirt->GoToSelection();
    SetDefaultPen();
}

// All Styles needs the same conditions as Delete and, on top of them, the first choice of the view
// group.
void TfrmEarthBase::UpdateChangeAllStyles()
{
    QStackedWidget* pages = fTakeoff->propertyPages();
    // The first button can speak for all of them; with no buttons made yet, the answer is
    // disabled.
    const auto& deletes = fPanelButtons.remove;
    // Every panel's Delete Object is set alike; the page's own visibility must not count.
    const bool deleteEnabled = !deletes.empty() && deletes.front()->isEnabledTo(pages);
    const bool allStyles = deleteEnabled && fTakeoff->rgView()->ItemIndex() == 0;
    for (QToolButton* b : fPanelButtons.allStyles)
        b->setEnabled(allStyles);
}

// Unlike a deletion, this asks every time, whatever the confirmation option says, because it
// reaches all objects of the kind and not just the current one.
void TfrmEarthBase::ChangeAllStyles()
{
    const bool trench = fTakeoff->cmbTakeoff()->currentIndex() == 6;
    // The plural is made by hand: a trench takes "es", the other kinds "s".
    const QString text = PanelQuestion(QStringLiteral("change all style properties for ") + GetObjectTypeCaption() +
                                       (trench ? QStringLiteral("es") : QStringLiteral("s")));
    if (gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, fAppString.toStdString(), text.toStdString(),
                        gv::MsgButton::Ok | gv::MsgButton::Cancel, gv::MsgButton::Cancel) != gv::MsgButton::Ok)
        return;
    dmDirt->ChangeObject();
    // As after a deletion, the next point starts a new object; the pen, however, is left as it is
    // here.
    fCommands->setNewObject(true);
    SetFirstPointHook(true);
    RedrawPlan();
    dmDirt->GoToSelection();
}
