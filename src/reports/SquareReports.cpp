/*
 * Builds the frame shared by the reports over the grid's squares and turns values handed over as
 * text into exportable numbers. The constructor creates the common labels; derived constructors
 * add more through AddValue and AddVolume, which register controls under a name or in a unit list.
 * Setters reach the named controls through SetValue, and BeforePrint fills the unit captions at
 * the start of a run, since the units are read there rather than at construction. PrintDimensions
 * serves one detail row at a time.
 */
#include "SquareReports.h"

#include "platform/core/NumberFormat.h"

#include <cmath>

using gv::report::Align;
using gv::report::Band;
using gv::report::Control;

// Text that gv::parseFloat rejects becomes a plain caption and leaves the mask as it was.
void SetNumberText(Control& c, const std::string& text)
{
    double v = 0;
    if (!gv::parseFloat(text, v)) {
        c.setCaption(QText(text));
        return;
    }
    // The mask repeats the decimals of the text: "12.50" has length 5 and its dot at 2, so 5 - 2 -
    // 1 = 2 decimals and the mask "0.00"; "12" gives "0".
    const auto dot = text.find('.');
    const std::size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
    c.mask = decimals == 0 ? "0" : "0." + std::string(decimals, '0');
    c.setNumber(v, QText(text));
}

QString DimensionNote(const char* what, bool beforeStrip)
{
    return QStringLiteral("%1 dimension is calculated %2 topsoil strip.")
        .arg(QLatin1String(what), beforeStrip ? QLatin1String("before") : QLatin1String("after"));
}

TfrmSquares_Rpt::TfrmSquares_Rpt(int projectLines)
{
    const double w = Width();
    lblScale = &PageHeaderBand1->addLabel(QStringLiteral("Scale: "), {w * 0.6, 11, w * 0.4, 5}, Align::Right);
    lblGridSize = &PageHeaderBand1->addLabel(QStringLiteral("Grid Size: "), {w * 0.6, 16, w * 0.4, 5}, Align::Right);
    QRSysData2->rect = {w * 0.5, 5, w * 0.5, 4.5};
    QRSysData2->align = Align::Right;
    // Without a project band lblResolution, lblAreaUnits and lblArea2Units stay null, which is why
    // Resolution, setResolution and BeforePrint test for them.
    if (projectLines <= 0)
        return;
    const double lx = 4;
    ProjectBand = &SummaryBand1->addChild(projectLines * kReportLine + 2);
    ProjectBand->frame = {true, true, true, false};
    AddLabel(*ProjectBand, "Project Area:", lx, 0);
    AddValue(*ProjectBand, "ProjectArea1", 34, 0, 30);
    lblAreaUnits = &ProjectBand->addLabel({}, {65, 1, 12, kReportLine});
    AddValue(*ProjectBand, "ProjectArea2", 78, 0, 26);
    lblArea2Units = &ProjectBand->addLabel({}, {105, 1, 10, kReportLine});
    AddLabel(*ProjectBand, "Resolution:", lx, 1);
    lblResolution = &ProjectBand->addLabel({}, {34, 1 + kReportLine, 110, kReportLine});
    ProjectBand->beforePrint = [this](Band&) {
        // The resolution starts where the first area value's text starts.
        const Control* area = Value("ProjectArea1");
        // The width is an estimate, 0.2 mm per character and point: 8 characters at 10 points give
        // 16 mm, so in the 30 mm wide value at 34 the text starts at 48.
        const double textWidth = area->caption.size() * QuickRep1.font.pointSize * 0.2;
        lblResolution->rect.left = area->rect.left + std::max(0.0, area->rect.width - textWidth);
    };
}

Control* TfrmSquares_Rpt::AddLabel(Band& b, const char* text, double x, double line, double width)
{
    return &b.addLabel(QString::fromUtf8(text), {x, 1 + line * kReportLine, width, kReportLine});
}

Control* TfrmSquares_Rpt::AddValue(Band& b, const std::string& name, double x, double line, double width)
{
    Control& c = b.addLabel({}, {x, 1 + line * kReportLine, width, kReportLine}, Align::Right);
    values_.emplace_back(name, &c);
    return &c;
}

void TfrmSquares_Rpt::AddVolume(Band& b, const std::string& name, double x, double line, bool loose)
{
    // The unit stands 27 mm right of x, just past the value's default width of 26; its caption
    // stays empty until BeforePrint.
    AddValue(b, name, x, line);
    Control* unit = &b.addLabel({}, {x + 27, 1 + line * kReportLine, 11, kReportLine});
    (loose ? looseUnitLabels_ : volumeUnitLabels_).push_back(unit);
}

Control* TfrmSquares_Rpt::AddHeading(Band& b, const char* text)
{
    Control& c = b.addLabel(QString::fromUtf8(text), {2, 1, 40, kReportLine});
    c.style = QuickRep1.font;
    c.style->bold = true;
    return &c;
}

Control* TfrmSquares_Rpt::Value(const std::string& name) const
{
    for (const auto& [n, c] : values_)
        if (n == name)
            return c;
    return nullptr;
}

// Sets every control of that name, where Value returns the first; an unregistered name changes
// nothing, so setProjectArea1 has no effect on a report without a project band.
void TfrmSquares_Rpt::SetValue(const std::string& name, const std::string& text)
{
    for (const auto& [n, c] : values_)
        if (n == name)
            SetNumberText(*c, text);
}

void TfrmSquares_Rpt::setScale(const std::string& v) { lblScale->setCaption(QText("Scale: " + v)); }

void TfrmSquares_Rpt::setGridSize(double v) { lblGridSize->setCaption(QText("Grid Size: " + FixedText(v, 1))); }

std::string TfrmSquares_Rpt::Resolution() const
{
    return lblResolution ? lblResolution->caption.toStdString() : std::string();
}

void TfrmSquares_Rpt::setResolution(const std::string& v)
{
    if (lblResolution)
        lblResolution->setCaption(QText(v));
}

void TfrmSquares_Rpt::BeforePrint()
{
    // An override in a derived report must call this method, or the registered unit labels print
    // empty.
    TfrmBase_Rpt::BeforePrint();
    for (Control* c : volumeUnitLabels_)
        c->setCaption(QText(VolumeUnits));
    for (Control* c : looseUnitLabels_)
        c->setCaption(QText("L" + VolumeUnits));
    if (lblAreaUnits) {
        lblAreaUnits->setCaption(QText(AreaUnits));
        lblArea2Units->setCaption(fUnits == 2 ? QStringLiteral("ha") : QStringLiteral("A"));
    }
}

void TfrmSquares_Rpt::PrintDimensions(Control* height, Control* width)
{
    gv::Dataset* ds = Dataset();
    if (!ds)
        return;
    for (auto [control, name] : {std::pair{height, "Height"}, std::pair{width, "Width"}}) {
        const gv::Field* f = ds->findField(name);
        if (!f)
            continue;
        const double v = f->asFloat();
        // A stored 1.5 prints as 1500 in a millimetre project; otherwise, with three length
        // decimals, as 1.500 under the mask "0.000".
        if (LengthUnits == "mm") {
            // The table holds metres.
            const double mm = std::round(v * 1000);
            control->mask = std::string("0"); // see HeaderInfo.cpp
            control->setNumber(mm, QText(FixedText(mm, 0)));
        } else {
            control->mask = fNumDecLen > 0 ? "0." + std::string(static_cast<std::size_t>(fNumDecLen), '0') : std::string("0");
            control->setNumber(v, QText(FixedText(v, fNumDecLen)));
        }
    }
}
