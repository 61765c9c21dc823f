/*
 * Passes a solver's outcome on to the user report, choosing the channel by the problem's kind.
 */
#include "processing/cls/cls_solver_report.h"

#include "core/util/array_file_io.h"
#include "platform/string_table.h"

namespace {
const CStringTableRegistration kSolverReportTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};
} // namespace

void AppendClsSolverProblem(const CClsSolverReport& problem, CUserReport& report)
{
    // The reading messages go in for every kind, even kNothing, and ahead of the solver's own
    // message.
    report.Append(problem.reading);
    switch (problem.kind) {
    case CClsSolverReport::kNothing:
        break;
    case CClsSolverReport::kBox:
        report.Box(problem.text);
        break;
    case CClsSolverReport::kStatusLine:
        report.StatusLine(problem.text, true);
        break;
    case CClsSolverReport::kInternalError:
        report.InternalError(problem.text, problem.sourceFile, problem.line);
        break;
    case CClsSolverReport::kOutOfMemory:
        // The text comes from the string table registered above; problem.text is not used for this
        // kind.
        report.InternalError(LoadStringResource(kTextInsufficientMemory), problem.sourceFile, problem.line);
        break;
    case CClsSolverReport::kFileError:
        report.FileError(problem.text, problem.path, problem.cause);
        break;
    }
}

