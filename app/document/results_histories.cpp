// What a data document gathers over many frames (concentration history, the two summaries,
// the library search history, the concentration averages), built from the stored records of
// a results file on demand; the gas calibration setup and the export of the current frame.

#include "app/document/kav_doc.h"

#include "devices/diagnostics/cal_gas.h"
#include "app/document/document_host.h"
#include "app/document/document_texts.h"
#include "analysis/library-search/spectral_library_search_results.h"
#include "analysis/library-search/spectral_library_search_results_sort.h"
#include "analysis/nea/nea_noise_results.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/spc_writer.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/atomic_file.h"
#include "platform/long_work.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/chemicals/chemical_definitions.h"
#include "reports/averaging/mol_avg_ptr_class.h"
#include "reports/lookups/results_lookups.h"
#include "reports/summaries/concentration_feeding.h"
#include "reports/summaries/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <new>
#include <optional>

namespace {

constexpr ProgressColor kLoadingBarColor = 0x00FF8000;

// The progress window over the tool bar for a loop of n frames (the step is 100 / n).
class CLoopProgress {
public:
    CLoopProgress(const std::string& caption, int frames)
        : m_step(100.0f / static_cast<float>(std::max(frames, 1)))
    {
        if (IProgressToolBar* bar = GetProgressToolBar())
            m_started = bar->StartProgress(caption, 100, kLoadingBarColor, 0x00FFFFFF);
    }
    ~CLoopProgress()
    {
        if (m_started)
            if (IProgressToolBar* bar = GetProgressToolBar())
                bar->EndProgress();
    }
    void Advance()
    {
        if (m_started)
            if (IProgressToolBar* bar = GetProgressToolBar())
                bar->OffsetProgress(m_step);
    }

private:
    float m_step;
    bool m_started = false;
};

// The records the results file holds whole, at most as many as its header counts. A header
// that counts more (a file cut short, a damaged count) would have a loader read, and report,
// every missing record; the loader stops at the first one instead and says so once.
int CountStoredRecords(CKavFile& file, const CResultHdr& header, const CResults* results)
{
    const int counted = std::max(0, static_cast<int>(header.GetRecordCount()));
    try {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        const int64_t start = header.GetSizeOnFile();
        const int64_t recordSize = header.GetRecordSize() > 0 ? header.GetRecordSize()
                                 : results ? results->GetFileRecordSize() : 0;
        if (recordSize <= 0)
            return counted;
        const int64_t whole = length > start ? (length - start) / recordSize : 0;
        return static_cast<int>(std::min<int64_t>(counted, whole));
    } catch (const CFileException&) {
        return 0;
    }
}

// The count a loop over the stored records runs to; a shortfall is said once (one log line, one box).
int RecordsToLoad(CKavFile& file, const CResultHdr& header, const CResults* results)
{
    const int stored = CountStoredRecords(file, header, results);
    if (stored < header.GetRecordCount()) {
        const std::string text = "The results file " + file.GetFilePath() + " counts " +
                                 std::to_string(header.GetRecordCount()) + " records but holds " +
                                 std::to_string(stored) + ": loading stops at record " + std::to_string(stored) + ".";
        ShowStatusMessage(text, true);
        ShowMessage(text);
    }
    return stored;
}

// A load over the stored records: the window keeps being painted and takes a close or a
// termination signal (events are let through every 100 ms), and the load ends between two
// records once the program is asked to end or the work is cancelled (the main window closing,
// or the Cancel of the progress box a long load shows). While it runs the document counts as
// processing, so a close of the main window waits for it to return.
class CLoadGuard {
public:
    CLoadGuard(int& processingDepth, const std::string& caption, int records)
        : m_depth(processingDepth), m_work(caption, records, "records")
    {
        ++m_depth;
        ClearLongWorkCancel();
    }
    ~CLoadGuard() { --m_depth; }
    CLoadGuard(const CLoadGuard&) = delete;
    CLoadGuard& operator=(const CLoadGuard&) = delete;

