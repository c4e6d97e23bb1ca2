#pragma once

// Task page 2: grid size and Calculate, the totals list, the slope match of
// the boundaries, Balance and the five soil factor edits.

#include <QPointer>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TCalculationsPage;
}
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class TQMVRadioGroup;
struct TMainMenus;

class TCalculationsPage : public QWidget {
    Q_OBJECT
public:
    explicit TCalculationsPage(QWidget* parent = nullptr);
    ~TCalculationsPage() override;

    void bindActions(const TMainMenus& menus);

    // The five factor edits, in the order the project file keeps them.
    enum TFactor { fcTopsoilWaste, fcTopsoilSiteSwell, fcTopsoilImportSwell, fcSubsoilSiteSwell, fcSubsoilImportSwell };
    QLineEdit* factorEdit(TFactor which) const;
    QString factorText(TFactor which) const;
    void setFactorText(TFactor which, const QString& text);

    // "Slope Boundaries" down.
    bool slopeBoundaries() const;
    void setSlopeBoundaries(bool down);
    // Shows the three slope edits and their labels, or "Boundaries are not sloped.".
    void showSlopeControls(bool sloped);
    QString matchRise() const;
    QString matchRun() const;
    QString matchPitch() const;

    QTreeWidget* rlvTotals() const;
    // Whether the totals shown fit the project as it is; stale totals are
    // greyed and a line above them says so. Call showTotalsState() after
    // the list is filled or emptied.
    void setTotalsCurrent(bool current);
    void showTotalsState();
    bool totalsShownAsCurrent() const;
    QLabel* lblTotalsOutOfDate() const;
    TQMVRadioGroup* rgSlopeBoundaries() const;
    void setMatchTexts(const QString& rise, const QString& run, const QString& pitch);
    void setPitchText(const QString& pitch);
    void setSlopeLabels(const QString& rise, const QString& run);

    // Grid size: seven sizes and "Other" with its edit; the resolution.
    TQMVRadioGroup* rgGridSize() const { return fGridSize; }
    QLineEdit* edtGridOther() const { return fGridOther; }
    TQMVRadioGroup* rgResolution() const { return fResolution; }
    QToolButton* sbCopyToClip() const { return fCopyToClip; }
    // The seven size captions (the eighth stays "Other").
    void setGridSizeCaptions(const QStringList& sizes);

signals:
    void gridSizeChosen();
    void resolutionChosen();
    void gridOtherEdited();
    void gridOtherExit();
    void copyTotals();
    // A factor edit lost focus.
    void factorExit(int which);
    void matchRiseEdited();
    void matchRunEdited();
    void matchPitchEdited();
    void slopeBoundariesChanged();
    // The user edited one of the five factors.
    void factorEdited();

private:
    std::unique_ptr<Ui::TCalculationsPage> ui;
    TQMVRadioGroup* fGridSize = nullptr;
    QLineEdit* fGridOther = nullptr;
    TQMVRadioGroup* fResolution = nullptr;
    QToolButton* fCopyToClip = nullptr;
    QLabel* fStale = nullptr;
    bool fTotalsCurrent = false;
    // What the list's text colours were last made from: a project opened
    // marks the totals stale many times over, and the style's palette is
    // built anew at each.
    std::optional<bool> fShownStale;
    QPointer<QStyle> fShownStyle;
};
