/*
 * Averages the concentrations of successive result frames over the periods of each averaging
 * window. AddConcentrationResults drives it: for each accepted frame it first starts or restarts
 * windows and creates their files, then adds the frame to the running period or closes that period
 * and moves on to the one that holds the frame. m_sums collects the running period and m_averages
 * keeps the last closed one, both by chemical position and then by window. CreateAveragingWindows
 * must make these entries first, as a frame's chemicals beyond them are ignored. The flags
 * m_reopen and m_restart carry requests from the setup methods to the next accepted frame.
 */
#include "reports/averaging/concentration_averager.h"

#include "core/results/automatic_file_names.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "reports/averaging/averaging_file.h"
#include "reports/lookups/results_lookups.h"

#include <algorithm>

namespace {

const CTimeStampSpan kDay(1, 0, 0, 0, 0);

CTimeStampSpan Seconds(int64_t seconds)
{
    return CTimeStampSpan(seconds * CTimeStampSpan::kPerSecond);
}

// 00:00 of the local date of t, plus minutes.
CZonedTime LocalDayAt(const CZonedTime& t, int dayOffset, int minutes)
{
    const CTimeStamp local = t.GetLocalTime();
    // Starts from noon so that adding whole days lands on the intended date even when a clock
    // change makes a day 23 or 25 hours long. From midnight, 24 hours across a 25-hour day would
    // end at 23:00 of the same date.
    CZonedTime day(local.GetYear(), local.GetMonth(), local.GetDay(), 12, 0, 0, 0, t.GetTimeZone());
    day += CTimeStampSpan(dayOffset, 0, 0, 0, 0);
    const CTimeStamp other = day.GetLocalTime();
    return CZonedTime(other.GetYear(), other.GetMonth(), other.GetDay(), minutes / 60, minutes % 60, 0, 0,
                      t.GetTimeZone());
}

} // namespace

CConcentrationAverager::CConcentrationAverager(DiskSpaceQuery diskSpace) : m_diskSpace(std::move(diskSpace))
{
    m_type.fill(CAvgSetup::kContinuous);
}

// Appends to the entries already there rather than replacing them. Clearing m_started makes every
// window that is on start again at the next accepted frame, which fills in the names.
void CConcentrationAverager::CreateAveragingWindows(int chemicals)
{
    for (int i = 0; i < chemicals; ++i) {
        m_sums.emplace_back();
        m_averages.emplace_back();
    }
    m_started.fill(0);
}

// Only sets the request; the new files are made when the next accepted frame arrives.
bool CConcentrationAverager::MarkFilesForReopen()
{
    for (int w = 0; w < kWindows; ++w)
        if (m_on[w]) m_reopen[w] = 1;
    return true;
}

// In seconds: 15 minutes give 900 and 3 hours give 10800. The cast comes before the
// multiplication, so the product is formed in 64 bits.
int64_t CConcentrationAverager::PeriodLength(int w) const
{
    return static_cast<int64_t>(m_averagingTime[w]) * (m_units[w] == 1 ? 3600 : 60);
}

