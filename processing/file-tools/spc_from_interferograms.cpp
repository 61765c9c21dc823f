/*
 * Turns interferogram files into SPC spectrum files: Run computes a background single beam where
 * the type needs one, then calls WriteOutputs for the signal files, which gets each single beam,
 * forms the spectrum and writes it. SingleBeamFromRange does the computing both on the calling
 * thread and on the workers of CLookAhead, which prepare the later frames of a multi-spectrum
 * file. On a worker the thread-local t_record makes it note events, Stop checks, progress and
 * messages instead of acting on them, and SingleBeamOfFrame plays these back in frame order. Check
 * belongs before Run, which takes ranges and option combinations as they come.
 */
#include "processing/file-tools/spc_from_interferograms.h"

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
#include "core/spectra/scan_header.h"
#include "core/spectra/spc_writer.h"
#include "core/util/array_file_io.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "processing/alignment/water_line_alignment.h"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kSingleBeamYType = 130;
constexpr int kOldSpcFormat = 0;
// Byte position in the file of the two-byte count that WriteOldSpcSubfileCount overwrites.
constexpr size_t kOldSubfileCountOffset = 34;

bool OpenForReading(CKavFile& file, const std::string& path, CUserReport& report)
{
    CFileException error;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) return true;
    report.Box("Error occurred opening file \n\n" + path + "\n\n" + GetFileExceptionText(error.m_cause));
    return false;
}

// Adds the messages of `from` to `to` and gives the result back, for a call tested where it is made.
bool Passed(bool result, const CUserReport& from, CUserReport& to)
{
    to.Append(from);
    return result;
}

// A path that does not exist, or that stat cannot read, counts as no folder.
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
        // The file the tool is making, and only it (a link or file put at its name is not opened).
        if (!file.OpenMade(path, CFile::modeReadWrite | CFile::shareDenyWrite)) return false;
        // Low byte first, whatever the machine's byte order: 300 is 0x012C and is written as 0x2C,
        // 0x01. Two bytes hold counts up to 65535.
        const uint8_t bytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
        file.Seek(static_cast<int64_t>(kOldSubfileCountOffset), CFile::begin);
        file.Write(bytes, 2);
        file.Close();
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// What computing a single beam on a worker thread would have done on the calling thread, in
// order: events pumped, Stop asked, progress and the messages of the run's report. What needs
// the calling thread (a single beam made anew, the future scan time warning) cannot be done
// there: the frame is then computed again on the calling thread.
struct SStep {
    // SingleBeamOfFrame has a case for each of these, so a new kind needs its replay there as
    // well.
    enum class Kind { Pump, CancelCheck, Advance, Message };
    Kind kind;
    CUserMessage message;   // of a Message
};

struct SStepRecord {
    std::vector<SStep> steps;
    // Set when the worker met something it must not do. The steps recorded so far are then
    // ignored, because the calling thread computes the frame from the start and reports for
    // itself.
    bool callerOnly = false;
};

// The record of the single beam this worker thread computes; null on the calling thread.
thread_local SStepRecord* t_record = nullptr;

bool Cancelled(const CCallback& callback)
{
    if (!t_record) return callback.IsCancelled();
    // The real question is put when the record is played back. Answering false lets the worker
    // compute on, so a Stop costs at most some frames computed for nothing.
    t_record->steps.push_back({SStep::Kind::CancelCheck, {}});
    return false;
}

// Lets the user interface handle what is waiting, through the run's progress object.
void PumpEvents(CCallback& callback)
{
    if (t_record)
        t_record->steps.push_back({SStep::Kind::Pump, {}});
    else
        callback.PumpEvents();
}

// A worker's report: each message goes into the record of its frame, in order with the rest.
CUserReport RecordingReport(SStepRecord& record)
{
    // The report keeps a reference to the record, so the record must outlive every message sent
    // through it.
    return CUserReport([&record](const CUserMessage& message) {
        record.steps.push_back({SStep::Kind::Message, message});
    });
}

// One message of a worker's record, added to the run's report as it was made.
void AddMessage(const CUserMessage& message, CUserReport& report)
{
    switch (message.kind) {
    case CUserMessage::kBox: report.Box(message.text, message.icon); break;
    case CUserMessage::kStatusLine: report.StatusLine(message.text, message.log); break;
    case CUserMessage::kLogLine: report.LogLine(message.text); break;
    }
}

// The warning of the workers' interferograms: on a worker the frame is left to the calling
// thread, which shows it through the program's warning.
class CAheadScanTimeWarning final : public IFutureScanTimeWarning {
public:
    bool IsSuppressed() override
    {
        // On the calling thread the program's own warning decides, which matters for copies of a
        // slot's interferogram that carry this object with them.
        if (!t_record) return FutureScanTimeWarning().IsSuppressed();
        // Whether the warning shows depends on the calling thread's interferogram.
        t_record->callerOnly = true;
        return true;
    }
    // On a worker nothing is shown; marking the frame is enough, since its second computation on
    // the calling thread meets the warning again.
    void ShowWarning(int32_t scanTime) override
    {
        if (t_record) t_record->callerOnly = true;
        else FutureScanTimeWarning().ShowWarning(scanTime);
    }
};

bool IsType(int type, ESpectrumToolType t) { return type == static_cast<int>(t); }

// The spectrum a type forms from single beams, with the frame's interferogram as its template;
// null for single beams, which are written as they are.
std::unique_ptr<CSpectrum> NewSpectrumOfType(int type, const CInterferogram& source)
{
    // The transform size follows from the resolution of the frame's file, so the spectrum's size
    // fits the single beams computed from that file.
    const int M = CWavenumberAxis::FftSizeFromResolution(source.GetSourceParameters().Axis().GetResolution());
    if (IsType(type, ESpectrumToolType::Absorbance) || IsType(type, ESpectrumToolType::DifferentialAbsorbance))
        return std::make_unique<CAbsorbance>(M, source);
    if (IsType(type, ESpectrumToolType::Transmittance)) return std::make_unique<CTransmittance>(M, source);
    return nullptr;
}

