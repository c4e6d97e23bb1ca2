#pragma once

// Project and settings files made on Windows hold Windows-1252 text; the
// program keeps UTF-8. These convert at the file boundary.

#include <string>
#include <string_view>

// Every byte maps to one character. The five bytes Windows-1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, so that any file reads and writes back unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);

bool IsValidUtf8(std::string_view text);

// Characters Windows-1252 lacks, and bytes that are not valid UTF-8, become
// "?"; `replaced` (when given) is set true when that happened and is left
// alone otherwise, so one flag can collect a whole file.
std::string Utf8ToCp1252(std::string_view utf8, bool* replaced = nullptr);