void CConcentrationAverager::AddConcentrationResults(const CResults& results, const CProcessingSourceParameters& source,
                                                     const CAutomaticFileNameScheduler* scheduler,
                                                     const CSelectedTimeZone* timeZone)
{
    // A rejected frame touches nothing: it neither closes a period whose end has passed nor
    // triggers a pending restart or file.
    if (results.GetValid() == 0 || results.GetArbitratedResults().empty() || IsLowConfidenceFrame(results)) return;
    if (!m_on[0] && !m_on[1]) return;

    Frame frame;
    // Points into results, so the frame must not be kept after this call.
    frame.results = &results.GetArbitratedResults();
    // Never more chemicals than the sums were made for.
    frame.n = static_cast<int>(std::min(frame.results->size(), m_sums.size()));
    if (results.GetHeader()) frame.sourceFileName = results.GetHeader()->GetSourceFileName();
    CTimeZone zone(TIME_ZONE_INFORMATION{});
    ResolveDataTimeZone(zone, source, timeZone);
    frame.now = CZonedTime(static_cast<int64_t>(results.GetFrameTime()), zone);

    for (int w = 0; w < kWindows; ++w) {
        if (m_on[w] && !m_started[w]) {
            m_started[w] = StartWindow(w, frame) ? 1 : 0;
            // A window that has just started already uses its latest setup, so a pending restart
            // is used up too.
            m_restart[w] = 0;
        } else if (m_restart[w]) {
            if (!m_on[w]) {
                // Switched off: the write switch goes as well, whereas the restart below keeps it.
                ResetWindow(w, false);
            } else {
                ResetWindow(w, true);
                // ResetWindow has just cleared m_on, so it is set again for a window that goes on.
                m_on[w] = 1;
                m_started[w] = StartWindow(w, frame) ? 1 : 0;
                m_restart[w] = 0;
                // A window about to get a new file is left out, because CreateAveragingFile writes
                // the window header itself.
                if (!m_reopen[w] && m_write[w] && m_fileGood[w]) WriteWindowHeader(w, frame);
            }
        }
        if (m_reopen[w] && m_on[w]) {
            if (!m_write[w]) {
                m_reopen[w] = 0;
            } else {
                // A file that could not be made (no space, no access) is tried again at the
                // next frame rather than given up.
                m_fileGood[w] = CreateAveragingFile(w, frame, source, scheduler) ? 1 : 0;
                if (m_fileGood[w]) m_reopen[w] = 0;
            }
        }
    }

    for (int w = 0; w < kWindows; ++w) {
        if (!m_on[w] || !m_started[w]) continue;
        if (IsInPeriod(w, frame.now)) {
            AddFrameToSums(w, frame);
            continue;
        }
        // An interval window waiting for its next active range ignores frames before that range
        // starts.
        if (m_type[w] != CAvgSetup::kContinuous && frame.now < m_times[w].periodStart) continue;

        // The period is over. One without frames has nothing to report.
        if (m_periodFrames[w] > 0) {
            // The order matters from here on: close and write the period while m_times and the
            // sums still belong to it, then move the times, then clear the sums, which copies the
            // new times into them.
            ClosePeriod(w, frame);
            if (m_write[w]) {
                if (m_fileGood[w])
                    WriteAveragesLine(w, frame);
                else
                    ReportLineNotWritten(m_fileNames[w], m_times[w].periodEnd, m_report);
            }
        }
        // After a gap the frame goes straight into the period that holds it.
        MoveToPeriodHolding(w, frame.now);
        ClearSums(w);
        // After an interval window has moved to a range still ahead, the frame belongs to no
        // period and is dropped.
        if (IsInPeriod(w, frame.now)) AddFrameToSums(w, frame);
    }
}

bool CConcentrationAverager::IsInPeriod(int w, const CZonedTime& now) const
{
    // Without a test of the start, a continuous window also takes in a frame stamped earlier than
    // its period.
    if (m_type[w] == CAvgSetup::kContinuous) return now <= m_times[w].periodEnd;
    return m_times[w].periodStart <= now && now <= m_times[w].periodEnd;
}

void CConcentrationAverager::MoveToPeriodHolding(int w, const CZonedTime& now)
{
    CAveragingTimes& t = m_times[w];
    const CTimeStampSpan period = Seconds(PeriodLength(w));
    if (m_type[w] == CAvgSetup::kContinuous) {
        // Periods run (start, end]: skip the whole periods between the old end and now.
        const int64_t behind = (now - t.periodEnd).GetCount();
        // Taking one unit off keeps a frame on a boundary in the period that ends there. With 15
        // minutes and an old end of 10:00, a frame at 10:47 skips 3 periods and gets 10:45 to
        // 11:00; one at 10:45 skips 2 and gets 10:30 to 10:45.
        const int64_t skipped = behind > 0 ? (behind - 1) / period.GetCount() : 0;
        t.periodStart = t.periodEnd + CTimeStampSpan(skipped * period.GetCount());
        t.periodEnd = t.periodStart + period;
    } else {
        // Steps through the active range, cutting its last period at activeEnd. Once the range is
        // used up a new one is scheduled, and the loop ends there because that range may start
        // after now.
        while (now > t.periodEnd) {
            if (t.periodEnd < t.activeEnd) {
                t.periodStart = t.periodEnd;
                t.periodEnd = std::min(t.periodStart + period, t.activeEnd);
            } else {
                ScheduleActiveRange(w, now);
                break;
            }
        }
    }
    m_periodFrames[w] = 0;
}

