#pragma once
// Writes a data document's frames to its output files: a spectrum frame to its data file, the
// results record to the results file, each with its header rewritten after it, while the disk
// has room. A file run flushes at most once a second and at its end; a live frame at once.

#include "app/document/output_file_watch.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>

class CDocumentProcessing;
class CFrameSpectra;
class CKavFile;
class CRunFaults;
class CSpectrum;
class IDocumentWindowHost;

class CFrameWriter {
public:
    // Disk thresholds: 5 % of the disk is low, 500000 bytes is full.
    static constexpr uint64_t kDiskFullBytes = 500000;
    enum FrameSave { kFrameWritten, kFrameSkipped, kFrameFailed };

    // What the writer asks of the document's run.
    struct CRunLink {
        std::function<int()> currentFrame;
        // The frames come from the FTIR (not from a file).
        std::function<bool()> isLive;
        // Stops the run for the reason (reported).
        std::function<void(const std::string& reason)> stop;
        std::function<void()> modified;
        // An output file was removed or replaced under the run (before the run is stopped).
        std::function<void(const std::string& path)> outputGone;
        // Where the run's frames are accounted for (its watch, unattended).
        std::function<const CRunFaults&()> faults;
    };

    CFrameWriter(IDocumentWindowHost& host, CDocumentProcessing& processing, CFrameSpectra& spectra, CRunLink run);

    // A frame written or skipped for a full disk (true), or failed.
    bool SaveFrameData(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    // A frame written (true), or skipped or failed.
    bool SaveFrameDataReported(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    // The frame's outcome: written, skipped for a full disk (the run goes on), failed.
    FrameSave SaveFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    bool SaveFrameResults();
    // False when the path's disk is full (the host shows the drive's state).
    bool CheckDiskSpace(const std::string& path);
    // The frame's saves are over: it is accounted for when each record and frame it was to
    // save reached its file (or the save rules left it out), and tells the run's watch so. A
    // frame skipped for a full disk is counted instead, and the status line and log say how
    // many frames were not stored since when. Once for each frame processed.
    void AccountFrame();
    // The frame was discarded for a reason the run gave (no raw scan accepted): it had nothing
    // to store.
    void AccountDiscardedFrame();
    // The frames not stored since the last one stored (0: none), the first's time and why.
    int FramesNotStored() const { return m_notStored.count; }
    // The flushes a file run left for later, done now (the end of a run, a stop).
    void FlushPendingOutputFiles();
    // The run's files are new (started, rolled over, saved elsewhere, rolled back): what was
    // remembered of the old ones no longer applies.
    void ForgetWrittenFiles() { m_watch.Forget(); }

private:
    FrameSave WriteFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label);
    FrameSave WriteResultsRecord(const std::string& path);
    void FlushOutputFile(CKavFile& file);
    // Before an append: a file cut short under the run goes on from the whole frames it still
    // holds (the count given back), said once; a file removed or replaced stops the run. False
    // when the frame must not be written.
    bool TakeChangedFile(CKavFile& file, const std::string& path, const std::string& what, uint64_t headerSize,
                         uint64_t frameBytes, int& count);
    // The frame is skipped: the disk of the path is full (said for each frame, as before).
    void SayFrameSkipped(const std::string& path, const std::string& what);
    // The disk of the path has room again after skipped frames: said once, with how many.
    void SayDiskSpaceBack(const std::string& path, const std::string& what);

    IDocumentWindowHost& m_windows;
    CDocumentProcessing& m_processing;
    CFrameSpectra& m_spectra;
    CRunLink m_link;
    std::chrono::steady_clock::time_point m_lastFlush{};
    bool m_bFlushPending = false;
    COutputFileWatch m_watch;
    // The files whose frames are being skipped for a full disk: the first frame skipped and how
    // many were.
    struct CSkipped {
        int firstFrame = 0;
        int count = 0;
    };
    std::map<std::string, CSkipped> m_skippedForFullDisk;
    // This frame's saves so far: a file skipped for a full disk (its path), a write that failed.
    std::string m_frameSkippedPath;
    bool m_frameFailed = false;
    // The frames processed and not stored since the last one stored: how many, since when (the
    // first one's wall-clock time), and the disk's path.
    struct CNotStored {
        int count = 0;
        std::time_t since = 0;
        std::string path;
    };
    CNotStored m_notStored;
};
