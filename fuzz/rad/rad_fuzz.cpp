// Fuzz target of the remote access definition file. The input is a station's .rad. It is
// opened for viewing as the user's Open does, then read again as the refresh timer does,
// against a main frame that only takes note. Its records may name the results files the target
// keeps beside it (relative paths: "open.rlt" with one record, "fresh.rlt" with none yet).
// Beyond not crashing: a file that is refused has said why, a document that is open is never
// asked to open again, and a refresh pass over the same file opens nothing more.

#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_document_opener.h"
#include "app/remote/remote_view_collection.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/util/kav_file.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

class CNotingHost : public IRemoteViewingHost {
public:
    bool IsDocumentOpen(const std::string& path) const override { return open.count(path) != 0; }
    bool OpenRemoteDocument(const std::string& path, const std::string&) override
    {
        if (open.count(path)) std::abort(); // asked twice for one document
        open.insert(path);
        ++opened;
        return true;
    }
    std::set<std::string> open;
    int opened = 0;
};

// The results files the seeds' records name.
void WriteResultsFile(const std::string& path, int records)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) std::abort();
    CResultHdr header;
    if (!header.Write(file)) std::abort();
    CResults results(&header, 0, 0, 0);
    for (int k = 1; k <= records; ++k) {
        results.SetValid(1);
        results.SetFrameTime(1700000000u + 60u * static_cast<uint32_t>(k));
        if (!AppendResultsRecord(file, header, results)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        const std::string folder = EnterFuzzInputFolder();
        CRecordingInteraction quiet;
        CScopedUserInteraction install(quiet);
        WriteResultsFile(folder + "/open.rlt", 1);
        WriteResultsFile(folder + "/fresh.rlt", 0);
        return true;
    }();
    (void)prepared;

    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("active.rad", data, size);

    CRemoteViewCollection stations;
    CNotingHost host;
    CRemoteDocumentOpener opener(stations, host);
    opener.SetReaderLockWait(0);
    const int opened = opener.OpenRemoteAccessDefinitionFile(path, true);
    if (opened != host.opened) std::abort();
    if (!stations.Lookup(path) && size >= static_cast<size_t>(CRemoteAccessDefinitionFileHeader::kSize))
        RequireMessage(recorder, "OpenRemoteAccessDefinitionFile"); // refused: it says why
    FuzzTrace("  %d documents opened, %zu stations\n", opened, stations.Entries().size());

    // The refresh finds the same file: what was opened is open.
    recorder.Clear();
    const int before = host.opened;
    opener.RefreshRemoteDocuments();
    if (host.opened != before) std::abort();

    // Every record read directly, as the follower's own refresh reads them.
    CRemoteAccessDefinitionFile file(true);
    if (file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        const int64_t length = static_cast<int64_t>(file.GetLength());
        for (int index = 0; CRemoteAccessDefinitionFile::RecordOffsetFromIndex(index) < length && index < 4096;
             ++index) {
            CRemoteAccessRecord record;
            if (!file.ReadRecord(index, record)) break;
            int found = -1;
            if (index < 32 && !record.m_strPath.empty() && file.FindRecordIndex(record.m_strPath, found) && found > index)
                std::abort(); // the first record of a path is found first
            (void)file.MapRecordPath(record.m_strPath);
        }
    }
    return 0;
}
