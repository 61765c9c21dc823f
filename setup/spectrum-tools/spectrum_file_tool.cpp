#include "setup/spectrum-tools/spectrum_file_tool.h"

#include "core/fft/fft_errors.h"
#include "core/fft/forman_phase_correction.h"
#include "core/fft/mertz.h"
#include "core/interferogram/co_add.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_writer.h"
#include "core/util/array_file_io.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

namespace {

constexpr uint8_t kSingleBeamYType = 130;
constexpr int kOldSpcFormat = 0;
constexpr size_t kOldSubfileCountOffset = 34;

bool OpenForReading(CKavFile& file, const std::string& path)
{
    CFileException error;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) return true;
    ShowMessage("Error occurred opening file \n\n" + path + "\n\n" + GetFileExceptionText(error.m_cause));
    return false;
}

bool IsFolder(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// The subfile count of an old-format SPC file, rewritten after each subfile so that a file
// whose run ended early counts what it holds.
bool WriteOldSpcSubfileCount(const std::string& path, int count)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite)) return false;
        const uint8_t bytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
        file.Seek(static_cast<int64_t>(kOldSubfileCountOffset), CFile::begin);
        file.Write(bytes, 2);
        file.Close();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

std::string Format(const char* format, int a, int b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

} // namespace

struct CSpectrumFileTool::SRun {
    const SSpectrumFileRequest& request;
    CCallback& callback;
    SSpectrumRunResult result;
    std::unique_ptr<CSingleBeam> background;
    std::unique_ptr<CSingleBeam> signal;
    int first = 1;
    int last = 1;
};

bool SpectrumTypeUsesBackground(int type)
{
    return type == static_cast<int>(ESpectrumToolType::Absorbance)
           || type == static_cast<int>(ESpectrumToolType::Transmittance);
}

int ReadDataFileFrameCount(const std::string& path)
{
    CInterferogram header;
    if (!OpenForReading(*header.GetFile(), path)) return -1;
    const bool ok = header.ReadHeaderFromFile();
    header.GetFile()->Abort();
    return ok ? header.GetSourceParameters().GetStopScan() : -1;
}

int SpectrumProgressEvents(int type, bool coAdd, int F, int B, int K, int O)
{
    const int base = coAdd ? F + 2 * O : 3 * F;
    if (type == static_cast<int>(ESpectrumToolType::SingleBeam)) return base;
    if (type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) return base + K + 1;
    return base + B + 1;
}

CSpectrumFileTool::CSpectrumFileTool() = default;
CSpectrumFileTool::~CSpectrumFileTool() = default;

