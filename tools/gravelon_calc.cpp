// gravelon-calc [--balance] [--save OUT.ewd] FILE.ewd
//
// Calculates a project without a window and prints its quantities as one
// line of JSON (the balance as the Calculations page shows it, or, where it
// shows none, {"none": why}); with --balance, balances the site, calculates
// again and prints a second line; with --save, then writes the project.
// Every box the program would have shown goes to standard error with the
// answer given. A file that cannot be read, or a calculation the program
// stops, marks as failed or refuses (a value or quantity that is not a
// finite number), gets its reason on standard error and exit status 2; so
// does output that cannot be written (the project is saved all the same).
// The tool never waits on a question: --save over a file that changed on
// disk after the tool read it (another window or program saved it) is
// refused with status 2 and the file is left as that save made it; a
// missing project is not put back from its backup (the tool only names it).

#include "document/CalcRunner.h"
#include "platform/core/FailureText.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>

namespace {

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    // Runs of blanks left by line breaks become one.
    std::string out;
    for (const char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    return out;
}

// The texts of the boxes printed so far: a reason that only repeats one is not printed again.
std::set<std::string> printedBoxes;

int Fail(const std::string& file, const std::string& reason)
{
    if (printedBoxes.count(OneLine(reason)))
        return 2;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), OneLine(reason).c_str());
    return 2;
}

int Usage()
{
    std::fprintf(stderr, "usage: gravelon-calc [--balance] [--save OUT.ewd] FILE.ewd\n");
    return 2;
}

const char* IconName(gv::MsgIcon icon)
{
    switch (icon) {
    case gv::MsgIcon::Error:
        return "error";
    case gv::MsgIcon::Warning:
        return "warning";
    case gv::MsgIcon::Question:
        return "question";
    case gv::MsgIcon::Information:
        return "information";
    default:
        return "message";
    }
}

// Prints a line of results; false once standard output cannot take it.
bool PrintLine(const std::string& line)
{
    return std::fputs(line.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool balance = false, haveSave = false;
    std::string save, file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--balance" && !balance) {
            balance = true;
        } else if (a == "--save" && !haveSave && i + 1 < argc && argv[i + 1][0] != '\0') {
            haveSave = true;
            save = argv[++i];
        } else if (!a.empty() && a[0] != '-' && file.empty()) {
            file = a;
        } else {
            return Usage();
        }
    }
    if (file.empty())
        return Usage();

    // A closed pipe is a failed write, not the end of the tool before it saves.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        headless::Calculator calc;
        calc.ui.onBox = [&file](const gv::MessageBoxRequest& b) {
            const std::string text = OneLine(b.text);
            std::fprintf(stderr, "%s: %s box \"%s\": %s\n", file.c_str(), IconName(b.icon), b.title.c_str(),
                         text.c_str());
            printedBoxes.insert(text);
        };
        calc.Open(file);
        calc.LayOutGrid();
        calc.Calculate();
        int outputErr = 0;
        if (!PrintLine(calc.Json()))
            outputErr = errno ? errno : EIO;
        if (balance) {
            calc.Balance();
            calc.Calculate();
            if (!outputErr && !PrintLine(calc.Json()))
                outputErr = errno ? errno : EIO;
        }
        if (haveSave) {
            try {
                calc.Save(save);
            } catch (const std::exception& e) {
                if (outputErr)
                    Fail("standard output", std::strerror(outputErr));
                return Fail(save, gv::failureText(e));
            }
        }
        if (outputErr)
            return Fail("standard output", std::strerror(outputErr));
        return 0;
    } catch (const std::exception& e) {
        return Fail(file, gv::failureText(e));
    } catch (...) {
        return Fail(file, "unknown error");
    }
}
