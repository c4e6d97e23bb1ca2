/*
 * Builds the project document over its in-memory tables: it defines their fields, keeps references
 * to them, installs the handlers and then serves visits, selections, pending edits and queries.
 * The constructor's steps depend on each other, since bindings need the fields and handlers
 * capture the bound references. Afterwards, posts and deletes run through table handlers into
 * DoDataChange, which marks the project changed and notifies subscribers, while larger rebuilds
 * are requested by posted messages. Kind numbers 0 to 9 choose the table, data source and pending
 * tables, and section flags kept on a table steer its record filter. Initialize must run before
 * records can be entered.
 */
#include "document/dm_Dirt_Base.h"

#include "document/DocumentSurfaceSource.h"
#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVBoringLog.h"
#include "geometry/QMVPolyOffset.h"
#include "geometry/QMVStrataArray.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/ScopeGuard.h"

#include <stdexcept>

namespace {

using gv::FieldType;

// Reals of the trench table all show two decimals.
constexpr const char* TrenchFormat = "0.00";

using dmdirt::Editing;

} // namespace

TdmDirt_Base::TdmDirt_Base(gv::IDocumentHost& host, gv::IUserInterface& ui, gv::IBusyDialog& busyDialog,
                           gv::IMessageSink& messages)
    : fHost(host), fUI(ui), fBusyDialog(busyDialog), fMessages(messages)
{
    // The order is fixed. BindTables looks fields up by name, so they must exist, and BindHandlers
    // copies the bound field pointers into its lambdas. A pointer bound after that step would stay
    // null inside the handler that captured it.
    DefineFields();
    BindTables();
    BindHandlers();

    fBusyDialog.setCaption("Calculating");
    for (gv::FileDialogRequest* dlg : {&dlgOpen, &dlgSave}) {
        dlg->defaultExt = "ewd";
        dlg->filter = "Hollenbrak Earth Data|*.ewd|All Files|*.*";
    }
    // The area polygon, the overcut calculator and the five boundary sets share one conversion
    // from drawing points to project units. The callback reads the header's tablet factor at each
    // call, so a factor changed later takes effect without binding again.
    fAreaPoly.OnMakeRXYReal.bind(this, &TdmDirt_Base::MakeRXYReal);
    fPolyOffsetOwned = std::make_unique<TQMVPolyOffset>();
    // The unique pointer owns the calculator and fPolyOffset is a plain alias to it. Replacing the
    // owned object without renewing the alias would leave the alias dangling.
    fPolyOffset = fPolyOffsetOwned.get();
    fPolyOffset->OnMakeRXYReal.bind(this, &TdmDirt_Base::MakeRXYReal);
    fPolyOffset->UserInterface = &fUI;
    for (TQMVCustomBoundsArray* set : std::initializer_list<TQMVCustomBoundsArray*>{
             &baProject, &baTopsoilStrip, &baTopsoilSpread, &aaProposed, &aaExisting})
        set->OnMakeRXYReal.bind(this, &TdmDirt_Base::MakeRXYReal);
    BindModel();
    // The new document starts with these tables closed. Initialize opens them and links the point
    // tables to their objects.
    CloseTables();
}

TdmDirt_Base::~TdmDirt_Base()
{
    // Closing the tables changes their state; subscribers hear nothing from
    // a document that is going away.
    for (TNotifyEvent* e : {&OnOpenFile, &OnDataChange, &OnStateChange, &OnSelectionChange, &OnCalcGridSize,
                            &OnAfterBoringScroll})
        e->clear();
    OnStatusMessageEvent.clear();
    OnRegionDataChange.clear();
    OnAreaDataChange.clear();
    for (TQMVMemTableDirt* t : KindTables())
        t->OnObjectChange.clear();
    // An exception that leaves a destructor ends the program, so whatever closing throws stops
    // here.
    try {
        CloseTables();
    } catch (...) {
        // Closing runs no handler that can fail; nothing to report at teardown.
    }
}

// ---------------------------------------------------------------------------
// Fields

