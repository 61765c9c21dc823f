#pragma once
// What a CLS region solver had to say, for the code that faces the user: a box, a status line
// (logged), an internal error with its place, or a file error. Nothing for an empty report.

#include "platform/user_report.h"
#include "processing/cls/cls_region_solver.h"

// Adds the solver's message to a report for the caller to show.
void AppendClsSolverProblem(const CClsSolverReport& problem, CUserReport& report);
