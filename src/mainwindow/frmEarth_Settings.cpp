// The window's display settings in "Main Form": the sizes of the pages'
// panels, the report font, the plan map's contours and the cross-section
// choices; and the column widths of the data grids, each grid in a section
// of its own.

#include "frmEarth_Base.h"

#include "CrossSectionsPage.h"
#include "PanelSplitter.h"
#include "SoilAnalysisPage.h"
#include "TakeoffPage.h"

#include "dialogframework/PosSaver.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <array>
#include <map>
#include <utility>

namespace {

// Font pitches as the settings file numbers them.
enum : int { kDefaultPitch = 0, kVariablePitch = 1, kFixedPitch = 2 };

// Ties a settings section to a data source by pointer to member, so the table below can be a
// constant; the source is looked up in dmDirt only when the widths are visited.
struct GridSection {
    const char* section;
    gv::DataSource TdmDirt_Base::*source;
};

// The names are the sections the widths are stored under, so a renamed entry no longer finds
// widths saved before. An entry whose source has no table, or no grid over it, is passed over.
const std::array<GridSection, 8> kGridSections{{{"Area Corners", &TdmDirt_Base::dsPolyXY},
                                                {"Region Corners", &TdmDirt_Base::dsRegionXY},
                                                {"Design Lines", &TdmDirt_Base::dsDes_LineXY},
                                                {"Area Layers", &TdmDirt_Base::dsPolyLayer},
                                                {"Trench", &TdmDirt_Base::dsTrenchXY},
                                                {"Borings", &TdmDirt_Base::dsBoringLogs},
                                                {"Soil Materials", &TdmDirt_Base::dsMaterial},
                                                {"Boring Logs", &TdmDirt_Base::dsStrata}}};

// The working section for a scope; "Main Form" comes back after it.
class SectionScope {
public:
    // The caller's section is read into back_ before the body switches to the new one.
    SectionScope(TQMVSaver& saver, const QString& section) : saver_(saver), back_(saver.IniSection())
    {
        saver_.setIniSection(section);
    }
    // As a destructor this also runs when a visitor throws, so later settings don't land in a
    // grid's section.
    ~SectionScope() { saver_.setIniSection(back_); }
    SectionScope(const SectionScope&) = delete;
    SectionScope& operator=(const SectionScope&) = delete;

private:
    TQMVSaver& saver_;
    QString back_;
};

} // namespace

// Restoring and saving both walk this list, so a splitter added here is handled by both under the
// same key. The pages must exist by then, as their pointers are used unchecked.
std::vector<std::pair<QString, TPanelSplitter*>> TfrmEarthBase::PanelSplits() const
{
    return {{QStringLiteral("Takeoff Splitter Position"), fTakeoff->splProperties()},
            {QStringLiteral("Soil Display Strata Split"), fSoilAnalysis->splSoilStrata()},
            {QStringLiteral("Soil Display Split"), fSoilAnalysis->splSoil()},
            {QStringLiteral("Strata Display Split"), fSoilAnalysis->splStrata()},
            {QStringLiteral("Cross Section Control Split"), fCrossSections->splXSectionControl()},
            {QStringLiteral("Cross Section Button Split"), fCrossSections->splXSectionButton()}};
}

// Matches on the dataset, not on the data source, so a grid bound through another source over the
// same table is found too. The first test keeps a grid without a dataset from matching a source
// that has none either.
std::vector<gv::DBGrid*> TfrmEarthBase::GridsOver(const gv::DataSource& source) const
{
    std::vector<gv::DBGrid*> grids;
    for (const QWidget* page : {static_cast<const QWidget*>(fTakeoff), static_cast<const QWidget*>(fSoilAnalysis)})
        for (gv::DBGrid* grid : page->findChildren<gv::DBGrid*>())
            if (grid->dataSet() && grid->dataSet() == source.dataSet())
                grids.push_back(grid);
    return grids;
}

// Runs visit(key, field, grids) for each shown field of each grid's table,
// inside the grid's section.
void TfrmEarthBase::VisitGridWidths(TFormPosSaver& s, const GridWidthVisitor& visit) const
{
    for (const GridSection& g : kGridSections) {
        const std::vector<gv::DBGrid*> grids = GridsOver(dmDirt.get()->*g.source);
        const gv::Dataset* table = (dmDirt.get()->*g.source).dataSet();
        // Visitors may count on at least one grid: SaveGridWidths calls front() without a check.
        if (grids.empty() || !table)
            continue;
        const SectionScope scope(s, QString::fromLatin1(g.section));
        // The key holds the field's position in the table, not its name. With fields 0, 1 and 2
        // and field 1 hidden, the keys are "Field 0 Width" and "Field 2 Width", so hiding a field
        // doesn't shift the others; reordering the table's fields would.
        for (int i = 0; i < table->fieldCount(); ++i)
            if (table->field(i).visible())
                visit(QStringLiteral("Field %1 Width").arg(i), table->field(i).fieldName(), grids);
    }
}

