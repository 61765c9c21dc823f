// The document factory without a main window: opening files with their default windows,
// bringing an open one forward, new documents, display commands, titles, arrangement, running
// an opened document and closing.

#include "plotting/frame/kav_view.h"
#include "app/windows/document_windows.h"
#include "app/windows/view_registry.h"
#include "core/results/automatic_file_names.h"
#include "core/results/result_hdr.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "app/windows/window_arrangement.h"
#include "platform/user_interaction.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <filesystem>

namespace {

// Adds one demo results file to the base fixture, made once and shared by the tests of this suite.
// A test that changed it would affect those that run after it.
class DocumentWindowsTest : public CWindowsTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base one and gtest calls only this one, so the station's
        // own setup has to be called here, before Station() is used to make the results file.
        CDemoStationTest::SetUpTestSuite();
        s_results = Path("windows-run.rlt");
        MakeDemoResultsFile(Station(), s_results);
    }

    static std::string s_results;
};

std::string DocumentWindowsTest::s_results;

TEST_F(DocumentWindowsTest, OpensDataAndResultsFilesWithTheirWindows)
{
    CKavDoc* run = DataDocumentOf(windows.OpenDocumentFile(Station().run));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Reads().GetDocumentKind(), kCollectionDocument);
    // The order counts: Status comes first, and the lines below take it with front() and the
    // interferogram with index 1.
    EXPECT_EQ(FrameNames(windows, &run->Reads()), (std::vector<QString>{"Status", "Signal Interferogram"}));
    CKavFrame* status = windows.GetFrames(&run->Reads()).front();
    EXPECT_EQ(status->windowTitle(), QString::fromStdString(run->Reads().GetTitle()) + " : Status");
    ASSERT_NE(status->GetView(), nullptr);
    // A null cast is the wanted result here: it means the frame holds a real view and not the
    // placeholder.
    EXPECT_EQ(dynamic_cast<CPlaceholderView*>(status->GetView()), nullptr) << "the status view is registered";
    // The status view takes no part in the tiling of charts; when frames are arranged it gets its
    // own column at the left.
    EXPECT_FALSE(static_cast<CKavView*>(status->GetView())->IsArrangeable());
    EXPECT_EQ(dynamic_cast<CPlaceholderView*>(windows.GetFrames(&run->Reads())[1]->GetView()), nullptr)
        << "the interferogram view is registered";

    ASSERT_TRUE(PathExists(s_results));
    CKavDoc* results = DataDocumentOf(windows.OpenDocumentFile(s_results));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Reads().GetDocumentKind(), kProcessingDocument);
    ASSERT_TRUE(results->Reads().GetResultHdr() &&
                results->Reads().GetResultHdr()->IsSubHeaderFlagged(EResultsSubHeader::Cls));
    EXPECT_EQ(FrameNames(windows, &results->Reads()),
              (std::vector<QString>{"Status", "Concentrations", "Concentration History"}));
    // Concentration History stands after Concentrations in the list, yet Concentrations ends up
    // active, so the active frame is not simply the last one.
    EXPECT_EQ(windows.GetActiveFrame()->GetViewName(), "Concentrations") << "brought to the front again";

    // Opening an open path activates its first frame and opens nothing twice.
    EXPECT_EQ(windows.OpenDocumentFile(Station().run), &run->Reads());
    // Still the run and the results file: opening the run again added no document but made it the
    // active one.
    EXPECT_EQ(manager.CountOpenDocuments(), 2);
    EXPECT_EQ(windows.GetActiveDocument(), run);

    // Several files at once: the text file is refused, the others open (or are found open).
    const std::string text = Path("notes.txt");
    ASSERT_TRUE(WriteTextFile(text, "x"));
    Recorder().Clear();
    // The refused file comes first, which shows that a refusal does not stop the rest. Results are
    // already open, so only the background is new and the count goes from 2 to 3.
    windows.OpenDocumentFiles({text, s_results, Station().background});
    EXPECT_TRUE(HasBoxContaining("Invalid file extension: A bgd, dat, rlt, spc, spi, or rad file is required."));
    EXPECT_EQ(manager.CountOpenDocuments(), 3);
    EXPECT_EQ(FrameNames(windows, windows.FindOpenDocument(Station().background)),
              (std::vector<QString>{"Status", "Signal Interferogram"}));
}

