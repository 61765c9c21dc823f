#pragma once
// Numbered message texts. Each module registers the texts it shows next to the code that
// shows them:
//
//     static const CStringTableRegistration kTexts{{2153, "Invalid time ..."}, {2154, "..."}};
//
// An id registered twice keeps its first text.

#include <initializer_list>
#include <string>
#include <utility>

// The text of an id, or empty when it has none.
std::string LoadStringResource(unsigned id);
bool HasStringResource(unsigned id);

class CStringTableRegistration {
public:
    CStringTableRegistration(std::initializer_list<std::pair<unsigned, const char*>> entries);
};
