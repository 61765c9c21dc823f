#pragma once
// A station on fakes for tests that need a document's two hosts but run no document of the
// station: no other documents unless the test says so, no devices, no definition file open,
// the clock standing at 0, missing files asked for, and a recording window host.

#include "app/document/document_host.h"
#include "app/station/station.h"
#include "tests/support/recording_window_host.h"
#include "tests/support/station_fakes.h"

struct CTestStation {
    CTestStation() : station(documents, definitionFile, StoppedClock())
    {
        station.options.promptForMissingFilesOnOpen = true;
        station.SetWindowHost(&windows);
    }
    CDocumentHosts Hosts() { return {&station, &windows}; }

    CTestDocuments documents;
    CUnopenedStationDefinitionFile definitionFile;
    CStation station;
    CRecordingWindowHost windows;

private:
    static CStationParts StoppedClock()
    {
        CStationParts parts;
        parts.clock = [] { return int64_t(0); };
        return parts;
    }
};
