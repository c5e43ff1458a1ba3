/*
 * Hands the command line to runCli and returns its result as the exit status.
 */
#include "cli.h"

int main(int argc, char** argv) { return cs::app::runCli(argc, argv); }
