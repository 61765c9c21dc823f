// How many records a results file holds whole, and what a load over them says.

#include "app/document/record_loads.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <cstdint>

namespace {

// The records the results file holds whole, at most as many as its header counts. A header
// that counts more (a file cut short, a damaged count) would have a loader read, and report,
// every missing record; the loader stops at the first one instead and says so once.
int CountStoredRecords(CKavFile& file, const CResultHdr& header, const CResults* results)
{
    const int counted = std::max(0, static_cast<int>(header.GetRecordCount()));
    try {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        const int64_t start = header.GetSizeOnFile();
        const int64_t recordSize = header.GetRecordSize() > 0 ? header.GetRecordSize()
                                 : results ? results->GetFileRecordSize() : 0;
        if (recordSize <= 0)
            return counted;
        const int64_t whole = length > start ? (length - start) / recordSize : 0;
        return static_cast<int>(std::min<int64_t>(counted, whole));
    } catch (const CFileException&) {
        return 0;
    }
}

} // namespace

// The count a loop over the stored records runs to; a shortfall is said once (one log line, one box).
int RecordsToLoad(CKavFile& file, const CResultHdr& header, const CResults* results)
{
    const int stored = CountStoredRecords(file, header, results);
    if (stored < header.GetRecordCount()) {
        const std::string text = "The results file " + file.GetFilePath() + " counts " +
                                 std::to_string(header.GetRecordCount()) + " records but holds " +
                                 std::to_string(stored) + ": loading stops at record " + std::to_string(stored) + ".";
        ShowStatusMessage(text, true);
        ShowMessage(text);
    }
    return stored;
}

// Said once when a load ended early. A history or a summary drops what was read, so that
// nothing shows part of the run as if it were all of it, and the next request loads it again.
void SayLoadEnded(const std::string& what, const std::string& path, int read, int count,
                  const char* kept)
{
    ShowStatusMessage(what + " of " + path + " was cancelled after " + std::to_string(read) + " of " +
                          std::to_string(count) + " records: " + kept + ".",
                      true);
}

