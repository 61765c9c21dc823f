/*
 * Turns averaging setups and closed periods into the lines of an averaging file and puts them on
 * disk for CConcentrationAverager. CreateAveragingFile writes the file header and the first window
 * header as one text; later window headers and data lines go through AppendToFile, which opens the
 * file, writes at its end and closes it, so no handle is kept between frames. The calls share the
 * window's path in m_fileNames and its m_write switch. ClosePeriod must have filled m_averages
 * before WriteAveragesLine runs, while m_times still holds the closed period.
 */
#include "reports/averaging/averaging_file.h"

#include "core/results/arbitrated_result.h"
#include "core/results/automatic_file_names.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/file.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "core/util/system_utils.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"
#include "reports/averaging/concentration_averager.h"

#include <cstdio>

namespace {

const CStringTableRegistration kTexts{{59152, "Error occurred writing file header."}};

// Asked for before a file is created and again before every append. A creation that falls short
// returns false and can be retried, whereas an append that falls short drops its text.
constexpr uint64_t kMinimumFreeBytes = 500000;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Index 17 gives 17 / 2 = 8 and (17 % 2) * 30 = 30, so "08:30"; the last index, 47, gives "23:30".
std::string HalfHourText(int index)
{
    return StringPrintf("%02d:%02d", index / 2, (index % 2) * 30);
}

// Writes the text at the end of an open file; on a failure the file is cut back to where it
// was, so no part of a line stays behind.
bool AppendText(CFile& file, const std::string& text, const std::string& path, CUserReport& report)
{
    // The length before the write is the point the file is cut back to if the write fails.
    const uint64_t before = file.SeekToEnd();
    try {
        file.Write(text.data(), static_cast<unsigned>(text.size()));
        // Closing inside the try makes an error that shows up only at the close count as a failed
        // write, with the same cut back and message.
        file.Close();
        return true;
    } catch (const CFileException& error) {
        try {
            file.SetLength(before);
        } catch (const CFileException&) {
            // The write error is reported below; cutting back the partial text is only a best effort.
        }
        file.Abort();
        report.FileError(LoadStringResource(59152), path, error.m_cause);
        return false;
    }
}

} // namespace

std::string FormatAveragingFileHeader(const CProcessingSourceParameters& source)
{
    std::string text = Quoted("Concentration Averaging Data File") + "\n";
    text += Quoted("Units: PPM*M") + "\n";
    text += Quoted("Site: " + source.Acquisition().Site().GetLocation()) + "\n";
    // Either branch adds two sensor lines, so the header keeps its five lines. Without a
    // positioner the azimuth comes from the weather's sensor direction and the elevation has no
    // value.
    if (source.Acquisition().Instrument().GetUsePositioner()) {
        text += Quoted("Sensor azimuth: " + StringPrintf("%.3f", source.Acquisition().Instrument().GetDestinationAzimuth())) + "\n";
        text += Quoted("Sensor elevation: " + StringPrintf("%.3f", source.Acquisition().Instrument().GetDestinationElevation())) + "\n";
    } else {
        text += Quoted("Sensor azimuth: " + std::to_string(source.Acquisition().Weather().GetSensorDirection())) + "\n";
        text += Quoted("Sensor elevation: Not available") + "\n";
    }
    return text;
}

