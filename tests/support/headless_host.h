#pragma once
// Both hosts of a document for tests in one object: the window host records what it was asked
// (CRecordingWindowHost), the station's answers come from settable fields and what the station
// was told is recorded. A document takes it twice: CKavDoc doc(host, host). The document tests
// run on a real CStation with fakes (CDocumentRig, CTestStation); the windows tests' host
// (CWindowsTestHost) still derives from this one.

#include "app/document/document_seams.h"
#include "tests/support/recording_window_host.h"
#include "tests/support/shared_station_parts.h"

#include <memory>

#include <functional>
#include <string>
#include <vector>


class CHeadlessHost : public IStationHost, public CRecordingWindowHost {
public:
    ILiveCollection& LiveCollection() override { return parts->live ? *parts->live : m_noLive; }
    ISiteDevices& SiteDevices() override { return parts->siteDevices ? *parts->siteDevices : m_noDevices; }
    IRemoteFollowing& RemoteFollowing() override { return parts->remote ? *parts->remote : m_noRemote; }
    bool IsFtirServerAvailable() const override { return ftirServerAvailable; }
    bool GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const override
    {
        openingTime = statusLogOpened;
        scanNumber = statusLogScan;
        return statusLogOpen;
    }
    void RestartStatusLog(uint16_t scanNumber) override { restartedLogs.push_back(scanNumber); }
    void RecordFileChange(IDataViewDocument&, const std::string& oldPath) override { fileChanges.push_back(oldPath); }
    bool IsAnyDocumentBusy() const override { return anyBusy ? anyBusy() : false; }
    bool AreAllDocumentsIdle() const override { return allIdle ? allIdle() : true; }
    bool IsAnyDocumentCollecting() const override { return anyCollecting ? anyCollecting() : false; }
    int64_t GetCurrentTime() const override { return clock ? clock() : currentTime; }
    bool IsRemoteUpdateOfResultsOnly() const override { return remoteUpdateOfResultsOnly; }
    bool IsPromptForMissingFiles() const override { return promptForMissingFiles; }
    bool IsDocumentFileNameInViewTitles() const override { return titleShowsName; }
    bool IsRetroLocationNameInViewTitles() const override { return titleShowsLocation; }
    std::string GetReferenceLibraryRoot() const override { return referenceLibraryRoot; }
    bool IsDcsHardwarePresent() const override { return dcsPresent; }
    std::vector<std::string> GetDcsAssignedNames() const override { return dcsAssignedNames; }
    std::vector<std::string> CollectDetectedChemicalNames() const override { return calculatedNames; }
    void UpdateDcsOutputs() override { ++dcsUpdates; }

    // The parts the documents get: this host's own unless pointed at shared ones.
    CTestStationParts ownParts;
    CTestStationParts* parts = &ownParts;

    // Answers.
    std::function<bool()> anyBusy;
    std::function<bool()> allIdle;
    std::function<bool()> anyCollecting;
    std::function<int64_t()> clock;
    int64_t currentTime = 0;
    bool remoteUpdateOfResultsOnly = true;
    bool promptForMissingFiles = true;
    bool titleShowsName = true;
    bool titleShowsLocation = true;
    std::string referenceLibraryRoot;
    bool dcsPresent = false;
    bool ftirServerAvailable = false;
    bool statusLogOpen = false;
    int64_t statusLogOpened = 0;
    uint16_t statusLogScan = 0;
    std::vector<std::string> dcsAssignedNames;
    std::vector<std::string> calculatedNames;

    // Records.
    std::vector<uint16_t> restartedLogs;
    std::vector<std::string> fileChanges;
    int dcsUpdates = 0;

private:
    ILiveCollection m_noLive;
    ISiteDevices m_noDevices;
    IRemoteFollowing m_noRemote;
};
