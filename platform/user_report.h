#pragma once
// What a computation has to tell the user, kept beside the status it returns: boxes, status
// lines (logged or not) and log lines, in the order they arose. The computation shows nothing;
// the caller that faces the user shows the report once, with ShowUserReport. The internal-error
// and file-error boxes are boxes whose text is made by FormatErrorWithLocation and
// FormatFileIoError (status_reporting.h).

#include "platform/user_interaction.h"

#include <functional>
#include <utility>
#include <string>
#include <vector>

struct CUserMessage {
    enum EKind { kBox, kStatusLine, kLogLine };
    EKind kind = kBox;
    std::string text;
    MessageIcon icon = MessageIcon::Exclamation; // a box's
    bool log = false;                            // a status line that also goes to the log
};

class CUserReport {
public:
    using Listener = std::function<void(const CUserMessage&)>;

    CUserReport() = default;
    // A report that hands each message to the listener as it arises and keeps none (it stays
    // empty): for long work whose caller shows its status lines and boxes at the moment they
    // happen.
    explicit CUserReport(Listener listener) : m_listener(std::move(listener)) {}

    void Box(const std::string& text, MessageIcon icon = MessageIcon::Exclamation);
    // The internal-error box: the text with the source file's name and the line.
    void InternalError(const std::string& text, const std::string& sourceFile, int line);
    // The file-error box: the text, the file (none for "NO FILE") and the cause's sentence.
    void FileError(const std::string& text, const std::string& fileName, unsigned cause);
    void StatusLine(const std::string& text, bool log = false);
    void LogLine(const std::string& text);
    // Adds the other report's messages after these.
    void Append(const CUserReport& other);
    void Clear() { m_messages.clear(); }

    bool IsEmpty() const { return m_messages.empty(); }
    const std::vector<CUserMessage>& Messages() const { return m_messages; }

private:
    void Add(CUserMessage message);

    std::vector<CUserMessage> m_messages;
    Listener m_listener;
};

// Shows one message: a box through UserInteraction(), a status line through ShowStatusMessage,
// a log line through WriteStatusLog.
void ShowUserMessage(const CUserMessage& message);
// A report that shows each message at once, for a caller that faces the user and hands the
// report to long work.
inline CUserReport ShownAtOnceReport() { return CUserReport(ShowUserMessage); }

// Shows every message in order: a box through UserInteraction(), a status line through
// ShowStatusMessage, a log line through WriteStatusLog. Nothing for an empty report.
void ShowUserReport(const CUserReport& report);
// Shows the report and empties it, for a report kept in an object that goes on working.
void ShowAndClearUserReport(CUserReport& report);
// Asks the questions in order in Yes/No boxes until the user answers No.
void AskUntilNo(const std::vector<std::string>& questions, MessageIcon icon = MessageIcon::Exclamation);
// Shows the report and gives the result back, for a call tested where it is made:
// `if (!ShowUserReportAndPass(spectrum.ReadFrameFromFile(n), spectrum.GetReport()))`.
bool ShowUserReportAndPass(bool result, const CUserReport& report);
