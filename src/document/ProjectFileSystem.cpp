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
    return gv::readRegularFile(path, bytes);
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
