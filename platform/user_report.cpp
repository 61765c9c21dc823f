#include "platform/user_report.h"

#include "platform/status_reporting.h"

void CUserReport::Box(const std::string& text, MessageIcon icon)
{
    m_messages.push_back({CUserMessage::kBox, text, icon, false});
}

void CUserReport::InternalError(const std::string& text, const std::string& sourceFile, int line)
{
    Box(FormatErrorWithLocation(text, sourceFile, line));
}

void CUserReport::FileError(const std::string& text, const std::string& fileName, unsigned cause)
{
    Box(FormatFileIoError(text, fileName, cause));
}

void CUserReport::StatusLine(const std::string& text, bool log)
{
    m_messages.push_back({CUserMessage::kStatusLine, text, MessageIcon::None, log});
}

void CUserReport::LogLine(const std::string& text)
{
    m_messages.push_back({CUserMessage::kLogLine, text, MessageIcon::None, true});
}

void CUserReport::Append(const CUserReport& other)
{
    m_messages.insert(m_messages.end(), other.m_messages.begin(), other.m_messages.end());
}

void ShowUserReport(const CUserReport& report)
{
    for (const CUserMessage& message : report.Messages()) {
        switch (message.kind) {
        case CUserMessage::kBox:
            UserInteraction().ShowMessageBox(message.text, MessageButtons::Ok, message.icon);
            break;
        case CUserMessage::kStatusLine:
            ShowStatusMessage(message.text, message.log);
            break;
        case CUserMessage::kLogLine:
            WriteStatusLog(message.text);
            break;
        }
    }
}

void AskUntilNo(const std::vector<std::string>& questions, MessageIcon icon)
{
    for (const std::string& question : questions)
        if (UserInteraction().ShowMessageBox(question, MessageButtons::YesNo, icon) != MessageAnswer::Yes) return;
}

void ShowAndClearUserReport(CUserReport& report)
{
    ShowUserReport(report);
    report.Clear();
}

bool ShowUserReportAndPass(bool result, const CUserReport& report)
{
    ShowUserReport(report);
    return result;
}
