#pragma once
// Spectrum files from interferograms on disk: single beams by Fourier transform with phase
// correction (Forman in one or two passes, or Mertz), optionally aligned on the water lines,
// then absorbance, transmittance, single beam or differential absorbance, optionally truncated,
// written as SPC files (old format). Progress, Stop and the user interface's events go through a
// CCallback: Progress(done, total) counts the interferograms read, single beams computed and
// spectra written; PumpEvents lets the user interface handle what is waiting before each frame
// and after each single beam. What the user is to be told (boxes, status lines, log lines) goes
// into a CUserReport, in the order it arises; the tool shows nothing itself. A caller that faces
// the user hands a report that shows each message at once (ShownAtOnceReport), so that the
// messages come while the run goes on.
//
// A multi-spectrum file has the single beams of its next frames computed ahead on worker
// threads while the calling thread forms and writes the current spectrum. What the worker
// would have added to the report or asked of the callback is recorded and played back by the
// calling thread in the order of a run frame by frame, so messages, progress, Stop and the
// files written are those of that run.

#include "processing/file-tools/interferogram_file_tool.h"
#include "processing/file-tools/output_names.h"
#include "processing/file-tools/tool_checks.h"

#include <memory>
#include <string>
#include <vector>

class CCallback;
class CFormanPhaseCorrection;
class CSelectedTimeZone;
class IWaterLineAlignment;
class CInterferogram;
class CMemoryPool;
class CUserReport;
class IUserQuestions;
class CMertz;
class CSingleBeam;
class CSpectrum;

enum class EPhaseMethod { Mertz = 0, FormanOnePass = 1, FormanTwoPasses = 2 };

struct SSpectrumFileRequest {
    int type = 0;                   // ESpectrumToolType
    EPhaseMethod phaseMethod = EPhaseMethod::FormanOnePass;
    std::string backgroundPath;
    int firstBackground = 1;
    int lastBackground = 1;
    std::vector<std::string> signalFiles;   // full paths, in the order chosen
    int firstSignal = 1;            // with one signal file
    int lastSignal = 1;
    std::string outputPath;         // file (one signal file) or folder (several)
    bool coAdd = false;
    bool separateFiles = false;
    bool align = true;
    bool truncate = false;
    double truncateStart = 0;
    double truncateEnd = 0;
    // The zone choice the files are dated in (none: the saved choice).
    const CSelectedTimeZone* timeZone = nullptr;
};

// Absorbance and transmittance need the background file.
bool SpectrumTypeUsesBackground(int type);

// Frames in a data file's header, -1 when it cannot be opened ("Error occurred opening file "
// box in the report) or read (the reader's messages in the report).
int ReadDataFileFrameCount(const std::string& path, CUserReport& report);

// Expected progress events: F interferograms read from the signal files, B from the
// background, K signal files, O co-added outputs.
int SpectrumProgressEvents(int type, bool coAdd, int F, int B, int K, int O);

struct SSpectrumRunResult {
    // Completed: "Spectrum file(s) created" was reported and the profile may be written.
    // Stopped or Failed: the background single beam (or a file's initial one) did not come.
    EToolOutcome outcome = EToolOutcome::Completed;
    std::vector<std::string> filesWritten;
    std::vector<int> subfilesWritten;   // per file written
    int firstSignal = 1;                // the range as it stands after the run (the boxes)
    int lastSignal = 1;
    int progressEvents = 0;             // expected
    int progressDone = 0;
};

class CSpectrumFileTool {
public:
    // Aligns single beams on the water lines with the processing's engine. The phase
    // corrections and the alignment draw their buffers from pool (none: each from one of its
    // own).
    explicit CSpectrumFileTool(CMemoryPool* pool = nullptr);
    // Aligns with the given engine.
    explicit CSpectrumFileTool(std::shared_ptr<IWaterLineAlignment> alignment, CMemoryPool* pool = nullptr);
    ~CSpectrumFileTool();

    // The checks of Create that need no window, in order (the dialog has read its boxes). A
    // refusal's message goes to the report; whether to replace existing outputs is asked.
    SToolCheck Check(const SSpectrumFileRequest& request, CUserReport& report, IUserQuestions& questions);

    // The run, after the checks; what the user is to be told goes to the report as it arises.
    SSpectrumRunResult Run(const SSpectrumFileRequest& request, CCallback& callback, CUserReport& report);

    // Worker threads that compute single beams ahead (by default from the cores available);
    // 0 computes every single beam on the calling thread.
    void SetLookAheadThreads(int threads) { m_lookAheadThreads = threads < 0 ? 0 : threads; }
    int GetLookAheadThreads() const { return m_lookAheadThreads; }

private:
    struct SRun;
    struct SWorkspace;
    class CLookAhead;
    bool SingleBeamFromRange(SRun& run, SWorkspace& workspace, const std::string& path, int first, int last,
                             std::unique_ptr<CSingleBeam>& slot, int64_t& time, uint32_t& scans, CUserReport& report);
    bool SingleBeamOfFrame(SRun& run, CLookAhead* ahead, const std::string& path, int frame, int64_t& time,
                           uint32_t& scans, const CInterferogram*& source, std::unique_ptr<CSpectrum>& formed);
    void WriteOutputs(SRun& run, const std::string& signalPath, const std::string& name, int& currentIndex);
    void Advance(SRun& run);

    // The interferogram (two frame buffers) and the transforms of the calling thread, kept
    // from run to run.
    std::unique_ptr<SWorkspace> m_workspace;
    int m_lookAheadThreads;
    std::unique_ptr<CLookAhead> m_lookAhead;   // made at the first run that computes ahead
    std::shared_ptr<IWaterLineAlignment> m_alignment;
    CMemoryPool* m_pool;
};
