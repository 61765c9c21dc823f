#pragma once
// Appending a frame's record to a growing results file and bringing its header up to date:
// the record goes in first, behind the last whole record; only then are the record size (the
// first time), the record count and the processing-source sub-header updated and the header
// rewritten at the start of the file. Other stations read the file while it grows, so a record
// never lands anywhere but at its own place. The station's run (the document's frame writer),
// the tests, the benchmarks and the fuzz targets all append through AppendResultsRecordTo.

#include <cstdint>
#include <string>

class CKavFile;
class CProcessingSourceParameters;
class CResultHdr;
class CResults;
class CUserReport;

struct SResultsAppendOptions {
    // Refreshes the processing-source sub-header when given.
    const CProcessingSourceParameters* source = nullptr;
    // The file goes to the disk once the header is rewritten; a caller that flushes on its own
    // schedule (a file run flushes at most once a second) passes false.
    bool flush = true;
};

// Where an append stopped.
enum class EResultsAppendStep {
    kAppended,
    kHeaderWouldMove,  // the header grew or shrank since it was written: it would overwrite records
    kNoHeader,         // the file is shorter than its header, or the record has no size
    kSeekEnd,          // the end of the whole records could not be found, cut to or sought
    kRecord,           // the record was not written (the results' report says why)
    kSeekBegin,
    kHeader,           // the header was not rewritten (its report says why)
    kFlush,
};

struct SResultsAppendOutcome {
    EResultsAppendStep step = EResultsAppendStep::kAppended;
    unsigned fileCause = 0;  // the CFileException cause of kSeekEnd, kSeekBegin, kFlush
    bool Appended() const { return step == EResultsAppendStep::kAppended; }
};

// An incomplete record left at the end by an earlier failure is cut off first. On failure the
// file keeps its whole records and nothing else. The report receives, in order, the cut of an
// incomplete record, the refusals of kHeaderWouldMove and kNoHeader, and the results' and the
// header's own reports (the results' report is emptied); a file error's text is the caller's
// to say, from the step and its cause.
SResultsAppendOutcome AppendResultsRecordTo(CKavFile& file, CResultHdr& header, CResults& results,
                                            const SResultsAppendOptions& options, CUserReport& report);

// The same, flushed, with a file error said as "Error writing results, ..." and every message left
// in the results' GetReport(), as for their WriteRecord.
bool AppendResultsRecord(CKavFile& file, CResultHdr& header, CResults& results,
                         const CProcessingSourceParameters* source = nullptr);

// The first frame time of a results file (frame time of record 1), which the processing-source
// parameters look up when they are read from a results file (declared for them in
// core/spectra/processing_source_parameters.h).
bool ReadResultsFirstFrameTime(const std::string& path, int64_t& frameTime, CUserReport& report);
