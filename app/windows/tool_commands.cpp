/*
 * Runs a tool dialog and clears the status line afterwards, optionally turning a std::bad_alloc
 * into message boxes so the caller carries on.
 */
#include "app/windows/tool_commands.h"

#include "core/util/out_of_memory.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <new>

void RunToolCommand(const std::function<void()>& dialog, int memoryErrorLine)
{
    // Without a line number there is no handler: an exception leaves at once and the status line
    // is not cleared.
    if (memoryErrorLine == 0) {
        dialog();
        ShowStatusMessage("", true);
        return;
    }
    try {
        dialog();
        ShowStatusMessage("", true);
    } catch (const std::bad_alloc& shortage) {
        // The box of the place deep inside where the memory ran out comes first.
        CUserReport carried;
        AppendCarriedReport(shortage, carried);
        ShowUserReport(carried);
        ShowErrorTextWithLocation("Insufficient memory to run application.", "Kav", memoryErrorLine);
        ShowStatusMessage("Memory Error Detected", true);
    }
}
