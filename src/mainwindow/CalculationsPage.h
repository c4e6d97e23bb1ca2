#pragma once

// Task page 2: grid size and Calculate, the totals list, the slope match of
// the boundaries, Balance and the five soil factor edits.

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class TCalculationsPage;
}
class QLineEdit;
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
    TQMVRadioGroup* rgSlopeBoundaries() const;

signals:
    void slopeBoundariesChanged();
    // The user edited one of the five factors.
    void factorEdited();

private:
    std::unique_ptr<Ui::TCalculationsPage> ui;
};
