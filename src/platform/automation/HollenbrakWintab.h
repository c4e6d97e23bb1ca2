/*
 * Declares the binary contract of the tablet server: its identifiers, the interface a client calls
 * and the sink it gets events through. A client creates the class by its ProgID or class
 * identifier, asks for IHollenbrak_Wintab, and receives events as bare numbers in Invoke, after
 * which it reads what it needs through the getters. Both sides call through tables of virtual
 * methods, so the order and signatures of the methods are part of the contract: a method added,
 * moved or changed on one side alone makes calls land in the wrong place.
 */
#pragma once

// The tablet server's interfaces as server and client both see them.

#include "platform/automation/Automation.h"

#include <cstdint>

// Has to match the section name in the class registry letter for letter, as the lookup there
// compares exact strings.
inline constexpr const char* HollenbrakWintabProgID = "hollenbrak_wintab.hollenbrak_wintab";

// The four identifiers differ only in the last digit of their first field, 0x5E1A3C20 to
// 0x5E1A3C23, so a mix-up is easy to miss when reading.
inline constexpr gv::Guid LIBID_hollenbrak_wintab{0x5E1A3C20, 0x7B44, 0x4D2E, {0x9A, 0x61, 0x3F, 0x0C, 0x8E, 0x27, 0xB1, 0x10}};
inline constexpr gv::Guid IID_IHollenbrak_Wintab{0x5E1A3C21, 0x7B44, 0x4D2E, {0x9A, 0x61, 0x3F, 0x0C, 0x8E, 0x27, 0xB1, 0x10}};
inline constexpr gv::Guid DIID_IHollenbrak_WintabEvents{0x5E1A3C22, 0x7B44, 0x4D2E, {0x9A, 0x61, 0x3F, 0x0C, 0x8E, 0x27, 0xB1, 0x10}};
// Names the class to create, where the IID names the interface to ask it for. In the registry its
// section is {5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}.
inline constexpr gv::Guid CLASS_hollenbrak_wintab{0x5E1A3C23, 0x7B44, 0x4D2E, {0x9A, 0x61, 0x3F, 0x0C, 0x8E, 0x27, 0xB1, 0x10}};

// Event identifiers: 200 + the tablet object's event code.
inline constexpr std::int32_t DISPID_PacketReceivedEvent = 201;
// By the rule above, event code 2 arrives as 200 + 2 = 202.
inline constexpr std::int32_t DISPID_TabletOpenEvent = 202;
inline constexpr std::int32_t DISPID_TabletCloseEvent = 203;
inline constexpr std::int32_t DISPID_AxisChangeEvent = 204;

// The event sink the client connects; every event is a call without
// arguments, made synchronously on the thread that created the server.
class IHollenbrak_WintabEvents : public gv::IUnknown {
public:
    // Being noexcept, an implementation must catch its own exceptions: one that escaped would end
    // the program. The server waits while the call runs, so slow work in a sink holds up the
    // server's thread.
    virtual gv::HResult Invoke(std::int32_t dispid) noexcept = 0;

protected:
    // Protected and not virtual, so a delete through the interface does not compile. An object's
    // life is governed by AddRef and Release alone.
    ~IHollenbrak_WintabEvents() = default;
};

// Strings come back allocated by the server (free them with the library's
// HollenbrakFreeString); strings passed in stay the caller's.
class IHollenbrak_Wintab : public gv::IUnknown {
public:
    // Getters write through the pointer and use the return value only for the status, so a client
    // should test the status before it reads the value.
    virtual gv::HResult get_CtxExtentX(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_CtxExtentX(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_CtxExtentY(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_CtxExtentY(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_CtxOriginX(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_CtxOriginX(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_CtxOriginY(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_CtxOriginY(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_hContext(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_hContext(std::int32_t value) noexcept = 0;
    // Has no put counterpart, unlike the context values above; a client can read it but not set
    // it.
    virtual gv::HResult get_LibHandle(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_XAxisUnits(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_YAxisUnits(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_XAxisMin(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_XAxisMax(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_XAxisRes(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_YAxisMin(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_YAxisMax(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_YAxisRes(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_XRes(double* value) noexcept = 0;
    virtual gv::HResult get_YRes(double* value) noexcept = 0;
    // These methods give two answers: the status tells whether the call itself went through, and
    // *result carries what the operation returned. A good status alone does not show how the
    // operation ended.
    virtual gv::HResult CloseTablet(std::int32_t* result) noexcept = 0;
    virtual gv::HResult CloseTabletContext(std::int32_t* result) noexcept = 0;
    // AutoBool is a 16-bit number in which true is -1, so pass gv::AutoTrue or gv::AutoFalse and
    // test for a value other than 0, not for 1.
    virtual gv::HResult EnableTablet(gv::AutoBool enable, std::int32_t* result) noexcept = 0;
    virtual gv::HResult OpenTablet(std::int32_t* result) noexcept = 0;
    virtual gv::HResult ReOpenTablet(std::int32_t* result) noexcept = 0;
    virtual gv::HResult OpenTabletContextEnabled(std::int32_t* result) noexcept = 0;
    // A null string stands for an empty one, so check it before use. Memory from this and the
    // other AutoString getters goes back through the server's own free function, as the two sides
    // may use different allocators.
    virtual gv::HResult get_DvcName(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_NumButtons(std::int32_t cursor, std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_NumCursors(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_FirstCursor(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_ButtonName(std::int32_t cursor, std::int32_t button, gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_CursorName(std::int32_t cursor, gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_CursorActive(std::int32_t cursor, gv::AutoBool* value) noexcept = 0;
    virtual gv::HResult get_VirtualTablet(gv::AutoBool* value) noexcept = 0;
    virtual gv::HResult get_PacketX(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_PacketY(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_PacketButtons(std::uint32_t* value) noexcept = 0;
    virtual gv::HResult get_Pointer(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_WintabID(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_WintabContexts(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_WintabOptions(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_WintabSpecVersion(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_WintabVersion(gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_CursorSelection(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_CursorSelection(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_PacketRate(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_ContextID(std::int32_t* value) noexcept = 0;
    virtual gv::HResult get_PacketBusyErrors(std::int32_t* value) noexcept = 0;
    virtual gv::HResult put_PacketBusyErrors(std::int32_t value) noexcept = 0;
    virtual gv::HResult get_ErrorMessage(std::int32_t error, gv::AutoString* value) noexcept = 0;
    virtual gv::HResult get_CtxName(gv::AutoString* value) noexcept = 0;
    // Takes const char* rather than AutoString because the server does not take over the memory.
    virtual gv::HResult put_CtxName(const char* value) noexcept = 0;
    virtual gv::HResult get_NoTabletConnected(gv::AutoBool* value) noexcept = 0;

protected:
    ~IHollenbrak_Wintab() = default;
};

// The server library's exported string free function (gv::AutoStringFree).
inline constexpr const char* HollenbrakFreeStringSymbol = "HollenbrakFreeString";
