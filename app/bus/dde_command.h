#pragma once
// The desktop's command texts that a running Sorvane carries out:
//   [open("<path>")]   [print("<path>")]   [printto("<path>","<printer>","<driver>","<port>")]
// one command per text, no blanks around it.

#include <string>
#include <vector>

// A text of this many characters or more is refused unread.
constexpr size_t kDdeCommandLimit = 520;

struct CDdeCommand {
    enum class EKind { Open, Print, PrintTo };
    EKind kind = EKind::Open;
    std::string path;
    std::string printer, driver, port;  // PrintTo only
};

// False for a text that is none of the three forms.
bool ParseDdeCommand(const std::string& text, CDdeCommand& command);
// "[open(\"<path>\")]".
std::string MakeOpenCommand(const std::string& path);