    // done: the records read so far.
    bool KeepLoading(int done)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPump >= std::chrono::milliseconds(100)) {
            m_lastPump = now;
            UserInteraction().PumpMessages();
        }
        m_ended = !m_work.Continue(done);
        return !m_ended;
    }
    // The load ended before its last record (cancelled, or the program ending).
    bool Ended() const { return m_ended; }

private:
    int& m_depth;
    CLongWork m_work;
    std::chrono::steady_clock::time_point m_lastPump{};  // the first check lets events through
    bool m_ended = false;
};

// Said once when a load ended early. A history or a summary drops what was read, so that
// nothing shows part of the run as if it were all of it, and the next request loads it again.
void SayLoadEnded(const std::string& what, const std::string& path, int read, int count,
                  const char* kept = "nothing of it is kept")
{
    ShowStatusMessage(what + " of " + path + " was cancelled after " + std::to_string(read) + " of " +
                          std::to_string(count) + " records: " + kept + ".",
                      true);
}

} // namespace

// --- making the objects ----------------------------------------------------------------------------

bool CKavDoc::EnsureConcentrationHistory()
{
    if (m_pHistory)
        return false;
    try {
        m_pHistory = std::make_unique<CConcentrationHistory>();
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        return false;
    }
    return true;
}

bool CKavDoc::EnsureConcentrationSummaries()
{
    if (m_pSummaryA || m_pSummaryB)
        return false;
    try {
        m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
        m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        m_pSummaryA.reset();
        m_pSummaryB.reset();
        return false;
    }
    return true;
}

bool CKavDoc::EnsureLibrarySearchHistory()
{
    if (m_pLibrarySearchHistory)
        return false;
    try {
        m_pLibrarySearchHistory = std::make_unique<CConcentrationHistory>();
    } catch (const std::bad_alloc&) {
        ShowMemoryError(__LINE__);
        return false;
    }
    return true;
}

// --- loading from the results file -----------------------------------------------------------------

bool CKavDoc::ReReadCurrentFrame()
{
    if (!m_pResults || m_nCurrentFrame < 1)
        return true;
    if (ReadResultsRecord(m_nCurrentFrame))
        return true;
    ShowStatusMessage("Error occurred reading results", true);
    ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_pResultsFile->GetFileName());
    return false;
}

bool CKavDoc::LoadResultsHistory()
{
    if (!IsResultsPlayback() || (m_pHistory && m_pSummaryA && m_pSummaryB))
        return false;
    bool fillHistory = false;
    if (!m_pHistory) {
        if (!EnsureConcentrationHistory())
            return false;
        fillHistory = true;
    }
    bool fillSummaries = false;
    if (m_pSummaryA || m_pSummaryB || EnsureConcentrationSummaries()) {
        if (!m_pSummaryA)
            m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
        if (!m_pSummaryB)
            m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
        fillSummaries = !m_pSummaryA->HasResults() && !m_pSummaryB->HasResults();
    } else {
        return false;
    }
    const int count = RecordsToLoad(*m_pResultsFile, *m_pResultHdr, m_pResults.get());
    m_host.BeginWaitCursor();
    bool ended = false;
    {
        CLoadGuard guard(m_nFrameProcessingDepth, "Loading the history of " + m_pResultsFile->GetFilePath(), count);
        CLoopProgress progress("Loading:", count);
        int frame = 1;
        for (; frame <= count && guard.KeepLoading(frame - 1); ++frame) {
            if (!ReadResultsRecord(frame)) {
                m_host.EndWaitCursor();
                return false;
            }
            if (fillHistory && !AddFrameToConcentrationHistory(frame, m_pResults.get(), m_pHistory.get()))
                break;
            if (fillSummaries) {
                AddFrameToConcentrationSummary(frame, m_pResults.get(), m_pSummaryA.get(), false);
                AddFrameToConcentrationSummary(frame, m_pResults.get(), m_pSummaryB.get(), true);
            }
            progress.Advance();
        }
        if (guard.Ended()) {
            ended = true;
            if (fillHistory)
                m_pHistory.reset();
            if (fillSummaries) {
                m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
                m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
            }
            SayLoadEnded("Loading the history", m_pResultsFile->GetFilePath(), frame - 1, count);
        }
    }
    ReReadCurrentFrame();
    m_host.EndWaitCursor();
    return !ended;
}

