/*
 * Refuses each print request: the path goes into the reason text and the result is false.
 */
#include "app/bus/document_printing.h"

bool PrintDocumentFile(const std::string& path, const std::string& /*printer*/, const std::string& /*driver*/,
                       const std::string& /*port*/, std::string& reason)
{
    reason = "Cannot print " + path + ": this version of Sorvane cannot print documents handed over by the desktop.";
    return false;
}
