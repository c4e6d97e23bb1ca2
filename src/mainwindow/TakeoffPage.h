#pragma once

// Task page 1: the take-off bar (object kind, existing or proposed,
// include or exclude, take-off or both) over the plan view, which the
// digitizing window supplies, and the properties panel beside it.

#include <QWidget>

#include <memory>

namespace Ui {
class TTakeoffPage;
}
class QComboBox;
class TQMVRadioGroup;

class TTakeoffPage : public QWidget {
    Q_OBJECT
public:
    explicit TTakeoffPage(QWidget* parent = nullptr);
    ~TTakeoffPage() override;

    QComboBox* cmbTakeoff() const;
    TQMVRadioGroup* rgView() const;
    TQMVRadioGroup* rgProposed() const;
    TQMVRadioGroup* rgIncludeExclude() const;
    // The plan view goes left of the properties panel; the page owns it.
    void setPlanView(QWidget* view);
    QWidget* planView() const { return fPlanView; }
    QWidget* pnlProperties() const { return fProperties; }

signals:
    // Any of the three display choices changed.
    void displayChoiceChanged();

private:
    std::unique_ptr<Ui::TTakeoffPage> ui;
    QWidget* fPlanView = nullptr;
    QWidget* fProperties = nullptr;
};
