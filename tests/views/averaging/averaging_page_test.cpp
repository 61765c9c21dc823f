// The averaging window page: its texts, Add and Delete with their messages, and the sheet
// over an averaging engine.

#include "views/averaging/concentration_averaging_dialog.h"
#include "views/averaging/averaging_profile.h"

#include "core/results/automatic_file_names.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <QCheckBox>
#include "reports/averaging/concentration_averager.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>

namespace {

QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// One step of an Add sequence: type (1 continuous, 2 specified), units (0 minutes, 1 hours),
// time, start and end index (-1: none chosen), and the message expected ("" for none).
struct CAddStep {
    // Start and end are rows of the half-hour combos: 2 is 01:00, 46 is 23:00.
    int type, units, time, start, end;
    std::string message;
};

// Enters one interval through the page's own handlers, as a user would. Type and units go first
// because they decide what the time combo lists; the row of a time is only right when looked up
// after them.
void Add(CConcentrationAveragingDialog& page, const CAddStep& step)
{
    if (step.type == 1)
        page.OnContinuous();
    else
        page.OnSpecificIntervals();
    if (step.units == 0)
        page.OnMinutes();
    else
        page.OnHours();
    // The time is found by its text, not its position; findText gives -1 when the list has no such
    // entry.
    page.OnTimeChosen(page.GetTimeCombo()->findText(QString::number(step.time)));
    // An index of -1 clears the combo, which is how a step leaves the start or the end unchosen.
    page.GetStartCombo()->setCurrentIndex(step.start);
    page.GetEndCombo()->setCurrentIndex(step.end);
    page.OnAdd();
}

} // namespace

// Checks the combos' contents and the two static text helpers, then sees both helpers' results
// arrive in the page's labels.
TEST(AveragingPage, Texts)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    CConcentrationAveragingDialog page("Averaging Window 1", false);
    // One entry for each half hour of the day, so row n is n x 30 minutes after midnight and row
    // 47 is 23:30. The check is fatal because the lines below read fixed rows.
    ASSERT_EQ(page.GetStartCombo()->count(), 48);
    EXPECT_EQ(page.GetStartCombo()->itemText(0), "00:00");
    EXPECT_EQ(page.GetEndCombo()->itemText(47), "23:30");
    EXPECT_EQ(page.GetTimeCombo()->count(), 12);
    EXPECT_EQ(page.GetTimeCombo()->itemText(11), "55");
    // The longest time in hours depends on the type: 24 for continuous averaging, 23 for specified
    // intervals. Going back to continuous must bring 24 back, so a change of type has to refill
    // the list.
    page.OnHours();
    EXPECT_EQ(page.GetTimeCombo()->itemText(page.GetTimeCombo()->count() - 1), "24");
    page.OnSpecificIntervals();
    EXPECT_EQ(page.GetTimeCombo()->itemText(page.GetTimeCombo()->count() - 1), "23");
    page.OnContinuous();
    EXPECT_EQ(page.GetTimeCombo()->itemText(page.GetTimeCombo()->count() - 1), "24");

    // The interval is in minutes: 0.5 shows as seconds, 2.7 is cut to 2 and not rounded to 3, and
    // 0 means not known. The blank after "Min" is part of the text.
    const struct { float interval; QString text; } intervals[] = {
        {0.0f, "Unknown"}, {0.5f, "30 Sec"}, {1.0f, "1 Min "}, {2.7f, "2 Min "}};
    for (const auto& c : intervals) EXPECT_EQ(CConcentrationAveragingDialog::DataIntervalText(c.interval), c.text);

    // The value is the averaging time divided by the data interval, both in minutes: 60 / 0.5 =
    // 120. A zero on either side gives 0 and "N/A", 5 / 10 = 0.5 shows as "<1", and 1440 / 0.001 =
    // 1440000 is held at 99999. Numbers are padded on the left to five characters.
    const struct { int minutes; float interval; double value; QString text; } collections[] = {
        {60, 0.5f, 120, "  120"}, {0, 1.0f, 0, "N/A"}, {60, 0.0f, 0, "N/A"}, {5, 10.0f, 0.5, "<1"},
        {1440, 0.001f, 99999, "99999"}};
    for (const auto& c : collections) {
        QString text;
        EXPECT_DOUBLE_EQ(CConcentrationAveragingDialog::CollectionsPerAverage(c.minutes, c.interval, text), c.value);
        EXPECT_EQ(text, c.text);
    }
    // 30 minutes at one collection each half minute make 60, padded to five characters in the
    // label.
    page.SetDataInterval(0.5f);
    page.OnMinutes();
    page.OnTimeChosen(page.GetTimeCombo()->findText("30"));
    EXPECT_EQ(page.GetCollectionsLabel()->text(), "   60");
    EXPECT_EQ(page.GetDataIntervalLabel()->text(), "30 Sec");
}

