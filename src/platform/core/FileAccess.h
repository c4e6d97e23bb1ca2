#pragma once

// Reading and replacing files safely, for every file the program reads or
// writes whole: project files, the settings file, the class registry and
// report exports. Each function answers "" on success, else the reason in
// words.
//
//   std::string bytes;
//   if (std::string why = gv::readRegularFile(path, bytes, 1 << 20); !why.empty()) ...
//
//   std::string target;
//   gv::resolveSaveTarget(path, target);        // through links; refuses a FIFO or device
//   gv::TemporaryFile temp;
//   temp.create(target, ".part");               // a fresh name, never an existing file
//   temp.write(bytes); temp.finish(); temp.replace(target);

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace gv {

// Reads a whole regular file. A FIFO, device or folder is refused without
// waiting on it, and so is a file longer than maxBytes. `missing` is set
// when nothing is there.
// `checkStart`, when given, judges the first bytes (up to 64 KB) before
// the rest is read: its answer, when not "", is the reason the file is refused.
std::string readRegularFile(const std::string& path, std::string& bytes,
                            std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max(),
                            bool* missing = nullptr,
                            const std::function<std::string(std::string_view)>& checkStart = {});

// "" when the path names a regular file (through its links) or a bare name
// the loader searches for; otherwise why it cannot be loaded. Asked before
// a library is loaded: the loader would wait forever on a FIFO.
std::string libraryFileProblem(const std::string& path);

// The file a save of `path` writes: the end of its chain of symbolic links.
// "" when that is a regular file or nothing yet, else why it cannot be
// written (something there that is not a regular file).
std::string resolveSaveTarget(const std::string& path, std::string& target);

// The path from the root: a relative one is taken from the current folder
// (its bytes as they are, nothing resolved).
std::string absolutePath(const std::string& path);

// The longest name (one path component, in bytes) the folder takes.
std::size_t maxNameBytes(const std::string& folder);

// `folder`/`stem``tail`. When that name is longer than the folder takes,
// the stem is cut at a character boundary and a hash of the whole stem is
// added in its place, so that the same stem always gives the same name.
std::string fittedName(const std::string& folder, const std::string& stem, std::string_view tail);

// The name of a file kept beside `path` (a temporary file, a backup, a
// lock): its extension replaced by `ext`, or `ext` added when that would be
// `path` itself; shortened as fittedName does where the full name is too long.
std::string sideFileName(const std::string& path, std::string_view ext);

// What stands at a name, its links not followed (a link is Other).
enum class EntryKind { None, Regular, Folder, Other };
EntryKind entryAt(const std::string& path);

// Creates a file that must not exist yet (nothing there is followed,
// truncated or waited on), writes the bytes, flushes and closes it. On
// failure the file it created is removed again.
std::string writeNewFileSynced(const std::string& path, std::string_view bytes);

// Moves whatever stands at `path` (a link itself, not what it leads to) to
// a fresh name beside it, given in `keptAs`.
std::string moveAside(const std::string& path, std::string& keptAs);

// A second name for an existing file (its links not followed).
std::string hardLink(const std::string& from, const std::string& to);

// What identifies the file's present content (device, inode, size and
// modification time), "" when there is none: it changes when the file is
// replaced or written.
std::string fileStamp(const std::string& path);

// True when both names lead to one existing file (the same device and inode).
bool sameFile(const std::string& a, const std::string& b);

// True when an existing file may not be replaced: no one has write
// permission on it, or the user has none.
bool isReadOnlyFile(const std::string& path);

// Writes all the bytes to an open file, going on after interruptions.
std::string writeAll(int fd, std::string_view bytes);
// Creates or truncates the file, writes the bytes and flushes them to the disk.
std::string writeFileSynced(const std::string& path, std::string_view bytes);
// Flushes a folder's entries (after renames); failure is not an error.
void syncFolder(const std::string& folder);

// Why writes to an open file stopped, for a writer that reported no reason
// (a write cut short sets none): the disk is full, or the file reached the
// file-size limit. "" when neither holds.
std::string whyWritesStopped(int fd);

// Past a file-size limit a write then fails with "File too large", as on a
// full disk, instead of the signal ending the program.
void ignoreFileSizeSignal();

// A new file beside a target, created under a name no file had before
// (the target's name, a random part and the suffix), so that nothing already
// there, a planted link included, is opened or removed. It is removed again
// unless it replaces the target.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string create(const std::string& target, std::string_view suffix);
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    std::string write(std::string_view bytes);
    // Flushes the file to the disk and closes it: a full disk shows here at
    // the latest.
    std::string finish();
    // Gives the file the permissions of the target, when there is one, and
    // renames it over the target.
    std::string replace(const std::string& target);

private:
    std::string path_;
    int fd_ = -1;
    bool placed_ = false;
};

// The whole sequence: the bytes written to a temporary file beside the
// target, flushed, and renamed over it; any failure leaves the target as it
// was and no temporary file behind.
std::string replaceFile(const std::string& target, std::string_view bytes, std::string_view suffix);

} // namespace gv
