// The data-to-save table: its decisions, checks and parsing, its sub-header in results files,
// asking for missing paths and opening the spectrum output files.

#include "core/results/automatic_file_names.h"
#include "core/results/data_to_save.h"
#include "core/results/data_to_save_sub_header.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/spectrum.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"
#include "results_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <unistd.h>

namespace {

// Sets both flags of each kind, because a kind counts as saved only when it is available and
// selected together. Paths, policy and source kind keep their starting values: empty, 4 and 0.
CDataToSave SavingKinds(std::initializer_list<int> kinds)
{
    CDataToSave d;
    for (int k : kinds) {
        d.SetAvailable(k, true);
        d.SetSelected(k, true);
    }
    return d;
}

// A prompt that answers from a script and keeps what it was asked.
struct CScriptedPrompt {
    struct Answer {
        bool ok;
        std::string path;
        std::string extension;
    };
    std::deque<Answer> answers;
    std::vector<CSaveFilePrompt> asked;

    // The prompt handed to the table.
    SaveFilePromptFunction Ask()
    {
        // The returned function holds a pointer to this object and changes it on each call, so the
        // object must stay alive, and in its place, as long as the function is in use.
        return [this](const CSaveFilePrompt& p, std::string& path, std::string& ext) {
            // Recorded before the answer is looked up, so a question that meets an empty script is
            // kept as well; a later test reads its initialName from asked.back().
            asked.push_back(p);
            // An exhausted script answers as Cancel. Without this check, front() on an empty deque
            // would be undefined behaviour as soon as the table asks once more than expected.
            if (answers.empty()) return false;
            const Answer a = answers.front();
            answers.pop_front();
            path = a.path;
            ext = a.extension;
            return a.ok;
        };
    }
};

// Makes a data file that holds just a header, for tests that need an existing file of a known
// kind. The kind goes into both the acquisition and the frequency axis, so that the two agree.
bool WriteIdaFile(const std::string& path, int kind)
{
    CSpectrum s;
    s.GetSourceParameters().Acquisition().SetDataKind(kind);
    s.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 64, 700.0, kind);
    CKavFile& f = *s.GetFile();
    if (!f.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return false;
    const bool ok = s.WriteHeaderToFile();
    f.Close();
    return ok;
}

} // namespace

TEST(DataToSave, TableStartsWithTheSixKindsAndNothingSaved)
{
    const CDataToSave d;
    const char* names[] = {"Interferogram", "Background Single Beam", "Signal Single Beam", "Absorbance", "Transmittance",
                           "Results"};
    for (int k = 0; k < kDataKindsToSave; ++k) {
        EXPECT_EQ(d.GetKindName(k), names[k]);
        EXPECT_EQ(d.GetExtension(k), k == kSaveResults ? "rlt" : "dat");
        // Kinds 1 to 4 are the spectra; kind 0, the interferogram, and kind 5, the results, get
        // neither the create nor the header flag.
        const bool spectrum = k >= 1 && k <= 4;
        EXPECT_EQ(d.GetCreateFlag(k), spectrum);
        EXPECT_EQ(d.GetHeaderFlag(k), spectrum);
        EXPECT_EQ(d.IsSpectrumKind(k), spectrum);
        EXPECT_FALSE(d.IsKindSaved(k));
    }
    EXPECT_EQ(d.GetKindName(6), "");
    EXPECT_EQ(d.GetSavePolicy(), 4);
    EXPECT_EQ(d.GetSourceKind(), 0);
    EXPECT_FALSE(d.IsAnyKindSaved());
}

