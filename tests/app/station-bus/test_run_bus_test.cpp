// The Tools menu's test runs while another live document collects from brantis-sim: the test's
// document waits in the FTIR queue (the status log and the Alignment window say so, the window
// shows no number before its first scan) and starts once the other document gives the FTIR
// back; a test that cannot run says why and leaves no document of its own.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/shell/command_ids.h"
#include "devices/diagnostics/ui/alignment_view.h"
#include "plotting/frame/kav_frame.h"

#include <QAction>
#include <QDir>
#include <QMdiSubWindow>

#include <algorithm>
#include <filesystem>

namespace {

// A frame of the other document lasts seconds of the simulator's time scale; the test's
// document is asked for while it collects.
constexpr short kOtherDocumentScans = 20000;

class StationTestRunBus : public CStationBusFixture {
protected:
    void SetUp() override
    {
        CStationBusFixture::SetUp();
        // The test runs' files are made in the current folder.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(sandbox.Dir())));
    }
    void TearDown() override
    {
        CStationBusFixture::TearDown();
        QDir::setCurrent(m_previous);
    }

    // The other document, in its first collection, which lasts until it is stopped.
    CKavDoc* StartOtherCollection(bool startAll, const std::string& file = "other.dat")
    {
        CKavDoc* other = NewLiveDocument(kCollectionDocument, file, kSaveInterferogram);
        if (!other)
            return nullptr;
        other->Reads().GetSignalInterferogram()->GetSourceParameters().Acquisition().Instrument().SetCoadditionCount(
            kOtherDocumentScans);
        // Control > Start (every live document, the queue's start mode) or a run of its own.
        if (startAll)
            EXPECT_TRUE(frame->GetStation().LiveRuns().StartAll());
        else
            EXPECT_TRUE(other->RunControl().StartProcessing());
        EXPECT_TRUE(WaitUntil([&] { return other->RunControl().IsCollectingFrame(); }, kFrameLimitMs)) << Recent();
        return other;
    }

    void Trigger(unsigned id)
    {
        QAction* action = frame->FindAction(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << "the test runs are always available";
        action->trigger();
    }

    std::vector<CKavDoc*> DocumentsBut(const CKavDoc* other) const
    {
        std::vector<CKavDoc*> found;
        for (CKavDoc* document : dynamic_cast<CDocumentManager&>(*seams.documents).GetDocuments())
            if (document && document != other)
                found.push_back(document);
        return found;
    }

    CAlignmentView* AlignmentViewOf(CKavDoc* document) const
    {
        for (CAlignmentView* view : frame->findChildren<CAlignmentView*>())
            if (view->GetDocument() == &document->Reads())
                return view;
        return nullptr;
    }

    // The titles of the document's windows, as their title bars and the Window menu show them.
    std::vector<std::string> WindowTitlesOf(CKavDoc* document) const
    {
        std::vector<std::string> titles;
        for (CKavFrame* window : frame->Documents().GetDocumentWindows()->GetFrames(&document->Reads()))
            titles.push_back(window->windowTitle().toStdString());
        return titles;
    }

    // The view drawn now, as the screen shows it; saved under build/artifacts.
    static void Draw(CAlignmentView& view, const std::string& artifact)
    {
        QWidget* window = &view;
        while (window->parentWidget() && !qobject_cast<QMdiSubWindow*>(window))
            window = window->parentWidget();
        const std::filesystem::path picture = std::filesystem::path(SORVANE_BUILD_DIR) / "artifacts" / artifact;
        std::filesystem::create_directories(picture.parent_path());
        EXPECT_TRUE(window->grab().save(QString::fromStdString(picture.string())));
    }

private:
    QString m_previous;
};

TEST_F(StationTestRunBus, ATestRunDuringAnotherCollectionWaitsForTheFtirAndStartsOnceItIsFree)
{
    struct Case {
        const char* name;
        unsigned command;
        bool otherStartedByStartAll;
        const char* otherFile;
    };
    const Case cases[] = {
        {"alignment beside Control > Start", ID_TOOLS_ALIGNMENT, true, "other-1.dat"},
        {"NEA noise test beside a run of its own", ID_TOOLS_NEA_NOISE_TEST, false, "other-2.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKavDoc* other = StartOtherCollection(c.otherStartedByStartAll, c.otherFile);
        ASSERT_NE(other, nullptr);

        Trigger(c.command);
        const std::vector<CKavDoc*> made = DocumentsBut(other);
        ASSERT_EQ(made.size(), 1u) << "the test made its document\n" << Recent();
        CKavDoc* test = made.front();
        const std::string name = CFtirQueue::GetDocumentName(*test);
        // Its first step finds the FTIR taken: the document waits in the queue.
        ASSERT_TRUE(WaitUntil([&] { return test->Reads().IsWaitingForFtir(); }, kFrameLimitMs)) << Recent();
        EXPECT_TRUE(Logged("Waiting until FTIR is available for document " + name)) << Recent();
        // The name is one the operator knows the document by: a window of the document is titled
        // by it (alone, or before the view's name).
        const std::vector<std::string> titles = WindowTitlesOf(test);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::string& title) {
            return title == name || title.rfind(name + " : ", 0) == 0;
        }))
            << "\"" << name << "\" is the title of no window of the document: " << ::testing::PrintToString(titles);
        EXPECT_EQ(test->Reads().GetRunMode(), kRunRunning);
        EXPECT_EQ(test->Reads().GetCurrentFrame(), 0);
        if (c.command == ID_TOOLS_ALIGNMENT) {
            CAlignmentView* view = AlignmentViewOf(test);
            ASSERT_NE(view, nullptr) << "the alignment aid opened its window";
            Draw(*view, "alignment-waiting-for-the-ftir.png");
            EXPECT_EQ(view->GetShownValues()[0], QString()) << "no reading before the first scan";
            EXPECT_EQ(view->GetShownValues()[1], QString());
        }

