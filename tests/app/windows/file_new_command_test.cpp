// File New with a scripted new-file dialog and file dialogs: what is asked per kind, the
// document made from the answers, the refusals and the ways out.

#include "app/windows/file_new_command.h"

#include "core/results/automatic_file_names.h"
#include "core/util/path_utils.h"
#include "platform/message_answers.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QDir>

#include <deque>
#include <filesystem>
#include <optional>

namespace {

// One question for a file, as File New put it. The request is copied, so the checks can look at it
// after RunFileNew has returned. The flag tells the two kinds of question apart: true came through
// AskOpenFile, false through AskSaveFile.
struct CAsked {
    bool open;
    CFileNewDialogRequest request;
};

// Answers File New's questions from a script; a missing file answer is Cancel.
class CScriptedPrompts : public IFileNewPrompts {
public:
    // Cancel returns before the assignment, so File New gets its answers untouched in that case.
    bool RunNewFileDialog(CNewFileAnswers& out) override
    {
        if (!dialogOk)
            return false;
        out = answers;
        return true;
    }
    // Save and open questions both go through Answer and take from the same queue of files, so a
    // script lists its paths in the order File New asks for them, whatever the kind of question.
    bool AskSaveFile(const CFileNewDialogRequest& request, std::string& path) override
    {
        return Answer(false, request, path);
    }
    bool AskOpenFile(const CFileNewDialogRequest& request, std::string& path) override
    {
        return Answer(true, request, path);
    }
    // The title is recorded before the answer is decided, so a cancelled question is on record
    // too. The folder is not used up: a second question gets the same one.
    bool AskFolder(const std::string& title, std::string& out) override
    {
        folderTitles.push_back(title);
        if (!folder)
            return false;
        out = *folder;
        return true;
    }
    // Keeps its own queue and its own record, apart from those of the file dialogs, so a test can
    // tell that a path was asked for here and not through AskSaveFile.
    bool AskMissingFilePath(const CSaveFilePrompt& prompt, std::string& path, std::string& extension) override
    {
        missingAsked.push_back(prompt.title);
        if (missing.empty())
            return false;
        path = missing.front();
        missing.pop_front();
        // The extension is the text after the last dot, without the dot: "answereda.dat" gives
        // "dat". In a path without any dot rfind gives npos, npos + 1 is 0, and the whole path
        // would come back.
        extension = path.substr(path.rfind('.') + 1);
        return true;
    }

