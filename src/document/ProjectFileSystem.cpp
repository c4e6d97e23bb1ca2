#include "document/ProjectFileSystem.h"

#include "document/ProjectFileLines.h"

#include "platform/core/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string errnoText(int err)
{
    return std::strerror(err);
}

} // namespace

std::string TPosixFileSystem::readFile(const std::string& path, std::string& bytes)
{
    // A file that does not begin as a project is refused before the rest
    // of it is read, and one far larger than any project is not read at all.
    std::string why = gv::readRegularFile(path, bytes, kMaxProjectFileBytes, nullptr, ProjectFileStartProblem);
    if (why.rfind("it is larger than", 0) == 0)
        why += ", far larger than any project file (half a million points take about 9 MB)";
    return why;
}

std::string TPosixFileSystem::writeFileSynced(const std::string& path, std::string_view bytes)
{
    return gv::writeFileSynced(path, bytes);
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
    gv::syncFolder(folder);
}

std::string TPosixFileSystem::saveTarget(const std::string& path, std::string& target)
{
    return gv::resolveSaveTarget(path, target);
}

gv::EntryKind TPosixFileSystem::entryAt(const std::string& path)
{
    return gv::entryAt(path);
}

std::string TPosixFileSystem::writeNewFile(const std::string& path, std::string_view bytes)
{
    return gv::writeNewFileSynced(path, bytes);
}

void TPosixFileSystem::copyPermissions(const std::string& from, const std::string& to)
{
    struct stat st {};
    // Best effort: a file system without modes keeps its own.
    if (::stat(from.c_str(), &st) == 0)
        (void)::chmod(to.c_str(), st.st_mode & 07777);
}

std::string TPosixFileSystem::link(const std::string& from, const std::string& to)
{
    return gv::hardLink(from, to);
}

std::string TPosixFileSystem::moveAside(const std::string& path, std::string& keptAs)
{
    return gv::moveAside(path, keptAs);
}

std::string TPosixFileSystem::stamp(const std::string& path)
{
    return gv::fileStamp(path);
}

TPosixFileSystem& TPosixFileSystem::instance()
{
    static TPosixFileSystem fs;
    return fs;
}

namespace {

IProjectFileSystem* gProjectFileSystem = nullptr;

} // namespace

IProjectFileSystem& ProjectFileSystem()
{
    return gProjectFileSystem ? *gProjectFileSystem : TPosixFileSystem::instance();
}

void setProjectFileSystem(IProjectFileSystem* fs)
{
    gProjectFileSystem = fs;
}

std::string SaveTemporaryName(const std::string& path)
{
    return gv::sideFileName(path, kTempFileExt);
}

std::string SaveBackupName(const std::string& path, std::string_view backupExt)
{
    return gv::sideFileName(path, backupExt);
}

void SaveFileThroughTemporary(IProjectFileSystem& fs, const std::string& linkPath, std::string_view bytes,
                              std::string_view backupExt, std::string_view outputFailure, std::string* keptAside)
{
    std::string path;
    std::string why = fs.saveTarget(linkPath, path);
    if (!why.empty())
        throw EProjectFileSaveError(std::string(outputFailure) + linkPath + "\n" + why);
    const std::string temp = SaveTemporaryName(path);
    const auto tempFailure = [&temp](const std::string& reason) {
        return EProjectFileSaveError("Unable to write the temporary file " + temp + ":\n" + reason);
    };
    // Whatever stands at the temporary name is never written through: a
    // link, a FIFO or another name of someone's file is moved aside whole.
    switch (fs.entryAt(temp)) {
    case gv::EntryKind::None: break;
    case gv::EntryKind::Folder: throw tempFailure(errnoText(EISDIR));
    default: {
        std::string kept;
        why = fs.moveAside(temp, kept);
        if (!why.empty())
            throw tempFailure("something stands there and cannot be moved aside: " + why);
        if (keptAside)
            *keptAside = kept;
    }
    }
    why = fs.writeNewFile(temp, bytes);
    if (!why.empty())
        throw tempFailure(why);
    // The new file takes the old one's place, and with it who may read it.
    if (fs.fileExists(path))
        fs.copyPermissions(path, temp);

    // The previous file keeps its name until the new one takes it: the
    // backup is a second name for it, made before the rename.
    const std::string backup = SaveBackupName(path, backupExt);
    if (fs.fileExists(path)) {
        const auto backupFailure = [&](const std::string& reason) {
            (void)fs.remove(temp);
            return EProjectFileSaveError("Unable to create backup file.\n" + backup + ": " + reason);
        };
        switch (fs.entryAt(backup)) {
        case gv::EntryKind::None: break;
        case gv::EntryKind::Folder: throw backupFailure(errnoText(EISDIR));
        default:
            why = fs.remove(backup);
            if (!why.empty())
                throw backupFailure(why);
        }
        why = fs.link(path, backup);
        if (!why.empty()) {
            // No links on this file system: a copy of the previous file.
            std::string previous;
            why = fs.readFile(path, previous);
            if (why.empty())
                why = fs.writeNewFile(backup, previous);
            if (!why.empty())
                throw backupFailure(why);
        }
    }

    why = fs.rename(temp, path);
    if (!why.empty()) {
        (void)fs.remove(temp);
        throw EProjectFileSaveError(std::string(outputFailure) + path + "\n" + why);
    }
    fs.syncFolder(ExtractFileDir(path));
}
