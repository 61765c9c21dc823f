// File > Close and File > Exit while live documents collect from brantis-sim and save results,
// through the menu commands and the program's own message boxes: Yes to closing while frame
// processing is active stops the run before the save question, the question's count is what
// the file holds while it is up (the stopped collection's end, which comes under it, adds
// nothing), a Cancel starts the run again in the same file with its frame numbers going on, and
// a close that goes ahead leaves each file whole with the records the question counted. The
// boxes are saved as screenshots under build/artifacts.

#include "tests/app/station-bus/station_bus_fixture.h"

#include "app/shell/command_ids.h"
#include "app/shell/qt_user_interaction.h"
#include "processing/execution/algorithms_execution.h"
#include "reports/lookups/results_lookups.h"
#include "tools/rlt-check/results_file_check.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

namespace {

int RecordsOnDisk(const std::string& path)
{
    CRecordingInteraction quiet;
    CScopedUserInteraction install(quiet);
    CResultsFileReader reader;
    if (reader.OpenHeader(path) != CResultsFileReader::kOk) return -1;
    return reader.GetHeader().GetRecordCount();
}

// The records a save question says No deletes ("No deletes the file and its 7 records."); -1
// when it names none.
int CountInQuestion(const std::string& text)
{
    std::smatch match;
    static const std::regex records("its ([0-9]+) records?\\.");
    return std::regex_search(text, match, records) ? std::stoi(match[1]) : -1;
}

bool SaveBoxScreenshot(const QImage& image, const std::string& name)
{
    const std::string dir = SORVANE_ARTIFACTS_DIR;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return image.save(QString::fromStdString(dir + "/" + name));
}

// The program's boxes as the user meets them (the Qt interaction), with the status lines kept
// by the sandbox's recorder.
class CBoxesOnScreen : public IUserInteraction {
public:
    explicit CBoxesOnScreen(CRecordingInteraction& recorder) : m_recorder(recorder) {}
    void SetStatusText(const std::string& text) override { m_recorder.SetStatusText(text); }
    MessageAnswer ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                 const std::string& caption) override
    {
        return m_boxes.ShowMessageBox(text, buttons, icon, caption);
    }
    void PlaySound(const std::string& name) override { m_recorder.PlaySound(name); }

private:
    CRecordingInteraction& m_recorder;
    CQtUserInteraction m_boxes;
};

// The user at the boxes: each box that opens goes to the next step, from the box's own event
// loop, again on every tick until the step answers it (it may wait for what it needs to see).
class CUserAtTheBoxes {
public:
    // Given the box and how long it has been up (ms); returns true once it has pressed a button.
    using Step = std::function<bool(QMessageBox&, qint64)>;

    CUserAtTheBoxes()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_steps.empty()) return;
            if (box != m_current) {
                m_current = box;
                m_openFor.start();
                texts.push_back(box->text().toStdString());
            }
            if (m_steps.front()(*box, m_openFor.elapsed())) {
                m_steps.pop_front();
                m_current = nullptr;
            }
        });
        m_timer.start(10);
    }
    void Then(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_steps.empty(); }

    static bool Press(QMessageBox& box, QMessageBox::StandardButton button)
    {
        QAbstractButton* pressed = box.button(button);
        EXPECT_NE(pressed, nullptr) << box.text().toStdString();
        if (pressed)
            pressed->click();
        return true;
    }
    // Screenshot of the box under build/artifacts, then the button.
    static bool ShootAndPress(QMessageBox& box, const std::string& artifact, QMessageBox::StandardButton button)
    {
        EXPECT_TRUE(SaveBoxScreenshot(box.grab().toImage(), artifact));
        return Press(box, button);
    }

    std::vector<std::string> texts;

private:
    QTimer m_timer;
    QElapsedTimer m_openFor;
    std::deque<Step> m_steps;
    QPointer<QMessageBox> m_current;
};

class StationCloseBus : public CStationBusFixture {
protected:
    void SetUp() override
    {
        CStationBusFixture::SetUp();
        if (frame) frame->show();
    }

