#pragma once
// A window host for tests: it records the posted and sent commands, the windows shown and
// closed, the sounds and drive states it was given, and answers from settable fields.

#include "app/document/document_host.h"
#include "core/util/progress_display.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CRecordingWindowHost : public IDocumentWindowHost {
public:
    void PostCommand(unsigned id) override { postedCommands.push_back(id); }
    void SendCommand(IDataViewDocument&, unsigned id) override { sentCommands.push_back(id); }
    void CloseDocumentWindows(IDataViewDocument&, const std::string& windowName) override
    {
        closedWindows.push_back(windowName);
    }
    void ShowDocumentWindow(IDataViewDocument&, unsigned commandId) override { shownWindows.push_back(commandId); }
    void CloseDocument(IDataViewDocument& document) override
    {
        ++closedDocuments;
        if (closeDocument)
            closeDocument(document);
    }
    bool PromptForSaveAsPath(IDataViewDocument&, std::string& path) override
    {
        if (saveAsPath.empty())
            return false;
        path = saveAsPath;
        return true;
    }
    IDocumentDialogs& DocumentDialogs() override { return dialogs ? *dialogs : IDocumentWindowHost::DocumentDialogs(); }
    const CUserEditors* AlgorithmEditors() const override { return algorithmEditors; }
    const CProgressDisplay* ProgressDisplay() const override { return &progress; }
    SLongWorkDisplay LongWork() const override { return longWork; }
    DiskSpaceQuery DiskSpace() const override { return diskSpace; }
    bool IsMenuOpen() const override { return menuOpen; }
    double GetDetectionMagnitude() const override { return detectionMagnitude; }
    // "name (location)" with a location.
    std::string FormatViewTitle(const std::string& fileName, const std::string& locationName) const override
    {
        return locationName.empty() ? fileName : fileName + " (" + locationName + ")";
    }
    int SetDriveState(const std::string& /*path*/, uint64_t freeBytes, uint64_t lowThreshold,
                      uint64_t fullThreshold) override
    {
        driveState = freeBytes < fullThreshold ? kDriveSpaceFull
                     : freeBytes < lowThreshold ? kDriveSpaceLow
                                                : kDriveSpaceEnough;
        driveStates.push_back(driveState);
        return driveState;
    }
    void ClearDriveFullWindow() override { driveState = kDriveSpaceEnough; }
    bool IsSoundEnabled(const std::string& event) const override
    {
        return std::find(enabledSounds.begin(), enabledSounds.end(), event) != enabledSounds.end();
    }
    void PlaySoundEvent(const std::string& event) override { sounds.push_back(event); }
    void RefreshDetectedChemicals() override { ++detectedChemicalsRefreshes; }
    void RefreshSaturationWarning() override { ++saturationRefreshes; }
    void SetLastUserStopTime(int64_t seconds) override { lastUserStop = seconds; }

    int CountPosted(unsigned id) const
    {
        return static_cast<int>(std::count(postedCommands.begin(), postedCommands.end(), id));
    }

    // Answers.
    bool menuOpen = false;
    double detectionMagnitude = 0.0;
    // Sound events that are enabled.
    std::vector<std::string> enabledSounds;
    std::string saveAsPath;
    // The dialogs the documents open (none: each answers Cancel).
    IDocumentDialogs* dialogs = nullptr;
    // What the documents' algorithm sets are handed with their questions (none: nothing).
    const CUserEditors* algorithmEditors = nullptr;
    // How long loads are shown (none: no box, the usual thresholds).
    SLongWorkDisplay longWork;
    // As the program's: the bars go to the tool bar shown on it (none until a test shows one)
    // and the pumps to the interaction in place.
    CProgressDisplay progress{[] { UserInteraction().PumpMessages(); }};
    // The disk the output files are checked on (none: the file system).
    DiskSpaceQuery diskSpace;
    std::function<void(IDataViewDocument&)> closeDocument;

    // Records.
    std::vector<unsigned> postedCommands;
    std::vector<unsigned> sentCommands;
    std::vector<std::string> closedWindows;
    std::vector<unsigned> shownWindows;
    int closedDocuments = 0;
    std::vector<std::string> sounds;
    int driveState = kDriveSpaceEnough;
    std::vector<int> driveStates;
    int detectedChemicalsRefreshes = 0;
    int saturationRefreshes = 0;
    int64_t lastUserStop = 0;
};
