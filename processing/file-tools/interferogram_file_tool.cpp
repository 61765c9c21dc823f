/*
 * Turns one interferogram file into up to seven files of equal or lower resolution, and checks
 * such a request beforehand. CheckInterferogramRequest and RunCreateInterferogramFiles walk the
 * resolutions in the same order and build names with the same call, so the names checked are the
 * names written. The run hands each chosen index to CreateOneFile, which opens the input afresh,
 * copies the leading samples of the wanted frames and commits the output at the end. One
 * SFileProgress goes through these calls, so progress counts frames over the whole run.
 */
#include "processing/file-tools/interferogram_file_tool.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/callback.h"
#include "core/util/file.h"
#include "core/util/file_creation.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "core/util/string_printf.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "processing/file-tools/output_names.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Must equal the size of SInterferogramFileRequest::resolutions, which the loops below index up to
// this count.
constexpr int kResolutionCount = 7;

// Adds the messages of `from` to `to` and gives the result back, for a call tested where it is made.
bool PassedOn(bool result, const CUserReport& from, CUserReport& to)
{
    to.Append(from);
    return result;
}

// On success the file stays open for the caller, who reads frames from it or aborts it. On false,
// what the reader had to say is in the report.
bool OpenInput(CInterferogram& interferogram, const std::string& path, CUserReport& report)
{
    if (!interferogram.GetFile()->Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        report.Box("Error occurred opening file \n\n" + path);
        return false;
    }
    return PassedOn(interferogram.ReadHeaderFromFile(), interferogram.GetReport(), report);
}

int ChosenCount(const SInterferogramFileRequest& request)
{
    return static_cast<int>(std::count(request.resolutions.begin(), request.resolutions.end(), true));
}

// Rewrites the frame count of an output's header (the header sits at the start of the file).
bool WriteFrameCount(CInterferogram& output, int frames, CUserReport& report)
{
    output.GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(frames));
    try {
        output.GetFile()->SeekToBegin();
        return PassedOn(output.WriteHeaderToFile(), output.GetReport(), report);
    } catch (const CFileException&) {
        return false;
    }
}

// Frames written over all outputs of a run against the expected total: 10 frames at 3 resolutions
// give a total of 30, and the second file starts from 10.
struct SFileProgress {
    int framesWritten = 0;
    int total = 0;
};

