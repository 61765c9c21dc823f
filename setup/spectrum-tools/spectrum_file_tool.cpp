/*
 * Turns interferogram files into single beam, absorbance, transmittance or differential absorbance
 * spectra in SPC files. Check validates a request and asks before existing files are replaced; Run
 * then computes the background, goes through the signal files and has WriteOutputs write each
 * output. A single beam is made by reading frames, co-adding them with phase correction and
 * transforming the sum. For an output with several subfiles, worker threads compute the frames
 * after the first and record their messages, progress and stop checks; the calling thread replays
 * those in frame order and does the writing.
 */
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
#include "platform/user_interaction.h"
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
// Where the file header keeps the two-byte count that WriteOldSpcSubfileCount rewrites in place.
constexpr size_t kOldSubfileCountOffset = 34;

bool OpenForReading(CKavFile& file, const std::string& path)
{
    CFileException error;
    // Sharing is left open because several workers, each with an interferogram of its own, read
    // the same file at once.
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) return true;
    ShowMessage("Error occurred opening file \n\n" + path + "\n\n" + GetFileExceptionText(error.m_cause));
    return false;
}

bool IsFolder(const std::string& path)
{
    struct stat s {};
    // A path that stat cannot examine, such as an output not yet written, is no folder; a link to
    // a folder is one, since stat follows links.
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// The subfile count of an old-format SPC file, rewritten after each subfile so that a file
// whose run ended early counts what it holds.
bool WriteOldSpcSubfileCount(const std::string& path, int count)
{
    try {
        CFile file;
        if (!file.Open(path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::modeNoFollow)) return false;
        // Low byte first, whatever the machine: a count of 300 is stored as 0x2C, 0x01.
        const uint8_t bytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
        file.Seek(static_cast<int64_t>(kOldSubfileCountOffset), CFile::begin);
        file.Write(bytes, 2);
        file.Close();
        return true;
    } catch (const CFileException&) {
        // A failed seek, write or close becomes false like a failed open, so that WriteOutputs has
        // one way to end the file with a message.
        return false;
    }
}

// What computing a single beam on a worker thread would have done on the calling thread, in
// order: messages pumped, Stop asked, progress, status texts, log lines and sounds. A box (or
// anything else that asks the user) cannot be answered there: the frame is then computed
// again on the calling thread.
struct SStep {
    enum class Kind { Pump, CancelCheck, Advance, Status, Log, Sound };
    Kind kind;
    std::string text;
};

// The steps are replayed in the order they were added. Once callerOnly is set the whole record is
// ignored, because the calling thread computes the frame from the start and shows everything
// itself.
struct SStepRecord {
    std::vector<SStep> steps;
    bool callerOnly = false;
};

// The record of the single beam this worker thread computes; null on the calling thread.
thread_local SStepRecord* t_record = nullptr;

// A worker notes the question and goes on as if the answer were no. The calling thread asks the
// callback when it reaches this step in the replay, so a stop takes effect at the same point of
// the sequence as without workers.
bool Cancelled(const CCallback& callback)
{
    if (!t_record) return callback.IsCancelled();
    t_record->steps.push_back({SStep::Kind::CancelCheck, {}});
    return false;
}

// Stand-ins for the user interaction, the status log and the future scan time warning while
// single beams are computed ahead: the calling thread's calls pass through, a worker's are
// recorded.
class CAheadInteraction final : public IUserInteraction {
public:
    explicit CAheadInteraction(IUserInteraction& caller) : m_caller(caller) {}
    void SetStatusText(const std::string& text) override
    {
        if (t_record) t_record->steps.push_back({SStep::Kind::Status, text});
        else m_caller.SetStatusText(text);
    }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        if (!t_record) return m_caller.ShowMessageBox(text, buttons, icon, caption);
        t_record->callerOnly = true;
        // This answer just lets the worker's code run on. Nothing that follows from it is used,
        // since callerOnly makes the calling thread repeat the frame and ask the user there.
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    void PlaySound(const std::string& eventName) override
    {
        if (t_record) t_record->steps.push_back({SStep::Kind::Sound, eventName});
        else m_caller.PlaySound(eventName);
    }
    void PumpMessages() override
    {
        if (t_record) t_record->steps.push_back({SStep::Kind::Pump, {}});
        else m_caller.PumpMessages();
    }

private:
    IUserInteraction& m_caller;
};

class CAheadLogSink final : public IStatusLogSink {
public:
    // The caller's sink may be null, when no log is installed; texts written on the calling thread
    // are then dropped. Caller() gives it back for reinstalling when the look-ahead ends.
    explicit CAheadLogSink(IStatusLogSink* caller) : m_caller(caller) {}
    void Write(const std::string& text) override
    {
        if (t_record) t_record->steps.push_back({SStep::Kind::Log, text});
        else if (m_caller) m_caller->Write(text);
    }
    IStatusLogSink* Caller() const { return m_caller; }

private:
    IStatusLogSink* m_caller;
};

// The warning of the workers' interferograms: on a worker the frame is left to the calling
// thread, which shows it through the program's warning.
class CAheadScanTimeWarning final : public IFutureScanTimeWarning {
public:
    bool IsSuppressed() override
    {
        if (!t_record) return FutureScanTimeWarning().IsSuppressed();
        // Whether the warning shows depends on the calling thread's interferogram.
        t_record->callerOnly = true;
        // Answering that the warning is suppressed spares the worker the showing; ShowWarning
        // marks the record too, should it be called all the same.
        return true;
    }
    void ShowWarning(int32_t scanTime) override
    {
        if (t_record) t_record->callerOnly = true;
        else FutureScanTimeWarning().ShowWarning(scanTime);
    }
};

// Requests carry the type as an int, so a number outside the enumeration can get this far;
// WriteOutputs refuses it with a message.
bool IsType(int type, ESpectrumToolType t) { return type == static_cast<int>(t); }

// The spectrum a type forms from single beams, with the frame's interferogram as its template;
// null for single beams, which are written as they are.
std::unique_ptr<CSpectrum> NewSpectrumOfType(int type, const CInterferogram& source)
{
    // The transform size follows from the resolution in the frame's own header, so the spectrum
    // fits the interferogram it is formed from.
    const int M = CWavenumberAxis::FftSizeFromResolution(source.GetSourceParameters().Axis().GetResolution());
    // Both absorbance types share a class. They differ in what WriteOutputs passes as the other
    // beam: the background, or the frame before.
    if (IsType(type, ESpectrumToolType::Absorbance) || IsType(type, ESpectrumToolType::DifferentialAbsorbance))
        return std::make_unique<CAbsorbance>(M, source);
    if (IsType(type, ESpectrumToolType::Transmittance)) return std::make_unique<CTransmittance>(M, source);
    return nullptr;
}

// Forms the spectrum from the signal single beam against the background (or reference) one.
void FormSpectrum(int type, CSpectrum& spectrum, const CSingleBeam* signal, const CSingleBeam* against)
{
    CUserReport report;
    // The casts rely on the spectrum having come from NewSpectrumOfType with the same type.
    // Everything but transmittance is treated as absorbance, so single beams must not get here.
    if (IsType(type, ESpectrumToolType::Transmittance))
        static_cast<CTransmittance&>(spectrum).ComputeFromSingleBeams(signal, against, report);
    else
        static_cast<CAbsorbance&>(spectrum).ComputeFromSingleBeams(signal, against, true, report);
    ShowUserReport(report);
}

// A worker a core, up to four: the calling thread only writes (about a fifth of a frame's work),
// so on two cores two workers keep both busy where one would leave one core mostly idle.
int DefaultLookAheadThreads()
{
    // hardware_concurrency may give 0 when the number is unknown. 0 and 1 both mean no workers,
    // and the calling thread then computes every frame; 2 cores give 2 workers, 8 give 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : static_cast<int>(std::min(cores, 4u));
}

} // namespace

