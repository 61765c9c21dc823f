// Fuzz target of opening a document. The first byte of the input chooses the kind of file
// (a results file, an IDA data file or an SPC file, by the extension the file is given); the
// rest is the file. It is opened as File Open opens it, on a document without windows on a
// manual clock; an opened document then moves to its first and last frames, loads its
// concentration and library search histories and sums its frames as the history and summary
// windows ask, runs what that queued, and closes. Beyond not crashing: a refused file has said
// why, and the document stays within the frames it has.

#include "app/document/document_event_target.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/station/station.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const std::string folder = EnterFuzzInputFolder();
    static const char* const kNames[] = {"fuzz.rlt", "fuzz.dat", "fuzz.spc"};
    const char* name = kNames[data[0] % 3];

    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile(name, data + 1, size - 1);

    CManualClock clock;
    CDocumentManager documents({}, nullptr);
    CUnopenedStationDefinitionFile definitionFile;
    CStation station(documents, definitionFile);
    station.options.promptForMissingFilesOnOpen = false;
    station.SetClock([&clock] { return int64_t(1700000000) + clock.NowMs() / 1000; });
    CManualEventTarget target(clock, {&station, &station.Windows()});
    {
        CKavDoc doc(station, station.Windows());
        doc.SetEventTarget(&target);
        if (!doc.Opening().OnOpenDocument(path)) {
            TraceMessages(recorder);
            RequireMessage(recorder, "CKavDoc::OnOpenDocument");
            return 0;
        }
        (void)doc.Opening().LocateSourceFiles();
        const int frames = doc.Reads().GetFrameCount();
        FuzzTrace("  %s opened, %d frames\n", name, frames);
        for (int frame : {1, frames, frames + 1, 2}) {
            doc.RunControl().MoveToFrame(frame);
            if (doc.Reads().GetCurrentFrame() < 0 || (frames > 0 && doc.Reads().GetCurrentFrame() > frames)) {
                std::fprintf(stderr, "frame %d of %d after moving to %d\n", doc.Reads().GetCurrentFrame(), frames,
                             frame);
                std::abort();
            }
        }
        (void)doc.State().histories.LoadResultsHistory();
        bool changed = false;
        (void)doc.Reads().LoadLibrarySearchHistory(changed);
        (void)doc.Reads().ComputeConcentrationSummaries(1, frames);
        (void)clock.RunUntilIdle(int64_t(3600) * 1000);
        doc.OutputFiles().OnCloseDocument();
        (void)clock.RunUntilIdle(int64_t(3600) * 1000);
    }
    return 0;
}