// Runs each sequence on a new page and compares the boxes after every step, then the list at the
// end.
TEST(AveragingPage, AddSequencesAndTheirMessages)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    // A window takes one continuous entry or three specified ones. In the midnight case rows 46 to
    // 2 are 23:00 to 01:00, exactly the 2 hours asked for; rows 2 to 4 start where that ends,
    // which is no overlap, while rows 3 to 5 (01:30 to 02:30) cut into them. Rows 10 to 12 are one
    // hour, too short for 3 hours, and equal rows cannot hold even 30 minutes. The refused steps
    // use up no place, so the fourth good interval is the first over the limit.
    const struct { const char* name; std::vector<CAddStep> steps; QStringList lines; } cases[] = {
        {"continuous, then a second entry",
         {{1, 0, 15, -1, -1, ""}, {1, 1, 2, -1, -1, "Maximum Number of Intervals Exceeded"}},
         {"15 Minute Continuous Averaging"}},
        {"no averaging time is refused",
         {{1, 0, 0, -1, -1, CConcentrationAveragingDialog::kZeroTimeMessage},
          {2, 1, 0, 2, 4, CConcentrationAveragingDialog::kZeroTimeMessage}},
         {}},
        {"past midnight, touching, then overlap and too short",
         {{2, 1, 2, 46, 2, ""},
          {2, 1, 1, 2, 4, ""},
          {2, 0, 30, 3, 5, "There is an overlap in the Start and Stop Times"},
          {2, 1, 3, 10, 12, " Averaging Time is Greater than the Averaging Interval"},
          {2, 0, 30, 10, 10, " Averaging Time is Greater than the Averaging Interval"},
          {2, 0, 30, 10, 12, ""},
          {2, 0, 30, 20, 22, "Maximum Number of Intervals Exceeded"}},
         {"2 Hour Averaging from 23:00  to  01:00", "1 Hour Averaging from 01:00  to  02:00",
          "30 Minute Averaging from 05:00  to  06:00"}},
        {"start and end chosen",
         {{2, 0, 30, -1, 4, "No Start time has been selected"}, {2, 0, 30, 2, -1, "No End time has been selected"}},
         {}},
        {"no mixing",
         {{2, 0, 30, 2, 4, ""},
          {1, 0, 30, -1, -1, "Can not mix different types of averaging methods on the same averaging window."}},
         {"30 Minute Averaging from 01:00  to  02:00"}},
    };
    for (const auto& c : cases) {
        // A recorder for each sequence, declared before the object that installs it so that it is
        // destroyed after it.
        CRecordingInteraction interaction;
        CScopedUserInteraction scoped(interaction);
        CConcentrationAveragingDialog page("Averaging Window 1", false);
        for (const CAddStep& step : c.steps) {
            // Drops the boxes of the step before, so that the comparison below sees this step's
            // alone.
            interaction.Clear();
            Add(page, step);
            const std::vector<std::string> boxes = interaction.BoxTexts();
            // A step without a message must raise no box at all; one with a message must raise
            // that box and no second one.
            if (step.message.empty())
                EXPECT_TRUE(boxes.empty()) << c.name << ": " << (boxes.empty() ? "" : boxes[0]);
            else
                EXPECT_EQ(boxes, std::vector<std::string>{step.message}) << c.name;
        }
        // The list and the setup must agree: a refused step leaves neither a line nor a counted
        // interval.
        EXPECT_EQ(Lines(page.GetList()), c.lines) << c.name;
        EXPECT_EQ(page.GetAveragingSetup().numberOfIntervals, c.lines.size()) << c.name;
    }
}