// The state of one call of Run. The request and callback are held by reference and must outlive
// it. The background is complete before workers start and they read it without a lock, so it must
// not change until End. The signal is the beam being written, exchanged with a slot's beam for
// frames computed ahead. first and last are the current file's frames, counted from 1.
struct CSpectrumFileTool::SRun {
    const SSpectrumFileRequest& request;
    CCallback& callback;
    SSpectrumRunResult result;
    std::unique_ptr<CSingleBeam> background;
    std::unique_ptr<CSingleBeam> signal;
    int first = 1;
    int last = 1;
};

// What one computation needs to itself. The transform objects stay from frame to frame, and work
// holds the frame read last. The tool has one workspace for the calling thread and every slot has
// another, so two threads never share one.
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
    // The state tells who may touch the rest: the worker while Busy, the calling thread while
    // Taken. A slot goes from Free to Busy, Done, Taken and back to Free; End sets it to Free
    // directly. State changes happen under the mutex, but the workspace and beam are used outside
    // it on the strength of the state.
    struct SSlot {
        enum class EState { Free, Busy, Done, Taken };
        SWorkspace workspace;
        std::unique_ptr<CSingleBeam> beam;
        EState state = EState::Free;
        int frame = 0;
        bool ok = false;
        int64_t time = 0;
        uint32_t scans = 0;
        SStepRecord record;
        std::exception_ptr error;
        std::unique_ptr<CSpectrum> formed;   // absorbance or transmittance of the frame
    };

    CLookAhead(CSpectrumFileTool& tool, int threads) : m_tool(tool)
    {
        // Two slots a worker: four workers share eight. The interferograms are made here and not
        // left to SingleBeamFromRange, because they must have the recording scan time warning
        // before their first header is read.
        for (int i = 0; i < 2 * threads; ++i) {
            auto slot = std::make_unique<SSlot>();
            slot->workspace.work = std::make_unique<CInterferogram>();
            slot->workspace.work->GetScanHeader().SetScanTimeWarning(&m_warning);
            m_slots.push_back(std::move(slot));
        }
        // The threads start after the last slot is in place, as m_slots is not changed again. They
        // go to sleep at once, since m_next is 1 and m_last 0 until the first Begin.
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Work(); });
            // Linux takes names of at most 15 characters; a longer one would be refused.
            pthread_setname_np(m_threads.back().native_handle(), "beam ahead");
        }
    }

    ~CLookAhead()
    {
        {
            // Set under the mutex so that a worker which has just tested the condition and is
            // about to sleep cannot miss the notification. A busy worker finishes its frame first,
            // and join waits for that, so the members are still there for it.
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
    // before, whose copies the slots fill. Until End the user interaction and the status log are
    // stand-ins that record what the workers would show (the slots' interferograms have their own
    // scan time warning).
    void Begin(SRun& run, const std::string& path, int first, int last, const CSingleBeam& beam)
    {
        // Installed before the range is published: a worker may start as soon as it sees the
        // frames, and must then find the recording interaction and log sink in place.
        m_standIns = std::make_unique<SStandIns>();
        {
            std::lock_guard lock(m_mutex);
            m_run = &run;
            m_path = path;
            m_first = m_next = first;
            m_last = last;
            // Differential absorbance is left out, because it needs the beam of the frame before,
            // which another worker may still be computing. For that type the workers deliver
            // single beams and WriteOutputs forms the spectra in order.
            m_forms = IsType(run.request.type, ESpectrumToolType::Absorbance)
                      || IsType(run.request.type, ESpectrumToolType::Transmittance);
            // Workers may not create single beams, so each slot gets one to fill beforehand. A
            // frame whose point count differs from this beam's is handed back to the calling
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
            // Cuts the range off at the last frame handed out: with m_next at 7 it becomes 6, and
            // no worker finds another frame.
            m_last = m_next - 1;
            // Workers under way still use the run, the path and the beams, so nothing may be taken
            // from them before their slots leave Busy.
            m_changed.wait(lock, [&] {
                return std::none_of(m_slots.begin(), m_slots.end(),
                                    [](const auto& slot) { return slot->state == SSlot::EState::Busy; });
            });
            // Covers frames that were computed but never taken, as after a stop, and lets go of
            // their spectra and errors.
            for (auto& slot : m_slots) {
                slot->state = SSlot::EState::Free;
                slot->formed.reset();
                slot->error = nullptr;
            }
        }
        // Last, once no worker is busy, because a worker could otherwise still call the
        // interaction or the sink while they are being destroyed.
        m_standIns.reset();
    }

    // The slot of the frame, once computed; null for a frame outside the range. Frames are
    // taken in order.
    SSlot* Take(int frame)
    {
        std::unique_lock lock(m_mutex);
        // Null sends the caller to compute the frame itself, and also prevents a wait for a frame
        // that no worker will ever pick up.
        if (frame < m_first || frame > m_last) return nullptr;
        SSlot* taken = nullptr;
        // Workers may finish out of order, say frame 4 before frame 3, so the test looks for the
        // exact frame. Frames are handed out in rising order, so the one wanted next gets a slot
        // before any later frame can fill them all.
        m_changed.wait(lock, [&] {
            for (auto& slot : m_slots)
                if (slot->state == SSlot::EState::Done && slot->frame == frame) taken = slot.get();
            return taken != nullptr;
        });
        taken->state = SSlot::EState::Taken;
        return taken;
    }

    // Taken slots are free for the next frames.
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            for (auto& slot : m_slots)
                if (slot->state == SSlot::EState::Taken) slot->state = SSlot::EState::Free;
        }
        // Workers may be asleep for want of a free slot, not of frames.
        m_changed.notify_all();
    }

