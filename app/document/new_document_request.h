#pragma once
// The request for a new data document that the document factory (document_factory.h) carries
// out.

#include "core/results/data_to_save.h"

#include <cstdint>
#include <string>

// What a new document is: its kind, files, automatic file names, what it saves and its
// conversions (File New, a macro's new document, the test runs).
struct CNewDocumentRequest {
    std::string fileName;
    std::string sourceFile;
    int fromFile = 0;
    int creationKind = 2; // 0 background, 1 collection, 2 collect and process, 3 process a file, 4 chemical setup
    bool automaticNaming = false;
    int changePeriod = 0;
    bool changeByTime = false;
    std::string fileLetter;
    std::string automaticFolder;
    CDataToSave dataToSave;
    bool synchronise = false;
    int64_t startTime = 0;
    bool convertAtFrameRate = false;
    int framesBetweenConversions = 0;
    // Nobody is there to answer (a macro): an existing results file is kept without a question.
    bool unattended = false;
};