// Deletes the first of three intervals and checks that the list and the setup close the gap
// together.
TEST(AveragingPage, DeleteMovesTheLaterIntervalsUp)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    CRecordingInteraction interaction;
    CScopedUserInteraction scoped(interaction);
    CConcentrationAveragingDialog page("Averaging Window 1", false);
    // The three start rows, 2, 6 and 10, differ, so each interval can be recognised after the
    // move.
    Add(page, {2, 0, 30, 2, 4, ""});
    Add(page, {2, 0, 30, 6, 8, ""});
    Add(page, {2, 0, 30, 10, 12, ""});
    ASSERT_EQ(page.GetListedCount(), 3);
    // Nothing selected: nothing happens.
    page.GetList()->setCurrentRow(-1);
    page.OnDelete();
    EXPECT_EQ(page.GetListedCount(), 3);
    // The last slot still holds the third interval, so the delete without a selection moved
    // nothing.
    EXPECT_EQ(page.GetAveragingSetup().intervals[2].start, 10);
    page.GetList()->setCurrentRow(0);
    page.OnDelete();
    // With the first one gone, 6 and 10 move from slots 1 and 2 to slots 0 and 1. The slot that
    // falls free is zeroed, so no copy of the last interval stays behind the count.
    const CAvgSetup setup = page.GetAveragingSetup();
    EXPECT_EQ(setup.numberOfIntervals, 2);
    EXPECT_EQ(setup.intervals[0].start, 6);
    EXPECT_EQ(setup.intervals[1].start, 10);
    EXPECT_EQ(setup.intervals[2].start, 0);
    EXPECT_EQ(setup.intervals[2].end, 0);
    EXPECT_EQ(Lines(page.GetList()).size(), 2);
    EXPECT_TRUE(interaction.BoxTexts().empty());
    // From here on the page is made ready for a picture, saved in the artifacts folder and not in
    // the sandbox, whose folder is deleted at the end of the test.
    page.SetDataInterval(0.5f);
    page.resize(560, 420);
    const std::string dir = SORVANE_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(page.grab().save(QString::fromStdString(dir + "/averaging_page.png")));
}

TEST(AveragingPage, FileControls)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    CAvgSetup setup;
    setup.writeToFile = 1;
    setup.fileName = "/data/a.avg";
    // With the second argument true the page shows the default name text and locks the button,
    // although the setup brings a file name of its own.
    CConcentrationAveragingDialog automatic("Averaging Window 1", true);
    automatic.SetAveragingSetup(setup);
    EXPECT_EQ(automatic.GetFileEdit()->text(), "Default file name will be used");
    EXPECT_FALSE(automatic.GetFileButton()->isEnabled());
    CConcentrationAveragingDialog named("Averaging Window 1", false);
    named.SetAveragingSetup(setup);
    EXPECT_EQ(named.GetFileEdit()->text(), "/data/a.avg");
    EXPECT_TRUE(named.GetFileButton()->isEnabled());
    // The setup came in with writing on, so this toggle turns it off, and the name and its button
    // are disabled with it.
    named.OnSaveToggled();
    EXPECT_FALSE(named.GetFileButton()->isEnabled());
    EXPECT_FALSE(named.GetFileEdit()->isEnabled());
}

// The callback takes the place of a user at the sheet: it fills in the pages, and its result says
// whether the sheet was accepted.
TEST(AveragingSheet, RunsAgainUntilTheFileNamesPassThenStoresBothWindows)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    CRecordingInteraction interaction;
    CScopedUserInteraction scoped(interaction);
    CConcentrationAverager engine;
    // In seconds, while the page takes minutes: 30 here must appear as "30 Sec" on the sheet.
    engine.SetCollectionInterval(30);
    // The windows' profile sections start empty, whatever ran before in this program.
    StoreAveragingWindowPage(engine, 0, CAvgSetup());
    StoreAveragingWindowPage(engine, 1, CAvgSetup());
    int runs = 0;
    const bool ok = EditAveragingParameters(engine, false, nullptr,
                                            [&](QDialog& sheet, CConcentrationAveragingDialog& w1,
                                                CConcentrationAveragingDialog& w2) {
                                                EXPECT_EQ(sheet.windowTitle(), "Concentration Averaging Parameters");
                                                // The two windows are pages of a help sheet, each its own tab.
                                                auto* helpSheet = dynamic_cast<CHelpPropertySheet*>(&sheet);
                                                // The null check comes first, so a sheet of another
                                                // class fails the expectation instead of crashing
                                                // the test.
                                                EXPECT_TRUE(helpSheet && helpSheet->GetPageCount() == 2 &&
                                                            helpSheet->GetPage(0) == &w1 && helpSheet->GetPage(1) == &w2 &&
                                                            helpSheet->Tabs()->tabText(1) == "Averaging Window 2");
                                                EXPECT_EQ(w1.GetDataIntervalLabel()->text(), "30 Sec");
                                                ++runs;
                                                // The first round leaves window 1 writing without a
                                                // file name, which is refused with a box and brings
                                                // the sheet back. The second round only turns
                                                // writing off and adds nothing, so the intervals
                                                // found in the engine afterwards must have lasted
                                                // from the first round.
                                                if (runs == 1) {
                                                    Add(w1, {1, 0, 15, -1, -1, ""});
                                                    w1.OnSaveToggled(); // writes, without a file name
                                                    Add(w2, {2, 1, 1, 2, 4, ""});
                                                } else {
                                                    w1.OnSaveToggled(); // no longer writes
                                                }
                                                return true;
                                            });
    EXPECT_TRUE(ok);
    // One refused round and one that passes; the single box belongs to the first.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(interaction.BoxTexts(),
              std::vector<std::string>{"Averaging window 1 has no file name selected. Please select a file name."});
    EXPECT_TRUE(engine.IsOn(0));
    EXPECT_TRUE(engine.IsOn(1));
    EXPECT_TRUE(engine.IsBothOn());
    EXPECT_EQ(engine.GetSetup(0).type, CAvgSetup::kContinuous);
    EXPECT_EQ(engine.GetSetup(1).intervals[0].start, 2);

    // A sheet that is not accepted must leave the engine alone, even though an interval was added
    // on its page.
    CConcentrationAverager untouched;
    EXPECT_FALSE(EditAveragingParameters(untouched, false, nullptr,
                                         [](QDialog&, CConcentrationAveragingDialog& w1, CConcentrationAveragingDialog&) {
                                             Add(w1, {1, 0, 15, -1, -1, ""});
                                             return false;
                                         }));
    EXPECT_FALSE(untouched.IsOn(0));
}

