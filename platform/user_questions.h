#pragma once
// IUserQuestions: the questions a computation must put to the user in the middle of its work,
// such as whether to go on without a reference file that cannot be opened. The computation
// shows nothing itself: the caller that faces the user hands it an object that asks (a box,
// CInteractionQuestions), a test one that answers from a script. What the work has to say
// between two questions goes to the report the object names, so that it is shown in order
// with them. The same object carries the editors and setup dialogs the computation opens when
// the user sets it up (Editors()), so that one road takes both down to it.

#include "platform/user_editors.h"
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
    // The editors the work may open (not owned); null: none, each setup that needs one fails.
    virtual const CUserEditors* Editors() const { return nullptr; }
};

// Nobody there to answer: every question gets the cautious answer (OK for an OK box, else No,
// or Cancel). The editors are those it was given (kept, not owned).
class CUnansweredQuestions : public IUserQuestions {
public:
    explicit CUnansweredQuestions(const CUserEditors* editors = nullptr) : m_editors(editors) {}
    MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
    const CUserEditors* Editors() const override { return m_editors; }

private:
    const CUserEditors* m_editors = nullptr;
};

// Asks in a box through the installed user interaction (UserInteraction(), looked up at each
// question); what is said between the questions is shown at once, in order with them. The
// editors are those it was given (kept, not owned).
class CInteractionQuestions : public IUserQuestions {
public:
    explicit CInteractionQuestions(const CUserEditors* editors = nullptr) : m_editors(editors) {}
    MessageAnswer Ask(const std::string& text, MessageButtons buttons, MessageIcon icon) override;
    CUserReport* Between() override { return &m_between; }
    const CUserEditors* Editors() const override { return m_editors; }

private:
    CUserReport m_between = ShownAtOnceReport();
    const CUserEditors* m_editors = nullptr;
};
