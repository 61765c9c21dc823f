#pragma once
// Default names of data files (month, day, a letter and a two-digit number, plus a suffix per
// kind) and the schedule on which a running document changes to a new set of files, by
// elapsed time (optionally aligned to a start time) or by frame count.

#include <cstdint>
#include <functional>
#include <string>

// Frame numbers in data files are 16-bit signed: frame counts wrap at this value.
constexpr int kFrameCountWrap = 32767;

class CAutomaticFileNameScheduler {
public:
    static constexpr int kModeTime = 1; // any other mode counts frames
    // The letter of the default names.
    static constexpr const char* kDefaultFileLetter = "Z";
    // A live run that reaches the frame-count wrap with no schedule gets one: a change every
    // wrap, counted in frames, under the default letter.
    static constexpr int kWrapInterval = kFrameCountWrap;

    // Disabled, interval 0, mode 0, letter "Z", empty folder, not aligned, not started; the
    // times of the last change and of the alignment start are now.
    CAutomaticFileNameScheduler();

    // Where the schedule takes "now" from (seconds since 1970, UTC); the system clock by
    // default.
    void SetClock(std::function<int64_t()> clock);
    int64_t Now() const;

    // The frame count of the last change becomes 0; the time of the last change becomes now or,
    // aligned in time mode, the latest boundary start + k x interval not after now. Started.
    void Restart();
    // Aligns the schedule to the time and restarts it.
    void SetStartTime(int64_t start);
    // Records a change at the frame count: in time mode the time of the last change advances by
    // whole intervals so that it stays on the grid, otherwise it becomes now.
    void MarkRollover(int frameCount);
    // Whether the files are due to change at the frame count. A schedule whose interval is not
    // positive is never due.
    bool IsDue(int frameCount) const;
    // The mode, the next change time (time mode) and the next change frame (frame mode).
    int GetNextRollover(int64_t& nextTime, int& nextFrame) const;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    int GetInterval() const { return m_interval; }
    void SetInterval(int interval) { m_interval = interval; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool IsTimeMode() const { return m_mode == kModeTime; }
    int64_t GetLastChangeTime() const { return m_lastChangeTime; }
    void SetLastChangeTime(int64_t t) { m_lastChangeTime = t; }
    int GetLastChangeFrame() const { return m_lastChangeFrame; }
    void SetLastChangeFrame(int frame) { m_lastChangeFrame = frame; }
    std::string GetFileLetter() const { return m_letter; }
    void SetFileLetter(const std::string& letter) { m_letter = letter; }
    // Ends with '/'.
    std::string GetDirectory() const { return m_folder; }
    void SetDirectory(const std::string& folder) { m_folder = folder; }
    bool IsAligned() const { return m_aligned; }
    void SetAligned(bool on) { m_aligned = on; }
    int64_t GetAlignmentStartTime() const { return m_alignmentStart; }
    void SetAlignmentStartTime(int64_t t) { m_alignmentStart = t; }
    bool IsStarted() const { return m_started; }
    void SetStarted(bool on) { m_started = on; }

private:
    bool m_enabled = false;
    int m_interval = 0;
    int m_mode = 0;
    int64_t m_lastChangeTime = 0;
    int m_lastChangeFrame = 0;
    std::string m_letter = kDefaultFileLetter;
    std::string m_folder;
    bool m_aligned = false;
    int64_t m_alignmentStart = 0;
    bool m_started = false;
    std::function<int64_t()> m_clock;
};

// --- default file names ------------------------------------------------------------------------

// The stored default file number 0 to 99 ("DefaultFileNumber" in "DefaultFilePathComponents"
// of the machine-wide store, with the per-user fallback; 0 when absent).
int GetDefaultFileNumber();
// Stores (number + 1) modulo 100.
void IncrementDefaultFileNumber();
// Takes back the number a start took whose files all went again (its run saved nothing): the
// stored number goes back by one, so that the next start takes the same name.
void TakeBackDefaultFileNumber();

// folder + "%02d%02d%c%02d": local month and day of the time (now when not given), the first
// character of the letter, the default file number. A folder without a trailing '/' gets one.
std::string MakeDefaultBaseName(const std::string& letter, const std::string& folder);
std::string MakeDefaultBaseNameAt(const std::string& letter, const std::string& folder, int64_t time);
// base + the kind's suffix ("i.dat", "b.dat", "s.dat", "a.dat", "t.dat", ".rlt"); empty for any
// other kind.
std::string MakeDefaultFileNameForKind(int kind, const std::string& basePath);
std::string MakeDefaultFilePathForKind(int kind, const std::string& letter, const std::string& folder);
// base + ".rlt", "i.dat", "j.bgd"; without a folder, in the start directory.
std::string MakeDefaultResultsFilePath(const std::string& letter, const std::string& folder);
std::string MakeDefaultResultsFilePath(const std::string& letter);
std::string MakeDefaultInterferogramFilePath(const std::string& letter, const std::string& folder);
std::string MakeDefaultInterferogramFilePath(const std::string& letter);
std::string MakeDefaultBackgroundFilePath(const std::string& letter, const std::string& folder);
std::string MakeDefaultBackgroundFilePath(const std::string& letter);
// base + ".avg".
std::string MakeDefaultAveragesFilePath(const std::string& letter, const std::string& folder);
// folder + "results" + letter + ".txt", with exactly one separator after the folder.
std::string MakeDefaultTextResultsFilePath(const std::string& letter, const std::string& folder);
// The file's folder, '/', and its name without the extension and without one trailing kind
// letter i, s or a (either case); '\' is accepted as a separator too.
std::string GetBaseNameOfDataFile(const std::string& path);
