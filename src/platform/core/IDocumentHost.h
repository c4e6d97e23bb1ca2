#pragma once

// What the project document reads of the main window. A build without the
// main window (tests, tools) provides exactly these.

#include "platform/core/FontInfo.h"

#include <string>

namespace gv {

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;

    // The five soil factor texts, as the user typed them; the project file's
    // factor line reads and writes them.
    virtual std::string topsoilWasteFactor() const = 0;
    virtual std::string topsoilSwell() const = 0;
    virtual std::string topsoilShrink() const = 0; // topsoil import swell
    virtual std::string subsoilShrink() const = 0; // subsoil import swell
    virtual std::string subsoilSwell() const = 0;
    virtual void setTopsoilWasteFactor(const std::string& value) = 0;
    virtual void setTopsoilSwell(const std::string& value) = 0;
    virtual void setTopsoilShrink(const std::string& value) = 0;
    virtual void setSubsoilShrink(const std::string& value) = 0;
    virtual void setSubsoilSwell(const std::string& value) = 0;

    // Path of the settings file (handed on to the document's dialogs).
    virtual std::string iniFileName() const = 0;
    // The main window's font (handed on to the document's dialogs).
    virtual FontInfo windowFont() const = 0;

    // Row numbers count from the bottom (CAD coordinates).
    virtual bool cadScaling() const = 0;
    // Side of one grid square in drawing units.
    virtual double gridSizeTic() const = 0;
    // Stakes are reported before the topsoil strip.
    virtual bool stakeBeforeStrip() const = 0;
    // Numbers of decimals for lengths, areas and volumes.
    virtual int numberDecimalsL() const = 0;
    virtual int numberDecimalsA() const = 0;
    virtual int numberDecimalsV() const = 0;
};

} // namespace gv
