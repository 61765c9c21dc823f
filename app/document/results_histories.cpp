// The histories and summaries of a data document (CResultsHistories), built from the stored
// records of a results file on demand.

#include "app/document/results_histories.h"

#include "app/document/record_loads.h"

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
#include "platform/user_report.h"
#include "platform/atomic_file.h"
#include "platform/long_work.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/chemicals/chemical_definitions.h"
#include "reports/averaging/concentration_averager.h"
#include "reports/lookups/results_lookups.h"
#include "reports/summaries/concentration_feeding.h"
#include "core/results/concentration_history.h"
#include "reports/summaries/concentration_results_summary.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

// --- the part ---------------------------------------------------------------------------------------

CResultsHistories::CResultsHistories(IDocumentWindowHost& host, CResultsRecords records)
    : m_windows(host),
      m_records(std::move(records)),
      m_pSummaryA(std::make_unique<CConcentrationResultsSummary>()),
      m_pSummaryB(std::make_unique<CConcentrationResultsSummary>())
{
}

// Defined here because the unique_ptr members need their complete types to delete what they own.
CResultsHistories::~CResultsHistories() = default;

// 0 gives the summary fed with false as the last argument of AddFrameToConcentrationSummary, 1 the
// one fed with true. Other values give null, and so do both after ForgetFrames until something
// builds them again.
CConcentrationResultsSummary* CResultsHistories::GetSummary(int which) const
{
    return which == 0 ? m_pSummaryA.get() : which == 1 ? m_pSummaryB.get() : nullptr;
}

// Hands out the stored list itself, so a caller's changes stay. An index outside the range falls
// back to list 0 instead of reading past the array.
std::vector<std::string>& CResultsHistories::GetDisplayedChemicals(EDisplayedChemicals list)
{
    const int index = list >= 0 && list < kDisplayedChemicalLists ? list : 0;
    return m_displayedChemicals[static_cast<size_t>(index)];
}

// True means that a history was created by this call. False covers both one that already exists
// and a failed allocation, so a caller that must tell them apart tests the pointer first, as
// LoadResultsHistory does.
bool CResultsHistories::EnsureConcentrationHistory()
{
    if (m_pHistory)
        return false;
    try {
        m_pHistory = std::make_unique<CConcentrationHistory>();
    } catch (const std::bad_alloc&) {
        m_records.memoryError(__LINE__);
        return false;
    }
    return true;
}

// Creates the pair only when neither exists. With just one present it returns false and changes
// nothing; the callers fill such a gap themselves.
bool CResultsHistories::EnsureConcentrationSummaries()
{
    if (m_pSummaryA || m_pSummaryB)
        return false;
    try {
        m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
        m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
    } catch (const std::bad_alloc&) {
        m_records.memoryError(__LINE__);
        // If the second allocation fails the first summary goes too, so a failure does not leave
        // half a pair behind.
        m_pSummaryA.reset();
        m_pSummaryB.reset();
        return false;
    }
    return true;
}

// Follows the same return rule as EnsureConcentrationHistory: true only for a history made by this
// call.
bool CResultsHistories::EnsureLibrarySearchHistory()
{
    if (m_pLibrarySearchHistory)
        return false;
    try {
        m_pLibrarySearchHistory = std::make_unique<CConcentrationHistory>();
    } catch (const std::bad_alloc&) {
        m_records.memoryError(__LINE__);
        return false;
    }
    return true;
}

// The path of a running measurement: one record goes into both summaries and the history as it
// arrives. What ForgetFrames dropped is created again here, and the capacity is set only when the
// history is new.
void CResultsHistories::AddFrame(int frame, const CResults* results)
{
    if (!m_pSummaryA)
        m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
    if (!m_pSummaryB)
        m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
    // Each record with its own wind direction (the hand-entered one with manual weather; a
    // record without a valid reading adds nothing to the wind sectors).
    AddFrameToConcentrationSummary(frame, results, m_pSummaryA.get(), false);
    AddFrameToConcentrationSummary(frame, results, m_pSummaryB.get(), true);
    // A run's history in memory is a window of its last frames, so that a long run's memory
    // stays flat; the whole run is in its results file, where playback reads it.
    if (EnsureConcentrationHistory())
        m_pHistory->SetCapacity(kLiveHistoryFrames);
    CUserReport refusal;
    AddFrameToConcentrationHistory(frame, results, m_pHistory.get(), refusal);
    ShowUserReport(refusal);
}

// The summaries become null, not empty. The library search history is kept unless asked for, as it
// is built separately by LoadLibrarySearchHistory.
void CResultsHistories::ForgetFrames(bool withLibrarySearch)
{
    m_pHistory.reset();
    m_pSummaryA.reset();
    m_pSummaryB.reset();
    if (withLibrarySearch)
        m_pLibrarySearchHistory.reset();
}

