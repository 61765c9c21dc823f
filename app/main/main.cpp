#include "app/shell/kav_app.h"

int main(int argc, char** argv) { return SorvaneMain(argc, argv); }
