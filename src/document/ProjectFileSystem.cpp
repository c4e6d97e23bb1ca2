#include "document/ProjectFileSystem.h"

#include "document/ProjectFileLines.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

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
    int release()
    {
        const int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

} // namespace

std::string TPosixFileSystem::readFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errnoText(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return errnoText(errno);
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return std::string();
}

std::string TPosixFileSystem::writeFileSynced(const std::string& path, std::string_view bytes)
{
    // Past a file-size limit a write then fails with EFBIG, as on a full
    // disk, instead of the signal ending the program.
    static const bool ignoreSizeSignal = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignoreSizeSignal;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return errnoText(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errnoText(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        return errnoText(errno);
    if (::close(fd.release()) != 0)
        return errnoText(errno);
    return std::string();
}

std::string TPosixFileSystem::rename(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return errnoText(errno);
    return std::string();
}

std::string TPosixFileSystem::remove(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return errnoText(errno);
    return std::string();
}

bool TPosixFileSystem::fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void TPosixFileSystem::syncFolder(const std::string& folder)
{
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());
}

std::string TPosixFileSystem::saveTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? std::string() : errnoText(errno); // a new file
        if (S_ISREG(st.st_mode))
            return {};
        if (!S_ISLNK(st.st_mode))
            return "it is not a regular file";
        if (hops >= 40)
            return errnoText(ELOOP);
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return errnoText(errno);
        const std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] == '/') {
            target = link;
        } else {
            const std::string dir = ExtractFileDir(target);
            target = dir.empty() ? link : dir + "/" + link;
        }
    }
}

TPosixFileSystem& TPosixFileSystem::instance()
{
    static TPosixFileSystem fs;
    return fs;
}

std::string SaveTemporaryName(const std::string& path)
{
    std::string temp = ChangeFileExt(path, kTempFileExt);
    if (temp == path)
        temp += kTempFileExt;
    return temp;
}

void SaveFileThroughTemporary(IProjectFileSystem& fs, const std::string& linkPath, std::string_view bytes,
                              std::string_view backupExt, std::string_view outputFailure)
{
    std::string path;
    std::string why = fs.saveTarget(linkPath, path);
    if (!why.empty())
        throw EProjectFileSaveError(std::string(outputFailure) + linkPath + "\n" + why);
    const std::string temp = SaveTemporaryName(path);
    why = fs.writeFileSynced(temp, bytes);
    if (!why.empty()) {
        if (fs.fileExists(temp))
            (void)fs.remove(temp);
        throw EProjectFileSaveError("Unable to write the temporary file " + temp + ":\n" + why);
    }

    const std::string backup = ChangeFileExt(path, backupExt);
    const bool hadPrevious = fs.fileExists(path);
    if (hadPrevious) {
        why = fs.rename(path, backup);
        if (!why.empty()) {
            (void)fs.remove(temp);
            throw EProjectFileSaveError("Unable to create backup file.\n" + backup + ": " + why);
        }
    }

    why = fs.rename(temp, path);
    if (!why.empty()) {
        // Put the previous file back where it was.
        if (hadPrevious)
            (void)fs.rename(backup, path);
        (void)fs.remove(temp);
        throw EProjectFileSaveError(std::string(outputFailure) + path + "\n" + why);
    }
    fs.syncFolder(ExtractFileDir(path));
}
