#pragma once

// Reads a project file into the document: the header with its version
// rules, every record with its continuation lines, the sections, the
// balance list and the checksum line, then the fix-ups of old files.

#include <cstdint>
#include <memory>
#include <string>

class TdmDirt;

class TProjectFileReader {
public:
    // fileName is the full name the messages show.
    TProjectFileReader(TdmDirt& doc, std::string fileName);
    ~TProjectFileReader();
    TProjectFileReader(const TProjectFileReader&) = delete;
    TProjectFileReader& operator=(const TProjectFileReader&) = delete;

    // Reads a whole file into the document, which the caller has started
    // fresh. True when the file was read and accepted. False when it was
    // refused, the user having been told (another product's file, a newer
    // version) or having declined a file whose checksum does not match.
    // Throws EProjectFileError ("line N: what is wrong") for a file that
    // cannot be read; the document then holds part of it and the caller
    // must start a fresh project. The record filters and the area-change
    // inhibitor are restored on every way out.
    bool Read(std::string bytes);

    // Lines read so far.
    std::int64_t LinesRead() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
