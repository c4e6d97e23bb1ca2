#pragma once

// The few file operations a project save and open need, behind an interface
// so that tests can make any step fail (tests run as root, where permissions
// stop nothing), and the sequence that saves a project file safely.

#include "platform/core/FileAccess.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A project file that could not be written; the message says why.
class EProjectFileSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IProjectFileSystem {
public:
    virtual ~IProjectFileSystem() = default;

    // Each returns "" on success, else the reason in words.
    // Reads a whole regular file.
    virtual std::string readFile(const std::string& path, std::string& bytes) = 0;
    // Creates or truncates the file, writes the bytes and flushes them to disk.
    virtual std::string writeFileSynced(const std::string& path, std::string_view bytes) = 0;
    // Replaces `to` when it is a file.
    virtual std::string rename(const std::string& from, const std::string& to) = 0;
    virtual std::string remove(const std::string& path) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    // Flushes a folder's entries (after renames); failure is not an error.
    virtual void syncFolder(const std::string& folder) = 0;
    // The file a save of `path` writes: the end of its chain of symbolic
    // links. Returns "" on success, else why it cannot be saved (something
    // there that is not a regular file).
    virtual std::string saveTarget(const std::string& path, std::string& target)
    {
        target = path;
        return {};
    }
    // What stands at a name, links not followed.
    virtual gv::EntryKind entryAt(const std::string& path)
    {
        return fileExists(path) ? gv::EntryKind::Regular : gv::EntryKind::None;
    }
    // Creates a file that must not exist yet, writes and flushes it; on
    // failure nothing of it is left.
    virtual std::string writeNewFile(const std::string& path, std::string_view bytes)
    {
        if (entryAt(path) != gv::EntryKind::None)
            return "File exists";
        std::string why = writeFileSynced(path, bytes);
        if (!why.empty())
            (void)remove(path);
        return why;
    }
    // A second name for a file; a file system without them answers why not.
    virtual std::string link(const std::string& /*from*/, const std::string& /*to*/)
    {
        return "Operation not supported";
    }
    // Moves whatever stands at `path` to a fresh name beside it.
    virtual std::string moveAside(const std::string& /*path*/, std::string& /*keptAs*/)
    {
        return "Operation not supported";
    }
    // What identifies the file's present content; "" when there is none.
    virtual std::string stamp(const std::string& /*path*/) { return {}; }
    // Gives `to` the permissions of `from`, where the file system has them.
    virtual void copyPermissions(const std::string& /*from*/, const std::string& /*to*/) {}
};

// The real file system.
class TPosixFileSystem : public IProjectFileSystem {
public:
    std::string readFile(const std::string& path, std::string& bytes) override;
    std::string writeFileSynced(const std::string& path, std::string_view bytes) override;
    std::string rename(const std::string& from, const std::string& to) override;
    std::string remove(const std::string& path) override;
    bool fileExists(const std::string& path) override;
    void syncFolder(const std::string& folder) override;
    std::string saveTarget(const std::string& path, std::string& target) override;
    gv::EntryKind entryAt(const std::string& path) override;
    std::string writeNewFile(const std::string& path, std::string_view bytes) override;
    std::string link(const std::string& from, const std::string& to) override;
    std::string moveAside(const std::string& path, std::string& keptAs) override;
    std::string stamp(const std::string& path) override;
    void copyPermissions(const std::string& from, const std::string& to) override;

    static TPosixFileSystem& instance();
};

// The file system projects are opened and saved through: the real one
// unless a test or a fault-injecting layer puts another in place (nullptr
// puts the real one back).
IProjectFileSystem& ProjectFileSystem();
void setProjectFileSystem(IProjectFileSystem* fs);

// The largest file taken for a project: many times the largest real one.
inline constexpr std::uint64_t kMaxProjectFileBytes = 256ull << 20;

// Temporary file of a save, in the project's folder.
inline constexpr std::string_view kTempFileExt = ".e~~";
// The previous project file after a save, and after a phase save.
inline constexpr std::string_view kBackupExt = ".~ewd";
inline constexpr std::string_view kPhaseBackupExt = ".~ews";

// The temporary file of a save of `path`: the path with the extension
// ".e~~" (".e~~" added when that is the path itself), shortened where the
// folder takes no name that long.
std::string SaveTemporaryName(const std::string& path);
// The backup of `path` with the extension given, shortened the same way.
std::string SaveBackupName(const std::string& path, std::string_view backupExt);

// Saves `bytes` as `path` (through its symbolic links, which stay). The
// temporary file is created new, never through anything already at its
// name: something left there (by a save that was stopped, or put there) is
// moved aside first and `keptAside` names where it went. Once the temporary
// file is written and flushed, the previous file gets the backup name as a
// second name (a copy where the file system has no links) and the
// temporary file is renamed over `path`: a stop at any moment leaves the
// old or the new complete project at `path`. Something at `path` that is
// not a regular file is refused untouched. Any failure leaves the previous
// file at `path` as it was, removes the temporary file and throws
// EProjectFileSaveError with the reason. `outputFailure` is the first part
// of the message when the final rename fails.
void SaveFileThroughTemporary(IProjectFileSystem& fs, const std::string& path, std::string_view bytes,
                              std::string_view backupExt, std::string_view outputFailure,
                              std::string* keptAside = nullptr);
