/*
 * Checks the byte layout of emission rate results and that they survive writing and reading. The
 * setup goes into a sub header of the results file header, and a record made from that header
 * learns from it which chemicals and receptors to expect. The frame's output is then encoded into
 * a part of the record that repeats the two counts, and decoding refuses counts that differ from
 * the sub header's. The layout tests read single fields at fixed offsets as little-endian values.
 */
#include "analysis/emission/emission_rate_results.h"

#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "emission_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using byte_order::GetLE;

namespace {

// Fills the 32-byte name field to its last byte, leaving no room for a terminator, so a reader has
// to stop at the field's length.
const std::string kLongName = "Receptor name of 32 characters..";  // exactly 32

// Gives each field a value that shows where it came from. Ammonia is chemical 1, so its rate is
// 0.25 * 2 = 0.5, and its receptor 2 holds 12, 7 and 2e-6. Receptor 1 is left at its defaults, as
// one that was not computed.
CEmissionRateOutput OutputFor(const CEmissionRateAlgorithmParameters& p, bool computed)
{
    CEmissionRateOutput output;
    output.SetComputed(computed);
    output.SetCapturePercentage(42.5f);
    for (int i = 0; i < p.chemicals.GetChemicalCount(); ++i) {
        CEmissionRateChemicalOutput chemical;
        chemical.SetEmissionRate(0.25 * (i + 1));
        for (int j = 0; j < p.receptors.GetCount(); ++j)
            chemical.SetReceptorOutput(j, j == 1 ? CEmissionRateReceptorOutput() : CEmissionRateReceptorOutput(10.0 + j, 5.0 + j, 1e-6 * (i + 1), true));
        output.SetChemicalOutput(p.chemicals.GetChemicalName(i), chemical);
    }
    return output;
}

struct CEmissionFixture {
    CEmissionFixture()
    {
        // The order matters: the parts are registered before a header exists, and the parameters
        // are in the header before the record is built, because the record takes its flagged
        // blocks from the header.
        RegisterEmissionRateResultsParts();
        setup = EmissionSetup({{"School", 1500.0f, 1, 75.5f}, {kLongName, 300.0f, 0, 200.0f}, {"Farm", 80.0f, 2, 5.0f}});
        header = std::make_unique<CResultHdr>();
        SetEmissionRateParameters(*header, setup);
        record = std::make_unique<CResults>(header.get(), 0, 0, 0);
        er = GetEmissionRateResults(*record);
    }
    CTestSandbox box;
    CEmissionRateAlgorithmParameters setup;
    // Declared before `record`, so the record, which was built on a raw pointer to this header, is
    // destroyed first.
    std::unique_ptr<CResultHdr> header;
    std::unique_ptr<CResults> record;
    CEmissionRateResults* er = nullptr;
};

} // namespace

TEST(EmissionRateResults, Sizes)
{
    // A record part is 38 bytes plus, per chemical, 8 for the rate and 24 per receptor: 38 + 2 *
    // (8 + 3 * 24) = 198. The sub header is 106 + 32 per chemical + 42 per receptor, here 106 + 64
    // + 126 = 296. Without chemicals both sizes are 0, whatever the receptors.
    EXPECT_EQ(CEmissionRateResults::GetRecordSize(2, 3), 198);
    EXPECT_EQ(CEmissionRateResults::GetRecordSize(0, 3), 0);
    EXPECT_EQ(CEmissionRateResults::GetRecordSize(1, 0), 46);
    CEmissionRateResultsFileHeader sub;
    sub.parameters = EmissionSetup({{"A", 1, 0, 1}, {"B", 1, 0, 1}, {"C", 1, 0, 1}});
    EXPECT_EQ(sub.GetSize(), 296);
    sub.parameters.chemicals.RemoveAllChemicals();
    EXPECT_EQ(sub.GetSize(), 0);
}

// A setup with a tracer but no chosen chemical is not flagged in the header, so that no reader
// expects parts that no writer writes.
TEST(EmissionRateResults, PresenceFlagOnlyWithAChosenChemical)
{
    CTestSandbox box;
    RegisterEmissionRateResultsParts();
    CResultHdr header;
    CEmissionRateAlgorithmParameters p = EmissionSetup();
    p.chemicals.RemoveAllChemicals();
    SetEmissionRateParameters(header, p);
    EXPECT_FALSE(header.IsSubHeaderFlagged(EResultsSubHeader::EmissionRate));
    CResults record(&header, 0, 0, 0);
    EXPECT_FALSE(record.IsBlockFlagged(EResultsRecordBlock::EmissionRate));
    SetEmissionRateParameters(header, EmissionSetup());
    EXPECT_TRUE(header.IsSubHeaderFlagged(EResultsSubHeader::EmissionRate));
}

