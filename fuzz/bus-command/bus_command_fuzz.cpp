// Fuzz target of the bus command parser. The input is one command text as the bus service's
// Execute receives it. Beyond not crashing: a text the parser takes is one of the three forms
// around what it took (rebuilt, it gives the text back, so nothing was lost or made up), and
// what it took parses again to the same command.

#include "app/bus/dde_command.h"
#include "fuzz/replay/fuzz_checks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Rebuilt(const CDdeCommand& command)
{
    switch (command.kind) {
    case CDdeCommand::EKind::Open: return MakeOpenCommand(command.path);
    case CDdeCommand::EKind::Print: return "[print(\"" + command.path + "\")]";
    case CDdeCommand::EKind::PrintTo:
        return "[printto(\"" + command.path + "\",\"" + command.printer + "\",\"" + command.driver + "\",\"" +
               command.port + "\")]";
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CDdeCommand command;
    if (!ParseDdeCommand(text, command)) return 0;
    FuzzTrace("  kind %d, path \"%s\"\n", static_cast<int>(command.kind), command.path.c_str());
    if (command.path.empty()) std::abort();
    if (Rebuilt(command) != text) std::abort();
    CDdeCommand again;
    if (!ParseDdeCommand(Rebuilt(command), again) || again.path != command.path || again.kind != command.kind)
        std::abort();
    return 0;
}
