#pragma once
// Shows what a CLS region solver had to say, for the code that faces the user: a box, a status
// line (logged), an internal error with its place, or a file error. Nothing for an empty report.

#include "processing/cls/cls_region_solver.h"

void ReportClsSolverProblem(const CClsSolverReport& report);
