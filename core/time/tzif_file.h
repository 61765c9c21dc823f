#pragma once
// Reading the rule text at the end of a compiled zone file (TZif, versions 2 and later): the
// two headers and data blocks are checked against the file's size and skipped, and the text
// between the final two line feeds is returned.

#include <string>

// False with a reason (naming no file) when the file cannot be read, is not a zone file, is
// cut short, or carries no rule.
bool ReadTzifRuleText(const std::string& path, std::string& rule, std::string& error);
// The same on the file's bytes.
bool ParseTzifRuleText(const std::string& bytes, std::string& rule, std::string& error);
