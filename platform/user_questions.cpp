#include "platform/user_questions.h"

#include "platform/message_answers.h"

MessageAnswer CUnansweredQuestions::Ask(const std::string&, MessageButtons buttons, MessageIcon)
{
    return CautiousAnswer(buttons);
}

MessageAnswer CInteractionQuestions::Ask(const std::string& text, MessageButtons buttons, MessageIcon icon)
{
    return UserInteraction().ShowMessageBox(text, buttons, icon);
}
