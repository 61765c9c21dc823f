// Opening files as documents: the source kind of each file and the spectrum made for it, a
// results file without records, a results file whose source is missing (with and without
// the prompt), a saved kind whose file is the source, and the title.

#include "tests/app/document/document_test_support.h"

#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/spectra/absorbance.h"
#include "core/spectra/spc_writer.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "core/util/path_utils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

// Writes small files of each kind into a sandbox and checks what the document makes of them. The
// kind of a file is first asked for alone; whole openings then go in two steps, OnOpenDocument and
// after it LocateSourceFiles, which settles where the frames come from. Refusals are checked by
// the exact boxes in the recorder, so a message said twice fails as surely as a missing one. The
// fixture further down makes a real results file and deletes its source, to test opening with the
// source gone.
TEST(SourceKinds, ByExtensionHeaderKindAndSpcYType)
{
    // Data kinds and source kinds are numbered differently: data kind 2 becomes source kind 5, and
    // both 5 and 0 become 6.
    for (auto [dataKind, kind] : {std::pair{1, 1}, {2, 5}, {3, 3}, {4, 4}, {5, 6}, {0, 6}})
        EXPECT_EQ(SourceKindOfDataKind(dataKind), kind) << dataKind;
    // A Y type without a kind of its own falls to 6, even 129, which sits between the known 128
    // and 130.
    for (auto [yType, kind] : {std::pair{1, 1}, {2, 3}, {128, 4}, {130, 5}, {0, 6}, {129, 6}, {3, 6}})
        EXPECT_EQ(SourceKindOfSpcYType(yType), kind) << yType;

    CTestSandbox sandbox;
    struct Case {
        std::string name;
        int kind;
        bool write;  // an IDA file of this data kind (0: nothing written)
        int dataKind;
    };
    // The .bgd and .rlt files are not written, yet their kinds are found: the extension alone
    // decides. The .dat files all share an extension, so their kind has to come from the header,
    // and t.DAT shows that the case of the extension does not matter.
    const Case cases[] = {
        {"never.bgd", 0, false, 0},  {"i.dat", 1, true, 1}, {"s.dat", 5, true, 2}, {"a.dat", 3, true, 3},
        {"t.DAT", 4, true, 4},       {"x.dat", 6, true, 5}, {"r.rlt", 2, false, 0},
    };
    for (const Case& c : cases) {
        const std::string path = sandbox.Path(c.name);
        if (c.write) {
            ASSERT_TRUE(WriteSpectrumFile(path, c.dataKind, 2)) << c.name;
        }
        CDocumentRig rig;
        // Without this the document counts as new and live, and a .dat would not be read for its
        // kind; the end of this test shows that case.
        CKavDocTestAccess::SetOpenedFromFile(*rig.doc, true);
        // No source kind is -1, so a call that succeeds without setting the kind is caught.
        int kind = -1;
        CFileException error;
        EXPECT_TRUE(rig.doc->Opening().GetFileSourceKind(path, kind, &error, false)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    for (auto [yType, kind] : {std::pair{uint8_t(1), 1}, {uint8_t(2), 3}, {uint8_t(128), 4}, {uint8_t(130), 5},
                               {uint8_t(0), 6}}) {
        const std::string path = sandbox.Path("y" + std::to_string(yType) + ".spc");
        CDoubleVector values(64);
        for (uint32_t i = 0; i < 64; ++i)
            values[i] = 0.5 + 0.01 * i;
        // Only the Y type differs between these files, so it alone can account for the kind found.
        ASSERT_TRUE(CSpcWriter::WriteSingleArray(values, path, 1000.0, 1030.0, 0, 1, "", yType, 2));
        CDocumentRig rig;
        int found = -1;
        CFileException error;
        // The cast makes a failure print the number; a uint8_t would be streamed as a character.
        EXPECT_TRUE(rig.doc->Opening().GetFileSourceKind(path, found, &error, false)) << int(yType);
        EXPECT_EQ(found, kind) << int(yType);
    }
    // Another extension leaves the kind as it was; a .dat of a new live document is not read.
    CDocumentRig rig;
    // 42 is no source kind, so finding it unchanged shows that the call succeeded without touching
    // it.
    int kind = 42;
    CFileException error;
    EXPECT_TRUE(rig.doc->Opening().GetFileSourceKind(sandbox.Path("notes.txt"), kind, &error, false));
    EXPECT_EQ(kind, 42);
    // This file does not exist and the rig is not marked as opened from a file: kind 1 is given
    // without reading anything.
    EXPECT_TRUE(rig.doc->Opening().GetFileSourceKind(sandbox.Path("future.dat"), kind, &error, false));
    EXPECT_EQ(kind, 1);
}

TEST(OpeningFiles, EachSourceKindGetsItsSpectrumInItsSlot)
{
    CTestSandbox sandbox;
    struct Case {
        const char* name;
        int dataKind;
        int kind;
    };
    // The last case holds data kind 1 like the first but ends in .bgd and must open as kind 0, so
    // the extension goes before the header.
    for (const Case& c : {Case{"i.dat", 1, 1}, Case{"s.dat", 2, 5}, Case{"a.dat", 3, 3}, Case{"t.dat", 4, 4},
                          Case{"x.dat", 5, 6}, Case{"b.bgd", 1, 0}}) {
        const std::string path = sandbox.Path(c.name);
        ASSERT_TRUE(WriteSpectrumFile(path, c.dataKind, 3));
        CDocumentRig rig;
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(path)) << c.name;
        ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles()) << c.name;
        CKavDoc& doc = *rig.doc;
        EXPECT_EQ(doc.Reads().GetDocumentKind(), c.kind) << c.name;
        EXPECT_TRUE(doc.Reads().IsPlaybackMode());
        EXPECT_EQ(doc.Reads().GetFrameCount(), 3);
        EXPECT_EQ(doc.Reads().GetCurrentFrame(), 1) << "opening shows the first frame";
        // Kinds 0 and 1 share the signal interferogram slot. The casts bring the different
        // spectrum types to one base pointer, which the conditional needs to have a single type.
        const CSpectrum* expected = c.kind <= 1   ? static_cast<CSpectrum*>(doc.Reads().GetSignalInterferogram())
                                    : c.kind == 3 ? static_cast<CSpectrum*>(doc.Reads().GetAbsorbance())
                                    : c.kind == 4 ? static_cast<CSpectrum*>(doc.Reads().GetTransmittance())
                                    : c.kind == 5 ? static_cast<CSpectrum*>(doc.Reads().GetSignalSingleBeam())
                                                  : static_cast<CSpectrum*>(doc.Reads().GetArbitrarySpectrum());
        EXPECT_EQ(doc.Reads().GetProcessingSource(), expected) << c.name;
        // Needed beside the comparison above, which would also pass if both pointers were null.
        EXPECT_NE(expected, nullptr) << c.name;
    }
}

