#pragma once

// What a calculation will need of the machine's memory, asked before it
// allocates, so that a project too large for the machine is refused with a
// message instead of the system ending the program halfway.

#include <cstdint>
#include <string>

// The bytes a calculation over cols x rows nodes holds at its peak: the
// surface model's grid and its working copies, and for strata, two whole
// grids and one thickness per node and stratum.
std::uint64_t CalcBytesNeeded(double cols, double rows, std::int32_t strata);

// What this process may use: the machine's memory, or less where a limit
// on the process says so.
std::uint64_t MachineMemoryBytes();

// "" when the calculation fits in `available` bytes, else the message that
// refuses it, naming the grid and both sizes.
std::string CalcMemoryRefusal(double cols, double rows, std::int32_t strata, std::uint64_t available);
