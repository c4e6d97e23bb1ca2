#pragma once

// An in-memory file system whose steps can be made to fail, for the save
// and open paths (the tests run as root, where permissions stop nothing).

#include "document/ProjectFileSystem.h"

#include <map>
#include <string>
#include <vector>

class ScriptedFileSystem : public IProjectFileSystem {
public:
    std::map<std::string, std::string> files;
    std::string failWrite;                            // reason, for every write
    std::map<std::string, std::string> failRenameFrom; // source -> reason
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
        return files.erase(path) ? std::string() : std::string("No such file or directory");
    }
    bool fileExists(const std::string& path) override { return files.count(path) != 0; }
    void syncFolder(const std::string& folder) override { log.push_back("sync " + folder); }
};