void TdmDirt_Base::DefineFields()
{
    {
        // The names given here are used again as text: in fieldByName calls, index field lists,
        // and the master and detail fields passed to SetupDetailTable. Renaming a field means
        // changing those strings too, and the compiler won't point them out.
        auto& t = tblContour;
        t.addIntegerField("Contour_No").setDisplayLabel("Contour No");
        t.addBooleanField("Proposed");
        t.addFloatField("Elevation").setDisplayFormat("0.00");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("LineStyle").setDisplayLabel("Line Style");
        t.addStringField("Note", 1024);
        t.addIntegerField("LastPoint");
        t.addIntegerField("Shape");
    }
    {
        auto& t = tblContourXY;
        // The object number is stored with each point. It is the first part of the point table's
        // index and the field that Initialize uses to link the points to the current contour. The
        // other point tables follow the same pattern.
        t.addIntegerField("Contour_No");
        t.addIntegerField("Contour_Point_No");
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
    }
    {
        auto& t = tblPoint;
        t.addIntegerField("Point_No").setDisplayLabel("Point No");
        t.addBooleanField("Proposed");
        t.addFloatField("Elevation").setDisplayFormat("0.00");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("PointStyle").setDisplayLabel("Point Style");
        t.addStringField("Note", 1024);
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
    }
    {
        auto& t = tblPoly;
        t.addIntegerField("Poly_No").setDisplayLabel("Area No");
        t.addBooleanField("Proposed");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addStringField("Note", 1024);
        t.addIntegerField("LineStyle").setDisplayLabel("Line Style");
        t.addIntegerField("FillStyle").setDisplayLabel("Fill Style");
        t.addIntegerField("Type");
        t.addStringField("Area_Name", 40);
        t.addFloatField("Area").setDisplayFormat("#.00").setTag(1);
        t.addFloatField("Perimeter").setDisplayFormat("#.00");
        t.addIntegerField("LastPoint");
        t.addIntegerField("LastLayer");
        t.addStringField("Group", 24);
        t.addBooleanField("Negative");
        t.addIntegerField("Shape");
        t.addFloatField("Offset").setDisplayLabel("Overcut").setDisplayFormat("#.00");
        t.addFloatField("OffsetArea").setDisplayLabel("Overcut~Area").setDisplayFormat("#.00").setTag(1);
        t.addFloatField("OffsetPerimeter").setDisplayLabel("Overcut~Perimeter").setDisplayFormat("#.00");
        t.addFloatField("Depth");
        t.addBooleanField("Completed").setVisible(false);
        // Neither of these two is entered. The onCalcFields handler set in BindHandlers derives
        // them from Area, Negative and Type, so code that changes an area writes those fields and
        // leaves these alone.
        t.addCalculatedField("Signed_Area", FieldType::Float);
        t.addCalculatedField("Area_Type", FieldType::String, 16);
    }
    {
        auto& t = tblPolyXY;
        t.addIntegerField("Poly_No").setVisible(false);
        t.addIntegerField("Poly_Point_No").setDisplayLabel("Corner");
        t.addFloatField("Elevation").setDisplayFormat("#.00");
        t.addFloatField("X").setDisplayFormat("######.####");
        t.addFloatField("Y").setDisplayFormat("######.####");
    }
    {
        auto& t = tblPolyOffsetXY;
        t.addIntegerField("Poly_Point_No").setDisplayLabel("Corner");
        t.addFloatField("Elevation").setDisplayFormat("#.00");
        t.addIntegerField("Poly_No").setVisible(false);
        t.addFloatField("X");
        t.addFloatField("Y");
    }
    {
        auto& t = tblPolyLayer;
        t.addIntegerField("Poly_No").setVisible(false);
        t.addIntegerField("Poly_Layer_No").setDisplayLabel("Layer");
        t.addFloatField("Depth").setDisplayFormat("#.00");
        t.addStringField("Material", 80);
        t.addFloatField("Volume").setDisplayFormat("#.00").setTag(2);
        t.addBooleanField("IncludeOffset").setDisplayLabel("Include~Overcut");
        t.addBooleanField("CutAll").setDisplayLabel("Cut All");
        t.addStringField("Note", 1024).setVisible(false);
        t.addBooleanField("Backfill").setVisible(false);
    }
    {
        auto& t = tblRegion;
        t.addIntegerField("Region_No");
        t.addIntegerField("Type");
        t.addBooleanField("Include");
        t.addStringField("Area_Name", 40);
        t.addFloatField("Depth").setDisplayLabel("Depth (ft)").setDisplayFormat("0.00");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("LineStyle").setDisplayLabel("Line Style");
        t.addIntegerField("FillStyle").setDisplayLabel("Fill Style");
        t.addStringField("Note", 1024);
        t.addFloatField("Area").setTag(1);
        t.addIntegerField("LastPoint");
        t.addIntegerField("Shape");
    }
    {
        auto& t = tblRegionXY;
        t.addIntegerField("Region_No").setVisible(false);
        t.addIntegerField("Region_Point_No").setDisplayLabel("Corner");
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
        // Region corners have no height of their own. The calculated field, set to 0 by its
        // handler, lets BindXY give this table an elevation reference like those of the area and
        // design line corners.
        t.addCalculatedField("Elevation", FieldType::Float);
    }
    {
        auto& t = tblTrench;
        t.addIntegerField("Trench_No").setDisplayLabel("Trench No");
        t.addIntegerField("Trench_Type").setDisplayLabel("Trench Type");
        t.addBooleanField("Proposed").setVisible(false);
        t.addStringField("Trench_Name", 40);
        t.addIntegerField("LineColor").setDisplayLabel("Color");
        t.addIntegerField("LineStyle").setDisplayLabel("Style");
        t.addIntegerField("LineWidth").setDisplayLabel("Width");
        t.addFloatField("Slope_Wall_Rise").setDisplayLabel("Slope Rise");
        t.addFloatField("Slope_Wall_Run").setDisplayLabel("Slope Run");
        t.addFloatField("Width");
        t.addFloatField("Max_Vert_Wall").setDisplayLabel("Max Vert");
        t.addFloatField("Pipe_Diameter").setDisplayLabel("Pipe Dia");
        t.addFloatField("Bottom_Bed").setDisplayLabel("Bot Bed");
        t.addFloatField("Side_Bed").setDisplayLabel("Side Bed");
        t.addFloatField("Top_Bed").setDisplayLabel("Top Bed");
        t.addBooleanField("Lined").setVisible(false);
        t.addFloatField("Lining_Depth").setDisplayLabel("Lining Depth").setVisible(false);
        t.addFloatField("Length");
        t.addFloatField("Cut").setTag(2);
        t.addFloatField("Fill").setTag(2);
        t.addFloatField("Bedding").setTag(2);
        t.addStringField("Note", 1024);
        t.addIntegerField("LastPoint");
        // Runs after the last addField call, so that it sees each real field of the table. A Float
        // field added below this loop would miss the two-decimal format. Integers, strings and
        // booleans keep their own display.
        for (int i = 0; i < t.fieldCount(); ++i)
            if (t.field(i).dataType() == FieldType::Float)
                t.field(i).setDisplayFormat(TrenchFormat);
    }
    {
        auto& t = tblTrenchXY;
        t.addIntegerField("Trench_Point_No").setDisplayLabel("Point");
        t.addFloatField("Inverse_Elevation").setDisplayLabel("Inv Elev").setDisplayFormat("#0.00");
        // The name contains a space before the underscore. BindTables asks for exactly this
        // spelling, so tidying it in one place alone would break the binding.
        t.addBooleanField("Calculate _Elevation").setDisplayLabel("Calc~Elev").setDisplayValues("Yes;No");
        t.addIntegerField("Trench_No").setVisible(false);
        t.addFloatField("Depth").setDisplayFormat("#0.00");
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
    }
    {
        auto& t = tblDes_Line;
        t.addIntegerField("Line_No").setDisplayLabel("Line No");
        t.addBooleanField("Proposed");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("LineStyle").setDisplayLabel("Line Style");
        t.addStringField("Note", 1024);
        t.addStringField("Line_Name", 40);
        t.addIntegerField("LastPoint");
    }
    {
        auto& t = tblDes_LineXY;
        t.addIntegerField("Line_Point_No").setDisplayLabel("Point");
        t.addFloatField("Elevation").setDisplayFormat("#.00");
        t.addIntegerField("Line_No").setVisible(false);
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
    }
    {
        auto& t = tblLength;
        // A length keeps its number in a field called Contour_No. The index, the drawing binding
        // and the link to tblLengthXY use the same name, so it can't be renamed here alone.
        t.addIntegerField("Contour_No").setDisplayLabel("Length No");
        t.addFloatField("Length").setDisplayFormat("#.00");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("LineStyle").setDisplayLabel("Line Style");
        t.addStringField("Note", 1024);
        t.addIntegerField("LastPoint");
        t.addBooleanField("Proposed");
    }
    {
        auto& t = tblLengthXY;
        t.addIntegerField("Contour_No").setDisplayLabel("Length No").setVisible(false);
        t.addIntegerField("Length_Point_No").setDisplayLabel("Point~No");
        t.addFloatField("X").setDisplayFormat("#.##");
        t.addFloatField("Y").setDisplayFormat("#.##");
        t.addFloatField("Length");
    }
    {
        auto& t = tblBorings;
        t.addStringField("Boring_id", 30).setDisplayLabel("Boring~ID");
        t.addFloatField("Elevation").setDisplayLabel("Surface~Elevation");
        t.addIntegerField("Color");
        t.addIntegerField("LineWidth").setDisplayLabel("Line Width");
        t.addIntegerField("PointStyle").setDisplayLabel("Point Style");
        t.addMemoField("Notes");
        t.addIntegerField("Point_No").setDisplayLabel("Point No").setVisible(false);
        t.addFloatField("X").setVisible(false);
        t.addFloatField("Y").setVisible(false);
        t.addBooleanField("Proposed").setVisible(false);
        t.addBooleanField("CheckAccept").setVisible(false);
    }
    {
        auto& t = tblMaterial;
        t.addStringField("Description", 50).setDisplayLabel("Soil Type");
        t.addFloatField("SwellFactor").setDisplayLabel("Swell~Factor").setDisplayFormat("0.0000");
        t.addBooleanField("Topsoil");
        t.addBooleanField("Usable").setDisplayLabel("Use for~Fill");
        t.addIntegerField("Color");
        t.addIntegerField("Fill").setTag(2);
        t.addIntegerField("LineWidth").setDisplayLabel("Line~Width");
        t.addBooleanField("Demolition").setVisible(false);
        t.addCalculatedField("Display", FieldType::String, 10).setDisplayLabel("Style").setVisible(false);
        t.addMemoField("Notes").setVisible(false);
        t.addIntegerField("Material_Id").setVisible(false);
        t.addFloatField("Cut").setTag(2).setVisible(false);
    }
    {
        auto& t = tblBoringLogs;
        // The first key is this table's own Material_id, the second is the key in tblMaterial, and
        // the last name is the field fetched. A stratum therefore stores a material number alone,
        // and its description, topsoil flag, colour, fill and line width come from the soil type
        // it refers to.
        t.addLookupField("Material", FieldType::String, 30, tblMaterial, "Material_id", "Material_Id",
                         "Description")
            .setDisplayLabel("Soil Type");
        t.addCalculatedField("Display", FieldType::String, 10).setDisplayLabel("Style");
        // A stratum's number and top follow from the strata above it; its
        // depth follows from its bottom until depths are entered.
        t.addFloatField("TopElevation").setDisplayLabel("Top~Elevation").setDisplayFormat("#0.0").setReadOnly(true);
        t.addFloatField("BottomElevation").setDisplayLabel("Bottom~Elevation").setDisplayFormat("#.#");
        t.addFloatField("Depth").setDisplayLabel("Depth below~Surface").setDisplayFormat("#0.0").setReadOnly(true);
        t.addLookupField("Topsoil", FieldType::Boolean, 0, tblMaterial, "Material_id", "Material_Id", "Topsoil");
        t.addIntegerField("Point_No").setDisplayLabel("Point~No.").setVisible(false);
        t.addIntegerField("Strata_No").setDisplayLabel("Strata~No").setVisible(false).setReadOnly(true);
        t.addIntegerField("Material_id").setVisible(false);
        t.addLookupField("Color", FieldType::Integer, 0, tblMaterial, "Material_id", "Material_Id", "Color")
            .setVisible(false);
        t.addLookupField("Fill", FieldType::Integer, 0, tblMaterial, "Material_id", "Material_Id", "Fill")
            .setVisible(false);
        t.addLookupField("LineWidth", FieldType::Integer, 0, tblMaterial, "Material_id", "Material_Id",
                         "LineWidth")
            .setVisible(false);
    }
    {
        auto& t = tblBoringLogs_Work;
        t.addIntegerField("Point_No").setDisplayLabel("Point~No.");
        t.addIntegerField("Strata_No").setDisplayLabel("Strata~No");
        // This table has no Material_id field. BindBoring takes Strata_id as its material
        // reference instead, so code that goes through MaterialIDField works on the work table and
        // the boring logs alike.
        t.addIntegerField("Strata_id").setDisplayLabel("Material");
        t.addIntegerField("No");
        t.addFloatField("TopElevation").setDisplayFormat("#0.0");
        t.addFloatField("BottomElevation").setDisplayFormat("#.#");
        t.addFloatField("Depth").setDisplayFormat("#0.0");
    }
    {
        auto& t = tblStrata;
        t.addIntegerField("Material_id").setDisplayLabel("Material~id");
        t.addLookupField("Description", FieldType::String, 50, tblMaterial, "Material_id", "Material_Id",
                         "Description")
            .setDisplayLabel("Soil Type");
        t.addCalculatedField("Depth", FieldType::Float).setDisplayFormat("#0.0");
        // Headed in words on the soil page, as the boring's own grid heads them.
        t.addFloatField("TopElevation").setDisplayLabel("Top~Elevation").setDisplayFormat("#0.0");
        t.addFloatField("BottomElevation").setDisplayLabel("Bottom~Elevation").setDisplayFormat("#0.0");
        t.addIntegerField("Point_No").setVisible(false);
        t.addIntegerField("Strata_No").setVisible(false);
    }
    {
        auto& t = tblAnalysis;
        t.addIntegerField("Strata_id");
        t.addIntegerField("No");
        t.addIntegerField("Use_Count").setDisplayLabel("Use~Count");
        t.addFloatField("Ave_Level_Top").setDisplayLabel("Ave. Top").setDisplayFormat("#0.00");
        t.addIntegerField("Min_Top").setDisplayLabel("Min. Top");
        t.addFloatField("Ave_Level_Bottom").setDisplayLabel("Ave. Bot").setDisplayFormat("#0.00");
        t.addBooleanField("Multiple_Use").setDisplayLabel("Multiple~Use");
        t.addIntegerField("DuplicateCount");
        t.addIntegerField("Material_Id").setDisplayLabel("Matl~Id");
    }
    {
        auto& t = tblGrid;
        t.addIntegerField("Row");
        t.addIntegerField("Col");
        t.addFloatField("X").setDisplayFormat("#0.0");
        t.addFloatField("Y").setDisplayFormat("#0.0");
        t.addCalculatedField("Location", FieldType::String, 8);
        t.addFloatField("Elev_Exist").setDisplayLabel("Existing~Elevation").setDisplayFormat("#0.0");
        t.addFloatField("Elev_Prop").setDisplayLabel("Proposed~Elevation").setDisplayFormat("#0.0");
        t.addCalculatedField("Stake", FieldType::String, 20).setDisplayLabel("Stake~NW");
        t.addCalculatedField("Array_Col", FieldType::Integer).setVisible(false);
        t.addCalculatedField("Array_Row", FieldType::Integer).setVisible(false);
    }
    {
        auto& t = tblSquare;
        t.addStringField("Location", 10);
        t.addCalculatedField("Vol_Cut", FieldType::Float).setDisplayLabel("Total~Cut");
        t.addCalculatedField("Vol_Fill", FieldType::Float).setDisplayLabel("Total~Fill");
        t.addFloatField("Topsoil_Strip").setDisplayLabel("Topsoil~Strip");
        t.addFloatField("Topsoil_Respread").setDisplayLabel("Topsoil~Respread");
        t.addFloatField("Vol_Cut_2").setDisplayLabel("Subsoil~Cut");
        t.addFloatField("Vol_Fill_2").setDisplayLabel("Subsoil~Fill");
        // Sets tag and format in one place for the six volume fields, two of which are calculated
        // and four stored. It looks them up by name, so it has to follow the lines that add them.
        for (const char* name : {"Vol_Cut", "Vol_Fill", "Topsoil_Strip", "Topsoil_Respread", "Vol_Cut_2", "Vol_Fill_2"})
            t.fieldByName(name).setTag(2).setDisplayFormat("#0.0");
        t.addFloatField("Height").setDisplayFormat("#0.0");
        t.addFloatField("Width").setDisplayFormat("#0.0");
        // Builds one calculated field for each corner: "NW" gives the field Stake_NW with the
        // label Stake~NW. The names are put together at run time, so a text search for Stake_NW
        // won't find this definition.
        for (const char* corner : {"NW", "NE", "SE", "SW"})
            t.addCalculatedField(std::string("Stake_") + corner, FieldType::String, 20)
                .setDisplayLabel(std::string("Stake~") + corner);
        t.addIntegerField("Row").setVisible(false);
        t.addIntegerField("Col").setVisible(false);
        t.addFloatField("Depth").setVisible(false).setDisplayFormat("#.00");
        for (const char* name :
             {"Exist_NE", "Exist_NW", "Exist_SE", "Exist_SW", "Prop_NW", "Prop_NE", "Prop_SW", "Prop_SE"})
            t.addCalculatedField(name, FieldType::Float).setVisible(false).setDisplayFormat("#.00");
        t.addCalculatedField("Array_Col", FieldType::Integer).setVisible(false);
        t.addCalculatedField("Array_Row", FieldType::Integer).setVisible(false);
    }
    {
        auto& t = tblViewGrid;
        for (const char* name : {"Row", "Col", "X", "Y"})
            t.addIntegerField(name);
        for (const char* name : {"Elev_Exist_0", "Elev_Exist_1", "Elev_Exist_2"})
            t.addFloatField(name);
        t.addCalculatedField("Elev_Exist_3", FieldType::Float);
        for (const char* name : {"Elev_Prop_0", "Elev_Prop_1", "Elev_Prop_2", "Elev_Prop_3"})
            t.addFloatField(name);
        for (const char* name : {"Visible_0", "Visible_1", "Visible_2", "Visible_3"})
            t.addBooleanField(name);
        t.addFloatField("Elev_Exist").setDisplayLabel("Existing Elev");
        t.addFloatField("Elev_Prop").setDisplayLabel("Proposed Elev");
        t.addBooleanField("Visible");
    }
}

