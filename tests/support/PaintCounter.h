#pragma once

// Counts the paints of every widget while it lives: how often a status line
// or a progress bar was really shown (painted, and told to a screen reader).
// For the widget tests and the window benchmarks; needs a Qt application.

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>

class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Paints of the object since the start or the last clear.
    int of(const QObject* o) const { return fCounts.value(o); }
    void clear() { fCounts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++fCounts[watched];
        return false;
    }

private:
    QHash<const QObject*, int> fCounts;
};
