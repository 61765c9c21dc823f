// The results file header: its 2048-byte block, the checks of reading, and the sub-headers.

#include "core/results/data_to_save_sub_header.h"
#include "core/results/result_hdr.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/util/system_utils.h"
#include "results_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

// Writes the header to a new file in the sandbox and returns its path. The checks are EXPECTs
// because an ASSERT cannot be used in a function that returns a value, so the path comes back even
// after a failure. Showing the report lets the tests find its messages on the recorder.
std::string WriteHeaderFile(const CTestSandbox& box, const CResultHdr& header, const std::string& name = "h.rlt")
{
    const std::string path = box.Path(name);
    CKavFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_TRUE(header.Write(file));
    ShowUserReport(header.GetReport());
    file.Close();
    return path;
}

// False means that the file did not open or that the header was refused. The report is shown after
// a success as well, so a test can also assert that a good read left no message.
bool ReadHeaderFile(const std::string& path, CResultHdr& header)
{
    CKavFile file;
    if (!file.Open(path, CFile::modeRead)) return false;
    const bool read = header.Read(file);
    ShowUserReport(header.GetReport());
    return read;
}

} // namespace

TEST(ResultHdr, EmptyHeaderIsOneBlockPinnedByLiteralBytes)
{
    CTestSandbox box;
    // Taken before the constructor runs, which stamps the creation time. The stamp may lie up to
    // five seconds later, so the test needs no fixed value.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    CResultHdr header;
    EXPECT_TRUE(header.IsConstructed());
    EXPECT_EQ(header.GetSize(), 2048);
    const auto bytes = FileBytes(WriteHeaderFile(box, header));
    ASSERT_EQ(bytes.size(), 2048u);

    // Eleven characters and 20 blanks make 31, and the NUL at byte 31 closes the 32-byte field.
    const std::string magic = "KAV Results                    ";
    EXPECT_EQ(Slice(bytes, 0, 31), std::vector<uint8_t>(magic.begin(), magic.end()));
    EXPECT_EQ(bytes[31], 0);
    // Version 1.17 stands as two 16-bit words at 32 and 34. The zero bytes after them reach into
    // the record count, which starts at 38.
    EXPECT_EQ(Slice(bytes, 32, 8), (std::vector<uint8_t>{1, 0, 17, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, 40, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Slice(bytes, 42, 836 - 42), std::vector<uint8_t>(836 - 42, 0)); // paths, counts, resolution
    const uint32_t created = byte_order::GetLE<uint32_t>(bytes.data() + 836);
    EXPECT_GE(created, before);
    EXPECT_LE(created, before + 5);
    EXPECT_EQ(Slice(bytes, 840, 10), std::vector<uint8_t>(10, 0));
    // The text is cut to 15 characters so that the 16-byte field ends in a NUL; the zero-filled
    // vector supplies the rest when the text is shorter.
    std::string version = GetVersionInfoString(7).substr(0, 15);
    std::vector<uint8_t> versionField(16, 0);
    std::memcpy(versionField.data(), version.data(), version.size());
    EXPECT_EQ(Slice(bytes, 850, 16), versionField);
    EXPECT_EQ(Slice(bytes, 866, 2048 - 866), std::vector<uint8_t>(2048 - 866, 0)); // flags, record size, reserved
}

TEST(ResultHdr, BlockFieldsSitAtTheirOffsets)
{
    CTestSandbox box;
    CResultHdr header;
    header.SetBackgroundFileName("/data/b.bgd");
    header.SetSourceFileName("/data/0303Z07i.dat");
    header.SetChemicalSetupFileName(std::string(300, 'x'));
    header.SetGeneralParameter(0x0102);
    header.SetProcessingResolution(0.5);
    header.SetNeuralNetworkResultCount(3);
    header.SetNeuralNetworkRegionCount(2);
    header.SetRecordCount(0x01020304);
    header.SetRecordSize(0x0A0B0C0D);
    header.SetCreationTime(0x11223344);
    header.SetVersionText("this text is longer than fifteen");
    const auto bytes = FileBytes(WriteHeaderFile(box, header));
    ASSERT_EQ(bytes.size(), 2048u);

    // 0x01020304 is stored low byte first, at offset 38, which is not a multiple of four: the
    // fields are packed, so a plain struct with default alignment would not match the block.
    EXPECT_EQ(Slice(bytes, 38, 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(Slice(bytes, 42, 12), (std::vector<uint8_t>{'/', 'd', 'a', 't', 'a', '/', 'b', '.', 'b', 'g', 'd', 0}));
    EXPECT_EQ(Slice(bytes, 302, 7), (std::vector<uint8_t>{'/', 'd', 'a', 't', 'a', '/', '0'}));
    // A path longer than the field keeps 259 characters and a NUL in the last byte.
    EXPECT_EQ(Slice(bytes, 562, 259), std::vector<uint8_t>(259, 'x'));
    // 562 + 259 = 821 is the last byte of the 260-byte field; the other 41 of the 300 characters
    // are dropped.
    EXPECT_EQ(bytes[821], 0);
    EXPECT_EQ(Slice(bytes, 822, 2), (std::vector<uint8_t>{2, 1}));
    // 0.5 is the double 0x3FE0000000000000, low byte first.
    EXPECT_EQ(Slice(bytes, 824, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    EXPECT_EQ(Slice(bytes, 832, 4), (std::vector<uint8_t>{3, 0, 2, 0}));
    EXPECT_EQ(Slice(bytes, 836, 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(Slice(bytes, 850, 16), (std::vector<uint8_t>{'t', 'h', 'i', 's', ' ', 't', 'e', 'x', 't', ' ', 'i', 's',
                                                           ' ', 'l', 'o', 0}));
    EXPECT_EQ(Slice(bytes, 868, 4), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));

    CResultHdr read;
    ASSERT_TRUE(ReadHeaderFile(box.Path("h.rlt"), read));
    EXPECT_EQ(read.GetChemicalSetupFileName(), std::string(259, 'x'));
    EXPECT_EQ(read.GetSourceFileName(), "/data/0303Z07i.dat");
    EXPECT_EQ(read.GetProcessingResolution(), 0.5);
    EXPECT_EQ(read.GetCreatorVersion(), "this text is lo");
    EXPECT_EQ(read.GetRecordSize(), 0x0A0B0C0D);
}

// Setting the source parameters is enough to have them written, while the data to save also gets
// its flag set by hand. The size must follow from what is flagged: 2048 + 1006 + 2108 = 5162.
TEST(ResultHdr, FlaggedSubHeadersFollowTheBlockInOrderAndReadBack)
{
    CTestSandbox box;
    CResultHdr header;
    CProcessingSourceParameters source;
    source.Acquisition().SetFilePath("/data/0303Z07i.dat");
    source.Acquisition().Site().SetRoundTripPathLength(300);
    source.Acquisition().Site().SetOperator("op");
    header.SetProcessingSourceParameters(source);
    CDataToSave& table = header.GetDataToSaveHeader().GetDataToSave();
    table.SetAvailable(kSaveResults, true);
    table.SetSelected(kSaveResults, true);
    table.SetFilePath(kSaveResults, "/data/0303Z07.rlt");
    header.SetSubHeaderFlag(EResultsSubHeader::DataToSave, 1);
    EXPECT_EQ(header.GetSize(), 2048 + 1006 + 2108);

    const auto bytes = FileBytes(WriteHeaderFile(box, header));
    ASSERT_EQ(bytes.size(), 2048u + 1006 + 2108);
    // The two flags lie apart in the block, at 846 and 874, whereas the sub-headers themselves
    // follow the block without a gap.
    EXPECT_EQ(Slice(bytes, 846, 2), Le16(1));
    EXPECT_EQ(Slice(bytes, 874, 2), Le16(1));
    // The processing-source record comes first (its path at offset 2), the data to save after it.
    EXPECT_EQ(Slice(bytes, 2048 + 2, 6), (std::vector<uint8_t>{'/', 'd', 'a', 't', 'a', '/'}));
    EXPECT_EQ(Slice(bytes, 2048 + 1006, 2), Le16(6));

    CResultHdr read;
    ASSERT_TRUE(ReadHeaderFile(box.Path("h.rlt"), read));
    EXPECT_EQ(read.GetSize(), header.GetSize());
    EXPECT_EQ(read.GetProcessingSourceParameters().Acquisition().Site().GetRoundTripPathLength(), 300);
    EXPECT_EQ(read.GetProcessingSourceParameters().Acquisition().Site().GetOperator(), "op");
    EXPECT_EQ(read.GetDataToSaveHeader().GetDataToSave().GetFilePath(kSaveResults), "/data/0303Z07.rlt");
    EXPECT_TRUE(read.GetDataToSaveHeader().GetDataToSave().IsKindSaved(kSaveResults));

    // A copy carries its own sub-headers.
    CResultHdr copy(read);
    // Changes the copy alone. If both headers shared one sub-header object, the original's 300
    // would turn into 1 here.
    copy.GetProcessingSourceParameters().Acquisition().Site().SetRoundTripPathLength(1);
    EXPECT_EQ(read.GetProcessingSourceParameters().Acquisition().Site().GetRoundTripPathLength(), 300);
    EXPECT_EQ(copy.GetSize(), read.GetSize());
}

// Each case writes a plain header, damages its bytes and expects the read to fail with exactly one
// box. The new sandbox in each round keeps the recorder from carrying a text over to the next
// case.
TEST(ResultHdr, ReadingRefusesDamagedAndUnsupportedFilesWithTheirTexts)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string text;
    };
    // Fills all 260 bytes of a path field, leaving no NUL in it. The missing end is what makes the
    // name invalid.
    auto fillField = [](std::vector<uint8_t>& b, size_t offset) { std::fill(b.begin() + offset, b.begin() + offset + 260, 'p'); };
    // Clears the 16 creator bytes before copying, so nothing of the real version text stays behind
    // a shorter one. The creator must not be longer than 16 characters, since the copy would run
    // into the bytes after the field.
    auto version = [](std::vector<uint8_t>& b, uint16_t major, uint16_t minor, const char* creator) {
        byte_order::PutLE(b.data() + 32, major);
        byte_order::PutLE(b.data() + 34, minor);
        std::fill(b.begin() + 850, b.begin() + 866, 0);
        std::memcpy(b.data() + 850, creator, std::strlen(creator));
    };
    // A resolution has to be finite and not below 0. The 0 of a new header is fine: the tests that
    // read a plain header back rely on it.
    auto resolution = [](std::vector<uint8_t>& b, double value) { byte_order::PutLE(b.data() + CResultHdr::kResolution, value); };
    // The first case is one byte short of 2048. In the second the name is intact but its padding
    // is zeroed, so the name alone is not enough for a match. Versions 1.5 and 1.18 lie just
    // outside the accepted range, and an empty creator field is replaced by a fixed text in the
    // message.
    const std::vector<Case> cases = {
        {"short block", [](std::vector<uint8_t>& b) { b.resize(2047); },
         "Error reading results header.\nAn incorrect number of bytes were read."},
        {"magic without its blanks",
         [](std::vector<uint8_t>& b) { std::fill(b.begin() + 11, b.begin() + 32, 0); },
         "The requested file is not a results file."},
        {"background path", [&](std::vector<uint8_t>& b) { fillField(b, 42); },
         "The background file name in the result file header is not valid."},
        {"signal path", [&](std::vector<uint8_t>& b) { fillField(b, 302); },
         "The signal interferogram file name in the results file header is not valid."},
        {"setup path", [&](std::vector<uint8_t>& b) { fillField(b, 562); },
         "The algorithm parameters file name in the results file header is not valid."},
        {"setup and background paths: background first",
         [&](std::vector<uint8_t>& b) {
             // Damaging the setup path as well shows the order of the checks: the background name
             // is tested first, and only its text is expected.
             fillField(b, 562);
             fillField(b, 42);
         },
         "The background file name in the result file header is not valid."},
        {"signal and setup paths: signal first",
         [&](std::vector<uint8_t>& b) {
             fillField(b, 562);
             fillField(b, 302);
         },
         "The signal interferogram file name in the results file header is not valid."},
        {"version 1.5", [&](std::vector<uint8_t>& b) { version(b, 1, 5, "3.0.1"); },
         "Results file version 1.5 is not supported. This version of Sorvane supports results file versions 1.6 "
         "through 1.17.\n\nThis results file was created by Sorvane version 3.0.1."},
        {"version 2.0 without creator", [&](std::vector<uint8_t>& b) { version(b, 2, 0, ""); },
         "Results file version 2.0 is not supported. This version of Sorvane supports results file versions 1.6 "
         "through 1.17.\n\nThis results file was created by Sorvane version 1.2.9 or earlier."},
        {"version 1.18", [&](std::vector<uint8_t>& b) { version(b, 1, 18, "9"); },
         "Results file version 1.18 is not supported. This version of Sorvane supports results file versions 1.6 "
         "through 1.17.\n\nThis results file was created by Sorvane version 9."},
        // No run computes at such a resolution.
        {"resolution not a number", [&](std::vector<uint8_t>& b) { resolution(b, std::nan("")); },
         "The results file header gives a processing resolution of nan cm-1, which must be a finite number not below "
         "0. The results file is damaged."},
        {"infinite resolution", [&](std::vector<uint8_t>& b) { resolution(b, HUGE_VAL); },
         "The results file header gives a processing resolution of inf cm-1, which must be a finite number not below "
         "0. The results file is damaged."},
        {"negative resolution", [&](std::vector<uint8_t>& b) { resolution(b, -0.5); },
         "The results file header gives a processing resolution of -0.5 cm-1, which must be a finite number not below "
         "0. The results file is damaged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestSandbox box;
        const std::string path = WriteHeaderFile(box, CResultHdr());
        auto bytes = FileBytes(path);
        c.damage(bytes);
        PutFileBytes(path, bytes);
        CResultHdr header;
        EXPECT_FALSE(ReadHeaderFile(path, header));
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.text});
    }
}

TEST(ResultHdr, OldestAndNewestVersionsAreAccepted)
{
    // 6 and 17 are the ends of the accepted range. 8 and 9 lie on either side of the version that
    // brought the record size field, so the header must deny having it at 8 and confirm it at 9.
    for (uint16_t minor : {6, 8, 9, 17}) {
        CTestSandbox box;
        CResultHdr header;
        header.SetVersion(1, minor);
        const std::string path = WriteHeaderFile(box, header);
        CResultHdr read;
        EXPECT_TRUE(ReadHeaderFile(path, read)) << minor;
        EXPECT_EQ(read.GetMinorVersion(), minor);
        EXPECT_EQ(read.HasRecordSizeField(), minor >= 9);
        EXPECT_TRUE(box.recorder.BoxTexts().empty());
    }
}

TEST(ResultHdr, EmptyCreatorFieldNamesTheOldestPrograms)
{
    CResultHdr header;
    header.SetVersionText("");
    EXPECT_EQ(header.GetCreatorVersion(), "1.2.9 or earlier");
    // Sixteen characters without a NUL: never more than the field.
    std::memset(header.Bytes() + CResultHdr::kVersionText, 'v', 16);
    // The getter must stop at 16 characters: with no NUL in the field, a plain string read would
    // run on into the bytes behind it.
    EXPECT_EQ(header.GetCreatorVersion(), std::string(16, 'v'));
}

TEST(ResultHdr, SubHeaderOfAnUnknownKindIsRefusedByName)
{
    CTestSandbox box;
    CResultHdr header;
    // Sets the flag with no sub-header behind it. Writing must refuse, since the file would
    // otherwise promise data that it does not hold.
    header.SetSubHeaderFlag(EResultsSubHeader::NeaNoise, 1);
    EXPECT_EQ(header.GetSize(), 2048); // nothing known to size
    const std::string path = box.Path("h.rlt");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        EXPECT_FALSE(header.Write(file));
        ShowUserReport(header.GetReport());
    }
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error writing results header, the NEA noise regions are flagged but not known to this program.");

    // Write refuses such a header, so the file is made by hand: a plain header is written and the
    // flag's byte at 872 is then set to 1.
    auto bytes = FileBytes(WriteHeaderFile(box, CResultHdr(), "plain.rlt"));
    bytes[872] = 1;
    PutFileBytes(path, bytes);
    CResultHdr read;
    EXPECT_FALSE(ReadHeaderFile(path, read));
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "Error reading results header.\nThe file holds the NEA noise regions, which this version of Sorvane "
              "cannot read.");
}

TEST(ResultHdr, RegisteredSubHeaderIsWrittenInItsPlaceAndChecked)
{
    CTestSandbox box;
    // When reading, the header has just the flag in the block to go by. The function given here
    // makes the object that is then filled from the file.
    CScopedSubHeader cls(EResultsSubHeader::Cls, [] { return std::make_unique<CFakeClsSubHeader>(); });
    CResultHdr header;
    auto fake = std::make_unique<CFakeClsSubHeader>();
    fake->chemicals = {{"CO", true}, {"Water", false}};
    header.SetSubHeader(EResultsSubHeader::Cls, std::move(fake), 1);
    header.SetProcessingSourceParameters(CProcessingSourceParameters());
    // The fake takes 8 bytes on file: 2048 + 8 + 1006 = 3062.
    EXPECT_EQ(header.GetSize(), 2048 + 8 + 1006);
    const std::string path = WriteHeaderFile(box, header);
    const auto bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 2048u + 8 + 1006);
    // CLS (order 3) comes before the processing source (order 4).
    EXPECT_EQ(Slice(bytes, 2048, 5), (std::vector<uint8_t>{'C', 'L', 'S', 0, 2}));

    CResultHdr read;
    ASSERT_TRUE(ReadHeaderFile(path, read));
    ASSERT_NE(read.GetClsChemicalRoles(), nullptr);

    // A file cut inside the sub-headers.
    PutFileBytes(path, Slice(bytes, 0, 2048 + 8 + 500));
    // The CLS sub-header is whole here, but the processing source ends after 500 of its 1006
    // bytes; the read must fail and not accept part of a record.
    CResultHdr cut;
    EXPECT_FALSE(ReadHeaderFile(path, cut));
}

TEST(ResultHdr, SubHeaderThatReadsOtherThanItsSizeIsReportedAsDamage)
{
    // Reads six bytes while the size it inherits is four, and still returns true. Its own result
    // does not reveal the mismatch, so the header has to compare what was read with the stated
    // size.
    class CGreedy : public CFakeFilterSubHeader {
    public:
        bool Read(CKavFile& file, CUserReport&) override
        {
            uint8_t b[6];
            return file.Read(b, 6) == 6;
        }
        // Returns this class again, so that a copy of the sub-header also reads six bytes.
        std::unique_ptr<CResultsFileSubHeader> Clone() const override { return std::make_unique<CGreedy>(*this); }
    };
    CTestSandbox box;
    CScopedSubHeader abf(EResultsSubHeader::AdaptiveBackgroundFiltering, [] { return std::make_unique<CGreedy>(); });
    CResultHdr header;
    header.SetSubHeaderFlag(EResultsSubHeader::AdaptiveBackgroundFiltering, 1);
    // Puts 2108 more bytes into the file. With the four bytes alone, the read of six would come up
    // short and return false, and the mismatch of sizes would not be what the test meets.
    header.SetSubHeaderFlag(EResultsSubHeader::DataToSave, 1);
    const std::string path = WriteHeaderFile(box, header);
    CResultHdr read;
    EXPECT_FALSE(ReadHeaderFile(path, read));
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "Error reading results header.\nThe header's the adaptive background filtering parameters take 6 bytes "
              "on file, but their size is 4 bytes. The results file is damaged.");
}

