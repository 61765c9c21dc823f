/*
 * Turns the desktop's bracketed command texts into a CDdeCommand and writes the open form back
 * out. ParseDdeCommand strips a fixed opening and ending through Inner, and splits what remains
 * just for the four-field form. Nothing is trimmed or unescaped, so a text has to match character
 * for character.
 */
#include "app/bus/dde_command.h"

namespace {

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text between the command's opening and "\")]"; false when the form does not match.
bool Inner(const std::string& text, const std::string& name, std::string& inner)
{
    const std::string open = "[" + name + "(\"";
    const std::string close = "\")]";
    // The length test keeps the opening and the ending from sharing the quote: [open(")] has 9
    // characters and passes both other tests, but 7 + 3 = 10 are needed. Without it the length
    // below would wrap round.
    if (text.size() < open.size() + close.size() || !StartsWith(text, open) || !EndsWith(text, close))
        return false;
    inner = text.substr(open.size(), text.size() - open.size() - close.size());
    return true;
}

} // namespace

bool ParseDdeCommand(const std::string& text, CDdeCommand& command)
{
    std::string inner;
    if (Inner(text, "open", inner) || Inner(text, "print", inner)) {
        // A path holds any character, quotes included; an empty one names no file.
        if (inner.empty())
            return false;
        command = CDdeCommand();
        // Inner has matched one of two names, so the letter after the bracket tells them apart.
        command.kind = text[1] == 'o' ? CDdeCommand::EKind::Open : CDdeCommand::EKind::Print;
        command.path = inner;
        return true;
    }
    if (!Inner(text, "printto", inner))
        return false;
    std::vector<std::string> parts;
    const std::string separator = "\",\"";
    size_t from = 0;
    // Three separators give three parts here and the tail gives the fourth. A field that itself
    // contains "," makes a fifth part, and the text is refused.
    for (size_t at; (at = inner.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(inner.substr(from, at - from));
    parts.push_back(inner.substr(from));
    // Printer, driver and port may be empty; the path may not.
    if (parts.size() != 4 || parts[0].empty())
        return false;
    command = CDdeCommand();
    command.kind = CDdeCommand::EKind::PrintTo;
    command.path = parts[0];
    command.printer = parts[1];
    command.driver = parts[2];
    command.port = parts[3];
    return true;
}

// The path goes in unescaped and comes back unchanged, since the parser looks at the two ends
// alone.
std::string MakeOpenCommand(const std::string& path) { return "[open(\"" + path + "\")]"; }
