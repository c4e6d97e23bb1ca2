#pragma once

// The widgets of a kind that are on screen under a widget. A widget that is
// hidden, or on a hidden page, paints all of itself when it is shown, so a
// change of how things are drawn need only reach the ones shown; walking
// every page of a large window for them costs more than the repaint.

#include <QWidget>

namespace gv {

template <typename T, typename F>
void forEachShown(QWidget* root, F&& f)
{
    if (!root->isVisible())
        return;
    for (QObject* child : root->children()) {
        if (!child->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(child);
        if (!w->isVisible())
            continue;
        if (auto* t = qobject_cast<T*>(w))
            f(t);
        forEachShown<T>(w, f);
    }
}

} // namespace gv
