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

#include <string>
#include <vector>

// The texts of a report's messages of one kind, in order: what a test compares with the texts
// the user is to see.
inline std::vector<std::string> ReportTexts(const CUserReport& report, CUserMessage::EKind kind)
{
    std::vector<std::string> texts;
    for (const CUserMessage& message : report.Messages())
        if (message.kind == kind) texts.push_back(message.text);
    return texts;
}
inline std::vector<std::string> ReportBoxes(const CUserReport& report)
{
    return ReportTexts(report, CUserMessage::kBox);
}
inline std::vector<std::string> ReportStatusLines(const CUserReport& report)
{
    return ReportTexts(report, CUserMessage::kStatusLine);
}