private:
    void Work()
    {
        for (;;) {
            SSlot* slot = nullptr;
            {
                std::unique_lock lock(m_mutex);
                // Work needs both a frame left in the range and a slot to put it in. Quitting wins
                // over frames that are still waiting.
                m_changed.wait(lock, [&] { return m_quit || (m_next <= m_last && FreeSlot()); });
                if (m_quit) return;
                slot = FreeSlot();
                // Claiming the slot and the frame number under the same lock keeps two workers
                // from computing the same frame or sharing a slot.
                slot->state = SSlot::EState::Busy;
                slot->frame = m_next++;
            }
            SStepRecord record;
            bool ok = false;
            int64_t time = 0;
            uint32_t scans = 0;
            std::exception_ptr error;
            std::unique_ptr<CSpectrum> formed;
            t_record = &record;
            try {
                ok = m_tool.SingleBeamFromRange(*m_run, slot->workspace, m_path, slot->frame, slot->frame, slot->beam,
                                                time, scans);
                // A frame that goes back to the calling thread is computed again there, so forming
                // its spectrum here would be wasted.
                if (ok && m_forms && !record.callerOnly) {
                    formed = NewSpectrumOfType(m_run->request.type, *slot->workspace.work);
                    FormSpectrum(m_run->request.type, *formed, slot->beam.get(), m_run->background.get());
                }
            } catch (...) {
                // An exception that left the thread function would end the program. It is kept in
                // the slot instead, and SingleBeamOfFrame rethrows it on the calling thread after
                // the replay.
                error = std::current_exception();
            }
            t_record = nullptr;
            {
                std::lock_guard lock(m_mutex);
                slot->record = std::move(record);
                slot->ok = ok;
                slot->time = time;
                slot->scans = scans;
                slot->error = error;
                slot->formed = std::move(formed);
                slot->state = SSlot::EState::Done;
            }
            m_changed.notify_all();
        }
    }

    // To be called with the mutex held, since it reads the states of all slots.
    SSlot* FreeSlot() const
    {
        for (const auto& slot : m_slots)
            if (slot->state == SSlot::EState::Free) return slot.get();
        return nullptr;
    }

    // Installed from Begin to End.
    struct SStandIns {
        // Members are built in the order of their declaration: interaction takes hold of the
        // caller's interaction before scoped gets to work, and sink remembers the caller's sink
        // before the body replaces it.
        SStandIns() : interaction(UserInteraction()), scoped(interaction), sink(GetStatusLogSink())
        {
            SetStatusLogSink(&sink);
        }
        // The body runs before the members are destroyed, so the log is back on the caller's sink
        // while the recording one still exists.
        ~SStandIns() { SetStatusLogSink(sink.Caller()); }
        SStandIns(const SStandIns&) = delete;
        SStandIns& operator=(const SStandIns&) = delete;
        CAheadInteraction interaction;
        CScopedUserInteraction scoped;
        CAheadLogSink sink;
    };

    CSpectrumFileTool& m_tool;
    // Given to the slots' interferograms (and so to their copies); lives as long as the slots.
    CAheadScanTimeWarning m_warning;
    std::unique_ptr<SStandIns> m_standIns;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex.
    SRun* m_run = nullptr;
    std::string m_path;
    int m_first = 1;
    int m_next = 1;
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