    // False plays Cancel in the new-file dialog itself, before any file is asked for.
    bool dialogOk = true;
    CNewFileAnswers answers;
    // Used up from the front. A script with fewer paths than questions cancels the first question
    // that finds the queue empty.
    std::deque<std::string> files;
    // Unset plays Cancel in the folder dialog.
    std::optional<std::string> folder;
    std::vector<CAsked> asked;
    std::vector<std::string> folderTitles;
    std::deque<std::string> missing;          // answers to the missing-path questions
    std::vector<std::string> missingAsked;    // their titles

private:
    // Records first and answers second, so the size of asked counts cancelled questions as well. A
    // test with one path and two entries in asked therefore saw its second dialog cancelled.
    bool Answer(bool open, const CFileNewDialogRequest& request, std::string& path)
    {
        asked.push_back({open, request});
        if (files.empty())
            return false;
        path = files.front();
        files.pop_front();
        return true;
    }
};

// Marks each given kind both available and selected. No file path is set, so File New has to get
// the paths from its questions. An empty list gives data with nothing marked.
CDataToSave Saving(std::initializer_list<int> kinds)
{
    CDataToSave data;
    for (int kind : kinds) {
        data.SetAvailable(kind, true);
        data.SetSelected(kind, true);
    }
    return data;
}

class FileNewTest : public CWindowsTest {
protected:
    CScriptedPrompts prompts;
};

// Runs a table of cases through File New. A case has a script of its own, so leftover answers
// cannot reach the next one, while the windows are shared and the documents of earlier cases are
// not closed. That is why the cases use different paths.
TEST_F(FileNewTest, EachKindAsksItsFilesAndMakesItsDocument)
{
    // The name ends in "i" on purpose: the proposal expected for the results is newrun.rlt, so the
    // letter goes together with the extension.
    const std::string run = Path("newruni.dat");
    struct Case {
        int kind;
        std::vector<int> saved;
        std::vector<std::string> files;
        std::vector<CFileNewDialogRequest> asked;
        int documentKind;
        std::string documentPath;
        std::string sourcePath;
    };
    const CFileNewDialogRequest background{"Background File", "bgd", "Background (*.bgd)|*.bgd||", "*.bgd"};
    const CFileNewDialogRequest collection{"Interferogram Collection File", "dat", "Collection (*.dat)|*.dat||",
                                           "*.dat"};
    const CFileNewDialogRequest resultsOfRun{"Results File", "rlt", "Result (*.rlt)|*.rlt||", "newrun.rlt"};
    const CFileNewDialogRequest resultsAlone{"Results File", "rlt", "Result (*.rlt)|*.rlt||", "*.rlt"};
    // The files of a row stand in the order of its asked requests. The two rows of kind 2 differ
    // in what is saved: with the interferogram the data file is asked for first and becomes the
    // source path, while results alone give one question, a "*.rlt" proposal and an empty source
    // path.
    const Case cases[] = {
        {0, {kSaveInterferogram}, {Path("newbg.bgd")}, {background}, kBackgroundDocument, Path("newbg.bgd"), ""},
        {1, {kSaveInterferogram}, {Path("newcol.dat")}, {collection}, kCollectionDocument, Path("newcol.dat"), ""},
        {2, {kSaveInterferogram, kSaveResults}, {run, Path("newrun.rlt")}, {collection, resultsOfRun},
         kProcessingDocument, Path("newrun.rlt"), run},
        {2, {kSaveResults}, {Path("alone.rlt")}, {resultsAlone}, kProcessingDocument, Path("alone.rlt"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documentPath);
        CScriptedPrompts script;
        script.answers.kind = c.kind;
        script.answers.optionText = "Option " + std::to_string(c.kind);
        // Saving takes an initializer list, which a vector cannot be turned into, so the kinds of
        // the row are marked in the loop below.
        script.answers.dataToSave = Saving({});
        for (int kind : c.saved) {
            script.answers.dataToSave.SetAvailable(kind, true);
            script.answers.dataToSave.SetSelected(kind, true);
        }
        script.files.assign(c.files.begin(), c.files.end());
        // Made before the run, because the lines that File New shows are checked afterwards.
        CStatusLines lines;
        CKavDoc* document = DataDocumentOf(RunFileNew(windows, script));
        // The last box text explains a missing document. The test for empty is needed, since
        // back() on an empty vector is undefined.
        ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().back());
        // An assertion and not an expectation: the loop below indexes both vectors with one
        // counter, which needs equal sizes.
        ASSERT_EQ(script.asked.size(), c.asked.size());
        // The folder of the request is not compared here; the next test looks at it.
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_FALSE(script.asked[i].open);
            EXPECT_EQ(script.asked[i].request.title, c.asked[i].title);
            EXPECT_EQ(script.asked[i].request.extension, c.asked[i].extension);
            EXPECT_EQ(script.asked[i].request.filter, c.asked[i].filter);
            EXPECT_EQ(script.asked[i].request.initialName, c.asked[i].initialName);
        }
        EXPECT_EQ(document->Reads().GetDocumentKind(), c.documentKind);
        EXPECT_EQ(document->Reads().GetPathName(), c.documentPath);
        EXPECT_EQ(document->Reads().GetSourceDataPath(), c.sourcePath);
        // Automatic naming is not asked for in these answers, so no folder question may come up.
        EXPECT_TRUE(script.folderTitles.empty());
        // Guards the two indexes below. Further lines may follow the first two, so the size is a
        // lower bound.
        ASSERT_GE(lines.lines.size(), 2u);
        EXPECT_EQ(lines.lines[0], "New");
        EXPECT_EQ(lines.lines[1], script.answers.optionText);
    }
}

