#pragma once

// The process-wide user interface and help that widgets reach for when
// nobody handed them one. Tests put fakes in place.

#include "platform/core/IHelp.h"
#include "platform/core/IUserInterface.h"

namespace gv {

// A QtUserInterface unless setUserInterface() put another in place.
IUserInterface& userInterface();
// nullptr puts the Qt one back. The object is not owned.
void setUserInterface(IUserInterface* ui);

// A QtHelp over the shipped help folder unless setHelp() put another in place.
IHelp& help();
void setHelp(IHelp* help);

} // namespace gv