// Forms the spectrum from the signal single beam against the background (or reference) one.
void FormSpectrum(int type, CSpectrum& spectrum, const CSingleBeam* signal, const CSingleBeam* against,
                  CUserReport& report)
{
    // The casts are unchecked: spectrum must come from NewSpectrumOfType with the same type. Any
    // type other than transmittance is treated as absorbance.
    CUserReport formed;
    if (IsType(type, ESpectrumToolType::Transmittance))
        static_cast<CTransmittance&>(spectrum).ComputeFromSingleBeams(signal, against, formed);
    else
        static_cast<CAbsorbance&>(spectrum).ComputeFromSingleBeams(signal, against, true, formed);
    report.Append(formed);
}

// A worker a core, up to four: the calling thread only writes (about a fifth of a frame's work),
// so on two cores two workers keep both busy where one would leave one core mostly idle.
int DefaultLookAheadThreads()
{
    // hardware_concurrency may return 0 when the number is unknown; that and a single core both
    // give 0, which turns computing ahead off. 2 cores give 2 workers and 16 give 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : static_cast<int>(std::min(cores, 4u));
}

} // namespace

// What one call of Run shares with the methods below and the workers. It refers to the caller's
// request, callback and report, and the workers hold a pointer to it, so look-ahead must have
// ended before it goes away.
struct CSpectrumFileTool::SRun {
    const SSpectrumFileRequest& request;
    CCallback& callback;
    CUserReport& report;
    SSpectrumRunResult result;
    // For absorbance and transmittance one background serves the whole run; for differential
    // absorbance it is made again from the first chosen frame of each signal file.
    std::unique_ptr<CSingleBeam> background;
    std::unique_ptr<CSingleBeam> signal;
    // The 1-based frame range of the signal file in hand; with several signal files Run resets it
    // for each.
    int first = 1;
    int last = 1;
};

// The tools and buffers one computation needs, kept for reuse. Two threads must not share one: the
// calling thread has m_workspace and each look-ahead slot has its own.
struct CSpectrumFileTool::SWorkspace {
    std::unique_ptr<CFormanPhaseCorrection> forman;
    std::unique_ptr<CMertz> mertz;
    std::unique_ptr<CInterferogram> work;
    CCoAdd coAdd;
    std::vector<float> spectrum;   // of the phase correction's transform
};

// Worker threads computing the single beams of the next frames of a file, and for absorbance
// and transmittance the spectrum too (against the background, which nobody changes
// meanwhile). Each frame goes into a slot of its own (workspace, single beam, result); there are
// more slots than workers, so that a worker goes on while the calling thread takes a result,
// plays its record back and writes the spectrum. A slot is free again once the spectrum of its
// frame no longer needs its interferogram. The tool keeps the workers from run to run, and with
// them the tables that the transforms keep per thread.
class CSpectrumFileTool::CLookAhead {
public:
    struct SSlot {
        // A slot goes Free, Busy (a worker computes), Done (waiting for Take), Taken (the calling
        // thread uses it), then Free again. Changes are made under the mutex; between them the
        // slot's contents belong to whoever put it into Busy or Taken.
        enum class EState { Free, Busy, Done, Taken };
        SWorkspace workspace;
        std::unique_ptr<CSingleBeam> beam;
        EState state = EState::Free;
        int frame = 0;
        bool ok = false;
        int64_t time = 0;
        uint32_t scans = 0;
        SStepRecord record;
        // An exception caught on the worker, carried over so that the calling thread can throw it
        // again at the right place in the order.
        std::exception_ptr error;
        std::unique_ptr<CSpectrum> formed;   // absorbance or transmittance of the frame
    };

