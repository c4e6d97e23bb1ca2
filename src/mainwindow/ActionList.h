#pragma once

// A list of actions with one execute hook in front of them all. An action
// has no command until a command unit binds one; until then it stays
// disabled, so a menu item whose command has not landed cannot be chosen.

#include <QObject>

#include <functional>
#include <map>

class QAction;

class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* owner = nullptr);

    // Runs before every action of the list; returning true reports the
    // action as handled, and its command does not run.
    std::function<bool(QAction*)> OnExecute;
    // Runs after every action whose hook did not handle it, also when its
    // command failed.
    std::function<void(QAction*)> OnExecuted;

    // Takes the action into the list.
    void add(QAction* action);
    bool contains(QAction* action) const;
    // Gives the action its command and enables it.
    void bind(QAction* action, std::function<void()> command);
    bool bound(QAction* action) const;
    // Runs the action as a trigger would. False when the hook handled it
    // or it has no command; a command's failure is shown, never thrown.
    bool execute(QAction* action);

private:
    std::map<QAction*, std::function<void()>> fCommands;
};
