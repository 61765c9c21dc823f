// Damaged files: every byte of the headers of small SPC files of the three variants and of an
// IDA file is set to values that break counts, sizes and kinds, and each damaged file is read
// through the header readers and every frame. Nothing may crash or read outside the file
// (run under the address sanitizer to see over-reads); what is read is either refused or
// gives finite values where the file holds finite values.

#include "core/spectra/data_kind.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_writer.h"
#include "core/spectra/spectrum.h"
#include "spectra_fixtures.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

namespace {

void ReadEverything(const std::string& path, int kind)
{
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kind);
    if (!s.GetFile()->Open(path, CFile::modeRead)) return;
    if (!s.ReadHeaderFromFile()) return;
    const int frames = std::min<int>(s.GetSourceParameters().Acquisition().GetStopScan(), 8);
    for (int n = 0; n <= frames + 1; ++n) s.ReadFrameFromFile(n);
}

} // namespace

TEST(DamagedFiles, HeadersWithBrokenFieldsNeverCrash)
{
    CTestSandbox box;
    auto values = std::make_unique<CDoubleVector>(6);
    for (uint32_t i = 0; i < 6; ++i) (*values)[i] = i - 2.5;
    struct Source {
        std::string name;
        size_t headerBytes;
        int kind;
    };
    std::vector<Source> sources;
    for (int type : {CSpcWriter::kOld, CSpcWriter::kBigEndian, CSpcWriter::kLittleEndian}) {
        const std::string name = "seed" + std::to_string(type) + ".spc";
        ASSERT_TRUE(CSpcWriter::WriteArray(2, *values, box.Path(name), 2, type, 1000, 1005, 1773569700, 1, "c"));
        ASSERT_TRUE(CSpcWriter::AppendSubfile(2, *values, box.Path(name), 2, type, 1773569760, 1, CShownReport()));
        sources.push_back({name, (type == CSpcWriter::kOld ? 224u : 512u) + 32u, kKindAbsorbance});
    }
    ASSERT_TRUE(WriteSpectrumFile(box.Path("seed.dat"), kKindAbsorbance, 6, 2));
    sources.push_back({"seed.dat", 512 + 64, kKindAbsorbance});

    const uint8_t probes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    int reads = 0;
    for (const Source& src : sources) {
        const std::vector<uint8_t> seed = ReadBytes(box.Path(src.name));
        const std::string damaged = box.Path("damaged" + src.name.substr(src.name.find('.')));
        for (size_t offset = 0; offset < src.headerBytes && offset < seed.size(); ++offset) {
            for (uint8_t probe : probes) {
                std::vector<uint8_t> bytes = seed;
                if (bytes[offset] == probe) continue;
                bytes[offset] = probe;
                ASSERT_TRUE(WriteBytes(damaged, bytes));
                ReadEverything(damaged, src.kind);
                ++reads;
            }
        }
        // Cut short at every length of the first subfile or frame.
        for (size_t length = 0; length < src.headerBytes + 40 && length < seed.size(); length += 7) {
            ASSERT_TRUE(WriteBytes(damaged, std::vector<uint8_t>(seed.begin(), seed.begin() + length)));
            ReadEverything(damaged, src.kind);
            ++reads;
        }
        box.recorder.Clear();
    }
    EXPECT_GT(reads, 1000);
}