// The header shows nothing itself: each read or write leaves what went wrong in its report, and
// the next one starts from an empty report, so a caller never shows an earlier failure again.
TEST(ResultHdr, ReportHoldsWhatTheLastReadOrWriteMetOnly)
{
    CTestSandbox box;
    const std::string good = WriteHeaderFile(box, CResultHdr(), "good.rlt");
    auto bytes = FileBytes(good);
    bytes[0] = 'X';
    const std::string notResults = box.Path("other.rlt");
    PutFileBytes(notResults, bytes);
    CResultHdr unknownKind;
    unknownKind.SetSubHeaderFlag(EResultsSubHeader::NeaNoise, 1);

    struct Step {
        const char* what;
        std::function<bool(CResultHdr&)> run;
        bool ok;
        std::vector<CUserMessage::EKind> kinds;
        std::string text;
    };
    auto read = [](const std::string& path) {
        return [path](CResultHdr& header) {
            CKavFile file;
            return file.Open(path, CFile::modeRead) && header.Read(file);
        };
    };
    auto write = [&](const CResultHdr& from) {
        // The header to write is captured by value, because the last step passes a temporary that
        // is gone before the step runs. The sandbox is captured by reference and outlives the
        // steps.
        return [&box, from](CResultHdr& header) {
            header = from;
            CKavFile file;
            return file.Open(box.Path("w.rlt"), CFile::modeCreate | CFile::modeReadWrite) && header.Write(file);
        };
    };
    // A failure is followed by a success, once for reading and once for writing. The good steps
    // expect no message at all, which fails if the report still holds the one before.
    const Step steps[] = {
        {"not a results file", read(notResults), false, {CUserMessage::kBox}, "The requested file is not a results file."},
        {"then a good read", read(good), true, {}, ""},
        {"an unknown kind flagged", write(unknownKind), false, {CUserMessage::kStatusLine},
         "Error writing results header, the NEA noise regions are flagged but not known to this program."},
        {"then a good write", write(CResultHdr()), true, {}, ""},
    };
    // One header goes through all the steps; a new one for each would have no earlier failure to
    // carry over, and the test would show nothing.
    CResultHdr header;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.run(header), s.ok);
        std::vector<CUserMessage::EKind> kinds;
        for (const CUserMessage& m : header.GetReport().Messages()) kinds.push_back(m.kind);
        EXPECT_EQ(kinds, s.kinds);
        if (!s.kinds.empty()) {
            EXPECT_EQ(header.GetReport().Messages().front().text, s.text);
        }
    }
    EXPECT_TRUE(box.recorder.events.empty()); // nothing was shown
}

TEST(ResultHdr, ContainsTerminatorLooksOnlyWithinTheField)
{
    const uint8_t field[4] = {'a', 'b', 'c', 0};
    EXPECT_TRUE(ContainsTerminator(field, 4));
    // With length 3 the NUL at index 3 lies outside and must not count: in a block of adjoining
    // fields, that byte would belong to the next one.
    EXPECT_FALSE(ContainsTerminator(field, 3));
}
