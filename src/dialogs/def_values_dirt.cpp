/*
 * Keeps a table of drawing styles, one per record, and moves it between memory and the settings
 * through two savers. The kind, include and proposed fields together select the record that the
 * style properties and the set...Defaults methods change, in memory only. Restore runs both
 * savers, whose events fill the records and the soil texts. Execute shows the check box form,
 * copies its ticks into a write mask and saves; WriteRecords writes just the masked records, so
 * saving the styles with an empty mask writes none.
 */
#include "dialogs/def_values_dirt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// Ties a record to the text its settings keys begin with. Because each entry carries its record,
// the table need not follow the enum's order, and it does not: "Point Elev Existing" comes before
// "Contour Proposed". Changing a name cuts the record off from values already stored under the old
// one.
struct RecordKey {
    TQMVDefaultRecord record;
    const char* name;
};

// The records' key names, in reading order.
constexpr RecordKey kKeys[] = {
    {drBoundaryInclude, "Boundary Include"},
    {drBoundaryExclude, "Boundary Exclude"},
    {drTopsoilStripInclude, "Topsoil Strip Include"},
    {drTopsoilStripExclude, "Topsoil Strip Exclude"},
    {drTopsoilSpreadInclude, "Topsoil Respread Include"},
    {drTopsoilSpreadExclude, "Topsoil Respread Exclude"},
    {drContourExisting, "Contour Existing"},
    {drPointElevExisting, "Point Elev Existing"},
    {drAreaElevExisting, "Area Elev Existing"},
    {drDesignLineExisting, "Design Line Existing"},
    {drContourProposed, "Contour Proposed"},
    {drPointElevProposed, "Point Elev Proposed"},
    {drAreaElevProposed, "Area Elev Proposed"},
    {drDesignLineProposed, "Design Line Proposed"},
    {drTrenchProposed, "Trench (Proposed)"},
    {drBoringLogExisting, "Boring Log Existing"},
    {drLengthProposed, "Lengths"},
};
// A new record without a key name stops the build. Only the count is checked, so a record entered
// twice in place of another would pass.
static_assert(std::size(kKeys) == drRecordCount);

// These endings follow a record's key name, giving keys such as "Contour Existing: Line Width".
// Reading and writing share them, which keeps both sides on the same keys.
const QString kColor = QStringLiteral(": Object Color");
const QString kWidth = QStringLiteral(": Line Width");
const QString kLineStyle = QStringLiteral(": Line Style");
const QString kPointStyle = QStringLiteral(": Point Style");
const QString kFill = QStringLiteral(": FillStyle");

// A byte-sized value from the file; anything else keeps the default.
std::uint8_t readByte(const TQMVSaver* s, const QString& key, std::uint8_t def)
{
    // The range is tested on the int, before narrowing: a cast alone would turn 256 into 0 instead
    // of giving the default.
    const int v = s->restoreInteger(key, def);
    return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : def;
}

// One row of the form: a caption and one or two check boxes. The second record is a plain int so
// that it can also hold -1.
struct DialogRow {
    const char* caption;
    TQMVDefaultRecord first;
    const char* firstCaption;
    int second; // a record, or -1 for a row with one box
    const char* secondCaption;
};

// Each record must appear here exactly once, because this table alone creates the check boxes and
// Ticked reads a box for every record. The design line and boring log rows must keep their
// existing record first, since the constructor finds their labels by it.
constexpr DialogRow kRows[] = {
    {"Project Boundary", drBoundaryInclude, "Include", drBoundaryExclude, "Exclude"},
    {"Topsoil Strip", drTopsoilStripInclude, "Include", drTopsoilStripExclude, "Exclude"},
    {"Topsoil Respread", drTopsoilSpreadInclude, "Include", drTopsoilSpreadExclude, "Exclude"},
    {"Contour Line", drContourExisting, "Existing", drContourProposed, "Proposed"},
    {"Point Elevation", drPointElevExisting, "Existing", drPointElevProposed, "Proposed"},
    {"Area Elevation", drAreaElevExisting, "Existing", drAreaElevProposed, "Proposed"},
    {"Trench", drTrenchProposed, "", -1, ""},
    {"Design Line", drDesignLineExisting, "Existing", drDesignLineProposed, "Proposed"},
    {"Boring Log", drBoringLogExisting, "", -1, ""},
    {"Length", drLengthProposed, "", -1, ""},
};