TEST_F(DocumentWindowsTest, PlaysAnOpenedResultsFileToTheEndAndBack)
{
    CKavDoc* results = DataDocumentOf(windows.OpenDocumentFile(s_results));
    ASSERT_NE(results, nullptr);
    const int frames = results->Reads().GetFrameCount();
    // At least two frames are needed for the step back at the end to land on an earlier frame.
    ASSERT_GT(frames, 1);
    EXPECT_TRUE(results->RunControl().OnStart());
    // Playing advances through the test clock, so the current frame is checked only after the
    // clock has run until nothing is left to do.
    ASSERT_TRUE(clock.RunUntilIdle());
    EXPECT_EQ(results->Reads().GetCurrentFrame(), frames);
    // The current frame equals the frame count at the end of play, so one step back gives frames -
    // 1.
    results->RunControl().OnBackstep();
    clock.RunUntilIdle();
    EXPECT_EQ(results->Reads().GetCurrentFrame(), frames - 1);
}

TEST_F(DocumentWindowsTest, DisplayCommandsBringUpOrMakeOneWindow)
{
    CKavDoc* results = DataDocumentOf(windows.OpenDocumentFile(s_results));
    ASSERT_NE(results, nullptr);
    // A hidden window is found, not made again, and stays hidden.
    CKavFrame* hidden = windows.CreateDocumentView("Concentrations Text", "CTextResultsView", &results->Reads(), false);
    ASSERT_NE(hidden, nullptr);
    // A frame made with false as the last argument is disabled, and the test reads that as hidden.
    EXPECT_FALSE(hidden->isEnabled());
    // Command 32816 belongs to "Concentrations Text". It returns true because the window exists,
    // even though it neither makes nor shows one.
    EXPECT_TRUE(windows.OpenWindow(32816, &results->Reads()));
    const std::vector<QString> names = FrameNames(windows, &results->Reads());
    EXPECT_EQ(std::count(names.begin(), names.end(), QString("Concentrations Text")), 1);
    EXPECT_FALSE(hidden->isEnabled());

    // A command not enabled for the kind does nothing.
    EXPECT_FALSE(windows.OpenWindow(32882, &results->Reads()));
    // 32854 names its window itself.
    EXPECT_TRUE(windows.OpenWindow(32854, &results->Reads()));
    EXPECT_EQ(windows.GetActiveFrame()->GetViewName(), "Chemical Region Info");

    // Two frames of one name are numbered; one alone is plain.
    const QString title = QString::fromStdString(results->Reads().GetTitle());
    // CreateDocumentView() makes a frame even when one of that name exists, unlike OpenWindow(),
    // so there are now two called Concentrations.
    CKavFrame* second = windows.CreateDocumentView("Concentrations", "CConcentrationsView", &results->Reads(), true);
    ASSERT_NE(second, nullptr);
    std::vector<CKavFrame*> named;
    for (CKavFrame* frame : windows.GetFrames(&results->Reads()))
        if (frame->GetViewName() == "Concentrations")
            named.push_back(frame);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->windowTitle(), title + " : Concentrations1");
    EXPECT_EQ(named[1]->windowTitle(), title + " : Concentrations2");
    named[1]->close();
    DeleteClosedFrames();
    // Done after the closed frame is deleted: with one frame of that name left, its title loses
    // the number.
    windows.RetitleViewFrames("Concentrations", &results->Reads());
    EXPECT_EQ(named[0]->windowTitle(), title + " : Concentrations");
}

