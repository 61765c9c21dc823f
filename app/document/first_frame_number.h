#pragma once

// The number a frame count starting from 0 gives its first frame: 1, or the one a test asks for.
int FirstFrameNumber();