// Policies 0 and 4 save at every level, 1 skips level 0, 2 keeps level 3 alone and 3 saves
// nothing. Policy 7 is expected to save at every level too.
TEST(DataToSave, SavePolicyDecidesByTheFramesAlarmLevel)
{
    // policy -> levels 0..3 saved
    const std::vector<std::pair<int, std::array<bool, 4>>> table = {
        {0, {true, true, true, true}},    {1, {false, true, true, true}}, {2, {false, false, false, true}},
        {3, {false, false, false, false}}, {4, {true, true, true, true}},  {7, {true, true, true, true}},
    };
    for (const auto& [policy, saved] : table) {
        CDataToSave d = SavingKinds({kSaveAbsorbance});
        d.SetSavePolicy(policy);
        for (int level = 0; level < 4; ++level)
            EXPECT_EQ(d.ShouldSaveFrameAtAlarmLevel(kSaveAbsorbance, level), saved[level]) << policy << " " << level;
        EXPECT_FALSE(d.ShouldSaveFrameAtAlarmLevel(kSaveResults, 3)); // not selected
        // The policy counts in this question too: under policy 3 a kind with both flags set is
        // still reported as not saved.
        EXPECT_EQ(d.IsKindSaved(kSaveAbsorbance), policy != 3);
        EXPECT_EQ(d.IsAnyKindSaved(), policy != 3);
    }
    CResultHdr header;
    CResults results(&header, 0, 0, 0);
    // ShouldSaveFrame takes the level from the results object. Under policy 2 the same table
    // refuses the frame at level 2 and takes it once the level is 3.
    results.SetAlarmLevel(2);
    CDataToSave d = SavingKinds({kSaveResults});
    d.SetSavePolicy(2);
    EXPECT_FALSE(d.ShouldSaveFrame(kSaveResults, results));
    results.SetAlarmLevel(3);
    EXPECT_TRUE(d.ShouldSaveFrame(kSaveResults, results));
}

TEST(DataToSave, PathChecksCompareWithoutLetterCase)
{
    CTestSandbox box;
    CDataToSave d = SavingKinds({kSaveAbsorbance, kSaveTransmittance, kSaveResults});
    d.SetFilePath(kSaveAbsorbance, "/data/Run.dat");
    d.SetFilePath(kSaveTransmittance, "/DATA/run.DAT");
    CUserReport report;
    // These checks return true when they find a problem, not when the paths are good. They add to
    // one report, so the texts below stand in the order of the calls.
    EXPECT_TRUE(d.CheckFilePathsSpecified(report));
    EXPECT_TRUE(d.CheckFilePathsDistinct(report));
    EXPECT_TRUE(d.CheckPathAgainstKinds("/data/RUN.dat", report, "background file"));
    EXPECT_FALSE(d.CheckPathAgainstKinds("/data/other.dat", report, "background file"));
    ShowUserReport(report);
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "No file path specified for Results data.",
                  "File path /data/Run.dat is specified as the file path for Absorbance data and Transmittance data.",
                  "The background file path is the same as the file path specified for Absorbance data.",
                  "The background file path is the same as the file path specified for Transmittance data."}));

    // The source kind's path counts even when the kind is not saved; an unsaved kind's does not.
    CDataToSave s;
    // Nothing is selected in this table. Kind 0 is the source kind by default, so its path counts
    // as used, while the signal single beam's path is ignored.
    s.SetFilePath(kSaveInterferogram, "/data/src.dat");
    s.SetFilePath(kSaveSignalSingleBeam, "/data/sb.dat");
    EXPECT_TRUE(s.IsPathUsedBy("/data/SRC.dat", kSaveInterferogram));
    EXPECT_FALSE(s.IsPathUsedBy("/data/sb.dat", kSaveSignalSingleBeam));
    box.recorder.Clear();
    // Given to two checks but not to ShowUserReport. The first finds nothing and must leave it
    // empty; the second finds kind 1 saved without a path and must fill it.
    CUserReport unshown;
    EXPECT_FALSE(s.CheckFilePathsDistinct(unshown));
    EXPECT_TRUE(unshown.IsEmpty());
    EXPECT_TRUE(SavingKinds({1}).CheckFilePathsSpecified(unshown)); // found, but not shown
    EXPECT_FALSE(unshown.IsEmpty());
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
}

