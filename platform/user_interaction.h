#pragma once
// The one way data code reaches the user: status-bar text, message boxes with their answers,
// and sounds. The program's CUiServices (app/shell) installs the real one; tests install
// CRecordingInteraction, which keeps every text and answers prompts from a script. With
// nothing installed, a console implementation writes boxes to standard error and gives the
// cautious answer (No, or Cancel), since nobody is there to answer.

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Exclamation, Error, Question };
// Numeric values of the classic answer codes.
enum class MessageAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class IUserInteraction {
public:
    virtual ~IUserInteraction() = default;

    // Text of the main status bar's message pane, shown at once even inside long work.
    virtual void SetStatusText(const std::string& text) = 0;
    // A status text that reports what a command did (a close cancelled, a file saved): the
    // status bar keeps it readable for a few seconds before routine progress replaces it.
    virtual void SetOutcomeText(const std::string& text) { SetStatusText(text); }
    // A modal box; returns the button the user chose. An empty caption means the program's name.
    virtual MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons,
                                         MessageIcon icon, const std::string& caption = {}) = 0;
    // A named sound event ("SystemExclamation", a configured alarm sound ...).
    virtual void PlaySound(const std::string& eventName) = 0;
    // Lets the user interface handle what is waiting (progress callbacks call this).
    virtual void PumpMessages() {}
};

// The installed implementation (never null). Any thread may call it: on a thread other than the
// one that installed the implementation, each call holds off a change of the installation until
// it returns.
IUserInteraction& UserInteraction();
// Installs an implementation the caller keeps alive; nullptr restores the console default.
void InstallUserInteraction(IUserInteraction* interaction);

// Shorthand for the common OK box.
MessageAnswer ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::Exclamation,
                          MessageButtons buttons = MessageButtons::Ok);

// Installs an interaction for the lifetime of the object and restores the previous one; its end
// waits for another thread's call into the interaction it installed.
class CScopedUserInteraction {
public:
    explicit CScopedUserInteraction(IUserInteraction& interaction);
    ~CScopedUserInteraction();
    CScopedUserInteraction(const CScopedUserInteraction&) = delete;
    CScopedUserInteraction& operator=(const CScopedUserInteraction&) = delete;

private:
    IUserInteraction* m_previous;
    std::thread::id m_previousThread;
};

// Records everything; answers boxes from a script, then with each box's default button
// (Ok, or Yes for Yes/No questions).
class CRecordingInteraction : public IUserInteraction {
public:
    enum class Kind { Status, Box, Sound };
    struct Event {
        Kind kind;
        std::string text;
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
        MessageAnswer answer = MessageAnswer::Ok;
        std::string caption{};
        // A status text given as an outcome (SetOutcomeText).
        bool outcome = false;
    };

    void SetStatusText(const std::string& text) override;
    void SetOutcomeText(const std::string& text) override;
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption = {}) override;
    void PlaySound(const std::string& eventName) override;
    void PumpMessages() override { ++pumps; }

    // Answers for the next boxes, in order.
    void QueueAnswer(MessageAnswer answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(answer);
    }

    std::vector<std::string> StatusTexts() const;
    std::vector<std::string> BoxTexts() const;
    std::vector<std::string> Sounds() const;
    // The last status text, or empty.
    std::string LastStatus() const;
    // The status texts given as outcomes.
    std::vector<std::string> OutcomeTexts() const;
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        events.clear();
    }

    std::vector<Event> events;
    int pumps = 0;

private:
    // The alert queue plays its sounds on a thread of its own while the main thread records
    // status texts and boxes: the writes and the accessors' reads take turns.
    mutable std::mutex m_mutex;
    std::deque<MessageAnswer> m_answers;
};
