// The default file number keeps its own settings section (machine-wide, with the per-user
// fallback): a counter read and advanced where a default name is made.
#include "core/results/automatic_file_names.h"

#include "core/results/data_to_save.h"
#include "core/time/zoned_time.h"
#include "core/util/app_paths.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"

#include <ctime>

namespace {
const char kSection[] = "DefaultFilePathComponents";
const char kEntry[] = "DefaultFileNumber";

int64_t SystemNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Integer division in C++ rounds towards zero, so a negative inexact quotient needs one less:
    // -300 / 600 gives 0 and is corrected to -1.
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}

// An empty folder stays empty, which keeps the name relative; adding a separator would turn it
// into a path from the root.
std::string WithSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
    return folder + "/";
}

// Indexed by data kind, so the order must follow the kind numbers.
const char* const kSuffixes[kDataKindsToSave] = {"i.dat", "b.dat", "s.dat", "a.dat", "t.dat", ".rlt"};
} // namespace

// --- scheduler -----------------------------------------------------------------------------------

CAutomaticFileNameScheduler::CAutomaticFileNameScheduler()
{
    m_lastChangeTime = Now();
    m_alignmentStart = m_lastChangeTime;
}

// Times already taken from the former clock are kept, the constructor's among them, so call
// Restart or SetStartTime afterwards to measure from the new clock.
void CAutomaticFileNameScheduler::SetClock(std::function<int64_t()> clock)
{
    m_clock = std::move(clock);
}

int64_t CAutomaticFileNameScheduler::Now() const
{
    return m_clock ? m_clock() : SystemNow();
}

void CAutomaticFileNameScheduler::Restart()
{
    m_lastChangeFrame = 0;
    const int64_t now = Now();
    // With start 1000 and interval 600, a restart at 2500 gives 1000 + 2 x 600 = 2200, and one at
    // 700 gives 1000 - 600 = 400. The interval test also prevents a division by zero.
    if (IsTimeMode() && m_aligned && m_interval > 0) {
        // The latest boundary start + k x interval that is not after now, on either side of start.
        m_lastChangeTime = m_alignmentStart + FloorDiv(now - m_alignmentStart, m_interval) * m_interval;
    } else {
        m_lastChangeTime = now;
    }
    m_started = true;
}

void CAutomaticFileNameScheduler::SetStartTime(int64_t start)
{
    // Flag and start must be set before Restart, which reads both to find the boundary.
    m_aligned = true;
    m_alignmentStart = start;
    Restart();
}

void CAutomaticFileNameScheduler::MarkRollover(int frameCount)
{
    m_lastChangeFrame = frameCount;
    const int64_t now = Now();
    if (IsTimeMode()) {
        // Moves on by whole intervals instead of to the present time, so a late call does not
        // shift later boundaries: from 2200 with interval 600, a call at 3450 gives 3400.
        if (m_interval > 0 && now - m_lastChangeTime >= m_interval)
            m_lastChangeTime += ((now - m_lastChangeTime) / m_interval) * m_interval;
    } else {
        m_lastChangeTime = now;
    }
}

// Changes nothing itself, so it goes on answering true until MarkRollover or a restart moves the
// last change. An interval of zero or less means never due.
bool CAutomaticFileNameScheduler::IsDue(int frameCount) const
{
    if (m_interval <= 0) return false;
    if (IsTimeMode()) return Now() - m_lastChangeTime >= m_interval;
    int frames = frameCount - m_lastChangeFrame;
    // The frame count starts over after kFrameCountWrap: with the last change 5 frames before the
    // wrap and a count of 3 now, the negative difference becomes 8 frames.
    if (frames < 0) frames += kFrameCountWrap;
    return frames >= m_interval;
}

// Sets only the output that belongs to the current mode and leaves the other untouched; the
// returned mode tells the caller which one to read.
int CAutomaticFileNameScheduler::GetNextRollover(int64_t& nextTime, int& nextFrame) const
{
    if (IsTimeMode()) {
        nextTime = m_lastChangeTime + m_interval;
    } else {
        nextFrame = m_lastChangeFrame + m_interval;
        if (nextFrame > kFrameCountWrap) nextFrame -= kFrameCountWrap;
    }
    return m_mode;
}