// On false the window stays unstarted and is tried again at the next accepted frame. The sums are
// not cleared here; for a restart ResetWindow has done that.
bool CConcentrationAverager::StartWindow(int w, const Frame& frame)
{
    const CAvgSetup& setup = m_setups[w];
    m_periodFrames[w] = 0;
    if (setup.type == CAvgSetup::kContinuous) {
        m_type[w] = CAvgSetup::kContinuous;
        m_averagingTime[w] = setup.intervals[0].averagingTime;
        m_units[w] = setup.intervals[0].units;
        const int64_t p = PeriodLength(w);
        // A period that is not positive cannot be stepped through: the window does not start.
        if (p <= 0) return false;
        const CZonedTime midnight = LocalDayAt(frame.now, 0, 0);
        const int64_t since = (frame.now - midnight).GetTotalSeconds();
        CAveragingTimes& t = m_times[w];
        // Lines the first period up with local midnight: at 10:47 with 15 minutes it runs from
        // 10:45 to 11:00. Later periods follow on from the previous end and are not lined up
        // again.
        t.periodStart = midnight + Seconds((since / p) * p);
        t.periodEnd = t.periodStart + Seconds(p);
        t.activeStart = frame.now;
        t.activeEnd = frame.now;
    } else {
        m_numberOfIntervals[w] = std::clamp(setup.numberOfIntervals, 0, CAvgSetup::kMaxIntervals);
        bool usable = m_numberOfIntervals[w] > 0;
        // Every interval must have a positive length, not just the first to be used, since
        // ScheduleActiveRange can pick any of them later.
        for (int i = 0; i < m_numberOfIntervals[w]; ++i) usable = usable && setup.intervals[i].GetMinutes() > 0;
        if (!usable) return false;
        ScheduleActiveRange(w, frame.now);
    }
    for (int i = 0; i < frame.n; ++i) {
        CMolSumData& sums = m_sums[i];
        sums.name = (*frame.results)[i].GetName();
        sums.windows[w].times = m_times[w];
        CMolAvg& averages = m_averages[i];
        averages.name = sums.name;
        averages.windows[w].averagingTime = m_averagingTime[w];
        averages.windows[w].hours = m_units[w] == 1;
        averages.windows[w].times = sums.windows[w].times;
    }
    return true;
}

// Picks the active range that holds now, else the next one to start today, else the one that
// starts first tomorrow, and sets the window's times, averaging time and units from it.
void CConcentrationAverager::ScheduleActiveRange(int w, const CZonedTime& now)
{
    const CAvgSetup& setup = m_setups[w];
    m_numberOfIntervals[w] = std::clamp(setup.numberOfIntervals, 0, CAvgSetup::kMaxIntervals);
    int chosen = -1;
    CZonedTime chosenStart;
    bool contains = false;
    int later = -1, earlier = -1;
    int64_t laterD = 0, earlierD = 0;
    for (int i = 0; i < m_numberOfIntervals[w] && !contains; ++i) {
        const CAvgTimeSetup& interval = setup.intervals[i];
        const CTimeStampSpan active(0, 0, interval.GetActiveMinutes(), 0, 0);
        // Today's range, and yesterday's when it runs past midnight into today.
        for (int dayOffset : {0, -1}) {
            const CZonedTime start = LocalDayAt(now, dayOffset, interval.start * 30);
            // The end is excluded, so where one range ends as another begins, the later one is
            // chosen.
            if (start <= now && now < start + active) {
                chosen = i;
                chosenStart = start;
                contains = true;
                break;
            }
        }
        if (contains) break;
        // Negative while the start is still ahead. The largest value that is not positive is the
        // nearest start to come; the largest positive one is the earliest start of today. At
        // 20:00, starts at 08:00 and 13:00 give 12 and 7 hours, so 08:00 tomorrow is chosen.
        const int64_t d = (now - LocalDayAt(now, 0, interval.start * 30)).GetCount();
        if (d <= 0 && d > -CTimeStampSpan(1, 0, 0, 0, 0).GetCount()) {
            if (later < 0 || d > laterD) later = i, laterD = d;
        } else if (d > 0) {
            if (earlier < 0 || d > earlierD) earlier = i, earlierD = d;
        }
    }
    if (!contains) {
        if (later >= 0) {
            chosen = later;
            chosenStart = LocalDayAt(now, 0, setup.intervals[later].start * 30);
        } else if (earlier >= 0) {
            chosen = earlier;
            chosenStart = LocalDayAt(now, 1, setup.intervals[earlier].start * 30);
        } else {
            return;
        }
    }

    const CAvgTimeSetup& interval = setup.intervals[chosen];
    // Each range can have its own averaging time and units; both must be set before PeriodLength
    // reads them below.
    m_averagingTime[w] = interval.averagingTime;
    m_units[w] = interval.units;
    m_type[w] = CAvgSetup::kInterval;
    CAveragingTimes& t = m_times[w];
    t.activeStart = chosenStart;
    t.activeEnd = chosenStart + CTimeStampSpan(0, 0, interval.GetActiveMinutes(), 0, 0);
    const int64_t p = PeriodLength(w);
    t.periodStart = t.activeStart;
    if (contains && p > 0) {
        // The whole period that holds now; after the last whole one, the part left of the range.
        const int64_t since = (now - t.activeStart).GetTotalSeconds();
        // For a range from 08:00 to 17:00 with 2 hours, whole is 4. At 16:30 k runs up to 4, so
        // the period is 16:00 to 17:00, cut at the range's end. At 10:00 the <= stops k at 0,
        // keeping the frame in 08:00 to 10:00.
        const int64_t whole = (t.activeEnd - t.activeStart).GetTotalSeconds() / p;
        int64_t k = 0;
        while (k < whole && !(since <= (k + 1) * p)) ++k;
        t.periodStart = t.activeStart + Seconds(k * p);
    }
    t.periodEnd = std::min(t.periodStart + Seconds(p), t.activeEnd);
}