    // The slots are complete before the first thread starts, because Work looks through m_slots at
    // once. Four threads get eight slots.
    CLookAhead(CSpectrumFileTool& tool, int threads) : m_tool(tool)
    {
        for (int i = 0; i < 2 * threads; ++i) {
            auto slot = std::make_unique<SSlot>();
            slot->workspace.work = std::make_unique<CInterferogram>();
            slot->workspace.work->GetScanHeader().SetScanTimeWarning(&m_warning);
            m_slots.push_back(std::move(slot));
        }
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Work(); });
            // Linux limits a thread name to 15 characters, and this one has 10.
            pthread_setname_np(m_threads.back().native_handle(), "beam ahead");
        }
    }

    // A worker in the middle of a frame finishes it before it sees m_quit, so the join can take as
    // long as one frame. Destroying a std::thread that has not been joined would end the program.
    ~CLookAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }

    CLookAhead(const CLookAhead&) = delete;
    CLookAhead& operator=(const CLookAhead&) = delete;

    int GetThreads() const { return static_cast<int>(m_threads.size()); }

    // Frames first to last of path; beam is the calling thread's single beam of the frame
    // before, whose copies the slots fill. What the workers would tell the user is recorded in
    // each frame's record (the slots' interferograms have their own scan time warning).
    void Begin(SRun& run, const std::string& path, int first, int last, const CSingleBeam& beam)
    {
        {
            // Expects every slot to be Free, as after construction or End. The workers read m_run,
            // m_path and m_forms without the lock while they compute, so these may change only
            // when no slot is Busy.
            std::lock_guard lock(m_mutex);
            m_run = &run;
            m_path = path;
            m_first = m_next = first;
            m_last = last;
            m_forms = IsType(run.request.type, ESpectrumToolType::Absorbance)
                      || IsType(run.request.type, ESpectrumToolType::Transmittance);
            // A worker may not make a single beam itself, so each slot starts with one of the
            // right size; without it each slot's first frame would fall back to the calling
            // thread.
            for (auto& slot : m_slots) slot->beam = std::make_unique<CSingleBeam>(beam);
        }
        m_changed.notify_all();
    }

    // No new frames; waits for those under way and drops every result.
    void End()
    {
        {
            std::unique_lock lock(m_mutex);
            // Makes the range empty for the workers' wait condition, so no further frame is handed
            // out while the lock is released in the wait below.
            m_last = m_next - 1;
            // Busy slots must finish first, since their workers still use the run and its
            // background, which the caller may destroy after this returns.
            m_changed.wait(lock, [&] {
                return std::none_of(m_slots.begin(), m_slots.end(),
                                    [](const auto& slot) { return slot->state == SSlot::EState::Busy; });
            });
            // Results nobody took are dropped, their messages included: frames after a Stop leave
            // no trace in the report.
            for (auto& slot : m_slots) {
                slot->state = SSlot::EState::Free;
                slot->formed.reset();
                slot->error = nullptr;
            }
        }
    }

    // The slot of the frame, once computed; null for a frame outside the range. Frames are
    // taken in order.
    SSlot* Take(int frame)
    {
        // Each frame may be taken once, because a second request would wait for a Done slot that
        // never comes. Order matters too: with four slots holding frames 2 to 5, asking for frame
        // 7 would block, as no slot gets free to compute it.
        std::unique_lock lock(m_mutex);
        if (frame < m_first || frame > m_last) return nullptr;
        SSlot* taken = nullptr;
        m_changed.wait(lock, [&] {
            for (auto& slot : m_slots)
                if (slot->state == SSlot::EState::Done && slot->frame == frame) taken = slot.get();
            return taken != nullptr;
        });
        // Keeps the workers off the slot until Release, while the caller still reads its record
        // and interferogram.
        taken->state = SSlot::EState::Taken;
        return taken;
    }

    // Taken slots are free for the next frames.
    void Release()
    {
        {
            // Called once the caller has what it needs from the slot; pointers into its workspace
            // must not be used afterwards, since a worker may start overwriting it at once.
            std::lock_guard lock(m_mutex);
            for (auto& slot : m_slots)
                if (slot->state == SSlot::EState::Taken) slot->state = SSlot::EState::Free;
        }
        m_changed.notify_all();
    }

private:
    // The loop of each worker: claim a free slot and the next frame under the lock, compute
    // without it, then publish the result under the lock again.
    void Work()
    {
        for (;;) {
            SSlot* slot = nullptr;
            {
                std::unique_lock lock(m_mutex);
                // Quit is part of the condition so that an idle worker wakes up to end. The other
                // half needs both a frame left to do and a slot to put it in.
                m_changed.wait(lock, [&] { return m_quit || (m_next <= m_last && FreeSlot()); });
                if (m_quit) return;
                slot = FreeSlot();
                slot->state = SSlot::EState::Busy;
                // Slot and frame number are claimed under one lock, so no two workers compute the
                // same frame, and frames are started in ascending order.
                slot->frame = m_next++;
            }
            SStepRecord record;
            bool ok = false;
            int64_t time = 0;
            uint32_t scans = 0;
            std::exception_ptr error;
            std::unique_ptr<CSpectrum> formed;
            CUserReport report = RecordingReport(record);
            // From here on Cancelled, PumpEvents, Advance and the scan time warning record on this
            // thread instead of acting.
            t_record = &record;
            try {
                ok = m_tool.SingleBeamFromRange(*m_run, slot->workspace, m_path, slot->frame, slot->frame, slot->beam,
                                                time, scans, report);
                // A frame left to the calling thread needs no spectrum here. m_forms holds only
                // for absorbance and transmittance, for which NewSpectrumOfType returns an object,
                // so the dereference below has one.
                if (ok && m_forms && !record.callerOnly) {
                    formed = NewSpectrumOfType(m_run->request.type, *slot->workspace.work);
                    FormSpectrum(m_run->request.type, *formed, slot->beam.get(), m_run->background.get(), report);
                }
            } catch (...) {
                // An exception that left the thread function would end the program.
                error = std::current_exception();
            }
            // The record is local to this pass of the loop, so the pointer must not outlast it.
            t_record = nullptr;
            {
                // State is set to Done in the same locked block as the results, so Take cannot see
                // a frame that is only half filled in.
                std::lock_guard lock(m_mutex);
                slot->record = std::move(record);
                slot->ok = ok;
                slot->time = time;
                slot->scans = scans;
                slot->error = error;
                slot->formed = std::move(formed);
                slot->state = SSlot::EState::Done;
            }
            // Wakes all waiters because one condition variable serves workers waiting for slots,
            // Take waiting for this frame and End waiting for the last Busy slot.
            m_changed.notify_all();
        }
    }

    // The caller must hold m_mutex, since the states are read here without locking.
    SSlot* FreeSlot() const
    {
        for (const auto& slot : m_slots)
            if (slot->state == SSlot::EState::Free) return slot.get();
        return nullptr;
    }

    CSpectrumFileTool& m_tool;
    // Given to the slots' interferograms (and so to their copies); lives as long as the slots.
    CAheadScanTimeWarning m_warning;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex.
    SRun* m_run = nullptr;
    std::string m_path;
    int m_first = 1;
    int m_next = 1;
    // With m_next at 1 and m_last at 0 the range starts out empty, so new workers sleep until
    // Begin.
    int m_last = 0;
    bool m_forms = false;
    bool m_quit = false;
    std::vector<std::unique_ptr<SSlot>> m_slots;
    std::vector<std::thread> m_threads;
};

