#pragma once

// A splitter with one panel whose size (width or height, by orientation) the
// window keeps in its settings; the other side takes the rest. A size given
// before the splitter is shown, or while it is smaller than that size, waits
// until it fits: sizes given earlier would be scaled by the first layout.

#include <QPointer>
#include <QSplitter>

class TPanelSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TPanelSplitter(QWidget* parent = nullptr);
    explicit TPanelSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    QWidget* panel() const { return fPanel; }
    void setPanel(QWidget* panel);
    // The panel's size, or the one waiting to be applied; -1 when neither
    // is known (never shown, nothing given).
    int panelSize() const;
    void setPanelSize(int size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyPanelSize();

    QPointer<QWidget> fPanel;
    int fPending = -1;
    bool fShown = false;
};