// --- loading from the results file -----------------------------------------------------------------

int CResultsHistories::FirstRecordToLoad(int count) const
{
    // The callback may be unset, which counts as not being a remote viewer: loading then starts at
    // the first record.
    if (!m_records.isRemoteViewer || !m_records.isRemoteViewer())
        return 1;
    // Gives a window of kLiveHistoryFrames records ending at count. Five records more than that
    // limit start the load at 6; a count at or below the limit, or 0, starts it at 1.
    return std::max(1, count - kLiveHistoryFrames + 1);
}

// Fills the history and the summaries in a single pass over the file, each only if it needs
// filling. False is returned for a failure, for a cancel and also when everything is already
// there.
bool CResultsHistories::LoadResultsHistory()
{
    if (!m_records.isResultsPlayback() || (m_pHistory && m_pSummaryA && m_pSummaryB))
        return false;
    bool fillHistory = false;
    if (!m_pHistory) {
        if (!EnsureConcentrationHistory())
            return false;
        // Only a history created by this call is filled; feeding one that already existed would
        // enter its frames a second time.
        fillHistory = true;
    }
    bool fillSummaries = false;
    // The order of the tests matters: Ensure is called only when both are missing, since it would
    // return false for a half pair, which the lines below complete.
    if (m_pSummaryA || m_pSummaryB || EnsureConcentrationSummaries()) {
        if (!m_pSummaryA)
            m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
        if (!m_pSummaryB)
            m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
        // Both have to be empty. If either already has results, another pass would count its
        // records twice.
        fillSummaries = !m_pSummaryA->HasResults() && !m_pSummaryB->HasResults();
    } else {
        return false;
    }
    const int count = RecordsToLoad(m_records.file(), m_records.header(), m_records.record());
    // A follower keeps the last frames only, as the station's own run does: a results file of
    // millions of records is not read whole for it.
    const int first = FirstRecordToLoad(count);
    if (fillHistory && first > 1)
        m_pHistory->SetCapacity(kLiveHistoryFrames);
    m_windows.BeginWaitCursor();
    bool ended = false;
    {
        // The total is the number of records in the range: with count 100 and first 41 it is 60.
        // An empty file has count 0 and first 1, giving 0 and no turn of the loop.
        CLoadGuard guard(m_records.enterProcessing(), m_windows.LongWork(),
                         "Loading the history of " + m_records.file().GetFilePath(), count - first + 1);
        CLoopProgress progress(m_windows.ProgressDisplay(), "Loading:", count - first + 1);
        int frame = first;
        for (; frame <= count && guard.KeepLoading(frame - first); ++frame) {
            if (!m_records.readRecord(frame)) {
                m_windows.EndWaitCursor();
                return false;
            }
            if (fillHistory) {
                CUserReport refusal;
                const int added = AddFrameToConcentrationHistory(frame, m_records.record(), m_pHistory.get(), refusal);
                ShowUserReport(refusal);
                // A frame the history did not take stops the load without marking it as ended, so
                // what was added before it stays.
                if (!added) break;
            }
            if (fillSummaries) {
                AddFrameToConcentrationSummary(frame, m_records.record(), m_pSummaryA.get(), false);
                AddFrameToConcentrationSummary(frame, m_records.record(), m_pSummaryB.get(), true);
            }
            progress.Advance();
        }
        if (guard.Ended()) {
            ended = true;
            // A cancel drops only what this call was filling. The history becomes null so that the
            // next request loads it, while the summaries become empty objects, which GetSummary
            // can still hand out.
            if (fillHistory)
                m_pHistory.reset();
            if (fillSummaries) {
                m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
                m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
            }
            SayLoadEnded("Loading the history", m_records.file().GetFilePath(), frame - first, count - first + 1);
        }
    }
    // The loop left the last record it read in m_records; the document's current frame is put back
    // once the guard is gone.
    m_records.reReadCurrentFrame();
    m_windows.EndWaitCursor();
    return !ended;
}

