/*
 * Keeps one factory for the analysis setup dialog, shared by the whole program; creating a dialog
 * yields null while none is installed.
 */
#include "processing/execution/analysis_setup_dialog.h"

namespace {
AnalysisSetupDialogFactory& Factory()
{
    static AnalysisSetupDialogFactory factory;
    return factory;
}
}  // namespace

void InstallAnalysisSetupDialog(AnalysisSetupDialogFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IAnalysisSetupDialog> CreateAnalysisSetupDialog()
{
    return Factory() ? Factory()() : nullptr;
}
