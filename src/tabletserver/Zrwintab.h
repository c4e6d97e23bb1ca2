#pragma once

// Calls into the tablet driver library. The library is loaded by its user
// and passed in; every entry point is looked up by name at each call, so a
// driver lacking one entry still serves the others.

#include "platform/wintab/wintab.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

using tagLOGCONTEXT = LOGCONTEXTA;
using TAXIS = AXIS;

// A loaded driver library (the dlopen handle); 0 means not loaded.
using TWintabLibrary = std::uintptr_t;

class ELibException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void* GetWintabProc(TWintabLibrary library, const char* name);

WTUINT WTInfo(TWintabLibrary library, WTUINT category, WTUINT index, void* buffer);
HCTX WTOpen(TWintabLibrary library, HWTWND window, tagLOGCONTEXT* context, bool enable);
bool WTClose(TWintabLibrary library, HCTX context);
bool WTPacket(TWintabLibrary library, HCTX context, WTUINT serial, void* packet);
int WTQueueSizeGet(TWintabLibrary library, HCTX context);
bool WTGet(TWintabLibrary library, HCTX context, tagLOGCONTEXT* context_record);
bool WTQueuePacketsEx(TWintabLibrary library, HCTX context, WTUINT* oldest, WTUINT* newest);

bool GetCursorTypeCount(TWintabLibrary library, int& count, int& first);
// The information category of cursor type `cursor` of a device whose first
// cursor is `first`: WTI_CURSORS + first + cursor, worked out without
// overflow. Empty when that is no cursor category (a negative number, or
// beyond the cursor block that ends where the extensions begin), so that a
// client's number never reaches the driver as another category.
std::optional<WTUINT> CursorInfoCategory(std::int64_t first, std::int64_t cursor);
bool GetCursorInfo(TWintabLibrary library, int cursor, int first, int& buttons, bool& active, std::string& name);
std::int32_t GetWintabInteger(WTUINT category, WTUINT index, TWintabLibrary library);
void GetAxes(TWintabLibrary library, TAXIS& xAxis, TAXIS& yAxis, double& xRes, double& yRes);

// A text answer of the driver, its size asked first so that no length of
// text overruns the buffer; at most maxBytes - 1 characters are kept.
std::string GetWintabText(TWintabLibrary library, WTUINT category, WTUINT index, std::size_t maxBytes);
