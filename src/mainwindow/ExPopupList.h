#pragma once

// Tells the active window when a popup menu opens and closes. A popup menu
// takes the input away from the tablet; when it closes the window reopens
// the tablet and goes back to its take-off mode. Menus of the menu bar and
// submenus are not popup menus here: only a menu that opens on its own.

#include <QEvent>
#include <QObject>

class TExPopupList : public QObject {
    Q_OBJECT
public:
    // The events sent (synchronously) to the active window.
    static QEvent::Type MenuLoopClosedEvent(); // the popup closed, with or without a command
    static QEvent::Type MenuLoopEnteredEvent();
    static QEvent::Type MenuLoopLeftEvent();

    // Watches every menu of the application from now on; once per run.
    static void install();
    static bool installed();

    // Whether menu is a popup of its own (not a menu bar's or another menu's).
    static bool IsPopupMenu(const QObject* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TExPopupList(QObject* parent);
    static void notify(QEvent::Type type);
};
