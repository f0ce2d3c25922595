/*
 * Passes the command line to runMainProgram and returns its exit status.
 */
#include "mainwindow/main_program.h"

int main(int argc, char** argv) { return brennik::runMainProgram(argc, argv); }
