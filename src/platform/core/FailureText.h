#pragma once

// What a caught failure tells the user. Memory running out is named as
// such, not by the library's class name ("std::bad_alloc").

#include <exception>
#include <new>
#include <string>

namespace gv {

inline std::string failureText(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "There is not enough memory for this: close other programs, or work on a smaller project.";
    return e.what();
}

} // namespace gv
