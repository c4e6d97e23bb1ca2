/*
 * Builds the calculation page from its form plus widgets made in code, and turns what the user
 * does into signals without calculating anything itself. A listener reads the texts back through
 * the getters and writes results in through the setters. The edits signal typing through
 * textEdited, which Qt does not emit for setText(), so values written by code do not come back as
 * edits. The out-of-date line and the greyed totals both follow one flag combined with the list's
 * item count.
 */
#include "CalculationsPage.h"

#include "MainMenus.h"
#include "PageControls.h"
#include "ui_CalculationsPage.h"

#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QVBoxLayout>
#include <QToolButton>

TCalculationsPage::TCalculationsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TCalculationsPage>())
{
    ui->setupUi(this);
    // The toggle is read by item index: 0 is down and -1, no item chosen, is up.
    setupToggle(ui->rgSlopeBoundaries, QStringLiteral("Slope Boundaries"), false, [this] {
        emit slopeBoundariesChanged();
    });
    showSlopeControls(false);
    // Above the totals, a line that says when they no longer fit the project.
    {
        // The list's place is noted before it is taken out, since indexOf() would give -1
        // afterwards. The new column then goes in at that same place, so a list found at index 2
        // is still at 2, now inside the column.
        const int at = ui->layCalculations->indexOf(ui->rlvTotals);
        ui->layCalculations->removeWidget(ui->rlvTotals);
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("pnlTotals"));
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        fStale = new QLabel(QStringLiteral("These totals are out of date: the project changed after they were "
                                           "calculated. Press Calculate to bring them up to date."));
        fStale->setObjectName(QStringLiteral("lblTotalsOutOfDate"));
        fStale->setWordWrap(true);
        fStale->setStyleSheet(QStringLiteral("color: #C00000;"));
        fStale->setVisible(false);
        layout->addWidget(fStale);
        layout->addWidget(ui->rlvTotals, 1);
        // The column takes the list's share of the page's width.
        column->setSizePolicy(ui->rlvTotals->sizePolicy());
        ui->layCalculations->insertWidget(at, column);
    }
    ui->rlvTotals->setColumnCount(3);
    ui->rlvTotals->setHeaderLabels({QString(), QStringLiteral("    CY"), QStringLiteral("    L CY")});
    // Walks the enum as integers, so its values must stay contiguous, with these two as first and
    // last. factorEdited comes while the user types; factorExit comes on Return or loss of focus,
    // with f captured by value to tell which edit it was.
    for (int f = fcTopsoilWaste; f <= fcSubsoilImportSwell; ++f) {
        connect(factorEdit(TFactor(f)), &QLineEdit::textEdited, this, [this] { emit factorEdited(); });
        connect(factorEdit(TFactor(f)), &QLineEdit::editingFinished, this, [this, f] { emit factorExit(f); });
    }
    connect(ui->neMatchRise, &QLineEdit::textEdited, this, [this] { emit matchRiseEdited(); });
    connect(ui->neMatchRun, &QLineEdit::textEdited, this, [this] { emit matchRunEdited(); });
    connect(ui->neMatchPitch, &QLineEdit::textEdited, this, [this] { emit matchPitchEdited(); });

    fGridSize = new TQMVRadioGroup;
    fGridSize->setObjectName(QStringLiteral("rgGridSize"));
    fGridSize->SetVertical(true);
    fGridSize->setMinimumHeight(8 * 26);
    // Starts empty with nothing chosen; setGridSizeCaptions() then adds the seven sizes and
    // "Other", which gets index 7.
    setupRadioGroup(fGridSize, {}, -1, QStringLiteral("Grid Size"), [this] { emit gridSizeChosen(); });
    setGridSizeCaptions({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"),
                         QStringLiteral("200"), QStringLiteral("500"), QStringLiteral("1000")});
    fGridOther = new QLineEdit(QStringLiteral("100"));
    fGridOther->setObjectName(QStringLiteral("edtGridOther"));
    fGridOther->setAccessibleName(QStringLiteral("Other grid size"));
    fGridOther->setVisible(false);
    connect(fGridOther, &QLineEdit::textEdited, this, [this] { emit gridOtherEdited(); });
    connect(fGridOther, &QLineEdit::editingFinished, this, [this] { emit gridOtherExit(); });
    fResolution = new TQMVRadioGroup;
    fResolution->setObjectName(QStringLiteral("rgResolution"));
    fResolution->SetVertical(true);
    fResolution->setMinimumHeight(4 * 26);
    setupRadioGroup(fResolution,
                    {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"), QStringLiteral("Very High")},
                    0, QStringLiteral("Resolution"), [this] { emit resolutionChosen(); });
    auto* lblResolution = new QLabel(QStringLiteral("Resolution"));
    lblResolution->setBuddy(fResolution);
    ui->lblGridSize->setBuddy(fGridSize);
    // The widgets follow the label in the order listed: with the label at 3, they go in at 4, 5, 6
    // and 7.
    int at = ui->layCalcButtons->indexOf(ui->lblGridSize) + 1;
    for (QWidget* w : {static_cast<QWidget*>(fGridSize), static_cast<QWidget*>(fGridOther),
                       static_cast<QWidget*>(lblResolution), static_cast<QWidget*>(fResolution)})
        ui->layCalcButtons->insertWidget(at++, w);

    fCopyToClip = new QToolButton;
    fCopyToClip->setObjectName(QStringLiteral("sbCopyToClip"));
    fCopyToClip->setText(QStringLiteral("Copy To Clipboard"));
    connect(fCopyToClip, &QToolButton::clicked, this, [this] { emit copyTotals(); });
    ui->layCalcButtons->addWidget(fCopyToClip);
}

