#pragma once
// What a data document is and where its frames come from: its kind, whether it was opened
// from a file, processes one or follows another station, the paths of its processing source
// and background and whether they were found, and whether its analysis is set up.

#include "view-document/data_view_document.h"

#include <array>
#include <string>

struct CDocumentProfile {
    int kind = kCollectionDocument;
    // A new processing document that processes a data file.
    bool fromFile = false;
    bool openedFromFile = false;
    bool remoteViewer = false;
    std::string remoteAccessDefinitionPath;
    std::string backgroundPath;
    std::string sourceDataPath;
    // Cleared when the user declined to locate a missing file.
    bool sourceAvailable = true;
    bool backgroundAvailable = true;
    bool analysisSetUp = false;
    bool showBackgroundWindows = false;
    // Saved kinds marked for playback by End.
    std::array<bool, 5> savedForPlayback{};
};