// Takes the stop scan in the header as the number of frames, without looking at the frames
// themselves. -1 means that the file could not be opened or its header was not accepted.
int ReadDataFileFrameCount(const std::string& path)
{
    CInterferogram header;
    if (!OpenForReading(*header.GetFile(), path)) return -1;
    const bool ok = ShowUserReportAndPass(header.ReadHeaderFromFile(), header.GetReport());
    header.GetFile()->Abort();
    return ok ? header.GetSourceParameters().Acquisition().GetStopScan() : -1;
}

// Has to match the calls of Advance in a run: one for each frame read, one for each single beam
// and one for each spectrum written. Ten frames as separate single beams give 30; co-added into
// one output they give 10 + 2 = 12. A background of five frames adds five and one for its beam.
// Whoever adds or moves an Advance must change this too.
int SpectrumProgressEvents(int type, bool coAdd, int F, int B, int K, int O)
{
    const int base = coAdd ? F + 2 * O : 3 * F;
    if (type == static_cast<int>(ESpectrumToolType::SingleBeam)) return base;
    if (type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) return base + K + 1;
    return base + B + 1;
}

CSpectrumFileTool::CSpectrumFileTool(CMemoryPool* pool)
    : CSpectrumFileTool(std::make_shared<CWaterLineAlignment>(pool), pool)
{
}

CSpectrumFileTool::CSpectrumFileTool(std::shared_ptr<IWaterLineAlignment> alignment, CMemoryPool* pool)
    : m_workspace(std::make_unique<SWorkspace>()), m_lookAheadThreads(DefaultLookAheadThreads()),
      m_alignment(std::move(alignment)), m_pool(pool)
{
}

// Defined here, where the workspace and look-ahead types are complete, as unique_ptr needs to
// delete them.
CSpectrumFileTool::~CSpectrumFileTool() = default;

// Stops at the first problem and returns the control that should get the focus, or None where no
// single one fits. The order counts: later steps rely on earlier ones, as the use of
// signalFiles.front() does on the test for an empty list.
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
        // Frames count from 1, so the number of frames is itself a valid choice: in a file of 20,
        // frame 20 passes and 21 does not.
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
    // Co-adding leaves one spectrum per signal file, so there is nothing to spread over numbered
    // files.
    if (r.coAdd && r.separateFiles) return SToolCheck::Fail(EToolFocus::None);
    if (r.signalFiles.empty() || r.signalFiles.front().empty()) {
        ShowMessage("Please select a signal interferogram file.");
        return SToolCheck::Fail(EToolFocus::SignalButton);
    }
    // With several files the chosen range is not used: Run takes every frame of each file, so
    // there is nothing to compare here.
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
    // With several files the output path is only the start of the names, which
    // SpectrumBaseOutputName makes for each signal file below.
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
        // -1 means that no file has been read yet: the first one sets the class and the others are
        // compared with it.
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
        // Without separate files there is one name to look at, so the loop runs once. from == to
        // later also chooses the question about a single file.
        int from = 1, to = 1;
        if (r.separateFiles) {
            from = several ? 1 : r.firstSignal;
            to = several ? count : r.lastSignal;
        }
        // The digits follow the frame count of the whole file and not the chosen range. Run does
        // the same; if the two differed, the names asked about here would not be the ones written.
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
            // One answer covers all outputs of this signal file, so the search ends at the first
            // that exists.
            break;
        }
    }
    return SToolCheck::Pass();
}

