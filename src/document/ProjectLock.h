#pragma once

// The lock file a window keeps beside the project it has open, naming the
// user, the machine and the time, so that another window (of this program,
// on this machine or another one sharing the folder) opening the same
// project can say so. The lock never stops anyone: it informs.
//
//   TProjectLock lock;
//   if (auto other = lock.heldElsewhere(path)) ask(other->user, ...);
//   lock.acquire(path);      // after the project is opened or saved there
//   lock.release();          // when the project is closed (also on destruction)

#include <optional>
#include <string>

struct TLockHolder {
    std::string user;
    std::string machine;
    std::string time;
    long pid = 0;
    std::string token;
};

class TProjectLock {
public:
    TProjectLock() = default;
    ~TProjectLock() { release(); }
    TProjectLock(const TProjectLock&) = delete;
    TProjectLock& operator=(const TProjectLock&) = delete;

    // The lock file of a project.
    static std::string LockFileName(const std::string& projectPath);

    // Who else has the project open: nobody when there is no lock file, it
    // is this lock's own, or it was left by a program no longer running on
    // this machine.
    std::optional<TLockHolder> heldElsewhere(const std::string& projectPath) const;

    // Takes the project's lock unless another holder has it. False when the
    // lock is another's or cannot be written (a read-only folder): the
    // project is open all the same.
    bool acquire(const std::string& projectPath);
    // Removes the lock file when it is still this lock's.
    void release();

    const std::string& projectPath() const { return fProject; }

private:
    std::string fProject;
    std::string fToken;
};