// Writes the file of resolution index i. Returns Completed, Stopped (Stop seen after a frame)
// or Failed; `held` receives the frames the file holds.
EToolOutcome CreateOneFile(const SInterferogramFileRequest& request, int index, const std::string& outputName,
                           CCallback& callback, CUserReport& report, SFileProgress& progress, int& held)
{
    // Zeroed before any return, so a file that fails before its first frame reports none held.
    held = 0;
    report.StatusLine("Creating " + outputName, true);
    auto input = std::make_unique<CInterferogram>();
    if (!OpenInput(*input, request.inputPath, report)) return EToolOutcome::Failed;
    const CProcessingSourceParameters& in = input->GetSourceParameters();

    const CFtirResolution inputResolution(in.Axis().GetResolution());
    // A higher class is a coarser resolution: an input of class 2 (2 cm-1) can give index 2 to 6,
    // while index 1 (1 cm-1) is refused.
    if (inputResolution.GetResolutionClass() > index) {
        report.Box("Cannot create an interferogram file with a resolution higher than the input file.");
        return EToolOutcome::Failed;
    }
    // Written as a negated test so that a NaN is refused along with zero and negative values.
    if (!(inputResolution.GetExactResolution() > 0.0)) return EToolOutcome::Failed;
    CFtirResolution outputResolution;
    outputResolution.SetFromLaserWaveNumber(index, inputResolution.GetLaserWaveNumber());

    // Points the input has beyond the nominal count of its resolution are kept as a surplus in the
    // output. For example 1100 points against a nominal 1000, with a nominal 500 for the output,
    // give 1100 - 1000 + 500 = 600.
    const int points = in.Axis().GetPointCount() - CWavenumberAxis::PointsFromResolution(in.Axis().GetResolution())
                       + CWavenumberAxis::PointsFromResolution(outputResolution.GetExactResolution());
    // The copy and fill below write this many values into the collection buffer, so a count
    // outside 1 to kBufferSize must stop here.
    if (points < 1 || points > CInterferogram::kBufferSize) return EToolOutcome::Failed;

    auto output = std::make_unique<CInterferogram>();
    CProcessingSourceParameters& out = output->GetSourceParameters();
    // The whole parameter set is copied first and then corrected; in the other order the copy
    // would overwrite the new axis and frame count.
    out = in;
    out.Axis().SetFrequencyAxis(outputResolution.GetExactResolution(), points, in.Axis().GetFirstWavenumber(), in.Acquisition().GetDataKind());
    out.Axis().SetLastWavenumber(in.Axis().GetLastWavenumber());
    out.Axis().SetMaximumWavenumber(in.Axis().GetLastWavenumber());
    const int wanted = request.last - request.first + 1;
    // Announces the full range; when the loop ends early, WriteFrameCount replaces it with the
    // frames held.
    out.Acquisition().SetStopScan(static_cast<int16_t>(wanted));

    CKavFile& file = *output->GetFile();
    // Made beside the output and put in its place at the end, with what it holds then.
    if (!OpenForCreation(file, outputName, CFile::modeReadWrite | CFile::shareDenyWrite)) return EToolOutcome::Failed;
    if (!PassedOn(output->WriteHeaderToFile(), output->GetReport(), report)) {
        AbandonCreation(file);
        return EToolOutcome::Failed;
    }

    EToolOutcome outcome = EToolOutcome::Completed;
    for (int k = request.first; k <= request.last; ++k) {
        // Stop is tested before each read, so the frames already written stay whole and the file
        // is still committed below.
        if (callback.IsCancelled()) {
            outcome = EToolOutcome::Stopped;
            break;
        }
        if (!PassedOn(input->ReadFrameFromFile(k), input->GetReport(), report) || !input->GetSampleArray()) {
            outcome = EToolOutcome::Failed;
            break;
        }
        const CFloatArray& samples = *input->GetSampleArray();
        CFloatArray& buffer = output->GetCollectionBuffer();
        // A frame may hold fewer samples than the output wants: 400 samples for 600 points copy
        // 400 and leave 200 to be zeroed.
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(points), samples.GetCount());
        std::copy(samples.GetData(), samples.GetData() + n, buffer.GetData());
        // The buffer is reused for each frame, so without this a short frame would carry the tail
        // of the one before.
        std::fill(buffer.GetData() + n, buffer.GetData() + points, 0.0f);
        output->GetScanHeader() = input->GetScanHeader();
        bool written = false;
        try {
            written = PassedOn(output->WriteFrame(file, outputName), output->GetReport(), report);
        } catch (const CFileException&) {
            // written stays false and the failure is reported just below.
        }
        if (!written) {
            outcome = EToolOutcome::Failed;
            break;
        }
        ++held;
        ++progress.framesWritten;
        // A false return means Stop. The frame just written already counts, so a Stop at the last
        // frame leaves a full file with the outcome Stopped.
        if (!callback.Progress(static_cast<uint32_t>(progress.framesWritten), static_cast<uint32_t>(progress.total))) {
            outcome = EToolOutcome::Stopped;
            break;
        }
    }

    // A file cut short says how many frames it holds.
    if (held != wanted && !WriteFrameCount(*output, held, report)) outcome = EToolOutcome::Failed;
    // Files cut short by Stop or by a failed frame come through here too, so the frames they hold
    // are kept under outputName.
    CFileException error;
    if (!CommitCreation(file, &error)) {
        report.FileError("Error occurred closing file", outputName, error.m_cause);
        return EToolOutcome::Failed;
    }
    try {
        file.Close();
    } catch (const CFileException& e) {
        report.FileError("Error occurred closing file", outputName, e.m_cause);
        outcome = EToolOutcome::Failed;
    }
    input->GetFile()->Abort();
    return outcome;
}

} // namespace

