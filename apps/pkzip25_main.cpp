/*
 * Passes the command line to runArchiver and returns its exit status.
 */
#include "archiver/archiver_program.h"

int main(int argc, char** argv) { return brennik::runArchiver(argc, argv); }
