#pragma once
// The statement loop of a running macro: parse a statement, read its arguments, hand the
// procedure to the application, and go on, wait or end as the procedure asks.

#include "macro/macro_interpreter.h"
#include "macro/macro_procedures.h"

#include <cstdint>

enum class EMacroRunResult {
    Ended,    // the file ended, an error was reported or a procedure failed: the file is closed
    Waiting,  // a procedure waits for "Complete": the file stays open
};

// Runs statements from the interpreter's current one until a procedure waits, the file ends or
// the macro ends on an error.
EMacroRunResult ExecuteMacro(CMacroInterpreter& interpreter, CMacroProcedures& procedures);

// Whether "Complete" resumes a waiting macro: only while its file is open and no user has
// stopped a run since the macro started (times in seconds).
bool ShouldResumeMacro(bool macroFileOpen, int64_t macroStartTime, int64_t lastUserStopTime);