TEST_F(DocumentWindowsTest, ArrangesTheDocumentsFrames)
{
    CKavDoc* results = DataDocumentOf(windows.OpenDocumentFile(s_results));
    ASSERT_NE(results, nullptr);
    // Adds Concentrations Text as a fourth frame, so there are three charts to place beside
    // Status.
    windows.OpenWindow(32816, &results->Reads());
    windows.ArrangeDocumentWindows(&results->Reads(), QRect(0, 0, 1000, 600));
    const std::vector<CKavFrame*> frames = windows.GetFrames(&results->Reads());
    ASSERT_EQ(frames.size(), 4u);
    // Status takes 200 of the 1000 across the full height. The other 800 holds two charts of 400
    // in an upper row of 300, and the third chart takes the whole lower row.
    EXPECT_EQ(frames[0]->geometry(), QRect(0, 0, 200, 600)) << "status";
    EXPECT_EQ(frames[1]->geometry(), QRect(200, 0, 400, 300));
    EXPECT_EQ(frames[2]->geometry(), QRect(600, 0, 400, 300));
    EXPECT_EQ(frames[3]->geometry(), QRect(200, 300, 800, 300));

    // Two documents share the height. Three charts in a band of 300 would be 100 high: they go
    // two side by side and one below at the least height, and the next band starts under them.
    ASSERT_NE(windows.OpenDocumentFile(Station().run), nullptr);
    windows.ArrangeAllDocumentWindows(QRect(0, 0, 1000, 600));
    const int h = kMinArrangedHeight;
    // Two rows of h make the first band 2 * h high, and Status is stretched to the same height.
    EXPECT_EQ(frames[0]->geometry(), QRect(0, 0, 200, 2 * h));
    EXPECT_EQ(frames[1]->geometry(), QRect(200, 0, 400, h));
    EXPECT_EQ(frames[2]->geometry(), QRect(600, 0, 400, h));
    EXPECT_EQ(frames[3]->geometry(), QRect(200, h, 800, h));
    const std::vector<CKavFrame*> runFrames = windows.GetFrames(windows.FindOpenDocument(Station().run));
    // The second band starts at 2 * h instead of 300 but keeps its height of 300, so the
    // arrangement takes 2 * h + 300 in all rather than the 600 given.
    EXPECT_EQ(runFrames[0]->geometry(), QRect(0, 2 * h, 200, 300));
    EXPECT_EQ(runFrames[1]->geometry(), QRect(200, 2 * h, 800, 300));
}

TEST_F(DocumentWindowsTest, ClosingTheLastWindowClosesTheDocument)
{
    CKavDoc* run = DataDocumentOf(windows.OpenDocumentFile(Station().run));
    ASSERT_NE(run, nullptr);
    for (CKavFrame* frame : windows.GetFrames(&run->Reads()))
        frame->close();
    DeleteClosedFrames();
    // Nothing closes the document directly; it goes with the last of its frames.
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    EXPECT_TRUE(windows.GetFrames().empty());
}

// The last window of a document with changes asks first (Ctrl+F4 and the window's close button
// come here); Cancel keeps the window and the document.
TEST_F(DocumentWindowsTest, ClosingTheLastWindowOfAChangedDocumentAsksAndCancelKeepsIt)
{
    CKavDoc* run = DataDocumentOf(windows.OpenDocumentFile(Station().run));
    ASSERT_NE(run, nullptr);
    std::vector<CKavFrame*> frames = windows.GetFrames(&run->Reads());
    ASSERT_EQ(frames.size(), 2u);
    // With this flag set, closing the last window asks whether to save.
    run->Reads().SetModifiedFlag();
    Recorder().Clear();
    EXPECT_TRUE(frames[0]->close()) << "another window is left: no question";
    DeleteClosedFrames();
    EXPECT_TRUE(Recorder().BoxTexts().empty());

    // The answer is queued beforehand because the question comes up inside close(). On Cancel,
    // close() returns false and the frame stays usable for the second attempt below.
    Recorder().QueueAnswer(MessageAnswer::Cancel);
    EXPECT_FALSE(frames[1]->close());
    DeleteClosedFrames();
    EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{"Save changes to " + Station().run + "?"});
    EXPECT_EQ(Recorder().LastStatus(), "Close cancelled.");
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
    EXPECT_EQ(windows.GetFrames(&run->Reads()).size(), 1u);

    // No lets the window go without saving, so the document closes with it this time.
    Recorder().QueueAnswer(MessageAnswer::No);
    EXPECT_TRUE(frames[1]->close());
    DeleteClosedFrames();
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

