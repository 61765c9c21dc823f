#pragma once
// Fakes of what a CStation is made with, for tests that run documents on a real station: the
// open documents' answers, the DCS outputs, the status log and the remote access definition
// file. Answers are fields the test sets; what the station told them is recorded.

#include "app/document/live/dcs_outputs.h"
#include "app/document/open_documents_seam.h"
#include "app/station/station_definition_file.h"
#include "app/station/station_status_log.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The other open documents: none unless the test says some is busy, not idle or collecting.
class CTestDocuments : public IDocumentSeam {
public:
    int CountOpenDocuments() const override { return 0; }
    bool IsAnyDocumentRunning() const override { return anyBusy ? anyBusy() : false; }
    bool AreAllDocumentsIdle() const override { return allIdle ? allIdle() : true; }
    bool IsAnyDocumentCollecting() const override { return anyCollecting ? anyCollecting() : false; }
    bool OpenDocumentFile(const std::string&) override { return false; }
    bool CloseAllDocuments() override { return true; }

    std::function<bool()> anyBusy;
    std::function<bool()> allIdle;
    std::function<bool()> anyCollecting;
};

class CFakeDcsOutputs : public IDcsOutputs {
public:
    bool IsDcsHardwarePresent() override { return present; }
    std::vector<std::string> GetDcsAssignedNames() const override { return assignedNames; }
    std::vector<std::string> CollectDetectedChemicalNames(const std::vector<CKavDoc*>&) const override
    {
        return detectedNames;
    }
    void UpdateDcsOutputs(const std::vector<CKavDoc*>& openDocuments) override
    {
        if (!present)
            return;
        ++updates;
        updatedWith = openDocuments;
    }

    bool present = false;
    std::vector<std::string> assignedNames;
    std::vector<std::string> detectedNames;
    int updates = 0;
    std::vector<CKavDoc*> updatedWith;
};

class CRecordingStatusLog : public IStationStatusLog {
public:
    bool GetOpening(int64_t& openingTime, uint16_t& scanNumber) const override
    {
        openingTime = opened;
        scanNumber = scan;
        return open;
    }
    void Restart(uint16_t scanNumber) override { restarts.push_back(scanNumber); }

    bool open = false;
    int64_t opened = 0;
    uint16_t scan = 0;
    std::vector<uint16_t> restarts;
};

// An open definition file that keeps its records in memory, one per path, and every write.
class CRecordingDefinitionFile : public IStationDefinitionFile {
public:
    struct CWrite {
        std::string path;
        int state, next, previous;
    };
    bool OpenActiveFile(const std::string&) override { return open = true; }
    bool IsOpen() const override { return open; }
    void Close() override { open = false; }
    int WriteRecord(const std::string& path, int state, int next, int previous) override
    {
        writes.push_back({path, state, next, previous});
        int index = 0;
        if (!FindRecordIndex(path, index)) {
            index = static_cast<int>(paths.size());
            paths.push_back(path);
        }
        return index;
    }
    bool FindRecordIndex(const std::string& path, int& index) override
    {
        for (size_t k = 0; k < paths.size(); ++k)
            if (paths[k] == path) {
                index = static_cast<int>(k);
                return true;
            }
        return false;
    }
    // The paths whose record was written to say that other files continue them.
    std::vector<std::string> ContinuedPaths() const
    {
        std::vector<std::string> continued;
        for (const CWrite& write : writes)
            if (write.next >= 0)
                continued.push_back(write.path);
        return continued;
    }

    bool open = true;
    std::vector<std::string> paths;
    std::vector<CWrite> writes;
};
