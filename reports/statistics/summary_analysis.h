#pragma once
// The summary statistics analysis without its window: the settings an analysis runs with,
// the interval boundaries, the interval table (interval date -> beam path -> chemical) and
// the operations of a run (laying out the intervals, placing times in them, finishing the
// statistics and writing the report). The summary statistics dialog holds one and fills its
// settings from its controls.

#include "core/time/time_zone.h"
#include "core/time/zoned_time.h"
#include "core/util/system_utils.h"
#include "reports/statistics/statistics_tables.h"
#include "reports/statistics/summary_parameter.h"

#include <array>
#include <string>
#include <vector>

class CCallback;
class CUserReport;

class CSummaryAnalysis {
public:
    enum IntervalKind { kDaily = 0, kWeekly = 1, kMonthly = 2 };
    enum OutputForm { kSpreadsheet = 0, kText = 1 };

    // Daily, English weather units, no interval, spreadsheet form, low-confidence data
    // included, beam paths kept apart; period start and end now in the computer's zone, which
    // is also the summary zone until one is settled.
    CSummaryAnalysis();
    CSummaryAnalysis(const CSummaryAnalysis&) = delete;
    CSummaryAnalysis& operator=(const CSummaryAnalysis&) = delete;

    // --- settings ---------------------------------------------------------------------------
    std::vector<std::string> selectedFiles;
    int intervalKind = kDaily;
    int weatherUnits = 1;
    int numberOfIntervals = 0;
    int concentrationUnits = 0;
    bool includeLowConfidence = true;
    bool sumAllBeamPaths = false;
    int outputForm = kSpreadsheet;
    std::string outputFileName;
    std::array<CSummaryParameter, kSummaryStatisticCount> parameters;
    // Counted by CountSelectedStatistics.
    int selectedChemicalStatistics = 0;
    int selectedWeatherStatistics = 0;
    // Longest chemical name met by the runs since construction (never reduced).
    int longestChemicalName = 0;

    const CTimeZone& GetSummaryTimeZone() const { return m_zone; }
    void SetSummaryTimeZone(const CTimeZone& zone) { m_zone = zone; }
    // The period starts at 00:00 of the day as local time of the summary zone.
    void SetPeriodStart(int year, int month, int day);
    void SetPeriodStart(const CZonedTime& start) { m_periodStart = start; }
    const CZonedTime& GetPeriodStart() const { return m_periodStart; }
    const CZonedTime& GetPeriodEnd() const { return m_periodEnd; }
    void CountSelectedStatistics();

    // --- intervals ----------------------------------------------------------------------------
    // One boundary per interval from the period start: whole days or weeks, or calendar months,
    // each at local midnight across changes to and from daylight time; the period end after
    // the last one.
    void BuildIntervals();
    // "%m/%d/%y" of the first day of the interval that holds the time (summary zone); empty
    // when no interval holds it.
    std::string GetIntervalKey(const CZonedTime& time) const;
    const std::vector<CZonedTime>& GetIntervalBoundaries() const { return m_boundaries; }

    // --- the interval table --------------------------------------------------------------------
    CBeamPathArray* LookupDate(const std::string& date) const;
    void AddDate(const std::string& date);
    CChemicalStatistics* LookupStatistics(const std::string& date, const std::string& beamPath,
                                          const std::string& chemical) const;
    // Creates what is missing level by level; an existing chemical entry is emptied.
    void InsertStatistics(const std::string& date, const std::string& beamPath, const std::string& chemical);
    int GetFirstDatePosition() const { return m_dates.GetFirstPosition(); }
    void GetNextDate(int& position, std::string& date, CBeamPathArray*& beamPaths) const;
    // Finishes each interval's weather (once) and every chemical entry; true when at least one
    // chemical entry was finished.
    bool FinishStatistics();
    // Empties the table and the boundaries.
    void ResetStatistics();

    // --- the run -----------------------------------------------------------------------------
    // Reads every frame of every selected file into the table (analysis_run.cpp). False when
    // the callback reported a stop. Each file's progress and trouble goes into the report as a
    // logged status line, as it happens: the caller shows it at once.
    bool ProcessFiles(CCallback* callback, CUserReport& report);
    // Writes the finished table as the report (summary_report.cpp). False when it was not
    // written; what the user is told goes into told. diskSpace answers the check for room
    // (none: the file system).
    bool WriteReport(CUserReport& told, const DiskSpaceQuery& diskSpace = {});

private:
    class CDateTable : public COrderedTable<CBeamPathArray> {
    public:
        using COrderedTable<CBeamPathArray>::Store;
    };

    CDateTable m_dates;
    std::vector<CZonedTime> m_boundaries;
    // The key of each boundary, formatted once.
    std::vector<std::string> m_keys;
    CTimeZone m_zone;
    CZonedTime m_periodStart;
    CZonedTime m_periodEnd;
};
