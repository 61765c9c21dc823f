#pragma once
// The document windows by name: the names under which views are created (and their frames
// titled), each with the command that shows that window of the active document.

#include <string>
#include <vector>

struct CWindowName {
    const char* name;
    unsigned commandId; // 0: no command shows it
};

// The table in its fixed order.
const std::vector<CWindowName>& WindowNameTable();
// The command of a window name (exact, case-sensitive); 0 for a name that is not in the table.
unsigned GetWindowCommandId(const std::string& name);
