#pragma once

// A panel whose speed-button children act as one-of-several choice: the
// button whose Tag equals ItemIndex is down, every other one up.

#include "platform/core/Event.h"

#include <QFrame>
#include <QToolButton>

#include <cstdint>

enum TBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };
enum TBorderStyle { bsNone = 0, bsSingle = 1 };

// NewIndex, Sender. Raised while ItemIndex still holds the old value.
using TQMVOnChangingEvent = gv::Event<std::int32_t, QObject*>;
using TQMVNotifyEvent = gv::Event<QObject*>;

// A push-style button that stays down; Tag is the item it stands for.
class TQMVSpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit TQMVSpeedButton(QWidget* parent = nullptr);

    std::int32_t Tag = 0;
    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    bool Flat() const { return autoRaise(); }
    // Caption colour; an invalid colour restores the style's own.
    void SetFontColor(const QColor& color);
};

class TQMVRGPanel_Base : public QFrame {
    Q_OBJECT

public:
    explicit TQMVRGPanel_Base(QWidget* parent = nullptr);

    std::int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(std::int32_t value) { SetItemIndexImpl(value); }

    bool Vertical() const { return fVertical; }
    void SetVertical(bool value);

    bool ChangeFontColor() const { return fChangeFontColor; }
    void SetChangeFontColor(bool value) { fChangeFontColor = value; }

    TBevelCut BevelInner() const { return fBevelInner; }
    TBevelCut BevelOuter() const { return fBevelOuter; }
    int BevelWidth() const { return fBevelWidth; }
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    int BorderWidth() const { return fBorderWidth; }
    void SetBevelInner(TBevelCut value);
    void SetBevelOuter(TBevelCut value);
    void SetBevelWidth(int value);
    void SetBorderStyle(TBorderStyle value);
    void SetBorderWidth(int value);

    // Distance of the buttons from the panel's edges.
    int Inset() const;

    // True while the form reads its stored properties: no change events.
    bool Loading() const { return fLoading; }
    void BeginLoading() { fLoading = true; }
    void EndLoading();

    // The speed-button children in child order.
    QList<TQMVSpeedButton*> Buttons() const;

    void updateFontColors();
    virtual void LayoutButtons() = 0;

    TQMVNotifyEvent OnChange;
    TQMVOnChangingEvent OnChanging;
    TQMVNotifyEvent OnResize;

protected:
    virtual void SetItemIndexImpl(std::int32_t value) = 0;
    // Called once loading ends; the groups that build buttons rebuild them here.
    virtual void Loaded() {}

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    std::int32_t fItemIndex = -1;
    bool fChangeFontColor = false;
    bool fVertical = false;
    bool fLoading = false;

private:
    TBevelCut fBevelInner = bvNone;
    TBevelCut fBevelOuter = bvRaised;
    int fBevelWidth = 1;
    TBorderStyle fBorderStyle = bsNone;
    int fBorderWidth = 0;
};

class TQMVRGPanel : public TQMVRGPanel_Base {
    Q_OBJECT

public:
    explicit TQMVRGPanel(QWidget* parent = nullptr);
    ~TQMVRGPanel() override;

    void LayoutButtons() override;

protected:
    void SetItemIndexImpl(std::int32_t value) override;
};
