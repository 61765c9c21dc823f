// Fuzz target of the results-file reader. The input is a results file. It is opened as playback
// opens one: the header and its flagged sub-headers read and checked, the first record probed
// for the counts that size the results object, then records read by frame number (the first
// ones, the last one the header counts, one past the end). A header that was read must write
// out into a file that reads back to the same size. Whatever is refused must have been said.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/time/selected_time_zone.h"
#include "core/util/kav_file.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "platform/user_report.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void WriteAndReadBack(const CResultHdr& header, const std::string& path)
{
    const std::string copyPath = path + ".copy.rlt";
    {
        CKavFile copy;
        if (!copy.Open(copyPath, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) std::abort();
        if (!header.Write(copy)) std::abort();
    }
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    CKavFile copy;
    if (!copy.Open(copyPath, CFile::modeRead | CFile::typeBinary)) std::abort();
    CResultHdr again;
    if (!again.Read(copy)) {
        ShowUserReport(again.GetReport());
        std::fprintf(stderr, "a header that was read does not read back after writing:\n");
        for (const auto& event : recorder.events) std::fprintf(stderr, "  %s\n", event.text.c_str());
        std::abort();
    }
    if (again.GetSize() != header.GetSize()) std::abort();
}

void ReadResultsFile(const std::string& path, CRecordingInteraction& recorder)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) std::abort();
    CResultHdr header;
    if (!header.Read(file)) {
        ShowUserReport(header.GetReport());
        TraceMessages(recorder);
        RequireMessage(recorder, "CResultHdr::Read");
        return;
    }
    (void)header.GetCreatorVersion();
    (void)header.GetClsChemicalRoles();
    (void)header.GetFilteredChemicals();
    (void)header.GetProcessingSourceParameters().Acquisition().GetDataTimeZoneInfo();
    WriteAndReadBack(header, path);

    file.Seek(header.GetSize(), CFile::begin);
    CResults probe(file);
    CResults results(&header, probe.GetProbeArbitratedCount(), probe.GetProbeClsChemicalCount(),
                     probe.GetProbeClsRegionCount());
    if (!results.IsAllocationOk()) {
        FuzzTrace("  results object of %d, %d, %d refused\n", probe.GetProbeArbitratedCount(),
                  probe.GetProbeClsChemicalCount(), probe.GetProbeClsRegionCount());
        return;
    }
    const int32_t count = header.GetRecordCount();
    std::vector<int> frames;
    for (int f = 1; f <= 3; ++f) frames.push_back(f);
    if (count > 3 && count < 0x7FFFFFFF) frames.push_back(count);
    if (count >= 0 && count < 0x7FFFFFFF) frames.push_back(count + 1);
    frames.push_back(0);
    for (int f : frames) {
        recorder.Clear();
        const bool read = results.ReadFrame(file, f);
        ShowAndClearUserReport(results.GetReport());
        if (!read) {
            TraceMessages(recorder);
            RequireMessage(recorder, "CResults::ReadFrame");
            continue;
        }
        FuzzTrace("  frame %d of %d: valid %d, %d arbitrated results\n", f, count, results.GetValid(),
                  results.GetArbitratedCount());
        (void)results.AnyChemicalDetected();
        (void)results.AnyChemicalSaturated();
        (void)results.FindArbitratedChemical("Carbon Monoxide");
        if (results.IsBlockFlagged(EResultsRecordBlock::FrameDependentParameters))
            (void)results.GetFrameDependentParameters().GetScanTime();
    }
    int64_t firstFrameTime = 0;
    (void)ReadResultsFirstFrameTime(path, firstFrameTime);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("fuzz.rlt", data, size);
    ReadResultsFile(path, recorder);
    return 0;
}
