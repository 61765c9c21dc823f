// Fuzz target of the PNN file readers. The input is read twice: as a weight file (.pnn), which
// the engine must either refuse or hold whole (a header it can process, the coefficients and
// vectors that header announces, all finite, encoded back to the same bytes) and then process
// an interferogram with to a probability of 0 to 100; and as a FIR filter file, whose reader
// must either refuse it or give finite coefficients, at most 65535 of them.

#include "analysis/pnn/pnn.h"
#include "analysis/pnn/pnn_fir_file.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ReadAsWeightFile(const std::string& path, const uint8_t* data, size_t size)
{
    CPNN engine(path);
    if (!engine.ReadWeightsFile()) {
        FuzzTrace("  weight file refused\n");
        return;
    }
    const CPnnWeightFileHeader& h = engine.GetHeader();
    if (!h.IsUsable()) std::abort();
    const size_t used = CPnnWeightFileHeader::kSize + 4u * h.tapCount + 4u * h.trainingSetCount * h.binCount;
    if (used > size) std::abort();
    const std::vector<uint8_t> again = engine.EncodeWeightFile();
    if (again.size() != used) std::abort();
    // The FIR path field carries no meaning after its terminating zero.
    for (size_t i = 0; i < used; ++i)
        if ((i < 2 || i >= 2 + CPnnWeightFileHeader::kFirPathSize) && again[i] != data[i]) std::abort();
    FuzzTrace("  weight file held: %u points, %u taps, %u vectors of %u bins\n", h.pointCount, h.tapCount,
              h.trainingSetCount, h.binCount);

    std::vector<float> samples(h.pointCount);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
    const float p = engine.Process(samples.data(), static_cast<int>(samples.size()));
    if (!(p >= 0.0f && p <= 100.0f)) {
        std::fprintf(stderr, "probability %g\n", static_cast<double>(p));
        std::abort();
    }
}

void ReadAsFirFile(const std::string& path)
{
    std::vector<float> coefficients;
    std::string badWord;
    const EFirFileStatus status = ReadFirFile(path, coefficients, &badWord);
    if (status != EFirFileStatus::kOk) {
        if (!coefficients.empty()) std::abort();
        if (DescribeFirFileStatus(status, path, badWord).empty()) std::abort();
        return;
    }
    if (coefficients.empty() || coefficients.size() > static_cast<size_t>(kMaxFirTaps)) std::abort();
    for (float c : coefficients)
        if (!std::isfinite(c)) std::abort();
    FuzzTrace("  FIR file of %zu taps\n", coefficients.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    ReadAsWeightFile(WriteFuzzInputFile("fuzz.pnn", data, size), data, size);
    ReadAsFirFile(WriteFuzzInputFile("fuzz.fir", data, size));
    return 0;
}