bool CKavDoc::AddLibrarySearchResultsToHistory(const std::vector<std::string>& wanted, int frame,
                                               const CResults* results, CConcentrationHistory* history)
{
    if (!results || !history || results->GetValid() == 0)
        return false;
    const auto* search = results->GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    if (!search)
        return true;
    const int valid = IsLowConfidenceFrame(*results) ? 0 : 1;
    for (int set = 0; set < search->GetSetCount(); ++set) {
        for (int entry = 0; entry < search->GetEntryCount(set); ++entry) {
            const CClsResult* hit = search->GetResult(set, entry);
            if (!hit)
                continue;
            const std::string name = search->GetCellText(set, entry);
            CConcentrationHistoryChemicalHistory* known = history->LookupChemical(name);
            bool add = false;
            if (!known)
                add = std::find(wanted.begin(), wanted.end(), name) != wanted.end();
            else
                add = !known->GetEntry(frame);
            if (!add)
                continue;
            const CConcentrationHistoryChemicalInformation information(hit->m_concentration, hit->m_uncertainty,
                                                                       hit->m_detectionLimit, hit->m_belowDetectionLimit);
            history->AddFrameResult(name, frame, static_cast<int64_t>(results->GetFrameTime()), valid,
                                    static_cast<float>(GetChemicalMolecularMass(name, results->GetHeader())),
                                    static_cast<float>(GetChemicalDetectionLimit(name, results->GetHeader())),
                                    information);
        }
    }
    return true;
}

bool CKavDoc::LoadLibrarySearchHistory(bool& changed)
{
    changed = false;
    if (m_nDocumentType != kProcessingDocument || !m_pResults)
        return false;
    const double magnitude = m_host.GetDetectionMagnitude();
    if (m_pLibrarySearchHistory && m_dLibrarySearchMagnitude != magnitude)
        m_pLibrarySearchHistory.reset();
    if (!m_pLibrarySearchHistory && !EnsureLibrarySearchHistory())
        return false;
    CConcentrationHistory& history = *m_pLibrarySearchHistory;
    const int count = RecordsToLoad(*m_pResultsFile, *m_pResultHdr, m_pResults.get());
    const int first = std::max(1, history.GetFrameSlotCount() + 1);
    if (count < first)
        return true;

    std::vector<std::string> detected;
    m_host.BeginWaitCursor();
    const std::string caption = "Loading the library search history of " + m_pResultsFile->GetFilePath();
    std::optional<CLoadGuard> guard(std::in_place, m_nFrameProcessingDepth, caption, count - first + 1);
    std::unique_ptr<CLoopProgress> progress;
    if (first == 1)
        progress = std::make_unique<CLoopProgress>("Loading:", 2 * (count - first + 1));
    int frame = first;
    for (; frame <= count && guard->KeepLoading(frame - first); ++frame) {
        if (!ReadResultsRecord(frame)) {
            m_host.EndWaitCursor();
            return false;
        }
        std::vector<std::string> names;
        GetDetectedLibraryChemicals(*m_pResults, magnitude, true, names);
        for (const std::string& name : names)
            if (std::find(detected.begin(), detected.end(), name) == detected.end())
                detected.push_back(name);
        if (progress)
            progress->Advance();
    }
    // Ended before the last record: the history stays as it was (a first load leaves none).
    const auto endLoad = [&](int read, int of) {
        if (first == 1)
            m_pLibrarySearchHistory.reset();
        changed = false;
        SayLoadEnded("Loading the library search history", m_pResultsFile->GetFilePath(), read, of);
        if (m_nCurrentFrame >= 1 && m_nCurrentFrame <= count)
            ReadResultsRecord(m_nCurrentFrame);
        m_host.EndWaitCursor();
        return false;
    };
    if (guard->Ended())
        return endLoad(frame - first, count - first + 1);
    m_dLibrarySearchMagnitude = magnitude;
    int secondFirst = first;
    if (first > 1)
        for (const std::string& name : detected)
            if (!history.LookupChemical(name))
                secondFirst = 1;
    if (!progress)
        progress = std::make_unique<CLoopProgress>("Loading:", count - secondFirst + 1);
    guard.reset();
    guard.emplace(m_nFrameProcessingDepth, caption, count - secondFirst + 1);
    bool result = true;
    for (frame = secondFirst; frame <= count && guard->KeepLoading(frame - secondFirst); ++frame) {
        result = ReadResultsRecord(frame) &&
                 AddLibrarySearchResultsToHistory(detected, frame, m_pResults.get(), &history);
        if (!result)
            break;
        changed = true;
        progress->Advance();
    }
    if (guard->Ended())
        return endLoad(frame - secondFirst, count - secondFirst + 1);
    if (m_nCurrentFrame >= 1 && m_nCurrentFrame <= count)
        ReadResultsRecord(m_nCurrentFrame);
    m_host.EndWaitCursor();
    return result;
}

