// golden_rlt_dump: every number a run computed, one a line, at full precision, so that two runs
// can be compared to rounding (scripts/golden-demo.sh). Times are left out: they tell when the
// run was made, not what it computed.
//   golden_rlt_dump <results.rlt> [<absorbance.dat>]
// Per record of the results file: the arbitrated results, the CLS averages and region results,
// the alignment's verdict and the NEA noise results; per frame of the absorbance file: every
// 512th point and the sums of the frame's points (which any change of a point moves). Exit 1
// when a file or a record does not read.

#include "analysis/nea/nea_noise_results.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"
#include "core/util/double_vector.h"
#include "core/util/kav_file.h"
#include "platform/user_interaction.h"
#include "processing/alignment/water_line_alignment_records.h"
#include "reports/lookups/results_lookups.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

void Line(const std::string& key, double value)
{
    std::printf("%s\t%.17g\n", key.c_str(), value);
}

void ClsRecord(const std::string& key, const CClsResultRecord& r)
{
    Line(key + " concentration", r.GetConcentration());
    Line(key + " uncertainty", r.GetUncertainty());
    Line(key + " detection limit term", r.GetDetectionLimitTerm());
    Line(key + " below detection limit", r.GetBelowDetectionLimit());
    Line(key + " status", r.GetStatus());
    Line(key + " invalid", r.GetInvalid());
    Line(key + " saturated", r.GetSaturated());
}

void NeaRegion(const std::string& key, const CNeaNoiseRegionOutput* r)
{
    Line(key + " present", r ? 1 : 0);
    if (!r) return;
    Line(key + " noise", r->noise);
    Line(key + " bias", r->bias);
    Line(key + " slope", r->slope);
}

bool DumpResults(const std::string& path)
{
    CResultsFileReader reader;
    if (reader.Open(path) != CResultsFileReader::kOk) {
        std::fprintf(stderr, "golden_rlt_dump: %s does not read\n", path.c_str());
        return false;
    }
    const int records = reader.GetRecordCount();
    Line("records", records);
    for (int n = 1; n <= records; ++n) {
        if (!reader.ReadFrame(n)) {
            std::fprintf(stderr, "golden_rlt_dump: record %d of %s does not read\n", n, path.c_str());
            return false;
        }
        const CResults& record = reader.GetRecord();
        const std::string frame = "record " + std::to_string(n) + " ";
        Line(frame + "valid", record.GetValid());
        for (const CArbitratedResult& r : record.GetArbitratedResults()) {
            const std::string key = frame + "arbitrated " + r.GetName();
            Line(key + " concentration", r.concentration);
            Line(key + " uncertainty", r.uncertainty);
            Line(key + " detection limit term", r.detectionLimitTerm);
            Line(key + " below detection limit", r.belowDetectionLimit);
            Line(key + " invalid", r.invalid);
            Line(key + " saturated", r.saturated);
        }
        const auto& averages = record.GetClsAverages();
        for (size_t c = 0; c < averages.size(); ++c) ClsRecord(frame + "cls average " + std::to_string(c), averages[c]);
        // Entries of chemicals not fitted in a region hold zeros: counted, not listed.
        const CClsRegionTable& regions = record.GetClsRegionResults();
        int notFitted = 0;
        for (size_t c = 0; c < regions.size(); ++c)
            for (size_t r = 0; r < regions[c].size(); ++r) {
                const CClsResultRecord& e = regions[c][r];
                if (e.GetStatus() == 2 && e.GetConcentration() == 0.0 && e.GetUncertainty() == 0.0 &&
                    e.GetDetectionLimitTerm() == 0.0) {
                    ++notFitted;
                    continue;
                }
                ClsRecord(frame + "cls region " + std::to_string(c) + " " + std::to_string(r), e);
            }
        Line(frame + "cls region entries not fitted", notFitted);
        const auto* aligned = record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment);
        Line(frame + "aligned", aligned && aligned->output.aligned ? 1 : 0);
        if (const CNeaNoiseResults* nea = GetNeaNoiseResults(record)) {
            Line(frame + "nea current frame", nea->GetCurrentFrame());
            const CNeaNoiseOutput* output = nea->GetFrameOutput(nea->GetCurrentFrame());
            for (int i = 0; i < nea->GetRegions().GetRegionCount(); ++i) {
                const std::string key = frame + "nea region " + std::to_string(i);
                NeaRegion(key + " frame", output ? output->GetRegionOutput(i) : nullptr);
                NeaRegion(key + " mean", nea->GetMean(i));
                NeaRegion(key + " standard deviation", nea->GetStandardDeviation(i));
            }
        }
    }
    return true;
}

bool DumpAbsorbance(const std::string& path)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
        std::fprintf(stderr, "golden_rlt_dump: %s does not open\n", path.c_str());
        return false;
    }
    CAbsorbance absorbance;
    if (!absorbance.ReadSourceHeader(file, path)) {
        std::fprintf(stderr, "golden_rlt_dump: the header of %s does not read\n", path.c_str());
        return false;
    }
    const uint64_t frameSize = absorbance.GetIdaFrameSize();
    const uint64_t frames = frameSize ? (file.GetLength() - 512) / frameSize : 0;
    Line("absorbance frames", static_cast<double>(frames));
    for (uint64_t n = 1; n <= frames; ++n) {
        if (!absorbance.ReadFrame(file, path, static_cast<int>(n))) {
            std::fprintf(stderr, "golden_rlt_dump: frame %llu of %s does not read\n",
                         static_cast<unsigned long long>(n), path.c_str());
            return false;
        }
        const CDoubleVector& d = *absorbance.GetData();
        const std::string key = "absorbance " + std::to_string(n) + " ";
        double sum = 0, sumAbs = 0, squares = 0;
        for (uint32_t i = 0; i < d.GetCount(); ++i) {
            const double v = d[i];
            if (!std::isfinite(v)) continue;
            sum += v;
            sumAbs += std::fabs(v);
            squares += v * v;
            if (i % 512 == 0) Line(key + "[" + std::to_string(i) + "]", v);
        }
        Line(key + "sum", sum);
        Line(key + "sum|x|", sumAbs);
        Line(key + "sum x^2", squares);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: golden_rlt_dump <results.rlt> [<absorbance.dat>]\n");
        return 2;
    }
    // What the readers would show goes nowhere: a failure is told on stderr and by the exit code.
    CRecordingInteraction said;
    CScopedUserInteraction install(said);
    bool ok = DumpResults(argv[1]);
    if (ok && argc == 3) ok = DumpAbsorbance(argv[2]);
    return ok ? 0 : 1;
}
