#pragma once
// The processing objects of a data document: the algorithms that process a frame, the results
// file with its header and the current frame's record, the alarm tracker, the concentration
// averaging, the calibration gas and the FTIR peak amplitude search.

#include <memory>

class CAlgorithmsExecution;
class CInteractionQuestions;
class CCalGas;
class CUserEditors;
class CFtirPeakAmplitudeSearchData;
class CKavFile;
class CConcentrationAverager;
class CMolTrack;
class CMemoryPool;
class CProgressDisplay;
class CResultHdr;
class CResults;

class CDocumentProcessing {
public:
    // progress: where the algorithms show their bars (the document's window host's; null: nowhere);
    // algorithmEditors: what the algorithms open when the user sets them up (kept, not owned);
    // pool: where the set's transforms draw their work buffers from (kept, not owned; null:
    // each from one of its own).
    explicit CDocumentProcessing(const CProgressDisplay* progress = nullptr, const CUserEditors* algorithmEditors = nullptr,
                                 CMemoryPool* pool = nullptr);
    ~CDocumentProcessing();
    CDocumentProcessing(const CDocumentProcessing&) = delete;
    CDocumentProcessing& operator=(const CDocumentProcessing&) = delete;

    // Reads the frame's record into results from the open results file.
    bool ReadResultsRecord(int frame);

    std::unique_ptr<CKavFile> resultsFile;
    std::unique_ptr<CResultHdr> resultHdr;
    // The current frame's record (none before the document has results).
    std::unique_ptr<CResults> results;
    // What the algorithms ask in the middle of their work is asked in a box.
    std::unique_ptr<CInteractionQuestions> questions;
    std::unique_ptr<CAlgorithmsExecution> algorithmsExecution;
    std::unique_ptr<CMolTrack> alarmTracker;
    std::unique_ptr<CConcentrationAverager> averaging;
    std::unique_ptr<CCalGas> calGas;
    std::unique_ptr<CFtirPeakAmplitudeSearchData> peakAmplitudeSearch;
};