std::string FormatAveragingWindowHeader(const CAvgSetup& setup, const std::string& sourceFileName,
                                        const std::vector<std::string>& chemicalNames)
{
    std::string text = Quoted("Source Data file: " + sourceFileName) + "\n";
    if (setup.type == CAvgSetup::kContinuous) {
        const CAvgTimeSetup& interval = setup.intervals[0];
        text += Quoted(std::to_string(interval.averagingTime) +
                       (interval.units == 1 ? " Hour Continuous Averaging" : " Minute Continuous Averaging")) +
                "\n";
    } else {
        text += Quoted("Interval Averaging") + "\n";
        for (int i = 0; i < setup.numberOfIntervals && i < CAvgSetup::kMaxIntervals; ++i) {
            const CAvgTimeSetup& interval = setup.intervals[i];
            // An interval with units 1, averaging time 2, start 16 and end 34 reads "Interval 1:
            // 2 Hour Averaging from 08:00 to 17:00". The second line feed leaves a blank line
            // after it.
            text += Quoted("Interval " + std::to_string(i + 1) + ":  " + std::to_string(interval.averagingTime) +
                           (interval.units == 1 ? " Hour Averaging from " : " Minute Averaging from ") +
                           HalfHourText(interval.start) + " to " + HalfHourText(interval.end)) +
                    "\n\n";
        }
    }
    // Two commas on either side of a name make up the four columns of one chemical. With two
    // chemicals the names fall in columns 3 and 7, above their "Mean" titles, because Date and
    // Time take columns 1 and 2. The title loop and FormatAveragesLine must keep the same four
    // columns.
    for (const std::string& name : chemicalNames) text += ",," + Quoted(name) + ",,";
    text += "\n";
    text += Quoted("Date") + "," + Quoted("Time") + ",";
    for (size_t i = 0; i < chemicalNames.size(); ++i)
        text += Quoted("Mean") + "," + Quoted("Mean 3 Sigma") + "," + Quoted("Maximum ") + "," +
                Quoted("Time of Maximum") + ",";
    text += "\n\n";
    return text;
}

std::string FormatAveragesLine(const std::vector<CMolAvg>& averages, int chemicals, int window)
{
    if (chemicals <= 0 || averages.empty()) return "\n";
    // The first chemical can stand for the whole line, since ClearSums and StartWindow give a
    // window's chemicals the same period times.
    const CZonedTime& end = averages[0].windows[window].times.periodEnd;
    std::string text = Quoted(end.Format("%m/%d/%y")) + "," + Quoted(end.Format("%H:%M:%S")) + ",";
    for (int i = 0; i < chemicals && i < static_cast<int>(averages.size()); ++i) {
        const CMolAvg::Window& a = averages[i].windows[window];
        if (a.count == 0) {
            // Four entries, one per column, keep the chemicals that follow under their own titles.
            text += "No data,No data,No data,No data,";
            continue;
        }
        // The mark goes in front of the mean without a comma, so it shares the mean's column.
        if (a.belowDetection) text += "<";
        text += FormatEngineeringNotation(a.mean, 4) + ",";
        text += FormatEngineeringNotation(a.mean3Sigma, 4) + ",";
        text += FormatEngineeringNotation(a.maximum, 4) + ",";
        text += Quoted(a.maximumTime.Format("%H:%M:%S")) + ",";
    }
    text += "\n";
    return text;
}

// Serves two cases: an append that failed in WriteAveragesLine, and a period closed while the
// window has no good file. The period end tells the reader which line is missing from the file.
void ReportLineNotWritten(const std::string& path, const CZonedTime& periodEnd, CUserReport& report)
{
    report.StatusLine("Concentration averages of " + periodEnd.Format("%m/%d/%y %H:%M:%S") +
                          " not written: the averaging file " + path + " is not available.",
                      true);
}

