#pragma once

// What the accessibility bus learns of a drive box: a combo box named as the box is ("Drive"),
// its value the drive shown. The toolkit's own names a combo box after its current item.
namespace brennik {

// The first call makes every DriveBox speak through its own interface; later ones change nothing.
void installDriveBoxAccessibility();

}  // namespace brennik