// The file holds a valid header and no record. It is written in an inner block so that the
// writer's file object is gone before the document opens the same path.
TEST(OpeningFiles, AResultsFileWithoutRecordsIsRefused)
{
    CTestSandbox sandbox;
    const std::string path = sandbox.Path("empty.rlt");
    {
        CKavFile file;
        CResultHdr header;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(header.Write(file));
    }
    CDocumentRig rig;
    EXPECT_FALSE(rig.doc->Opening().OnOpenDocument(path));
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{"The file contains no results data."});
}

// A FIFO would block the open for good, a device or a zero-filled file would open as an empty
// document: each is refused with a message that names the path and the cause.
TEST(OpeningFiles, WhatHoldsNoDocumentIsRefusedAtOnceSayingWhy)
{
    CTestSandbox sandbox;
    const std::string fifo = sandbox.Path("fifo.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = sandbox.Path("sparse.dat");
    {
        CKavFile file;
        ASSERT_TRUE(file.Open(sparse, CFile::modeCreate | CFile::modeReadWrite));
        // The sparse file is a regular one, so it passes the check that stops the other three; its
        // header reads as zeros, and it is refused for giving no points.
        file.SetLength(10ull << 30);  // 10 GB of holes: no block is written
    }
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "Failed to open document: " + fifo + " is not a regular file (it is a FIFO)."},
        {"/dev/zero", "Failed to open document: /dev/zero is not a regular file (it is a device)."},
        {sandbox.Dir(), "Failed to open document: " + sandbox.Dir() + " is not a regular file (it is a folder)."},
        {sparse, "Failed to open document: " + sparse + " holds no data (its header gives no points)."},
    };
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path);
        // The recorder belongs to the sandbox and outlives each rig, so without clearing it a case
        // would also see the boxes of the cases before it.
        sandbox.recorder.Clear();
        CDocumentRig rig;
        EXPECT_FALSE(rig.doc->Opening().OnOpenDocument(path));
        EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{said});
    }
}