// Goes through the dialogs object, which is given the callback once and runs it when asked to edit
// an engine.
TEST(AveragingSheet, EditsTheDocumentsAveragingSetup)
{
    CTestSandbox sandbox; // settings stores of its own: parallel tests never share a profile
    CConcentrationAverager engine;
    // Both windows start from an empty setup: the save box is then off when the sheet opens, and
    // window 2 stays off because the callback adds to window 1 alone.
    StoreAveragingWindowPage(engine, 0, CAvgSetup());
    StoreAveragingWindowPage(engine, 1, CAvgSetup());
    CAutomaticFileNameScheduler scheduler;
    CAveragingSheetDialogs dialogs([](QDialog&, CConcentrationAveragingDialog& w1, CConcentrationAveragingDialog&) {
        EXPECT_FALSE(w1.GetSaveCheck()->isChecked());
        Add(w1, {1, 1, 1, -1, -1, ""});
        return true;
    });
    EXPECT_TRUE(dialogs.EditAveragingParameters(engine, scheduler));
    EXPECT_TRUE(engine.IsOn(0));
    EXPECT_FALSE(engine.IsOn(1));
    // Units 1 are hours, as the step asked.
    EXPECT_EQ(engine.GetSetup(0).intervals[0].units, 1);
}

// The sheet keeps each window's setup in the window's profile section and shows it again with
// the engine's file name and write flag.
TEST(AveragingSheet, KeepsEachWindowInItsProfileSection)
{
    CTestSandbox sandbox;
    CConcentrationAverager engine;
    CAvgSetup setup;
    setup.numberOfIntervals = 1;
    setup.type = 2;
    setup.writeToFile = 1;
    setup.fileName = sandbox.Path("a.avg");
    // Units 1 (hours), averaging time 2, start row 16 (08:00) and end row 24 (12:00). The values
    // all differ from the defaults, so a key that is mixed up or not written shows.
    setup.intervals[0] = CAvgTimeSetup(1, 2, 16, 24);
    // Windows count from 0 here and from 1 in the section names: window 1 is stored under
    // "Averaging Window 2 Setup". The result is true because the window is on.
    EXPECT_TRUE(StoreAveragingWindowPage(engine, 1, setup));
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Averaging Enabled", -1), 1);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Averaging Type", -1), 2);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Number of Intervals", -1), 1);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Interval 1 Units", -1), 1);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Interval 1 Averaging Time", -1), 2);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Interval 1 Start Index", -1), 16);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Interval 1 End Index", -1), 24);
    // The -1 is the default passed in, so it shows that the key is absent: storing one window must
    // not write to the other's section.
    EXPECT_EQ(GetProfileInt("Averaging Window 1 Setup", "Averaging Enabled", -1), -1);

    // Reads the setup back, with the file name and write flag that the store handed to the engine.
    const CAvgSetup loaded = LoadAveragingWindowPage(engine, 1);
    EXPECT_EQ(loaded.type, 2);
    EXPECT_EQ(loaded.numberOfIntervals, 1);
    EXPECT_EQ(loaded.intervals[0].end, 24);
    EXPECT_EQ(loaded.fileName, sandbox.Path("a.avg"));
    EXPECT_EQ(loaded.writeToFile, 1);

    // An empty setup turns the window off, which the false result reports. The old keys are
    // overwritten and not removed: they read 0, where a missing key would give -1.
    EXPECT_FALSE(StoreAveragingWindowPage(engine, 1, CAvgSetup()));
    EXPECT_FALSE(engine.IsOn(1));
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Averaging Enabled", -1), 0);
    EXPECT_EQ(GetProfileInt("Averaging Window 2 Setup", "Interval 1 Start Index", -1), 0);
}
