#pragma once

// Context help. Help contexts are the numbers the dialogs carry; 0 means the
// table of contents.

namespace gv {

class IHelp {
public:
    virtual ~IHelp() = default;
    // Shows the page for a help context; false when the context has no page
    // (the help window then says so).
    virtual bool showContext(int helpContext) = 0;
    // Shows the table of contents.
    virtual void showContents() = 0;
    // Shows the index of topics; the contents where there is none.
    virtual void showIndex() { showContents(); }
};

} // namespace gv
