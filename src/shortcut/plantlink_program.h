#pragma once

namespace brennik {

// The shortcut maker as a program: shows no window of its own, puts "Brennik.lnk" on the
// desktop and ends. Returns the exit code.
int runPlantlink(int argc, char** argv);

}  // namespace brennik