TEST(EmissionRateResults, SubHeaderLayout)
{
    CEmissionFixture f;
    const auto* sub = f.header->GetSubHeaderAs<CEmissionRateResultsFileHeader>(EResultsSubHeader::EmissionRate);
    ASSERT_NE(sub, nullptr);
    const std::vector<uint8_t> b = sub->Encode();
    ASSERT_EQ(b.size(), 106u + 64u + 126u);
    EXPECT_EQ(GetLE<int16_t>(b.data()), 2);
    EXPECT_EQ(GetLE<int16_t>(b.data() + 2), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 4), 19), "Sulfur hexafluoride");
    EXPECT_EQ(b[4 + 19], 0);
    EXPECT_EQ(GetLE<float>(b.data() + 36), 0.5f);
    EXPECT_EQ(GetLE<int16_t>(b.data() + 40), 0);
    for (int k = 42; k < 106; ++k) EXPECT_EQ(b[k], 0) << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 106 + 32), 7), std::string("Ammonia", 7));
    // Skips the fixed 106 bytes, two 32-byte chemical names and the first receptor's 42 bytes.
    const uint8_t* second = b.data() + 106 + 64 + 42;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 32), kLongName);  // no NUL
    EXPECT_EQ(GetLE<float>(second + 32), 300.0f);
    EXPECT_EQ(GetLE<int16_t>(second + 36), 0);
    EXPECT_EQ(GetLE<float>(second + 38), 200.0f);
}

TEST(EmissionRateResults, SubHeaderRoundTripKeepsThePlumeGeometry)
{
    CEmissionFixture f;
    CKavFile file;
    ASSERT_TRUE(file.Open(f.box.Path("sub.bin"), CFile::modeCreate | CFile::modeReadWrite));
    const auto* sub = f.header->GetSubHeaderAs<CEmissionRateResultsFileHeader>(EResultsSubHeader::EmissionRate);
    CUserReport report;
    ASSERT_TRUE(sub->Write(file, report));
    EXPECT_EQ(file.GetLength(), 296u);
    file.SeekToBegin();
    CEmissionRateResultsFileHeader read;
    // The sub header has no fields for the plume or the available chemicals. Both are set before
    // the read to show that Read replaces what it finds in the file and leaves the rest alone;
    // f.setup has environment 0, so the 1 cannot come from there.
    read.parameters.plume.environment = 1;
    read.parameters.chemicals.AddAvailableChemical("Ozone");
    ASSERT_TRUE(read.Read(file, report));
    EXPECT_EQ(read.parameters.chemicals.GetChemicalNames(), f.setup.chemicals.GetChemicalNames());
    EXPECT_EQ(read.parameters.chemicals.GetTracerName(), "Sulfur hexafluoride");
    ASSERT_EQ(read.parameters.receptors.GetCount(), 3);
    EXPECT_EQ(read.parameters.receptors.GetReceptor(1)->name, kLongName);
    EXPECT_EQ(*read.parameters.receptors.GetReceptor(2), *f.setup.receptors.GetReceptor(2));
    EXPECT_EQ(read.parameters.plume.environment, 1);
    EXPECT_EQ(read.parameters.chemicals.GetAvailableChemicals(), std::vector<std::string>{"Ozone"});
}

TEST(EmissionRateResults, FramePartLayout)
{
    CEmissionFixture f;
    f.er->SetOutput(OutputFor(f.setup, true));
    std::vector<uint8_t> b;
    ASSERT_TRUE(f.er->Encode(b));
    ASSERT_EQ(b.size(), 38u + 2u * 80u);
    EXPECT_EQ(GetLE<int16_t>(b.data()), 2);
    EXPECT_EQ(GetLE<int16_t>(b.data() + 2), 3);
    EXPECT_EQ(GetLE<int16_t>(b.data() + 4), 1);
    EXPECT_EQ(GetLE<float>(b.data() + 6), 42.5f);
    for (int k = 10; k < 38; ++k) EXPECT_EQ(b[k], 0) << k;
    // Ammonia, the second chemical chosen: rate, then receptor 2.
    const uint8_t* ammonia = b.data() + 38 + 80;
    EXPECT_EQ(GetLE<double>(ammonia), 0.5);
    // Receptor 2 starts 2 * 24 = 48 bytes after receptor 0, which follows the 8-byte rate. Its
    // three doubles fill the 24 bytes, so a receptor's `valid` has no field of its own in the
    // file.
    EXPECT_EQ(GetLE<double>(ammonia + 8 + 48), 12.0);
    EXPECT_EQ(GetLE<double>(ammonia + 16 + 48), 7.0);
    EXPECT_EQ(GetLE<double>(ammonia + 24 + 48), 2e-6);

    // A failed frame is written with valid 0 and what it holds.
    f.er->SetOutput(OutputFor(f.setup, false));
    ASSERT_TRUE(f.er->Encode(b));
    EXPECT_EQ(GetLE<int16_t>(b.data() + 4), 0);
}

