#pragma once

namespace brennik {

// The archiver stand-in: "-add -PASSWORD-FD=<n> <archive without extension> <file>" or
// "-extract -PASSWORD-FD=<n> <archive>", the password read from descriptor n to its end,
// Windows paths resolved through the drive table, the extract written into the current folder.
// "-PASSWORD=<pw>" also serves: the password then leaves the visible arguments at once. Never
// prints it. Returns the exit code.
int runArchiver(int argc, char** argv);

}  // namespace brennik
