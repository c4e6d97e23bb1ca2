/*
 * Keeps one list of objects by class for the whole process, guarded by one mutex. Registering
 * takes a reference and hands out a cookie, and revoking finds the entry by that cookie and gives
 * the reference back. A lookup searches from the newest entry and asks the object for the wanted
 * interface after the lock is dropped.
 */
#include "platform/automation/RunningObjectTable.h"

#include <mutex>
#include <vector>

namespace gv {

namespace {

struct Entry {
    std::uint32_t cookie;
    Guid clsid;
    IUnknown* object;
};

struct Table {
    std::mutex mutex;
    std::vector<Entry> entries;
    std::uint32_t nextCookie = 1;
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

HResult RegisterActiveObject(IUnknown* object, const Guid& clsid, std::uint32_t* cookie)
{
    if (!object || !cookie)
        return status::Pointer;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    object->AddRef();
    *cookie = t.nextCookie++;
    t.entries.push_back(Entry{*cookie, clsid, object});
    return status::Ok;
}

HResult RevokeActiveObject(std::uint32_t cookie)
{
    IUnknown* released = nullptr;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it)
            if (it->cookie == cookie) {
                released = it->object;
                t.entries.erase(it);
                break;
            }
    }
    if (!released)
        return status::InvalidArgument;
    // Outside the lock: the object's destruction may look at the table.
    released->Release();
    return status::Ok;
}

HResult GetActiveObject(const Guid& clsid, const Guid& iid, void** object)
{
    if (!object)
        return status::Pointer;
    *object = nullptr;
    IUnknown* found = nullptr;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it)
            if (it->clsid == clsid) {
                found = it->object;
                // The reference is taken under the lock, since a revoke on another thread could
                // otherwise release the last one before the query below.
                found->AddRef();
                break;
            }
    }
    if (!found)
        return status::ObjectNotRunning;
    // Runs unlocked because the object's code may call back into the table, and std::mutex cannot
    // be locked twice by one thread.
    const HResult hr = found->QueryInterface(iid, object);
    found->Release();
    return hr;
}

} // namespace gv
