/*
 * Reads, writes, moves and replaces whole files through Linux system calls and reports failures as
 * text for the user, where an empty string means success. Reads go through one bounded loop that
 * accepts regular files only. A replacing save passes through a TemporaryFile in a fixed order:
 * create, write, finish, replace; the destructor removes whatever was not placed. New names come
 * from fittedName, which keeps them within the folder's name limit. Functions that write first
 * call ignoreFileSizeSignal, so that a size limit comes back as an error.
 */
#include "platform/core/FileAccess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace gv {

namespace {

// Error 0 becomes EIO, so a failure is not reported as strerror's text for success.
std::string errnoText(int err)
{
    return std::strerror(err ? err : EIO);
}

// Owns one descriptor and closes it on every way out, early returns included. Copies are forbidden
// because two owners would close the same number, which may by then belong to another file.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives up ownership so that the caller can close the descriptor itself and see the result;
    // the destructor then finds -1 and does nothing.
    int release()
    {
        const int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

// Uses the larger unit only when the size divides evenly: 1048576 gives "1 MB", 1572864 gives
// "1536 KB", and 1500 stays "1500 bytes".
std::string sizeText(std::uint64_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// "a/b.txt" gives "a" and "/b.txt" gives "/". A bare name gives an empty string, which the
// functions here take as the current folder.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// On success the result is empty and bytes holds the whole file; on any failure bytes is empty. A
// missing file sets *missing as well as returning a reason, so a caller can tell absence from
// other errors.
std::string readRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes, bool* missing,
                            const std::function<std::string(std::string_view)>& checkStart)
{
    bytes.clear();
    if (missing)
        *missing = false;
    // Asked before opening: opening a FIFO waits for a writer, and opening a
    // device may do something.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        // Nothing there, nor can there be (a file stands where a folder would).
        if (missing && (err == ENOENT || err == ENOTDIR))
            *missing = true;
        return errnoText(err);
    }
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    // Without waiting, should a FIFO have been put there since.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return errnoText(errno);
    // Asked again of the open descriptor, since the path may name another file by now; type and
    // size then belong to what is really read.
    if (::fstat(fd.get(), &st) != 0)
        return errnoText(errno);
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    const std::string tooLarge = "it is larger than " + sizeText(maxBytes);
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return tooLarge;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            bytes.clear();
            return errnoText(err);
        }
        if (n == 0)
            break;
        // A file that grows while it is read stops at the limit all the same.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            bytes.clear();
            return tooLarge;
        }
        const bool first = bytes.empty();
        bytes.append(buf, static_cast<std::size_t>(n));
        // checkStart runs once, on what the first read delivered (at most 64 KB), so a wrong kind
        // of file is refused before the rest is read. An empty file ends the loop without reaching
        // it.
        if (first && checkStart) {
            if (std::string why = checkStart(bytes); !why.empty()) {
                bytes = std::string();
                return why;
            }
        }
    }
    return {};
}

std::string libraryFileProblem(const std::string& path)
{
    if (path.find('/') == std::string::npos)
        return {}; // searched for by the loader in the system's folders
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errnoText(errno);
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    return {};
}

// Follows links by hand to the file a save must replace, because renaming onto a link would
// replace the link itself. A link to a name that does not exist yet succeeds, with target set to
// that name.
std::string resolveSaveTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? std::string() : errnoText(errno); // a new file
        if (S_ISREG(st.st_mode))
            return {};
        if (S_ISDIR(st.st_mode))
            return "it is a folder";
        if (!S_ISLNK(st.st_mode))
            return "it is not a regular file";
        // Forty links are followed and the next one is refused, so links that form a circle end
        // here.
        if (hops >= 40)
            return errnoText(ELOOP);
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return errnoText(errno);
        // readlink writes no terminating zero; only the returned length says where the text ends.
        const std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] == '/') {
            target = link;
        } else {
            // A relative link counts from the folder holding the link, not the current one: "/a/l"
            // pointing to "b/f" becomes "/a/b/f".
            const std::string dir = folderOf(target);
            target = dir.empty() ? link : (dir == "/" ? "/" + link : dir + "/" + link);
        }
    }
}

