#pragma once
// What the user is told when a step of a run ends on an exception nothing below caught.

#include <exception>

// The box a memory shortage carries (where it arose), then "Exception: " and the exception's text,
// cut to 255 characters, on the status line.
void ReportUnhandledStepException(const std::exception& exception);
