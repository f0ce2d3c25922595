#pragma once

// What the accessibility bus learns of a menu that holds entries that can be checked ("Always on
// Top"): each of those a check item, checked or not, which a screen reader says either way, and
// every entry found in its menu, so that a screen reader takes none for one gone. The toolkit's
// own makes a check item a plain menu item that says only "checked", and nothing when it is not.
namespace brennik {

// The first call makes every menu that holds a checkable action, and each of its entries,
// speak through its own interface; later ones change nothing.
void installCheckItemAccessibility();

}  // namespace brennik