TEST(DataToSave, KindListSelectsKindsAndReportsIllegalOnes)
{
    CTestSandbox box;
    CDataToSave d;
    CUserReport report;
    // The list alternates a kind number and a path. A bad kind, 7 or x, is reported but its path
    // is still consumed: otherwise /d/x.dat would be taken for the next kind and add a message of
    // its own.
    d.ParseKindList("1,/d/b.dat,7,/d/x.dat,x,/d/y.dat,5,/d/r.rlt", report);
    ShowUserReport(report);
    EXPECT_TRUE(d.IsAvailable(1));
    EXPECT_TRUE(d.IsSelected(1));
    EXPECT_EQ(d.GetFilePath(1), "/d/b.dat");
    // The last path has no comma after it and is not taken; the kind still is.
    EXPECT_TRUE(d.IsSelected(5));
    EXPECT_EQ(d.GetFilePath(5), "");
    for (int k : {0, 2, 3, 4}) EXPECT_FALSE(d.IsSelected(k));
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"Illegal data kind value = 7", "Illegal data kind value = x"}));
}

// A block of 32 bytes is followed by six records of 346 bytes: 32 + 6 * 346 = 2108. Record k
// starts at 32 + k * 346, so record 1 is at 378. The expected bytes are written out as literals,
// so a moved field or a changed byte order fails here.
TEST(DataToSave, SubHeaderLayoutPinnedByLiteralBytes)
{
    CDataToSaveResultsFileHeader header;
    CDataToSave& d = header.GetDataToSave();
    d.SetSavePolicy(2);
    d.SetTruncate(true);
    d.SetTruncateRange(700.0f, 1300.0f);
    d.SetSourceKind(3);
    d.SetAvailable(1, true);
    d.SetSelected(1, true);
    d.SetFilePath(1, "/d/x.dat");
    d.SetSelected(5, true); // selected, not available: not saved
    d.SetFilePath(4, std::string(260, 'p'));
    std::vector<uint8_t> b(CDataToSaveResultsFileHeader::kSize);
    header.ToBytes(b.data());
    EXPECT_EQ(header.GetSize(), 2108);
    // In order these are the number of kinds 6, policy 2, the truncate flag 1, the floats 700
    // (0x442F0000) and 1300 (0x44A28000), low byte first, and source kind 3.
    EXPECT_EQ(Slice(b, 0, 16), (std::vector<uint8_t>{6, 0, 2, 0, 1, 0, 0, 0, 0x2F, 0x44, 0, 0x80, 0xA2, 0x44, 3, 0}));
    EXPECT_EQ(Slice(b, 16, 16), std::vector<uint8_t>(16, 0));
    const size_t r1 = 32 + 346;
    // A record opens with three 16-bit words: the kind, the saved flag and the selected flag. The
    // path has 260 bytes from byte 6, the name 64 from 266, and the 16 bytes from 330 are zero: 6
    // + 260 + 64 + 16 = 346.
    EXPECT_EQ(Slice(b, r1, 15), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, '/', 'd', '/', 'x', '.', 'd', 'a', 't', 0}));
    EXPECT_EQ(Slice(b, r1 + 266, 23), (std::vector<uint8_t>{'B', 'a', 'c', 'k', 'g', 'r', 'o', 'u', 'n', 'd', ' ', 'S',
                                                            'i', 'n', 'g', 'l', 'e', ' ', 'B', 'e', 'a', 'm', 0}));
    EXPECT_EQ(Slice(b, r1 + 330, 16), std::vector<uint8_t>(16, 0));
    const size_t r4 = 32 + 4 * 346;
    EXPECT_EQ(Slice(b, r4 + 6, 260), std::vector<uint8_t>(260, 'p')); // a full path has no NUL
    const size_t r5 = 32 + 5 * 346;
    EXPECT_EQ(Slice(b, r5, 6), (std::vector<uint8_t>{5, 0, 0, 0, 1, 0}));
}

