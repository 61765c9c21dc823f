#include "app/document/frame_writer.h"

#include "app/document/document_host.h"
#include "app/document/document_processing.h"
#include "app/document/document_texts.h"
#include "app/document/frame_spectra.h"
#include "core/results/data_to_save.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/spectrum.h"
#include "core/util/kav_file.h"
#include "core/util/string_printf.h"
#include "core/util/system_utils.h"
#include "platform/run_fault.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

// How long the station waits for followers that read a header it rewrites (then it writes).
constexpr int kHeaderLockWaitMs = 1000;

// The length of the file the run holds open, whatever its name leads to now.
uint64_t OpenLength(const CFile& file)
{
    try {
        return file.GetLength();
    } catch (const CFileException&) {
        return 0;
    }
}

} // namespace

CFrameWriter::CFrameWriter(IDocumentWindowHost& host, CDocumentProcessing& processing, CFrameSpectra& spectra, CRunLink run)
    : m_windows(host), m_processing(processing), m_spectra(spectra), m_link(std::move(run))
{
}

// The frame's outcome counted for AccountFrame: a skip for a full disk is remembered with its
// path, any other failure as one.
namespace {
void NoteOutcome(CFrameWriter::FrameSave saved, const std::string& path, std::string& skippedPath, bool& failed)
{
    if (saved == CFrameWriter::kFrameSkipped && skippedPath.empty()) skippedPath = path;
    if (saved == CFrameWriter::kFrameFailed) failed = true;
}

std::string ClockText(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}
} // namespace

bool CFrameWriter::SaveFrameData(CKavFile& file, CSpectrum& spectrum, const std::string& path, const std::string& label)
{
    return SaveFrame(file, spectrum, path, label) != kFrameFailed;
}

bool CFrameWriter::SaveFrameDataReported(CKavFile& file, CSpectrum& spectrum, const std::string& path,
                                         const std::string& label)
{
    return SaveFrame(file, spectrum, path, label) == kFrameWritten;
}

CFrameWriter::FrameSave CFrameWriter::SaveFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path,
                                                const std::string& label)
{
    const FrameSave saved = WriteFrame(file, spectrum, path, label);
    NoteOutcome(saved, path, m_frameSkippedPath, m_frameFailed);
    return saved;
}

CFrameWriter::FrameSave CFrameWriter::WriteFrame(CKavFile& file, CSpectrum& spectrum, const std::string& path,
                                                 const std::string& label)
{
    if (!CheckDiskSpace(path)) {
        SayFrameSkipped(path, label);
        return kFrameSkipped;
    }
    SayDiskSpaceBack(path, label);
    // The frame counted in the header is the one about to be written: the count before it is
    // what the file should hold now.
    int before = spectrum.GetSourceParameters().Acquisition().GetStopScan() - 1;
    COutputFileWatch::CWritten last{};
    if (m_watch.Find(path, last) && last.frames > 0 && last.length > CIntFileHdr::kSize) {
        const uint64_t frameBytes = (last.length - CIntFileHdr::kSize) / static_cast<uint64_t>(last.frames);
        if (!TakeChangedFile(file, path, "data file", CIntFileHdr::kSize, frameBytes, before))
            return kFrameFailed;
        spectrum.GetSourceParameters().Acquisition().SetStopScan(static_cast<int16_t>(before + 1));
    }
    uint64_t end = 0;
    try {
        end = file.SeekToEnd();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekEnd, path, error.m_cause);
        m_link.stop("Stop since writing spectrum data failed");
        return kFrameFailed;
    }
    bool written = false;
    try {
        written = ShowUserReportAndPass(spectrum.WriteFrame(file, path), spectrum.GetReport());
    } catch (const CFileException&) {
        written = false;
    }
    if (!written) {
        // A frame cut short would shift every later frame: the file goes back to its whole
        // frames.
        try {
            file.SetLength(end);
        } catch (const CFileException&) {
            // The failed write is reported just below; a file that cannot be cut back keeps its tail.
        }
        ShowMessage("Error writing " + label + " data");
        m_link.stop("Stop since writing spectrum data failed");
        return kFrameFailed;
    }
    try {
        file.SeekToBegin();
    } catch (const CFileException& error) {
        ShowFileIoError(kTextSeekBegin, path, error.m_cause);
        m_link.stop("Stop since writing spectrum data failed");
        return kFrameFailed;
    }
    bool header = false;
    try {
        CFileRangeLock lock(file, 0, CIntFileHdr::kSize, true, kHeaderLockWaitMs);
        header = ShowUserReportAndPass(spectrum.WriteSourceHeader(file, path), spectrum.GetReport());
    } catch (const CFileException&) {
        header = false;
    }
    if (!header) {
        ShowMessage("Error writing frame independent parameters");
        m_link.stop("Stop since writing spectrum data failed");
        return kFrameFailed;
    }
    FlushOutputFile(file);
    m_watch.Remember(path, spectrum.GetSourceParameters().Acquisition().GetStopScan(), OpenLength(file));
    m_link.modified();
    return kFrameWritten;
}

