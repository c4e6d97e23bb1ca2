#pragma once

// The class registry: a small INI file mapping a ProgID to its class
// identifier, and the class identifier to the library that serves it and
// that library's threading model.
//
//   [hollenbrak_wintab.hollenbrak_wintab]
//   CLSID={5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}
//   [{5E1A3C23-7B44-4D2E-9A61-3F0C8E27B110}]
//   ProgID=hollenbrak_wintab.hollenbrak_wintab
//   Library=/usr/lib/hollenbrak/libhollenbrak_wintab.so
//   ThreadingModel=Apartment

#include "platform/automation/Automation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gv {

std::string GuidToString(const Guid& guid);

// A name on one line for a message: its line breaks written as \r and \n.
std::string OneLine(const std::string& text);
std::optional<Guid> GuidFromString(const std::string& text);

// $HOLLENBRAK_CLASSES, else $XDG_CONFIG_HOME/hollenbrak/classes.ini, else
// ~/.config/hollenbrak/classes.ini; empty when none can be formed.
std::string ClassRegistryPath();

struct ClassEntry {
    Guid clsid{};
    std::string progId;
    std::string library;
    std::string threadingModel;
};

class ClassRegistry {
public:
    // A registry holds a few classes; a longer file (a device, a crafted
    // file) is refused rather than read without end.
    static constexpr std::uint64_t kMaxFileBytes = 1u << 20;

    // A missing file reads as an empty registry; a damaged one fails with
    // the line it stumbled on, and is never written over.
    bool load(const std::string& path, std::string* error);
    bool save(const std::string& path, std::string* error) const;

    void registerClass(const ClassEntry& entry);
    // False when the class was not registered.
    bool unregisterClass(const Guid& clsid);

    // The ProgID's class; a clear message when any link is missing.
    std::optional<ClassEntry> lookup(const std::string& progId, std::string* error) const;
    std::optional<ClassEntry> lookup(const Guid& clsid, std::string* error) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    Section& section(const std::string& name);
    void remove(const std::string& name);

    std::vector<Section> fSections;
    std::unordered_map<std::string, std::size_t> fIndex; // by name
};

// Adds or removes one class in the registry file at ClassRegistryPath().
HResult RegisterClassInFile(const ClassEntry& entry, std::string* error);
HResult UnregisterClassInFile(const Guid& clsid, std::string* error);

} // namespace gv
