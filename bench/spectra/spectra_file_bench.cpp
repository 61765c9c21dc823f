// Reading and writing frames: IDA spectrum frames and SPC subfiles of 16384 points.

#include "core/spectra/data_kind.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_writer.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Times single-frame reads in two spectrum file formats and writes in one of them, all with the
// same synthetic curve from MakeSpectrum. The read benchmarks first write their own file, then
// open it and read its header once, so the loop times only the frame or subfile. The byte rates
// count point data alone, at 8 bytes a point for IDA frames and 4 for SPC: 131072 and 65536 bytes
// a frame.
constexpr int kPoints = 16384;

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("sorvane-bench-") + std::to_string(::getpid()) + name))
        .string();
}

CSpectrum MakeSpectrum()
{
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    s.GetSourceParameters().Axis().SetFrequencyAxis(1.0, kPoints, 0.0, kKindAbsorbance);
    s.GetSourceParameters().Acquisition().SetStopScan(4);
    s.AllocateData(kPoints);
    // The curve swings between -0.2 and 0.4, so the data includes negative values.
    for (int i = 0; i < kPoints; ++i) (*s.GetData())[static_cast<uint32_t>(i)] = std::sin(i * 0.01) * 0.3 + 0.1;
    return s;
}

void BM_IdaFrameRead(benchmark::State& state)
{
    // The inner block closes and destroys the writing spectrum before a second one opens the same
    // path for reading.
    const std::string path = TempPath("a.dat");
    {
        CSpectrum s = MakeSpectrum();
        s.GetFile()->Open(path, CFile::modeCreate | CFile::modeReadWrite);
        s.WriteHeaderToFile();
        for (int f = 0; f < 4; ++f) s.WriteFrame(*s.GetFile(), path);
        s.GetFile()->Close();
    }
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    s.GetFile()->Open(path, CFile::modeRead);
    s.ReadHeaderFromFile();
    int frame = 0;
    // Frame numbers start at 1 and cycle 1, 2, 3, 4, 1; the 4 must match the number of frames
    // written above.
    for (auto _ : state) benchmark::DoNotOptimize(s.ReadFrameFromFile(1 + (frame++ % 4)));
    state.SetBytesProcessed(state.iterations() * kPoints * 8);
    std::remove(path.c_str());
}
BENCHMARK(BM_IdaFrameRead);

void BM_SpcSubfileRead(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const std::string path = TempPath("r.spc");
    CSpectrum s = MakeSpectrum();
    CSpcWriter::WriteSpectrum(&s, path, type, 0, 1, "");
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        state.SkipWithError(("cannot open " + path).c_str());
        return;
    }
    CSpcFileHeader header;
    CUserReport report;
    header.Read(file, path, report);
    // The reader is built on the header, so the header is read first and must outlive it.
    CSpcFile reader(&header);
    for (auto _ : state) benchmark::DoNotOptimize(reader.ReadSubfile(file, path, 1));
    state.SetBytesProcessed(state.iterations() * kPoints * 4);
    std::remove(path.c_str());
}
BENCHMARK(BM_SpcSubfileRead)->Arg(CSpcWriter::kOld)->Arg(CSpcWriter::kBigEndian)->Arg(CSpcWriter::kLittleEndian);

void BM_SpcWrite(benchmark::State& state)
{
    const std::string path = TempPath("w.spc");
    CSpectrum s = MakeSpectrum();
    // The writer takes a path and not an open file, so each iteration times producing the whole
    // file again.
    for (auto _ : state) benchmark::DoNotOptimize(CSpcWriter::WriteSpectrum(&s, path, CSpcWriter::kLittleEndian, 0, 1, ""));
    state.SetBytesProcessed(state.iterations() * kPoints * 4);
    std::remove(path.c_str());
}
BENCHMARK(BM_SpcWrite);

} // namespace