TEST(DataToSave, SubHeaderReadsBackAndChecksItsRecordCount)
{
    CTestSandbox box;
    const std::string path = box.Path("d.bin");
    CDataToSaveResultsFileHeader header;
    CDataToSave& d = header.GetDataToSave();
    d.SetSavePolicy(1);
    d.SetAvailable(kSaveAbsorbance, true);
    d.SetSelected(kSaveAbsorbance, true);
    d.SetFilePath(kSaveAbsorbance, "/d/0303Z07a.dat");
    d.SetFilePath(kSaveResults, std::string(260, 'r'));
    d.SetSelected(kSaveResults, true);
    {
        CKavFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
        CUserReport report;
        ASSERT_TRUE(header.Write(f, report));
        // Three bytes beyond the sub-header give 2108 + 3 = 2111. They let the position check tell
        // a read that stops at the end of the sub-header from one that runs to the end of the
        // file.
        const uint8_t tail[3] = {1, 2, 3};
        f.Write(tail, 3);
    }
    const auto good = FileBytes(path);
    ASSERT_EQ(good.size(), 2111u);

    struct Case {
        int16_t count;
        bool ok;
    };
    // Absorbance is record 3 and needs a count of at least 4; results is record 5 and needs 6.
    // Counts 2 and 0 are valid and leave both out. The count is signed, so -1 has to be refused as
    // well as 7 and 30000.
    for (const Case c : {Case{6, true}, Case{2, true}, Case{0, true}, Case{7, false}, Case{-1, false}, Case{30000, false}}) {
        SCOPED_TRACE(c.count);
        box.recorder.Clear();
        auto bytes = good;
        byte_order::PutLE(bytes.data(), c.count);
        PutFileBytes(path, bytes);
        CKavFile f;
        ASSERT_TRUE(f.Open(path, CFile::modeRead));
        CDataToSaveResultsFileHeader read;
        CUserReport report;
        EXPECT_EQ(read.Read(f, report), c.ok);
        ShowUserReport(report);
        if (!c.ok) {
            EXPECT_EQ(box.recorder.BoxTexts(),
                      std::vector<std::string>{"Error reading the data to save results file header:\nIt gives " +
                                               std::to_string(c.count) +
                                               " as its number of data kinds; at most 6 fit the header."});
            continue;
        }
        EXPECT_EQ(f.GetPosition(), 2108u); // always past the whole sub-header
        const CDataToSave& r = read.GetDataToSave();
        EXPECT_EQ(r.GetSavePolicy(), 1);
        EXPECT_EQ(r.IsKindSaved(kSaveAbsorbance), c.count >= 4);
        EXPECT_EQ(r.GetFilePath(kSaveAbsorbance), c.count >= 4 ? "/d/0303Z07a.dat" : "");
        // Saved is read into "available": results were selected but not available.
        EXPECT_EQ(r.IsSelected(kSaveResults), c.count == 6);
        EXPECT_FALSE(r.IsAvailable(kSaveResults));
        EXPECT_EQ(r.GetFilePath(kSaveResults), c.count == 6 ? std::string(260, 'r') : "");
    }

    // A record whose kind index is out of range is skipped.
    auto bytes = good;
    // The kind word of record 3 is at 32 + 3 * 346 = 1070. With 9 there, Read still succeeds but
    // drops the record, so the absorbance path stays empty.
    byte_order::PutLE<uint16_t>(bytes.data() + 32 + 3 * 346, 9);
    PutFileBytes(path, bytes);
    CKavFile f;
    ASSERT_TRUE(f.Open(path, CFile::modeRead));
    CDataToSaveResultsFileHeader read;
    CUserReport report;
    ASSERT_TRUE(read.Read(f, report));
    EXPECT_EQ(read.GetDataToSave().GetFilePath(kSaveAbsorbance), "");

    // A file that ends inside it.
    PutFileBytes(path, Slice(good, 0, 1000));
    // The first 1000 bytes end inside record 2, which runs from 724 to 1070. This failure is told
    // on the status line, whereas a bad count is told in a box.
    CKavFile cut;
    ASSERT_TRUE(cut.Open(path, CFile::modeRead));
    EXPECT_FALSE(read.Read(cut, report));
    ShowUserReport(report);
    EXPECT_EQ(box.recorder.LastStatus(),
              "Error reading the data to save results file header, " + GetFileExceptionText(kFileEndOfFile));
}