// With current folder "/home", "././a" becomes "/home/a"; ".." parts stay as they are. The path
// comes back unchanged when it is empty, already absolute, or the current folder cannot be found.
std::string absolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::string rest = path;
    while (rest.rfind("./", 0) == 0)
        rest.erase(0, 2);
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return path;
    const std::string cwd = buf;
    return cwd == "/" ? "/" + rest : cwd + "/" + rest;
}

std::size_t maxNameBytes(const std::string& folder)
{
    // pathconf gives -1 both on an error and when there is no limit; 255 serves for either.
    const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

// The tail is kept whole and only the stem is shortened. With a limit of 255 and a tail of 4
// bytes, 242 bytes of stem remain, plus 9 for "~" and eight hex digits. The hash depends on the
// stem alone, so the same input gives the same name each time.
std::string fittedName(const std::string& folder, const std::string& stem, std::string_view tail)
{
    const std::string prefix = folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/");
    const std::size_t limit = maxNameBytes(folder);
    if (stem.size() + tail.size() <= limit)
        return prefix + stem + std::string(tail);
    // FNV-1a of the whole stem: two long names that share their start keep apart.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : stem)
        hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    const std::size_t room = limit > tail.size() + 9 ? limit - tail.size() - 9 : 0;
    std::size_t cut = std::min(room, stem.size());
    // Not inside a character of several bytes.
    while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
        --cut;
    return prefix + stem.substr(0, cut) + mark + std::string(tail);
}

// With ".bak", "dir/plan.txt" gives "dir/plan.bak". Where that would be the file's own name, the
// whole name becomes the stem: "plan.bak" gives "plan.bak.bak".
std::string sideFileName(const std::string& path, std::string_view ext)
{
    const std::string folder = folderOf(path);
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem + std::string(ext) == name)
        stem = name;
    return fittedName(folder, stem, ext);
}

// Looks at the entry itself, so a link is Other even when it leads to a regular file or nowhere.
EntryKind entryAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return EntryKind::None;
    if (S_ISREG(st.st_mode))
        return EntryKind::Regular;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

std::string writeNewFileSynced(const std::string& path, std::string_view bytes)
{
    ignoreFileSizeSignal();
    // O_EXCL: never an existing file, a FIFO, nor a link planted there.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0)
        return errnoText(errno);
    std::string why = writeAll(fd.get(), bytes);
    // Some file systems cannot flush; their data is as safe as it gets.
    if (why.empty() && ::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS)
        why = errnoText(errno);
    if (why.empty() && ::close(fd.release()) != 0)
        why = errnoText(errno);
    // Reached only after this call created the file, so a file that made the open fail is left
    // alone.
    if (!why.empty())
        ::unlink(path.c_str());
    return why;
}

// Appends a random part to the whole name, as in "plan.txt.kept-0a1b2c3d", and tries up to 16
// names while they are taken; another error ends the loop at once. keptAs is set only on success.
std::string moveAside(const std::string& path, std::string& keptAs)
{
    thread_local std::mt19937_64 rng{std::random_device{}()};
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        char part[32];
        std::snprintf(part, sizeof part, ".kept-%08llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
        const std::string to = fittedName(folderOf(path), name, part);
        // Never over another file: renameat2 refuses an existing name, and
        // where the file system cannot, a new link does the same.
        int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::link(path.c_str(), to.c_str());
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is taken back; the error is saved first because that unlink may change errno.
            if (rc == 0 && ::unlink(path.c_str()) != 0) {
                const int e = errno;
                ::unlink(to.c_str());
                return errnoText(e);
            }
        }
        if (rc == 0) {
            keptAs = to;
            syncFolder(folderOf(path));
            return {};
        }
        err = errno;
    }
    return errnoText(err);
}

std::string hardLink(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) != 0)
        return errnoText(errno);
    return {};
}

