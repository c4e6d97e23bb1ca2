// What every driver of ours shares: answering an information request into
// the caller's buffer, and a context's packet queue with the serial-number
// semantics the server relies on.
#pragma once

#include "wintab.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace wtdriver {

struct Packet {
    WTUINT serial;
    uint32_t buttons;
    int32_t x;
    int32_t y;
};

struct Context {
    LOGCONTEXTA record{};
    HWTWND window = nullptr;
    std::deque<Packet> queue;
};

inline WTUINT answerBytes(const void* data, std::size_t size, void* out)
{
    if (out && size)
        std::memcpy(out, data, size);
    return static_cast<WTUINT>(size);
}

inline WTUINT answerText(const std::string& s, void* out) { return answerBytes(s.c_str(), s.size() + 1, out); }

template <typename T>
WTUINT answerValue(T v, void* out)
{
    return answerBytes(&v, sizeof v, out);
}

// Copies the packet of that serial in the context's packet layout; it and
// every older packet leave the queue. False when it is not queued.
inline bool takePacket(Context& c, WTUINT serial, void* out)
{
    auto it = std::find_if(c.queue.begin(), c.queue.end(), [&](const Packet& p) { return p.serial == serial; });
    if (it == c.queue.end())
        return false;
    if (out) {
        auto* bytes = static_cast<unsigned char*>(out);
        const WTPKT items = c.record.lcPktData;
        if (items & PK_BUTTONS)
            bytes += answerBytes(&it->buttons, 4, bytes);
        if (items & PK_X)
            bytes += answerBytes(&it->x, 4, bytes);
        if (items & PK_Y)
            answerBytes(&it->y, 4, bytes);
    }
    c.queue.erase(c.queue.begin(), it + 1);
    return true;
}

inline bool queueRange(const Context& c, WTUINT* oldest, WTUINT* newest)
{
    if (c.queue.empty())
        return false;
    if (oldest)
        *oldest = c.queue.front().serial;
    if (newest)
        *newest = c.queue.back().serial;
    return true;
}

} // namespace wtdriver
