/*
 * Passes the command line to runPlantlink and returns its exit status.
 */
#include "shortcut/plantlink_program.h"

int main(int argc, char** argv) { return brennik::runPlantlink(argc, argv); }
