#pragma once
// The numbered texts the data document shows.

enum DocumentTextId : unsigned {
    kTextBackgroundResolution = 2019,        // "The %1 resolution must be the same as ..."
    kTextFtirSetupNotComplete = 2067,
    kTextSiteSetupNotComplete = 2068,
    kTextFtirSetupForSourceParameters = 2070,
    kTextNoNeaNoiseResults = 2077,
    kTextFtirSetupForAveraging = 2078,
    kTextCloseWhileBusy = 2097,
    kTextMissingSource = 2100,
    kTextMissingBackground = 2101,
    kTextNotInPlayback = 2122,
    kTextCloseAnyway = 2137,
    kTextMissingSpectrum = 2152,
    kTextOpeningFile = 59143,
    kTextNoTimerAllocated = 59178,
    kTextTimerKillFailed = 59179,
    kTextSeekBegin = 59183,
    kTextNoTimerWindow = 59184,
    kTextSeekEnd = 59186,
    kTextWritingResults = 59188,
    kTextTypeNotRecognized = 59189,
    kTextWritingResultsHeader = 59193,
    kTextAnalysisSetupIncomplete = 59207,
    kTextReadingResults = 59224,
    kTextSaveChanges = 61699,
};

// The id's text with %1 and %2 replaced.
#include <string>
std::string FormatDocumentText(unsigned id, const std::string& first = {}, const std::string& second = {});

// "Insufficient memory to run application." with where it happened (the document's line).
void ShowDocumentMemoryError(int line);
