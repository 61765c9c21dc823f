#include "platform/user_interaction.h"

#include "platform/message_answers.h"

#include <atomic>
#include <cstdio>
#include <thread>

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

IUserInteraction& Installed();

// Another thread's call: the swap lock is held for the whole call.
class CFromOtherThreads final : public IUserInteraction {
public:
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard lock(Swapping());
        Installed().SetStatusText(text);
    }
    void SetOutcomeText(const std::string& text) override
    {
        std::lock_guard lock(Swapping());
        Installed().SetOutcomeText(text);
    }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        std::lock_guard lock(Swapping());
        return Installed().ShowMessageBox(text, buttons, icon, caption);
    }
    void PlaySound(const std::string& eventName) override
    {
        std::lock_guard lock(Swapping());
        Installed().PlaySound(eventName);
    }
    void PumpMessages() override
    {
        std::lock_guard lock(Swapping());
        Installed().PumpMessages();
    }

private:
    static std::recursive_mutex& Swapping();
};

// The interaction in use, and the thread that installed it. That thread calls it directly. Any
// other thread (the alerts' thread sounds while the window thread opens a file under a scoped
// interaction) goes through CFromOtherThreads, so that a scoped interaction on the installing
// thread's stack is not taken down while another thread is still inside it.
struct SInstallation {
    std::atomic<IUserInteraction*> interaction{nullptr};
    std::atomic<std::thread::id> thread{};
    // Recursive: an interaction may forward to the one it wraps, which comes back here.
    std::recursive_mutex swap;
    CFromOtherThreads fromOtherThreads;
};
SInstallation g_installation;

std::recursive_mutex& CFromOtherThreads::Swapping() { return g_installation.swap; }

IUserInteraction& Installed()
{
    IUserInteraction* installed = g_installation.interaction.load();
    return installed ? *installed : g_console;
}

void Swap(IUserInteraction* interaction, std::thread::id thread)
{
    std::lock_guard lock(g_installation.swap);
    g_installation.interaction = interaction;
    g_installation.thread = thread;
}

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
    if (std::this_thread::get_id() == g_installation.thread.load()) return Installed();
    return g_installation.fromOtherThreads;
}

void InstallUserInteraction(IUserInteraction* interaction)
{
    Swap(interaction, std::this_thread::get_id());
}

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    return UserInteraction().ShowMessageBox(text, buttons, icon);
}

CScopedUserInteraction::CScopedUserInteraction(IUserInteraction& interaction)
    : m_previous(g_installation.interaction.load()), m_previousThread(g_installation.thread.load())
{
    Swap(&interaction, std::this_thread::get_id());
}

CScopedUserInteraction::~CScopedUserInteraction()
{
    // Waits for a call another thread is making into this scope's interaction.
    Swap(m_previous, m_previousThread);
}

void CRecordingInteraction::SetStatusText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    events.push_back({Kind::Status, text});
}

void CRecordingInteraction::SetOutcomeText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Event event{Kind::Status, text};
    event.outcome = true;
    events.push_back(std::move(event));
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

std::vector<std::string> CRecordingInteraction::OutcomeTexts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const Event& event : events)
        if (event.kind == Kind::Status && event.outcome) texts.push_back(event.text);
    return texts;
}

std::string CRecordingInteraction::LastStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == Kind::Status) return it->text;
    return {};
}