// Device, inode, size and modification time in nanoseconds: a file replaced by rename shows
// through its inode even if size and time agree.
std::string fileStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// Follows links, so a link and its file, or two hard links, count as the same. False if either
// cannot be looked up.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool isReadOnlyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // The write bits count for the administrator too, who may write anything.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Looks for a cause after the fact: first the process's file size limit, then a file system with
// no blocks left for ordinary users. Empty when neither applies.
std::string whyWritesStopped(int fd)
{
    struct stat st {};
    rlimit limit {};
    if (::fstat(fd, &st) == 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) >= limit.rlim_cur)
        return std::strerror(EFBIG);
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) == 0 && fs.f_bavail == 0)
        return std::strerror(ENOSPC);
    return {};
}

// By default this signal ends the process when a write passes the size limit; ignored, the write
// fails with EFBIG instead. The setting holds for the whole process.
void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty() && !placed_)
        ::unlink(path_.c_str());
}

// The file stands in the target's own folder because rename works only within one file system.
// "plan.txt" with suffix ".tmp" gives a name like "plan.txt.0a1b2c3d.tmp".
std::string TemporaryFile::create(const std::string& target, std::string_view suffix)
{
    ignoreFileSizeSignal();
    thread_local std::mt19937_64 rng{std::random_device{}()};
    int err = EEXIST;
    for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
        char part[32];
        std::snprintf(part, sizeof part, ".%08llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
        const auto slash = target.rfind('/');
        const std::string name = fittedName(folderOf(target), slash == std::string::npos ? target : target.substr(slash + 1),
                                            std::string(part) + std::string(suffix));
        // O_EXCL: never an existing file, nor through a link planted there.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = name;
            return {};
        }
        err = errno;
    }
    return errnoText(err);
}

// One write may take only part of the bytes, so the loop goes on from where it stopped.
std::string writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Empties and refills the existing file rather than replacing it, so its inode, permissions and
// hard links stay, and a link is written through.
std::string writeFileSynced(const std::string& path, std::string_view bytes)
{
    ignoreFileSizeSignal();
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return errnoText(errno);
    if (std::string why = writeAll(fd.get(), bytes); !why.empty())
        return why;
    if (::fsync(fd.get()) != 0)
        return errnoText(errno);
    if (::close(fd.release()) != 0)
        return errnoText(errno);
    return {};
}

// A rename changes the folder, not the file, so the folder needs its own flush for the new name to
// last. Failures are ignored, as the file is already in place.
void syncFolder(const std::string& folder)
{
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

std::string TemporaryFile::write(std::string_view bytes)
{
    return writeAll(fd_, bytes);
}

// Must come before replace, so that the target's name does not come to stand for data not yet
// flushed.
std::string TemporaryFile::finish()
{
    // Some file systems cannot flush; their data is as safe as it gets.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        return errnoText(errno);
    const int fd = fd_;
    // Cleared before the close is judged, so the destructor does not close the number a second
    // time even if this close fails.
    fd_ = -1;
    if (::close(fd) != 0)
        return errnoText(errno);
    return {};
}

std::string TemporaryFile::replace(const std::string& target)
{
    struct stat st {};
    // The rename brings in a new inode, so the old file's permission bits are copied first; a new
    // target keeps those given at creation.
    if (::stat(target.c_str(), &st) == 0)
        (void)::chmod(path_.c_str(), st.st_mode & 07777);
    if (::rename(path_.c_str(), target.c_str()) != 0)
        return errnoText(errno);
    placed_ = true;
    syncFolder(folderOf(target));
    return {};
}

// Each step runs only if the one before succeeded. Until the final rename the target keeps its old
// content, and after a failure temp's destructor deletes the unfinished file.
std::string replaceFile(const std::string& target, std::string_view bytes, std::string_view suffix)
{
    TemporaryFile temp;
    std::string why = temp.create(target, suffix);
    if (why.empty())
        why = temp.write(bytes);
    if (why.empty())
        why = temp.finish();
    if (why.empty())
        why = temp.replace(target);
    return why;
}

} // namespace gv
