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
bool Append(CKavFile& file, CResultHdr& header, CResults& results, const CProcessingSourceParameters* source,
            CUserReport& report)
{
    const int headerSize = header.GetSize();
    if (header.GetSizeOnFile() != 0 && header.GetSizeOnFile() != headerSize) {
        report.StatusLine(StringPrintf("Error writing results, the results header would change from %d to %d bytes "
                                       "and move the records behind it.",
                                       header.GetSizeOnFile(), headerSize),
                          true);
        return false;
    }
    const int recordSize = results.GetFileRecordSize();
    try {
        const uint64_t length = file.GetLength();
        if (length < static_cast<uint64_t>(headerSize) || recordSize <= 0) {
            report.StatusLine("Error writing results, the results file " + file.GetFileName() +
                                  " does not begin with its header.",
                              true);
            return false;
        }
        const uint64_t whole = (length - headerSize) / recordSize;
        const uint64_t end = headerSize + whole * recordSize;
        if (end != length) {
            file.SetLength(end);
            report.StatusLine("The incomplete last record of results file " + file.GetFileName() + " was removed.",
                              true);
        }
        file.Seek(static_cast<int64_t>(end), CFile::begin);
        const bool recordWritten = results.WriteRecord(file);
        report.Append(results.GetReport());
        if (!recordWritten) return false;
        header.SetRecordCount(static_cast<int32_t>(whole + 1));
        if (source) header.SetProcessingSourceParameters(*source);
        file.SeekToBegin();
        // Followers read the header under a read lock: they never see it half rewritten.
        bool written = false;
        {
            CFileRangeLock lock(file, 0, static_cast<uint64_t>(header.GetSize()), true, 1000);
            written = header.Write(file);
        }
        if (!written) {
            report.Append(header.GetReport());
            return false;
        }
        file.Flush();
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error writing results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}
} // namespace

bool AppendResultsRecord(CKavFile& file, CResultHdr& header, CResults& results, const CProcessingSourceParameters* source)
{
    CUserReport report;
    const bool appended = Append(file, header, results, source, report);
    results.GetReport() = std::move(report);
    return appended;
}

bool ReadResultsFirstFrameTime(const std::string& path, int64_t& frameTime)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
    CResultHdr header;
    if (!header.Read(file)) {
        ShowUserReport(header.GetReport());
        return false;
    }
    try {
        uint8_t framePart[CResults::kFramePartSize];
        file.Seek(header.GetSize(), CFile::begin);
        if (file.Read(framePart, sizeof framePart) != sizeof framePart) return false;
        frameTime = CResults::PeekFrameTime(framePart);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}