// The Results File dialog opens in the folder of the data file just chosen, not in the folder
// it remembers from the last results file; without a data file it opens where it remembers.
TEST_F(FileNewTest, TheResultsDialogOpensBesideTheDataFileJustChosen)
{
    const std::string folder = Path("elsewhere");
    // create_directories returns true when it has made a directory, so this also requires that the
    // folder was not there before.
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    prompts.answers.kind = 2;
    prompts.answers.dataToSave = Saving({kSaveInterferogram, kSaveResults});
    prompts.files = {folder + "/site.dat", folder + "/site.rlt"};
    ASSERT_NE(DataDocumentOf(RunFileNew(windows, prompts)), nullptr);
    ASSERT_EQ(prompts.asked.size(), 2u);
    // Nothing has been chosen yet at the first question, so it carries no folder.
    EXPECT_EQ(prompts.asked[0].request.folder, "");
    EXPECT_EQ(prompts.asked[1].request.title, "Results File");
    // The folder comes without a closing slash. The name follows the data file in the same way:
    // site.dat proposes site.rlt.
    EXPECT_EQ(prompts.asked[1].request.folder, folder);
    EXPECT_EQ(prompts.asked[1].request.initialName, "site.rlt");
    // Calls the request builder directly for the case without a data file, which the dialogs above
    // do not reach.
    EXPECT_EQ(ResultsFileRequest("").folder, "");
}

// A saved kind without a path is asked for through the prompts File New was given; their
// Cancel ends File New without a document.
TEST_F(FileNewTest, AMissingSavePathIsAskedThroughItsPrompts)
{
    // The two rounds use different file names, so the second does not meet the document or the
    // files of the first.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "cancelled");
        CScriptedPrompts script;
        script.answers.kind = 2;
        // Three kinds are saved but the file dialogs ask for two paths, so absorbance is the one
        // left without a path.
        script.answers.dataToSave = Saving({kSaveInterferogram, kSaveResults, kSaveAbsorbance});
        const std::string name = answered ? "answered" : "cancelled";
        script.files = {Path(name + ".dat"), Path(name + ".rlt")};
        if (answered)
            script.missing = {Path(name + "a.dat")};
        CKavApplicationDocument* made = RunFileNew(windows, script);
        // The question comes once in both rounds: the answer decides how File New ends, not
        // whether it asks.
        EXPECT_EQ(script.missingAsked, std::vector<std::string>{"Absorbance File"});
        EXPECT_EQ(made != nullptr, answered);
    }
}

// The script offers a file of the wrong data type, then a usable one, then the results path. The
// second path is taken by an open question only if File New asks again after the refusal; if it
// went on to the results dialog instead, the flags and the count in asked would not match.
TEST_F(FileNewTest, ProcessingAFileAsksAgainUntilTheFileHoldsUsableData)
{
    const std::string transmittance = Path("trans.dat");
    ASSERT_TRUE(WriteSpectrumFile(transmittance, 4, 2));
    prompts.answers.kind = 3;
    prompts.answers.dataToSave = Saving({kSaveResults});
    prompts.files = {transmittance, Station().run, Path("fromfile.rlt")};
    CKavDoc* document = DataDocumentOf(RunFileNew(windows, prompts));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(HasBoxContaining("File " + transmittance +
                                 " contains Transmittance data. The processing source file must contain "
                                 "interferogram, single beam or absorbance data."));
    // Two open questions and one for the results. The assertion protects the indexes 0 to 2 used
    // below.
    ASSERT_EQ(prompts.asked.size(), 3u);
    // The repeated question has the same title and filter as the first.
    for (int i : {0, 1}) {
        EXPECT_TRUE(prompts.asked[i].open);
        EXPECT_EQ(prompts.asked[i].request.title, "Processing Source File (Interferogram, Single Beam, or Absorbance)");
        EXPECT_EQ(prompts.asked[i].request.filter, "Collection (*.dat)|*.dat|Spectrum (*.spc)|*.spc||");
    }
    // The results proposal is the source's base name.
    const std::string base = GetBaseNameOfDataFile(Station().run);
    // The expected name is built from the accepted source, not from the refused one: its base name
    // without the folder, plus ".rlt".
    EXPECT_EQ(prompts.asked[2].request.initialName, base.substr(base.find_last_of('/') + 1) + ".rlt");
    EXPECT_EQ(prompts.asked[2].request.folder, Station().run.substr(0, Station().run.find_last_of('/')))
        << "the results dialog opens beside the source";
    EXPECT_EQ(document->Reads().GetDocumentKind(), kProcessingDocument);
    EXPECT_TRUE(document->Reads().IsFromFile());
    // The source stays the file that was opened, while the document's own path is the results
    // file.
    EXPECT_EQ(document->Reads().GetSourceDataPath(), Station().run);
    EXPECT_EQ(document->Reads().GetPathName(), Path("fromfile.rlt"));
}

