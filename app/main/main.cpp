/*
 * Hands the command line to StationMain and returns its exit status.
 */
#include "app/main/station_main.h"

int main(int argc, char** argv) { return StationMain(argc, argv); }