// Results has its path already, so all questions are about absorbance. Three answers are refused,
// for the extension, the results path and the source path, and the fourth is taken. The second
// passes the extension check although its path ends in .rlt, because its extension field says dat.
TEST(DataToSave, MissingPathsAreAskedForUntilUsable)
{
    CTestSandbox box;
    CScriptedPrompt prompt;
    CDataToSave d = SavingKinds({kSaveAbsorbance, kSaveResults});
    // Kind 0 is not selected, yet it is the source kind, so its path may not be reused, and it
    // also supplies the proposed name.
    d.SetFilePath(kSaveInterferogram, "/data/0303Z07i.dat"); // the source (kind 0)
    d.SetFilePath(kSaveResults, "/data/run.rlt");
    prompt.answers = {{true, "/data/x.txt", "txt"}, {true, "/DATA/RUN.rlt", "dat"}, {true, "/data/0303Z07i.DAT", "DAT"},
                      {true, "/data/abs.dat", "dat"}};
    ASSERT_TRUE(d.AskForMissingFilePaths(prompt.Ask(), ShowUserReport));
    EXPECT_EQ(d.GetFilePath(kSaveAbsorbance), "/data/abs.dat");
    ASSERT_EQ(prompt.asked.size(), 4u);
    const CSaveFilePrompt& p = prompt.asked[0];
    EXPECT_EQ(p.title, "Absorbance File");
    EXPECT_EQ(p.defaultExtension, "dat");
    EXPECT_EQ(p.filter, "Absorbance(*.dat)|*.dat||");
    // Built from the source name: the closing letter i of 0303Z07i gives way to a for absorbance.
    EXPECT_EQ(p.initialName, "0303Z07a.dat");
    EXPECT_EQ(p.flags, 0x0002u | 0x0004u | 0x0400u | 0x0800u);
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{
                  "Invalid file extension: A dat file is required.",
                  "File path /DATA/RUN.rlt is already used as the file path for Results data.",
                  "File path /data/0303Z07i.DAT is already used as the file path for Interferogram data."}));

    // Without a source path the dialog starts from a pattern; Cancel ends it all.
    CDataToSave e = SavingKinds({kSaveTransmittance});
    EXPECT_FALSE(e.AskForMissingFilePaths(prompt.Ask(), ShowUserReport));
    EXPECT_EQ(prompt.asked.back().initialName, "*.dat");
    EXPECT_EQ(e.GetFilePath(kSaveTransmittance), "");

    // With no prompt at all every question is cancelled.
    CDataToSave f = SavingKinds({kSaveTransmittance});
    EXPECT_FALSE(f.AskForMissingFilePaths({}, ShowUserReport));
    EXPECT_EQ(f.GetFilePath(kSaveTransmittance), "");
}

// A refused path is told before the question is asked again, not after the last answer.
TEST(DataToSave, RefusalIsToldBeforeTheNextQuestion)
{
    CTestSandbox box;
    // Both callbacks append to this one list, so it shows how questions and refusals follow one
    // another.
    std::vector<std::string> order;
    const auto ask = [&](const CSaveFilePrompt& p, std::string& path, std::string& extension) {
        order.push_back("ask " + p.title);
        // The push comes first, so the size is 1 only during the first question; at the second it
        // is 3, after a question, a refusal and a question. Only the first answer therefore has
        // the wrong extension.
        const bool first = order.size() == 1;
        path = first ? "/data/a.txt" : "/data/a.dat";
        extension = first ? "txt" : "dat";
        return true;
    };
    CDataToSave d = SavingKinds({kSaveAbsorbance});
    EXPECT_TRUE(d.AskForMissingFilePaths(ask, [&](const CUserReport& refusal) {
        for (const CUserMessage& m : refusal.Messages()) order.push_back("told " + m.text);
    }));
    EXPECT_EQ(order, (std::vector<std::string>{"ask Absorbance File",
                                               "told Invalid file extension: A dat file is required.",
                                               "ask Absorbance File"}));
    EXPECT_EQ(d.GetFilePath(kSaveAbsorbance), "/data/a.dat");
    EXPECT_TRUE(box.recorder.events.empty());
}

