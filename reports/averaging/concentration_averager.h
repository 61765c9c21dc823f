#pragma once
// The averaging engine of a data document: feeds each processed frame's arbitrated
// concentrations (ppm*m, as stored) into two averaging windows and, when a window's period
// ends, computes each chemical's mean, mean 3 sigma, maximum and time of the maximum, keeps
// them for the averages view and appends a line to the window's averaging file (.avg).
//
// A continuous window averages back-to-back periods of a fixed length aligned to local
// midnight; an interval window averages within up to three daily active ranges. Times are
// those of the display zone of the data.

#include "reports/averaging/avg_setup.h"
#include "reports/averaging/mol_sums.h"
#include "core/util/output_path_check.h"
#include "core/util/system_utils.h"
#include "platform/user_report.h"

#include <array>
#include <string>
#include <vector>

class CArbitratedResult;
class CAutomaticFileNameScheduler;
class CProcessingSourceParameters;
class CResults;
class CSelectedTimeZone;

// A window's setup as the setup sheet keeps it (in the window's section of the per-user profile,
// which the sheet reads and writes: views/averaging/averaging_profile.h); all zero when none was
// kept. The file name and the write flag are not kept.
struct CStoredAveragingWindow {
    int enabled = 0;
    CAvgSetup setup;
};

class CConcentrationAverager {
public:
    static constexpr int kWindows = 2;

    // diskSpace answers the checks for room before a file is made or written (none: the
    // file system).
    explicit CConcentrationAverager(DiskSpaceQuery diskSpace = {});

    // Appends n chemicals to the sums and the averages; both windows are not started.
    void CreateAveragingWindows(int chemicals);
    void SetCollectionInterval(int seconds) { m_collectionInterval = seconds; }
    int GetCollectionInterval() const { return m_collectionInterval; }

    // A setup from the macro language: checked (the first failing check leaves its box in the
    // report and gives false, nothing changed), then installed in the first window that is off (nothing
    // when both are on). The profile is not written.
    bool AddAveragingWindow(int numberOfIntervals, int type, int writeToFile, const std::string& path,
                            const std::vector<CAvgTimeSetup>& intervals);

    // What the setup sheet does with a window's page after OK: the setup becomes the window's,
    // the window is on when it has intervals, a setup that differs from the one kept (stored)
    // restarts it at the next frame, and a new file name makes a writing window create its file
    // anew. Returns the on flag; the sheet then keeps the on flag and the setup.
    bool StoreWindowSetup(int window, const CAvgSetup& setup, const CStoredAveragingWindow& stored);
    // The setup the sheet shows for a window: the kept setup with the engine's file name and
    // write flag.
    CAvgSetup LoadWindowSetup(int window, const CStoredAveragingWindow& stored) const;
    // The file-name checks of the sheet without automatic naming: every message that applies
    // goes into the report; false when any did.
    static bool CheckWindowFileNames(const CAvgSetup& window1, const CAvgSetup& window2, CUserReport& report);
    // After the sheet's OK: the both-on flag from the two windows.
    void UpdateBothOn() { m_bothOn = m_on[0] && m_on[1]; }
    // With automatic file naming the sheet makes each window create a new file when it writes.
    void SetReopen(int window, bool reopen) { m_reopen.at(window) = reopen; }

    // One processed frame. The scheduler (may be null) names the files when automatic file
    // naming is on. Its time is read in the zone the selection gives the source's data (none:
    // the saved choice). What the files' writing has to say goes into the report.
    void AddConcentrationResults(const CResults& results, const CProcessingSourceParameters& source,
                                 const CAutomaticFileNameScheduler* scheduler, const CSelectedTimeZone* timeZone);
    // The files of the run (what it reads and the other files it writes): an averaging file that
    // names one of them is refused, said once, and its window averages on without a file. And
    // who is asked before an averaging file replaces a file that holds data of another kind (a
    // results or data file ...; not owned); null: nobody is there, such a file is kept.
    void SetRunFiles(std::vector<SNamedFile> files, IUserQuestions* questions = nullptr)
    {
        m_outputs.runFiles = std::move(files);
        m_outputs.questions = questions;
    }
    // Each window that is on creates its file anew at the next frame. Returns true.
    bool MarkFilesForReopen();
    // What the last calls had to tell the user, for the caller to show.
    CUserReport& GetReport() { return m_report; }

