#include "platform/user_interaction.h"

#include "platform/message_answers.h"

#include <cstdio>

namespace {

MessageAnswer DefaultAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
    default: return MessageAnswer::Ok;
    }
}

// Nobody is there to answer: questions get the cautious answer (No, or Cancel).
class CConsoleInteraction : public IUserInteraction {
public:
    void SetStatusText(const std::string&) override {}
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon,
                                 const std::string&) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        return CautiousAnswer(buttons);
    }
    void PlaySound(const std::string&) override {}
};

CConsoleInteraction g_console;
IUserInteraction* g_installed = nullptr;

} // namespace

MessageAnswer CautiousAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

const char* MessageAnswerName(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Cancel: return "Cancel";
    case MessageAnswer::Yes: return "Yes";
    case MessageAnswer::No: return "No";
    }
    return "?";
}

IUserInteraction& UserInteraction()
{
    return g_installed ? *g_installed : g_console;
}

void InstallUserInteraction(IUserInteraction* interaction)
{
    g_installed = interaction;
}

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    return UserInteraction().ShowMessageBox(text, buttons, icon);
}

CScopedUserInteraction::CScopedUserInteraction(IUserInteraction& interaction) : m_previous(g_installed)
{
    g_installed = &interaction;
}

CScopedUserInteraction::~CScopedUserInteraction()
{
    g_installed = m_previous;
}

void CRecordingInteraction::SetStatusText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    events.push_back({Kind::Status, text});
}

MessageAnswer CRecordingInteraction::ShowMessageBox(const std::string& text, MessageButtons buttons,
                                                    MessageIcon icon, const std::string& caption)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    MessageAnswer answer = DefaultAnswer(buttons);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    events.push_back({Kind::Box, text, buttons, icon, answer, caption});
    return answer;
}

void CRecordingInteraction::PlaySound(const std::string& eventName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    events.push_back({Kind::Sound, eventName});
}

namespace {
std::vector<std::string> TextsOf(const std::vector<CRecordingInteraction::Event>& events,
                                 CRecordingInteraction::Kind kind)
{
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.kind == kind) out.push_back(e.text);
    return out;
}
} // namespace

std::vector<std::string> CRecordingInteraction::StatusTexts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return TextsOf(events, Kind::Status);
}

std::vector<std::string> CRecordingInteraction::BoxTexts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return TextsOf(events, Kind::Box);
}

std::vector<std::string> CRecordingInteraction::Sounds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return TextsOf(events, Kind::Sound);
}

std::string CRecordingInteraction::LastStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == Kind::Status) return it->text;
    return {};
}