bool CKavDoc::ComputeConcentrationSummaries(int firstFrame, int lastFrame)
{
    if (!IsResultsPlayback())
        return false;
    m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
    m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
    const int count = RecordsToLoad(*m_pResultsFile, *m_pResultHdr, m_pResults.get());
    auto clamp = [count](int frame) { return std::min(frame, count) < 1 ? 1 : frame >= count ? count : frame; };
    firstFrame = clamp(firstFrame);
    lastFrame = clamp(lastFrame);
    if (lastFrame < firstFrame) {
        ShowMessage("The last frame must be greater than or equal to the first frame.");
        return false;
    }
    m_host.BeginWaitCursor();
    {
        CLoadGuard guard(m_nFrameProcessingDepth, "Computing the summaries of " + m_pResultsFile->GetFilePath(),
                         lastFrame - firstFrame + 1);
        CLoopProgress progress("Computing:", lastFrame - firstFrame + 1);
        int frame = firstFrame;
        for (; frame <= lastFrame && guard.KeepLoading(frame - firstFrame); ++frame) {
            if (!ReadResultsRecord(frame)) {
                ShowStatusMessage("Error occurred reading results", true);
                ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_pResultsFile->GetFileName());
                break;
            }
            AddFrameToConcentrationSummary(frame, m_pResults.get(), m_pSummaryA.get(), false);
            AddFrameToConcentrationSummary(frame, m_pResults.get(), m_pSummaryB.get(), true);
            progress.Advance();
        }
        if (guard.Ended()) {
            m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
            m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
            SayLoadEnded("Computing the summaries", m_pResultsFile->GetFilePath(), frame - firstFrame,
                         lastFrame - firstFrame + 1);
        }
    }
    ReReadCurrentFrame();
    m_host.EndWaitCursor();
    UpdateAllViews(nullptr, EUpdateHint::kHistory);
    return true;
}