void TCalculationsPage::setGridSizeCaptions(const QStringList& sizes)
{
    // Read before the items are replaced and put back after, so new captions keep the choice by
    // position: with index 2 chosen, the third caption stays chosen under its new text. Equal
    // captions leave the group untouched.
    const int index = fGridSize->ItemIndex();
    QStringList items = sizes;
    items << QStringLiteral("Other");
    if (items != fGridSize->Items()) {
        fGridSize->SetItems(items);
        fGridSize->SetItemIndex(index);
    }
}

void TCalculationsPage::setMatchTexts(const QString& rise, const QString& run, const QString& pitch)
{
    showText(ui->neMatchRise, rise);
    showText(ui->neMatchRun, run);
    showText(ui->neMatchPitch, pitch);
}

// Leaves the rise and run edits alone, so it can be called while one of them is being typed in. No
// matchPitchEdited follows from it.
void TCalculationsPage::setPitchText(const QString& pitch) { ui->neMatchPitch->setText(pitch); }

void TCalculationsPage::setSlopeLabels(const QString& rise, const QString& run)
{
    ui->lblMatchRise->setText(rise);
    ui->lblMatchRun->setText(run);
}

// Defined here, where the Ui class is complete, because unique_ptr needs the full type to delete
// it.
TCalculationsPage::~TCalculationsPage() = default;

void TCalculationsPage::bindActions(const TMainMenus& menus)
{
    showAction(ui->btnCalculate, menus.actProjCalculate);
    showAction(ui->btnBalance, menus.actProjBalance);
    showAction(ui->btnUndoBalance, menus.actProjUndoBalance);
}

// Gives nullptr for a value outside the enum. factorText() uses the result without a test, so it
// must be given one of the five names.
QLineEdit* TCalculationsPage::factorEdit(TFactor which) const
{
    switch (which) {
    case fcTopsoilWaste: return ui->leTopSoilWasteFactor;
    case fcTopsoilSiteSwell: return ui->leTopsoilSiteSwellFactor;
    case fcTopsoilImportSwell: return ui->leTopsoilImportSwellFactor;
    case fcSubsoilSiteSwell: return ui->leSiteSwellFactor;
    case fcSubsoilImportSwell: return ui->leImportSwellFactor;
    }
    return nullptr;
}

QString TCalculationsPage::factorText(TFactor which) const { return factorEdit(which)->text(); }
void TCalculationsPage::setFactorText(TFactor which, const QString& text) { showText(factorEdit(which), text); }

void TCalculationsPage::setTotalsCurrent(bool current)
{
    fTotalsCurrent = current;
    showTotalsState();
}

void TCalculationsPage::showTotalsState()
{
    // A list with nothing in it has nothing to be out of date.
    const bool stale = !fTotalsCurrent && ui->rlvTotals->topLevelItemCount() > 0;
    fStale->setVisible(stale);
    // Greyed, but still scrolled and copied as before.
    QPalette palette = ui->rlvTotals->palette();
    // The colours come from the style and not from the list's own palette, which may still be grey
    // from an earlier call and could not give the normal colour back. An enabled list paints with
    // the Active and Inactive groups, so both get the Disabled text colour when stale.
    const QPalette normal = ui->rlvTotals->style()->standardPalette();
    palette.setColor(QPalette::Active, QPalette::Text, normal.color(stale ? QPalette::Disabled : QPalette::Active, QPalette::Text));
    palette.setColor(QPalette::Inactive, QPalette::Text, normal.color(stale ? QPalette::Disabled : QPalette::Inactive, QPalette::Text));
    ui->rlvTotals->setPalette(palette);
}

// isHidden() tells whether the line itself was hidden, whereas isVisible() would also be false
// while the whole page is not shown. An empty list gives true here even when fTotalsCurrent is
// false.
bool TCalculationsPage::totalsShownAsCurrent() const { return fStale->isHidden(); }
QLabel* TCalculationsPage::lblTotalsOutOfDate() const { return fStale; }

bool TCalculationsPage::slopeBoundaries() const { return ui->rgSlopeBoundaries->ItemIndex() == 0; }
void TCalculationsPage::setSlopeBoundaries(bool down) { ui->rgSlopeBoundaries->SetItemIndex(down ? 0 : -1); }

void TCalculationsPage::showSlopeControls(bool sloped)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->lblMatchRise), static_cast<QWidget*>(ui->neMatchRise),
                       static_cast<QWidget*>(ui->lblMatchRun), static_cast<QWidget*>(ui->neMatchRun),
                       static_cast<QWidget*>(ui->lblMatchPitch), static_cast<QWidget*>(ui->neMatchPitch)})
        w->setVisible(sloped);
    ui->lblNotSloped->setVisible(!sloped);
}

QString TCalculationsPage::matchRise() const { return ui->neMatchRise->text(); }
QString TCalculationsPage::matchRun() const { return ui->neMatchRun->text(); }
QString TCalculationsPage::matchPitch() const { return ui->neMatchPitch->text(); }
QTreeWidget* TCalculationsPage::rlvTotals() const { return ui->rlvTotals; }
TQMVRadioGroup* TCalculationsPage::rgSlopeBoundaries() const { return ui->rgSlopeBoundaries; }