// ---------------------------------------------------------------------------
// Bindings: indexes and the tables' field references

namespace {

void BindXY(TQMVwwMemTableXY& t, const char* pointNo, const char* elevation = nullptr)
{
    // fieldByName returns a reference, so X, Y and the point number must exist in the table. Only
    // the elevation is optional. Without a name its reference is null, as for contour, trench and
    // length points, and such a table must not go to code that uses ElevationField unchecked, as
    // the balance shift does.
    t.FldX = &t.fieldByName("X");
    t.FldY = &t.fieldByName("Y");
    t.PointNoField = &t.fieldByName(pointNo);
    t.ElevationField = elevation ? &t.fieldByName(elevation) : nullptr;
}

void BindDrawable(TQMVMemTableDirt& t, const char* index, const char* color = "Color")
{
    // Index, colour and line width are required in a drawable table. The three styles use
    // findField, which gives null when the field isn't there: points have no LineStyle and
    // contours no PointStyle. The tables' IntOf helper reads a null reference as 0, so painting
    // needs no separate case for them.
    t.IndexField = &t.fieldByName(index);
    t.ColorField = &t.fieldByName(color);
    t.LineWidthField = &t.fieldByName("LineWidth");
    t.LineStyleField = t.findField("LineStyle");
    t.FillStyleField = t.findField("FillStyle");
    t.PointStyleField = t.findField("PointStyle");
}

void Index(TQMVwwMemTable& t, const char* fields, const char* name)
{
    // The field list matters beyond sorting. TQMVMemTableDirtXY::Loaded later splits the point
    // table's list to find its point-number field, so the lists must be set before that call at
    // the end of BindTables.
    t.setIndexFieldNames(fields);
    t.setIndexName(name);
}

void BindBoring(TQMVwwMemTableBoring& t, const char* materialId)
{
    // Shared by the boring logs, the work table and the strata, which agree on these names except
    // for the material reference. That one name is therefore a parameter.
    t.DepthField = &t.fieldByName("Depth");
    t.MaterialIDField = &t.fieldByName(materialId);
    t.PointNoField = &t.fieldByName("Point_No");
    t.StrataNoField = &t.fieldByName("Strata_No");
}

} // namespace

void TdmDirt_Base::BindTables()
{
    Index(tblContour, "Contour_No", "tblContourPrimary");
    // The object number leads and the point number follows, so that one object's points lie
    // together and are read in outline order. Swapping the two parts would mix the points of
    // different contours and break the name that Loaded derives.
    Index(tblContourXY, "Contour_No;Contour_Point_No", "tblContourXYPrimary");
    Index(tblPoint, "Point_No", "tblPointPrimary");
    Index(tblPoly, "Poly_No", "tblPolyPrimary");
    Index(tblPolyXY, "Poly_No;Poly_Point_No", "tblPolyXYPrimary");
    Index(tblPolyOffsetXY, "Poly_No;Poly_Point_No", "tblPolyOffsetXYPrimary");
    Index(tblPolyLayer, "Poly_No;Poly_Layer_No", "tblPolyLayerPrimary");
    Index(tblRegion, "Region_No", "tblRegionPrimary");
    Index(tblRegionXY, "Region_No;Region_Point_No", "tblRegionXYPrimary");
    Index(tblTrench, "Trench_No", "tblTrenchPrimary");
    Index(tblTrenchXY, "Trench_No;Trench_Point_No", "tblTrenchXYPrimary");
    Index(tblDes_Line, "Line_No", "tblDes_LinePrimary");
    Index(tblDes_LineXY, "Line_No;Line_Point_No", "tblDes_LineXYPrimary");
    Index(tblLength, "Contour_No", "tblLengthPrimary");
    Index(tblLengthXY, "Contour_No;Length_Point_No", "tblLengthXYPrimary");
    // The borings have an index name of their own; sharing the point
    // table's name would make either table's index ambiguous by name.
    Index(tblBorings, "Point_No", IdxBoringsPrimary);
    Index(tblBoringLogs, "Point_No;Strata_No", "tblBoringLogsPrimary");
    Index(tblBoringLogs_Work, "Point_No;Strata_No", "tblBoringLogs_WorkIdx");
    Index(tblStrata, "Point_No;Strata_No", "tblStrataPrimary");
    // Soil types are sorted by description, although strata refer to them by Material_Id. Walking
    // this table gives alphabetical order and says nothing about the numbers.
    Index(tblMaterial, "Description", "tblMaterialDesc");
    Index(tblAnalysis, "Material_Id", "tblAnalysisMatl");
    Index(tblGrid, "Row;Col", "tblGridPrimary");
    tblSquare.setIndexName("tblSquarePrimary");
    Index(tblViewGrid, "Row;Col", "tblViewGridPrimary");

    BindXY(tblContourXY, "Contour_Point_No");
    BindXY(tblPolyXY, "Poly_Point_No", "Elevation");
    BindXY(tblPolyOffsetXY, "Poly_Point_No", "Elevation");
    BindXY(tblRegionXY, "Region_Point_No", "Elevation");
    BindXY(tblTrenchXY, "Trench_Point_No");
    tblTrenchXY.CalcElevationField = &tblTrenchXY.fieldByName("Calculate _Elevation");
    tblTrenchXY.DepthField = &tblTrenchXY.fieldByName("Depth");
    tblTrenchXY.InverseElevationField = &tblTrenchXY.fieldByName("Inverse_Elevation");
    BindXY(tblDes_LineXY, "Line_Point_No", "Elevation");
    BindXY(tblLengthXY, "Length_Point_No");

    tblPolyLayer.DepthField = &tblPolyLayer.fieldByName("Depth");
    tblPolyLayer.BackFillField = &tblPolyLayer.fieldByName("Backfill");
    tblPolyLayer.IncludeOffsetField = &tblPolyLayer.fieldByName("IncludeOffset");
    tblPolyLayer.LayerNoField = &tblPolyLayer.fieldByName("Poly_Layer_No");
    tblPolyLayer.MaterialField = &tblPolyLayer.fieldByName("Material");
    tblPolyLayer.VolumeField = &tblPolyLayer.fieldByName("Volume");
    BindBoring(tblBoringLogs, "Material_id");
    BindBoring(tblBoringLogs_Work, "Strata_id");
    BindBoring(tblStrata, "Material_id");

    tblMaterial.ColorField = &tblMaterial.fieldByName("Color");
    tblMaterial.CutField = &tblMaterial.fieldByName("Cut");
    tblMaterial.FillStyleField = &tblMaterial.fieldByName("Fill");
    tblMaterial.IndexField = &tblMaterial.fieldByName("Material_Id");
    tblMaterial.LineWidthField = &tblMaterial.fieldByName("LineWidth");
    tblMaterial.SwellFactorField = &tblMaterial.fieldByName("SwellFactor");
    tblMaterial.TopsoilField = &tblMaterial.fieldByName("Topsoil");
    tblMaterial.UsableField = &tblMaterial.fieldByName("Usable");

    BindDrawable(tblContour, "Contour_No");
    tblContour.ProposedField = &tblContour.fieldByName("Proposed");
    tblContour.ElevationField = &tblContour.fieldByName("Elevation");
    tblContour.setTableXY(&tblContourXY);

    BindDrawable(tblLength, "Contour_No");
    tblLength.ProposedField = &tblLength.fieldByName("Proposed");
    tblLength.ElevationField = &tblLength.fieldByName("Length");
    tblLength.setTableXY(&tblLengthXY);

    for (TQMVMemTablePoint* t : {&tblPoint, &tblBorings}) {
        BindDrawable(*t, "Point_No");
        t->FldX = &t->fieldByName("X");
        t->FldY = &t->fieldByName("Y");
        t->ElevationField = &t->fieldByName("Elevation");
        t->ProposedField = &t->fieldByName("Proposed");
    }

    BindDrawable(tblPoly, "Poly_No");
    tblPoly.ProposedField = &tblPoly.fieldByName("Proposed");
    tblPoly.TypeField = &tblPoly.fieldByName("Type");
    tblPoly.NameField = &tblPoly.fieldByName("Area_Name");
    tblPoly.DepthField = &tblPoly.fieldByName("Depth");
    tblPoly.AreaField = &tblPoly.fieldByName("Area");
    tblPoly.PerimeterField = &tblPoly.fieldByName("Perimeter");
    tblPoly.OffsetPerimeterField = &tblPoly.fieldByName("OffsetPerimeter");
    tblPoly.OffsetAreaField = &tblPoly.fieldByName("OffsetArea");
    tblPoly.NegativeField = &tblPoly.fieldByName("Negative");
    tblPoly.OffsetField = &tblPoly.fieldByName("Offset");
    tblPoly.setTableXY(&tblPolyXY);
    tblPoly.setTableOffsetXY(&tblPolyOffsetXY);
    tblPoly.setTableAreaLayer(&tblPolyLayer);

    BindDrawable(tblRegion, "Region_No");
    tblRegion.TypeField = &tblRegion.fieldByName("Type");
    tblRegion.IncExcField = &tblRegion.fieldByName("Include");
    tblRegion.NameField = &tblRegion.fieldByName("Area_Name");
    tblRegion.DepthField = &tblRegion.fieldByName("Depth");
    tblRegion.setTableXY(&tblRegionXY);

    // The trench table calls its colour field LineColor, so the default name "Color" has to be
    // overridden. With the default, the required lookup would ask for a field that the table
    // doesn't have.
    BindDrawable(tblTrench, "Trench_No", "LineColor");
    tblTrench.TrenchTypeField = &tblTrench.fieldByName("Trench_Type");
    tblTrench.ProposedField = &tblTrench.fieldByName("Proposed");
    tblTrench.NameField = &tblTrench.fieldByName("Trench_Name");
    // The typed setter is used because a trench also needs the calculate-elevation, depth and
    // inverse elevation references of its points. It sets TableXY as well, which the loop below
    // relies on.
    tblTrench.setTableTrenchXY(&tblTrenchXY);

    BindDrawable(tblDes_Line, "Line_No");
    tblDes_Line.ProposedField = &tblDes_Line.fieldByName("Proposed");
    tblDes_Line.NameField = &tblDes_Line.fieldByName("Line_Name");
    tblDes_Line.setTableXY(&tblDes_LineXY);

    // Comes last, because Loaded reads the index field names of the bound point table. It takes
    // the part after the first semicolon: "Trench_No;Trench_Point_No" gives Trench_Point_No as the
    // point-number field. Calling it before setTableXY would leave it without a table to read.
    for (TQMVMemTableDirtXY* t : std::initializer_list<TQMVMemTableDirtXY*>{
             &tblContour, &tblLength, &tblPoly, &tblRegion, &tblTrench, &tblDes_Line})
        t->Loaded();
}

