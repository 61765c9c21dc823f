/*
 * Appends one record to a results file that others may be reading, and reads back the first
 * record's frame time. The append works out its place from the file's length, cuts off a partial
 * record, writes the new one and only then rewrites the header, so a stop in between leaves the
 * header counting fewer records than are there, not more. File exceptions become a step and cause,
 * which AppendResultsRecord turns into text for the user.
 */
#include "core/results/results_append.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/kav_file.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <utility>

namespace {
// How long an append waits for followers that read the header it rewrites (then it writes).
constexpr int kHeaderLockWaitMs = 1000;
} // namespace

SResultsAppendOutcome AppendResultsRecordTo(CKavFile& file, CResultHdr& header, CResults& results,
                                            const SResultsAppendOptions& options, CUserReport& report)
{
    using Step = EResultsAppendStep;
    const int headerSize = header.GetSize();
    // A size on file of 0 passes. Any other difference stops the append before the file is
    // touched, since records start right behind the header.
    if (header.GetSizeOnFile() != 0 && header.GetSizeOnFile() != headerSize) {
        report.StatusLine(StringPrintf("Error writing results, the results header would change from %d to %d bytes "
                                       "and move the records behind it.",
                                       header.GetSizeOnFile(), headerSize),
                          true);
        return {Step::kHeaderWouldMove};
    }
    const int recordSize = results.GetFileRecordSize();
    uint64_t whole = 0;
    try {
        const uint64_t length = file.GetLength();
        // This must come before the arithmetic below: the unsigned subtraction would wrap for a
        // file shorter than its header, and a record size of 0 would divide by zero.
        if (length < static_cast<uint64_t>(headerSize) || recordSize <= 0) {
            report.StatusLine("Error writing results, the results file " + file.GetFileName() +
                                  " does not begin with its header.",
                              true);
            return {Step::kNoHeader};
        }
        // With a 1000-byte header, 400-byte records and a length of 2000, whole is 2 and end is
        // 1800, so the last 200 bytes are cut.
        whole = (length - headerSize) / recordSize;
        const uint64_t end = headerSize + whole * recordSize;
        if (end != length) {
            file.SetLength(end);
            report.StatusLine("The incomplete last record of results file " + file.GetFileName() + " was removed.",
                              true);
        }
        file.Seek(static_cast<int64_t>(end), CFile::begin);
    } catch (const CFileException& e) {
        return {Step::kSeekEnd, e.m_cause};
    }
    const bool recordWritten = results.WriteRecord(file);
    report.Append(results.GetReport());
    results.GetReport().Clear();
    if (!recordWritten) return {Step::kRecord};
    if (header.GetRecordSize() == 0) header.SetRecordSize(recordSize);
    // The count comes from the file's length, not from the header's old count, so a record whose
    // header rewrite failed is counted by the next append.
    header.SetRecordCount(static_cast<int32_t>(whole + 1));
    if (options.source) header.SetProcessingSourceParameters(*options.source);
    try {
        file.SeekToBegin();
    } catch (const CFileException& e) {
        return {Step::kSeekBegin, e.m_cause};
    }
    // Followers read the header under a read lock: they never see it half rewritten.
    bool written = false;
    {
        CFileRangeLock lock(file, 0, static_cast<uint64_t>(header.GetSize()), true, kHeaderLockWaitMs);
        written = header.Write(file);
    }
    if (!written) {
        report.Append(header.GetReport());
        return {Step::kHeader};
    }
    if (options.flush) {
        try {
            file.Flush();
        } catch (const CFileException& e) {
            return {Step::kFlush, e.m_cause};
        }
    }
    return {};
}

bool AppendResultsRecord(CKavFile& file, CResultHdr& header, CResults& results, const CProcessingSourceParameters* source)
{
    CUserReport report;
    const SResultsAppendOutcome outcome = AppendResultsRecordTo(file, header, results, {source, true}, report);
    const EResultsAppendStep step = outcome.step;
    // Only these steps carry a file cause; the others have already put their messages in the
    // report.
    if (step == EResultsAppendStep::kSeekEnd || step == EResultsAppendStep::kSeekBegin ||
        step == EResultsAppendStep::kFlush)
        report.StatusLine("Error writing results, " + GetFileExceptionText(outcome.fileCause), true);
    // This replaces the results' report, whose messages were already moved into the local one.
    results.GetReport() = std::move(report);
    return outcome.Appended();
}

bool ReadResultsFirstFrameTime(const std::string& path, int64_t& frameTime, CUserReport& report)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
    CResultHdr header;
    if (!header.Read(file)) {
        report.Append(header.GetReport());
        return false;
    }
    try {
        uint8_t framePart[CResults::kFramePartSize];
        file.Seek(header.GetSize(), CFile::begin);
        // A file with a header but no complete frame part fails here without a message, and
        // frameTime stays unchanged.
        if (file.Read(framePart, sizeof framePart) != sizeof framePart) return false;
        frameTime = CResults::PeekFrameTime(framePart);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}
