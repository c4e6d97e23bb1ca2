#pragma once

// One-of-several choice as a row (or column) of speed buttons, one per
// line of Items; the button of ItemIndex stays down.

#include "dialogframework/QMV_RG_Panel.h"

#include <QStringList>

#include <optional>
#include <vector>

class TQMVRadioGroup : public TQMVRGPanel {
    Q_OBJECT

public:
    explicit TQMVRadioGroup(QWidget* parent = nullptr);
    ~TQMVRadioGroup() override;

    const QStringList& Items() const { return fItems; }
    void SetItems(const QStringList& lines);

    bool Flat() const { return fFlat; }
    void SetFlat(bool value);
    bool AllowAllUp() const { return fAllowAllUp; }
    void SetAllowAllUp(bool value);

    // True for an index without a button, so callers may ask blindly.
    bool getButtonEnabled(int Index) const;
    void setButtonEnabled(int Index, bool Value);
    // While held, the buttons' enabled states are kept here and the buttons
    // take them at release: one turned off and on again in between is not
    // touched (no repaint, no accessibility event).
    void holdButtonStates();
    void releaseButtonStates();

    TQMVNotifyEvent OnClick;

protected:
    void Loaded() override;

private:
    void ItemsChanged();
    void RebuildButtons();
    void Relabel();
    void ButtonClick(TQMVSpeedButton* button);
    void FreeButtons();

    bool fFlat = false;
    QStringList fItems;
    bool fAllowAllUp = false;
    std::optional<std::vector<bool>> fHeldEnabled;
};
