/*
 * Turns an exception that ended a step into what the user sees: first the report carried inside
 * it, then one status line of bounded length.
 */
#include "app/document/step_exception.h"

#include "core/util/out_of_memory.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <string>

void ReportUnhandledStepException(const std::exception& exception)
{
    CUserReport carried;
    AppendCarriedReport(exception, carried);
    ShowUserReport(carried);
    std::string text = exception.what();
    if (text.size() > 255)
        text.resize(255);
    ShowStatusMessage("Exception: " + text, true);
}
