#pragma once

// Every record of a table, whatever its filter and master show, as one line
// per record: the named fields' values separated by single spaces. Spaces
// inside a value become '_', booleans 1 or 0, reals in their shortest form.

#include "document/dm_Dirt_Internal.h"

#include <sstream>
#include <string>
#include <vector>

namespace gvtest {

using Rows = std::vector<std::string>;

inline std::string FieldText(const gv::Field& f)
{
    std::ostringstream out;
    switch (f.dataType()) {
    case gv::FieldType::Boolean: out << (f.asBoolean() ? 1 : 0); break;
    case gv::FieldType::Float: out << f.asFloat(); break;
    case gv::FieldType::Integer: out << f.asInteger(); break;
    default: {
        std::string s = f.asString();
        for (char& ch : s)
            if (ch == ' ')
                ch = '_';
        out << s;
    }
    }
    return out.str();
}

inline Rows AllRows(gv::Dataset& t, const std::vector<const char*>& fields)
{
    dmdirt::Detached alone(t);
    dmdirt::Unfiltered all(t);
    Rows out;
    for (t.first(); !t.eof(); t.next()) {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line.append(i == 0 ? "" : " ").append(FieldText(t.fieldByName(fields[i])));
        out.push_back(line);
    }
    return out;
}

} // namespace gvtest