TEST_F(DocumentWindowsTest, NewDocumentRefusals)
{
    CNewDocumentRequest request;
    request.automaticNaming = true;
    // Kind 3 makes a document from a source file, and automatic naming is refused for it before
    // anything is created.
    request.creationKind = 3;
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_TRUE(HasBoxContaining("Automatic file naming is not supported for the selected document type."));

    Recorder().Clear();
    request.automaticNaming = false;
    request.creationKind = 4; // no chemical setup factory is installed
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_TRUE(HasBoxContaining("not available in this version"));
    request.creationKind = -1;
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

TEST_F(DocumentWindowsTest, NewCollectionWithAutomaticNamesSkipsAnExistingFile)
{
    CNewDocumentRequest request;
    request.creationKind = 1;
    request.automaticNaming = true;
    request.fileLetter = "W";
    request.automaticFolder = Sandbox().Dir(); // no trailing '/': one is added
    request.changePeriod = 600;
    request.changeByTime = true;
    request.dataToSave.SetAvailable(kSaveInterferogram, true);
    request.dataToSave.SetSelected(kSaveInterferogram, true);

    // The name the next number gives exists already.
    IncrementDefaultFileNumber();
    // The counter is process-wide and has 100 values. One step gives the name the new document
    // will try first; 99 more bring the counter back to where it was. Starting at 7, the file is
    // made for 8 and the counter ends at 7 again.
    const std::string taken = MakeDefaultInterferogramFilePath("W", Sandbox().Dir() + "/");
    for (int i = 0; i < 99; ++i)
        IncrementDefaultFileNumber();
    ASSERT_TRUE(WriteTextFile(taken, "keep"));

    CKavDoc* document = DataDocumentOf(windows.CreateNewDocument(request));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Reads().GetDocumentKind(), kCollectionDocument);
    const std::string path = document->Reads().GetPathName();
    EXPECT_NE(path, taken);
    // rfind() with position 0 looks only at the start of the string, so a result of 0 means that
    // the path begins with the folder.
    EXPECT_EQ(path.rfind(Sandbox().Dir() + "/", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 5), "i.dat");
    // The document's own path is also where its interferogram is saved; the two must not differ.
    EXPECT_EQ(document->State().dataToSave.GetFilePath(kSaveInterferogram), path);
    // The scheduler takes its time mode from changeByTime and changePeriod in the request.
    EXPECT_TRUE(document->State().scheduler.IsEnabled());
    EXPECT_TRUE(document->State().scheduler.IsTimeMode());
    EXPECT_EQ(ReadTextFile(taken), "keep") << "an existing file is never truncated";
    EXPECT_TRUE(log.Has("File " + taken + " already exists; the next file number is taken"));
    EXPECT_EQ(FrameNames(windows, &document->Reads()), (std::vector<QString>{"Status", "Signal Interferogram"}));
}

