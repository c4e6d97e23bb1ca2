#include "document/ProjectLock.h"

#include "platform/core/FileAccess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <cstdlib>
#include <random>

#include <pwd.h>
#include <unistd.h>

namespace {

// What lock files start with; a file without it is none of ours.
constexpr const char* kMagic = "Gravelon project lock";

std::string thisMachine()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "this machine";
    return name;
}

std::string thisUser()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    return "user " + std::to_string(::geteuid());
}

std::string now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The holder a lock file names; nullopt when it is no lock of ours.
std::optional<TLockHolder> readLock(const std::string& lockFile)
{
    std::string bytes;
    if (!gv::readRegularFile(lockFile, bytes, 4096).empty())
        return std::nullopt;
    TLockHolder h;
    bool ours = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (line == kMagic) {
            ours = true;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "user")
            h.user = value;
        else if (key == "machine")
            h.machine = value;
        else if (key == "time")
            h.time = value;
        else if (key == "token")
            h.token = value;
        else if (key == "pid")
            h.pid = std::strtol(value.c_str(), nullptr, 10);
    }
    if (!ours)
        return std::nullopt;
    return h;
}

// A lock left by a program that ended without removing it.
bool stale(const TLockHolder& h)
{
    return h.machine == thisMachine() && h.pid > 0 && ::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::string TProjectLock::LockFileName(const std::string& projectPath)
{
    return gv::sideFileName(projectPath, ".~lock");
}

namespace {
// GRAVELON_PROJECT_LOCKS=0 turns the locks off: the test suite opens its
// shared sample projects from many programs at once.
bool LocksOn()
{
    const char* on = std::getenv("GRAVELON_PROJECT_LOCKS");
    return !on || std::string(on) != "0";
}
} // namespace

std::optional<TLockHolder> TProjectLock::heldElsewhere(const std::string& projectPath) const
{
    if (!LocksOn())
        return std::nullopt;
    std::optional<TLockHolder> h = readLock(LockFileName(projectPath));
    if (!h || (!fToken.empty() && h->token == fToken) || stale(*h))
        return std::nullopt;
    return h;
}

bool TProjectLock::acquire(const std::string& projectPath)
{
    if (!LocksOn())
        return true;
    if (!fToken.empty() && fProject == projectPath)
        return true;
    release();
    if (heldElsewhere(projectPath))
        return false;
    const std::string lockFile = LockFileName(projectPath);
    // A stale lock, or a file of that name that is no lock: replaced. A
    // link there is removed itself, never written through.
    if (gv::entryAt(lockFile) != gv::EntryKind::None && gv::entryAt(lockFile) != gv::EntryKind::Folder)
        ::unlink(lockFile.c_str());
    thread_local std::mt19937_64 rng{std::random_device{}()};
    char token[32];
    std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(rng()));
    const std::string text = std::string(kMagic) + "\nuser=" + thisUser() + "\nmachine=" + thisMachine() +
                             "\npid=" + std::to_string(::getpid()) + "\ntime=" + now() + "\ntoken=" + token + "\n";
    if (!gv::writeNewFileSynced(lockFile, text).empty())
        return false;
    fProject = projectPath;
    fToken = token;
    return true;
}

void TProjectLock::release()
{
    if (fToken.empty())
        return;
    const std::string lockFile = LockFileName(fProject);
    if (const std::optional<TLockHolder> h = readLock(lockFile); h && h->token == fToken)
        ::unlink(lockFile.c_str());
    fProject.clear();
    fToken.clear();
}
