#pragma once
// The further algorithms in the main window: the library search views' detection magnitude
// with its command 32982 (handed to the views through the program's view services), and the
// PNN training dialog of 32855. Their setup editors come with CUiServices::AlgorithmEditors().

#include <QObject>

#include <memory>

class CMainFrame;
class CSpectralLibrarySearchOptions;
class CStation;

class CAnalysisCommands : public QObject {
public:
    CAnalysisCommands(CMainFrame& frame, CStation& station);
    ~CAnalysisCommands() override;

    // Makes the options and connects the commands (their items are made with the menus).
    void CreateAnalysisCommands();
    void UpdateAnalysisCommands();
    // The library search views' current detection magnitude.
    double GetDetectionMagnitude() const;

private:
    // A document runs: inside a step, or started and waiting for its next one.
    bool AnyDocumentRuns() const;
    CMainFrame& m_frame;
    CStation* m_station;
    // The library search views' detection magnitude (Options > Spectral Library Search...).
    std::unique_ptr<CSpectralLibrarySearchOptions> m_SpectralLibrarySearchOptions;
};
