/*
 * Builds a column of check boxes over a display record owned by the caller and writes each tick
 * straight into it through a member pointer. The group buttons work by setting the boxes listed in
 * fBoxes, whose toggled handlers then store the values. While such a batch runs, fInhibit holds
 * the callback back, and one call follows at the end. The record is held by reference and must
 * outlive the panel.
 */
#include "digitizing/ReviewPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order must match the captions given in the constructor, which pairs them by index.
constexpr bool TReviewDisplay::*ExistingBoxes[] = {&TReviewDisplay::ExContours, &TReviewDisplay::ExPoints,
                                                   &TReviewDisplay::ExAreas, &TReviewDisplay::ExDesignLines,
                                                   &TReviewDisplay::ExBorings};
constexpr bool TReviewDisplay::*ProposedBoxes[] = {&TReviewDisplay::PrContours, &TReviewDisplay::PrPoints,
                                                   &TReviewDisplay::PrAreas, &TReviewDisplay::PrTrenches,
                                                   &TReviewDisplay::PrDesignLines};
} // namespace

// The boxes read the record once, while the panel is built; later changes made to it elsewhere do
// not show.
TReviewPanel::TReviewPanel(TReviewDisplay& display, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), fDisplay(display), fOnChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("pnlReviewDisplay"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    AddBox(this, QStringLiteral("Project Boundaries"), &TReviewDisplay::Boundaries);
    AddBox(this, QStringLiteral("Topsoil Strip"), &TReviewDisplay::TopsoilStrip);
    AddBox(this, QStringLiteral("Topsoil Respread"), &TReviewDisplay::TopsoilRespread);
    AddBox(this, QStringLiteral("Grid"), &TReviewDisplay::Grid);

    const auto group = [&](const QString& title, const QStringList& captions, const auto& fields,
                           void (TReviewPanel::*toggle)()) {
        auto* g = new QGroupBox(title);
        // The layout installs itself on g, where AddBox finds it through parent->layout().
        new QVBoxLayout(g);
        for (int i = 0; i < captions.size(); ++i)
            AddBox(g, captions[i], fields[i]);
        auto* t = new QPushButton(QStringLiteral("Toggle"));
        t->setAccessibleName(title + QStringLiteral(" Toggle"));
        connect(t, &QPushButton::clicked, this, toggle);
        g->layout()->addWidget(t);
        l->addWidget(g);
    };
    group(QStringLiteral("Existing"),
          {QStringLiteral("Contour Lines"), QStringLiteral("Point Elevations"), QStringLiteral("Area Elevations"),
           QStringLiteral("Design Lines"), QStringLiteral("Boring Logs")},
          ExistingBoxes, &TReviewPanel::ToggleExisting);
    group(QStringLiteral("Proposed"),
          {QStringLiteral("Contour Lines"), QStringLiteral("Point Elevations"), QStringLiteral("Area Elevations"),
           QStringLiteral("Trenches"), QStringLiteral("Design Lines")},
          ProposedBoxes, &TReviewPanel::ToggleProposed);

    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("Select All"));
    auto* none = new QPushButton(QStringLiteral("Clear All"));
    connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    l->addLayout(buttons);
    l->addStretch(1);
}

void TReviewPanel::AddBox(QWidget* parent, const QString& caption, bool TReviewDisplay::*field)
{
    auto* box = new QCheckBox(caption);
    // Set before the connection is made, so building the panel does not call fOnChanged.
    box->setChecked(fDisplay.*field);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        fDisplay.*field = on;
        Changed();
    });
    // The box was made without a parent; the layout hands it to the widget it belongs to.
    parent->layout()->addWidget(box);
    fBoxes.emplace_back(field, box);
}

QCheckBox* TReviewPanel::box(bool TReviewDisplay::*field) const
{
    for (const auto& [f, b] : fBoxes)
        if (f == field)
            return b;
    // Toggle uses the result unchecked, so each field in its arrays needs a box made by the
    // constructor.
    return nullptr;
}

void TReviewPanel::Changed()
{
    if (!fInhibit && fOnChanged)
        fOnChanged();
}

void TReviewPanel::SelectAll(bool on)
{
    fInhibit = true;
    for (const auto& [f, b] : fBoxes)
        b->setChecked(on);
    // Cleared before Changed, which would otherwise stay silent. The call comes even when no box
    // altered its state.
    fInhibit = false;
    Changed();
}

void TReviewPanel::Toggle(const Fields& fields)
{
    fInhibit = true;
    // Each box is inverted by itself, so a mixed group stays mixed.
    for (const auto f : fields)
        box(f)->setChecked(!box(f)->isChecked());
    fInhibit = false;
    Changed();
}

void TReviewPanel::ToggleExisting() { Toggle(ExistingBoxes); }

void TReviewPanel::ToggleProposed() { Toggle(ProposedBoxes); }