// On false, AddConcentrationResults leaves m_reopen set and calls again at the next frame it
// accepts. A path refused by CheckOutputPath is the exception, because m_write is cleared there.
bool CConcentrationAverager::CreateAveragingFile(int w, const Frame& frame, const CProcessingSourceParameters& source,
                                          const CAutomaticFileNameScheduler* scheduler)
{
    if (scheduler && scheduler->IsEnabled()) {
        // One default name per new file, kept while its creation is retried.
        if (!m_defaultNameTaken[w]) {
            // The second window moves the default file number on before taking its name; the first
            // takes the number as it stands. Doing this under m_defaultNameTaken keeps retries
            // from using up a number at each frame.
            if (w == 1) IncrementDefaultFileNumber();
            m_fileNames[w] = MakeDefaultAveragesFilePath(scheduler->GetFileLetter(), scheduler->GetDirectory());
            m_defaultNameTaken[w] = true;
        }
    }
    const std::string& path = m_fileNames[w];
    if (path.empty()) {
        m_report.StatusLine("Concentration averaging window " + std::to_string(w + 1) + " has no file name.", true);
        return false;
    }
    if (CUserReport refusal; !CheckOutputPath({"averaging file", path}, m_outputs.runFiles, {}, "Concentration averaging",
                                              refusal, {.questions = m_outputs.questions, .agreed = &m_outputs.agreed})) {
        m_report.Append(refusal);
        // Ends the retries: with m_write at 0 the next frame drops the reopen request, and the
        // window goes on averaging without a file.
        m_write[w] = 0;
        return false;
    }
    if (GetDiskFreeBytes(path, m_diskSpace) < kMinimumFreeBytes) {
        m_report.StatusLine("Insufficient disk space to create concentration averaging file.", true);
        return false;
    }
    // The file appears with its whole header or not at all: an earlier file of the name stays
    // until then, and a header cut short (a full disk) never takes its place.
    constexpr unsigned kFlags = CFile::modeWrite | CFile::shareDenyWrite;
    CKavFile file;
    CFileException error;
    if (!OpenForCreation(file, path, kFlags, &error)) {
        m_report.StatusLine("Could not create the concentration averaging file " + path + ", " +
                              GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
    std::vector<std::string> names;
    // The names in m_sums are filled by StartWindow and may still be empty if the window could not
    // start; the frame's own names then stand in.
    for (int i = 0; i < frame.n; ++i) names.push_back(m_sums[i].name.empty() ? (*frame.results)[i].GetName() : m_sums[i].name);
    const std::string text =
        FormatAveragingFileHeader(source) + FormatAveragingWindowHeader(m_setups[w], frame.sourceFileName, names);
    try {
        file.Write(text.data(), static_cast<unsigned>(text.size()));
    } catch (const CFileException& failure) {
        AbandonCreation(file);
        m_report.FileError(LoadStringResource(59152), path, failure.m_cause);
        return false;
    }
    if (!CommitCreation(file, kFlags, &error)) {
        m_report.FileError(LoadStringResource(59152), path, error.m_cause);
        return false;
    }
    file.Abort();
    // The name now belongs to a finished file, so with the scheduler enabled the next creation for
    // this window takes a new one.
    m_defaultNameTaken[w] = false;
    return true;
}

// Used when a restarted window goes on in the file it already has, so the lines that follow stand
// under the settings they were averaged with.
bool CConcentrationAverager::WriteWindowHeader(int w, const Frame& frame)
{
    std::vector<std::string> names;
    for (int i = 0; i < frame.n; ++i) names.push_back(m_sums[i].name);
    return AppendToFile(w, FormatAveragingWindowHeader(m_setups[w], frame.sourceFileName, names), "window header");
}

bool CConcentrationAverager::WriteAveragesLine(int w, const Frame& frame)
{
    const std::string line = FormatAveragesLine(m_averages, frame.n, w);
    if (!AppendToFile(w, line, "averages")) {
        // m_times still holds the closed period here, because MoveToPeriodHolding runs after the
        // line is written.
        ReportLineNotWritten(m_fileNames[w], m_times[w].periodEnd, m_report);
        return false;
    }
    return true;
}

bool CConcentrationAverager::AppendToFile(int w, const std::string& text, const char* what)
{
    const std::string& path = m_fileNames[w];
    if (GetDiskFreeBytes(path, m_diskSpace) < kMinimumFreeBytes) {
        m_report.StatusLine("Insufficient disk space to write concentration averaging data.", true);
        // True although nothing was written: the shortage has been reported, and false would make
        // WriteAveragesLine add a second message for the same line.
        return true;
    }
    CFile file;
    CFileException error;
    // The file this run made, and only it: a link or another file put at its name since (a hard
    // link renamed over it) is not written into.
    if (!file.OpenMade(path, CFile::modeWrite | CFile::shareDenyWrite, &error)) {
        m_report.StatusLine(std::string("Could not open the concentration averaging file ") + path + " for its " + what +
                              ", " + GetFileExceptionText(error.m_cause),
                          true);
        return false;
    }
    return AppendText(file, text, path, m_report);
}
