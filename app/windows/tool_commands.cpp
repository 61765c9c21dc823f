#include "app/windows/tool_commands.h"

#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <new>

void RunToolCommand(const std::function<void()>& dialog, int memoryErrorLine)
{
    if (memoryErrorLine == 0) {
        dialog();
        ShowStatusMessage("", true);
        return;
    }
    try {
        dialog();
        ShowStatusMessage("", true);
    } catch (const std::bad_alloc&) {
        ShowErrorTextWithLocation("Insufficient memory to run application.", "Kav", memoryErrorLine);
        ShowStatusMessage("Memory Error Detected", true);
    }
}
