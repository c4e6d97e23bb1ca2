#pragma once

// What every dialog does with a value the user typed: read it as a number,
// and refuse it with a message when it will not do.

#include <QString>

#include <optional>
#include <string>

// A number typed by the user ("." or the user's locale); nullopt for text
// that is no finite number.
std::optional<double> ReadNumber(const QString& text);
// A number greater than 0: what a scale, a factor or a divisor must be.
std::optional<double> ReadPositiveNumber(const QString& text);
// Tells the user why a value was refused; the caller keeps the last good value.
void RefuseInput(const std::string& text);