    void Trigger(unsigned id)
    {
        QAction* action = frame->FindAction(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    // The stopped run has nothing on its way to the file: its collection's end came and waits
    // for the answers, or no collection was under way.
    bool NothingOnItsWay(CKavDoc* run) const
    {
        return run->Reads().GetRunMode() == kRunStopped &&
               (frame->GetStation().LiveRuns().HasHeldCollectionEnd(*run) || !run->Reads().IsBusy());
    }

    // The save question of a file, answered once nothing is on its way to it: the count it gives
    // is what the file holds, and stays so while it is up.
    CUserAtTheBoxes::Step SaveQuestion(const std::vector<CKavDoc*>& stopped, const std::string& path,
                                       const std::string& artifact, QMessageBox::StandardButton answer, int& counted)
    {
        return [this, stopped, path, artifact, answer, &counted](QMessageBox& box, qint64 openMs) {
            bool settled = true;
            for (CKavDoc* run : stopped)
                settled = settled && NothingOnItsWay(run);
            // A run that goes on under the question never settles: the box is answered anyway.
            if (!settled && openMs < kFrameLimitMs) return false;
            EXPECT_TRUE(settled) << "a run went on under the question";
            const std::string text = box.text().toStdString();
            EXPECT_NE(text.find("Save changes to " + path + "?"), std::string::npos) << text;
            counted = CountInQuestion(text);
            EXPECT_GT(counted, 0) << text;
            EXPECT_EQ(RecordsOnDisk(path), counted) << "the question counts what the file holds";
            return CUserAtTheBoxes::ShootAndPress(box, artifact, answer);
        };
    }

    CBoxesOnScreen onScreen{sandbox.recorder};
    CScopedUserInteraction install{onScreen};
};

bool HasStatus(const CRecordingInteraction& recorder, const std::string& text)
{
    const std::vector<std::string> shown = recorder.StatusTexts();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

// The last record's frame number is the record count: none was lost or numbered twice.
void ExpectWholeAndNumbered(const std::string& path, int records)
{
    std::ostringstream summary;
    EXPECT_EQ(CheckResultsFile(path, summary), kResultsFileReads) << summary.str();
    EXPECT_NE(summary.str().find("records: " + std::to_string(records) + "\n"), std::string::npos) << summary.str();
    EXPECT_NE(summary.str().find("last: record " + std::to_string(records) + ", frame " + std::to_string(records) + ","),
              std::string::npos)
        << summary.str();
}

TEST_F(StationCloseBus, FileCloseStopsTheRunBeforeTheSaveQuestionAndCancelGoesOnInTheSameFile)
{
    CKavDoc* run = NewResultsRun("run.rlt");
    ASSERT_NE(run, nullptr);
    const std::string results = run->Reads().GetPathName();
    ASSERT_TRUE(run->RunControl().StartProcessing());
    ASSERT_TRUE(WaitUntil([&] { return RecordsOnDisk(results) >= 3; }, kFrameLimitMs)) << Recent();

    // File > Close mid-collection: Yes, then Cancel at the save question.
    ASSERT_TRUE(WaitUntil([&] { return run->RunControl().IsCollectingFrame(); }, kFrameLimitMs));
    int counted = -1;
    CUserAtTheBoxes user;
    user.Then([](QMessageBox& box, qint64) {
        EXPECT_EQ(box.text().toStdString().rfind("Cannot close the document while frame processing is active.", 0), 0u);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        return CUserAtTheBoxes::ShootAndPress(box, "close-while-active.png", QMessageBox::Yes);
    });
    user.Then(SaveQuestion({run}, results, "close-save-question.png", QMessageBox::Cancel, counted));
    Trigger(ID_DOC_FILE_CLOSE);
    EXPECT_TRUE(user.Done());
    ASSERT_EQ(user.texts.size(), 2u);
    EXPECT_TRUE(Logged("Stop since close of the document was requested"));
    EXPECT_TRUE(HasStatus(sandbox.recorder, "Close cancelled; the run goes on where it stopped, in the same files."));
    EXPECT_EQ(run->Reads().GetPathName(), results);

    // The run goes on in the same file: the frame the stop ended is kept, more follow.
    ASSERT_TRUE(WaitUntil([&] { return RecordsOnDisk(results) >= counted + 2; }, kFrameLimitMs)) << Recent();
    EXPECT_EQ(run->Reads().GetRunMode(), kRunRunning);

    // File > Close again mid-collection, answered Yes: the file keeps what the question counted,
    // whole.
    int kept = -1;
    CUserAtTheBoxes closing;
    closing.Then([](QMessageBox& box, qint64) { return CUserAtTheBoxes::Press(box, QMessageBox::Yes); });
    closing.Then(SaveQuestion({run}, results, "close-save-question-yes.png", QMessageBox::Yes, kept));
    ASSERT_TRUE(WaitUntil([&] { return run->RunControl().IsCollectingFrame(); }, kFrameLimitMs));
    Trigger(ID_DOC_FILE_CLOSE);
    EXPECT_TRUE(WaitUntil([&] { return frame->GetStation().GetOpenDataDocuments().empty(); }, kFrameLimitMs));
    ASSERT_GT(kept, counted);
    EXPECT_EQ(RecordsOnDisk(results), kept);
    ExpectWholeAndNumbered(results, kept);
}

TEST_F(StationCloseBus, FileExitStopsEveryRunBeforeTheQuestionsAndCancelGoesOnInTheSameFiles)
{
    CKavDoc* a = NewResultsRun("a.rlt");
    CKavDoc* b = NewResultsRun("b.rlt");
    ASSERT_TRUE(a && b);
    const std::string fileA = a->Reads().GetPathName(), fileB = b->Reads().GetPathName();
    EXPECT_TRUE(frame->GetStation().LiveRuns().StartAll());
    ASSERT_TRUE(WaitUntil([&] { return RecordsOnDisk(fileA) >= 2 && RecordsOnDisk(fileB) >= 2; }, kFrameLimitMs)) << Recent();

    // File > Exit: Yes, a's question Yes, b's question Cancel: nothing closes, both go on.
    int countedA = -1, countedB = -1;
    CUserAtTheBoxes user;
    user.Then([](QMessageBox& box, qint64) {
        EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        return CUserAtTheBoxes::ShootAndPress(box, "exit-while-active.png", QMessageBox::Yes);
    });
    user.Then(SaveQuestion({a, b}, fileA, "exit-save-question-first.png", QMessageBox::Yes, countedA));
    user.Then(SaveQuestion({a, b}, fileB, "exit-save-question-second.png", QMessageBox::Cancel, countedB));
    // The exit comes while a frame is collected (the first box is asked only then).
    const auto collecting = [&] { return a->RunControl().IsCollectingFrame() || b->RunControl().IsCollectingFrame(); };
    ASSERT_TRUE(WaitUntil(collecting, kFrameLimitMs));
    Trigger(ID_APP_EXIT);
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetStation().GetOpenDataDocuments().size(), 2u);
    EXPECT_TRUE(HasStatus(sandbox.recorder, "Exit cancelled; the runs go on where they stopped, in the same files."));
    ASSERT_TRUE(WaitUntil([&] { return RecordsOnDisk(fileA) >= countedA + 2 && RecordsOnDisk(fileB) >= countedB + 2; },
                          kFrameLimitMs))
        << Recent();

    // File > Exit again, every question Yes: each file keeps what its question counted.
    int keptA = -1, keptB = -1;
    CUserAtTheBoxes exiting;
    exiting.Then([](QMessageBox& box, qint64) { return CUserAtTheBoxes::Press(box, QMessageBox::Yes); });
    exiting.Then(SaveQuestion({a, b}, fileA, "exit-save-question-yes.png", QMessageBox::Yes, keptA));
    exiting.Then(SaveQuestion({a, b}, fileB, "exit-save-question-yes-second.png", QMessageBox::Yes, keptB));
    ASSERT_TRUE(WaitUntil(collecting, kFrameLimitMs));
    Trigger(ID_APP_EXIT);
    EXPECT_TRUE(exiting.Done());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->GetStation().GetOpenDataDocuments().empty());
    EXPECT_GT(keptA, countedA);
    EXPECT_GT(keptB, countedB);
    EXPECT_EQ(RecordsOnDisk(fileA), keptA);
    EXPECT_EQ(RecordsOnDisk(fileB), keptB);
    ExpectWholeAndNumbered(fileA, keptA);
    ExpectWholeAndNumbered(fileB, keptB);
}

} // namespace