// A restart loop can use up the day's 100 names: the new document is refused in one message
// naming the folder and the day, not in a line per name.
TEST_F(DocumentWindowsTest, NewCollectionWhenEveryNameOfTheDayIsTakenIsRefusedInOneMessage)
{
    const std::string folder = Sandbox().Path("full-day") + "/";
    std::filesystem::create_directories(folder);
    // A hundred steps cover each number once, V00 to V99 from whichever number the counter stands
    // at, so no name is left.
    for (int n = 0; n < 100; ++n) {
        ASSERT_TRUE(WriteTextFile(MakeDefaultInterferogramFilePath("V", folder), "keep"));
        IncrementDefaultFileNumber();
    }
    CNewDocumentRequest request;
    request.creationKind = 1;
    request.automaticNaming = true;
    request.fileLetter = "V";
    request.automaticFolder = folder;
    request.changePeriod = 600;
    request.changeByTime = true;
    request.dataToSave.SetAvailable(kSaveInterferogram, true);
    request.dataToSave.SetSelected(kSaveInterferogram, true);
    Recorder().Clear();
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
    // The first four characters of a base name are the day and come before the letter, so the
    // expected text is built from the name maker and not from the calendar.
    const std::string day = GetPathFileName(MakeDefaultBaseName("V", folder)).substr(0, 4);
    EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{"No automatic file name is free for the day " + day +
                                                              " in folder " + folder + ": " + day + "V00 to " + day +
                                                              "V99 are all taken. The document is not made."});
    // At most one line may mention an existing file, where a line for each name tried would give a
    // hundred.
    EXPECT_LE(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find("already exists") != std::string::npos; }),
              1);
}

// A macro's document (nobody to answer) over an existing results file: the file is kept, the
// document is not made, the log says why, and no box waits for an answer.
TEST_F(DocumentWindowsTest, AnUnattendedNewDocumentKeepsAnExistingResultsFile)
{
    const std::string results = Sandbox().Path("kept.rlt");
    ASSERT_TRUE(WriteTextFile(results, "an earlier run"));
    CNewDocumentRequest request;
    request.creationKind = 3;
    // The same path serves as the document's name and as the place to save results, so making the
    // document would write over the earlier run.
    request.fileName = results;
    request.sourceFile = Station().run;
    request.fromFile = 1;
    // With nobody to answer, the outcome has to show in the log alone; the checks below want no
    // box at all.
    request.unattended = true;
    request.dataToSave.SetAvailable(kSaveResults, true);
    request.dataToSave.SetSelected(kSaveResults, true);
    request.dataToSave.SetFilePath(kSaveResults, results);
    Recorder().Clear();
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_EQ(ReadTextFile(results), "an earlier run");
    EXPECT_TRUE(Recorder().BoxTexts().empty());
    EXPECT_TRUE(log.Has("The results file " + results + " already exists and is kept; the document is not made"));
    EXPECT_EQ(manager.CountOpenDocuments(), 0);
}

TEST_F(DocumentWindowsTest, NewDocumentOnTheOpenPathReplacesAnIdleOneAndRefusesABusyOne)
{
    const std::string path = Path("replace.dat");
    CNewDocumentRequest request;
    request.creationKind = 1;
    request.fileName = path;
    request.dataToSave.SetAvailable(kSaveInterferogram, true);
    request.dataToSave.SetSelected(kSaveInterferogram, true);
    request.dataToSave.SetFilePath(kSaveInterferogram, path);

    CKavDoc* first = DataDocumentOf(windows.CreateNewDocument(request));
    ASSERT_NE(first, nullptr);
    // Between BeginStep() and EndStep() the document is busy, and a new document on its path is
    // refused with a box naming that path.
    ASSERT_TRUE(first->RunControl().BeginStep());
    Recorder().Clear();
    EXPECT_EQ(windows.CreateNewDocument(request), nullptr);
    EXPECT_TRUE(HasBoxContaining(path));
    EXPECT_EQ(windows.FindOpenDocument(path), &first->Reads());

    // The step has to end first; only an idle document is replaced.
    first->RunControl().EndStep();
    // This call closes the first document, so its pointer must not be used from here on. The count
    // stays at 1 and the path now leads to the second.
    CKavDoc* second = DataDocumentOf(windows.CreateNewDocument(request));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.CountOpenDocuments(), 1);
    EXPECT_EQ(windows.FindOpenDocument(path), &second->Reads());
}

} // namespace
