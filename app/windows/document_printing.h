#pragma once
// The shell's print commands ("-p file", "-pt file printer driver port"): the file is opened,
// its first shown view printed without a dialog, and the document closed again.

#include <string>

class CDocumentWindows;
class QPrinter;

// The printer of the print command: the named one ("-pt"), else the default. False with the
// reason when there is none to print on.
bool SelectCommandLinePrinter(QPrinter& printer, const std::string& printerName, std::string& reason);

// Opens the file, prints its first shown view on the printer and closes what it opened (a
// document that was open before stays). False, after a box, when nothing was printed.
bool PrintDocumentFile(CDocumentWindows& windows, const std::string& path, QPrinter& printer);
