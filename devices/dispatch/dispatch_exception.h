#pragma once
// A call to an outside server that did not come back with an answer: the server is not on the
// bus, refused the call, took longer than the time limit or left the bus while it ran. Carries
// the bus error's name and text.

#include <stdexcept>
#include <string>

class CDispatchException : public std::runtime_error {
public:
    CDispatchException(std::string errorName, std::string errorMessage);

    const std::string& GetErrorName() const { return m_errorName; }
    const std::string& GetErrorMessage() const { return m_errorMessage; }

private:
    std::string m_errorName;
    std::string m_errorMessage;
};
