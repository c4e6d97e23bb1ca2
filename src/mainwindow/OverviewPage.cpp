#include "OverviewPage.h"

#include "MainMenus.h"
#include "dialogframework/QMV_NegativeEdit.h"
#include "PageControls.h"
#include "ui_OverviewPage.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>

#include <utility>

namespace {

// Green for a good state, red for one still to be done, in a label that
// paints its own colour whatever the style; repainted only on a change.
void setColour(TQMVRGLabel* label, bool good)
{
    const TColor colour = good ? 0x008000 : 0x0000FF;
    if (label->FontColor() != colour)
        label->SetFontColor(colour);
}

// A value out of the usual range in red, otherwise in the window's own colour.
void setWarning(QLabel* label, bool warn) { markWarning(label, QPalette::WindowText, warn); }

// A selectable label lays its text out again in the first paint after a
// resize, and its text control asks from inside that paint for the label to
// be painted once more. Painted whole, the label already shows that text:
// the second paint (and the group box behind it) is dropped.
class ValueLabel : public QLabel {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if ((QRegion(rect()) - event->region()).isEmpty())
            QCoreApplication::removePostedEvents(this, QEvent::UpdateLater);
    }
};

// Shows a value: no accessible name of its own, so a screen reader reads the
// value itself. Its caption is its buddy and its description, and the
// keyboard reaches it, so the reader says what the value is.
QLabel* valueLabel(const char* name, QLabel* caption)
{
    auto* l = new ValueLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    caption->setBuddy(l);
    l->setAccessibleDescription(caption->text().remove(QLatin1Char(':')));
    return l;
}

} // namespace

TOverviewPage::TOverviewPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TOverviewPage>())
{
    ui->setupUi(this);
    ui->lblFieldsNote->hide();
    for (int i = 1; i <= FieldCount; ++i) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("pnlOverviewUDF%1").arg(i));
        auto* l = new QHBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("lblOverview%1").arg(i));
        label->setMinimumWidth(90);
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("leOverview%1").arg(i));
        label->setBuddy(edit);
        l->addWidget(label);
        l->addWidget(edit, 1);
        // Above the spacer: the fields start at the top of the panel.
        ui->layFields->insertWidget(ui->layFields->count() - 1, panel);
        connect(edit, &QLineEdit::textEdited, this, [this] { emit udfEdited(); });
        fUdfPanels[std::size_t(i - 1)] = panel;
        fUdfLabels[std::size_t(i - 1)] = label;
        fUdfEdits[std::size_t(i - 1)] = edit;
        setUdfCaption(i, QString());
    }

    auto* values = new QFormLayout;
    fScaleCaption = new TQMVRGLabel(QStringLiteral("Scale:"));
    fFactorCaption = new TQMVRGLabel(QStringLiteral("Factor:"));
    fFactor = valueLabel("lblFactorValue", fFactorCaption);
    fUnitsCaption = new TQMVRGLabel(QStringLiteral("Units:"));
    fUnits = valueLabel("lblUnitsValue", fUnitsCaption);
    // The scale's name is the form's own label, beside its button; the
    // caption row repeats it for the eye.
    fScaleValue = valueLabel("lblScaleValue", fScaleCaption);
    values->addRow(fScaleCaption, fScaleValue);
    values->addRow(fFactorCaption, fFactor);
    values->addRow(fUnitsCaption, fUnits);
    fSkewCaption = new QLabel(QStringLiteral("Skew:"));
    fSkew = valueLabel("lblSkew", fSkewCaption);
    fShrinkCaption = new QLabel(QStringLiteral("Multiplier:"));
    fShrink = valueLabel("lblShrink", fShrinkCaption);
    values->addRow(fSkewCaption, fSkew);
    values->addRow(fShrinkCaption, fShrink);
    // The rows are first shown with the layout off (showSkewRows), where a
    // widget made without a parent still has its 640 x 480 start size: they
    // would mark most of the panel to repaint. Empty, they mark nothing
    // until the layout places them.
    for (QWidget* w : {static_cast<QWidget*>(fSkewCaption), static_cast<QWidget*>(fSkew),
                       static_cast<QWidget*>(fShrinkCaption), static_cast<QWidget*>(fShrink)})
        w->setGeometry(QRect());
    ui->layScale->addLayout(values, 5, 0, 1, 2);

    fMetricUnits = new QGroupBox(QStringLiteral("Metric Takeoff Units"));
    fMetricUnits->setObjectName(QStringLiteral("pnlMetricUnits"));
    auto* mu = new QHBoxLayout(fMetricUnits);
    fRgMetricUnits = new TQMVRadioGroup;
    fRgMetricUnits->setObjectName(QStringLiteral("rgMetricUnits"));
    setupRadioGroup(fRgMetricUnits, {QStringLiteral("millimeters"), QStringLiteral("meters")}, 1,
                    QStringLiteral("Metric Takeoff Units"), [this] { emit metricUnitsChanged(); });
    fRgMetricUnits->setMinimumHeight(28);
    mu->addWidget(fRgMetricUnits);
    fMetricUnits->hide();
    ui->layScale->addWidget(fMetricUnits, 6, 0, 1, 2);

    auto* drawings = new QLabel(QStringLiteral("No. of Drawings"));
    fRgDrawings = new TQMVRadioGroup;
    fRgDrawings->setObjectName(QStringLiteral("rgDrawings"));
    setupRadioGroup(fRgDrawings, {QStringLiteral("One"), QStringLiteral("Multiple")}, 0,
                    QStringLiteral("No. of Drawings"), [] {});
    drawings->setBuddy(fRgDrawings);
    fRgDrawings->setMinimumHeight(28);
    fRgDrawings->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    ui->layScale->addWidget(drawings, 7, 0);
    ui->layScale->addWidget(fRgDrawings, 7, 1);

    auto* elevations = new QGroupBox(QStringLiteral("Elevations"));
    elevations->setObjectName(QStringLiteral("pnlElevations"));
    auto* form = new QFormLayout(elevations);
    const auto edit = [this](const char* name, QLabel*& label, const QString& caption) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(120);
        label = new QLabel(caption);
        label->setBuddy(e);
        return e;
    };
    fMax = edit("neMaxElevation", fLblMax, QStringLiteral("Max Elevation"));
    fMin = edit("neMinElevation", fLblMin, QStringLiteral("Min. Elevation"));
    fStep = edit("neElevationStep", fLblStep, QStringLiteral("Elevation Step"));
    form->addRow(fLblMax, fMax);
    form->addRow(fLblMin, fMin);
    form->addRow(fLblStep, fStep);
    connect(fMax, &QLineEdit::textEdited, this, [this] { emit maxElevationEdited(); });
    connect(fMin, &QLineEdit::textEdited, this, [this] { emit minElevationEdited(); });
    connect(fStep, &QLineEdit::textEdited, this, [this] { emit elevationStepEdited(); });
    auto* boringLabel = new QLabel(QStringLiteral("Boring Logs"));
    fRgBoringLogs = new TQMVRadioGroup;
    fRgBoringLogs->setObjectName(QStringLiteral("rgBoringLogs"));
    setupRadioGroup(fRgBoringLogs, {QStringLiteral("No"), QStringLiteral("Yes")}, 0, QStringLiteral("Boring Logs"),
                    [this] {
                        ui->btnProjBoringSetup->setVisible(boringLogs());
                        emit boringLogsChanged();
                    });
    fRgBoringLogs->setMinimumWidth(120);
    fRgBoringLogs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    fRgBoringLogs->setMinimumHeight(28);
    boringLabel->setBuddy(fRgBoringLogs);
    form->addRow(boringLabel, fRgBoringLogs);
    ui->layScale->addWidget(elevations, 8, 0, 1, 2);
    ui->btnProjBoringSetup->setVisible(false);
    setScaleValues(QString(), QString(), QString(), false);
    setPositioned(false);
    setAligned(false);
    ui->lblAligned->hide();
}

