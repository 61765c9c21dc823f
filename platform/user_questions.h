#pragma once
// IUserQuestions: the questions a computation must put to the user in the middle of its work,
// such as whether to go on without a reference file that cannot be opened. The computation
// shows nothing itself: the caller that faces the user hands it an object that asks (a box,
// CInteractionQuestions), a test one that answers from a script. What the work has to say
// between two questions goes to the report the object names, so that it is shown in order
// with them.

#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <string>

class IUserQuestions {
public:
    virtual ~IUserQuestions() = default;

    // Asks and waits for the answer: one of the buttons offered.
    virtual MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon icon) = 0;
    // Where what is said between the questions goes as it arises (a report shown at once);
    // null: the work's own report, shown after it.
    virtual CUserReport* Between() { return nullptr; }
};

// Nobody there to answer: every question gets the cautious answer (OK for an OK box, else No,
// or Cancel).
class CUnansweredQuestions : public IUserQuestions {
public:
    MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
};

// Asks in a box through the installed user interaction (UserInteraction(), looked up at each
// question); what is said between the questions is shown at once, in order with them.
class CInteractionQuestions : public IUserQuestions {
public:
    MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
    CUserReport* Between() override { return &m_between; }

private:
    CUserReport m_between = ShownAtOnceReport();
};
