#pragma once
// A report that is shown when the statement that filled it ends, for a test that passes a
// report and watches what the user is shown (the recording user interaction, the status log).

#include "platform/user_report.h"

struct CShownReport {
    CUserReport report;
    CShownReport() = default;
    CShownReport(const CShownReport&) = delete;
    CShownReport& operator=(const CShownReport&) = delete;
    ~CShownReport() { ShowUserReport(report); }
    operator CUserReport&() { return report; }
};