bool CFrameWriter::SaveFrameResults()
{
    const std::string path = m_processing.resultsFile->GetFileName();
    const FrameSave saved = WriteResultsRecord(path);
    NoteOutcome(saved, path, m_frameSkippedPath, m_frameFailed);
    return saved != kFrameFailed;
}

CFrameWriter::FrameSave CFrameWriter::WriteResultsRecord(const std::string& path)
{
    if (!CheckDiskSpace(path)) {
        SayFrameSkipped(path, "results");
        return kFrameSkipped;
    }
    SayDiskSpaceBack(path, "results");
    CKavFile& file = *m_processing.resultsFile;
    if (m_processing.resultHdr->GetRecordSize() > 0) {
        int count = m_processing.resultHdr->GetRecordCount();
        const int headerSize = m_processing.resultHdr->GetSizeOnFile() > 0 ? m_processing.resultHdr->GetSizeOnFile()
                                                                          : m_processing.resultHdr->GetSize();
        if (!TakeChangedFile(file, path, "results file", static_cast<uint64_t>(headerSize),
                             static_cast<uint64_t>(m_processing.resultHdr->GetRecordSize()), count))
            return kFrameFailed;
        m_processing.resultHdr->SetRecordCount(count);
    }
    // The station's one append (the tests and benchmarks time and check the same): the record
    // behind the whole records, then the header; this writer flushes on the run's schedule.
    SResultsAppendOptions options;
    if (m_spectra.processingSource)
        options.source = &m_spectra.processingSource->GetSourceParameters();
    options.flush = false;
    CUserReport report;
    const SResultsAppendOutcome outcome =
        AppendResultsRecordTo(file, *m_processing.resultHdr, *m_processing.results, options, report);
    ShowUserReport(report);
    // A record that did not reach the file, or a header that does not count it, stops the run:
    // a run that goes on would lose every later record the same way while it looks alive.
    switch (outcome.step) {
    case EResultsAppendStep::kAppended:
        break;
    case EResultsAppendStep::kSeekEnd:
        ShowFileIoError(kTextSeekEnd, path, outcome.fileCause);
        m_link.stop("Stop since writing results failed");
        return kFrameFailed;
    case EResultsAppendStep::kHeaderWouldMove:
    case EResultsAppendStep::kNoHeader:
    case EResultsAppendStep::kRecord:
        ShowMessage(LoadStringResource(kTextWritingResults) + "\n\n" + path);
        m_link.stop("Stop since writing results failed");
        return kFrameFailed;
    case EResultsAppendStep::kSeekBegin:
        ShowFileIoError(kTextSeekBegin, path, outcome.fileCause);
        m_link.stop("Stop since writing results failed");
        return kFrameFailed;
    case EResultsAppendStep::kHeader:
    case EResultsAppendStep::kFlush:
        ShowMessage(LoadStringResource(kTextWritingResultsHeader));
        m_link.stop("Stop since writing results failed");
        return kFrameFailed;
    }
    FlushOutputFile(file);
    m_watch.Remember(path, m_processing.resultHdr->GetRecordCount(), OpenLength(file));
    m_link.modified();
    return kFrameWritten;
}

bool CFrameWriter::TakeChangedFile(CKavFile& file, const std::string& path, const std::string& what,
                                   uint64_t headerSize, uint64_t frameBytes, int& count)
{
    uint64_t length = 0;
    const COutputFileWatch::EChange change = m_watch.Check(path, length);
    if (change == COutputFileWatch::kUnchanged)
        return true;
    const bool records = what == "results file";
    if (change == COutputFileWatch::kGone) {
        m_watch.Forget();
        const std::string text = "The " + what + " " + path +
                                 " was removed or replaced while the run wrote it; nothing more is written to it.";
        ShowStatusMessage(text, true);
        if (m_link.outputGone)
            m_link.outputGone(path);
        m_link.stop("Stop since the " + what + " " + path + " was removed or replaced");
        return false;
    }
    const int64_t whole = WholeFramesIn(length, headerSize, frameBytes);
    const std::string unit = std::string(records ? " record" : " frame") + (whole == 1 ? "" : "s");
    const std::string text = "The " + what + " " + path + " was cut short while the run wrote it: it holds " +
                             std::to_string(whole) + unit + ", not " + std::to_string(count) +
                             "; the run goes on from there.";
    ShowStatusMessage(text, true);
    try {
        // An incomplete frame at the end would shift every frame after it.
        file.SetLength(headerSize + static_cast<uint64_t>(whole) * frameBytes);
    } catch (const CFileException& error) {
        ShowFileIoErrorText("Error setting file length.", path, error.m_cause);
        m_link.stop("Stop since the " + what + " " + path + " could not be cut back to its whole" +
                    (records ? " records" : " frames"));
        return false;
    }
    count = static_cast<int>(whole);
    m_watch.Remember(path, count, OpenLength(file));
    return true;
}

