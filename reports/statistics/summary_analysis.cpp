/*
 * Lays out the intervals of a summary and keeps the table of interval, beam path and chemical that
 * a run fills. BuildIntervals turns the period start and the settings into boundaries, keys and
 * the period end; GetIntervalKey then places a time, and its key leads into the table.
 * FinishStatistics works out the final figures once all results are in.
 */
#include "reports/statistics/summary_analysis.h"

#include <algorithm>

namespace {

// After adding whole days across a change of the day's length the wall clock reads 23:00 or
// 01:00; bring it back to midnight.
void ReturnToMidnight(CZonedTime& t)
{
    // Adding 24 hours to a day of 25 hours ends at 23:00 of the same day, and to a day of 23 hours
    // at 01:00 of the next.
    const int hour = t.GetLocalTime().GetHour();
    if (hour == 23)
        t += CTimeStampSpan(0, 1, 0, 0, 0);
    else if (hour == 1)
        t -= CTimeStampSpan(0, 1, 0, 0, 0);
}

} // namespace

CSummaryAnalysis::CSummaryAnalysis() : parameters(MakeSummaryParameters()) {}

void CSummaryAnalysis::SetPeriodStart(int year, int month, int day)
{
    m_periodStart = CZonedTime(year, month, day, 0, 0, 0, 0, m_zone);
}

void CSummaryAnalysis::CountSelectedStatistics()
{
    selectedChemicalStatistics = 0;
    selectedWeatherStatistics = 0;
    for (int i = 0; i < kSummaryStatisticCount; ++i) {
        if (!parameters[i].selected) continue;
        // Relies on the order of the parameters: the chemical statistics come first, the weather
        // statistics after them.
        if (i < kChemicalStatisticCount)
            ++selectedChemicalStatistics;
        else
            ++selectedWeatherStatistics;
    }
}

void CSummaryAnalysis::BuildIntervals()
{
    m_boundaries.clear();
    CZonedTime t = m_periodStart;
    if (intervalKind == kMonthly) {
        int year = t.GetYear();
        int month = t.GetMonth();
        for (int i = 0; i < numberOfIntervals; ++i) {
            m_boundaries.push_back(t);
            // The length is that of the month being left, so it is taken before the month
            // advances: from 15 January, 31 days lead to 15 February.
            t += CTimeStampSpan(DaysInMonth(year, month), 0, 0, 0, 0);
            ReturnToMidnight(t);
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    } else {
        const int days = intervalKind == kWeekly ? 7 : 1;
        for (int i = 0; i < numberOfIntervals; ++i) {
            m_boundaries.push_back(t);
            t += CTimeStampSpan(days, 0, 0, 0, 0);
            ReturnToMidnight(t);
        }
    }
    // The end is the start of the interval that would come next; with no intervals it equals the
    // start and the period holds nothing.
    m_periodEnd = t;
    m_keys.clear();
    for (const CZonedTime& boundary : m_boundaries) m_keys.push_back(boundary.Format("%m/%d/%y"));
}

std::string CSummaryAnalysis::GetIntervalKey(const CZonedTime& time) const
{
    if (m_boundaries.empty() || time >= m_periodEnd) return {};
    // Finds the first boundary later than the time; the one before it opens the interval. With
    // boundaries at 1, 8 and 15 March, midnight of 8 March finds the 15th and gets the key of the
    // 8th.
    const auto after = std::upper_bound(m_boundaries.begin(), m_boundaries.end(), time);
    if (after == m_boundaries.begin()) return {};
    return m_keys[static_cast<size_t>(after - m_boundaries.begin() - 1)];
}

CBeamPathArray* CSummaryAnalysis::LookupDate(const std::string& date) const
{
    return m_dates.Lookup(date);
}

// A date already present loses its table to an empty one, so InsertStatistics checks before
// calling.
void CSummaryAnalysis::AddDate(const std::string& date)
{
    m_dates.Store(date, std::make_unique<CBeamPathArray>());
}

CChemicalStatistics* CSummaryAnalysis::LookupStatistics(const std::string& date, const std::string& beamPath,
                                                        const std::string& chemical) const
{
    const CBeamPathArray* paths = m_dates.Lookup(date);
    if (!paths) return nullptr;
    const CStatisticalArray* chemicals = paths->Lookup(beamPath);
    return chemicals ? chemicals->Lookup(chemical) : nullptr;
}

void CSummaryAnalysis::InsertStatistics(const std::string& date, const std::string& beamPath,
                                        const std::string& chemical)
{
    if (!m_dates.Lookup(date)) AddDate(date);
    CBeamPathArray* paths = m_dates.Lookup(date);
    if (!paths->Lookup(beamPath)) paths->AddBeamPath(beamPath);
    paths->Lookup(beamPath)->AddChemical(chemical);
}

void CSummaryAnalysis::GetNextDate(int& position, std::string& date, CBeamPathArray*& beamPaths) const
{
    m_dates.GetNext(position, date, beamPaths);
}

bool CSummaryAnalysis::FinishStatistics()
{
    int finished = 0;
    for (const std::string& date : m_dates.GetNames()) {
        CBeamPathArray* paths = m_dates.Lookup(date);
        if (!paths) continue;
        paths->GetWeatherStatistics().Finish(weatherUnits);
        for (const std::string& path : paths->GetNames()) {
            CStatisticalArray* chemicals = paths->Lookup(path);
            if (!chemicals) continue;
            for (const std::string& name : chemicals->GetNames()) {
                if (CChemicalStatistics* statistics = chemicals->Lookup(name)) {
                    statistics->Finish();
                    ++finished;
                }
            }
        }
    }
    // Weather alone does not count as a result.
    return finished > 0;
}

// The period start and end stay, but without boundaries GetIntervalKey returns an empty key, so
// BuildIntervals must run again before the next run.
void CSummaryAnalysis::ResetStatistics()
{
    m_dates.RemoveAll();
    m_boundaries.clear();
    m_keys.clear();
}
