/*
 * Keeps a map from action to command, where an empty function means listed but not yet bound. A
 * trigger and a direct call both end in execute(), which asks OnExecute, runs the command and then
 * reports to OnExecuted.
 */
#include "ActionList.h"

#include "platform/ui/GuardedCall.h"

#include <QAction>

TActionList::TActionList(QObject* owner) : QObject(owner) {}

void TActionList::add(QAction* action)
{
    // A second connect would run the command twice per click, and bind() calls add() even for an
    // action already listed.
    if (contains(action))
        return;
    fCommands.emplace(action, nullptr);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, action] { execute(action); });
}

bool TActionList::contains(QAction* action) const { return fCommands.count(action) != 0; }

void TActionList::bind(QAction* action, std::function<void()> command)
{
    add(action);
    fCommands[action] = std::move(command);
    action->setEnabled(true);
}

bool TActionList::bound(QAction* action) const
{
    auto it = fCommands.find(action);
    return it != fCommands.end() && it->second;
}

bool TActionList::execute(QAction* action)
{
    auto it = fCommands.find(action);
    if (it == fCommands.end() || !it->second)
        return false;
    bool ran = false;
    gv::guardedCall([&] {
        if (OnExecute && OnExecute(action))
            return;
        // The destructor makes the report on the way out, also when command() throws.
        struct After {
            TActionList& list;
            QAction* action;
            ~After()
            {
                if (list.OnExecuted)
                    list.OnExecuted(action);
            }
        } after{*this, action};
        auto command = it->second; // a command may rebind its own action
        command();
        ran = true;
    });
    return ran;
}
