#pragma once

// The few file operations a project save and open need, behind an interface
// so that tests can make any step fail (tests run as root, where permissions
// stop nothing), and the sequence that saves a project file safely.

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

    static TPosixFileSystem& instance();
};

// Temporary file of a save, in the project's folder.
inline constexpr std::string_view kTempFileExt = ".e~~";
// The previous project file after a save, and after a phase save.
inline constexpr std::string_view kBackupExt = ".~ewd";
inline constexpr std::string_view kPhaseBackupExt = ".~ews";

// Saves `bytes` as `path` (through its symbolic links, which stay): writes
// and flushes the temporary file (the path with the extension ".e~~", or
// with ".e~~" added when that is the path itself), moves the previous file, when there is one, to
// the path with `backupExt`, then renames the temporary file to `path`.
// Something at `path` that is not a regular file is refused untouched.
// Any failure leaves the previous file at `path` as it was, removes the
// temporary file and throws EProjectFileSaveError with the reason.
// `outputFailure` is the first part of the message when the final rename fails.
std::string SaveTemporaryName(const std::string& path);
void SaveFileThroughTemporary(IProjectFileSystem& fs, const std::string& path, std::string_view bytes,
                              std::string_view backupExt, std::string_view outputFailure);
