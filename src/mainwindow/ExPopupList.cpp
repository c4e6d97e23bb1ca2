/*
 * Puts one event filter on the application and, when a free-standing popup menu shows or hides,
 * sends custom events to the active window. The filter only announces and swallows nothing, so the
 * menus still get their own events.
 */
#include "ExPopupList.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// The application object owns the list; QPointer turns null when the list is destroyed, so
// installed() does not report a dead one.
QPointer<TExPopupList> g_list;

// A type is registered on first use and kept in its slot, where 0 means not yet registered, so
// later calls give the same number.
QEvent::Type registered(int& slot)
{
    if (slot == 0)
        slot = QEvent::registerEventType();
    return QEvent::Type(slot);
}

int g_closed = 0, g_entered = 0, g_left = 0;

} // namespace

QEvent::Type TExPopupList::MenuLoopClosedEvent() { return registered(g_closed); }
QEvent::Type TExPopupList::MenuLoopEnteredEvent() { return registered(g_entered); }
QEvent::Type TExPopupList::MenuLoopLeftEvent() { return registered(g_left); }

TExPopupList::TExPopupList(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("ExPopupList")); }

void TExPopupList::install()
{
    if (g_list || !qApp)
        return;
    g_list = new TExPopupList(qApp);
    qApp->installEventFilter(g_list);
}

bool TExPopupList::installed() { return !g_list.isNull(); }

bool TExPopupList::IsPopupMenu(const QObject* object)
{
    const auto* menu = qobject_cast<const QMenu*>(object);
    if (!menu)
        return false;
    // A menu bar's menu or a submenu hangs on another widget through its menu action.
    for (const QObject* owner : menu->menuAction()->associatedObjects())
        if (qobject_cast<const QMenu*>(owner) || qobject_cast<const QMenuBar*>(owner))
            return false;
    return true;
}

void TExPopupList::notify(QEvent::Type type)
{
    // Without an active window the event is dropped. It can live on the stack because sendEvent()
    // returns only after it has been handled.
    QWidget* form = QApplication::activeWindow();
    if (!form)
        return;
    QEvent event(type);
    QCoreApplication::sendEvent(form, &event);
}

bool TExPopupList::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && IsPopupMenu(watched)) {
        if (e->type() == QEvent::Show) {
            notify(MenuLoopEnteredEvent());
        } else {
            // Closed first, then the loop left: the order of the platform this follows.
            notify(MenuLoopClosedEvent());
            notify(MenuLoopLeftEvent());
        }
    }
    return QObject::eventFilter(watched, e);
}