void CKavDoc::OnCalculateConcentrationAverages()
{
    if (!IsResultsPlayback())
        return;
    m_pAveraging = std::make_unique<CMolAvgPtrClass>();
    if (m_pProcessingSource)
        m_pAveraging->SetCollectionInterval(m_pProcessingSource->GetSourceParameters().GetDataInterval());
    if (m_pResults)
        m_pAveraging->CreateAveragingWindows(m_pResults->GetArbitratedCount());
    if (!DocumentDialogs().EditAveragingParameters(*m_pAveraging, m_Scheduler))
        return;
    UserInteraction().PumpMessages();
    // Every stored record, however many frames the source has (a results file without its
    // source keeps as many frames as records).
    const int stored = RecordsToLoad(*m_pResultsFile, *m_pResultHdr, m_pResults.get());
    const int count = std::max(1, stored);
    m_host.BeginWaitCursor();
    {
        CLoadGuard guard(m_nFrameProcessingDepth, "Computing the averages of " + m_pResultsFile->GetFilePath(), stored);
        CLoopProgress progress("Computing:", count);
        int frame = 1;
        for (; frame <= stored && guard.KeepLoading(frame - 1); ++frame) {
            if (!ReadResultsRecord(frame)) {
                ShowStatusMessage("Error occurred reading results", true);
                ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_pResultsFile->GetFileName());
                break;
            }
            if (m_pResults->GetValid() != 0 && m_pProcessingSource)
                m_pAveraging->AddConcentrationResults(*m_pResults, m_pProcessingSource->GetSourceParameters(),
                                                      &m_Scheduler);
            progress.Advance();
        }
        if (guard.Ended())
            SayLoadEnded("Computing the averages", m_pResultsFile->GetFilePath(), frame - 1, stored,
                         "the averages cover the records read");
    }
    ReReadCurrentFrame();
    m_host.EndWaitCursor();
    UpdateAllViews(nullptr, EUpdateHint::kHistory);
}

void CKavDoc::OnShowHistoryWindow(unsigned commandId)
{
    const bool missing = commandId == ID_WINDOW_LIBRARY_SEARCH_HISTORY ? !m_pLibrarySearchHistory : !m_pHistory;
    // A load that was cancelled shows no window: it would show part of the run.
    if (m_bPlaybackMode && missing) {
        const bool loadable = IsResultsPlayback();
        if (!LoadResultsHistory() && loadable && !m_pHistory)
            return;
    }
    m_host.ShowDocumentWindow(*this, commandId);
}

// --- gas calibration -------------------------------------------------------------------------------

void CKavDoc::OnSetupGasCalibration()
{
    const CChemicalDefinitions* definitions = GetChemicalDefinitions();
    if (!definitions)
        return;
    std::vector<std::string>& names = m_pCalGas->GetNames();
    names.clear();
    int position = definitions->GetFirstPosition();
    while (position != 0) {
        std::string name;
        const CChemicalDefinition* definition = nullptr;
        definitions->GetNextDefinition(position, name, definition);
        if (definition && definition->analyte)
            names.push_back(name);
    }
    CCalGas edited(*m_pCalGas);
    if (!DocumentDialogs().RunCalibrationDialog(edited))
        return;
    *m_pCalGas = edited;
    if (m_pSignalInterferogram) {
        CProcessingSourceParameters& parameters = m_pSignalInterferogram->GetSourceParameters();
        if (const CCalGasData* gas = m_pCalGas->GetGas(0)) {
            parameters.SetCalibrationGasDefined(1);
            parameters.SetCalibrationGasConcentration(gas->concentration);
            parameters.SetGasCellPathLength(CCalGasData::kGasCellPathLength);
            parameters.SetCalibrationGasUnits(gas->units);
            parameters.SetCalibrationGasName(gas->name.substr(0, 32));
        } else {
            parameters.SetCalibrationGasDefined(0);
            parameters.SetCalibrationGasName("");
        }
    }
    UpdateAllViews(nullptr, EUpdateHint::kSetup);
}

// --- export ----------------------------------------------------------------------------------------

void CKavDoc::OnExportData()
{
    CExportDataChoice choice;
    // The export says where it went: the dialog is gone by then.
    if (DocumentDialogs().RunExportData(*this, choice) && ExportData(choice))
        ShowStatusMessage("Exported " + choice.data + " to " + choice.path + " (" + choice.format + ")", true);
}

