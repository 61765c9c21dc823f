/*
 * Registers the document's message texts under their numeric ids during static initialization and
 * fills such a text in for display. FormatDocumentText loads a text by id from the string table,
 * then puts the caller's two strings in place of its markers. Callers ask by the DocumentTextId
 * values of the header, so the numbers here and there have to agree. The out-of-memory message
 * takes no part in this: its words are a literal, so showing it needs no lookup here.
 */
#include "app/document/document_texts.h"

#include "platform/status_reporting.h"
#include "platform/string_table.h"

namespace {

// The long texts are adjacent literals that the compiler joins, so a space at the end of a piece
// belongs to the message. The markers %1 and %2 must stay in a text whose callers pass strings for
// them.
const CStringTableRegistration kTexts{
    {2019, "The %1 resolution must be the same as source spectrum resolution."},
    {2067, "The FTIR setup is not complete."},
    {2068, "The Site setup is not complete."},
    {2070, "The FTIR setup must be complete before editing processing source parameters."},
    {2077, "No NEA noise results are available."},
    {2078, "The FTIR setup must be completed before the Concentration Averaging setup can be entered."},
    {2097, "Cannot close the document while frame processing is active. Click on Stop before closing the document "
           "or exiting the program.\n\n If Stop was already clicked, choose No to wait for the aborted activity to "
           "terminate or choose Yes to close the document."},
    {2100, "Error occurred opening processing source file\n%1\n\nI/O error: %2\n\nThe file may have been deleted or "
           "moved from its original location.\n\nSelect Yes to specify a new path or No to open the results file "
           "without a processing source file."},
    {2101, "Error occurred opening background file\n%1\n\nI/O error: %2\n\nThe file may have been deleted or moved "
           "from its original location.\n\nSelect Yes to specify a new path or No to open the results file without a "
           "background  file."},
    {2122, "Cannot enter %1 when not in playback mode."},
    {2137, "Close even though frame processing is active?"},
    {2152, "Error occurred opening spectrum file\n%1\n\nI/O error: %2\n\nThe file may have been deleted or moved "
           "from its original location.\n\nSelect Yes to specify a new path or No to open the results file without "
           "this spectrum file."},
    {59143, "Error occurred opening file "},
    {59178, "Could not allocate timer for processing."},
    {59179, "Timer kill failed."},
    {59183, "Error seeking beginning of file."},
    {59184, "Could not get timer window."},
    {59186, "Error seeking to end of file."},
    {59188, "Error writing results to file."},
    {59189, "The document type Is not recognized."},
    {59193, "Error writing results header to file."},
    {59207, "Analysis setup must be completed to proceed."},
    {59224, "Error occurred reading from results file."},
    {61699, "Save changes to %1?"},
};

// Works in place. The marker must not be empty: find would match it at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the marker is
    // not expanded again: "x %1" with "a%1b" becomes "x a%1b", and the next search starts at its
    // end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

// A text without markers comes back unchanged, and an argument left out is empty, so its marker
// just disappears. Id 61699 with "run1" gives "Save changes to run1?".
std::string FormatDocumentText(unsigned id, const std::string& first, const std::string& second)
{
    std::string text = LoadStringResource(id);
    ReplaceAll(text, "%1", first);
    ReplaceAll(text, "%2", second);
    return text;
}

void ShowDocumentMemoryError(int line)
{
    ShowErrorTextWithLocation("Insufficient memory to run application.", "KavDoc", line);
}