TEST(DataToSave, AutomaticNamesGoToEverySavedKind)
{
    CTestSandbox box;
    CDataToSave d = SavingKinds({kSaveAbsorbance, kSaveResults});
    CAutomaticFileNameScheduler scheduler;
    EXPECT_FALSE(d.ApplyAutomaticFileNames(nullptr));
    EXPECT_FALSE(d.ApplyAutomaticFileNames(&scheduler));
    scheduler.SetEnabled(true);
    scheduler.SetFileLetter("Q");
    scheduler.SetDirectory("/data/");
    ASSERT_TRUE(d.ApplyAutomaticFileNames(&scheduler));
    // The base is made from the same letter and directory, so the test spells out just the
    // endings: a.dat for absorbance and a bare .rlt for results.
    const std::string base = MakeDefaultBaseName("Q", "/data/");
    EXPECT_EQ(d.GetFilePath(kSaveAbsorbance), base + "a.dat");
    EXPECT_EQ(d.GetFilePath(kSaveResults), base + ".rlt");
    EXPECT_EQ(d.GetFilePath(kSaveTransmittance), "");
}

TEST(DataToSave, ProcessingSourceFileTakesItsKindsPlace)
{
    CTestSandbox box;
    struct Case {
        int kind;
        int sourceKind;
        std::vector<int> deselected;
    };
    // An interferogram switches nothing off. A single beam switches off kinds 0 and 2, so the
    // background and everything from absorbance on stay selected. An absorbance file leaves only
    // the results.
    const std::vector<Case> cases = {
        {kKindInterferogram, kSaveInterferogram, {}},
        {kKindSingleBeam, kSaveSignalSingleBeam, {0, 2}},
        {kKindAbsorbance, kSaveAbsorbance, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = box.Path("src" + std::to_string(c.kind) + ".dat");
        ASSERT_TRUE(WriteIdaFile(path, c.kind));
        CDataToSave d = SavingKinds({0, 1, 2, 3, 4, 5});
        ASSERT_TRUE(d.SetProcessingSourceFile(path, CShownReport()));
        EXPECT_EQ(d.GetSourceKind(), c.sourceKind);
        EXPECT_EQ(d.GetFilePath(c.sourceKind), path);
        for (int k = 0; k < kDataKindsToSave; ++k) {
            const bool off = std::find(c.deselected.begin(), c.deselected.end(), k) != c.deselected.end();
            EXPECT_EQ(d.IsSelected(k), !off) << k;
        }
    }
    CDataToSave d;
    EXPECT_FALSE(d.SetProcessingSourceFile(box.Path("nothing.txt"), CShownReport()));
}

TEST(DataToSave, SpectrumOutputFilesAreOpenedWithTheirHeaders)
{
    CTestSandbox box;
    CSpectrum source, absorbance, transmittance;
    source.GetSourceParameters().Acquisition().SetDataKind(kKindSingleBeam);
    // Set on the source alone; finding it in the absorbance later shows that opening takes
    // acquisition data over from the source.
    source.GetSourceParameters().Acquisition().SetDate("03/03/26");
    absorbance.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
    absorbance.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 64, 700.0, kKindAbsorbance);
    // The signal single beam is selected but gets no path. Its object is the source itself, so it
    // must be passed over without a message.
    CDataToSave d = SavingKinds({kSaveSignalSingleBeam, kSaveAbsorbance, kSaveTransmittance});
    d.SetFilePath(kSaveAbsorbance, box.Path("a.dat"));
    d.SetFilePath(kSaveTransmittance, box.Dir() + "/missing/t.dat");
    // The source itself is never reopened; the transmittance's folder does not exist.
    CUserReport report;
    // One file that cannot be opened makes the whole call false, yet the absorbance is attached to
    // the table and its 512-byte header is on disk.
    EXPECT_FALSE(d.OpenSpectrumOutputFiles(&source, nullptr, nullptr, &source, &absorbance, &transmittance, nullptr, report));
    ShowUserReport(report);
    EXPECT_EQ(d.GetSpectrum(kSaveAbsorbance), &absorbance);
    EXPECT_EQ(absorbance.GetSourceParameters().Acquisition().GetFilePath(), box.Path("a.dat"));
    EXPECT_EQ(absorbance.GetSourceParameters().Acquisition().GetDate(), "03/03/26");
    EXPECT_EQ(FileBytes(box.Path("a.dat")).size(), 512u);
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    EXPECT_EQ(box.recorder.BoxTexts()[0].rfind("Error occurred opening file \n\nFile: " + box.Dir() + "/missing/t.dat", 0), 0u);
}

