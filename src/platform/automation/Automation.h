#pragma once

// The component contract shared by the tablet server library and its
// client: reference-counted abstract interfaces asked for by identifier,
// noexcept methods answering a status. Nothing of the standard library
// crosses between the two sides, so either may be built on its own.

#include <cstdint>

namespace gv {

using HResult = std::int32_t;

namespace status {
inline constexpr HResult Ok = 0;
inline constexpr HResult False = 1;
inline constexpr HResult NotImplemented = static_cast<HResult>(0x80004001u);
inline constexpr HResult NoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult Pointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);
inline constexpr HResult Unexpected = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult InvalidArgument = static_cast<HResult>(0x80070057u);
inline constexpr HResult ModuleNotFound = static_cast<HResult>(0x8007007Eu);
inline constexpr HResult NoAggregation = static_cast<HResult>(0x80040110u);
inline constexpr HResult ClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult ClassNotRegistered = static_cast<HResult>(0x80040154u);
inline constexpr HResult RegistryDamaged = static_cast<HResult>(0x80040150u);
inline constexpr HResult NoConnection = static_cast<HResult>(0x80040200u);
inline constexpr HResult AdviseLimit = static_cast<HResult>(0x80040201u);
inline constexpr HResult ObjectNotRunning = static_cast<HResult>(0x800401E3u);
} // namespace status

inline constexpr bool Succeeded(HResult hr) { return hr >= 0; }
inline constexpr bool Failed(HResult hr) { return hr < 0; }

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

inline constexpr bool operator==(const Guid& a, const Guid& b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i])
            return false;
    return true;
}

// Automation boolean: -1 true, 0 false.
using AutoBool = std::int16_t;
inline constexpr AutoBool AutoTrue = -1;
inline constexpr AutoBool AutoFalse = 0;

// A string allocated by the server; the client frees it with the server's
// exported free function. Null stands for the empty string.
using AutoString = char*;
using AutoStringFree = void (*)(AutoString);

class IUnknown {
public:
    virtual HResult QueryInterface(const Guid& iid, void** object) noexcept = 0;
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) noexcept = 0;
    virtual HResult LockServer(bool lock) noexcept = 0;

protected:
    ~IClassFactory() = default;
};

class IConnectionPoint : public IUnknown {
public:
    virtual HResult GetConnectionInterface(Guid* iid) noexcept = 0;
    virtual HResult Advise(IUnknown* sink, std::uint32_t* cookie) noexcept = 0;
    virtual HResult Unadvise(std::uint32_t cookie) noexcept = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HResult FindConnectionPoint(const Guid& iid, IConnectionPoint** point) noexcept = 0;

protected:
    ~IConnectionPointContainer() = default;
};

inline constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr Guid IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Exported by a server library.
using DllGetClassObjectFn = HResult (*)(const Guid* clsid, const Guid* iid, void** object);
using DllRegisterFn = HResult (*)();
// Optional: the reason the library's last failed CreateInstance gave on
// this thread ("" when it gave none), since a status code alone says little.
using DllGetErrorTextFn = const char* (*)();
inline constexpr const char* DllGetErrorTextSymbol = "DllGetErrorText";

} // namespace gv