        // The other document's collection ends: the FTIR goes to the test's document.
        other->RunControl().StopProcessing("the other run ends", true);
        ASSERT_TRUE(WaitForFrames(test, 1)) << Recent();
        EXPECT_FALSE(test->Reads().IsWaitingForFtir());
        EXPECT_TRUE(Logged("FTIR is available, starting document " + name)) << Recent();
        if (c.command == ID_TOOLS_ALIGNMENT) {
            CAlignmentView* view = AlignmentViewOf(test);
            ASSERT_NE(view, nullptr);
            Draw(*view, "alignment-after-the-wait.png");
            EXPECT_TRUE(view->GetShownValues()[0].endsWith(" V")) << view->GetShownValues()[0].toStdString();
            EXPECT_FALSE(view->GetShownValues()[1].isEmpty());
        }
        EXPECT_TRUE(sandbox.recorder.BoxTexts().empty()) << sandbox.recorder.BoxTexts().front();

        frame->GetStation().LiveRuns().StopAll();
        ASSERT_TRUE(WaitUntil([&] { return frame->GetStation().AreAllDocumentsIdle(); }, kFrameLimitMs)) << Recent();
        for (CKavDoc* document : dynamic_cast<CDocumentManager&>(*seams.documents).GetDocuments())
            document->Reads().SetModifiedFlag(false);
        seams.documents->CloseAllDocuments();
        sandbox.recorder.Clear();
    }
}

// A second NEA noise test while the first waits for the FTIR would replace the first's files
// under its run: it says why and makes no document; the first goes on and starts once the FTIR
// is free.
TEST_F(StationTestRunBus, ATestThatCannotRunSaysWhyAndMakesNoDocument)
{
    CKavDoc* other = StartOtherCollection(true);
    ASSERT_NE(other, nullptr);
    Trigger(ID_TOOLS_NEA_NOISE_TEST);
    std::vector<CKavDoc*> made = DocumentsBut(other);
    ASSERT_EQ(made.size(), 1u);
    CKavDoc* first = made.front();
    ASSERT_TRUE(WaitUntil([&] { return first->Reads().IsWaitingForFtir(); }, kFrameLimitMs)) << Recent();

    Trigger(ID_TOOLS_NEA_NOISE_TEST);
    ASSERT_EQ(sandbox.recorder.BoxTexts().size(), 1u) << Recent();
    EXPECT_EQ(sandbox.recorder.BoxTexts().front(), "The document " + first->Reads().GetPathName() +
                                                      " is running. Stop it before creating a new document with the "
                                                      "same file.");
    made = DocumentsBut(other);
    ASSERT_EQ(made.size(), 1u) << "no second document";
    EXPECT_EQ(made.front(), first);

    other->RunControl().StopProcessing("the other run ends", true);
    EXPECT_TRUE(WaitForFrames(first, 1)) << Recent();
}

} // namespace
