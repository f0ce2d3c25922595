#pragma once

namespace brennik {

// The archiver stand-in: "-add -PASSWORD=<pw> <archive without extension> <file>" or
// "-extract -PASSWORD=<pw> <archive>", Windows paths resolved through the drive table, the
// extract written into the current folder. Takes the password out of its visible arguments at
// once and never prints it. Returns the exit code.
int runArchiver(int argc, char** argv);

}  // namespace brennik
