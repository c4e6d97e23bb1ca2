#pragma once

// A file system layer that stops the program at a chosen step of a save,
// as a kill or a power cut would: every step that changes the disk counts,
// and a file being written counts twice (before it, and half written).
//
//   StoppingFileSystem fs(TPosixFileSystem::instance(), 3, StoppingFileSystem::killProcess);
//   setProjectFileSystem(&fs);               // or pass it to TProjectFile
//
// With `freeze` in place of `killProcess` the process goes on: the step
// throws StoppingFileSystem::Stopped and nothing after it reaches the disk,
// so the disk stays as the stop left it while the test looks at it.

#include "document/ProjectFileSystem.h"

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>

#include <unistd.h>

class StoppingFileSystem : public IProjectFileSystem {
public:
    struct Stopped : std::runtime_error {
        Stopped() : std::runtime_error("stopped by the test") {}
    };
    static void killProcess() { ::kill(::getpid(), SIGKILL); }

    // stopAt: the 0-based step to stop at; negative: never.
    StoppingFileSystem(IProjectFileSystem& inner, int stopAt, std::function<void()> stop = {})
        : inner_(inner), stopAt_(stopAt), stop_(std::move(stop))
    {
    }

    int steps() const { return step_; }
    bool stopped() const { return frozen_; }

    std::string readFile(const std::string& path, std::string& bytes) override { return inner_.readFile(path, bytes); }
    std::string writeFileSynced(const std::string& path, std::string_view bytes) override
    {
        if (due())
            return halt();
        return inner_.writeFileSynced(path, bytes);
    }
    std::string writeNewFile(const std::string& path, std::string_view bytes) override
    {
        if (due())
            return halt();
        if (due()) {
            (void)inner_.writeNewFile(path, bytes.substr(0, bytes.size() / 2));
            return halt();
        }
        return inner_.writeNewFile(path, bytes);
    }
    std::string rename(const std::string& from, const std::string& to) override
    {
        return due() ? halt() : inner_.rename(from, to);
    }
    std::string remove(const std::string& path) override { return due() ? halt() : inner_.remove(path); }
    std::string link(const std::string& from, const std::string& to) override
    {
        return due() ? halt() : inner_.link(from, to);
    }
    std::string moveAside(const std::string& path, std::string& keptAs) override
    {
        return due() ? halt() : inner_.moveAside(path, keptAs);
    }
    bool fileExists(const std::string& path) override { return inner_.fileExists(path); }
    gv::EntryKind entryAt(const std::string& path) override { return inner_.entryAt(path); }
    void syncFolder(const std::string& folder) override
    {
        if (!frozen_)
            inner_.syncFolder(folder);
    }
    std::string saveTarget(const std::string& path, std::string& target) override
    {
        return inner_.saveTarget(path, target);
    }
    std::string stamp(const std::string& path) override { return inner_.stamp(path); }

private:
    bool due() { return frozen_ || step_++ == stopAt_; }
    std::string halt()
    {
        if (!frozen_) {
            frozen_ = true;
            if (stop_)
                stop_();
            throw Stopped();
        }
        return "stopped";
    }

    IProjectFileSystem& inner_;
    int stopAt_;
    std::function<void()> stop_;
    int step_ = 0;
    bool frozen_ = false;
};