bool SpectrumTypeUsesBackground(int type)
{
    return type == static_cast<int>(ESpectrumToolType::Absorbance)
           || type == static_cast<int>(ESpectrumToolType::Transmittance);
}

// Returns -1 when the file does not open or its header cannot be read, so callers can tell a
// failure from a file with 0 frames.
int ReadDataFileFrameCount(const std::string& path, CUserReport& report)
{
    CInterferogram header;
    if (!OpenForReading(*header.GetFile(), path, report)) return -1;
    const bool ok = Passed(header.ReadHeaderFromFile(), header.GetReport(), report);
    header.GetFile()->Abort();
    return ok ? header.GetSourceParameters().Acquisition().GetStopScan() : -1;
}

int SpectrumProgressEvents(int type, bool coAdd, int F, int B, int K, int O)
{
    // Each frame read, each single beam finished and each spectrum written is one event. Ten
    // frames written one by one give 3 * 10 = 30, while co-added into one file they give 10 + 2 =
    // 12.
    const int base = coAdd ? F + 2 * O : 3 * F;
    if (type == static_cast<int>(ESpectrumToolType::SingleBeam)) return base;
    if (type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) return base + K + 1;
    // The background adds its frames and its one single beam: 5 background frames bring the 30
    // events of ten single frames to 36.
    return base + B + 1;
}

CSpectrumFileTool::CSpectrumFileTool(CMemoryPool* pool)
    : CSpectrumFileTool(std::make_shared<CWaterLineAlignment>(pool), pool)
{
}

// The alignment is used by the workers as well as the calling thread, so an implementation passed
// in must allow calls from several threads at a time.
CSpectrumFileTool::CSpectrumFileTool(std::shared_ptr<IWaterLineAlignment> alignment, CMemoryPool* pool)
    : m_workspace(std::make_unique<SWorkspace>()), m_lookAheadThreads(DefaultLookAheadThreads()),
      m_alignment(std::move(alignment)), m_pool(pool)
{
}

// Defined here, where SWorkspace and CLookAhead are complete types, which the members owning them
// need in order to delete them.
CSpectrumFileTool::~CSpectrumFileTool() = default;