bool CResultsHistories::AddLibrarySearchResultsToHistory(const std::vector<std::string>& wanted, int frame,
                                                         const CResults* results, CConcentrationHistory* history)
{
    if (!results || !history || results->GetValid() == 0)
        return false;
    const auto* search = results->GetBlockAs<CSpectralLibrarySearchResults>(EResultsRecordBlock::SpectralLibrarySearch);
    // No library search in a record is no failure: there is nothing to add, and the load may go
    // on.
    if (!search)
        return true;
    // Hits of a low-confidence frame are still entered, but marked with 0.
    const int valid = IsLowConfidenceFrame(*results) ? 0 : 1;
    for (int set = 0; set < search->GetSetCount(); ++set) {
        for (int entry = 0; entry < search->GetEntryCount(set); ++entry) {
            const CClsResult* hit = search->GetResult(set, entry);
            if (!hit)
                continue;
            const std::string name = search->GetCellText(set, entry);
            CConcentrationHistoryChemicalHistory* known = history->LookupChemical(name);
            bool add = false;
            // A name the history does not know enters only if it is in wanted. A known name enters
            // only where this frame has no entry yet, so going over old frames again fills gaps
            // without doubling values.
            if (!known)
                add = std::find(wanted.begin(), wanted.end(), name) != wanted.end();
            else
                add = !known->GetEntry(frame);
            if (!add)
                continue;
            const CConcentrationHistoryChemicalInformation information(hit->m_concentration, hit->m_uncertainty,
                                                                       hit->m_detectionLimit, hit->m_belowDetectionLimit);
            // Molecular mass and detection limit are looked up in this record's own header under
            // the name shown in the search results.
            history->AddFrameResult(name, frame, static_cast<int64_t>(results->GetFrameTime()), valid,
                                    static_cast<float>(GetChemicalMolecularMass(name, results->GetHeader())),
                                    static_cast<float>(GetChemicalDetectionLimit(name, results->GetHeader())),
                                    information);
        }
    }
    return true;
}

// Works in two passes. The first gathers the names detected in the new records, the second adds
// the values of those names, so a chemical detected in one record also gets its values from
// records where it was not detected. Later calls continue after the frames already held. changed
// tells the caller whether the second pass took in a record, separately from the result.
bool CResultsHistories::LoadLibrarySearchHistory(bool& changed)
{
    changed = false;
    if (!m_records.isProcessingDocument() || !m_records.record())
        return false;
    const double magnitude = m_windows.GetDetectionMagnitude();
    // The magnitude decides which names count as detected, so a history built with another one
    // cannot be extended and is started again.
    if (m_pLibrarySearchHistory && m_dLibrarySearchMagnitude != magnitude)
        m_pLibrarySearchHistory.reset();
    if (!m_pLibrarySearchHistory && !EnsureLibrarySearchHistory())
        return false;
    CConcentrationHistory& history = *m_pLibrarySearchHistory;
    const int count = RecordsToLoad(m_records.file(), m_records.header(), m_records.record());
    const bool fresh = history.GetFrameSlotCount() == 0;
    // Continues after the slots already filled: with 40 slots and 100 records the first is 41. The
    // max lets a remote viewer's later start win when it is further on.
    const int first = std::max(FirstRecordToLoad(count), history.GetFrameSlotCount() + 1);
    // No new records, or an empty file: success, with changed left false.
    if (count < first)
        return true;

    std::vector<std::string> detected;
    m_windows.BeginWaitCursor();
    const std::string caption = "Loading the library search history of " + m_records.file().GetFilePath();
    // An optional, so that the first pass's guard can be ended and another with its own record
    // count made for the second.
    std::optional<CLoadGuard> guard(std::in_place, m_records.enterProcessing(), m_windows.LongWork(), caption, count - first + 1);
    std::unique_ptr<CLoopProgress> progress;
    // A first load covers the same range twice, so 100 records make 200 steps on one bar. For a
    // later load the length of the second pass is not known yet, and its bar is made after this
    // pass.
    if (fresh)
        progress = std::make_unique<CLoopProgress>(m_windows.ProgressDisplay(), "Loading:", 2 * (count - first + 1));
    int frame = first;
    for (; frame <= count && guard->KeepLoading(frame - first); ++frame) {
        if (!m_records.readRecord(frame)) {
            m_windows.EndWaitCursor();
            return false;
        }
        std::vector<std::string> names;
        GetDetectedLibraryChemicals(*m_records.record(), magnitude, true, names);
        for (const std::string& name : names)
            if (std::find(detected.begin(), detected.end(), name) == detected.end())
                detected.push_back(name);
        if (progress)
            progress->Advance();
    }
    // Ended before the last record: the history stays as it was (a first load leaves none).
    const auto endLoad = [&](int read, int of) {
        // The reference history points to the object deleted here, so nothing may use it after
        // this call; both callers return at once.
        if (fresh)
            m_pLibrarySearchHistory.reset();
        changed = false;
        SayLoadEnded("Loading the library search history", m_records.file().GetFilePath(), read, of);
        // The current frame is read again only if the file holds it; frame 0, or one beyond count,
        // has no record to return to.
        if (m_records.currentFrame() >= 1 && m_records.currentFrame() <= count)
            m_records.readRecord(m_records.currentFrame());
        m_windows.EndWaitCursor();
        return false;
    };
    if (guard->Ended())
        return endLoad(frame - first, count - first + 1);
    m_dLibrarySearchMagnitude = magnitude;
    int secondFirst = first;
    // A name seen for the first time has no values in the older frames, so the second pass goes
    // back to the start. With 40 frames held and 41 to 100 new, it runs from 1 if a new name
    // turned up and from 41 if not.
    if (first > FirstRecordToLoad(count))
        for (const std::string& name : detected)
            if (!history.LookupChemical(name))
                secondFirst = FirstRecordToLoad(count);
    if (!progress)
        progress = std::make_unique<CLoopProgress>(m_windows.ProgressDisplay(), "Loading:", count - secondFirst + 1);
    // The old guard has to go first. The arguments of emplace are evaluated before it destroys the
    // old value, so the new processing scope would otherwise be entered while the old one still
    // lived.
    guard.reset();
    guard.emplace(m_records.enterProcessing(), m_windows.LongWork(), caption, count - secondFirst + 1);
    bool result = true;
    for (frame = secondFirst; frame <= count && guard->KeepLoading(frame - secondFirst); ++frame) {
        result = m_records.readRecord(frame) &&
                 AddLibrarySearchResultsToHistory(detected, frame, m_records.record(), &history);
        if (!result)
            break;
        // Set on each record taken, so an error further on still tells the caller that the history
        // was worked on.
        changed = true;
        progress->Advance();
    }
    if (guard->Ended())
        return endLoad(frame - secondFirst, count - secondFirst + 1);
    if (m_records.currentFrame() >= 1 && m_records.currentFrame() <= count)
        m_records.readRecord(m_records.currentFrame());
    m_windows.EndWaitCursor();
    return result;
}

