#pragma once

// The "Z %" edit of the 3-D views, whose arrows speed up while held: of
// changes that follow each other with less than a pause between them only
// one in three goes through, and at the change after each one passed the
// step grows tenfold (up to 1000) when the value is a multiple of ten
// steps; on the way down the step shrinks again by tens while it is at
// least the value. A pause (the timer running out) puts the step back to 1.
//
//   auto* z = new TZMagSpinBox(parent);
//   z->setTimer(timZ); // 150 ms after each change, or its own timer

#include <QSpinBox>

class QTimer;

class TZMagSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TZMagSpinBox(QWidget* parent = nullptr);

    // The pause timer; restarted at 150 ms by each change.
    QTimer* timer() const { return fTimer; }
    void setTimer(QTimer* timer);
    // 0 at rest; a change goes through only at 0.
    int slower() const { return fSlower; }

    void stepBy(int steps) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Pause();
    QTimer* fTimer = nullptr;
    QTimer* fOwnTimer = nullptr;
    int fSlower = 0;
    bool fHeld = false;
};
