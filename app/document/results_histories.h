#pragma once
// What a data document gathers over many frames: the concentration history, the two
// concentration summaries (B by each record's own wind direction), the library search history
// and the lists of chemicals the chemical-sort views show. A live run or a follower adds each
// frame as it comes; a played-back results file has them loaded from its stored records on
// demand. The part reads the results file through CResultsRecords and owns nothing else of
// the document.

#include "app/document/processing_scope.h"
#include "view-document/data_view_document.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CConcentrationHistory;
class CConcentrationResultsSummary;
class CKavFile;
class CResultHdr;
class CResults;
class IDocumentWindowHost;

class CResultsHistories {
public:
    // The frames a live run's (or a follower's) concentration history keeps in memory: a day of
    // one-minute frames.
    static constexpr int kLiveHistoryFrames = 1440;

    // The document's results file as the loads read it, and what they tell the document.
    struct CResultsRecords {
        // A kind-2 document playing back its results file.
        std::function<bool()> isResultsPlayback;
        // A kind-2 document.
        std::function<bool()> isProcessingDocument;
        // The document follows another station (its history is a window of the last frames,
        // as a live run's is).
        std::function<bool()> isRemoteViewer;
        std::function<CKavFile&()> file;
        std::function<CResultHdr&()> header;
        // The record read by readRecord (null before the document has one).
        std::function<CResults*()> record;
        std::function<bool(int frame)> readRecord;
        // Reads the current frame's record again after a load (reports a failure itself).
        std::function<bool()> reReadCurrentFrame;
        std::function<int()> currentFrame;
        // Counts the document as processing while a load lets events through (as long as the
        // scope lives).
        std::function<CProcessingScope()> enterProcessing;
        std::function<void()> historyChanged;
        std::function<void(int line)> memoryError;
    };

    CResultsHistories(IDocumentWindowHost& host, CResultsRecords records);
    ~CResultsHistories();
    CResultsHistories(const CResultsHistories&) = delete;
    CResultsHistories& operator=(const CResultsHistories&) = delete;

    CConcentrationHistory* GetConcentrationHistory() const { return m_pHistory.get(); }
    CConcentrationHistory* GetLibrarySearchHistory() const { return m_pLibrarySearchHistory.get(); }
    // Summary 0 (A) and 1 (B); none for another index.
    CConcentrationResultsSummary* GetSummary(int which) const;
    std::vector<std::string>& GetDisplayedChemicals(EDisplayedChemicals list);

    // Each makes its objects when missing: true when it made them.
    bool EnsureConcentrationHistory();
    bool EnsureConcentrationSummaries();
    bool EnsureLibrarySearchHistory();
    // A frame's record added to both summaries and the history (each made when missing).
    void AddFrame(int frame, const CResults* results);
    // The document changed files: the next frames start new histories and summaries.
    void ForgetFrames(bool withLibrarySearch);

    bool LoadResultsHistory();
    bool AddLibrarySearchResultsToHistory(const std::vector<std::string>& wanted, int frame, const CResults* results,
                                          CConcentrationHistory* history);
    bool LoadLibrarySearchHistory(bool& changed);
    bool ComputeConcentrationSummaries(int firstFrame, int lastFrame);

private:
    // The first record a load reads: 1, or for a follower the first of the last frames it keeps.
    int FirstRecordToLoad(int count) const;

    IDocumentWindowHost& m_windows;
    CResultsRecords m_records;
    std::unique_ptr<CConcentrationResultsSummary> m_pSummaryA;
    std::unique_ptr<CConcentrationResultsSummary> m_pSummaryB;
    std::unique_ptr<CConcentrationHistory> m_pHistory;
    std::unique_ptr<CConcentrationHistory> m_pLibrarySearchHistory;
    double m_dLibrarySearchMagnitude = 0.0;
    std::array<std::vector<std::string>, kDisplayedChemicalLists> m_displayedChemicals;
};

