// gravelon-calc [--balance] [--save OUT.ewd] FILE.ewd
//
// Calculates a project without a window and prints its quantities as one
// line of JSON; with --balance, balances the site, calculates again and
// prints a second line; with --save, then writes the project. A file that
// cannot be read or calculated gets one line on standard error and exit
// status 2.

#include "document/CalcRunner.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int Fail(const std::string& file, std::string reason)
{
    for (char& c : reason)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    // Runs of blanks left by line breaks become one.
    std::string text;
    for (const char c : reason)
        if (!(c == ' ' && !text.empty() && text.back() == ' '))
            text += c;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), text.c_str());
    return 2;
}

int Usage()
{
    std::fprintf(stderr, "usage: gravelon-calc [--balance] [--save OUT.ewd] FILE.ewd\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool balance = false;
    std::string save, file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--balance")
            balance = true;
        else if (a == "--save" && i + 1 < argc)
            save = argv[++i];
        else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else
            return Usage();
    }
    if (file.empty())
        return Usage();

    try {
        headless::Calculator calc;
        calc.Open(file);
        calc.LayOutGrid();
        calc.Calculate();
        std::printf("%s\n", calc.Json().c_str());
        if (balance) {
            calc.Balance();
            calc.Calculate();
            std::printf("%s\n", calc.Json().c_str());
        }
        std::fflush(stdout);
        if (!save.empty()) {
            try {
                calc.Save(save);
            } catch (const std::exception& e) {
                return Fail(save, e.what());
            }
        }
        return 0;
    } catch (const std::exception& e) {
        return Fail(file, e.what());
    } catch (...) {
        return Fail(file, "unknown error");
    }
}
