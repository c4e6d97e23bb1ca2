#pragma once

// Counts the events of each type the watched objects receive: how often a
// widget was shown, hidden, turned on or off, or laid out again.

#include <QEvent>
#include <QHash>
#include <QObject>

class EventCounter : public QObject {
public:
    explicit EventCounter(QObject* watched = nullptr)
    {
        if (watched)
            watch(watched);
    }
    void watch(QObject* o) { o->installEventFilter(this); }

    int of(QEvent::Type type) const { return fCounts.value(type); }
    void clear() { fCounts.clear(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        ++fCounts[event->type()];
        return false;
    }

private:
    QHash<int, int> fCounts;
};
