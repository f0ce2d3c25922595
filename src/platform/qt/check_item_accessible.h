#pragma once

// What the accessibility bus learns of a menu entry that can be checked ("Always on Top"): a
// check item, checked or not, which a screen reader says either way. The toolkit's own makes it
// a plain menu item that says only "checked", and nothing when it is not.
namespace brennik {

// The first call makes every checkable action of a menu speak through its own interface; later
// ones change nothing.
void installCheckItemAccessibility();

}  // namespace brennik