// Builds both summaries anew from a range of stored records. True means that the range was
// accepted and the views were told, not that every record was read: a read error or a cancel also
// ends with true.
bool CResultsHistories::ComputeConcentrationSummaries(int firstFrame, int lastFrame)
{
    if (!m_records.isResultsPlayback())
        return false;
    m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
    m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
    const int count = RecordsToLoad(m_records.file(), m_records.header(), m_records.record());
    // Brings a frame into 1 to count: with 100 records, -3 becomes 1, 250 becomes 100 and 40
    // stays. With no records the result is 1.
    auto clamp = [count](int frame) { return std::min(frame, count) < 1 ? 1 : frame >= count ? count : frame; };
    firstFrame = clamp(firstFrame);
    lastFrame = clamp(lastFrame);
    // Compared after both ends are brought into range: with 100 records, 150 to 120 becomes 100 to
    // 100 and passes, while 60 to 40 is refused.
    if (lastFrame < firstFrame) {
        ShowMessage("The last frame must be greater than or equal to the first frame.");
        return false;
    }
    m_windows.BeginWaitCursor();
    {
        CLoadGuard guard(m_records.enterProcessing(), m_windows.LongWork(),
                         "Computing the summaries of " + m_records.file().GetFilePath(),
                         lastFrame - firstFrame + 1);
        CLoopProgress progress(m_windows.ProgressDisplay(), "Computing:", lastFrame - firstFrame + 1);
        int frame = firstFrame;
        for (; frame <= lastFrame && guard.KeepLoading(frame - firstFrame); ++frame) {
            if (!m_records.readRecord(frame)) {
                ShowStatusMessage("Error occurred reading results", true);
                ShowMessage(LoadStringResource(kTextReadingResults) + "\n" + m_records.file().GetFileName());
                // The records before the failed one stay in the summaries, and no cancel message
                // follows, because Ended is still false.
                break;
            }
            AddFrameToConcentrationSummary(frame, m_records.record(), m_pSummaryA.get(), false);
            AddFrameToConcentrationSummary(frame, m_records.record(), m_pSummaryB.get(), true);
            progress.Advance();
        }
        // Part of the range would look like a full result, so a cancel puts empty summaries in
        // place of the partly filled ones.
        if (guard.Ended()) {
            m_pSummaryA = std::make_unique<CConcentrationResultsSummary>();
            m_pSummaryB = std::make_unique<CConcentrationResultsSummary>();
            SayLoadEnded("Computing the summaries", m_records.file().GetFilePath(), frame - firstFrame,
                         lastFrame - firstFrame + 1);
        }
    }
    m_records.reReadCurrentFrame();
    m_windows.EndWaitCursor();
    // Told after a cancel or a read error too, since the earlier summaries are gone in each case;
    // by now the current record is back in place.
    m_records.historyChanged();
    return true;
}
