/*
 * Lets a document run with no window behind it. What the document tells the host is appended to
 * public vectors or counted, and what it asks is answered from public fields or from functions the
 * user sets. A posted or sent command is not carried out here, so a test that wants its effect
 * must run it on the document itself. Set the answers first, let the document work, then compare
 * the records; they grow until their user clears them.
 */
#pragma once
// The document host of a station without a main window (tests, unattended tools): it records
// the posted commands, sounds and drive states it was given and answers from settable fields.
// The document manager, when given, answers the questions about the other documents.

#include "app/document/document_host.h"

#include <functional>
#include <string>
#include <vector>

// Over 60 members: a whole IDocumentHost for tests and benchmarks, one member per host call.
class CHeadlessHost : public IDocumentHost {
public:
    void PostCommand(unsigned id) override { postedCommands.push_back(id); }
    // The id is kept without its document: when several documents share one host, the record does
    // not tell which of them sent it.
    void SendCommand(IDataViewDocument&, unsigned id) override { sentCommands.push_back(id); }
    void CloseDocumentWindows(IDataViewDocument&, const std::string& windowName) override
    {
        closedWindows.push_back(windowName);
    }
    void ShowDocumentWindow(IDataViewDocument&, unsigned commandId) override { shownWindows.push_back(commandId); }
    void CloseDocument(IDataViewDocument& document) override
    {
        ++closedDocuments;
        // The request is already counted when the callback runs, and without a callback the
        // document simply stays open. The reference is not used afterwards, so the callback may
        // destroy the document.
        if (closeDocument)
            closeDocument(document);
    }
    bool IsFtirServerAvailable() const override { return ftirServerAvailable; }
    bool GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const override
    {
        // Both outputs are written even when the answer is false; with the default fields the
        // caller then gets 0 for each.
        openingTime = statusLogOpened;
        scanNumber = statusLogScan;
        return statusLogOpen;
    }
    // Leaves the statusLog fields as they are, so GetStatusLogOpening goes on answering the old
    // opening until the test changes them.
    void RestartStatusLog(uint16_t scanNumber) override { restartedLogs.push_back(scanNumber); }
    void RecordFileChange(IDataViewDocument&, const std::string& oldPath) override { fileChanges.push_back(oldPath); }
    bool PromptForSaveAsPath(IDataViewDocument&, std::string& path) override
    {
        // An empty saveAsPath plays a cancelled prompt: the caller's path is left untouched.
        if (saveAsPath.empty())
            return false;
        path = saveAsPath;
        return true;
    }
    bool IsMenuOpen() const override { return menuOpen; }
    // Unset functions describe a quiet station: none busy, all idle, none collecting. The three
    // are independent, so a test that sets anyBusy must set allIdle to match.
    bool IsAnyDocumentBusy() const override { return anyBusy ? anyBusy() : false; }
    bool AreAllDocumentsIdle() const override { return allIdle ? allIdle() : true; }
    bool IsAnyDocumentCollecting() const override { return anyCollecting ? anyCollecting() : false; }
    // Once clock is set, changes to currentTime have no effect.
    int64_t GetCurrentTime() const override { return clock ? clock() : currentTime; }
    bool IsRemoteUpdateOfResultsOnly() const override { return remoteUpdateOfResultsOnly; }
    bool IsPromptForMissingFiles() const override { return promptForMissingFiles; }
    bool IsDocumentFileNameInViewTitles() const override { return titleShowsName; }
    bool IsRetroLocationNameInViewTitles() const override { return titleShowsLocation; }
    double GetDetectionMagnitude() const override { return detectionMagnitude; }
    std::string GetReferenceLibraryRoot() const override { return referenceLibraryRoot; }
    std::string FormatViewTitle(const std::string& fileName, const std::string& locationName) const override;
    int SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                      uint64_t fullThreshold) override;
    // Resets the current state alone; driveStates gets no entry for it, so its last element can
    // differ from driveState afterwards.
    void ClearDriveFullWindow() override { driveState = kDriveSpaceEnough; }
    bool IsSoundEnabled(const std::string& event) const override;
    void PlaySoundEvent(const std::string& event) override { sounds.push_back(event); }
    bool IsDcsHardwarePresent() const override { return dcsPresent; }
    std::vector<std::string> GetDcsAssignedNames() const override { return dcsAssignedNames; }
    std::vector<std::string> CollectDetectedChemicalNames() const override { return calculatedNames; }
    void UpdateDcsOutputs() override { ++dcsUpdates; }
    void RefreshDetectedChemicals() override { ++detectedChemicalsRefreshes; }
    void RefreshSaturationWarning() override { ++saturationRefreshes; }
    void SetLastUserStopTime(int64_t seconds) override { lastUserStop = seconds; }

    int CountPosted(unsigned id) const;

    // Answers.
    bool menuOpen = false;
    std::function<bool()> anyBusy;
    std::function<bool()> allIdle;
    std::function<bool()> anyCollecting;
    std::function<int64_t()> clock;
    int64_t currentTime = 0;
    bool remoteUpdateOfResultsOnly = true;
    bool promptForMissingFiles = true;
    bool titleShowsName = true;
    bool titleShowsLocation = true;
    double detectionMagnitude = 0.0;
    std::string referenceLibraryRoot;
    // Location names by document file name; the title is "name (location)" with one.
    std::vector<std::pair<std::string, std::string>> locations;
    // Sound events that are enabled.
    std::vector<std::string> enabledSounds;
    bool dcsPresent = false;
    bool ftirServerAvailable = false;
    bool statusLogOpen = false;
    int64_t statusLogOpened = 0;
    uint16_t statusLogScan = 0;
    std::string saveAsPath;
    std::function<void(IDataViewDocument&)> closeDocument;
    std::vector<std::string> dcsAssignedNames;
    std::vector<std::string> calculatedNames;

    // Records.
    std::vector<unsigned> postedCommands;
    std::vector<unsigned> sentCommands;
    std::vector<std::string> closedWindows;
    std::vector<unsigned> shownWindows;
    int closedDocuments = 0;
    std::vector<uint16_t> restartedLogs;
    std::vector<std::string> fileChanges;
    std::vector<std::string> sounds;
    int driveState = kDriveSpaceEnough;
    std::vector<int> driveStates;
    int dcsUpdates = 0;
    int detectedChemicalsRefreshes = 0;
    int saturationRefreshes = 0;
    // Holds the last value only, and 0 also before the first call.
    int64_t lastUserStop = 0;
};
