#pragma once

// Walks a window as a screen reader does: every control a user can operate
// must be found by a name, its caption or its buddy label.

#include "platform/ui/PaintBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// The controls under root that a reader finds without a name, as
// "objectName/class". A control inside a group box of several controls that
// has no name of its own is unnamed too: the reader would only repeat the
// group's title.
inline QStringList unnamedControls(QWidget* root)
{
    const auto isControl = [](const QWidget* c) {
        return qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QLineEdit*>(c) ||
               qobject_cast<const QComboBox*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
               qobject_cast<const QAbstractItemView*>(c) || qobject_cast<const gv::PaintBox*>(c);
    };
    const auto partOfAnother = [](const QWidget* c) {
        const QWidget* p = c->parentWidget();
        return p && (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
                     (p->parentWidget() && qobject_cast<const QComboBox*>(p->parentWidget())) ||
                     qobject_cast<const QAbstractItemView*>(p));
    };
    QStringList unnamed;
    for (QWidget* c : root->findChildren<QWidget*>()) {
        if (!isControl(c) || c->objectName().startsWith(QLatin1String("qt_")) || partOfAnother(c))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
        bool onlyTheGroup = false;
        const auto* button = qobject_cast<const QAbstractButton*>(c);
        const bool ownCaption = !c->accessibleName().isEmpty() || (button && !button->text().isEmpty());
        if (const auto* group = qobject_cast<const QGroupBox*>(c->parentWidget());
            group && !ownCaption && name == group->title().remove(QLatin1Char('&')).trimmed()) {
            int controls = 0;
            for (const QWidget* sibling : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                controls += isControl(sibling) ? 1 : 0;
            onlyTheGroup = controls > 1;
        }
        if (name.isEmpty() || onlyTheGroup)
            unnamed << c->objectName() + QLatin1Char('/') + QLatin1String(c->metaObject()->className());
    }
    return unnamed;
}