// ---------------------------------------------------------------------------
// The tables' handlers

void TdmDirt_Base::BindHandlers()
{
    // Record filters: the section (existing or proposed) unless both are
    // shown. They are kept, so that a check can put them back.
    auto install = [this](gv::Dataset& t, TFilterHandler filter) {
        // The copy is stored before the handler is moved into the table, because a moved-from
        // handler may be empty. Whoever replaces a table's filter for a while can then restore the
        // normal one from this list.
        fNormalFilters.emplace_back(&t, filter);
        t.onFilterRecord = std::move(filter);
    };
    auto sectionFilter = [&install](TQMVMemTableDirt& t, gv::Field* proposed) {
        // With ShowBoth off and Proposed on, a record whose Proposed field is false is rejected
        // and one with true passes. ShowBoth lets both through. The flags live on the table and
        // are read for each record tested, so changing the section needs no new handler.
        install(t, [&t, proposed](bool& accept, gv::Dataset&) {
            accept = t.ShowBoth() || proposed->asBoolean() == t.Proposed();
        });
    };
    sectionFilter(tblContour, tblContour.ProposedField);
    sectionFilter(tblPoint, tblPoint.ProposedField);
    sectionFilter(tblPoly, tblPoly.ProposedField);
    sectionFilter(tblDes_Line, tblDes_Line.ProposedField);
    {
        gv::Field* type = tblRegion.TypeField;
        gv::Field* include = tblRegion.IncExcField;
        install(tblRegion, [this, type, include](bool& accept, gv::Dataset&) {
            // The region type must match even when both sections are shown. ShowBoth drops only
            // the included or excluded test, so regions of another type never appear in the same
            // visit.
            accept = type->asInteger() == tblRegion.RegionType() &&
                     (tblRegion.ShowBoth() || include->asBoolean() == tblRegion.Proposed());
        });
    }
    {
        gv::Field* point = tblBoringLogs.PointNoField;
        gv::Field* boring = tblBorings.IndexField;
        // Accepts the strata whose Point_No equals that of the record tblBorings stands on at that
        // moment. The result depends on another table's cursor, so moving the boring changes what
        // passes. The design line points below work the same way.
        install(tblBoringLogs, [point, boring](bool& accept, gv::Dataset&) {
            accept = point->asInteger() == boring->asInteger();
        });
        gv::Field* line = &tblDes_LineXY.fieldByName("Line_No");
        gv::Field* current = tblDes_Line.IndexField;
        install(tblDes_LineXY, [line, current](bool& accept, gv::Dataset&) {
            accept = line->asInteger() == current->asInteger();
        });
    }
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblContour, &tblPoly, &tblPoint, &tblRegion,
                                                              &tblTrench, &tblDes_Line})
        t->setFiltered(true);

    // A data source reports its state while its kind is the one taken off.
    auto stateChange = [this](gv::DataSource& ds, std::int32_t kind) {
        ds.onStateChange = [this, kind](gv::DataSource& source) {
            // Kinds 0, 1 and 2 are all regions and share dsRegion, which is registered as kind 0.
            // In mode 2 the region source therefore still reports, while in mode 3 it stays silent
            // and dsContour reports instead.
            const bool current = kind < 3 ? fTakeoffMode < 3 : fTakeoffMode == kind;
            if (current)
                OnStateChange.raise(&source);
        };
    };
    stateChange(dsRegion, 0);
    stateChange(dsContour, 3);
    stateChange(dsPoint, 4);
    stateChange(dsPoly, 5);
    stateChange(dsTrench, 6);
    stateChange(dsDes_Line, 7);
    stateChange(dsBorings, 8);
    stateChange(dsLength, 9);

    // Opening a table restarts its numbering.
    tblContour.afterOpen = [this](gv::Dataset&) {
        fMaxContour = 0;
        tblContour.setSelected(-1);
    };
    tblPoint.afterOpen = [this](gv::Dataset&) { fMaxPoint = 0; };
    tblPoly.afterOpen = [this](gv::Dataset&) {
        fMaxPoly = 0;
        fInhibitPolyChange = 0;
    };
    tblRegion.afterOpen = [this](gv::Dataset&) {
        fMaxRegion = 0;
        fRegionTypeChanged = false;
    };
    tblTrench.afterOpen = [this](gv::Dataset&) {
        fMaxTrench = 0;
        tblTrench.setSelected(-1);
    };
    tblDes_Line.afterOpen = [this](gv::Dataset&) { fMaxDesign = 0; };
    tblLength.afterOpen = [this](gv::Dataset&) { fMaxLength = 0; };
    tblBorings.afterOpen = [this](gv::Dataset&) { fMaxBoring = -1; };
    tblMaterial.afterOpen = [this](gv::Dataset&) { fLastMaterial = -1; };
    tblBoringLogs.afterOpen = [this](gv::Dataset&) { fLastSoilLayer = 0; };
    tblPolyOffsetXY.afterOpen = [this](gv::Dataset&) { fMaxOffsetPoint = 0; };

    // After posting and deleting.
    auto dataChanged = [this](gv::Dataset&) { DoDataChange(); };
    auto selectPosted = [this](TQMVMemTableDirt& t) {
        // A posted object becomes the selection, and a deleted one leaves none, since its number
        // no longer leads to a record. The selection is stored before DoDataChange so that
        // subscribers who react to the change already see the new value.
        t.afterPost = [this, &t](gv::Dataset&) {
            t.setSelected(t.IndexField->asInteger());
            DoDataChange();
        };
        t.afterDelete = [this, &t](gv::Dataset&) {
            t.setSelected(-1);
            DoDataChange();
        };
    };
    selectPosted(tblContour);
    selectPosted(tblPoint);
    selectPosted(tblTrench);
    selectPosted(tblDes_Line);
    selectPosted(tblLength);
    // Replaces the afterPost handler just set for these two tables and keeps their afterDelete.
    // They also have to record a selected point.
    for (TQMVMemTableDirtXY* t : {static_cast<TQMVMemTableDirtXY*>(&tblDes_Line),
                                  static_cast<TQMVMemTableDirtXY*>(&tblLength)}) {
        t->afterPost = [this, t](gv::Dataset&) {
            t->setSelected(t->IndexField->asInteger());
            TQMVwwMemTableXY* xy = t->TableXY();
            // With a closed or empty point table there is no record to take a number from, so the
            // selected point becomes -1. Otherwise it is the point on which the linked table
            // stands.
            t->setSelectedXY(xy->active() && !xy->isEmpty() ? xy->PointNoField->asInteger() : -1);
            DoDataChange();
        };
    }

    {
        gv::Field* completed = &tblPoly.fieldByName("Completed");
        tblPoly.afterPost = [this, completed](gv::Dataset&) {
            tblPoly.setSelected(tblPoly.IndexField->asInteger());
            if (!tblPolyXY.active() || tblPolyXY.isEmpty()) {
                tblPoly.setSelectedXY(-1);
            } else {
                tblPoly.setSelectedXY(tblPolyXY.PointNoField->asInteger());
                UpdateIncludeOffsetColumn();
            }
            // Read before DoDataChange runs the subscribers. Field references follow the current
            // record, so a subscriber that moves the cursor would otherwise make the later test
            // look at another area.
            const bool isCompleted = completed->asBoolean();
            // An area still being entered isn't completed and asks for no rebuild. A nonzero
            // fInhibitPolyChange holds back both this message and the overcut calculation below. A
            // running calculation holds back the message alone, so the overcut is still worked out
            // then.
            if (fInhibitPolyChange == 0 && isCompleted && !fCalculating)
                PostMessage(gv::WM_AREASCHANGED);
            DoDataChange();
            if (fInhibitPolyChange == 0 && isCompleted)
                CalculateOffset();
        };
        tblPoly.afterDelete = [this](gv::Dataset&) {
            tblPoly.setSelected(-1);
            DoDataChange();
            PostMessage(gv::WM_AREASCHANGED);
        };
        // The column depends on the current area's overcut and type, so it has to be decided again
        // whenever the cursor reaches another area.
        tblPoly.afterScroll = [this](gv::Dataset&) { UpdateIncludeOffsetColumn(); };
    }

    tblRegion.afterPost = [this](gv::Dataset&) {
        tblRegion.setSelected(tblRegion.IndexField->asInteger());
        // The message goes out only when one of the fields watched below was changed during an
        // edit. Posting a region again with nothing else altered still counts as a data change but
        // asks for no rebuild. The flag is cleared for the next post in either case.
        if (fRegionTypeChanged)
            PostMessage(gv::WM_REGIONSCHANGED);
        fRegionTypeChanged = false;
        DoDataChange();
    };
    tblRegion.afterDelete = [this](gv::Dataset&) {
        tblRegion.setSelected(-1);
        DoDataChange();
        PostMessage(gv::WM_REGIONSCHANGED);
    };
    tblRegion.afterScroll = [this](gv::Dataset&) {
        OnRegionDataChange.raise(tblRegion.IncExcField->asBoolean(), this);
    };
    // Changes of the fields the region sets are built from mark the regions as changed.
    for (const char* name : {"Type", "Include", "Area_Name", "Depth", "Color", "LineWidth", "LineStyle", "Note"})
        tblRegion.fieldByName(name).onChange = [this](gv::Field&) {
            // Only the Edit state counts. Filling the fields of a newly inserted region doesn't
            // raise the flag, so its first post sends no regions-changed message from here.
            if (tblRegion.state() == gv::DatasetState::Edit)
                fRegionTypeChanged = true;
        };

    tblRegionXY.afterPost = [this](gv::Dataset&) {
        DoDataChange();
        // The calculation extent follows the project boundary's points.
        if (tblRegion.active() && !tblRegion.isEmpty() && tblRegion.TypeField->asInteger() == rt_IncludeExclude) {
            const double x = tblRegionXY.FldX->asFloat();
            const double y = tblRegionXY.FldY->asFloat();
            THeaderInfo& h = fHeaderInfo;
            // Written as a negated comparison so that a minimum that is not a number is replaced
            // too. A plain "less than" would be false in that case and would keep it.
            if (!(x >= h.Calc_Min_X))
                h.Calc_Min_X = x;
            if (x > h.Calc_Max_X)
                h.Calc_Max_X = x;
            if (!(y >= h.Calc_Min_Y))
                h.Calc_Min_Y = y;
            if (y > h.Calc_Max_Y)
                h.Calc_Max_Y = y;
        }
    };
    tblTrenchXY.afterPost = [this](gv::Dataset&) {
        DoDataChange();
        // Outside a calculation the cursor goes to the trench's last point after each post. During
        // a calculation it must stay where it is, or a loop that walks and posts the points would
        // be thrown to the end after its first one.
        if (!fCalculating)
            tblTrenchXY.last();
    };

    // Shared by post and cancel of a stratum. While fUpdatingElevations is set, the change is
    // still recorded but no borings-changed message is sent.
    auto boringLogsChanged = [this](gv::Dataset&) {
        DoDataChange();
        if (!fUpdatingElevations)
            PostMessage(gv::WM_BORINGSCHANGED);
    };
    tblBoringLogs.afterPost = boringLogsChanged;
    tblBoringLogs.afterCancel = boringLogsChanged;
    tblBoringLogs.afterDelete = [this](gv::Dataset&) {
        // A deleted stratum is a change of the project even when no other
        // stratum is left to be rebuilt.
        DoDataChange();
        if (!fUpdatingElevations)
            PostMessage(gv::WM_BORINGSCHANGED);
    };
    tblBorings.afterPost = [this, boringLogsChanged](gv::Dataset& ds) {
        // Without strata, the next stratum starts at the ground, so the remembered elevation is
        // that of the boring itself. With strata, the surface elevation affects those already
        // there, and the message asks for their update.
        if (!tblBoringLogs.active() || tblBoringLogs.isEmpty())
            fLastElevation = tblBorings.ElevationField->asFloat();
        else
            boringLogsChanged(ds);
        DoDataChange();
    };
    tblBorings.afterDelete = dataChanged;
    tblBorings.afterScroll = [this](gv::Dataset&) {
        // A visit or hit test moves through the borings one after another. Without this exit, each
        // step would refresh the strata tables and notify the views.
        if (!tblBorings.active() || tblBorings.Scan_or_Test())
            return;
        SetLastStratum();
        for (gv::Dataset* t : {static_cast<gv::Dataset*>(&tblStrata), static_cast<gv::Dataset*>(&tblBoringLogs_Work)}) {
            if (!t->active())
                continue;
            // The two moves leave each table on its first record. The guard is made anew for each
            // table in the loop, so attached controls don't follow the trip to the end and back.
            gv::ControlsDisabled quiet(*t);
            t->last();
            t->first();
        }
        OnAfterBoringScroll.raise(this);
    };
    tblMaterial.afterPost = dataChanged;
    tblMaterial.afterDelete = dataChanged;

    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblContourXY, &tblPolyXY, &tblPolyOffsetXY,
                                                              &tblPolyLayer, &tblDes_LineXY, &tblLengthXY}) {
        t->afterPost = dataChanged;
        t->afterDelete = dataChanged;
    }
    // These two tables stay out of the loop above because they have afterPost handlers of their
    // own, which it would overwrite. They still need the plain handler for deletes.
    tblRegionXY.afterDelete = dataChanged;
    tblTrenchXY.afterDelete = dataChanged;

    // The tables' selection changes are the document's.
    for (TQMVMemTableDirt* t : KindTables()) {
        // Borings get their own handler below, which brings the last stratum up to date before the
        // event is raised. Subscribers then read values that belong to the newly selected boring.
        if (t == &tblBorings)
            continue;
        t->OnSelectionChange = [this](void*) { OnSelectionChange.raise(this); };
    }
    tblBorings.OnSelectionChange = [this](void*) {
        if (tblBorings.active() && !tblBorings.isEmpty() && tblBorings.Selected() != -1)
            SetLastStratum();
        OnSelectionChange.raise(this);
    };

    dsPoly.onDataChange = [this](gv::Field* field, gv::DataSource&) {
        // Passes on the sign of an area only when the Negative field itself is reported as
        // changed. Changes of other fields end here.
        if (field == tblPoly.NegativeField && OnAreaDataChange)
            OnAreaDataChange.raise(field->asBoolean(), this);
    };

    // Calculated fields.
    {
        gv::Field* area = tblPoly.AreaField;
        gv::Field* negative = tblPoly.NegativeField;
        gv::Field* type = tblPoly.TypeField;
        gv::Field* signedArea = &tblPoly.fieldByName("Signed_Area");
        gv::Field* areaType = &tblPoly.fieldByName("Area_Type");
        // An area of 120 gives 120, or -120 when Negative is set. A null area clears the signed
        // value instead of making it 0, so an area not yet measured can be told from an empty one.
        // The captures are copies of field pointers, which stay usable after this function
        // returns.
        tblPoly.onCalcFields = [=](gv::Dataset&) {
            if (area->isNull())
                signedArea->clear();
            else
                signedArea->setAsFloat(negative->asBoolean() ? -area->asFloat() : area->asFloat());
            areaType->setAsString(AreaTypeName(type->asInteger()));
        };
        gv::Field* elevation = &tblRegionXY.fieldByName("Elevation");
        tblRegionXY.onCalcFields = [elevation](gv::Dataset&) { elevation->setAsFloat(0.0); };
    }

    BindTableRules();

    InstallPostError(tblContour, "An error occurred saving a contour. Please check your takeoff.");
    InstallPostError(tblContourXY, "An error occurred saving a contour. Please check your takeoff.");
    InstallPostError(tblPoint, "An error occurred saving a point. Please check your takeoff.");
    InstallPostError(tblPoly, "An error occurred saving an area. Please check your takeoff.");
    InstallPostError(tblDes_Line, "An error occurred saving an area. Please check your takeoff.");
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblPolyXY, &tblDes_LineXY, &tblPolyOffsetXY})
        InstallPostError(*t, "An error occurred saving an area corner. Please check your takeoff.");
    InstallPostError(tblPolyLayer,
                     "An error occurred saving layer information for an area. Please check your takeoff.");
    InstallPostError(tblRegion, "An error occurred saving a region. Please check your takeoff.");
    InstallPostError(tblRegionXY, "An error occurred saving a region. Please check your takeoff.");
    InstallPostError(tblLength, "An error occurred saving a length. Please check your takeoff.");
    InstallPostError(tblLengthXY, "An error occurred saving a length point. Please check your takeoff.");
}