// Missing outputs are found before a byte is written.
TEST(EmissionRateResults, AMissingOutputWritesNothing)
{
    CEmissionFixture f;
    CKavFile file;
    ASSERT_TRUE(file.Open(f.box.Path("part.bin"), CFile::modeCreate | CFile::modeReadWrite));
    CEmissionRateOutput output = OutputFor(f.setup, true);
    output.RemoveAll();
    output.SetChemicalOutput("Methane", OutputFor(f.setup, true).GetChemicalOutputs().at("Methane"));
    f.er->SetOutput(output);
    EXPECT_FALSE(f.er->Write(file));
    EXPECT_EQ(ReportBoxes(f.er->GetReport()).at(0), "Internal error, emission rate chemical output not found for Ammonia");

    CEmissionRateChemicalOutput shortOne;
    // Setting index 1 also supplies the entry before it: the message below names receptor 2,
    // counted from 0, as the first one missing. Methane is complete, so the search gets as far as
    // Ammonia.
    shortOne.SetReceptorOutput(1, {});
    output.SetChemicalOutput("Ammonia", shortOne);
    f.er->SetOutput(output);
    EXPECT_FALSE(f.er->Write(file));
    EXPECT_EQ(ReportBoxes(f.er->GetReport()).at(1), "Internal error, receptor output not found for receptor 2");
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(EmissionRateResults, ReadBackThroughTheResultsFile)
{
    CEmissionFixture f;
    const std::string path = f.box.Path("er.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(f.header->Write(file));
        SetEmissionRateResults(*f.record, OutputFor(f.setup, true));
        ASSERT_TRUE(f.record->WriteRecord(file));
        // The count is known after the record is written, so the header is written twice: first to
        // take up its place, then over itself with the count.
        f.header->SetRecordCount(1);
        file.SeekToBegin();
        ASSERT_TRUE(f.header->Write(file));
    }
    CKavFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CResultHdr header;
    ASSERT_TRUE(header.Read(file));
    CResults record(&header, 0, 0, 0);
    ASSERT_TRUE(record.ReadFrame(file, 1));
    const CEmissionRateResults* er = GetEmissionRateResults(record);
    ASSERT_NE(er, nullptr);
    EXPECT_TRUE(er->IsPresent());
    const CEmissionRateOutput& output = er->GetOutput();
    EXPECT_TRUE(output.IsValid());
    EXPECT_EQ(output.GetCapturePercentage(), 42.5f);
    const CEmissionRateChemicalOutput* ammonia = output.GetChemicalOutput("Ammonia");
    ASSERT_NE(ammonia, nullptr);
    EXPECT_EQ(ammonia->GetEmissionRate(), 0.5);
    EXPECT_EQ(*ammonia->GetReceptorOutput(2), CEmissionRateReceptorOutput(12.0, 7.0, 2e-6, true));
    // The receptor not computed in that frame reads back as not valid.
    EXPECT_EQ(*ammonia->GetReceptorOutput(1), CEmissionRateReceptorOutput());
}

TEST(EmissionRateResults, CountsOtherThanTheSubHeadersAreRefused)
{
    CEmissionFixture f;
    f.er->SetOutput(OutputFor(f.setup, true));
    std::vector<uint8_t> b;
    ASSERT_TRUE(f.er->Encode(b));
    for (int field : {0, 2}) {
        std::vector<uint8_t> damaged = b;
        // Changes the low byte of one 16-bit count, making 2 chemicals or 3 receptors into 7. A
        // new fixture decodes each damaged copy, so its report and its presence flag owe nothing
        // to the round before.
        damaged[static_cast<size_t>(field)] = 7;
        CEmissionFixture g;
        EXPECT_FALSE(g.er->Decode(damaged.data(), damaged.size())) << field;
        EXPECT_FALSE(g.er->IsPresent());
        EXPECT_NE(ReportStatusLines(g.er->GetReport()).back().find("where the results file header holds 2 and 3"), std::string::npos);
    }
}