void CFrameWriter::FlushOutputFile(CKavFile& file)
{
    // A live frame goes to the disk at once; a file run, which can be run again, flushes at
    // most once a second and at its end (the writes themselves keep their order either way).
    const auto now = std::chrono::steady_clock::now();
    if (!m_link.isLive() && now - m_lastFlush < std::chrono::seconds(1)) {
        m_bFlushPending = true;
        return;
    }
    try {
        file.Flush();
    } catch (const CFileException&) {
        // A failed flush leaves the data in the file's buffer; the next write or the close reports.
    }
    m_lastFlush = now;
}

void CFrameWriter::FlushPendingOutputFiles()
{
    if (!m_bFlushPending)
        return;
    m_bFlushPending = false;
    auto flush = [](CKavFile* file) {
        if (file && file->IsOpen()) {
            try {
                file->Flush();
            } catch (const CFileException&) {
                // As above: the next write or the close reports a file that cannot be written.
            }
        }
    };
    flush(m_processing.resultsFile.get());
    for (int kind = kSaveInterferogram; kind <= kSaveTransmittance; ++kind)
        if (CSpectrum* spectrum = m_spectra.GetKindSpectrum(kind))
            flush(spectrum->GetFile());
    m_lastFlush = std::chrono::steady_clock::now();
}

void CFrameWriter::SayFrameSkipped(const std::string& path, const std::string& what)
{
    ShowStatusMessage(StringPrintf("Frame %d: Insufficient disk space to save ", m_link.currentFrame()) + what, true);
    CSkipped& skipped = m_skippedForFullDisk[path];
    if (skipped.count++ == 0) skipped.firstFrame = m_link.currentFrame();
}

void CFrameWriter::SayDiskSpaceBack(const std::string& path, const std::string& what)
{
    const auto found = m_skippedForFullDisk.find(path);
    if (found == m_skippedForFullDisk.end()) return;
    const CSkipped skipped = found->second;
    m_skippedForFullDisk.erase(found);
    ShowStatusMessage(StringPrintf("Frame %d: Disk space is available again: saving ", m_link.currentFrame()) + what +
                          " to " + path + " again; " +
                          StringPrintf("%d frame%s from frame %d were not saved.", skipped.count,
                                       skipped.count == 1 ? "" : "s", skipped.firstFrame),
                      true);
}

void CFrameWriter::AccountFrame()
{
    const std::string skipped = std::exchange(m_frameSkippedPath, std::string());
    const bool failed = std::exchange(m_frameFailed, false);
    const CRunFaults& faults = m_link.faults ? m_link.faults() : NoRunFaults();
    if (!skipped.empty()) {
        if (m_notStored.count++ == 0) m_notStored.since = std::time(nullptr);
        m_notStored.path = skipped;
        const std::string folder = std::filesystem::path(skipped).parent_path().string();
        const std::string why = "the disk holding " + (folder.empty() ? skipped : folder) + " is full: " +
                                std::to_string(m_notStored.count) + (m_notStored.count == 1 ? " frame" : " frames") +
                                " not stored since " + ClockText(m_notStored.since);
        ShowStatusMessage(StringPrintf("Frame %d: ", m_link.currentFrame()) + why, true);
        faults.MarkFrameNotStored(why);
        return;
    }
    // A write that failed has stopped the run, which says why: the frame is not accounted for.
    if (failed) return;
    m_notStored = {};
    faults.MarkFrameStored();
}

void CFrameWriter::AccountDiscardedFrame()
{
    m_frameSkippedPath.clear();
    m_frameFailed = false;
    (m_link.faults ? m_link.faults() : NoRunFaults()).MarkFrameDiscarded();
}

bool CFrameWriter::CheckDiskSpace(const std::string& path)
{
    uint64_t freeBytes = 0, totalBytes = 0;
    if (!GetDiskSpace(path, freeBytes, totalBytes, m_windows.DiskSpace())) {
        // A disk that cannot be asked is not taken for full: the write itself reports.
        return true;
    }
    const auto low = static_cast<uint64_t>(static_cast<double>(totalBytes) * 0.05);
    return m_windows.SetDriveState(path, freeBytes, low, kDiskFullBytes) != kDriveSpaceFull;
}
