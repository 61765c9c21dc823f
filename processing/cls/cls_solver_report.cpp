#include "processing/cls/cls_solver_report.h"

#include "core/util/array_file_io.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"

namespace {
const CStringTableRegistration kSolverReportTexts{{kTextInsufficientMemory, "Insufficient memory to run application."}};
} // namespace

void ReportClsSolverProblem(const CClsSolverReport& report)
{
    switch (report.kind) {
    case CClsSolverReport::kNothing:
        break;
    case CClsSolverReport::kBox:
        ShowMessage(report.text);
        break;
    case CClsSolverReport::kStatusLine:
        ShowStatusMessage(report.text, true);
        break;
    case CClsSolverReport::kInternalError:
        ShowErrorTextWithLocation(report.text, report.sourceFile, report.line);
        break;
    case CClsSolverReport::kOutOfMemory:
        ShowErrorWithLocation(kTextInsufficientMemory, report.sourceFile, report.line);
        break;
    case CClsSolverReport::kFileError:
        ShowFileIoErrorText(report.text, report.path, report.cause);
        break;
    }
}
