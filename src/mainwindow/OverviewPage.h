#pragma once

// Task page 0: the project header fields, scale, registration and units.

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace Ui {
class TOverviewPage;
}
class QLabel;
class QLineEdit;
class QWidget;
class TQMVRadioGroup;
class TQMVRGLabel;
struct TMainMenus;

class TOverviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int FieldCount = 8;

    explicit TOverviewPage(QWidget* parent = nullptr);
    ~TOverviewPage() override;

    // Puts the project actions on the page's buttons.
    void bindActions(const TMainMenus& menus);

    // The user-defined fields 1 to 8: a panel holding a label and an edit.
    QWidget* udfPanel(int i) const { return fUdfPanels[std::size_t(i - 1)]; }
    QLabel* udfLabel(int i) const { return fUdfLabels[std::size_t(i - 1)]; }
    QLineEdit* udfEdit(int i) const { return fUdfEdits[std::size_t(i - 1)]; }
    // The field's caption, which also names its edit.
    void setUdfCaption(int i, const QString& caption);
    // What the program puts in a field's edit (not the user's typing), held
    // with the scale block; fieldText is what the edit shows once released.
    void setFieldText(int i, const QString& text);
    void clearField(int i);
    QString fieldText(int i) const;

    // Scale block: the values beside "Scale:", "Factor:" and "Units:".
    void setScaleValues(const QString& scale, const QString& factor, const QString& units, bool scaled);
    QString scaleText() const;
    QString factorText() const;
    QString unitsText() const;
    void setUnitsText(const QString& units);
    QWidget* pnlMetricUnits() const { return fMetricUnits; }
    TQMVRadioGroup* rgMetricUnits() const { return fRgMetricUnits; }

    // Registration: "Positioned" in green or "Not Positioned" in red; skew
    // and multiplier shown while positioned.
    TQMVRGLabel* lblRegistered() const;
    void setPositioned(bool positioned);
    bool positioned() const { return fPositioned; }
    // While held, the scale block (the scale values, registration, skew
    // and multiplier and their rows, the drawings choice's enabled state, the
    // elevation edits and the fields' edits) keeps what it shows: an open clears the window
    // and applies the project read, and at release the block takes what was
    // set last, so that what the open did not change is not touched.
    void holdScaleBlock() { fScaleBlockHeld = true; }
    void releaseScaleBlock();
    // The sheet on the tablet aligned by its common points in this session:
    // "Aligned" in green or "Not Aligned" in red.
    TQMVRGLabel* lblAligned() const;
    void setAligned(bool aligned);
    bool aligned() const { return fAligned; }
    // Skew in degrees and the multiplier, each red when out of bounds.
    void setSkewShrink(const QString& skew, bool skewBad, const QString& shrink, bool shrinkBad);
    QLabel* skewValue() const { return fSkew; }
    QLabel* shrinkValue() const { return fShrink; }
    TQMVRadioGroup* rgDrawings() const { return fRgDrawings; }
    void setDrawingsEnabled(bool enabled);

    // Elevation block.
    QLineEdit* neMaxElevation() const { return fMax; }
    QLineEdit* neMinElevation() const { return fMin; }
    QLineEdit* neElevationStep() const { return fStep; }
    // What the program puts in the three edits (not the user's typing).
    void setElevationTexts(const QString& max, const QString& min, const QString& step);
    void setUnitSuffix(const QString& suffix);

    // "Boring Logs": Yes or No.
    TQMVRadioGroup* rgBoringLogs() const { return fRgBoringLogs; }
    bool boringLogs() const;
    void setBoringLogs(bool yes);

signals:
    void udfEdited();
    void maxElevationEdited();
    void minElevationEdited();
    void elevationStepEdited();
    void boringLogsChanged();
    void metricUnitsChanged();

private:
    std::unique_ptr<Ui::TOverviewPage> ui;
    std::array<QWidget*, FieldCount> fUdfPanels{};
    std::array<QLabel*, FieldCount> fUdfLabels{};
    std::array<QLineEdit*, FieldCount> fUdfEdits{};
    TQMVRGLabel* fScaleCaption = nullptr;
    TQMVRGLabel* fFactorCaption = nullptr;
    TQMVRGLabel* fUnitsCaption = nullptr;
    QLabel* fScaleValue = nullptr;
    QLabel* fFactor = nullptr;
    QLabel* fUnits = nullptr;
    QWidget* fMetricUnits = nullptr;
    TQMVRadioGroup* fRgMetricUnits = nullptr;
    QLabel* fSkewCaption = nullptr;
    QLabel* fSkew = nullptr;
    QLabel* fShrinkCaption = nullptr;
    QLabel* fShrink = nullptr;
    TQMVRadioGroup* fRgDrawings = nullptr;
    QLabel* fLblMax = nullptr;
    QLabel* fLblMin = nullptr;
    QLabel* fLblStep = nullptr;
    QLineEdit* fMax = nullptr;
    QLineEdit* fMin = nullptr;
    QLineEdit* fStep = nullptr;
    TQMVRadioGroup* fRgBoringLogs = nullptr;
    bool fPositioned = false;
    // What the scale block is to show.
    struct ScaleBlock {
        QString scale, factor, units;
        bool scaled = false;
        QString skew, shrink;
        bool skewBad = false, shrinkBad = false;
    };
    ScaleBlock fBlock;
    bool fScaleBlockHeld = false;
    void showScaleBlock();
    // Set while the block is held, shown at release.
    std::optional<bool> fHeldDrawingsEnabled;
    std::optional<std::array<QString, 3>> fHeldElevations;
    struct HeldField {
        QString text;
        bool cleared = false; // cleared as by clear(), not given a text
    };
    std::array<std::optional<HeldField>, FieldCount> fHeldFields;
    // Whether skew and multiplier are shown: none of them yet.
    std::optional<bool> fSkewShown;
    void showSkewRows(bool shown);
    bool fAligned = false;
};
