/*
 * Builds a report with one band per trench, a column of captioned dimensions on the left and a
 * cross-section sketch on the right. The constructor places the controls and sorts pointers to
 * them into lists. BeforePrint uses those lists to write the unit captions, and BeforeTrench runs
 * ahead of each band to show or hide lines by trench type and to draw the sketch from the
 * dataset's current record. RiseUnits and RunUnits must be set before printing, since the captions
 * and the sketch engine's unit code come from them.
 */
#include "TrenchDefinitionReport.h"

#include "SquareReports.h"

#include <QPainter>

using gv::report::Align;
using gv::report::Band;
using gv::report::BandKind;
using gv::report::Control;

namespace {

constexpr double kLine = kReportLine;
// The sketch, in millimetres on the page and in pixels of its image.
constexpr double kSketchWidth = 80, kSketchHeight = 48;
// At 8 pixels per millimetre the 80 by 48 mm sketch is an image of 640 by 384 pixels, scaled to
// the printed rectangle when it is painted.
constexpr int kSketchPixels = 8; // per millimetre

} // namespace

TfrmTrench_Def_Rpt::TfrmTrench_Def_Rpt()
{
    QuickRep1.title = QStringLiteral("Trench Definition Report");
    const double w = Width();
    Band& d = QuickRep1.addBand(BandKind::Detail, kSketchHeight + 4 * kLine);
    DetailBand1 = &d;
    d.frame.top = true;
    d.addLabel(QStringLiteral("Name:"), {0, 1, 14, kLine});
    Control& name = d.addData("Trench_Name", {14, 1, 90, kLine});
    name.style = QuickRep1.font;
    name.style->bold = true;
    QRImage1 = &d.addImage({w - kSketchWidth, 2, kSketchWidth, kSketchHeight}, nullptr);
    lblNoSketch = &d.addLabel(QStringLiteral("Insufficient data to draw trench cross section."),
                              {w - kSketchWidth, 2 + kSketchHeight / 2, kSketchWidth, kLine}, Align::Center);
    struct Line {
        const char* caption;
        const char* field;
        char unit; // 'r' rise, 'n' run
        int group; // 0 always, 1 width, 2 pipe
    };
    const Line lines[] = {{"Sloped Wall Rise:", "Slope_Wall_Rise", 'r', 0}, {"Sloped Wall Run:", "Slope_Wall_Run", 'n', 0},
                          {"Width:", "Width", 'r', 1},          {"Max. Vert. Alll:", "Max_Vert_Wall", 'r', 2},
                          {"Top Bedding", "Top_Bed", 'r', 2},     {"Side Bedding:", "Side_Bed", 'r', 2},
                          {"Bottom Bedding:", "Bottom_Bed", 'r', 2}, {"Pipe Diameter:", "Pipe_Diameter", 'r', 2}};
    double top = 1 + 1.5 * kLine;
    for (const Line& l : lines) {
        std::vector<Control*> parts{&d.addLabel(QString::fromUtf8(l.caption), {4, top, 36, kLine}),
                                    &d.addData(l.field, {40, top, 24, kLine}, Align::Right)};
        Control& unit = d.addLabel({}, {65, top, 12, kLine});
        // The unit joins its caption and value, so hiding a group hides all three. Just one row is
        // marked 'n', so a single pointer serves for the run unit; a second such row would take it
        // over and leave the first unit blank.
        parts.push_back(&unit);
        (l.unit == 'r' ? riseUnits_.push_back(&unit) : void(lblRunUnits = &unit));
        if (l.group == 1)
            widthLine_.insert(widthLine_.end(), parts.begin(), parts.end());
        else if (l.group == 2)
            pipeLines_.insert(pipeLines_.end(), parts.begin(), parts.end());
        top += kLine;
    }
    d.addLabel(QStringLiteral("Notes:"), {0, top + 1, 14, kLine});
    d.addData("Note", {14, top + 1, w - kSketchWidth - 16, kLine});
    // After the eight rows top is 1 + 9.5 lines. The band takes the taller of the notes line with
    // its margin and the sketch with its own.
    d.height = std::max(top + kLine + 3, kSketchHeight + 4);
    d.beforePrint = [this](Band&) { BeforeTrench(); };
}

int TfrmTrench_Def_Rpt::RiseUnitCode() const
{
    if (RiseUnits == "(mm)")
        return 0;
    if (RiseUnits == "(m)")
        return 1;
    // Any other text, an empty one included, counts as inches over feet. The comparison is exact,
    // so the parentheses are part of the value.
    return 2;
}

void TfrmTrench_Def_Rpt::BeforePrint()
{
    TfrmBase_Rpt_Graphic::BeforePrint();
    for (Control* c : riseUnits_)
        c->setCaption(QText(RiseUnits));
    lblRunUnits->setCaption(QText(RunUnits));
}

void TfrmTrench_Def_Rpt::BeforeTrench()
{
    gv::Dataset* ds = Dataset();
    if (!ds)
        return;
    const std::int32_t type = ds->fieldByName("Trench_Type").asInteger();
    // Type 0 keeps just the two wall lines, type 1 adds the width, and type 2 adds the width and
    // the five pipe and bedding lines. Both lists are set either way because the same controls
    // serve every trench.
    for (Control* c : widthLine_)
        c->enabled = type == 1 || type == 2;
    for (Control* c : pipeLines_)
        c->enabled = type == 2;
    // Shared because the paint callback set below still needs the image after this method has
    // returned.
    auto image = std::make_shared<QImage>(static_cast<int>(kSketchWidth * kSketchPixels),
                                          static_cast<int>(kSketchHeight * kSketchPixels), QImage::Format_RGB32);
    image->fill(Qt::white);
    TQMVTrenchDrawEngine& e = TrenchDrawEng;
    e.setCanvas(image.get());
    e.setCanvasWidth(image->width());
    e.setCanvasHeight(image->height());
    e.setTrenchType(type);
    e.setLineColor(static_cast<TColor>(ds->fieldByName("LineColor").asInteger()));
    e.setWallRise(ds->fieldByName("Slope_Wall_Rise").asFloat());
    e.setWallRun(ds->fieldByName("Slope_Wall_Run").asFloat());
    e.setWidth(ds->fieldByName("Width").asFloat());
    e.setWallMax(ds->fieldByName("Max_Vert_Wall").asFloat());
    e.setPipeDia(ds->fieldByName("Pipe_Diameter").asFloat());
    e.setBedBottom(ds->fieldByName("Bottom_Bed").asFloat());
    e.setBedTop(ds->fieldByName("Top_Bed").asFloat());
    e.setBedSide(ds->fieldByName("Side_Bed").asFloat());
    e.setRiseUnits(RiseUnitCode());
    e.Draw();
    // The engine was given a bare pointer and lives as long as the report, so it must let go of
    // the image here.
    e.setCanvas(nullptr);
    const bool drawn = e.Drawn();
    QRImage1->enabled = drawn;
    lblNoSketch->enabled = !drawn;
    QRImage1->paint = [image](QPainter& p, const QRectF& r) { p.drawImage(r, *image); };
}
