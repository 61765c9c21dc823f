#include "app/document/first_frame_number.h"

#include "core/results/automatic_file_names.h"

#include <cstdlib>

// A live run reaches the wrap of the files' 16-bit frame count only after 32,767 frames, half an
// hour at the simulators' fastest; a test reaches it in seconds through SORVANE_FIRST_FRAME=N (1
// to 32,767): each count that starts from 0 (a run's, new files') counts its first frame as N.
int FirstFrameNumber()
{
    static const int first = [] {
        const char* value = std::getenv("SORVANE_FIRST_FRAME");
        if (!value) return 1;
        char* end = nullptr;
        const long asked = std::strtol(value, &end, 10);
        return end != value && *end == '\0' && asked >= 1 && asked <= kFrameCountWrap ? static_cast<int>(asked) : 1;
    }();
    return first;
}