SToolCheck CSpectrumFileTool::Check(const SSpectrumFileRequest& r)
{
    const bool background = SpectrumTypeUsesBackground(r.type);
    const bool several = r.signalFiles.size() > 1;
    if (background) {
        if (r.backgroundPath.empty()) {
            ShowMessage("Please select a background file.");
            return SToolCheck::Fail(EToolFocus::BackgroundButton);
        }
        const int count = ReadDataFileFrameCount(r.backgroundPath);
        if (count < 0) return SToolCheck::Fail(EToolFocus::BackgroundButton);
        if (r.firstBackground > count) {
            ShowMessage("The first backgound interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::FirstBackgroundBox);
        }
        if (r.lastBackground > count) {
            ShowMessage("The last background interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::LastBackgroundBox);
        }
        if (r.lastBackground < r.firstBackground) {
            ShowMessage("The last background interferogram is smaller the the first background interferogram. The last "
                        "background interferogram must be greater than or equal to the first background interferogram.");
            return SToolCheck::Fail(EToolFocus::LastBackgroundBox);
        }
    }
    if (r.coAdd && r.separateFiles) return SToolCheck::Fail(EToolFocus::None);
    if (r.signalFiles.empty() || r.signalFiles.front().empty()) {
        ShowMessage("Please select a signal interferogram file.");
        return SToolCheck::Fail(EToolFocus::SignalButton);
    }
    if (!several) {
        const int count = ReadDataFileFrameCount(r.signalFiles.front());
        if (count < 0) return SToolCheck::Fail(EToolFocus::SignalButton);
        if (r.firstSignal > count) {
            ShowMessage("The first signal interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::FirstSignalBox);
        }
        if (r.lastSignal > count) {
            ShowMessage("The last signal interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::LastSignalBox);
        }
        if (r.lastSignal < r.firstSignal) {
            ShowMessage("The last signal interferogram is smaller the the first signal interferogram. The last signal "
                        "interferogram must be greater than or equal to the first signal interferogram.");
            return SToolCheck::Fail(EToolFocus::LastSignalBox);
        }
    }
    if (r.outputPath.empty()) {
        ShowMessage("Please enter an output file name.");
        return SToolCheck::Fail(EToolFocus::OutputButton);
    }
    if (!several) {
        if (r.outputPath.back() == ':') {
            ShowMessage("The output file path identifies an existing directory. Specify the path to a file.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
        if (IsFolder(r.outputPath)) {
            ShowMessage("The output file path identifies an existing directory.  Specify the path to a file.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
    }
    if (background && IsSameFile(r.backgroundPath, r.outputPath)) {
        ShowMessage("The background and output file paths are the same. The output file path must be different than "
                    "the background file path.");
        return SToolCheck::Fail(EToolFocus::OutputButton);
    }
    if (r.truncate && !(r.truncateEnd > r.truncateStart)) {
        ShowMessage("The truncate end frequency must be greater than the truncate start frequency.");
        return SToolCheck::Fail(EToolFocus::TruncateEndBox);
    }

    // Resolutions: every signal file alike, and the background like them.
    int signalClass = -1;
    for (const std::string& path : r.signalFiles) {
        const SInterferogramInputInfo info = ReadInterferogramInputInfo(path);
        if (!info.ok) return SToolCheck::Fail(EToolFocus::None);
        if (signalClass >= 0 && info.resolutionClass != signalClass) {
            ShowMessage("All the signal interferogram files do not have the same resolution.\nAll signal "
                        "interferogram files specified must have the same resolution.");
            return SToolCheck::Fail(EToolFocus::None);
        }
        signalClass = info.resolutionClass;
    }
    if (background) {
        const SInterferogramInputInfo info = ReadInterferogramInputInfo(r.backgroundPath);
        if (!info.ok) return SToolCheck::Fail(EToolFocus::None);
        if (info.resolutionClass != signalClass) {
            ShowMessage("The background file is not the same resolution as the signal file(s).\nThe background and "
                        "signal files must have the same resolution.");
            return SToolCheck::Fail(EToolFocus::None);
        }
    }

    // Names, and outputs that exist: asked once per signal file.
    for (const std::string& path : r.signalFiles) {
        const int count = ReadDataFileFrameCount(path);
        if (count < 0) return SToolCheck::Fail(EToolFocus::None);
        int from = 1, to = 1;
        if (r.separateFiles) {
            from = several ? 1 : r.firstSignal;
            to = several ? count : r.lastSignal;
        }
        const int digits = DecimalDigits(count);
        const std::string base = SpectrumBaseOutputName(r.outputPath, path, r.type, several);
        auto nameOf = [&](int k) { return r.separateFiles ? NumberedOutputName(base, k, digits) : base; };
        for (int k = from; k <= to; ++k) {
            const std::string name = nameOf(k);
            if (name.size() > kMaxOutputPath) {
                ShowMessage("The output file name " + name + "\n has too many characters.");
                return SToolCheck::Fail(EToolFocus::OutputButton);
            }
            if (IsSameFile(name, path)) {
                ShowMessage("The signal and output file paths are the same. The output file path must be different "
                            "than the signal file path.");
                return SToolCheck::Fail(EToolFocus::OutputButton);
            }
            if (!FileExists(name)) continue;
            const std::string question =
                from == to ? base + "\nThis file already exists.\n\nReplace existing file?"
                           : "One or more of the output files from\n" + nameOf(from) + " to\n" + nameOf(to)
                                 + "\nalready exist.\n\nReplace all existing files?";
            if (UserInteraction().ShowMessageBox(question, MessageButtons::YesNo, MessageIcon::Question)
                != MessageAnswer::Yes)
                return SToolCheck::Fail(EToolFocus::None);
            break;
        }
    }
    return SToolCheck::Pass();
}

void CSpectrumFileTool::Advance(SRun& run)
{
    ++run.result.progressDone;
    run.callback.Progress(static_cast<uint32_t>(run.result.progressDone),
                          static_cast<uint32_t>(run.result.progressEvents));
}

bool CSpectrumFileTool::SingleBeamFromRange(SRun& run, const std::string& path, int first, int last,
                                            std::unique_ptr<CSingleBeam>& slot, int64_t& time, uint32_t& scans)
{
    CCallback& callback = run.callback;
    // The work interferogram (two frame buffers) is kept from call to call.
    if (!m_work) m_work = std::make_unique<CInterferogram>();
    if (m_work->GetFile()->IsOpen()) m_work->GetFile()->Abort();
    if (!OpenForReading(*m_work->GetFile(), path)) return false;
    if (!m_work->ReadHeaderFromFile()) return false;
    const double resolution = m_work->GetSourceParameters().GetResolution();
    const int n = CProcessingSourceParameters::PointsFromResolution(resolution);
    const EPhaseMethod method = run.request.phaseMethod;
    try {
        if (method == EPhaseMethod::Mertz) {
            if (m_mertz && m_mertz->GetPointCount() != n) m_mertz.reset();
            if (!m_mertz) m_mertz = std::make_unique<CMertz>(n, 1);
        } else {
            if (m_forman && m_forman->GetPointCount() != n) m_forman.reset();
            if (!m_forman) m_forman = std::make_unique<CFormanPhaseCorrection>(n);
        }
    } catch (const std::bad_alloc&) {
        ShowErrorWithLocation(kTextInsufficientMemory, "spectrum_file_tool.cpp", __LINE__);
        ShowStatusMessage("Memory Error Detected", true);
        return false;
    } catch (const CFftMisuseException&) {
        ShowStatusMessage("Error Detected", true);
        return false;
    }
    CCoAdd coAdd;
    try {
        coAdd.SetIntfgmSize(n);
    } catch (const CCoAddError&) {
        ShowStatusMessage("Error Detected", true);
        return false;
    }

    scans = 0;
    for (int k = first; k <= last; ++k) {
        UserInteraction().PumpMessages();
        if (callback.IsCancelled()) return false;
        if (!m_work->ReadFrameFromFile(k)) return false;
        std::unique_ptr<CInterferogram> recentred;
        const CInterferogram* frame = m_work.get();
        if (!m_work->HasExpectedPointCount()) {
            recentred = std::make_unique<CInterferogram>(*m_work, true);
            frame = recentred.get();
        }
        scans += m_work->GetScanHeader().GetScansCoAdded();
        const float* samples = frame->GetCollectionBuffer().GetData();
        try {
            if (method == EPhaseMethod::Mertz) {
                coAdd.AddInterferogram(samples);
            } else {
                m_forman->Correct(samples, static_cast<int>(method), kFormanSquaredParabolicWindow);
                coAdd.AddInterferogram(m_forman->GetCorrectedInterferogram());
            }
        } catch (const CFftMisuseException&) {
            ShowStatusMessage(Format("Data error in FORMAN, interferogram %d", k), true);
        }
        time = m_work->GetTime();
        Advance(run);
    }
    m_work->GetFile()->Abort();
    UserInteraction().PumpMessages();
    if (callback.IsCancelled()) return false;

    const std::string description =
        first == last ? Format("single beam from frame %d of ", first) + path
                      : Format("single beam from frames %d to %d of ", first, last) + path;
    // A range the co-add rejected entirely, or a transform that failed, gives no single beam.
    if (coAdd.GetAcceptedCount() == 0) {
        ShowStatusMessage("No interferogram accepted for the " + description, true);
        return false;
    }
    int m = 0;
    std::vector<double> values;
    try {
        coAdd.PerformCoAdd();
        const float* coAdded = coAdd.GetCoAddedInterferogram();
        if (method == EPhaseMethod::Mertz) {
            m = m_mertz->GetFftLength() / 2;
            values.resize(static_cast<size_t>(m));
            m_mertz->Transform(coAdded, values.data());
        } else {
            m = m_forman->GetOutputLength();
            std::vector<float> buffer(static_cast<size_t>(m));
            m_forman->TransformToSpectrum(coAdded, buffer.data());
            values.assign(buffer.begin(), buffer.end());
        }
    } catch (const CFftMisuseException&) {
        ShowStatusMessage("Data error in FORMAN calculating single beam", true);
        return false;
    } catch (const CCoAddError&) {
        ShowStatusMessage("Error Detected", true);
        return false;
    }
    if (!slot || slot->GetPointCount() != m) {
        try {
            slot = std::make_unique<CSingleBeam>(m, *m_work);
        } catch (const std::bad_alloc&) {
            ShowStatusMessage("Memory error detected", true);
            ShowErrorWithLocation(kTextInsufficientMemory, "spectrum_file_tool.cpp", __LINE__);
            return false;
        }
    }
    CDoubleVector data(static_cast<uint32_t>(m));
    std::copy(values.begin(), values.end(), data.GetValues());
    slot->SetData(data);
    slot->SetTime(time);
    if (run.request.align)
        WriteStatusLog((slot->AlignWaterLinesWithDefaults(nullptr) ? "Water line alignment succeeded on "
                                                                    : "Water line alignment failed on ")
                       + description);
    UserInteraction().PumpMessages();
    if (callback.IsCancelled()) return false;
    Advance(run);
    return true;
}

void CSpectrumFileTool::WriteOutputs(SRun& run, const std::string& signalPath, const std::string& name,
                                     int& currentIndex)
{
    const SSpectrumFileRequest& r = run.request;
    const int start = currentIndex;
    const bool one = r.coAdd || r.separateFiles || run.first == run.last;
    const int count = one ? 1 : run.last - run.first + 1;
    ShowStatusMessage("Creating " + name, true);

    std::unique_ptr<CSingleBeam> reference;
    if (r.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance) && run.background)
        reference = std::make_unique<CSingleBeam>(*run.background);

    int written = 0;
    for (int j = 0; j < count; ++j) {
        const int frame = start + 1 + j;
        int64_t time = 0;
        uint32_t scans = 0;
        const int from = r.coAdd ? run.first : frame;
        const int to = r.coAdd ? run.last : frame;
        if (!SingleBeamFromRange(run, signalPath, from, to, run.signal, time, scans)) break;

        std::unique_ptr<CSpectrum> formed;
        const CSpectrum* output = run.signal.get();
        const int M = CProcessingSourceParameters::FftSizeFromResolution(m_work->GetSourceParameters().GetResolution());
        switch (static_cast<ESpectrumToolType>(r.type)) {
        case ESpectrumToolType::Absorbance: {
            auto a = std::make_unique<CAbsorbance>(M, *m_work);
            a->ComputeFromSingleBeams(run.signal.get(), run.background.get(), true);
            formed = std::move(a);
            break;
        }
        case ESpectrumToolType::Transmittance: {
            auto t = std::make_unique<CTransmittance>(M, *m_work);
            t->ComputeFromSingleBeams(run.signal.get(), run.background.get());
            formed = std::move(t);
            break;
        }
        case ESpectrumToolType::SingleBeam: break;
        case ESpectrumToolType::DifferentialAbsorbance: {
            auto a = std::make_unique<CAbsorbance>(M, *m_work);
            a->ComputeFromSingleBeams(run.signal.get(), reference.get(), true);
            *reference = *run.signal;
            formed = std::move(a);
            break;
        }
        default: ShowMessage("Unknown spectrum type requested."); return;
        }
        if (formed) output = formed.get();
        if (r.truncate) const_cast<CSpectrum*>(output)->Truncate(r.truncateStart, r.truncateEnd);

        const CProcessingSourceParameters& p = output->GetSourceParameters();
        const int64_t fileTime = UtcToWallClockForData(time, p);
        const std::string memo = p.GetMemoLine1();
        bool ok = false;
        const bool singleBeam = r.type == static_cast<int>(ESpectrumToolType::SingleBeam);
        const double x1 = p.GetFirstWavenumber(), x2 = p.GetLastWavenumber();
        if (one || j == 0) {
            const uint32_t subfiles = static_cast<uint32_t>(count);
            ok = singleBeam ? CSpcWriter::WriteArray(subfiles, *output->GetData(), name, kSingleBeamYType, kOldSpcFormat,
                                                     x1, x2, fileTime, scans, memo)
                            : CSpcWriter::WriteSpectrumRange(subfiles, output, name, kOldSpcFormat, x1, x2, fileTime,
                                                             scans, memo);
        } else {
            ok = singleBeam ? CSpcWriter::AppendSubfile(static_cast<uint32_t>(j + 1), *output->GetData(), name,
                                                        kSingleBeamYType, kOldSpcFormat, fileTime, scans)
                            : CSpcWriter::AppendSpectrumSubfile(static_cast<uint32_t>(j + 1), output, name,
                                                                kOldSpcFormat, fileTime, scans);
        }
        // The header of a multi-spectrum file counts the subfiles it holds.
        if (ok && !one) ok = WriteOldSpcSubfileCount(name, j + 1);
        if (!ok) {
            ShowMessage("Error occurred converting data to an SPC format file.\n" + name + " not created.");
            break;
        }
        if (written == 0) run.result.filesWritten.push_back(name), run.result.subfilesWritten.push_back(0);
        ++written;
        run.result.subfilesWritten.back() = written;
        Advance(run);
    }
    currentIndex = start;
}

SSpectrumRunResult CSpectrumFileTool::Run(const SSpectrumFileRequest& request, CCallback& callback)
{
    SRun run {request, callback, {}, nullptr, nullptr, request.firstSignal, request.lastSignal};
    const bool several = request.signalFiles.size() > 1;
    const bool background = SpectrumTypeUsesBackground(request.type);
    const int K = static_cast<int>(request.signalFiles.size());

    // Progress events.
    int F = 0;
    if (several) {
        for (const std::string& path : request.signalFiles) F += std::max(0, ReadDataFileFrameCount(path));
    } else {
        F = request.lastSignal - request.firstSignal + 1;
    }
    const int B = background ? request.lastBackground - request.firstBackground + 1 : 0;
    run.result.progressEvents = SpectrumProgressEvents(request.type, request.coAdd, F, B, K, K);
    auto ended = [&](EToolOutcome outcome) {
        run.result.outcome = outcome;
        run.result.firstSignal = run.first;
        run.result.lastSignal = run.last;
        return run.result;
    };
    auto stoppedOrFailed = [&] { return callback.IsCancelled() ? EToolOutcome::Stopped : EToolOutcome::Failed; };

    if (background) {
        ShowStatusMessage("Calculating background single beam ...", true);
        int64_t time = 0;
        uint32_t scans = 0;
        if (!SingleBeamFromRange(run, request.backgroundPath, request.firstBackground, request.lastBackground,
                                 run.background, time, scans))
            return ended(stoppedOrFailed());
    }
    for (const std::string& path : request.signalFiles) {
        const int count = ReadDataFileFrameCount(path);
        if (count < 0) continue;
        const int digits = DecimalDigits(count);
        if (several) {
            run.first = 1;
            run.last = count;
        }
        int currentIndex = run.first - 1;
        if (request.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) {
            ShowStatusMessage("Calculating initial background single beam ...", true);
            int64_t time = 0;
            uint32_t scans = 0;
            if (!SingleBeamFromRange(run, path, run.first, run.first, run.background, time, scans))
                return ended(stoppedOrFailed());
        }
        const std::string base = SpectrumBaseOutputName(request.outputPath, path, request.type, several);
        int number = !several && request.separateFiles ? run.first : 1;
        for (;;) {
            const std::string name = request.separateFiles ? NumberedOutputName(base, number++, digits) : base;
            WriteOutputs(run, path, name, currentIndex);
            ++currentIndex;
            if (callback.IsCancelled() || request.coAdd || !request.separateFiles) break;
            if (currentIndex + 1 > run.last) break;
        }
    }
    ShowStatusMessage("Spectrum file(s) created", true);
    UserInteraction().PlaySound("SystemDefault");
    return ended(EToolOutcome::Completed);
}