// The location is shown in brackets after the name when both are wanted, and alone when only it is
// wanted. An empty location falls back to the file name: with the name switched off and no
// location the title is still R1, and with both switched on no empty brackets appear.
TEST(OpeningFiles, TheTitleShowsNameLocationOrBoth)
{
    CTestSandbox sandbox;
    struct Case {
        bool name, location;
        std::string retro, title;
    };
    for (const Case& c : {Case{true, true, "L1", "R1 (L1)"}, Case{true, false, "L1", "R1"},
                          Case{false, true, "L1", "L1"}, Case{false, true, "", "R1"}, Case{true, true, "", "R1"}}) {
        CDocumentRig rig;
        rig.station.options.includeDocumentFileNameInViewTitles = c.name;
        rig.station.options.includeRetroLocationNameInViewTitles = c.location;
        CKavDocTestAccess::SetSourceFrames(*rig.doc, 1);
        // The title takes the location from the acquisition parameters of the processing source,
        // so it is set there and not on the document.
        rig.doc->Reads().GetProcessingSource()->GetSourceParameters().Acquisition().Site().SetRetroLocationName(c.retro);
        rig.doc->State().pathName = "/data/R1";
        rig.doc->Opening().UpdateTitle();
        EXPECT_EQ(rig.doc->Reads().GetTitle(), c.title);
    }
}

// A results file whose processing source is gone.
class MissingSource : public CDemoStationTest {
protected:
    // Processes a copy of the station's run to the end and then deletes the copy. The results file
    // is left naming a path that no longer exists, while the saved absorbance beside it remains.
    void SetUp() override
    {
        CDemoStationTest::SetUp();
        source = Path("moved-run.dat");
        results = Path("moved.rlt");
        // A copy is used so that deleting it leaves the station's own run in place, which the
        // prompt test offers as the new path.
        std::filesystem::copy_file(Station().run, source, std::filesystem::copy_options::overwrite_existing);
        CDocumentRig rig;
        ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), results, Path("moveda.dat"), source));
        EXPECT_TRUE(rig.doc->RunControl().OnStart());
        ASSERT_TRUE(rig.clock.RunUntilIdle());
        // The document is destroyed before its source is deleted, so the tests open the results
        // with nothing left over from the run.
        rig.doc.reset();
        std::filesystem::remove(source);
        // Boxes from the setup are dropped, so a test that expects none can compare with an empty
        // list.
        Recorder().Clear();
    }
    std::string source, results;
};

// With the source gone the frame count comes from the records: four of them, and the document can
// still move to the last. The arbitrary spectrum takes the place of the source, so there is a
// processing source even though none is available on disk.
TEST_F(MissingSource, WithoutThePromptTheRecordsPlayOverAnArbitrarySpectrum)
{
    CDocumentRig rig;
    rig.station.options.promptForMissingFilesOnOpen = false;
    ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(results));
    ASSERT_TRUE(rig.doc->Opening().LocateSourceFiles());
    EXPECT_TRUE(Recorder().BoxTexts().empty());
    EXPECT_FALSE(rig.doc->Reads().IsSourceAvailable());
    EXPECT_EQ(rig.doc->Reads().GetProcessingSource(), rig.doc->Reads().GetArbitrarySpectrum());
    EXPECT_EQ(rig.doc->Reads().GetFrameCount(), 4);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 1);
    rig.doc->RunControl().MoveToFrame(4);
    EXPECT_EQ(rig.doc->Reads().GetCurrentFrame(), 4);
    EXPECT_EQ(rig.doc->Reads().GetProcessingSource()->GetTime(nullptr), rig.doc->Reads().GetResults()->GetFrameTime())
        << "the source takes the record's time";
    EXPECT_NE(rig.doc->Reads().GetAbsorbance(), nullptr) << "the saved absorbance is still found";
}

TEST_F(MissingSource, ThePromptOffersANewPathOrNoneOrCancel)
{
    struct CChoose : IDocumentDialogs {
        // Set by the test before opening; it is the path the user is taken to have picked.
        std::string chosen;
        // Ignores the texts it is given and returns true, as if the user had picked a file and
        // confirmed.
        bool PromptForExistingFile(const std::string&, const std::string&, const std::string&, const std::string&,
                                   std::string& path) override
        {
            path = chosen;
            return true;
        }
    };
    CChoose dialogs;
    // The deleted source was a copy of this run, so its frames fit the records.
    dialogs.chosen = Station().run;

    // Cancel makes the search for the source fail, No goes on without a source, and Yes asks the
    // dialog for a new path and opens that as the source.
    for (MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::No, MessageAnswer::Yes}) {
        Recorder().Clear();
        // Queued before opening, because the box asks for its answer while the files are being
        // opened.
        Recorder().QueueAnswer(answer);
        CDocumentRig rig;
        rig.windows.dialogs = &dialogs;
        ASSERT_TRUE(rig.doc->Opening().OnOpenDocument(results));
        const bool located = rig.doc->Opening().LocateSourceFiles();
        ASSERT_FALSE(Recorder().BoxTexts().empty());
        // rfind with position 0 finds the text only at the very start, so this is a test of the
        // beginning; the cause that follows the blank line is left open.
        EXPECT_EQ(Recorder().BoxTexts().front().rfind("Error occurred opening processing source file\n" + source + "\n\n",
                                                      0),
                  0u)
            << Recorder().BoxTexts().front();
        EXPECT_EQ(located, answer != MessageAnswer::Cancel);
        if (answer == MessageAnswer::No) {
            EXPECT_FALSE(rig.doc->Reads().IsSourceAvailable());
        }
        if (answer == MessageAnswer::Yes) {
            EXPECT_TRUE(rig.doc->Reads().IsSourceAvailable());
            EXPECT_EQ(rig.doc->Reads().GetSourceDataPath(), Station().run);
            EXPECT_EQ(rig.doc->Reads().GetProcessingSource(), rig.doc->Reads().GetSignalInterferogram());
        }
    }
}