TOverviewPage::~TOverviewPage() = default;

void TOverviewPage::setUdfCaption(int i, const QString& caption)
{
    udfLabel(i)->setText(caption);
    // A field without a caption is still found by its number.
    udfEdit(i)->setAccessibleName(caption.trimmed().isEmpty() ? QStringLiteral("Field %1").arg(i) : caption.trimmed());
}

void TOverviewPage::bindActions(const TMainMenus& menus)
{
    showAction(ui->btnProjScale, menus.actProjScale);
    showAction(ui->btnProjPosDwg, menus.actProjPosDwg);
    showAction(ui->btnProjAlign, menus.actProjAlign);
    showAction(ui->btnProjBoringSetup, menus.actProjBoringSetup);
}

void TOverviewPage::setScaleValues(const QString& scale, const QString& factor, const QString& units, bool scaled)
{
    fBlock.scale = scale;
    fBlock.factor = factor;
    fBlock.units = units;
    fBlock.scaled = scaled;
    showScaleBlock();
}

QString TOverviewPage::scaleText() const { return fBlock.scale; }
QString TOverviewPage::factorText() const { return fBlock.factor; }
QString TOverviewPage::unitsText() const { return fBlock.units; }
void TOverviewPage::setUnitsText(const QString& units)
{
    fBlock.units = units;
    showScaleBlock();
}

TQMVRGLabel* TOverviewPage::lblRegistered() const { return ui->lblRegistered; }

TQMVRGLabel* TOverviewPage::lblAligned() const { return ui->lblAligned; }

void TOverviewPage::setAligned(bool aligned)
{
    fAligned = aligned;
    ui->lblAligned->setText(aligned ? QStringLiteral("Aligned") : QStringLiteral("Not Aligned"));
    setColour(ui->lblAligned, aligned);
}