// Calls the validation directly, without dialogs. A row with an empty box text expects silence,
// the others expect a message containing the text.
TEST_F(FileNewTest, ValidatingAProcessingSource)
{
    const std::string absorbance = Path("absorb.dat");
    const std::string arbitrary = Path("arbitrary.dat");
    ASSERT_TRUE(WriteSpectrumFile(absorbance, 3, 1));
    ASSERT_TRUE(WriteSpectrumFile(arbitrary, 5, 1));
    struct Case {
        std::string path;
        bool accepted;
        std::string box;
    };
    // Neither results.rlt nor missing.dat is written by this test, yet their messages differ: the
    // extension is refused before the file is looked for, and a missing file is reported only when
    // the extension is right.
    const Case cases[] = {
        {Station().run, true, ""},
        {absorbance, true, ""},
        {arbitrary, false, "contains Arbitrary Spectrum data."},
        {Path("results.rlt"), false, "Invalid file extension: A dat or spc file is required."},
        {Path("missing.dat"), false, "Error occurred opening file "},
    };
    for (const Case& c : cases) {
        // Without this a message from an earlier row could satisfy or spoil the check of the next
        // one.
        Recorder().Clear();
        EXPECT_EQ(CDocumentWindows::ValidateProcessingSourceFile(c.path), c.accepted) << c.path;
        if (c.box.empty())
            EXPECT_TRUE(Recorder().BoxTexts().empty()) << c.path;
        else
            EXPECT_TRUE(HasBoxContaining(c.box)) << c.path;
    }
}

// Goes through four ways out with one set of prompts: a wrong extension, a cancelled results
// dialog, a cancelled new-file dialog and an unknown kind. The steps build on each other, so what
// a step does not need has to be cleared or set again before it.
TEST_F(FileNewTest, AWrongExtensionOrACancelEndsFileNewWithoutADocument)
{
    prompts.answers.kind = 1;
    prompts.answers.dataToSave = Saving({kSaveInterferogram});
    prompts.files = {Path("notes.txt")};
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    EXPECT_TRUE(HasBoxContaining("Invalid file extension: A dat file is required."));
    EXPECT_EQ(prompts.asked.size(), 1u) << "File New ends, the dialog is not asked again";

    // Not repeated before the later steps, so the count of boxes at the end covers the cancels
    // too.
    Recorder().Clear();
    prompts.asked.clear();
    prompts.answers.kind = 2;
    prompts.answers.dataToSave = Saving({kSaveInterferogram, kSaveResults});
    prompts.files = {Path("cancelled.dat")}; // the results dialog is cancelled
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    // The data file question was answered and the results question was recorded before its empty
    // queue cancelled it.
    EXPECT_EQ(prompts.asked.size(), 2u);

    prompts.dialogOk = false;
    prompts.asked.clear();
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    EXPECT_TRUE(prompts.asked.empty());

    prompts.dialogOk = true;
    prompts.answers.kind = 7;
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    EXPECT_TRUE(HasBoxContaining("Unrecognized new file option"));
    // One box since the last clearing, the one for the unknown kind. So both cancels before it
    // ended without a message.
    EXPECT_TRUE(Recorder().BoxTexts().size() == 1u);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    // The data path had already been answered when the results dialog was cancelled, and still no
    // file was made for it.
    EXPECT_FALSE(PathExists(Path("cancelled.dat")));
}

