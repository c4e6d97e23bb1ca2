/*
 * Thins out quick steps of a spin box and enlarges them while they go on. stepBy restarts the
 * timer and counts down fSlower; Pause, run by the timer, resets count and step unless the left
 * button is held.
 */
#include "dialogframework/ZMagSpinBox.h"

#include <QMouseEvent>
#include <QTimer>

TZMagSpinBox::TZMagSpinBox(QWidget* parent) : QSpinBox(parent)
{
    fOwnTimer = new QTimer(this);
    setTimer(fOwnTimer);
}

void TZMagSpinBox::setTimer(QTimer* timer)
{
    if (fTimer)
        disconnect(fTimer, nullptr, this, nullptr);
    fTimer = timer ? timer : fOwnTimer;
    connect(fTimer, &QTimer::timeout, this, [this] { Pause(); });
}

void TZMagSpinBox::stepBy(int steps)
{
    fTimer->start(150);
    // The call that passes sets 2; the next makes it 1 and only adjusts the step; the third makes
    // it 0 and does nothing.
    if (fSlower != 0) {
        --fSlower;
        if (fSlower != 1)
            return;
        int step = singleStep();
        const int position = value();
        if (step < 1000 && position % (10 * step) == 0)
            step *= 10;
        // Going down at 10 with step 1, the step has just become 10 and returns to 1 here.
        if (steps < 0)
            while (step >= position && step >= 10)
                step /= 10;
        setSingleStep(step);
        return;
    }
    fSlower = 2;
    QSpinBox::stepBy(steps);
}

void TZMagSpinBox::Pause()
{
    // A held arrow repeats at the platform's pace, which may be slower
    // than the pause: it keeps the speed until it is let go.
    if (fHeld)
        return;
    fTimer->stop();
    setSingleStep(1);
    fSlower = 0;
}

void TZMagSpinBox::mousePressEvent(QMouseEvent* e)
{
    fHeld = e->button() == Qt::LeftButton;
    QSpinBox::mousePressEvent(e);
}

void TZMagSpinBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        fHeld = false;
        fTimer->start(150);
    }
    QSpinBox::mouseReleaseEvent(e);
}
