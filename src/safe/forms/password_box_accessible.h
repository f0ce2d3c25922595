#pragma once

// What the accessibility bus learns of a password box: a password field, named as the box is,
// whose text is a bullet for each typed character and never a character itself.
namespace brennik {

// Makes every PasswordBox speak to the accessibility bus through its own interface; the first
// call does it, later ones nothing.
void installPasswordBoxAccessibility();

}  // namespace brennik