const char* TdmDirt_Base::AreaTypeName(std::int32_t type)
{
    // A number outside the four cases gives "Unknown" rather than an error, because the value
    // comes straight from a record. The results go into the 16-character Area_Type field, so a new
    // name has to fit that length.
    switch (type) {
    case at_Surface: return "Surface";
    case at_Other: return "Other";
    case at_ElevationAdj: return "Subgrade";
    case at_Basement: return "Basement";
    default: return "Unknown";
    }
}

void TdmDirt_Base::InstallPostError(gv::Dataset& table, const char* text)
{
    // The lambda keeps the text pointer, not a copy of the characters. Callers must pass text that
    // outlives the table, as the string literals above do; a pointer into a temporary string would
    // dangle by the time a post fails.
    table.onPostError = [this, text](const gv::DatasetError& e, gv::DataAction& action, gv::Dataset& t) {
        gv::showMessage(fUI, gv::MsgIcon::Error, "Data Error", std::string(text) + "\n\n" + e.what(),
                        gv::MsgButton::Ok);
        action = gv::DataAction::Abort;
        // Cancelling drops the rejected edit, so the values entered are lost. Left pending, the
        // record would try to post itself again at the next move and show the same message. The
        // state is tested because the table may already have left its edit mode.
        if (Editing(t))
            t.cancel();
    };
}

