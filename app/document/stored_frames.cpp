/*
 * Compares the frame count from a data file's header with the whole frames the file's length can
 * hold, and lowers the spectrum's stop scan when the header claims more. The two-argument form
 * runs the same check with a report of its own and shows it.
 */
#include "app/document/stored_frames.h"

#include "app/document/output_file_watch.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/spectrum.h"
#include "core/util/kav_file.h"
#include "core/util/lower_case.h"
#include "core/util/path_utils.h"
#include "platform/user_report.h"

int TakeStoredFrames(CSpectrum& spectrum, const std::string& path)
{
    CUserReport report;
    const int held = TakeStoredFrames(spectrum, path, report);
    ShowUserReport(report);
    return held;
}

int TakeStoredFrames(CSpectrum& spectrum, const std::string& path, CUserReport& report)
{
    CProcessingSourceParameters& parameters = spectrum.GetSourceParameters();
    const int counted = parameters.Acquisition().GetStopScan();
    const std::string extension = LowerCase(GetPathExtension(path));
    CKavFile* file = spectrum.GetFile();
    const uint64_t frameBytes = spectrum.GetIdaFrameSize();
    // A frame size of zero gives no whole-frame count to compare with, so the counted frames
    // stand.
    if ((extension != "dat" && extension != "bgd") || !file || !file->IsOpen() || frameBytes == 0)
        return counted;
    uint64_t length = 0;
    try {
        length = file->GetLength();
    } catch (const CFileException&) {
        return counted;
    }
    const int64_t held = WholeFramesIn(length, CIntFileHdr::kSize, frameBytes);
    if (counted <= held)
        return counted;
    const std::string text = "The data file " + path + " counts " + std::to_string(counted) + " frames but holds " +
                             std::to_string(held) + " whole: only those are read.";
    report.StatusLine(text, true);
    report.Box(text);
    // The count is only ever lowered here: with 500 counted and 320 held, the stop scan becomes
    // 320.
    parameters.Acquisition().SetStopScan(static_cast<int16_t>(held));
    return static_cast<int>(held);
}
