#pragma once

// The Review kind's display panel: a box per kind of object the review
// draws, and buttons that tick, clear or invert them.

#include <QWidget>

#include <functional>

class QCheckBox;

struct TReviewDisplay {
    bool Boundaries = true, TopsoilStrip = false, TopsoilRespread = false, Grid = true;
    bool ExContours = false, ExPoints = false, ExAreas = false, ExDesignLines = false, ExBorings = false;
    bool PrContours = false, PrPoints = false, PrAreas = false, PrTrenches = false, PrDesignLines = false;
};

class TReviewPanel : public QWidget {
    Q_OBJECT
public:
    // The boxes show and change `display`; each change calls onChanged once,
    // a button's change of many boxes too.
    TReviewPanel(TReviewDisplay& display, std::function<void()> onChanged, QWidget* parent = nullptr);

    void SelectAll(bool on);
    void ToggleExisting();
    void ToggleProposed();
    QCheckBox* box(bool TReviewDisplay::*field) const;

private:
    void AddBox(QWidget* parent, const QString& caption, bool TReviewDisplay::*field);
    void Changed();
    using Fields = bool TReviewDisplay::* const[5];
    void Toggle(const Fields& fields);

    TReviewDisplay& fDisplay;
    std::function<void()> fOnChanged;
    std::vector<std::pair<bool TReviewDisplay::*, QCheckBox*>> fBoxes;
    bool fInhibit = false;
};