    // --- reading ------------------------------------------------------------------------------
    int GetChemicalCount() const { return static_cast<int>(m_sums.size()); }
    const CMolSumData& GetSums(int chemical) const { return m_sums.at(chemical); }
    const CMolAvg& GetAverages(int chemical) const { return m_averages.at(chemical); }
    const CAvgSetup& GetSetup(int window) const { return m_setups.at(window); }
    const std::string& GetFileName(int window) const { return m_fileNames.at(window); }
    bool IsOn(int window) const { return m_on.at(window) != 0; }
    bool IsStarted(int window) const { return m_started.at(window) != 0; }
    bool IsFileGood(int window) const { return m_fileGood.at(window) != 0; }
    bool IsBothOn() const { return m_bothOn != 0; }
    int GetType(int window) const { return m_type.at(window); }
    const CAveragingTimes& GetWindowTimes(int window) const { return m_times.at(window); }

private:
    // What the windows read of a frame.
    struct Frame {
        CZonedTime now;
        const std::vector<CArbitratedResult>* results = nullptr;
        int n = 0;
        std::string sourceFileName;
    };

    bool StartWindow(int w, const Frame& frame);
    void ResetWindow(int w, bool keepWrite);
    void ScheduleActiveRange(int w, const CZonedTime& now);
    bool IsInPeriod(int w, const CZonedTime& now) const;
    void MoveToPeriodHolding(int w, const CZonedTime& now);
    void AddFrameToSums(int w, const Frame& frame);
    void ClosePeriod(int w, const Frame& frame);
    void ClearSums(int w);
    bool CreateAveragingFile(int w, const Frame& frame, const CProcessingSourceParameters& source,
                             const CAutomaticFileNameScheduler* scheduler);
    bool WriteWindowHeader(int w, const Frame& frame);
    bool WriteAveragesLine(int w, const Frame& frame);
    bool AppendToFile(int w, const std::string& text, const char* what);
    int64_t PeriodLength(int w) const;

    CUserReport m_report;
    std::vector<CMolSumData> m_sums;
    std::vector<CMolAvg> m_averages;
    std::array<CAveragingTimes, kWindows> m_times;
    std::array<int, kWindows> m_averagingTime{};
    std::array<int, kWindows> m_numberOfIntervals{};
    int m_bothOn = 0;
    std::array<int, kWindows> m_on{};
    std::array<int, kWindows> m_restart{};
    std::array<int, kWindows> m_started{};
    std::array<int, kWindows> m_write{};
    std::array<int, kWindows> m_reopen{};
    std::array<int, kWindows> m_fileGood{};
    std::array<int, kWindows> m_units{};
    std::array<int, kWindows> m_type{};
    std::array<std::string, kWindows> m_fileNames;
    std::array<CAvgSetup, kWindows> m_setups;
    int m_collectionInterval = 0;
    // Frames added to the current period of each window.
    std::array<int, kWindows> m_periodFrames{};
    // A default file name already taken for the pending creation (kept while it is retried).
    std::array<bool, kWindows> m_defaultNameTaken{};
    // What an averaging file must not name, who is asked before it replaces data of another
    // kind, and the files the user agreed to replace (asked once each).
    struct SOutputs {
        std::vector<SNamedFile> runFiles;
        IUserQuestions* questions = nullptr;
        std::vector<std::string> agreed;
    } m_outputs;
    DiskSpaceQuery m_diskSpace;
};
