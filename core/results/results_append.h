#pragma once
// Appending a frame's record to a growing results file and bringing its header up to date:
// the record goes in first, behind the last whole record; only then are the record size (the
// first time), the record count and the processing-source sub-header updated and the header
// rewritten at the start of the file and flushed. Other stations read the file while it grows,
// so a record never lands anywhere but at its own place.

#include <cstdint>
#include <string>

class CKavFile;
class CProcessingSourceParameters;
class CResultHdr;
class CResults;

// An incomplete record left at the end by an earlier failure is cut off first. On failure the
// file keeps its whole records and nothing else. source, when given, refreshes the
// processing-source sub-header. What the user is to be told (the cut, why the record was not
// written) is left in the results' GetReport(), as for their WriteRecord.
bool AppendResultsRecord(CKavFile& file, CResultHdr& header, CResults& results,
                         const CProcessingSourceParameters* source = nullptr);

// The first frame time of a results file (frame time of record 1): the reader that the
// processing-source parameters use for results files. Installed when this library is linked.
bool ReadResultsFirstFrameTime(const std::string& path, int64_t& frameTime);
