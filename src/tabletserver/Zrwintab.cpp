/*
 * Finds each tablet driver entry point by name and calls it, reporting an absent library or entry
 * as an ELibException. The plain wrappers only convert arguments and results, while the text,
 * integer, axis and cursor readers are built on WTInfo, which they ask for the size of an answer
 * before fetching it. GetCursorTypeCount supplies the first cursor number that GetCursorInfo needs
 * to form its category. Nothing is kept between calls, so the caller must hold the library loaded
 * throughout each one.
 */
#include "Zrwintab.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

const char* const notLoadedSuffix = " - Library (WINTAB32.DLL) not loaded";

void requireLoaded(TWintabLibrary library, const char* wrapper)
{
    if (library == 0)
        throw ELibException(std::string(wrapper) + notLoadedSuffix);
}

// Checks the handle before GetWintabProc does, so that the exception names the wrapper that was
// called. The cast is unchecked: Fn must match the real signature of the entry.
template <typename Fn>
Fn entry(TWintabLibrary library, const char* wrapper, const char* name)
{
    requireLoaded(library, wrapper);
    return reinterpret_cast<Fn>(GetWintabProc(library, name));
}

} // namespace

void* GetWintabProc(TWintabLibrary library, const char* name)
{
    if (library == 0)
        throw ELibException("Library (WINTAB32.DLL) not loaded");
    // Clears any older loader error, so that the text read after a failed lookup belongs to this
    // one.
    dlerror();
    void* proc = dlsym(reinterpret_cast<void*>(library), name);
    if (!proc) {
        // The loader's own explanation names the library file and the symbol.
        const char* why = dlerror();
        throw ELibException(std::string("Error finding entry ") + name + " in library WINTAB32.DLL: " +
                            (why ? why : "the entry point is missing"));
    }
    return proc;
}

// A null buffer asks only for the size of the answer. Otherwise the driver writes into the buffer
// without being told its length, so the caller must have sized it.
WTUINT WTInfo(TWintabLibrary library, WTUINT category, WTUINT index, void* buffer)
{
    return entry<WTINFOA_FN>(library, "WTInfo", WT_ENTRY_INFO)(category, index, buffer);
}

HCTX WTOpen(TWintabLibrary library, HWTWND window, tagLOGCONTEXT* context, bool enable)
{
    return entry<WTOPENA_FN>(library, "WTOpen", WT_ENTRY_OPEN)(window, context, enable ? 1 : 0);
}

bool WTClose(TWintabLibrary library, HCTX context)
{
    return entry<WTCLOSE_FN>(library, "WTClose", WT_ENTRY_CLOSE)(context) != 0;
}

bool WTPacket(TWintabLibrary library, HCTX context, WTUINT serial, void* packet)
{
    return entry<WTPACKET_FN>(library, "WTPacket", WT_ENTRY_PACKET)(context, serial, packet) != 0;
}

int WTQueueSizeGet(TWintabLibrary library, HCTX context)
{
    return entry<WTQUEUESIZEGET_FN>(library, "WTQueueSizeGet", WT_ENTRY_QUEUESIZEGET)(context);
}

bool WTGet(TWintabLibrary library, HCTX context, tagLOGCONTEXT* context_record)
{
    return entry<WTGETA_FN>(library, "WTGet", WT_ENTRY_GET)(context, context_record) != 0;
}

bool WTQueuePacketsEx(TWintabLibrary library, HCTX context, WTUINT* oldest, WTUINT* newest)
{
    return entry<WTQUEUEPACKETSEX_FN>(library, "WTQueuePacketsEx", WT_ENTRY_QUEUEPACKETSEX)(context, oldest, newest) != 0;
}

std::string GetWintabText(TWintabLibrary library, WTUINT category, WTUINT index, std::size_t maxBytes)
{
    const WTUINT size = WTInfo(library, category, index, nullptr);
    if (size == 0)
        return {};
    // One spare zero byte: a driver that forgets the terminator still ends.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    WTInfo(library, category, index, buffer.data());
    // The search stops at the reported size. An unterminated six-byte "Stylus" gives length 6, and
    // maxBytes 4 then keeps "Sty"; maxBytes 0 sets no limit.
    std::size_t length = strnlen(buffer.data(), size);
    if (maxBytes > 0 && length > maxBytes - 1)
        length = maxBytes - 1;
    return std::string(buffer.data(), length);
}

