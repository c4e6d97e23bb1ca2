/*
 * Gives checkable buttons an accessible interface whose toggle and press actions run the button's
 * own click. installButtonAccessibility registers a factory that answers for a checkable button
 * without a menu and returns null for other objects. The interface keeps no state of its own:
 * role, check state and name are read from the button at each request.
 */
#include "platform/ui/ButtonAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QToolButton>

namespace gv {
namespace {

// A doubled ampersand stands for a literal one, so it is parked as \x01 while the single markers
// are removed: "R&&D &Plan" becomes "R&D Plan".
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

class CheckableButton : public QAccessibleWidget {
public:
    explicit CheckableButton(QAbstractButton* b) : QAccessibleWidget(b) { addControllingSignal("toggled(bool)"); }

    QAccessible::Role role() const override
    {
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.pressed = button()->isDown();
        const auto* box = qobject_cast<const QCheckBox*>(button());
        // isChecked() is true for a partly checked box as well, so the mixed state is tested first
        // and reported in its place.
        if (box && box->checkState() == Qt::PartiallyChecked)
            s.checkStateMixed = true;
        else
            s.checked = button()->isChecked();
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins over the caption; without either, the base
        // class answers.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && !button()->text().isEmpty())
            return withoutMnemonic(button()->text());
        if (t == QAccessible::Accelerator)
            return QKeySequence::mnemonic(button()->text()).toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // Press is handled like toggle, and a disabled button swallows both without falling
        // through to the base class.
        if (action == toggleAction() || action == pressAction()) {
            // Exactly what a click does: the handlers that follow clicks run.
            if (widget()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }
};

QAccessibleInterface* checkableButtons(const QString&, QObject* object)
{
    auto* b = qobject_cast<QAbstractButton*>(object);
    if (!b || !b->isCheckable())
        return nullptr;
    // Buttons that open a menu keep the toolkit's interface.
    if (const auto* tool = qobject_cast<const QToolButton*>(b); tool && tool->menu())
        return nullptr;
    if (const auto* push = qobject_cast<const QPushButton*>(b); push && push->menu())
        return nullptr;
    return new CheckableButton(b);
}

} // namespace

void installButtonAccessibility()
{
    // The list ignores a factory it holds already.
    QAccessible::installFactory(checkableButtons);
}

} // namespace gv