void TOverviewPage::setPositioned(bool positioned)
{
    fPositioned = positioned;
    showScaleBlock();
}

void TOverviewPage::releaseScaleBlock()
{
    fScaleBlockHeld = false;
    showScaleBlock();
    if (const std::optional<bool> enabled = std::exchange(fHeldDrawingsEnabled, std::nullopt))
        fRgDrawings->setEnabled(*enabled);
    if (const auto texts = std::exchange(fHeldElevations, std::nullopt)) {
        showText(fMax, (*texts)[0]);
        showText(fMin, (*texts)[1]);
        showText(fStep, (*texts)[2]);
    }
    for (int i = 1; i <= FieldCount; ++i) {
        const std::optional<HeldField> field = std::exchange(fHeldFields[std::size_t(i - 1)], std::nullopt);
        if (!field)
            continue;
        if (!field->cleared)
            showText(udfEdit(i), field->text);
        else if (!udfEdit(i)->text().isEmpty())
            udfEdit(i)->clear();
    }
}

void TOverviewPage::setFieldText(int i, const QString& text)
{
    if (fScaleBlockHeld)
        fHeldFields[std::size_t(i - 1)] = HeldField{text, false};
    else
        udfEdit(i)->setText(text);
}

void TOverviewPage::clearField(int i)
{
    if (fScaleBlockHeld)
        fHeldFields[std::size_t(i - 1)] = HeldField{QString(), true};
    else
        udfEdit(i)->clear();
}

QString TOverviewPage::fieldText(int i) const
{
    const std::optional<HeldField>& held = fHeldFields[std::size_t(i - 1)];
    return held ? held->text : udfEdit(i)->text();
}

void TOverviewPage::setDrawingsEnabled(bool enabled)
{
    if (fScaleBlockHeld)
        fHeldDrawingsEnabled = enabled;
    else
        fRgDrawings->setEnabled(enabled);
}

void TOverviewPage::setElevationTexts(const QString& max, const QString& min, const QString& step)
{
    if (fScaleBlockHeld) {
        fHeldElevations = {max, min, step};
        return;
    }
    fMax->setText(max);
    fMin->setText(min);
    fStep->setText(step);
}

// A label given its own text, or a colour it has, is not touched: only what
// changed repaints or lays out again.
void TOverviewPage::showScaleBlock()
{
    if (fScaleBlockHeld)
        return;
    ui->lblScale->setText(fBlock.scale.isEmpty() ? QStringLiteral("No Scale") : fBlock.scale);
    fScaleValue->setText(fBlock.scale);
    fFactor->setText(fBlock.factor);
    fUnits->setText(fBlock.units);
    for (TQMVRGLabel* l : {fScaleCaption, fFactorCaption, fUnitsCaption})
        setColour(l, fBlock.scaled);
    ui->lblRegistered->setText(fPositioned ? QStringLiteral("Positioned") : QStringLiteral("Not Positioned"));
    setColour(ui->lblRegistered, fPositioned);
    fSkew->setText(fBlock.skew);
    setWarning(fSkew, fBlock.skewBad);
    fShrink->setText(fBlock.shrink);
    setWarning(fShrink, fBlock.shrinkBad);
    showSkewRows(fPositioned);
}

void TOverviewPage::showSkewRows(bool shown)
{
    if (fSkewShown == shown)
        return;
    fSkewShown = shown;
    // Qt lays out the panel at once for each widget shown: the four are
    // shown or hidden with the layout off, and the panel is laid out with
    // the rest of the window before it paints, once however often an open
    // hides and shows them.
    QLayout* panel = ui->layScale;
    panel->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(fSkewCaption), static_cast<QWidget*>(fSkew),
                       static_cast<QWidget*>(fShrinkCaption), static_cast<QWidget*>(fShrink)})
        w->setVisible(shown);
    panel->setEnabled(true);
    panel->invalidate();
}

void TOverviewPage::setSkewShrink(const QString& skew, bool skewBad, const QString& shrink, bool shrinkBad)
{
    fBlock.skew = skew;
    fBlock.skewBad = skewBad;
    fBlock.shrink = shrink;
    fBlock.shrinkBad = shrinkBad;
    showScaleBlock();
}

void TOverviewPage::setUnitSuffix(const QString& suffix)
{
    fLblMax->setText(QStringLiteral("Max Elevation") + suffix);
    fLblMin->setText(QStringLiteral("Min Elevation") + suffix);
    fLblStep->setText(QStringLiteral("Elevation Step") + suffix);
}

bool TOverviewPage::boringLogs() const { return fRgBoringLogs->ItemIndex() == 1; }
void TOverviewPage::setBoringLogs(bool yes) { fRgBoringLogs->SetItemIndex(yes ? 1 : 0); }