bool CKavDoc::ExportData(const CExportDataChoice& choice)
{
    if (choice.data == "NEA Noise results") {
        const auto* nea = m_pResults ? m_pResults->GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise) : nullptr;
        if (!nea) {
            ShowMessage(LoadStringResource(kTextNoNeaNoiseResults));
            return false;
        }
        return nea->ExportToDelimitedAscii(choice.path);
    }
    if (choice.data == "Signal Interferogram" && choice.format == "Delimited ASCII text") {
        if (!m_pSignalInterferogram)
            return false;
        const CProcessingSourceParameters& parameters = m_pSignalInterferogram->GetSourceParameters();
        if (parameters.GetFullScaleCount() == 0) {
            ShowMessage("The interferogram's full scale count is 0: its points cannot be written as counts.");
            return false;
        }
        const double voltsPerCount =
            static_cast<double>(parameters.GetFullScaleVoltage()) / static_cast<double>(parameters.GetFullScaleCount());
        if (voltsPerCount == 0.0 || !std::isfinite(voltsPerCount)) {
            ShowMessage("The interferogram's full scale voltage is 0: its points cannot be written as counts.");
            return false;
        }
        const CFloatArray& buffer = m_pSignalInterferogram->GetCollectionBuffer();
        const int n = parameters.GetPointCount();
        std::string text;
        text.reserve(static_cast<size_t>(std::max(n, 0)) * 16);
        for (int i = 0; i < n && i < CInterferogram::kBufferSize; ++i) {
            const long long counts = std::llround(static_cast<double>(buffer.GetData()[i]) / voltsPerCount);
            text += std::to_string(i + 1) + ", " + std::to_string(counts) + "\n";
        }
        if (!WriteFileAtomically(choice.path, text)) {
            ShowMessage("Error opening file " + choice.path + ", " + GetSystemErrorText(errno));
            return false;
        }
        return true;
    }
    struct Choice {
        const char* name;
        CSpectrum* object;
        CSpectrum* timeSource;
    };
    CSpectrum* backgroundInterferogram =
        m_nDocumentType == kBackgroundDocument ? m_pSignalInterferogram.get() : m_pBackgroundInterferogram.get();
    const Choice choices[] = {
        {"Signal Interferogram", m_pSignalInterferogram.get(), m_pSignalInterferogram.get()},
        {"Background Interferogram", backgroundInterferogram, m_pBackgroundInterferogram.get()},
        {"Transmittance", m_pTransmittance.get(), m_pProcessingSource},
        {"Absorbance", m_pAbsorbance.get(), m_pProcessingSource},
        {"Signal Single Beam", m_pSignalSingleBeam.get(), m_pProcessingSource},
        {"Background Single Beam", m_pBackgroundSingleBeam.get(), m_pBackgroundSingleBeam.get()},
    };
    const Choice* chosen = nullptr;
    for (const Choice& c : choices)
        if (choice.data == c.name)
            chosen = &c;
    if (!chosen || !chosen->object)
        return false;
    {
        CKavFile test;
        CFileException error;
        if (!test.Open(choice.path, CFile::modeCreate | CFile::modeWrite, &error)) {
            ShowMessage("Error occurred opening file " + choice.path);
            return false;
        }
        test.Abort();
    }
    const int type = choice.format == "Grams for Macintosh" ? 1 : choice.format == "LabCalc" ? 0 : 2;
    CSpectrum* timeSource = chosen->timeSource ? chosen->timeSource : chosen->object;
    const int64_t time = UtcToWallClockForData(timeSource->GetTime(), timeSource->GetSourceParameters());
    bool written = false;
    if (chosen->object == m_pBackgroundSingleBeam.get()) {
        written = CSpcWriter::ExportSpectrum(chosen->object, choice.path, type);
    } else if (chosen->object->GetSampleArray()) {
        written = CSpcWriter::WriteInterferogram(*chosen->object, choice.path, time, type);
    } else {
        const CSpectrum* source = m_pProcessingSource ? m_pProcessingSource : chosen->object;
        written = CSpcWriter::WriteSpectrum(chosen->object, choice.path, type, time,
                                            source->GetScanHeader().GetScansCoAdded(),
                                            source->GetSourceParameters().GetMemoLine1());
    }
    if (!written)
        ShowMessage("Conversion of file failed.");
    return written;
}