void TdmDirt_Base::UpdateIncludeOffsetColumn()
{
    if (!tblPoly.active() || tblPoly.isEmpty())
        return;
    const std::int32_t type = tblPoly.TypeField->asInteger();
    // Asking whether a layer includes the overcut makes sense only if there is one. A surface area
    // with an overcut of 2 shows the column; the same area with 0, or a subgrade area with 2,
    // hides it.
    tblPolyLayer.IncludeOffsetField->setVisible(tblPoly.OffsetField->asFloat() > 0.0 &&
                                                (type == at_Surface || type == at_Basement));
}

void TdmDirt_Base::SetLastStratum()
{
    if (!tblBorings.active() || tblBorings.isEmpty())
        return;
    // With no strata, numbering starts from 0 and the next top is the surface elevation of the
    // boring. Nothing has been moved yet, so the function can leave without restoring a position.
    if (!tblBoringLogs.active() || tblBoringLogs.isEmpty()) {
        fLastSoilLayer = 0;
        fLastElevation = tblBorings.ElevationField->asFloat();
        return;
    }
    // The last stratum is found by moving to the end, which relies on the Point_No;Strata_No order
    // and the link to the current boring. Controls are held still meanwhile, and the bookmark
    // brings the cursor back, so the user's place in the grid is kept.
    gv::ControlsDisabled quiet(tblBoringLogs);
    const gv::Bookmark here = tblBoringLogs.bookmark();
    tblBoringLogs.last();
    // Past the last stratum: its own number would give the next one the same key.
    fLastSoilLayer = tblBoringLogs.StrataNoField->asInteger() + 2;
    fLastElevation = tblBoringLogs.fieldByName("BottomElevation").asFloat();
    tblBoringLogs.gotoBookmark(here);
}

void TdmDirt_Base::DoDataChange()
{
    // A calculation writes its results into the same tables and so triggers the same handlers.
    // Those posts must not mark the project as changed or make the fresh results look outdated.
    if (fCalculating)
        return;
    fDataChanged = true;
    fDataChangedAfterCalc = true;
    // The changed flags above are set at once even while notification is deferred, so a question
    // about unsaved changes is answered correctly meanwhile. Only the event waits, and many
    // changes shrink to one: 500 posts under deferral raise it once when deferral ends.
    if (fDataChangeDeferred) {
        fDataChangePending = true;
        return;
    }
    OnDataChange.raise(this);
}

void TdmDirt_Base::DeferDataChange(bool Value)
{
    // A plain flag, not a counter. If two deferrals are nested, the inner call with false ends
    // both and sends the pending notice.
    fDataChangeDeferred = Value;
    if (Value || !fDataChangePending)
        return;
    // Cleared before the event, so that a subscriber who ends a deferral of its own doesn't raise
    // the same notice a second time.
    fDataChangePending = false;
    OnDataChange.raise(this);
}

void TdmDirt_Base::StatusMessage(const std::string& text)
{
    OnStatusMessageEvent.raise(text, this);
}

void TdmDirt_Base::MakeRXYReal(const TQMVRealPoint& thePoint, RXYCoord& RXY, void*)
{
    // Drawing units times the tablet factor give project units: with a factor of 0.5, an X of 200
    // becomes 100. MakeRXY does the same for whole-number coordinates.
    RXY.X = thePoint.X * fHeaderInfo.TabletFactor;
    RXY.Y = thePoint.Y * fHeaderInfo.TabletFactor;
}

void TdmDirt_Base::MakeRXY(std::int32_t X, std::int32_t Y, RXYCoord& RXY, void*)
{
    RXY.X = X * fHeaderInfo.TabletFactor;
    RXY.Y = Y * fHeaderInfo.TabletFactor;
}

// ---------------------------------------------------------------------------
// Life cycle

void TdmDirt_Base::CloseTables()
{
    // The two calculation result tables, tblGrid and tblSquare, are not in this list. ClearModel
    // closes them together with the totals they belong to.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
             &tblLengthXY, &tblLength, &tblDes_Line, &tblDes_LineXY, &tblTrenchXY, &tblTrench, &tblContourXY,
             &tblContour, &tblPoint, &tblPolyLayer, &tblPolyXY, &tblPolyOffsetXY, &tblPoly, &tblRegionXY,
             &tblRegion, &tblMaterial, &tblBorings, &tblBoringLogs, &tblBoringLogs_Work, &tblStrata,
             &tblAnalysis})
        t->close();
}

void TdmDirt_Base::SetupDetailTable(gv::Dataset& theTable, gv::DataSource* theDataSource,
                                    const std::string& sIndexName, const std::string& sIndexFields,
                                    const std::string& sMasterFields, const std::string& sDetailFields,
                                    bool bOpen)
{
    if (bOpen)
        theTable.open();
    // The index name belongs to TQMVwwMemTable, while the parameter is the more general dataset,
    // hence the cast. A table of another class still gets its index fields and its link.
    if (auto* table = dynamic_cast<TQMVwwMemTable*>(&theTable))
        table->setIndexName(sIndexName);
    theTable.setIndexFieldNames(sIndexFields);
    theTable.setMasterFields(sMasterFields);
    theTable.setDetailFields(sDetailFields);
    // With a source, the table shows just the records whose detail fields equal the master's
    // current ones: contour 7 current means points with Contour_No 7. A null source with empty
    // field lists removes the link, which is how the strata tables are freed again.
    theTable.setMasterSource(theDataSource);
}

void TdmDirt_Base::ClearModel()
{
    for (TQMVCustomBoundsArray* set : std::initializer_list<TQMVCustomBoundsArray*>{
             &baProject, &baTopsoilStrip, &baTopsoilSpread, &aaProposed, &aaExisting})
        set->ClearArray();
    // The amounts describe shifts of the previous project's elevations. If one stayed in the list,
    // an undo would move the new project's elevations by an amount that was never applied to them.
    fBalanceList.clear();
    fCalcArray->DeAllocate();
    fStrataArray->Clear();
    fBoringsCalculated = false;
    fCutsCalculated = false;
    fCalcPerGrid = 0.0;
    fTicPerSquare = 0.0;
    fGridTotalCut = fGridTotalFill = fGridTotalStrip = fGridTotalRespread = fGridTotalSubCut = fGridTotalSubFill = 0.0;
    // The results of the last project's calculation go with it.
    tblGrid.close();
    tblSquare.close();
}

