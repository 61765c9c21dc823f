#pragma once
// The check behind rlt-check: a results file read whole, record by record, through the
// station's results reader, as a station or a report would read it.
//
// Every record the header counts must be in the file whole and read; the first that is not,
// or does not read, is named with the reader's own message. Bytes past the counted records (a
// record appended after the header was last rewritten, or an append cut short) are reported
// but are not a fault: readers go by the header's count.

#include <iosfwd>
#include <string>

enum ResultsFileCheckOutcome {
    kResultsFileReads = 0,
    kResultsRecordDoesNotRead = 1,
    kResultsFileUnreadable = 2,  // no file, or a header that does not read
};

// Writes the summary (or the fault) to out, one "name: value" line each:
//   file, records, record size, first, last (frame number from the record when it holds one,
//   and the frame time in UTC), and when present: beyond count, record <n> does not read.
ResultsFileCheckOutcome CheckResultsFile(const std::string& path, std::ostream& out);
