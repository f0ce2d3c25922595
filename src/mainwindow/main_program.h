#pragma once

namespace brennik {

// The main program: sets up the layer and the services, loads the main window and runs until
// the last window closes. Returns the exit code.
int runMainProgram(int argc, char** argv);

}  // namespace brennik