// Takes one step of the total that SpectrumProgressEvents predicted. The count belongs to the
// calling thread: a worker's step is recorded and is counted when SingleBeamOfFrame replays it.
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

// Makes one single beam from frames first to last and leaves it in slot, reusing the beam there if
// its point count fits. It runs on the calling thread and on workers alike, so its working data is
// in the workspace and the arguments, and whatever the user sees goes through calls that can be
// recorded. The pool and the alignment are shared between the threads. time ends as that of the
// last frame, scans as the sum over the frames. After false, slot must not be taken as this
// range's beam.
bool CSpectrumFileTool::SingleBeamFromRange(SRun& run, SWorkspace& workspace, const std::string& path, int first,
                                            int last, std::unique_ptr<CSingleBeam>& slot, int64_t& time,
                                            uint32_t& scans)
{
    const CCallback& callback = run.callback;
    if (!workspace.work) workspace.work = std::make_unique<CInterferogram>();
    CInterferogram& work = *workspace.work;
    std::unique_ptr<CFormanPhaseCorrection>& forman = workspace.forman;
    std::unique_ptr<CMertz>& mertz = workspace.mertz;
    // An earlier call that gave up midway, for instance on a stop, can have left its file open.
    if (work.GetFile()->IsOpen()) work.GetFile()->Abort();
    if (!OpenForReading(*work.GetFile(), path)) return false;
    if (!ShowUserReportAndPass(work.ReadHeaderFromFile(), work.GetReport())) return false;
    const double resolution = work.GetSourceParameters().Axis().GetResolution();
    const int n = CWavenumberAxis::PointsFromResolution(resolution);
    const EPhaseMethod method = run.request.phaseMethod;
    try {
        // Just the object for the chosen method is made, and it is kept for later frames. On a
        // change of point count the old one is released first, so that the two do not take up
        // memory together.
        if (method == EPhaseMethod::Mertz) {
            if (mertz && mertz->GetPointCount() != n) mertz.reset();
            if (!mertz) mertz = std::make_unique<CMertz>(n, 1, m_pool);
        } else {
            if (forman && forman->GetPointCount() != n) forman.reset();
            if (!forman) forman = std::make_unique<CFormanPhaseCorrection>(n, m_pool);
        }
    } catch (const std::bad_alloc& shortage) {
        CUserReport report;
        AppendCarriedReport(shortage, report);
        ShowUserReport(report);
        ShowErrorWithLocation(kTextInsufficientMemory, "spectrum_file_tool.cpp", __LINE__);
        ShowStatusMessage("Memory Error Detected", true);
        return false;
    } catch (const CFftMisuseException& misuse) {
        CUserReport report;
        AppendCarriedReport(misuse, report);
        ShowUserReport(report);
        ShowStatusMessage("Error Detected", true);
        return false;
    }
    CCoAdd& coAdd = workspace.coAdd;
    try {
        coAdd.SetIntfgmSize(n);
    } catch (const CCoAddError&) {
        ShowUserReport(coAdd.GetReport());
        ShowStatusMessage("Error Detected", true);
        return false;
    }

    scans = 0;
    for (int k = first; k <= last; ++k) {
        // Pumping first lets a waiting click on Stop be handled, so that the check sees it before
        // the next frame is read.
        UserInteraction().PumpMessages();
        if (Cancelled(callback)) return false;
        if (!ShowUserReportAndPass(work.ReadFrameFromFile(k), work.GetReport())) return false;
        std::unique_ptr<CInterferogram> recentred;
        const CInterferogram* frame = &work;
        // A frame with an unexpected number of points is replaced by a recentred copy for the
        // samples alone; the header and the time still come from work. The samples point into the
        // copy, so it has to live until the frame has been added.
        if (!work.HasExpectedPointCount()) {
            recentred = std::make_unique<CInterferogram>(work, true);
            frame = recentred.get();
        }
        scans += work.GetScanHeader().GetScansCoAdded();
        const float* samples = frame->GetCollectionBuffer().GetData();
        try {
            // For Mertz the samples are added as read and the rest is left to the transform of the
            // sum. The Forman methods correct each frame before it is added.
            if (method == EPhaseMethod::Mertz) {
                coAdd.AddInterferogram(samples);
            } else {
                forman->Correct(samples, static_cast<int>(method), kFormanSquaredParabolicWindow);
                coAdd.AddInterferogram(forman->GetCorrectedInterferogram());
            }
        } catch (const CFftMisuseException&) {
            // The frame is left out and the loop goes on: if the correction fails for one of five
            // frames, the other four make the beam. If none is left, the accepted count after the
            // loop ends the computation.
            ShowStatusMessage(StringPrintf("Data error in FORMAN, interferogram %d", k), true);
        }
        time = work.GetTime(run.request.timeZone);
        Advance(run);
    }
    // Closes the file but leaves work as it was read, since it still serves as the template for a
    // new single beam and, through source, for the spectrum.
    work.GetFile()->Abort();
    UserInteraction().PumpMessages();
    if (Cancelled(callback)) return false;

    const std::string description =
        first == last ? StringPrintf("single beam from frame %d of ", first) + path
                      : StringPrintf("single beam from frames %d to %d of ", first, last) + path;
    // A range the co-add rejected entirely, or a transform that failed, gives no single beam.
    if (coAdd.GetAcceptedCount() == 0) {
        ShowStatusMessage("No interferogram accepted for the " + description, true);
        return false;
    }
    int m = 0;
    std::vector<double> values;
    std::vector<float>& spectrum = workspace.spectrum;
    try {
        const float* coAdded = coAdd.GetCoAddedInterferogram();
        if (method == EPhaseMethod::Mertz) {
            // The spectrum has half as many points as the transform: a length of 4096 gives 2048
            // values, and the buffer must be that large before Transform writes to it.
            m = mertz->GetFftLength() / 2;
            values.resize(static_cast<size_t>(m));
            mertz->Transform(coAdded, values.data());
        } else {
            m = forman->GetOutputLength();
            spectrum.resize(static_cast<size_t>(m));
            forman->TransformToSpectrum(coAdded, spectrum.data());
        }
    } catch (const CFftMisuseException&) {
        ShowStatusMessage("Data error in FORMAN calculating single beam", true);
        return false;
    } catch (const CCoAddError&) {
        ShowUserReport(coAdd.GetReport());
        ShowStatusMessage("Error Detected", true);
        return false;
    }
    if (!slot || slot->GetPointCount() != m) {
        // Single beams are made on the calling thread only.
        if (t_record) {
            t_record->callerOnly = true;
            return false;
        }
        try {
            slot = std::make_unique<CSingleBeam>(m, work);
        } catch (const std::bad_alloc&) {
            ShowStatusMessage("Memory error detected", true);
            ShowErrorWithLocation(kTextInsufficientMemory, "spectrum_file_tool.cpp", __LINE__);
            return false;
        }
    }
    // The Mertz transform delivers doubles and the Forman one floats, so each reaches the beam
    // through its own overload of SetData.
    if (method == EPhaseMethod::Mertz) {
        CDoubleVector data(static_cast<uint32_t>(m));
        std::copy(values.begin(), values.end(), data.GetValues());
        slot->SetData(data);
    } else {
        slot->SetData(m, spectrum.data());
    }
    slot->SetTime(time);
    if (run.request.align) {
        CUserReport alignment;
        // A failed alignment is logged and does not fail the single beam.
        const bool aligned = slot->AlignWaterLinesWithDefaults(*m_alignment, nullptr, alignment);
        ShowUserReport(alignment);
        WriteStatusLog((aligned ? "Water line alignment succeeded on " : "Water line alignment failed on ")
                       + description);
    }
    UserInteraction().PumpMessages();
    if (Cancelled(callback)) return false;
    // The step for the finished beam, on top of one for each frame: frames 1 to 4 make five steps
    // in all.
    Advance(run);
    return true;
}

