#pragma once

// Task page 1: the take-off bar (object kind, existing or proposed,
// include or exclude, take-off or both) over the plan view, which the
// digitizing window supplies, and the properties panel beside it.

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class TTakeoffPage;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TPanelSplitter;
class TQMVRadioGroup;
class TQMVTrenchDefPanel;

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
    TPanelSplitter* splProperties() const;
    // As tall as the bar and the smallest plan: the window scrolls the page
    // only when it cannot hold those, so the plan lies wholly in view.
    int heightForWidth(int width) const override;
    // The properties panel's width; a page not laid out yet takes it when it is.
    int propertiesWidth() const;
    void setPropertiesWidth(int width);

    // The bar's option panels, shown by object kind.
    QWidget* pnlGridOffset() const { return fGridOffset; }
    QToolButton* btnAlignGrid() const { return fAlignGrid; }
    QWidget* pnlElevations() const { return fElevations; }
    QLabel* lblElevation() const { return fLblElevation; }
    QLabel* lblInv() const { return fLblInv; }
    QCheckBox* cbCalcInvElev() const { return fCalcInv; }
    QLineEdit* edtElevation() const { return fElevation; }
    // The elevation's up-down, beside the edit.
    QWidget* udElevation() const { return fElevationUpDown; }
    // The toggles Start Digitizing and Select Object: down is ItemIndex 0.
    TQMVRadioGroup* sbResume() const { return fResume; }
    TQMVRadioGroup* sbSelect() const { return fSelect; }
    QLabel* lblElevationStep() const { return fLblStep; }
    QLineEdit* edtElevationStep() const { return fElevationStep; }
    QLabel* lblDepth() const { return fLblDepth; }
    QLineEdit* edtDepth() const { return fDepth; }
    // One properties page per object kind, in the box's order. Each page
    // scrolls its content (title, editors, tables) above a row of buttons
    // that stays in view whatever the panel's height.
    QStackedWidget* propertyPages() const { return fPropertyPages; }
    QWidget* propertyContent(int kind) const { return fPropertyContents.at(std::size_t(kind)); }
    QVBoxLayout* propertyButtons(int kind) const { return fPropertyButtons.at(std::size_t(kind)); }
    TQMVTrenchDefPanel* trenchDefPanel() const { return fTrenchDef; }
    QToolButton* btnDefineTrench() const { return fDefineTrench; }
    // Puts the unit suffix on the labels that carry one.
    void setUnitSuffix(const QString& suffix);

signals:
    // Any of the three display choices changed.
    void displayChoiceChanged();
    void elevationEdited();
    void elevationStepEdited();
    // The up-down's upper and lower arrow.
    void elevationUp();
    void elevationDown();
    // Start Digitizing or Select Object was pressed (or toggled otherwise by the user).
    void resumeClicked();
    void selectClicked();

private:
    std::unique_ptr<Ui::TTakeoffPage> ui;
    QWidget* fPlanView = nullptr;
    QWidget* fProperties = nullptr;
    QWidget* fGridOffset = nullptr;
    QToolButton* fAlignGrid = nullptr;
    QWidget* fElevations = nullptr;
    QLabel* fLblElevation = nullptr;
    QLabel* fLblInv = nullptr;
    QCheckBox* fCalcInv = nullptr;
    QLineEdit* fElevation = nullptr;
    QLabel* fLblStep = nullptr;
    QLineEdit* fElevationStep = nullptr;
    QWidget* fElevationUpDown = nullptr;
    TQMVRadioGroup* fResume = nullptr;
    TQMVRadioGroup* fSelect = nullptr;
    QLabel* fLblDepth = nullptr;
    QLineEdit* fDepth = nullptr;
    QStackedWidget* fPropertyPages = nullptr;
    std::array<QWidget*, 11> fPropertyContents{};
    std::array<QVBoxLayout*, 11> fPropertyButtons{};
    TQMVTrenchDefPanel* fTrenchDef = nullptr;
    QToolButton* fDefineTrench = nullptr;
};