// --- default names -------------------------------------------------------------------------------

int GetDefaultFileNumber()
{
    // An entry not yet stored counts as 0. The double remainder also brings negative values into
    // range: 250 becomes 50, and -5 becomes 95.
    const int stored = GetMigratedProfileInt(kSection, kEntry, 0);
    // A stored value outside 0-99 would give a longer name than the form allows.
    return ((stored % 100) + 100) % 100;
}

void IncrementDefaultFileNumber()
{
    // Making a name does not advance the counter, so names repeat within a day until this is
    // called. After 99 comes 0.
    WriteMachineProfileInt(kSection, kEntry, (GetDefaultFileNumber() + 1) % 100);
}

void TakeBackDefaultFileNumber()
{
    // Adding 99 steps back by one without going negative: 0 becomes 99 and 5 becomes 4.
    WriteMachineProfileInt(kSection, kEntry, (GetDefaultFileNumber() + 99) % 100);
}

// Month, day, first character of letter, then the counter: "A" on 7 March with counter 5 gives
// "0307A05". The date is the computer's local one.
std::string MakeDefaultBaseNameAt(const std::string& letter, const std::string& folder, int64_t time)
{
    const CTimeStamp local = ComputerLocalTimeOf(time);
    const char c = letter.empty() ? 'Z' : letter[0];
    return WithSeparator(folder)
           + StringPrintf("%02d%02d%c%02d", local.GetMonth(), local.GetDay(), c, GetDefaultFileNumber());
}

std::string MakeDefaultBaseName(const std::string& letter, const std::string& folder)
{
    return MakeDefaultBaseNameAt(letter, folder, SystemNow());
}

// Takes a finished base, so the files of one data set can share it. The path functions below each
// read clock and counter anew, and their names differ if midnight or an increment falls between
// two calls.
std::string MakeDefaultFileNameForKind(int kind, const std::string& basePath)
{
    if (kind < 0 || kind >= kDataKindsToSave) return {};
    return basePath + kSuffixes[kind];
}

std::string MakeDefaultFilePathForKind(int kind, const std::string& letter, const std::string& folder)
{
    return MakeDefaultFileNameForKind(kind, MakeDefaultBaseName(letter, folder));
}

std::string MakeDefaultResultsFilePath(const std::string& letter, const std::string& folder)
{
    return MakeDefaultBaseName(letter, folder) + ".rlt";
}

std::string MakeDefaultResultsFilePath(const std::string& letter)
{
    return MakeDefaultResultsFilePath(letter, GetStartDirectory());
}

std::string MakeDefaultInterferogramFilePath(const std::string& letter, const std::string& folder)
{
    return MakeDefaultBaseName(letter, folder) + "i.dat";
}

std::string MakeDefaultInterferogramFilePath(const std::string& letter)
{
    return MakeDefaultInterferogramFilePath(letter, GetStartDirectory());
}

std::string MakeDefaultBackgroundFilePath(const std::string& letter, const std::string& folder)
{
    return MakeDefaultBaseName(letter, folder) + "j.bgd";
}

std::string MakeDefaultBackgroundFilePath(const std::string& letter)
{
    return MakeDefaultBackgroundFilePath(letter, GetStartDirectory());
}

std::string MakeDefaultAveragesFilePath(const std::string& letter, const std::string& folder)
{
    return MakeDefaultBaseName(letter, folder) + ".avg";
}

std::string MakeDefaultTextResultsFilePath(const std::string& letter, const std::string& folder)
{
    // Uses the whole letter string and neither date nor counter, so the same letter and folder
    // give the same path every time.
    return WithSeparator(folder) + "results" + letter + ".txt";
}

std::string GetBaseNameOfDataFile(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched in the name alone, so a dot in a folder such as "run.1/" is not taken for an
    // extension. Without a dot the path comes back unchanged, its last letter included.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return folder + name;
    name.erase(dot);
    // A name such as ".dat" is empty by now, and back() must not be called on an empty string.
    // Otherwise one kind letter is dropped: "0307A05i.dat" gives "0307A05".
    if (!name.empty()) {
        const char last = name.back();
        if (last == 'i' || last == 'I' || last == 's' || last == 'S' || last == 'a' || last == 'A') name.pop_back();
    }
    return folder + name;
}
