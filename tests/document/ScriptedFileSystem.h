/*
 * Stands in for the disk with a map from path to contents, so a test can fail a chosen step and
 * then inspect what was left behind. Operations report through their returned string: empty means
 * success, anything else is the reason. Writes, renames, links, moves aside and folder syncs also
 * append to one log, which lets a test check their order. Regular files, folders and other entries
 * live in separate containers, and entryAt combines them into one answer.
 */
#pragma once

// An in-memory file system whose steps can be made to fail, for the save
// and open paths (the tests run as root, where permissions stop nothing).

#include "document/ProjectFileSystem.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class ScriptedFileSystem : public IProjectFileSystem {
public:
    std::map<std::string, std::string> files;
    std::string failWrite;                            // reason, for every write
    // Consulted by writeNewFile; writeFileSynced answers to failWrite alone.
    std::map<std::string, std::string> failWriteOf;   // path -> reason
    std::map<std::string, std::string> failRenameFrom; // source -> reason
    std::map<std::string, std::string> failLinkFrom;   // source -> reason
    std::set<std::string> folders;                     // names that are folders
    std::set<std::string> others;                      // links, FIFOs: neither file nor folder
    // Steps are logged before their scripted failure is looked up, so a failed attempt appears
    // here too.
    std::vector<std::string> log;

    std::string readFile(const std::string& path, std::string& bytes) override
    {
        auto it = files.find(path);
        if (it == files.end())
            return "No such file or directory";
        bytes = it->second;
        return {};
    }
    std::string writeFileSynced(const std::string& path, std::string_view bytes) override
    {
        log.push_back("write " + path);
        if (!failWrite.empty()) {
            // Half the bytes land before the failure, 5 of 10 for example, so the caller meets a
            // damaged file and not merely a missing one.
            files[path] = std::string(bytes.substr(0, bytes.size() / 2)); // a partial file
            return failWrite;
        }
        files[path] = std::string(bytes);
        return {};
    }
    std::string rename(const std::string& from, const std::string& to) override
    {
        log.push_back("rename " + from + " " + to);
        if (auto f = failRenameFrom.find(from); f != failRenameFrom.end())
            return f->second;
        auto it = files.find(from);
        if (it == files.end())
            return "No such file or directory";
        files[to] = it->second;
        files.erase(from);
        return {};
    }
    std::string remove(const std::string& path) override
    {
        return files.erase(path) || others.erase(path) ? std::string() : std::string("No such file or directory");
    }
    bool fileExists(const std::string& path) override { return files.count(path) != 0; }
    gv::EntryKind entryAt(const std::string& path) override
    {
        if (folders.count(path))
            return gv::EntryKind::Folder;
        if (others.count(path))
            return gv::EntryKind::Other;
        return files.count(path) ? gv::EntryKind::Regular : gv::EntryKind::None;
    }
    std::string writeNewFile(const std::string& path, std::string_view bytes) override
    {
        // An occupied name is refused before logging, whatever kind of entry holds it, so nothing
        // is overwritten and no write is recorded.
        if (entryAt(path) != gv::EntryKind::None)
            return "File exists";
        log.push_back("write " + path);
        if (!failWrite.empty())
            return failWrite;
        if (auto f = failWriteOf.find(path); f != failWriteOf.end())
            return f->second;
        files[path] = std::string(bytes);
        return {};
    }
    std::string link(const std::string& from, const std::string& to) override
    {
        log.push_back("link " + from + " " + to);
        if (auto f = failLinkFrom.find(from); f != failLinkFrom.end())
            return f->second;
        if (!files.count(from))
            return "No such file or directory";
        if (entryAt(to) != gv::EntryKind::None)
            return "File exists";
        // The contents are copied, so a later write to one name does not show under the other as
        // it would with a real hard link.
        files[to] = files[from];
        return {};
    }
    std::string moveAside(const std::string& path, std::string& keptAs) override
    {
        // The new name is handed back even when the move then fails; "a.ewd" gives "a.ewd.kept".
        keptAs = path + ".kept";
        log.push_back("aside " + path);
        if (auto it = files.find(path); it != files.end()) {
            files[keptAs] = it->second;
            files.erase(it);
        } else if (others.erase(path)) {
            others.insert(keptAs);
        } else {
            return "No such file or directory";
        }
        return {};
    }
    std::string stamp(const std::string& path) override
    {
        auto it = files.find(path);
        // The stamp depends on contents alone: rewriting the same bytes keeps it, and an empty
        // result means there is no such file.
        return it == files.end() ? std::string() : std::to_string(std::hash<std::string>()(it->second));
    }
    void syncFolder(const std::string& folder) override { log.push_back("sync " + folder); }
};