void TdmDirt_Base::Initialize()
{
    // The views of the tables hear once that the tables are fresh, not at
    // every table closed, opened and linked.
    const gv::ControlsDisabledOf quiet(AllTables());
    // Closing, deselecting and clearing come before the first open. The afterOpen handlers restart
    // the object numbers as each table opens, so nothing counted for the last project carries
    // over.
    CloseTables();
    ResetSelections(-1);
    ClearModel();

    tblContour.open();
    // Each master is opened just before its detail table is linked, and the link goes through the
    // master's data source. Keep this pairing when a table is added.
    SetupDetailTable(tblContourXY, &dsContour, "tblContourXYPrimary", "Contour_No;Contour_Point_No",
                     "Contour_No", "Contour_No", true);
    tblPoint.open();
    tblPoly.open();
    SetupDetailTable(tblPolyXY, &dsPoly, "tblPolyXYPrimary", "Poly_No;Poly_Point_No", "Poly_No", "Poly_No", true);
    SetupDetailTable(tblPolyOffsetXY, &dsPoly, "tblPolyOffsetXYPrimary", "Poly_No;Poly_Point_No", "Poly_No",
                     "Poly_No", true);
    SetupDetailTable(tblPolyLayer, &dsPoly, "tblPolyLayerPrimary", "Poly_No;Poly_Layer_No", "Poly_No", "Poly_No",
                     true);
    tblRegion.open();
    SetupDetailTable(tblRegionXY, &dsRegion, "tblRegionXYPrimary", "Region_No;Region_Point_No", "Region_No",
                     "Region_No", true);
    tblTrench.open();
    SetupDetailTable(tblTrenchXY, &dsTrench, "tblTrenchXYPrimary", "Trench_No;Trench_Point_No", "Trench_No",
                     "Trench_No", true);
    tblDes_Line.open();
    SetupDetailTable(tblDes_LineXY, &dsDes_Line, "tblDes_LineXYPrimary", "Line_No;Line_Point_No", "Line_No",
                     "Line_No", true);
    tblBorings.open();
    SetupDetailTable(tblBoringLogs, &dsBorings, "tblBoringLogsPrimary", "Point_No;Strata_No", "Point_No",
                     "Point_No", true);
    // Set up without a master and without opening it. SetupMaterialDisplay links it to the current
    // boring when the soil types are shown as a lookup.
    SetupDetailTable(tblBoringLogs_Work, nullptr, "tblBoringLogs_WorkIdx", "Point_No;Strata_No", "", "", false);
    tblMaterial.open();
    SetupMaterialDisplay(false);
    tblLength.setProposed(true);
    tblLength.open();
    SetupDetailTable(tblLengthXY, &dsLength, "tblLengthXYPrimary", "Contour_No;Length_Point_No", "Contour_No",
                     "Contour_No", true);

    // The header must be filled before setBoringProperties below, which is given three of its
    // settings. In the other order the last project's choices would be applied.
    InitializeHeader(fHeaderInfo, fDefaultCopyLayer, fDefaultCopyTrench);
    Initialize3DInfo(fPlot3DInfo);
    // The strata take bottoms, as the fresh header says, whatever the last project took.
    setBoringProperties(fHeaderInfo.BoringEnterDepths, fHeaderInfo.BoringSurfaceElevationType,
                        fHeaderInfo.TopsoilStrip);
}

void TdmDirt_Base::setChanged(bool DataChanged, bool HeaderChanged)
{
    // The arguments only switch flags on; false leaves a flag as it is, so a caller can't clear a
    // change by accident. Changed data also marks the header as changed and the calculation as out
    // of date.
    if (DataChanged) {
        fDataChanged = true;
        fHeaderChanged = true;
        fDataChangedAfterCalc = true;
    }
    if (HeaderChanged)
        fHeaderChanged = true;
}

void TdmDirt_Base::ResetChanged()
{
    // fDataChangedAfterCalc is left alone. Saving a project doesn't make an outdated calculation
    // current, so that flag has to survive this call.
    fDataChanged = false;
    fHeaderChanged = false;
}

std::vector<gv::Dataset*> TdmDirt_Base::PendingTables(std::int32_t kind)
{
    // Points and layers come before their object, and SaveChanges posts in this order. It matters
    // for areas: posting tblPoly can start the overcut calculation, which would work from old
    // corners if a corner edit were still pending. An unknown kind gives an empty list, so save,
    // cancel and check then do nothing.
    switch (kind) {
    case 0:
    case 1:
    case 2: return {&tblRegionXY, &tblRegion};
    case 3: return {&tblContourXY, &tblContour};
    case 4: return {&tblPoint};
    case 5: return {&tblPolyLayer, &tblPolyXY, &tblPolyOffsetXY, &tblPoly};
    case 6: return {&tblTrenchXY, &tblTrench};
    case 7: return {&tblDes_LineXY, &tblDes_Line};
    case 8: return {&tblBoringLogs, &tblMaterial, &tblBorings};
    case 9: return {&tblLengthXY, &tblLength};
    default: return {};
    }
}

void TdmDirt_Base::SaveChanges()
{
    for (gv::Dataset* t : PendingTables(fTakeoffMode))
        if (Editing(*t))
            t->post();
}

void TdmDirt_Base::CancelChanges()
{
    // Everything pending for the kind goes, not only its object record: a
    // point or layer edit left behind would post itself at the next move.
    for (gv::Dataset* t : PendingTables(fTakeoffMode))
        t->cancel();
}

bool TdmDirt_Base::CheckEdit()
{
    // True exactly when SaveChanges would find something to post for the current kind. Edits
    // pending in another kind's tables aren't seen here.
    for (gv::Dataset* t : PendingTables(fTakeoffMode))
        if (Editing(*t))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Object kinds and selection

std::vector<TQMVMemTableDirt*> TdmDirt_Base::KindTables()
{
    // Holds each drawable table once, so a position in this list is not a kind number: contours
    // stand at position 1 but are kind 3. Use KindTable to go from a kind to its table.
    return {&tblRegion, &tblContour, &tblPoint, &tblPoly, &tblTrench, &tblDes_Line, &tblBorings, &tblLength};
}

std::vector<gv::Dataset*> TdmDirt_Base::AllTables()
{
    // Initialize uses this list to quiet the views, so it also names the calculation and grid
    // tables. A table left out would let its views react to each step of the rebuild.
    return {&tblMaterial, &tblContour,  &tblContourXY, &tblPoint,    &tblPoly,          &tblPolyXY,
            &tblPolyOffsetXY, &tblPolyLayer, &tblRegion, &tblRegionXY, &tblTrench,        &tblTrenchXY,
            &tblDes_Line, &tblDes_LineXY, &tblLength,  &tblLengthXY, &tblBorings,       &tblBoringLogs,
            &tblBoringLogs_Work, &tblStrata, &tblAnalysis, &tblGrid,   &tblSquare,        &tblViewGrid};
}

TQMVMemTableDirt* TdmDirt_Base::KindTable(std::int32_t kind)
{
    // The three region kinds share one table. An unknown number gives null, which callers have to
    // test. KindDataSource uses the same numbering and must be changed together with this switch.
    switch (kind) {
    case 0:
    case 1:
    case 2: return &tblRegion;
    case 3: return &tblContour;
    case 4: return &tblPoint;
    case 5: return &tblPoly;
    case 6: return &tblTrench;
    case 7: return &tblDes_Line;
    case 8: return &tblBorings;
    case 9: return &tblLength;
    default: return nullptr;
    }
}

gv::DataSource* TdmDirt_Base::KindDataSource(std::int32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2: return &dsRegion;
    case 3: return &dsContour;
    case 4: return &dsPoint;
    case 5: return &dsPoly;
    case 6: return &dsTrench;
    case 7: return &dsDes_Line;
    case 8: return &dsBorings;
    case 9: return &dsLength;
    default: return nullptr;
    }
}

void TdmDirt_Base::setTakeoffMode(std::int32_t Value)
{
    if (Value == fTakeoffMode)
        return;
    // Stored before the event is raised, so that a handler asking for the mode gets the new one.
    // Kinds 8 and 9, borings and lengths, change the mode without this notice. The range test also
    // ensures that the source passed on is never null.
    fTakeoffMode = Value;
    if (Value >= 0 && Value <= 7)
        OnStateChange.raise(KindDataSource(Value));
}

void TdmDirt_Base::GoToSelection()
{
    // Leaves quietly for an unknown kind, with no subscriber, with a closed table, or during a
    // visit. In the last case the cursor is on whichever object is being drawn, and views would
    // follow that instead of the selection.
    TQMVMemTableDirt* table = KindTable(fTakeoffMode);
    if (!table || !OnStateChange || !table->active() || table->Scanning())
        return;
    OnStateChange.raise(KindDataSource(fTakeoffMode));
}

void TdmDirt_Base::ResetSelections(std::int32_t TakeoffType)
{
    // The value -1 clears the selection of each drawable table. Another value clears one table,
    // and 0, 1 or 2 each clear the shared region selection.
    if (TakeoffType == -1) {
        for (TQMVMemTableDirt* t : KindTables())
            t->setSelected(-1);
        return;
    }
    if (TQMVMemTableDirt* t = KindTable(TakeoffType))
        t->setSelected(-1);
}

TAreaType TdmDirt_Base::SelectedAreaType() const
{
    if (!tblPoly.active() || tblPoly.isEmpty() || tblPoly.Selected() == -1)
        return at_None;
    // Looks up the selected number rather than reading the current record, which may be a
    // different area.
    const gv::Value type = tblPoly.lookup("Poly_No", {gv::Value(tblPoly.Selected())}, "Type");
    if (type.isNull())
        return at_None;
    const std::int32_t t = type.integer();
    // The stored number is checked against the enumeration's range before the cast. A record with
    // a number outside it counts as having no type, so callers can switch on the result without
    // meeting an undefined value.
    return t >= at_Surface && t <= at_None ? static_cast<TAreaType>(t) : at_None;
}

void TdmDirt_Base::setTakeoffProposed(bool Value)
{
    fTakeoffProposed = Value;
    tblPolyLayer.fieldByName("CutAll").setVisible(!Value);
}

// ---------------------------------------------------------------------------
// Visits

void TdmDirt_Base::SetVisitFilter(TQMVMemTableDirt& table, bool bProposed, bool bShowBoth)
{
    // When the table already shows the wanted section with its filter on, nothing is touched.
    // Repeated redraws then don't have to filter the table again.
    if (table.Proposed() == bProposed && table.ShowBoth() == bShowBoth && table.filtered())
        return;
    // The filter is off while the two flags change, so no record is judged by the new Proposed
    // with the old ShowBoth. Turning it on again applies both at once.
    table.setFiltered(false);
    table.setProposed(bProposed);
    table.setShowBoth(bShowBoth);
    table.setFiltered(true);
}

