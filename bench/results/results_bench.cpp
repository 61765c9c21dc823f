// Results files: appending a frame's record with the header rewrite through the station's own
// append (without the flush, as a file run, and with it, as a live run), and reading frames back
// by number from a file of 10000 records.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/results/results_append.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/kav_file.h"
#include "platform/user_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("sorvane-bench-") + std::to_string(::getpid()) + name))
        .string();
}

// 20 chemicals, 8 neural-network results of 3 weight files, the frame-dependent record.
void Fill(CResults& r, int frame)
{
    r.SetValid(1);
    r.SetFrameTime(1700000000u + 60u * static_cast<uint32_t>(frame));
    for (size_t i = 0; i < r.GetArbitratedResults().size(); ++i)
        r.GetArbitratedResults()[i] = CArbitratedResult("Chemical " + std::to_string(i), frame * 0.1, 0.5, 0.2, 0, 0, 0);
    std::vector<CNeuralNetworkOutputEntry> nn(8);
    for (auto& e : nn) e.positions.assign(3, CNeuralNetworkWeightFileResult{"weights.pnn", 0.5f});
    r.SetNeuralNetworkResults(nn);
    r.SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
}

void Append(benchmark::State& state, bool flush)
{
    const std::string path = TempPath(flush ? "f.rlt" : "a.rlt");
    CKavFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) {
        state.SkipWithError(("cannot create " + path).c_str());
        return;
    }
    CResultHdr header;
    header.SetProcessingSourceParameters(CProcessingSourceParameters());
    header.Write(file);
    CResults r(&header, 20, 0, 0);
    int frame = 0;
    for (auto _ : state) {
        Fill(r, ++frame);
        // The station's append: a live frame flushes at once, a file run on its own schedule.
        CUserReport report;
        benchmark::DoNotOptimize(AppendResultsRecordTo(file, header, r, {nullptr, flush}, report).Appended());
    }
    state.counters["record_bytes"] = header.GetRecordSize();
    file.Close();
    std::remove(path.c_str());
}

void BM_AppendRecordWithHeaderRewrite(benchmark::State& state) { Append(state, false); }
BENCHMARK(BM_AppendRecordWithHeaderRewrite);

void BM_AppendRecordFlushed(benchmark::State& state) { Append(state, true); }
BENCHMARK(BM_AppendRecordFlushed);

void BM_ReadFrameByNumber(benchmark::State& state)
{
    const std::string path = TempPath("r.rlt");
    constexpr int kFrames = 10000;
    CResultHdr header;
    {
        CKavFile file;
        if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite)) {
            state.SkipWithError(("cannot create " + path).c_str());
            return;
        }
        header.Write(file);
        CResults w(&header, 20, 0, 0);
        for (int f = 1; f <= kFrames; ++f) {
            Fill(w, f);
            file.SeekToEnd();
            w.WriteRecord(file);
        }
        header.SetRecordCount(kFrames);
        file.SeekToBegin();
        header.Write(file);
        file.Close();
    }
    CKavFile file;
    if (!file.Open(path, CFile::modeRead)) {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
    }
    CResults r(&header, 20, 0, 0);
    unsigned frame = 1;
    for (auto _ : state) {
        frame = (frame * 7919u) % kFrames + 1;
        benchmark::DoNotOptimize(r.ReadFrame(file, static_cast<int>(frame)));
    }
    file.Close();
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadFrameByNumber);

} // namespace