SInterferogramInputInfo ReadInterferogramInputInfo(const std::string& path, CUserReport& report)
{
    SInterferogramInputInfo info;
    auto interferogram = std::make_unique<CInterferogram>();
    if (!OpenInput(*interferogram, path, report)) return info;
    interferogram->GetFile()->Abort();
    const CProcessingSourceParameters& p = interferogram->GetSourceParameters();
    info.ok = true;
    info.resolutionClass = CFtirResolution(p.Axis().GetResolution()).GetResolutionClass();
    info.frameCount = p.Acquisition().GetStopScan();
    return info;
}

SToolCheck CheckInterferogramRequest(const SInterferogramFileRequest& request, CUserReport& report,
                                      IUserQuestions& questions)
{
    if (request.inputPath.empty()) {
        report.Box("An input interferogram file must be specified.");
        return SToolCheck::Fail(EToolFocus::InputButton);
    }
    if (request.outputPath.empty()) {
        report.Box("An output interferogram file must be specified.");
        return SToolCheck::Fail(EToolFocus::OutputButton);
    }
    const SInterferogramInputInfo info = ReadInterferogramInputInfo(request.inputPath, report);
    if (!info.ok) return SToolCheck::Fail(EToolFocus::None);
    // Together with the next test this bounds first as well, since first may not exceed last.
    if (request.last > info.frameCount) {
        report.Box("The last interferogram specified is larger than the number of interferograms in the file.");
        return SToolCheck::Fail(EToolFocus::LastBox);
    }
    if (request.first > request.last) {
        report.Box("The first interferogram specified is larger than the last interferogram specified. The first "
                    "interferogram specified must be less than or equal to the last interferogram specified. ");
        return SToolCheck::Fail(EToolFocus::LastBox);
    }
    const int chosen = ChosenCount(request);
    if (chosen == 0) {
        report.Box("One or more output resolutions must be specified.");
        return SToolCheck::Fail(EToolFocus::None);
    }
    for (int i = 0; i < kResolutionCount; ++i) {
        if (!request.resolutions[static_cast<size_t>(i)]) continue;
        // The same naming rule as in the run, so the suffix is part of the length, existence and
        // same-file tests.
        const std::string name = InterferogramOutputName(request.outputPath, i, chosen > 1);
        if (name.size() > kMaxOutputPath) {
            report.Box("The output file name " + name + "\n has too many characters.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
        if (FileExists(name)
            && questions.Ask(name + "\nThis file already exists.\n\nReplace existing file?", MessageButtons::YesNo,
                             MessageIcon::Question)
                   != MessageAnswer::Yes)
            return SToolCheck::Fail(EToolFocus::None);
        if (IsSameFile(name, request.inputPath)) {
            report.Box("The input and output file paths are the same. The output file path must be different than "
                        "the input file path.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
    }
    return SToolCheck::Pass();
}

SInterferogramRunResult RunCreateInterferogramFiles(const SInterferogramFileRequest& request, CCallback& callback,
                                                    CUserReport& report)
{
    SInterferogramRunResult result;
    const int chosen = ChosenCount(request);
    const int wanted = request.last - request.first + 1;
    SFileProgress progress;
    progress.total = wanted * chosen;
    for (int i = 0; i < kResolutionCount; ++i) {
        if (!request.resolutions[static_cast<size_t>(i)]) continue;
        const std::string name = InterferogramOutputName(request.outputPath, i, chosen > 1);
        int held = 0;
        const EToolOutcome outcome = callback.IsCancelled() ? EToolOutcome::Stopped : CreateOneFile(request, i, name, callback, report, progress, held);
        result.framesWritten = progress.framesWritten;
        // After a Stop with no frame held the name is left out, because a file of that name may
        // have been there before the run.
        if (FileExists(name) && !(outcome == EToolOutcome::Stopped && held == 0)) result.files.push_back({name, held, wanted});
        // The first file that is not completed ends the run; later resolutions are not tried.
        if (outcome != EToolOutcome::Completed) {
            result.outcome = outcome;
            report.StatusLine("Error while creating interferogram file.", true);
            // 7 of 10 frames gets the extra line; a file with all its frames or none does not.
            if (held > 0 && held < wanted) {
                const std::string text = StringPrintf(" was cut short: it holds %d of %d frames.", held, wanted);
                report.StatusLine(name + text, true);
            }
            return result;
        }
    }
    report.StatusLine("Interferogram file(s) created", true);
    return result;
}
