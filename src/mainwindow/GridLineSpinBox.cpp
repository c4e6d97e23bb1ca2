/*
 * Translates between a spin box number and a name shown for it. No reverse table is kept: a typed
 * name is found by naming the values from minimum to maximum in turn and comparing. Without a
 * naming function the plain QSpinBox behaviour applies.
 */
#include "GridLineSpinBox.h"

#include <QLineEdit>

TGridLineSpinBox::TGridLineSpinBox(QWidget* parent) : QSpinBox(parent) {}

void TGridLineSpinBox::setNames(Names names)
{
    fNames = std::move(names);
    // Shows the value by its new name.
    lineEdit()->setText(textFromValue(value()));
}

QString TGridLineSpinBox::textFromValue(int value) const
{
    return fNames ? fNames(value) : QSpinBox::textFromValue(value);
}

int TGridLineSpinBox::valueNamed(const QString& text) const
{
    const QString wanted = text.trimmed();
    for (int v = minimum(); v <= maximum(); ++v)
        if (textFromValue(v).compare(wanted, Qt::CaseInsensitive) == 0)
            return v;
    // Callers read a negative result as no match, so named lines count from 0.
    return -1;
}

int TGridLineSpinBox::valueFromText(const QString& text) const
{
    if (!fNames)
        return QSpinBox::valueFromText(text);
    const int v = valueNamed(text);
    // Text that names no line leaves the current value in place.
    return v >= 0 ? v : value();
}

QValidator::State TGridLineSpinBox::validate(QString& text, int& pos) const
{
    if (!fNames)
        return QSpinBox::validate(text, pos);
    if (valueNamed(text) >= 0)
        return QValidator::Acceptable;
    // Part of a name may still be typed on to a whole one.
    const QString typed = text.trimmed();
    // Empty text begins any name, so the field can be cleared while typing.
    for (int v = minimum(); v <= maximum(); ++v)
        if (textFromValue(v).startsWith(typed, Qt::CaseInsensitive))
            return QValidator::Intermediate;
    return QValidator::Invalid;
}
