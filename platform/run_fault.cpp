#include "platform/run_fault.h"

#include "platform/status_reporting.h"

#include <mutex>

namespace {
std::mutex g_runFaultMutex;
RunFaultHandler g_runFaultHandler;
std::function<void()> g_runStartedHandler;
} // namespace

void SetRunFaultHandler(RunFaultHandler handler)
{
    std::lock_guard lock(g_runFaultMutex);
    g_runFaultHandler = std::move(handler);
}

void ReportRunFault(ERunFault fault, const std::string& reason)
{
    RunFaultHandler handler;
    {
        std::lock_guard lock(g_runFaultMutex);
        handler = g_runFaultHandler;
    }
    if (handler) handler(fault, reason);
}

void SetRunStartedHandler(std::function<void()> handler)
{
    std::lock_guard lock(g_runFaultMutex);
    g_runStartedHandler = std::move(handler);
}

void ReportRunStarted()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(g_runFaultMutex);
        handler = g_runStartedHandler;
    }
    if (handler) handler();
}

void ReportCreationFault(const std::string& path, unsigned cause)
{
    if (cause != kFileAccessDenied && cause != kFileNotFound && cause != kFileBadPath) return;
    ReportRunFault(ERunFault::ResultsNotWritable, "cannot create " + path + ": " + GetFileExceptionText(cause));
}

const char* RunFaultName(ERunFault fault)
{
    switch (fault) {
    case ERunFault::MacroUnreadable: return "the macro file cannot be read";
    case ERunFault::FirstDocumentNotMade: return "the macro's first document was not made";
    case ERunFault::ResultsNotWritable: return "an output file cannot be created";
    case ERunFault::WorkingFolderGone: return "the working folder is missing";
    }
    return "the run cannot go on";
}
