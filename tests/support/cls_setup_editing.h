#pragma once
// A CLS setup edited as the CLS algorithm's setup command does: the edit keeps what it has to
// say in a report, and the caller facing the user shows it.

#include "platform/user_report.h"
#include "processing/cls_setup/cls_input.h"

inline bool EditShowing(CClsInput& input, IClsSetupEditor* editor, const CProcessingSourceParameters* parameters)
{
    CUserReport report;
    const bool edited = input.EditSetup(editor, parameters, report);
    ShowUserReport(report);
    return edited;
}
