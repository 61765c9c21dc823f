/*
 * Joins error name and message into the text of what(), which happens before the strings are moved
 * into the members.
 */
#include "devices/dispatch/dispatch_exception.h"

CDispatchException::CDispatchException(std::string errorName, std::string errorMessage)
    : std::runtime_error(errorMessage.empty() ? errorName : errorName + ": " + errorMessage),
      m_errorName(std::move(errorName)), m_errorMessage(std::move(errorMessage))
{
}
