#pragma once

// What a calculation refuses before it starts and after it ends: a value
// the calculation reads that is no number or far beyond any site (the
// quantities built on it would not be finite), a grid that leaves no node
// inside the project, and a quantity that came out not finite. Each answer
// is the sentence the user is shown, naming the object and its field;
// empty when there is nothing to refuse.

#include <cstdint>
#include <string>

class TdmDirt_Base;
class TEarthworkTotals;

// The largest magnitude of a coordinate, elevation, depth or dimension the
// calculation takes: far beyond any site, far below what its products of
// three or four such values can hold.
inline constexpr double kLargestCalcValue = 1e9;

// The first value the calculation would read that is not finite or lies
// beyond kLargestCalcValue, named with its object and field.
std::string UnusableCalcValue(TdmDirt_Base& doc);

// Once the project's region set is loaded for a grid of cols x rows
// nodes: why no node of it lies inside the project.
std::string NoNodeInsideProject(TdmDirt_Base& doc, std::int32_t cols, std::int32_t rows);

// Once the quantities and totals are worked out: the first of them that is
// not a finite number, named with its object and field.
std::string NonFiniteQuantity(TdmDirt_Base& doc, const TEarthworkTotals& totals);