void CConcentrationAverager::AddFrameToSums(int w, const Frame& frame)
{
    // Counts the frame even if all its results are invalid, so such a period still gets a line,
    // made up of "No data".
    ++m_periodFrames[w];
    for (int i = 0; i < frame.n; ++i) {
        const CArbitratedResult& r = (*frame.results)[i];
        if (r.invalid != 0) continue;
        CMolSumData::Window& s = m_sums[i].windows[w];
        ++s.count;
        s.detectionLimitSum += r.detectionLimitTerm;
        // A result below the detection limit goes in with its limit term in place of both the
        // concentration and the uncertainty.
        if (r.belowDetectionLimit != 0) {
            ++s.belowCount;
            s.sum += r.detectionLimitTerm;
            s.uncertaintySum += r.detectionLimitTerm;
        } else {
            s.sum += r.concentration;
            s.uncertaintySum += r.uncertainty;
        }
        // Uses the measured concentration even below the detection limit. After ClearSums the
        // maximum is 0, so a period without a positive concentration reports 0 at the period's
        // start.
        if (r.concentration > s.maximum) {
            s.maximum = r.concentration;
            s.maximumTime = frame.now;
        }
    }
}

void CConcentrationAverager::ClosePeriod(int w, const Frame& frame)
{
    for (int i = 0; i < frame.n; ++i) {
        const CMolSumData::Window& s = m_sums[i].windows[w];
        CMolAvg& averages = m_averages[i];
        CMolAvg::Window& a = averages.windows[w];
        averages.name = (*frame.results)[i].GetName();
        a.mean = ComputeAveragingMean(s.sum, s.count, s.belowCount, s.detectionLimitSum);
        // The uncertainties are averaged by the same formula as the concentrations, with the same
        // counts and limit sum.
        a.mean3Sigma = ComputeAveragingMean(s.uncertaintySum, s.count, s.belowCount, s.detectionLimitSum);
        a.belowDetection = IsMostlyBelowDetection(s.count, s.belowCount) ? 1 : 0;
        a.maximum = s.maximum;
        a.maximumTime = s.maximumTime;
        a.times = s.times;
        a.averagingTime = m_averagingTime[w];
        a.hours = m_units[w] == 1;
        a.computed = 1;
        // FormatAveragesLine writes "No data" when this is 0.
        a.count = s.count;
    }
}

void CConcentrationAverager::ClearSums(int w)
{
    // Covers every chemical, including those the current frame does not have.
    for (CMolSumData& sums : m_sums) {
        CMolSumData::Window& s = sums.windows[w];
        s.sum = 0.0;
        s.uncertaintySum = 0.0;
        s.count = 0;
        s.belowCount = 0;
        // Cleared with the other sums: carried over, it would lift the next period's means.
        s.detectionLimitSum = 0.0;
        s.maximum = 0.0;
        s.times = m_times[w];
        s.maximumTime = m_times[w].periodStart;
    }
}

// Leaves the setup, the file name, m_fileGood and m_reopen alone, so the caller can start the
// window again and go on in the same file.
void CConcentrationAverager::ResetWindow(int w, bool keepWrite)
{
    m_on[w] = m_started[w] = m_restart[w] = 0;
    const CZonedTime now;
    m_times[w] = {now, now, now, now};
    m_averagingTime[w] = m_numberOfIntervals[w] = m_units[w] = 0;
    m_type[w] = CAvgSetup::kContinuous;
    if (!keepWrite) m_write[w] = 0;
    m_periodFrames[w] = 0;
    // Comes after m_times is reset, because the cleared sums take their times from it.
    ClearSums(w);
    for (CMolAvg& averages : m_averages) averages.windows[w].computed = 0;
}
