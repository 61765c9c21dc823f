/*
 * Stores and loads the list of chemicals as lines of text in a setup file, and lets an editor
 * change it. Writing and reading mirror each other line by line, so a change of layout has to be
 * made on both sides. Reading and editing work on a separate list that replaces the current one
 * only on success.
 */
#include "analysis/pnn/neural_network_info.h"

#include "processing/framework/spi_text.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {
// A count line: digits with blanks around them, nothing else.
bool ParseCount(const std::string& line, int& value)
{
    const char* text = line.c_str();
    while (*text == ' ' || *text == '\t') ++text;
    // The first character after the blanks must be a digit, which refuses the signs strtol would
    // accept: "12 " gives 12, but "-3" and "+3" fail.
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    while (*end == ' ' || *end == '\t') ++end;
    // Text after the number, such as "12a", is refused. The upper limit also keeps the value
    // within int for the cast below.
    if (*end != '\0' || errno == ERANGE || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

bool CNeuralNetworkMolSetup::Write(std::ostream& out) const
{
    out << name << "\n" << weightFiles.size() << "\n";
    for (const auto& path : weightFiles) out << path << "\n";
    out << "\n";
    return static_cast<bool>(out);
}

bool CNeuralNetworkMolSetup::Read(std::istream& in)
{
    std::string line;
    if (!ReadSpiTextLine(in, line) || line.size() > kMaxNameLength) return false;
    name = line;
    int count = 0;
    // A count of 0 is accepted here: no path lines are read and the next line has to be the
    // closing empty one.
    if (!ReadSpiLine(in, line) || !ParseCount(line, count)) return false;
    weightFiles.clear();
    for (int i = 0; i < count; ++i) {
        if (!ReadSpiTextLine(in, line) || line.size() > kMaxPathLength) return false;
        weightFiles.push_back(line);
    }
    // The empty line that ends the chemical; the end of the file may stand for it.
    if (ReadSpiLine(in, line)) return true;
    // No further line is acceptable at the end of the file, but not when the stream itself failed.
    return !SpiStreamFailed(in);
}

bool CNeuralNetworkInfo::Write(const std::string& path, CUserReport& report) const
{
    if (chemicals.empty()) return false;
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(path, out, report)) return false;
    out << "\n\n" << kSectionName << "\n" << chemicals.size() << "\n\n";
    for (const auto& chemical : chemicals)
        if (!chemical.Write(out)) return false;
    out.flush();
    return static_cast<bool>(out);
}

bool CNeuralNetworkInfo::Read(const std::string& path, CUserReport& report)
{
    bool found = false;
    return Read(path, found, report);
}

bool CNeuralNetworkInfo::Read(const std::string& path, bool& found, CUserReport& report)
{
    found = false;
    std::ifstream in;
    if (!OpenSpiFileForReading(path, in, report)) return false;
    if (!FindSpiSection(in, kSectionName)) return false;
    found = true;
    chemicals.clear();
    std::string line;
    int count = 0;
    // The writer never writes a section without chemicals.
    if (!ReadSpiLine(in, line) || !ParseCount(line, count) || count < 1) return false;
    if (!ReadSpiLine(in, line)) return false;  // the empty line after the count
    // Chemicals gather here first, so damage in the third one leaves the setup empty instead of
    // holding the first two.
    std::vector<CNeuralNetworkMolSetup> read;
    for (int i = 0; i < count; ++i) {
        CNeuralNetworkMolSetup chemical;
        if (!chemical.Read(in)) return false;
        read.push_back(std::move(chemical));
    }
    chemicals = std::move(read);
    return true;
}

bool CNeuralNetworkInfo::Edit(const Editor* editor)
{
    if (!editor || !*editor) return false;
    std::vector<CNeuralNetworkMolSetup> copy = chemicals;
    if (!(*editor)(copy)) return false;
    chemicals = std::move(copy);
    return true;
}
