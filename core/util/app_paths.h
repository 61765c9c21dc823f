#pragma once
// The two folders every part of the program starts from: the program folder (where the
// program file lies) and the start directory (the working folder of this run). Both end in
// '/'. The application sets them at start-up; until then the program folder is the folder of
// /proc/self/exe and the start directory the current directory when first asked.

#include <string>

std::string GetProgramFolder();
std::string GetStartDirectory();
// A missing trailing '/' is added; an empty text restores the default.
void SetProgramFolder(const std::string& folder);
void SetStartDirectory(const std::string& folder);