// Puts the beam of a frame into run.signal, from a worker's slot if there is one, else by
// computing it here. source then points to the interferogram the frame was read into, which
// belongs to the slot or the tool's workspace and is good until the slot is released or the
// workspace used again. formed stays null unless a worker has formed the spectrum.
bool CSpectrumFileTool::SingleBeamOfFrame(SRun& run, CLookAhead* ahead, const std::string& path, int frame,
                                          int64_t& time, uint32_t& scans, const CInterferogram*& source,
                                          std::unique_ptr<CSpectrum>& formed)
{
    CLookAhead::SSlot* slot = ahead ? ahead->Take(frame) : nullptr;
    // A slot marked callerOnly is passed over without replaying any of its steps, so the
    // computation below does not show anything twice. It stays Taken until the next Release.
    if (slot && !slot->record.callerOnly) {
        for (const SStep& step : slot->record.steps) {
            switch (step.kind) {
            case SStep::Kind::Pump: UserInteraction().PumpMessages(); break;
            case SStep::Kind::CancelCheck:
                // Steps recorded after this point are not shown and the finished beam is not used,
                // as if the computation had stopped here.
                if (run.callback.IsCancelled()) return false;
                break;
            case SStep::Kind::Advance: Advance(run); break;
            case SStep::Kind::Status: UserInteraction().SetStatusText(step.text); break;
            case SStep::Kind::Log:
                if (IStatusLogSink* sink = GetStatusLogSink()) sink->Write(step.text);
                break;
            case SStep::Kind::Sound: UserInteraction().PlaySound(step.text); break;
            }
        }
        // Errors and failures come after the replay, so the user has already seen the messages
        // that led to them.
        if (slot->error) std::rethrow_exception(slot->error);
        if (!slot->ok) return false;
        // Swapped and not moved, because the slot needs a beam for its next frame and its worker
        // may not create one. It gets the beam of the frame just written.
        std::swap(run.signal, slot->beam);
        formed = std::move(slot->formed);
        time = slot->time;
        scans = slot->scans;
        source = slot->workspace.work.get();
        return true;
    }
    const bool ok = SingleBeamFromRange(run, *m_workspace, path, frame, frame, run.signal, time, scans);
    source = m_workspace->work.get();
    return ok;
}