// Tests run from cheap to costly and stop at the first refusal, which names the control to focus.
// With several signal files the request's signal range is not looked at, as Run takes each file
// whole.
SToolCheck CSpectrumFileTool::Check(const SSpectrumFileRequest& r, CUserReport& report, IUserQuestions& questions)
{
    const bool background = SpectrumTypeUsesBackground(r.type);
    const bool several = r.signalFiles.size() > 1;
    if (background) {
        if (r.backgroundPath.empty()) {
            report.Box("Please select a background file.");
            return SToolCheck::Fail(EToolFocus::BackgroundButton);
        }
        const int count = ReadDataFileFrameCount(r.backgroundPath, report);
        if (count < 0) return SToolCheck::Fail(EToolFocus::BackgroundButton);
        if (r.firstBackground > count) {
            report.Box("The first backgound interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::FirstBackgroundBox);
        }
        if (r.lastBackground > count) {
            report.Box("The last background interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::LastBackgroundBox);
        }
        if (r.lastBackground < r.firstBackground) {
            report.Box("The last background interferogram is smaller the the first background interferogram. The last "
                        "background interferogram must be greater than or equal to the first background interferogram.");
            return SToolCheck::Fail(EToolFocus::LastBackgroundBox);
        }
    }
    // Refused without a message: co-adding gives one spectrum per signal file, so there would be
    // nothing to separate.
    if (r.coAdd && r.separateFiles) return SToolCheck::Fail(EToolFocus::None);
    if (r.signalFiles.empty() || r.signalFiles.front().empty()) {
        report.Box("Please select a signal interferogram file.");
        return SToolCheck::Fail(EToolFocus::SignalButton);
    }
    if (!several) {
        const int count = ReadDataFileFrameCount(r.signalFiles.front(), report);
        if (count < 0) return SToolCheck::Fail(EToolFocus::SignalButton);
        if (r.firstSignal > count) {
            report.Box("The first signal interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::FirstSignalBox);
        }
        if (r.lastSignal > count) {
            report.Box("The last signal interferogram specified is larger than the number of interferograms in the file.");
            return SToolCheck::Fail(EToolFocus::LastSignalBox);
        }
        if (r.lastSignal < r.firstSignal) {
            report.Box("The last signal interferogram is smaller the the first signal interferogram. The last signal "
                        "interferogram must be greater than or equal to the first signal interferogram.");
            return SToolCheck::Fail(EToolFocus::LastSignalBox);
        }
    }
    if (r.outputPath.empty()) {
        report.Box("Please enter an output file name.");
        return SToolCheck::Fail(EToolFocus::OutputButton);
    }
    if (!several) {
        // back() needs a non-empty string, which the test for an empty output path above has made
        // sure of.
        if (r.outputPath.back() == ':') {
            report.Box("The output file path identifies an existing directory. Specify the path to a file.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
        if (IsFolder(r.outputPath)) {
            report.Box("The output file path identifies an existing directory.  Specify the path to a file.");
            return SToolCheck::Fail(EToolFocus::OutputButton);
        }
    }
    if (background && IsSameFile(r.backgroundPath, r.outputPath)) {
        report.Box("The background and output file paths are the same. The output file path must be different than "
                    "the background file path.");
        return SToolCheck::Fail(EToolFocus::OutputButton);
    }
    // The negated form also refuses equal limits and a NaN in either of them.
    if (r.truncate && !(r.truncateEnd > r.truncateStart)) {
        report.Box("The truncate end frequency must be greater than the truncate start frequency.");
        return SToolCheck::Fail(EToolFocus::TruncateEndBox);
    }

    // Resolutions: every signal file alike, and the background like them.
    int signalClass = -1;
    for (const std::string& path : r.signalFiles) {
        const SInterferogramInputInfo info = ReadInterferogramInputInfo(path, report);
        if (!info.ok) return SToolCheck::Fail(EToolFocus::None);
        // signalClass stays negative until the first file has set it, so that file is compared
        // with nothing and the later ones with their predecessor.
        if (signalClass >= 0 && info.resolutionClass != signalClass) {
            report.Box("All the signal interferogram files do not have the same resolution.\nAll signal "
                        "interferogram files specified must have the same resolution.");
            return SToolCheck::Fail(EToolFocus::None);
        }
        signalClass = info.resolutionClass;
    }
    if (background) {
        const SInterferogramInputInfo info = ReadInterferogramInputInfo(r.backgroundPath, report);
        if (!info.ok) return SToolCheck::Fail(EToolFocus::None);
        if (info.resolutionClass != signalClass) {
            report.Box("The background file is not the same resolution as the signal file(s).\nThe background and "
                        "signal files must have the same resolution.");
            return SToolCheck::Fail(EToolFocus::None);
        }
    }

    // Names, and outputs that exist: asked once per signal file.
    for (const std::string& path : r.signalFiles) {
        const int count = ReadDataFileFrameCount(path, report);
        if (count < 0) return SToolCheck::Fail(EToolFocus::None);
        int from = 1, to = 1;
        // Without separate files the range stays 1 to 1, and the loop below runs once for the base
        // name itself.
        if (r.separateFiles) {
            from = several ? 1 : r.firstSignal;
            to = several ? count : r.lastSignal;
        }
        // The width comes from the number of frames in the file, not from the chosen range, as in
        // Run: in a file of 120 frames, frame 7 is named 007.
        const int digits = DecimalDigits(count);
        const std::string base = SpectrumBaseOutputName(r.outputPath, path, r.type, several);
        auto nameOf = [&](int k) { return r.separateFiles ? NumberedOutputName(base, k, digits) : base; };
        for (int k = from; k <= to; ++k) {
            const std::string name = nameOf(k);
            if (name.size() > kMaxOutputPath) {
                report.Box("The output file name " + name + "\n has too many characters.");
                return SToolCheck::Fail(EToolFocus::OutputButton);
            }
            if (IsSameFile(name, path)) {
                report.Box("The signal and output file paths are the same. The output file path must be different "
                            "than the signal file path.");
                return SToolCheck::Fail(EToolFocus::OutputButton);
            }
            if (!FileExists(name)) continue;
            const std::string question =
                from == to ? base + "\nThis file already exists.\n\nReplace existing file?"
                           : "One or more of the output files from\n" + nameOf(from) + " to\n" + nameOf(to)
                                 + "\nalready exist.\n\nReplace all existing files?";
            if (questions.Ask(question, MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
                return SToolCheck::Fail(EToolFocus::None);
            break;
        }
    }
    return SToolCheck::Pass();
}

// Workers must not touch run.result or the progress object, so there the event is only noted and
// counted at playback. The answer of Progress is not used; Stop is noticed through Cancelled.
void CSpectrumFileTool::Advance(SRun& run)
{
    if (t_record) {
        t_record->steps.push_back({SStep::Kind::Advance, {}});
        return;
    }
    ++run.result.progressDone;
    run.callback.Progress(static_cast<uint32_t>(run.result.progressDone),
                          static_cast<uint32_t>(run.result.progressEvents));
}

// Co-adds frames first to last of path, transforms the sum and stores it in slot, which is reused
// when its size fits. False means stopped, failed or, on a worker, left to the calling thread; the
// caller tells these apart by the callback or the record. Everything a thread changes here is in
// its own workspace, slot and output arguments.
bool CSpectrumFileTool::SingleBeamFromRange(SRun& run, SWorkspace& workspace, const std::string& path, int first,
                                            int last, std::unique_ptr<CSingleBeam>& slot, int64_t& time,
                                            uint32_t& scans, CUserReport& report)
{
    CCallback& callback = run.callback;
    if (!workspace.work) workspace.work = std::make_unique<CInterferogram>();
    CInterferogram& work = *workspace.work;
    std::unique_ptr<CFormanPhaseCorrection>& forman = workspace.forman;
    std::unique_ptr<CMertz>& mertz = workspace.mertz;
    // An earlier call that was stopped or failed between frames returned with the file still open.
    if (work.GetFile()->IsOpen()) work.GetFile()->Abort();
    if (!OpenForReading(*work.GetFile(), path, report)) return false;
    if (!Passed(work.ReadHeaderFromFile(), work.GetReport(), report)) return false;
    const double resolution = work.GetSourceParameters().Axis().GetResolution();
    const int n = CWavenumberAxis::PointsFromResolution(resolution);
    const EPhaseMethod method = run.request.phaseMethod;
    try {
        if (method == EPhaseMethod::Mertz) {
            // The transform object is costly enough to keep between calls, but it fits one point
            // count, so a file of another resolution gets a new one.
            if (mertz && mertz->GetPointCount() != n) mertz.reset();
            if (!mertz) mertz = std::make_unique<CMertz>(n, 1, m_pool);
        } else {
            if (forman && forman->GetPointCount() != n) forman.reset();
            if (!forman) forman = std::make_unique<CFormanPhaseCorrection>(n, m_pool);
        }
    } catch (const std::bad_alloc& shortage) {
        AppendCarriedReport(shortage, report);
        report.InternalError(LoadStringResource(kTextInsufficientMemory), "spc_from_interferograms.cpp", __LINE__);
        report.StatusLine("Memory Error Detected", true);
        return false;
    } catch (const CFftMisuseException& misuse) {
        AppendCarriedReport(misuse, report);
        report.StatusLine("Error Detected", true);
        return false;
    }
    CCoAdd& coAdd = workspace.coAdd;
    try {
        coAdd.SetIntfgmSize(n);
    } catch (const CCoAddError&) {
        report.Append(coAdd.GetReport());
        report.StatusLine("Error Detected", true);
        return false;
    }

    scans = 0;
    for (int k = first; k <= last; ++k) {
        // Events are handled before the question, so that a press of Stop waiting in the queue is
        // seen for this frame and not the next.
        PumpEvents(callback);
        if (Cancelled(callback)) return false;
        if (!Passed(work.ReadFrameFromFile(k), work.GetReport(), report)) return false;
        std::unique_ptr<CInterferogram> recentred;
        const CInterferogram* frame = &work;
        // The samples then come from a second interferogram made from this frame, while work stays
        // as read for the scan header, the time and the next read.
        if (!work.HasExpectedPointCount()) {
            recentred = std::make_unique<CInterferogram>(work, true);
            frame = recentred.get();
        }
        scans += work.GetScanHeader().GetScansCoAdded();
        const float* samples = frame->GetCollectionBuffer().GetData();
        try {
            if (method == EPhaseMethod::Mertz) {
                coAdd.AddInterferogram(samples);
            } else {
                forman->Correct(samples, static_cast<int>(method), kFormanSquaredParabolicWindow);
                coAdd.AddInterferogram(forman->GetCorrectedInterferogram());
            }
        } catch (const CFftMisuseException&) {
            // A frame the correction rejects is left out of the sum, but the loop goes on and
            // still counts its progress event.
            report.StatusLine(StringPrintf("Data error in FORMAN, interferogram %d", k), true);
        }
        // Overwritten by each frame, so a co-added range carries the time of its last frame, while
        // scans is the sum: 4 frames of 16 scans give 64.
        time = work.GetTime(run.request.timeZone);
        Advance(run);
    }
    work.GetFile()->Abort();
    PumpEvents(callback);
    if (Cancelled(callback)) return false;

    // The path is joined on outside the format string, so a percent sign in a file name stays
    // plain text.
    const std::string description =
        first == last ? StringPrintf("single beam from frame %d of ", first) + path
                      : StringPrintf("single beam from frames %d to %d of ", first, last) + path;
    // A range the co-add rejected entirely, or a transform that failed, gives no single beam.
    if (coAdd.GetAcceptedCount() == 0) {
        report.StatusLine("No interferogram accepted for the " + description, true);
        return false;
    }
    int m = 0;
    std::vector<double> values;
    std::vector<float>& spectrum = workspace.spectrum;
    try {
        const float* coAdded = coAdd.GetCoAddedInterferogram();
        if (method == EPhaseMethod::Mertz) {
            // The spectrum has half as many points as the transform is long: a length of 8192
            // gives 4096. Mertz delivers doubles and Forman floats, hence the two buffers.
            m = mertz->GetFftLength() / 2;
            values.resize(static_cast<size_t>(m));
            mertz->Transform(coAdded, values.data());
        } else {
            m = forman->GetOutputLength();
            spectrum.resize(static_cast<size_t>(m));
            forman->TransformToSpectrum(coAdded, spectrum.data());
        }
    } catch (const CFftMisuseException&) {
        report.StatusLine("Data error in FORMAN calculating single beam", true);
        return false;
    } catch (const CCoAddError&) {
        report.Append(coAdd.GetReport());
        report.StatusLine("Error Detected", true);
        return false;
    }
    // The slot may be empty, as on the first call, or sized for another resolution or phase
    // method.
    if (!slot || slot->GetPointCount() != m) {
        // Single beams are made on the calling thread only.
        if (t_record) {
            t_record->callerOnly = true;
            return false;
        }
        try {
            slot = std::make_unique<CSingleBeam>(m, work);
        } catch (const std::bad_alloc&) {
            report.StatusLine("Memory error detected", true);
            report.InternalError(LoadStringResource(kTextInsufficientMemory), "spc_from_interferograms.cpp", __LINE__);
            return false;
        }
    }
    if (method == EPhaseMethod::Mertz) {
        CDoubleVector data(static_cast<uint32_t>(m));
        std::copy(values.begin(), values.end(), data.GetValues());
        slot->SetData(data);
    } else {
        slot->SetData(m, spectrum.data());
    }
    slot->SetTime(time);
    // A failed alignment is logged and does not fail the single beam, which is then used as the
    // alignment left it.
    if (run.request.align) {
        CUserReport alignment;
        const bool aligned = slot->AlignWaterLinesWithDefaults(*m_alignment, nullptr, alignment);
        report.Append(alignment);
        report.LogLine((aligned ? "Water line alignment succeeded on " : "Water line alignment failed on ")
                       + description);
    }
    PumpEvents(callback);
    // A Stop during the transform or the alignment is caught here, before the single beam counts
    // as progress.
    if (Cancelled(callback)) return false;
    Advance(run);
    return true;
}

// Gives one frame's single beam in run.signal, from the look-ahead or computed on the spot, with
// the same events, messages and result either way. formed is filled only when a worker has already
// made the spectrum; source points into a workspace and is valid until Release or the next
// computation.
bool CSpectrumFileTool::SingleBeamOfFrame(SRun& run, CLookAhead* ahead, const std::string& path, int frame,
                                          int64_t& time, uint32_t& scans, const CInterferogram*& source,
                                          std::unique_ptr<CSpectrum>& formed)
{
    CLookAhead::SSlot* slot = ahead ? ahead->Take(frame) : nullptr;
    if (slot && !slot->record.callerOnly) {
        for (const SStep& step : slot->record.steps) {
            switch (step.kind) {
            case SStep::Kind::Pump: run.callback.PumpEvents(); break;
            case SStep::Kind::CancelCheck:
                // Returning here leaves out the frame's later messages, just as a computation
                // stopped at this point would have done.
                if (run.callback.IsCancelled()) return false;
                break;
            case SStep::Kind::Advance: Advance(run); break;
            case SStep::Kind::Message: AddMessage(step.message, run.report); break;
            }
        }
        // Thrown after the playback, so that messages from before the exception are already in the
        // report.
        if (slot->error) std::rethrow_exception(slot->error);
        if (!slot->ok) return false;
        // A swap rather than a move: the slot receives the previous beam and can fill it again
        // without a new one being made.
        std::swap(run.signal, slot->beam);
        formed = std::move(slot->formed);
        time = slot->time;
        scans = slot->scans;
        source = slot->workspace.work.get();
        return true;
    }
    // Reached without look-ahead, for a frame outside its range, and for a frame whose worker gave
    // up. A slot taken for such a frame stays Taken until WriteOutputs calls Release.
    const bool ok = SingleBeamFromRange(run, *m_workspace, path, frame, frame, run.signal, time, scans, run.report);
    source = m_workspace->work.get();
    return ok;
}

// Writes one output file: one spectrum when co-adding, for separate files or for a single frame,
// otherwise one subfile per frame of the range. currentIndex is the 0-based index of the first
// frame to write and is handed back unchanged.
void CSpectrumFileTool::WriteOutputs(SRun& run, const std::string& signalPath, const std::string& name,
                                     int& currentIndex)
{
    const SSpectrumFileRequest& r = run.request;
    const int start = currentIndex;
    const bool one = r.coAdd || r.separateFiles || run.first == run.last;
    const int count = one ? 1 : run.last - run.first + 1;
    run.report.StatusLine("Creating " + name, true);

    std::unique_ptr<CSingleBeam> reference;
    // A copy, because the loop overwrites the reference after each frame, while run.background has
    // to stay as it is for the next call.
    if (r.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance) && run.background)
        reference = std::make_unique<CSingleBeam>(*run.background);

    // The frames after the first of a multi-spectrum file are computed ahead.
    struct SEnding {
        CLookAhead* ahead = nullptr;
        // Runs on every way out of the function, exceptions included, so that no worker is left
        // using this run.
        ~SEnding()
        {
            if (ahead) ahead->End();
        }
    } ending;
    // A reference to the member, so that setting ahead below is what arms the destructor.
    CLookAhead*& ahead = ending.ahead;
    int written = 0;
    for (int j = 0; j < count; ++j) {
        // For frames 5 to 8, start is 4 and count 4, so j = 0 to 3 gives frames 5, 6, 7 and 8.
        const int frame = start + 1 + j;
        int64_t time = 0;
        uint32_t scans = 0;
        const CInterferogram* source = nullptr;
        std::unique_ptr<CSpectrum> formed;
        if (r.coAdd) {
            if (!SingleBeamFromRange(run, *m_workspace, signalPath, run.first, run.last, run.signal, time, scans,
                                     run.report))
                break;
            source = m_workspace->work.get();
        } else if (!SingleBeamOfFrame(run, ahead, signalPath, frame, time, scans, source, formed)) {
            break;
        }
        const bool differential = IsType(r.type, ESpectrumToolType::DifferentialAbsorbance);
        if (!differential && !IsType(r.type, ESpectrumToolType::Absorbance)
            && !IsType(r.type, ESpectrumToolType::Transmittance) && !IsType(r.type, ESpectrumToolType::SingleBeam)) {
            run.report.Box("Unknown spectrum type requested.");
            return;
        }
        // Started after the first frame, because the slots need copies of a finished single beam,
        // and before the truncation below, so that the copies have their full size.
        if (j == 0 && count > 1 && m_lookAheadThreads > 0) {
            // The workers are kept from file to file and run to run, and replaced only when the
            // wanted number of threads has changed.
            if (!m_lookAhead || m_lookAhead->GetThreads() != m_lookAheadThreads)
                m_lookAhead = std::make_unique<CLookAhead>(*this, m_lookAheadThreads);
            m_lookAhead->Begin(run, signalPath, frame + 1, start + count, *run.signal);
            ahead = m_lookAhead.get();
        }

        if (formed) {
            // The single beam and the spectrum have been moved out of the slot, so nothing below
            // reads from it.
            if (ahead) ahead->Release();
        } else {
            // The spectrum takes the frame's interferogram as its template; after that the
            // slot that read it is free.
            formed = NewSpectrumOfType(r.type, *source);
            if (ahead) ahead->Release();
            if (formed)
                FormSpectrum(r.type, *formed, run.signal.get(), differential ? reference.get() : run.background.get(),
                             run.report);
            // Each frame becomes the reference of the next one in this file. Copied before the
            // truncation below and by value, since run.signal is refilled for the next frame.
            if (differential) *reference = *run.signal;
        }
        // Stays the single beam itself for the single-beam type, for which NewSpectrumOfType
        // returns null.
        const CSpectrum* output = run.signal.get();
        if (formed) output = formed.get();
        if (r.truncate) {
            const_cast<CSpectrum*>(output)->Truncate(r.truncateStart, r.truncateEnd);
            run.report.Append(output->GetReport());
        }

        const CProcessingSourceParameters& p = output->GetSourceParameters();
        const int64_t fileTime = UtcToWallClockForData(time, p, r.timeZone);
        const std::string memo = p.Acquisition().GetMemoLine1();
        bool ok = false;
        const bool singleBeam = r.type == static_cast<int>(ESpectrumToolType::SingleBeam);
        // Read after the truncation, so the file states the range its data still covers.
        const double x1 = p.Axis().GetFirstWavenumber(), x2 = p.Axis().GetLastWavenumber();
        // The first spectrum creates the file and the later ones are appended with 1-based subfile
        // numbers: j = 1 becomes subfile 2.
        if (one || j == 0) {
            const uint32_t subfiles = static_cast<uint32_t>(count);
            ok = singleBeam ? CSpcWriter::WriteArray(subfiles, *output->GetData(), name, kSingleBeamYType, kOldSpcFormat,
                                                     x1, x2, fileTime, scans, memo)
                            : CSpcWriter::WriteSpectrumRange(subfiles, output, name, kOldSpcFormat, x1, x2, fileTime,
                                                             scans, memo);
        } else {
            CUserReport appended;
            ok = singleBeam ? CSpcWriter::AppendSubfile(static_cast<uint32_t>(j + 1), *output->GetData(), name,
                                                        kSingleBeamYType, kOldSpcFormat, fileTime, scans, appended)
                            : CSpcWriter::AppendSpectrumSubfile(static_cast<uint32_t>(j + 1), output, name,
                                                                kOldSpcFormat, fileTime, scans, appended);
            run.report.Append(appended);
        }
        // The header of a multi-spectrum file counts the subfiles it holds.
        if (ok && !one) ok = WriteOldSpcSubfileCount(name, j + 1);
        // Ends this file and keeps the subfiles written before; the header count was last set
        // after the latest one that succeeded.
        if (!ok) {
            run.report.Box("Error occurred converting data to an SPC format file.\n" + name + " not created.");
            break;
        }
        // The name is listed once its first spectrum is on disk, so a file that never got one does
        // not appear in the result.
        if (written == 0) run.result.filesWritten.push_back(name), run.result.subfilesWritten.push_back(0);
        ++written;
        run.result.subfilesWritten.back() = written;
        Advance(run);
    }
    currentIndex = start;
}

// Carries out a request that has passed Check. Failing or being stopped in a background single
// beam returns at once with that outcome; the spectra themselves are left to WriteOutputs, which
// reports its own errors.
SSpectrumRunResult CSpectrumFileTool::Run(const SSpectrumFileRequest& request, CCallback& callback,
                                          CUserReport& report)
{
    // The values follow the order of SRun's members; the last two are the chosen signal range,
    // which holds when there is one signal file.
    SRun run {request, callback, report, {}, nullptr, nullptr, request.firstSignal, request.lastSignal};
    const bool several = request.signalFiles.size() > 1;
    const bool background = SpectrumTypeUsesBackground(request.type);
    const int K = static_cast<int>(request.signalFiles.size());

    // Progress events.
    int F = 0;
    if (several) {
        // An unreadable file returns -1 and is counted as no frames, so it cannot lower the total
        // of the others.
        for (const std::string& path : request.signalFiles) F += std::max(0, ReadDataFileFrameCount(path, report));
    } else {
        F = request.lastSignal - request.firstSignal + 1;
    }
    const int B = background ? request.lastBackground - request.firstBackground + 1 : 0;
    // The last argument counts one output per signal file. It matters only for co-adding, which
    // writes exactly that many.
    run.result.progressEvents = SpectrumProgressEvents(request.type, request.coAdd, F, B, K, K);
    auto ended = [&](EToolOutcome outcome) {
        run.result.outcome = outcome;
        run.result.firstSignal = run.first;
        run.result.lastSignal = run.last;
        return run.result;
    };
    // SingleBeamFromRange returns false for both cases, so the callback is asked which of them it
    // was.
    auto stoppedOrFailed = [&] { return callback.IsCancelled() ? EToolOutcome::Stopped : EToolOutcome::Failed; };

    if (background) {
        report.StatusLine("Calculating background single beam ...", true);
        int64_t time = 0;
        uint32_t scans = 0;
        if (!SingleBeamFromRange(run, *m_workspace, request.backgroundPath, request.firstBackground,
                                 request.lastBackground, run.background, time, scans, report))
            return ended(stoppedOrFailed());
    }
    for (const std::string& path : request.signalFiles) {
        const int count = ReadDataFileFrameCount(path, report);
        // A signal file that cannot be read is passed over, with the reason in the report, and the
        // next one is tried.
        if (count < 0) continue;
        const int digits = DecimalDigits(count);
        if (several) {
            run.first = 1;
            run.last = count;
        }
        int currentIndex = run.first - 1;
        // Differential absorbance has no background file: the first chosen frame of the signal
        // file itself serves as the starting reference.
        if (request.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) {
            report.StatusLine("Calculating initial background single beam ...", true);
            int64_t time = 0;
            uint32_t scans = 0;
            if (!SingleBeamFromRange(run, *m_workspace, path, run.first, run.first, run.background, time, scans, report))
                return ended(stoppedOrFailed());
        }
        const std::string base = SpectrumBaseOutputName(request.outputPath, path, request.type, several);
        // The number in a separate file's name is its frame number: frames 5 to 7 of a 120-frame
        // file become 005, 006 and 007.
        int number = !several && request.separateFiles ? run.first : 1;
        for (;;) {
            const std::string name = request.separateFiles ? NumberedOutputName(base, number++, digits) : base;
            WriteOutputs(run, path, name, currentIndex);
            ++currentIndex;
            if (callback.IsCancelled() || request.coAdd || !request.separateFiles) break;
            // currentIndex counts from 0 and last from 1: with last = 7 the loop ends when the
            // index reaches 7, after frame 7 was handled.
            if (currentIndex + 1 > run.last) break;
        }
    }
    report.StatusLine("Spectrum file(s) created", true);
    return ended(EToolOutcome::Completed);
}
