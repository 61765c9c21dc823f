#include "platform/user_report.h"

#include "platform/status_reporting.h"

void CUserReport::Add(CUserMessage message)
{
    if (m_listener)
        m_listener(message);
    else
        m_messages.push_back(std::move(message));
}

void CUserReport::Box(const std::string& text, MessageIcon icon)
{
    Add({CUserMessage::kBox, text, icon, false});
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
    Add({CUserMessage::kStatusLine, text, MessageIcon::None, log});
}

void CUserReport::LogLine(const std::string& text)
{
    Add({CUserMessage::kLogLine, text, MessageIcon::None, true});
}

void CUserReport::Append(const CUserReport& other)
{
    for (const CUserMessage& message : other.m_messages) Add(message);
}

void ShowUserMessage(const CUserMessage& message)
{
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

void ShowUserReport(const CUserReport& report)
{
    for (const CUserMessage& message : report.Messages()) ShowUserMessage(message);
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
