// Reading a file given as a document: what each kind of file is found to be, or which failure
// with which words, with nothing shown by the reading itself; and the document's open opens
// its file once.

#include "tests/app/document/document_test_support.h"

#include "app/document/opened_file.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_writer.h"
#include "core/util/double_vector.h"
#include "core/util/kav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

std::vector<std::string> Boxes(const CUserReport& report)
{
    std::vector<std::string> boxes;
    for (const CUserMessage& message : report.Messages())
        if (message.kind == CUserMessage::kBox)
            boxes.push_back(message.text);
    return boxes;
}

bool WriteSpc(const std::string& path, uint8_t yType)
{
    CDoubleVector values(64);
    for (uint32_t i = 0; i < 64; ++i)
        values[i] = 0.5 + 0.01 * i;
    return CSpcWriter::WriteSingleArray(values, path, 1000.0, 1030.0, 0, 1, "", yType, 2);
}

// An SPC file whose header passes its reader but gives more points than a data header holds.
bool WriteSpcOfTooManyPoints(const std::string& path)
{
    constexpr uint32_t points = 70000;
    std::vector<char> bytes(spc::kNewHeaderSize + spc::kSubheaderSize + 4 * points, 0);
    bytes[1] = static_cast<char>(spc::kVersionLittleEndian);
    const double first = 1000.0, last = 1030.0;
    const uint32_t subfiles = 1;
    std::memcpy(&bytes[4], &points, 4);
    std::memcpy(&bytes[8], &first, 8);
    std::memcpy(&bytes[16], &last, 8);
    std::memcpy(&bytes[24], &subfiles, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Counts the opens of one file while it lives: the system queues an event at each open, so
// what the watched work did is all there when it returns.
class COpenCount {
public:
    explicit COpenCount(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN);
    }
    ~COpenCount()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens since the last call.
    int Take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return opens;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

TEST(OpenedFile, EachFileIsFoundOrRefusedSayingWhy)
{
    CTestSandbox sandbox;
    const auto path = [&](const std::string& name) { return sandbox.Path(name); };
    ASSERT_TRUE(WriteSpectrumFile(path("i.dat"), 1, 3));
    ASSERT_TRUE(WriteSpectrumFile(path("b.bgd"), 1, 2));
    ASSERT_TRUE(WriteSpectrumFile(path("s.dat"), 2, 3));
    ASSERT_TRUE(WriteSpectrumFile(path("a.dat"), 3, 3));
    ASSERT_TRUE(WriteSpectrumFile(path("x.dat"), 5, 3));
    ASSERT_TRUE(WriteSpc(path("t.spc"), 128));
    ASSERT_TRUE(WriteSpc(path("unknown-y.spc"), 3));
    ASSERT_TRUE(WriteSpcOfTooManyPoints(path("wide.spc")));
    ASSERT_TRUE(WriteTextFile(path("notes.txt"), "not a spectrum\n"));
    ASSERT_TRUE(WriteTextFile(path("empty.dat"), ""));
    {
        CKavFile zeros;  // a header of zeros, as a sparse or zero-filled file has
        ASSERT_TRUE(zeros.Open(path("zeros.dat"), CFile::modeCreate | CFile::modeReadWrite));
        zeros.SetLength(1 << 16);
    }
    {
        CKavFile file;  // a results header without a record
        CResultHdr header;
        ASSERT_TRUE(file.Open(path("empty.rlt"), CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(header.Write(file));
    }
    // Three frames counted, one and a half held.
    ASSERT_TRUE(WriteSpectrumFile(path("cut.dat"), 1, 3));
    const auto threeFrames = std::filesystem::file_size(path("cut.dat"));
    const auto frame = threeFrames - std::filesystem::file_size(path("b.bgd"));
    std::filesystem::resize_file(path("cut.dat"), threeFrames - frame - frame / 2);
    const std::string spcCrashes = SourceDir() + "/fuzz/spc/crashes/";

    using F = EOpenFailure;
    struct Case {
        std::string path;
        F failure;
        int kind;  // when found (-1: not identified)
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {path("i.dat"), F::None, kCollectionDocument, {}},
        {path("b.bgd"), F::None, kBackgroundDocument, {}},
        {path("s.dat"), F::None, kSingleBeamSourceDocument, {}},
        {path("a.dat"), F::None, kAbsorbanceSourceDocument, {}},
        {path("x.dat"), F::None, kOtherSpectrumDocument, {}},
        {path("t.spc"), F::None, kTransmittanceSourceDocument, {}},
        {path("unknown-y.spc"), F::None, kOtherSpectrumDocument, {}},
        {path("cut.dat"),
         F::None,
         kCollectionDocument,
         {"The data file " + path("cut.dat") + " counts 3 frames but holds 1 whole: only those are read."}},
        {path("run.mac"), F::Macro, -1, {MacroIsNotADocumentText(path("run.mac"))}},
        {path("gone.dat"),
         F::CannotOpen,
         -1,
         {"Failed to open document: " + path("gone.dat") + ": no such file or directory."}},
        {sandbox.Dir(),
         F::NotAFile,
         -1,
         {"Failed to open document: " + sandbox.Dir() + " is not a regular file (it is a folder)."}},
        {"/dev/zero", F::NotAFile, -1, {"Failed to open document: /dev/zero is not a regular file (it is a device)."}},
        {path("empty.rlt"), F::NoResults, kProcessingDocument, {"The file contains no results data."}},
        {path("zeros.dat"),
         F::NoPoints,
         kCollectionDocument,
         {"Failed to open document: " + path("zeros.dat") + " holds no data (its header gives no points)."}},
        {path("notes.txt"), F::HeaderRefused, kCollectionDocument, {"Unrecognized file extension \"txt\""}},
        {path("wide.spc"),
         F::HeaderRefused,
         kOtherSpectrumDocument,
         {"The SPC file holds 70000 points per spectrum; at most 65535 can be read.\nFile: " + path("wide.spc")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SOpenedFile opened = ReadOpenedFile({c.path, kCollectionDocument, {}});
        EXPECT_EQ(opened.failure, c.failure);
        EXPECT_EQ(opened.identified, c.kind >= 0);
        if (c.kind >= 0) {
            EXPECT_EQ(opened.kind, c.kind);
        }
        EXPECT_EQ(Boxes(opened.report), c.boxes);
        if (c.failure == F::None) {
            ASSERT_NE(opened.source, nullptr);
            EXPECT_TRUE(opened.source->GetFile()->IsOpen()) << "the file stays open for its frames";
            EXPECT_EQ(opened.source->GetFile()->GetFilePath(), c.path);
            EXPECT_EQ(opened.interferogram != nullptr, c.kind <= kCollectionDocument);
            // The header read to identify the file is the one its frames are read by.
            EXPECT_TRUE(opened.source->ReadFrameFromFile(1));
        }
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << "the reading shows nothing itself";

    // An SPC file's header, read once to identify it, gives the parameters a read of them alone
    // gives.
    for (const char* name : {"t.spc", "unknown-y.spc"}) {
        SCOPED_TRACE(name);
        const SOpenedFile opened = ReadOpenedFile({path(name), kCollectionDocument, {}});
        ASSERT_TRUE(opened.Succeeded());
        CProcessingSourceParameters alone;
        CUserReport said;
        ASSERT_TRUE(ReadProcessingSourceParameters(path(name), alone, said));
        const CProcessingSourceParameters& taken = opened.source->GetSourceParameters();
        CIntFileHdr expected, got;
        alone.FillIdaHeader(expected);
        taken.FillIdaHeader(got);
        EXPECT_EQ(std::memcmp(expected.Bytes(), got.Bytes(), CIntFileHdr::kSize), 0);
        EXPECT_EQ(taken.GetSpcHeader().GetBuffer(), alone.GetSpcHeader().GetBuffer());
        EXPECT_EQ(taken.Acquisition().TimeZone().GetTimeZoneName(), alone.Acquisition().TimeZone().GetTimeZoneName());
    }

    // A header too short to be one is refused by its reader, which says why; the words on the
    // extension are kept for a refusal nobody explained.
    const SOpenedFile empty = ReadOpenedFile({path("empty.dat"), kCollectionDocument, {}});
    EXPECT_EQ(empty.failure, F::NotIdentified);
    ASSERT_EQ(Boxes(empty.report).size(), 1u);
    EXPECT_EQ(Boxes(empty.report)[0].find("The file extension is not recognized"), std::string::npos);

    // Files of the fuzzers' finds: an SPC header its reader refuses is said once, by it; an
    // interferogram longer than the collection buffer is refused once, at opening.
    const std::string refused = spcCrashes + "float-header-over-350-integer-subfiles.spc";
    const std::string tooLong = spcCrashes + "interferogram-frames-beyond-the-buffer.spc";
    if (std::filesystem::exists(refused)) {
        const SOpenedFile opened = ReadOpenedFile({refused, kCollectionDocument, {}});
        EXPECT_EQ(opened.failure, F::NotIdentified);
        ASSERT_EQ(Boxes(opened.report).size(), 1u);
        EXPECT_EQ(Boxes(opened.report)[0].find("The file extension is not recognized"), std::string::npos);
    }
    if (std::filesystem::exists(tooLong)) {
        const SOpenedFile opened = ReadOpenedFile({tooLong, kCollectionDocument, {}});
        EXPECT_EQ(opened.failure, F::FramesDoNotFit);
        ASSERT_EQ(Boxes(opened.report).size(), 1u);
        EXPECT_NE(Boxes(opened.report)[0].find("do not fit the interferogram buffer"), std::string::npos);
    }
}

// A results file with its processing source, whole and cut short.
TEST_F(CDemoStationTest, AResultsFileIsReadWithItsRecordsAndOpenedOnce)
{
    const std::string results = Path("once.rlt");
    {
        CDocumentRig rig;
        ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), results, Path("oncea.dat")));
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        ASSERT_TRUE(rig.clock.RunUntilIdle());
    }
    Recorder().Clear();
    const SOpenedFile whole = ReadOpenedFile({results, kCollectionDocument, {}});
    ASSERT_TRUE(whole.Succeeded()) << testing::PrintToString(Boxes(whole.report));
    EXPECT_EQ(whole.kind, kProcessingDocument);
    ASSERT_NE(whole.resultHdr, nullptr);
    ASSERT_NE(whole.results, nullptr);
    ASSERT_NE(whole.resultsFile, nullptr);
    EXPECT_TRUE(whole.resultsFile->IsOpen());
    EXPECT_EQ(whole.resultHdr->GetRecordCount(), 4);
    EXPECT_EQ(whole.resultHdr->GetSourceFileName(), Station().run);
    EXPECT_TRUE(whole.report.IsEmpty());

    // Cut within its third record: the frames are the two whole ones, said in the log and a box.
    const std::string cut = Path("once-cut.rlt");
    std::filesystem::copy_file(results, cut, std::filesystem::copy_options::overwrite_existing);
    const int64_t start = whole.resultHdr->GetSizeOnFile();
    const int64_t record = (static_cast<int64_t>(std::filesystem::file_size(results)) - start) / 4;
    std::filesystem::resize_file(cut, static_cast<uintmax_t>(start + 2 * record + record / 2));
    const SOpenedFile shorter = ReadOpenedFile({cut, kCollectionDocument, {}});
    ASSERT_TRUE(shorter.Succeeded());
    EXPECT_EQ(shorter.resultHdr->GetRecordCount(), 2);
    const std::string said =
        "The results file " + cut + " counts 4 records but holds 2 whole: its frames are those 2.";
    ASSERT_EQ(shorter.report.Messages().size(), 2u);
    EXPECT_EQ(shorter.report.Messages()[0].kind, CUserMessage::kStatusLine);
    EXPECT_TRUE(shorter.report.Messages()[0].log);
    EXPECT_EQ(shorter.report.Messages()[0].text, said);
    EXPECT_EQ(Boxes(shorter.report), std::vector<std::string>{said});
    EXPECT_TRUE(Recorder().BoxTexts().empty());

    // The document's open, up to its first frame shown, opens the results file once.
    COpenCount opens(results);
    ASSERT_TRUE(opens.Watching());
    CDocumentRig viewer;
    ASSERT_TRUE(viewer.doc->Opening().OnOpenDocument(results));
    ASSERT_TRUE(viewer.doc->Opening().LocateSourceFiles());
    EXPECT_EQ(opens.Take(), 1);
    EXPECT_EQ(viewer.doc->Reads().GetFrameCount(), 4);
}

TEST(OpenedFile, TheDocumentsOpenOpensItsFileOnce)
{
    CTestSandbox sandbox;
    ASSERT_TRUE(WriteSpectrumFile(sandbox.Path("i.dat"), 1, 3));
    ASSERT_TRUE(WriteSpectrumFile(sandbox.Path("a.dat"), 3, 3));
    ASSERT_TRUE(WriteSpectrumFile(sandbox.Path("b.bgd"), 1, 2));
    ASSERT_TRUE(WriteSpc(sandbox.Path("y.spc"), 2));
    for (const char* name : {"i.dat", "a.dat", "b.bgd", "y.spc"}) {
        SCOPED_TRACE(name);
        const std::string path = sandbox.Path(name);
        COpenCount opens(path);
        ASSERT_TRUE(opens.Watching());
        CDocumentRig rig;
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(path));
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
        EXPECT_EQ(rig.doc->Reads().GetFrameCount(), name[0] == 'y' ? 1 : name[0] == 'b' ? 2 : 3);
        EXPECT_EQ(opens.Take(), 1);
    }
    EXPECT_TRUE(sandbox.recorder.BoxTexts().empty());
}

} // namespace