void TdmDirt_Base::ScanContour(bool bProposed, bool bShowBoth)
{
    SetVisitFilter(tblContour, bProposed, bShowBoth);
    tblContour.Scan();
}

void TdmDirt_Base::ScanPoint(bool bProposed, bool bShowBoth)
{
    SetVisitFilter(tblPoint, bProposed, bShowBoth);
    tblPoint.Scan();
}

void TdmDirt_Base::ScanArea(bool bProposed, bool bShowBoth)
{
    SetVisitFilter(tblPoly, bProposed, bShowBoth);
    tblPoly.Scan();
}

void TdmDirt_Base::ScanDesignLine(bool bProposed, bool bShowBoth)
{
    SetVisitFilter(tblDes_Line, bProposed, bShowBoth);
    tblDes_Line.Scan();
}

void TdmDirt_Base::ScanBoringLogs(bool, bool)
{
    // The arguments are ignored: borings are visited with the same flags whichever section is on
    // display.
    SetVisitFilter(tblBorings, false, false);
    tblBorings.Scan();
}

void TdmDirt_Base::ScanTrench()
{
    SetVisitFilter(tblTrench, true, false);
    tblTrench.Scan();
}

void TdmDirt_Base::ScanRegion(std::int32_t iType, bool bInclude, bool bShowBoth, bool BoundaryOnly)
{
    // Does for regions what SetVisitFilter does for other tables, with the region type as a third
    // condition that must change while the filter is off.
    if (tblRegion.RegionType() != iType || tblRegion.Proposed() != bInclude || tblRegion.ShowBoth() != bShowBoth ||
        !tblRegion.filtered()) {
        tblRegion.setFiltered(false);
        tblRegion.setRegionType(iType);
        tblRegion.setProposed(bInclude);
        tblRegion.setShowBoth(bShowBoth);
        tblRegion.setFiltered(true);
    }
    // Set on each call, outside the test above, because it decides how regions are painted and not
    // which ones pass. Inside the test, a switch between outline and fill would be missed when the
    // same regions are shown again.
    tblRegion.setClearFill(BoundaryOnly);
    tblRegion.Scan();
}

void TdmDirt_Base::ShowArea()
{
    if (!tblPoly.active() || tblPoly.Selected() == -1)
        return;
    // Paints the selected area as unselected, so it gets its own colour rather than the highlight.
    // The search moves the table's cursor to that area, and if the number isn't found nothing is
    // painted.
    if (tblPoly.GoToObject(tblPoly.Selected()))
        tblPoly.PaintObject(false);
}

void TdmDirt_Base::AreaFilter(bool bProposed, bool bShowBoth, bool bFilter)
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active())
        return;
    // Unlike SetVisitFilter, this can also leave the filter switched off. The normal handler is
    // put back while filtering is off, together with the new flags, and the table ends on its
    // first visible record.
    if (a.Proposed() != bProposed || a.ShowBoth() != bShowBoth || a.filtered() != bFilter ||
        !a.onFilterRecord.assigned()) {
        a.setFiltered(false);
        a.onFilterRecord = NormalFilter(a);
        a.setProposed(bProposed);
        a.setShowBoth(bShowBoth);
        a.setFiltered(bFilter);
    }
    a.last();
    a.first();
}

bool TdmDirt_Base::HoldsRecords(gv::Dataset& table)
{
    if (!table.active())
        return false;
    if (!table.filtered())
        return !table.isEmpty();
    // Whatever section the table shows: look past the filter and come back.
    const gv::Bookmark here = table.bookmark();
    table.setFiltered(false);
    const bool any = !table.isEmpty();
    table.setFiltered(true);
    // An empty filtered view may give no valid bookmark, and then there is no place to return to.
    if (here.valid())
        table.gotoBookmark(here);
    return any;
}

bool TdmDirt_Base::HaveAreas()
{
    return HoldsRecords(tblPoly);
}

bool TdmDirt_Base::HaveBorings()
{
    // The header switch comes first. With boring logs turned off the answer is no even if borings
    // are stored, and the table's filter isn't disturbed. HaveSoils and HaveStrata follow the same
    // rule.
    return fHeaderInfo.BoringLogs && HoldsRecords(tblBorings);
}

bool TdmDirt_Base::HaveSoils()
{
    return fHeaderInfo.BoringLogs && HoldsRecords(tblMaterial);
}

bool TdmDirt_Base::HaveStrata()
{
    return fHeaderInfo.BoringLogs && HoldsRecords(tblStrata);
}

// ---------------------------------------------------------------------------
// User-defined fields

namespace {

std::size_t FieldSlot(std::int32_t iField)
{
    // Callers count the fields from 1 and the arrays from 0: field 1 uses slot 0 and field 8 slot
    // 7, while 0 or 9 throws.
    if (iField < 1 || iField > 8)
        throw std::out_of_range("User-defined field " + std::to_string(iField) + " is not between 1 and 8");
    return static_cast<std::size_t>(iField - 1);
}

} // namespace

void TdmDirt_Base::getFieldInfo(std::string& sCaption, std::string& sText, bool& bVisible, std::int32_t iField) const
{
    const std::size_t i = FieldSlot(iField);
    sCaption = fFieldCaption[i];
    sText = fFieldText[i];
    bVisible = fFieldVisible[i];
}

void TdmDirt_Base::setFieldInfo(const std::string& sCaption, const std::string& sText, bool bVisible,
                                std::int32_t iField)
{
    // The number is checked before anything is stored, so a wrong one leaves the caption, text and
    // visibility of the existing fields as they were.
    const std::size_t i = FieldSlot(iField);
    fFieldCaption[i] = sCaption;
    fFieldText[i] = sText;
    fFieldVisible[i] = bVisible;
}

// ---------------------------------------------------------------------------
// Soil-type views

void TdmDirt_Base::SetupMaterialDisplay(bool IsLookup)
{
    // Sets the soil table up either as a list to choose from or as a grid to edit. As a lookup it
    // shows the style sample and locks the two flags. For editing it shows the swell factor,
    // colour, fill, line width and notes instead.
    auto& t = tblMaterial;
    t.fieldByName("Material_Id").setVisible(false);
    t.fieldByName("Description").setVisible(true);
    gv::Field& display = t.fieldByName("Display");
    display.setVisible(IsLookup);
    t.fieldByName("SwellFactor").setVisible(!IsLookup);
    t.fieldByName("Demolition").setVisible(false);
    for (const char* name : {"Topsoil", "Usable"})
        t.fieldByName(name).setVisible(true).setReadOnly(IsLookup);
    for (const char* name : {"Color", "Fill", "LineWidth", "Notes"})
        t.fieldByName(name).setVisible(!IsLookup);
    t.fieldByName("Cut").setVisible(false);
    if (IsLookup) {
        // Places the style sample right behind the description. In the other mode it goes to the
        // last position: with the twelve fields defined above, that is index 11.
        display.setIndex(t.fieldByName("Description").index() + 1);
        // In lookup mode the strata and work tables are tied to the current boring. In the other
        // mode they are released and show the records of all borings. The final false means that
        // linking doesn't open a table, so each stays open or closed as it was.
        SetupDetailTable(tblStrata, &dsBorings, "tblStrataPrimary", "Point_No;Strata_No", "Point_No", "Point_No",
                         false);
        SetupDetailTable(tblBoringLogs_Work, &dsBorings, "tblBoringLogs_WorkIdx", "Point_No;Strata_No", "Point_No",
                         "Point_No", false);
    } else {
        display.setIndex(t.fieldCount() - 1);
        SetupDetailTable(tblStrata, nullptr, "tblStrataPrimary", "Point_No;Strata_No", "", "", false);
        SetupDetailTable(tblBoringLogs_Work, nullptr, "tblBoringLogs_WorkIdx", "Point_No;Strata_No", "", "", false);
    }
}

// ---------------------------------------------------------------------------
// Properties

std::string TdmDirt_Base::Boring_ID() const
{
    if (!tblBorings.active() || tblBorings.isEmpty())
        return {};
    return tblBorings.fieldByName("Boring_id").asString();
}

bool TdmDirt_Base::BoringsCalculated()
{
    // Needs both calculation flags, while StrataCalculated below accepts either. With just the
    // borings done, this is false and the other can be true. Both also require strata records,
    // since a flag alone doesn't show that the calculation produced any.
    return HaveBorings() && fBoringsCalculated && fCutsCalculated && HoldsRecords(tblStrata);
}

bool TdmDirt_Base::StrataCalculated()
{
    return HaveBorings() && (fBoringsCalculated || fCutsCalculated) && HoldsRecords(tblStrata);
}

bool TdmDirt_Base::CheckInvalidSoilTypes() const
{
    // A filter assigned to tblBorings marks a check in progress, and fCheckBelow tells which of
    // the two it is. This function and the next are therefore never true together, and both are
    // false without such a filter.
    return tblBorings.onFilterRecord.assigned() && fCheckBelow;
}

bool TdmDirt_Base::CheckInvalidStrata() const
{
    return tblBorings.onFilterRecord.assigned() && !fCheckBelow;
}

void TdmDirt_Base::SetFileName(const std::string& Value)
{
    fFileName = Value;
    // The save dialog then proposes the file the project already has.
    dlgSave.fileName = Value;
}

void TdmDirt_Base::SetCalculating(bool Value)
{
    // The topsoil sets take their factor from the project set, so that the three measure on the
    // same scale. TdmDirt::SetCalculating therefore has to set the project's factor before it
    // calls this version; afterwards would be too late for the copies.
    baTopsoilStrip.setAdjFactor(baProject.AdjFactor());
    baTopsoilSpread.setAdjFactor(baProject.AdjFactor());
    // While this is set, DoDataChange ignores posts, so the values a calculation writes don't
    // count as changes of the project.
    fCalculating = Value;
}