// A data file the run goes on with that this process did not make: its header is written only
// into a regular file with no other name that is empty or holds data of the kind; anything else
// is refused, said with the reason, and left as it was.
TEST(DataToSave, AnExistingDataFileIsGoneOnWithOnlyAsAPlainFileOfItsKind)
{
    enum class EAt { AnAbsorbanceFile, AnEmptyFile, ALinkToAnOutsideFile, AHardLinkOfAnOutsideFile, ATransmittanceFile, Text };
    struct SCase {
        EAt at;
        const char* said;  // null: gone on with
    };
    const SCase cases[] = {
        {EAt::AnAbsorbanceFile, nullptr},
        {EAt::AnEmptyFile, nullptr},
        {EAt::ALinkToAnOutsideFile, "it is a symbolic link."},
        {EAt::AHardLinkOfAnOutsideFile, "it has other names (hard links)."},
        {EAt::ATransmittanceFile, "it does not begin as an absorbance data file does."},
        {EAt::Text, "it does not begin as an absorbance data file does."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.at));
        CTestSandbox box;
        const std::string path = box.Path("a.dat");
        const std::string outside = box.Path("outside.txt");
        const std::vector<uint8_t> outsideBytes(40, 'o');
        PutFileBytes(outside, outsideBytes);
        switch (c.at) {
        case EAt::AnAbsorbanceFile: ASSERT_TRUE(WriteIdaFile(path, kKindAbsorbance)); break;
        case EAt::AnEmptyFile: PutFileBytes(path, {}); break;
        // The outside file holds plain text, which does not begin as absorbance data either. The
        // expected text names the link, so the link has to be noticed whatever the content is.
        case EAt::ALinkToAnOutsideFile: ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); break;
        case EAt::AHardLinkOfAnOutsideFile: ASSERT_EQ(::link(outside.c_str(), path.c_str()), 0); break;
        case EAt::ATransmittanceFile: ASSERT_TRUE(WriteIdaFile(path, kKindTransmittance)); break;
        case EAt::Text: PutFileBytes(path, std::vector<uint8_t>(100, 't')); break;
        }
        const std::vector<uint8_t> before = FileBytes(path);
        CSpectrum absorbance;
        absorbance.GetSourceParameters().Acquisition().SetDataKind(kKindAbsorbance);
        absorbance.GetSourceParameters().Axis().SetFrequencyAxis(1.0, 64, 700.0, kKindAbsorbance);
        CDataToSave d = SavingKinds({kSaveAbsorbance});
        // The flag starts out on for spectra. With it off, the call goes on with the file at the
        // path instead of making a new one.
        d.SetCreateFlag(kSaveAbsorbance, false);
        d.SetFilePath(kSaveAbsorbance, path);
        CUserReport report;
        const bool opened = d.OpenSpectrumOutputFiles(nullptr, nullptr, nullptr, nullptr, &absorbance, nullptr, nullptr, report);
        EXPECT_EQ(opened, c.said == nullptr);
        if (c.said) {
            bool said = false;
            for (const CUserMessage& m : report.Messages())
                said = said || m.text == "The data file " + path + " is not gone on with: " + c.said;
            EXPECT_TRUE(said);
            EXPECT_FALSE(absorbance.GetFile()->IsOpen());
            EXPECT_EQ(FileBytes(path), before);
        } else {
            EXPECT_EQ(FileBytes(path).size(), 512u) << "its header, written in place";
        }
        EXPECT_EQ(FileBytes(outside), outsideBytes);
    }
}
