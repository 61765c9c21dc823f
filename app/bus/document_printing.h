#pragma once
// Printing a document file for the desktop's print commands. This version of Sorvane cannot
// print a file it is handed: the call fails and says so.

#include <string>

// False with the reason.
bool PrintDocumentFile(const std::string& path, const std::string& printer, const std::string& driver,
                       const std::string& port, std::string& reason);