TEST_F(FileNewTest, AutomaticNamingAsksOnlyForTheFolder)
{
    prompts.answers.kind = 1;
    prompts.answers.dataToSave = Saving({kSaveInterferogram});
    prompts.answers.automaticNaming = true;
    prompts.answers.letter = "N";
    prompts.answers.changePeriod = 3600;
    prompts.answers.changeByTime = true;
    prompts.answers.synchronise = true;
    prompts.answers.synchronisationTime = 1700000000;
    const std::string folder = Path("auto");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));

    // Cancel in the folder dialog ends File New.
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    // No folder is set in the script yet, so this question was answered with Cancel, and it was
    // put once.
    EXPECT_EQ(prompts.folderTitles, std::vector<std::string>{"Automatic File Directory"});

    prompts.folder = folder;
    CKavDoc* document = DataDocumentOf(RunFileNew(windows, prompts));
    ASSERT_NE(document, nullptr);
    // The folder replaces the file dialogs altogether: no path is asked for.
    EXPECT_TRUE(prompts.asked.empty());
    const std::string path = document->Reads().GetPathName();
    // A search limited to position 0 is a test for "starts with": the file lies in the chosen
    // folder.
    EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
    // Looks at the file name alone, since an N in the folder's path would make the check pass
    // without the letter being used.
    EXPECT_NE(GetPathFileName(path).find('N'), std::string::npos) << path;
    // The last five characters, so an interferogram file's "i" stands right before the extension.
    EXPECT_EQ(path.substr(path.size() - 5), "i.dat");
    EXPECT_TRUE(document->State().scheduler.IsEnabled());
    EXPECT_TRUE(document->State().scheduler.IsTimeMode());
    // The scheduler keeps the folder with a closing slash, although it was given without one.
    EXPECT_EQ(document->State().scheduler.GetDirectory(), folder + "/");

    // Processing a file cannot name its files automatically.
    Recorder().Clear();
    // Automatic naming and the folder answer are still set from the step above; the kind, what is
    // saved and the source file change.
    prompts.answers.kind = 3;
    prompts.answers.dataToSave = Saving({kSaveResults});
    prompts.files = {Station().run};
    EXPECT_EQ(RunFileNew(windows, prompts), nullptr);
    EXPECT_TRUE(HasBoxContaining("Automatic file naming is not supported for the selected document type."));
}

// File New's own road: the results path the user gives may not name the source it processes,
// and a collection file that exists is replaced only on the user's Yes. Nothing is touched
// before the answer.
TEST_F(FileNewTest, TheFilesItWouldWriteNeverNameTheSourceAndAnExistingCollectionFileIsAskedFor)
{
    const std::string source = Path("own-source.dat");
    // A copy stands in for the station's run, so the links and the attempts to write never touch
    // the file the other tests use. Overwriting lets the copy succeed when one is already there.
    std::filesystem::copy_file(Station().run, source, std::filesystem::copy_options::overwrite_existing);
    const std::string sourceBytes = ReadTextFile(source);
    // Making a link fails if its name is taken, so an old one is removed first. Removing a file
    // that is not there is no error.
    std::filesystem::remove(Path("same.rlt"));
    // A hard link is a second name of the same file and has no target to follow, so comparing
    // resolved paths would not find it. The symbolic link below covers the other way to name one
    // file twice.
    std::filesystem::create_hard_link(source, Path("same.rlt"));
    std::filesystem::remove(Path("link.rlt"));
    std::filesystem::create_symlink(source, Path("link.rlt"));
    struct Case {
        const char* name;
        int kind;
        std::vector<int> saved;
        std::vector<std::string> files;
        MessageAnswer answer;
        bool made;
        std::string box;
    };
    const Case cases[] = {
        {"results are the source through a symbolic link", 3, {kSaveResults}, {source, Path("link.rlt")},
         MessageAnswer::No, false,
         "The Results data file " + Path("link.rlt") + " is the same file as the source file " + source +
             ". A run does not write over it: choose another path."},
        {"results are the source through a hard link", 3, {kSaveResults}, {source, Path("same.rlt")},
         MessageAnswer::No, false,
         "The Results data file " + Path("same.rlt") + " is the same file as the source file " + source + "."},
        {"an existing collection file, No", 1, {kSaveInterferogram}, {source}, MessageAnswer::No, false,
         source + "\nThis file already exists.\n\nReplace existing file?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder().Clear();
        // The answer of a row is used here alone. The two refusals over the source are given no
        // answer, as they expect a message and not a question.
        if (c.kind == 1)
            Recorder().QueueAnswer(c.answer);  // the question of the existing file
        CScriptedPrompts script;
        script.answers.kind = c.kind;
        script.answers.dataToSave = Saving({});
        for (int kind : c.saved) {
            script.answers.dataToSave.SetAvailable(kind, true);
            script.answers.dataToSave.SetSelected(kind, true);
        }
        script.files.assign(c.files.begin(), c.files.end());
        EXPECT_EQ(RunFileNew(windows, script) != nullptr, c.made);
        EXPECT_TRUE(HasBoxContaining(c.box)) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
        // Compares inside EXPECT_TRUE so that a failure does not print the contents of the data
        // file.
        EXPECT_TRUE(ReadTextFile(source) == sourceBytes) << "the source is untouched";
    }
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

} // namespace