// The results file names one path twice, as its processing source and as its saved interferogram.
// Opening it must give one spectrum object for both roles, which the pointer comparison at the end
// shows.
TEST_F(CDemoStationTest, ASavedKindWhoseFileIsTheSourceIsNotOpenedTwice)
{
    CDocumentRig rig;
    ASSERT_TRUE(SetUpFileProcessing(*rig.doc, Station(), Path("twice.rlt"), ""));
    // The interferogram kind saved with the source's own path (as a live run records it).
    CDataToSave& table = rig.doc->State().dataToSave;
    table.SetAvailable(kSaveInterferogram, true);
    table.SetSelected(kSaveInterferogram, true);
    // The table already points at the station's run; if it did not, the rest would test two
    // separate files.
    ASSERT_EQ(table.GetFilePath(kSaveInterferogram), Station().run);
    // Processing is initialized again so that the run starts from the changed table.
    ASSERT_TRUE(rig.doc->Setup().InitializeProcessing());
    EXPECT_TRUE(rig.doc->RunControl().OnStart());
    ASSERT_TRUE(rig.clock.RunUntilIdle());

    CDocumentRig viewer;
    ASSERT_TRUE(viewer.doc->Opening().OnOpenDocument(Path("twice.rlt")));
    ASSERT_TRUE(viewer.doc->Opening().LocateSourceFiles());
    EXPECT_EQ(viewer.doc->Reads().GetSignalInterferogram(), viewer.doc->Reads().GetProcessingSource());
    EXPECT_TRUE(Recorder().BoxTexts().empty());
}

} // namespace

namespace {

// An SPC file the header reader refuses is said once, by the reader: no second box guessing at
// the extension.
TEST(SourceKinds, ARefusedSpcIsSaidOnceAtOpening)
{
    const std::string refused = SourceDir() + "/fuzz/spc/crashes/float-header-over-350-integer-subfiles.spc";
    // The sample lives in the source tree and not in the sandbox; where it is absent the test is
    // skipped, not failed.
    if (!std::filesystem::exists(refused)) GTEST_SKIP() << "no " << refused;
    CTestSandbox sandbox;
    CDocumentRig rig;
    EXPECT_FALSE(rig.doc->Opening().IdentifySourceFile(refused));
    // An assertion and not an expectation, since the next line reads the first box and must not do
    // so on an empty list.
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u) << testing::PrintToString(sandbox.recorder.BoxTexts());
    // npos means the text was not found: the one box must not be the one about the extension.
    EXPECT_EQ(sandbox.recorder.BoxTexts()[0].find("The file extension is not recognized"), std::string::npos);
}

} // namespace

namespace {

// An interferogram file whose frames are longer than the collection buffer is refused once at
// opening, not once for every frame stepped to.
TEST(SourceKinds, InterferogramsLongerThanTheBufferAreRefusedOnceAtOpening)
{
    const std::string path = SourceDir() + "/fuzz/spc/crashes/interferogram-frames-beyond-the-buffer.spc";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    CTestSandbox sandbox;
    CDocumentRig rig;
    CKavDocTestAccess::SetOpenedFromFile(*rig.doc, true);
    // The refusal has to come from OnOpenDocument itself, before any frame is stepped to, and the
    // single box below shows it is not repeated.
    EXPECT_FALSE(rig.doc->Opening().OnOpenDocument(path));
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u) << testing::PrintToString(sandbox.recorder.BoxTexts());
    EXPECT_NE(sandbox.recorder.BoxTexts()[0].find("do not fit the interferogram buffer"), std::string::npos)
        << sandbox.recorder.BoxTexts()[0];
}

} // namespace