// Writes one output: a single spectrum if frames are co-added, go to separate files or the range
// has just one, otherwise a subfile for each frame of the range. currentIndex counts from 0, so 4
// means that frame 5 comes first. A frame that fails or a stop ends the output and keeps the
// subfiles written so far.
void CSpectrumFileTool::WriteOutputs(SRun& run, const std::string& signalPath, const std::string& name,
                                     int& currentIndex)
{
    const SSpectrumFileRequest& r = run.request;
    const int start = currentIndex;
    const bool one = r.coAdd || r.separateFiles || run.first == run.last;
    const int count = one ? 1 : run.last - run.first + 1;
    ShowStatusMessage("Creating " + name, true);

    std::unique_ptr<CSingleBeam> reference;
    // Run has put the beam of the file's first frame into run.background. The reference is a copy
    // because it moves on with the frames of this output, so that the third subfile is formed
    // against the second frame, while the original stays as it is.
    if (r.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance) && run.background)
        reference = std::make_unique<CSingleBeam>(*run.background);

    // The frames after the first of a multi-spectrum file are computed ahead.
    struct SEnding {
        CLookAhead* ahead = nullptr;
        // Runs on every way out, be it a break, the return or an exception. The workers use the
        // run of the caller and must be finished with it before this method is left.
        ~SEnding()
        {
            if (ahead) ahead->End();
        }
    } ending;
    // A reference, so that setting it after the first frame also arms the ending.
    CLookAhead*& ahead = ending.ahead;
    int written = 0;
    for (int j = 0; j < count; ++j) {
        const int frame = start + 1 + j;
        int64_t time = 0;
        uint32_t scans = 0;
        const CInterferogram* source = nullptr;
        std::unique_ptr<CSpectrum> formed;
        if (r.coAdd) {
            if (!SingleBeamFromRange(run, *m_workspace, signalPath, run.first, run.last, run.signal, time, scans))
                break;
            source = m_workspace->work.get();
        } else if (!SingleBeamOfFrame(run, ahead, signalPath, frame, time, scans, source, formed)) {
            break;
        }
        const bool differential = IsType(r.type, ESpectrumToolType::DifferentialAbsorbance);
        if (!differential && !IsType(r.type, ESpectrumToolType::Absorbance)
            && !IsType(r.type, ESpectrumToolType::Transmittance) && !IsType(r.type, ESpectrumToolType::SingleBeam)) {
            ShowMessage("Unknown spectrum type requested.");
            return;
        }
        // Workers start once the first frame has succeeded, because its beam is the pattern for
        // those of the slots. For an output of frames 1 to 10, Begin gets 2 to 10. The threads are
        // kept for later outputs and replaced only if their number is to change.
        if (j == 0 && count > 1 && m_lookAheadThreads > 0) {
            if (!m_lookAhead || m_lookAhead->GetThreads() != m_lookAheadThreads)
                m_lookAhead = std::make_unique<CLookAhead>(*this, m_lookAheadThreads);
            m_lookAhead->Begin(run, signalPath, frame + 1, start + count, *run.signal);
            ahead = m_lookAhead.get();
        }

        if (formed) {
            // The worker has formed the spectrum and the beam was swapped out, so nothing more is
            // needed from the slot.
            if (ahead) ahead->Release();
        } else {
            // The spectrum takes the frame's interferogram as its template; after that the
            // slot that read it is free.
            formed = NewSpectrumOfType(r.type, *source);
            // Released before the spectrum is formed, so that a worker can use the slot meanwhile.
            // From here on source may be overwritten and must not be read.
            if (ahead) ahead->Release();
            if (formed)
                FormSpectrum(r.type, *formed, run.signal.get(), differential ? reference.get() : run.background.get());
            // After the forming, which still needs the beam of the frame before.
            if (differential) *reference = *run.signal;
        }
        const CSpectrum* output = run.signal.get();
        if (formed) output = formed.get();
        if (r.truncate) {
            // Changes the output in place. For single beams that is run.signal itself; if its
            // point count no longer fits the next frame, SingleBeamFromRange makes a new beam.
            const_cast<CSpectrum*>(output)->Truncate(r.truncateStart, r.truncateEnd);
            ShowUserReport(output->GetReport());
        }

        const CProcessingSourceParameters& p = output->GetSourceParameters();
        const int64_t fileTime = UtcToWallClockForData(time, p, r.timeZone);
        const std::string memo = p.Acquisition().GetMemoLine1();
        bool ok = false;
        const bool singleBeam = r.type == static_cast<int>(ESpectrumToolType::SingleBeam);
        // Read after the truncation, so that the limits in the file match the data that is left.
        const double x1 = p.Axis().GetFirstWavenumber(), x2 = p.Axis().GetLastWavenumber();
        // The first spectrum creates the file and gives the planned number of subfiles; the later
        // ones are appended under numbers from 1, so the second frame (j = 1) becomes subfile 2.
        if (one || j == 0) {
            const uint32_t subfiles = static_cast<uint32_t>(count);
            ok = singleBeam ? CSpcWriter::WriteArray(subfiles, *output->GetData(), name, kSingleBeamYType, kOldSpcFormat,
                                                     x1, x2, fileTime, scans, memo)
                            : CSpcWriter::WriteSpectrumRange(subfiles, output, name, kOldSpcFormat, x1, x2, fileTime,
                                                             scans, memo);
        } else {
            CUserReport report;
            ok = singleBeam ? CSpcWriter::AppendSubfile(static_cast<uint32_t>(j + 1), *output->GetData(), name,
                                                        kSingleBeamYType, kOldSpcFormat, fileTime, scans, report)
                            : CSpcWriter::AppendSpectrumSubfile(static_cast<uint32_t>(j + 1), output, name,
                                                                kOldSpcFormat, fileTime, scans, report);
            ShowUserReport(report);
        }
        // The header of a multi-spectrum file counts the subfiles it holds.
        if (ok && !one) ok = WriteOldSpcSubfileCount(name, j + 1);
        if (!ok) {
            ShowMessage("Error occurred converting data to an SPC format file.\n" + name + " not created.");
            break;
        }
        // The file is listed only once its first spectrum is written, with a count that is then
        // raised for each subfile. Both lists grow together, so that equal positions belong to the
        // same file.
        if (written == 0) run.result.filesWritten.push_back(name), run.result.subfilesWritten.push_back(0);
        ++written;
        run.result.subfilesWritten.back() = written;
        Advance(run);
    }
    // Stays at the frame this output began with; Run moves it on by one for the next separate
    // file.
    currentIndex = start;
}