// Indexed by record, so the names must follow the enum's order, including design line proposed
// before design line existing. A swapped pair would name the wrong boxes without any build error.
constexpr const char* kBoxNames[drRecordCount] = {
    "cbBoundaryInclude",     "cbBoundaryExclude",      "cbTopsoilStripInclude",
    "cbTopsoilStripExclude", "cbTopsoilSpreadInclude", "cbTopsoilSpreadExclude",
    "cbContourExisting",     "cbContourProposed",      "cbPointElevExisting",
    "cbPointElevProposed",   "cbAreaElevExisting",     "cbAreaElevProposed",
    "cbTrenchProposed",      "cbDesignLineProposed",   "cbDesignLineExisting",
    "cbBoringLogExisting",   "cbLengthProposed",
};

} // namespace

// ---------------------------------------------------------------------------
// TdlgSaveDefaults

TdlgSaveDefaults::TdlgSaveDefaults(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlgSaveDefaults"));
    setWindowTitle(QStringLiteral("Save Default Object Properties"));
    resize(380, 330);
    // The position saver is given the same default size as the form; change the two together.
    PosSaver->DefaultWidth = 380;
    PosSaver->DefaultHeight = 330;

    auto* rows = new QWidget(this);
    rows->setGeometry(8, 8, 280, 314);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    for (const DialogRow& row : kRows) {
        auto* label = new QLabel(QString::fromLatin1(row.caption), rows);
        grid->addWidget(label, r, 0);
        // Captures the row and the counter r by reference, so it has to be called before r moves
        // on at the end of the pass.
        auto addBox = [&](int record, const char* caption, int column) {
            auto* box = new QCheckBox(QString::fromLatin1(caption), rows);
            box->setObjectName(QString::fromLatin1(kBoxNames[record]));
            // Read with its row's caption: "Contour Line Existing", or "Trench" alone.
            box->setAccessibleName(
                (QString::fromLatin1(row.caption) + QLatin1Char(' ') + QString::fromLatin1(caption)).trimmed());
            grid->addWidget(box, r, column);
            // Filed by record and not by place on the form, so that Box and Ticked can index with
            // the enum.
            fBoxes[static_cast<std::size_t>(record)] = box;
        };
        addBox(row.first, row.firstCaption, 1);
        if (row.second >= 0)
            addBox(row.second, row.secondCaption, 2);
        // The labels are remembered because SetUseDesignLines and SetUseBoringLogs hide them along
        // with the boxes. Neither pointer has an initial value, so both rows must exist in the
        // table.
        if (row.first == drDesignLineExisting)
            lblDesignLine = label;
        if (row.first == drBoringLogExisting)
            lblBoringLog = label;
        ++r;
    }

    btnOK->setGeometry(298, 8, 72, 33);
    btnCancel->setGeometry(298, 47, 72, 33);
    btnOK->setDefault(true);
    btnAll = new QPushButton(QStringLiteral("All"), this);
    btnAll->setObjectName(QStringLiteral("btnAll"));
    btnAll->setGeometry(298, 100, 72, 33);
    btnNone = new QPushButton(QStringLiteral("None"), this);
    btnNone->setObjectName(QStringLiteral("btnNone"));
    btnNone->setGeometry(298, 139, 72, 33);
    // Captures only this, so the copies held by the two connections stay valid after the
    // constructor returns. The loop covers hidden boxes as well: All also ticks design lines and
    // boring logs while their rows are hidden.
    auto tickAll = [this](bool on) {
        for (QCheckBox* b : fBoxes)
            b->setChecked(on);
    };
    connect(btnAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
}

// The result is indexed by record, the same layout as the write mask it is copied into. Visibility
// plays no part: a ticked box in a hidden row still counts.
std::array<bool, drRecordCount> TdlgSaveDefaults::Ticked() const
{
    std::array<bool, drRecordCount> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = fBoxes[i]->isChecked();
    return t;
}

void TdlgSaveDefaults::SetUseDesignLines(bool v)
{
    lblDesignLine->setVisible(v);
    Box(drDesignLineExisting)->setVisible(v);
    Box(drDesignLineProposed)->setVisible(v);
}

void TdlgSaveDefaults::SetUseBoringLogs(bool v)
{
    lblBoringLog->setVisible(v);
    Box(drBoringLogExisting)->setVisible(v);
}

// ---------------------------------------------------------------------------
// TQMVDefaultValues_Dirt

TQMVDefaultValues_Dirt::TQMVDefaultValues_Dirt(QObject* owner) : TQMVBaseDlg(owner)
{
    // Two savers let the soil factors be saved and restored without touching the styles. They
    // share one section, so the keys of the two groups must stay distinct.
    fSaver = new TQMVSaver(this);
    fSaverSoil = new TQMVSaver(this);
    for (TQMVSaver* s : {fSaver, fSaverSoil}) {
        s->setUseRegistry(false);
        s->setIniSection(QStringLiteral("Defaults"));
    }
    // The savers know nothing of records or factors; these handlers do the reading and writing
    // when a saver restores or saves.
    fSaver->Restoring.bind(this, &TQMVDefaultValues_Dirt::ReadRecords);
    fSaver->Saving.bind(this, &TQMVDefaultValues_Dirt::WriteRecords);
    fSaverSoil->Restoring.bind(this, &TQMVDefaultValues_Dirt::ReadSoil);
    fSaverSoil->Saving.bind(this, &TQMVDefaultValues_Dirt::WriteSoil);
}

// Kinds 1 and 2 and the default look at the include flag, kinds 3, 4, 5 and 7 at the proposed
// flag, and 6, 8 and 9 at neither. Kind 3 with proposed set gives drContourProposed, whatever the
// include flag says. No kind is rejected: an unknown one selects a boundary record, and a store
// then overwrites it. The case numbers must agree with the ok_ constants that the setters put into
// fTakeoff.
TQMVDefaultRecord TQMVDefaultValues_Dirt::SelectedRecord() const
{
    switch (fTakeoff) {
    case 1:
        return fInclude ? drTopsoilStripInclude : drTopsoilStripExclude;
    case 2:
        return fInclude ? drTopsoilSpreadInclude : drTopsoilSpreadExclude;
    case 3:
        return fProposed ? drContourProposed : drContourExisting;
    case 4:
        return fProposed ? drPointElevProposed : drPointElevExisting;
    case 5:
        return fProposed ? drAreaElevProposed : drAreaElevExisting;
    case 6:
        return drTrenchProposed;
    case 7:
        return fProposed ? drDesignLineProposed : drDesignLineExisting;
    case 8:
        return drBoringLogExisting;
    case 9:
        return drLengthProposed;
    default: // 0, review and anything else
        return fInclude ? drBoundaryInclude : drBoundaryExclude;
    }
}

void TQMVDefaultValues_Dirt::Store(TColor color, std::int32_t width, std::uint8_t lineStyle,
                                   TZRPointStyle pointStyle, std::int32_t fillStyle)
{
    // The record is looked up at this moment, so callers set the selector first. All five fields
    // are replaced.
    TQMVDefaultValue& r = Selected();
    r.ObjectColor = color;
    r.LineWidth = width;
    r.FillStyle = fillStyle;
    r.PointStyle = pointStyle;
    r.LineStyle = lineStyle;
}

void TQMVDefaultValues_Dirt::StoreSide(std::int32_t kind, bool proposed, TColor color,
                                       std::int32_t width, std::uint8_t lineStyle,
                                       TZRPointStyle pointStyle, std::int32_t fillStyle)
{
    // Both selector fields are set before Store, which picks its record by them. They stay set
    // afterwards, so the style properties then refer to this same record.
    fTakeoff = kind;
    fProposed = proposed;
    Store(color, width, lineStyle, pointStyle, fillStyle);
}

void TQMVDefaultValues_Dirt::setRegionDefaults(TColor Object_Color, std::int32_t LineWidth,
                                               std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                               std::int32_t FillStyle, bool Include,
                                               std::int32_t RegionType)
{
    // The region type becomes the kind: type 2 with Include false stores into
    // drTopsoilSpreadExclude.
    fTakeoff = RegionType;
    fInclude = Include;
    Store(Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

void TQMVDefaultValues_Dirt::setContourDefaults(TColor Object_Color, std::int32_t LineWidth,
                                                std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                                std::int32_t FillStyle, bool Proposed)
{
    StoreSide(ok_ContourLine, Proposed, Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

void TQMVDefaultValues_Dirt::setPointDefaults(TColor Object_Color, std::int32_t LineWidth,
                                              std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                              std::int32_t FillStyle, bool Proposed)
{
    StoreSide(ok_PointElevation, Proposed, Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

void TQMVDefaultValues_Dirt::setAreaDefaults(TColor Object_Color, std::int32_t LineWidth,
                                             std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                             std::int32_t FillStyle, bool Proposed)
{
    StoreSide(ok_AreaElevation, Proposed, Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

// The last argument has no effect. The point style is reset to a cross and the fill to 0, and the
// two side flags stay as they were, since the trench has a single record.
void TQMVDefaultValues_Dirt::setTrenchDefaults(TColor Object_Color, std::int32_t LineWidth,
                                               std::uint8_t LineStyle, std::int32_t)
{
    fTakeoff = ok_Trench;
    Store(Object_Color, LineWidth, LineStyle, zrpsCross, 0);
}

void TQMVDefaultValues_Dirt::setDesignLineDefaults(TColor Object_Color, std::int32_t LineWidth,
                                                   std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                                   std::int32_t FillStyle, bool Proposed)
{
    StoreSide(ok_DesignLine, Proposed, Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

// Storing also clears the proposed flag, so a later SetTakeoff(3) selects the existing contour
// until the flag is set again.
void TQMVDefaultValues_Dirt::setBoringLogDefaults(TColor Object_Color, std::int32_t LineWidth,
                                                  std::uint8_t LineStyle, TZRPointStyle PointStyle,
                                                  std::int32_t FillStyle, bool)
{
    // borings are existing ground only: the proposed argument has no effect
    StoreSide(ok_BoringLog, false, Object_Color, LineWidth, LineStyle, PointStyle, FillStyle);
}

void TQMVDefaultValues_Dirt::setLengthDefaults(TColor Object_Color, std::int32_t LineWidth,
                                               std::uint8_t LineStyle)
{
    // Like the trench, a length has one record, so neither side flag is touched.
    fTakeoff = ok_Length;
    Store(Object_Color, LineWidth, LineStyle, zrpsCross, 0);
}

// Runs when the style saver restores. Each record is rebuilt from its seed and the file, never
// from its present value, so style changes that were not saved are lost here.
void TQMVDefaultValues_Dirt::ReadRecords(TQMVSaver* s)
{
    // Builds a record's starting style from the public colour, width and fill fields as they are
    // now; an owner that wants other seeds must set them before Restore.
    auto seed = [this](TQMVDefaultRecord r) {
        TQMVDefaultValue d;
        // The common start is width 1 and fill 1, and the cases change only what differs. With the
        // fields at their initial values, the boundary's exclude side gets colour 0x808080, width
        // 2 and fill 7, while its include side keeps fill 1.
        d.LineWidth = 1;
        d.FillStyle = 1;
        switch (r) {
        case drBoundaryInclude:
        case drBoundaryExclude:
            d.ObjectColor = BoundaryLineColor;
            d.LineWidth = BoundaryLineWidth;
            if (r == drBoundaryExclude)
                d.FillStyle = BoundaryExcludeFill;
            break;
        case drTopsoilStripInclude:
        case drTopsoilStripExclude:
            d.ObjectColor = TopsoilStripLineColor;
            if (r == drTopsoilStripExclude)
                d.FillStyle = TopsoilStripExcludeFill;
            break;
        case drTopsoilSpreadInclude:
        case drTopsoilSpreadExclude:
            d.ObjectColor = TopsoilRespreadLineColor;
            if (r == drTopsoilSpreadExclude)
                d.FillStyle = TopsoilRespreadExcludeFill;
            break;
        case drContourExisting:
        case drPointElevExisting:
        case drAreaElevExisting:
        case drDesignLineExisting:
            d.ObjectColor = ExistingLineColor;
            break;
        case drContourProposed:
        case drPointElevProposed:
        case drAreaElevProposed:
        case drDesignLineProposed:
            d.ObjectColor = ProposedLineColor;
            break;
        case drTrenchProposed:
            d.ObjectColor = TrenchLineColor;
            break;
        case drBoringLogExisting:
            d.ObjectColor = BoringLogLineColor;
            d.PointStyle = BoringLogPointStyle;
            break;
        case drLengthProposed:
            d.ObjectColor = LengthLineColor;
            d.PointStyle = BoringLogPointStyle;
            break;
        // Listed so that the switch names every enumerator. Without a default label, the compiler
        // can warn when a new record has no case.
        case drRecordCount:
            break;
        }
        return d;
    };
    for (const RecordKey& k : kKeys) {
        const TQMVDefaultValue d = seed(k.record);
        const QString name = QString::fromLatin1(k.name);
        TQMVDefaultValue& r = fRecords[static_cast<std::size_t>(k.record)];
        // Each field falls back on its own: a file holding only "Contour Existing: Line Width"
        // sets that width, and the other four fields take their seeds.
        r.ObjectColor = s->restoreInteger(name + kColor, d.ObjectColor);
        r.LineWidth = s->restoreInteger(name + kWidth, d.LineWidth);
        r.LineStyle = readByte(s, name + kLineStyle, d.LineStyle);
        r.PointStyle = static_cast<TZRPointStyle>(readByte(s, name + kPointStyle, d.PointStyle));
        r.FillStyle = s->restoreInteger(name + kFill, d.FillStyle);
    }
}

void TQMVDefaultValues_Dirt::WriteRecords(TQMVSaver* s)
{
    for (const RecordKey& k : kKeys) {
        // A record that is not ticked is skipped, not cleared, so whatever the settings already
        // hold for it stays.
        if (!fToWrite[static_cast<std::size_t>(k.record)])
            continue;
        const QString name = QString::fromLatin1(k.name);
        const TQMVDefaultValue& r = fRecords[static_cast<std::size_t>(k.record)];
        s->saveInteger(name + kColor, r.ObjectColor);
        s->saveInteger(name + kWidth, r.LineWidth);
        s->saveInteger(name + kLineStyle, r.LineStyle);
        s->saveInteger(name + kPointStyle, r.PointStyle);
        s->saveInteger(name + kFill, r.FillStyle);
    }
}

namespace {

// Pairs a settings key with the text member it fills, so one table serves both reading and writing
// and a new factor needs one entry. The members must be public, because the table stands outside
// the class.
struct SoilKey {
    const char* key;
    QString TQMVDefaultValues_Dirt::*field;
};

const SoilKey kSoilKeys[] = {
    {"Topsoil Waste", &TQMVDefaultValues_Dirt::TopsoilWaste},
    {"Topsoil Site Swell", &TQMVDefaultValues_Dirt::TopsoilSiteSwell},
    {"Topsoil Import Swell", &TQMVDefaultValues_Dirt::TopsoilImportSwell},
    {"Subsoil Site Swell", &TQMVDefaultValues_Dirt::SubsoilSiteSwell},
    {"Subsoil Import Swell", &TQMVDefaultValues_Dirt::SubsoilImportSwell},
};

} // namespace

void TQMVDefaultValues_Dirt::ReadSoil(TQMVSaver* s)
{
    // The present text is the fallback, so a missing key leaves a factor unchanged, unlike the
    // styles, which return to their seeds.
    for (const SoilKey& k : kSoilKeys)
        this->*k.field = s->restoreString(QString::fromLatin1(k.key), this->*k.field);
}

void TQMVDefaultValues_Dirt::WriteSoil(TQMVSaver* s)
{
    // There is no mask here: all five factors are written on every save, empty texts included.
    for (const SoilKey& k : kSoilKeys)
        s->saveString(QString::fromLatin1(k.key), this->*k.field);
}

void TQMVDefaultValues_Dirt::Restore()
{
    fSaver->Restore();
    fSaverSoil->Restore();
}

void TQMVDefaultValues_Dirt::saveTopsoilFactors()
{
    fSaverSoil->Save();
}

void TQMVDefaultValues_Dirt::restoreTopsoilFactors()
{
    fSaverSoil->Restore();
}

void TQMVDefaultValues_Dirt::InitDialog()
{
    // The base class goes first, then the form gets its settings. The cast gives null for no
    // dialog or another kind of form, which is then left alone. The two flags are copied at this
    // point, so changing them later does not alter a form already set up.
    TQMVBaseDlg::InitDialog();
    if (auto* form = qobject_cast<TdlgSaveDefaults*>(dialog())) {
        form->SetUseDesignLines(UseDesignLines);
        form->SetUseBoringLogs(UseBoringLogs);
    }
}

bool TQMVDefaultValues_Dirt::Execute()
{
    return ExecuteForm<TdlgSaveDefaults>([this](TdlgSaveDefaults& form) {
        // The mask must be filled before Save, because WriteRecords reads it during that call.
        // With only the trench ticked, just the five "Trench (Proposed)" keys are written.
        fToWrite = form.Ticked();
        // The destructor empties the mask when the callback ends, even if Save throws, so these
        // ticks cannot leak into a later save through Saver().
        struct Clear {
            std::array<bool, drRecordCount>& t;
            ~Clear() { t.fill(false); }
        } clear{fToWrite};
        fSaver->Save();
    });
}

// This setter and the three after it pass the value to the base class and to both savers. A saver
// left out would go on reading and writing its group at the old place.
void TQMVDefaultValues_Dirt::SetINIFile(const QString& v)
{
    TQMVBaseDlg::SetINIFile(v);
    fSaver->setIniName(v);
    fSaverSoil->setIniName(v);
}

void TQMVDefaultValues_Dirt::SetINISection(const QString& v)
{
    TQMVBaseDlg::SetINISection(v);
    // Replaces the "Defaults" section chosen in the constructor, for styles and soil factors
    // alike.
    fSaver->setIniSection(v);
    fSaverSoil->setIniSection(v);
}

void TQMVDefaultValues_Dirt::SetRegKey(const QString& v)
{
    TQMVBaseDlg::SetRegKey(v);
    fSaver->setRegKey(v);
    fSaverSoil->setRegKey(v);
}

void TQMVDefaultValues_Dirt::SetUseRegistry(bool v)
{
    TQMVBaseDlg::SetUseRegistry(v);
    fSaver->setUseRegistry(v);
    fSaverSoil->setUseRegistry(v);
}
