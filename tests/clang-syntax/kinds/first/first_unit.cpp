// A unit that needs its own define and its own include folder: read over a clang header it
// shares with the second unit, it must still see both.
#include <folder_header.h>

#ifndef FIRST_UNIT
#error "the unit's own define is lost"
#endif
#ifdef SECOND_UNIT
#error "the other unit's define reached this one"
#endif
#if FOLDER != 1
#error "the header came from another unit's folder"
#endif

int First() { return FOLDER; }