void TfrmEarthBase::RestoreGridWidths(TFormPosSaver& s)
{
    VisitGridWidths(s, [&s](const QString& key, const std::string& field, const std::vector<gv::DBGrid*>& grids) {
        // -1 stands for "nothing saved" and leaves the grids as they are; a saved 0 is applied.
        // Each grid over the table gets the same width.
        const int width = s.restoreInteger(key, -1);
        if (width >= 0)
            for (gv::DBGrid* grid : grids)
                grid->setDisplayWidth(field, width);
    });
}

void TfrmEarthBase::SaveGridWidths(TFormPosSaver& s)
{
    VisitGridWidths(s, [&s](const QString& key, const std::string& field, const std::vector<gv::DBGrid*>& grids) {
        // One width is stored per field, so the first grid speaks for all grids over the table. A
        // negative width is not written.
        if (const int width = grids.front()->displayWidth(field); width >= 0)
            s.saveInteger(key, width);
    });
}

void TfrmEarthBase::RestoreDisplaySettings(TFormPosSaver& s)
{
    // The boring log panel has no default of its own: it starts with half
    // the room, as its splitter shares it.
    const std::map<QString, int> defaults{{QStringLiteral("Takeoff Splitter Position"), 200},
                                          {QStringLiteral("Soil Display Strata Split"), height() / 2},
                                          {QStringLiteral("Strata Display Split"), 160},
                                          {QStringLiteral("Cross Section Control Split"), 200},
                                          {QStringLiteral("Cross Section Button Split"), 200}};
    // The fallback is chosen here and not in restoreInteger, so a saved size of 0 still counts as
    // a size.
    for (const auto& [key, splitter] : PanelSplits()) {
        const auto d = defaults.find(key);
        const int size = s.restoreInteger(key, -1);
        // With nothing saved, "Takeoff Splitter Position" gets 200, while "Soil Display Split",
        // which is not in the map, gets -1.
        splitter->setPanelSize(size >= 0 ? size : d == defaults.end() ? -1 : d->second);
    }
    for (const auto& [key, box] : CrossSectionChoices()) {
        // Without the blocker setChecked would emit the box's signals, and their handlers would
        // run while the settings are only partly restored.
        const QSignalBlocker quiet(box);
        box->setChecked(s.restoreBool(key, false));
    }

    // Starts from the present font, so whatever the settings don't hold keeps its value.
    QFont font = fReportFont;
    font.setFamily(s.restoreString(QStringLiteral("Report Font Name"), font.family()));
    fReportFontColor = s.restoreInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    const int size = s.restoreInteger(QStringLiteral("Report Font Size"), font.pointSize());
    // QFont reports a point size of -1 when its size was set in pixels, and setPointSize takes
    // only positive sizes. Such a -1 may have been saved, and is skipped here.
    if (size > 0)
        font.setPointSize(size);
    // QFont knows only fixed or not fixed, so the number is kept beside it to let
    // SaveDisplaySettings tell variable from default.
    fReportFontPitch = s.restoreInteger(QStringLiteral("Report Font Pitch"), kDefaultPitch);
    font.setFixedPitch(fReportFontPitch == kFixedPitch);
    fReportFont = font;
    fPlanCFContour = s.restoreInteger(QStringLiteral("Plan Cut Fill Contour Lines"), 0);
    RestoreGridWidths(s);
}

void TfrmEarthBase::SaveDisplaySettings(TFormPosSaver& s)
{
    // A negative panel size is not written, since RestoreDisplaySettings would take it for a
    // missing one.
    for (const auto& [key, splitter] : PanelSplits())
        if (const int size = splitter->panelSize(); size >= 0)
            s.saveInteger(key, size);
    for (const auto& [key, box] : CrossSectionChoices())
        s.saveBool(key, box->isChecked());
    s.saveString(QStringLiteral("Report Font Name"), fReportFont.family());
    s.saveInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    s.saveInteger(QStringLiteral("Report Font Size"), fReportFont.pointSize());
    // The font decides on fixed pitch, as setReportFont replaces the font but not the number.
    // After restoring 2 and then choosing a font that isn't fixed, the number is still 2 but is
    // neither confirmed by the font nor equal to 1, so 0 is saved.
    const int pitch = fReportFont.fixedPitch()               ? kFixedPitch
                      : fReportFontPitch == kVariablePitch ? kVariablePitch
                                                           : kDefaultPitch;
    s.saveInteger(QStringLiteral("Report Font Pitch"), pitch);
    s.saveInteger(QStringLiteral("Plan Cut Fill Contour Lines"), fPlanCFContour);
    SaveGridWidths(s);
}

// Shared by restoring and saving, like PanelSplits, so both use the same keys.
std::vector<std::pair<QString, QCheckBox*>> TfrmEarthBase::CrossSectionChoices() const
{
    return {{QStringLiteral("Cross Section After Strip"), fCrossSections->cbXSectionStrip()},
            {QStringLiteral("Cross Section Before Respread"), fCrossSections->cbXSectionRespread()}};
}

void TfrmEarthBase::setReportFont(const QFont& font, TColor color)
{
    fReportFont = font;
    fReportFontColor = color;
}