namespace {

// Answers the size the driver reported; the value is zero when it reported none.
WTUINT readInteger(TWintabLibrary library, WTUINT category, WTUINT index, std::int32_t& value)
{
    // Answers up to 4 bytes land in a zeroed integer; a driver that answers
    // more is read through a buffer of its own size.
    const WTUINT size = WTInfo(library, category, index, nullptr);
    // At least four bytes, so the copy below cannot read past the end. A two-byte answer is
    // widened with zeros, not its sign: on a little-endian machine two bytes FF FF read as 65535.
    std::vector<unsigned char> buffer(std::max<std::size_t>(size, sizeof(std::int32_t)), 0);
    if (size)
        WTInfo(library, category, index, buffer.data());
    value = 0;
    std::memcpy(&value, buffer.data(), sizeof value);
    return size;
}

} // namespace

// Drops the reported size, so an unanswered query and a true zero look the same here;
// GetCursorTypeCount uses readInteger to tell them apart.
std::int32_t GetWintabInteger(WTUINT category, WTUINT index, TWintabLibrary library)
{
    std::int32_t value = 0;
    readInteger(library, category, index, value);
    return value;
}

bool GetCursorTypeCount(TWintabLibrary library, int& count, int& first)
{
    std::int32_t value = 0;
    const bool countRead = readInteger(library, WTI_DEVICES, DVC_NCSRTYPES, value) != 0;
    count = value;
    const bool firstRead = readInteger(library, WTI_DEVICES, DVC_FIRSTCSR, value) != 0;
    first = value;
    return countRead && firstRead;
}

std::optional<WTUINT> CursorInfoCategory(std::int64_t first, std::int64_t cursor)
{
    if (first < 0 || cursor < 0)
        return std::nullopt;
    // Both fit 32 bits, so the sum cannot overflow 64.
    const std::int64_t category = WTI_CURSORS + first + cursor;
    // With Wintab's cursor block at 200 and extensions at 300, first 3 and cursor 96 give 299,
    // while cursor 97 gives 300 and is refused.
    if (category >= WTI_EXTENSIONS)
        return std::nullopt;
    return static_cast<WTUINT>(category);
}

bool GetCursorInfo(TWintabLibrary library, int cursor, int first, int& buttons, bool& active, std::string& name)
{
    buttons = 0;
    active = false;
    name.clear();
    const std::optional<WTUINT> category = CursorInfoCategory(first, cursor);
    // A number outside the cursor block still answers true, with no buttons, inactive and an empty
    // name, and the driver is not asked.
    if (!category)
        return true;
    active = GetWintabInteger(*category, CSR_ACTIVE, library) != 0;
    name = GetWintabText(library, *category, CSR_NAME, 1000);
    // Only the low byte counts: an answer of 0x0103 means 3 buttons.
    buttons = GetWintabInteger(*category, CSR_BUTTONS, library) & 0xFF;
    return true;
}

void GetAxes(TWintabLibrary library, TAXIS& xAxis, TAXIS& yAxis, double& xRes, double& yRes)
{
    xRes = 0;
    yRes = 0;
    xAxis = TAXIS{};
    yAxis = TAXIS{};
    // A driver answering a different record size leaves the record cleared.
    if (WTInfo(library, WTI_DEVICES, DVC_X, nullptr) == sizeof(TAXIS))
        WTInfo(library, WTI_DEVICES, DVC_X, &xAxis);
    if (WTInfo(library, WTI_DEVICES, DVC_Y, nullptr) == sizeof(TAXIS))
        WTInfo(library, WTI_DEVICES, DVC_Y, &yAxis);
    // Resolution is 16.16 fixed point: 32768000 / 65536 gives 500. An axis left cleared gives 0,
    // so callers must check before dividing by it.
    xRes = static_cast<double>(xAxis.axResolution) / 65536.0;
    yRes = static_cast<double>(yAxis.axResolution) / 65536.0;
}