// Expects a request that Check has passed: ranges and paths are used as they are, and existing
// outputs are replaced without a further question.
SSpectrumRunResult CSpectrumFileTool::Run(const SSpectrumFileRequest& request, CCallback& callback)
{
    SRun run {request, callback, {}, nullptr, nullptr, request.firstSignal, request.lastSignal};
    const bool several = request.signalFiles.size() > 1;
    const bool background = SpectrumTypeUsesBackground(request.type);
    const int K = static_cast<int>(request.signalFiles.size());

    // Progress events.
    int F = 0;
    if (several) {
        // An unreadable file gives -1, which must not reduce the sum; the loop over the files
        // skips it as well.
        for (const std::string& path : request.signalFiles) F += std::max(0, ReadDataFileFrameCount(path));
    } else {
        // Both ends count: frames 3 to 7 are five.
        F = request.lastSignal - request.firstSignal + 1;
    }
    const int B = background ? request.lastBackground - request.firstBackground + 1 : 0;
    run.result.progressEvents = SpectrumProgressEvents(request.type, request.coAdd, F, B, K, K);
    // Every way out goes through here, so the result always carries the outcome and the frame
    // range last in use. With several files that is the range of the last one read.
    auto ended = [&](EToolOutcome outcome) {
        run.result.outcome = outcome;
        run.result.firstSignal = run.first;
        run.result.lastSignal = run.last;
        return run.result;
    };
    // A missing single beam does not say why it is missing; the callback tells a stop by the user
    // from a failure.
    auto stoppedOrFailed = [&] { return callback.IsCancelled() ? EToolOutcome::Stopped : EToolOutcome::Failed; };

    if (background) {
        ShowStatusMessage("Calculating background single beam ...", true);
        int64_t time = 0;
        uint32_t scans = 0;
        // The whole background range is co-added into one beam, which then serves all signal
        // files.
        if (!SingleBeamFromRange(run, *m_workspace, request.backgroundPath, request.firstBackground,
                                 request.lastBackground, run.background, time, scans))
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
        // Each file starts from its own first frame, so one file's last frame does not become the
        // reference for the next. run.background is free for this, as this type has no background
        // file.
        if (request.type == static_cast<int>(ESpectrumToolType::DifferentialAbsorbance)) {
            ShowStatusMessage("Calculating initial background single beam ...", true);
            int64_t time = 0;
            uint32_t scans = 0;
            if (!SingleBeamFromRange(run, *m_workspace, path, run.first, run.first, run.background, time, scans))
                return ended(stoppedOrFailed());
        }
        const std::string base = SpectrumBaseOutputName(request.outputPath, path, request.type, several);
        // Separate files carry the numbers of their frames: frames 5 to 8 of a single file give
        // numbers 5 to 8. With several files each range starts at 1, and so do the numbers.
        int number = !several && request.separateFiles ? run.first : 1;
        // One pass writes everything unless separate files are wanted; then each pass writes one
        // frame. For frames 5 to 8 currentIndex starts at 4 and is 8 after the fourth pass, where
        // 8 + 1 > 8 ends the loop.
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
