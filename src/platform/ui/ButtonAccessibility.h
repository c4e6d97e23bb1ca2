#pragma once

// A screen reader switches a checkable button through its accessible toggle
// action. The program's buttons answer that action as they answer a click,
// so a page or mode button turns the page or mode, and a data-aware check
// box writes its field, instead of the button only changing its own check.

namespace gv {

// Puts the program's accessible interface of checkable buttons in place;
// calling it again does nothing. The toolkit answers first for its own button
// classes, so the interface serves the program's button classes (the speed
// buttons of choices, pages and modes, the data-aware check box).
void installButtonAccessibility();

} // namespace gv
