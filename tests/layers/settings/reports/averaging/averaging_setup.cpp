#include "reports/averaging/averaging_setup.h"

int WindowType(int window)
{
    // GetProfileInt("Averaging", "Type", 0) in a comment is no read.
    return GetProfileInt(window == 0 ? "Averaging Window 1 Setup" : "Averaging Window 2 Setup", "Averaging Type", 0);
}
