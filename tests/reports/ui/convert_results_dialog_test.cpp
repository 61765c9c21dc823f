/*
 * Tests the dialog that converts results files to delimited text, from remembered settings through
 * file selection, refusals and stopping to the final status line. TestConvertDialog replaces the
 * file choosers, a recorder captures message boxes and status texts, and settings are read back
 * from the profile store. Where the written text matters, the fixture's Direct runs the conversion
 * engine with matching options and the two texts are compared. A typical test fills results and
 * text, calls the selection handlers, clicks Convert, and then inspects messages, settings and
 * files.
 */
#include "reports/ui/convert_results_dialog.h"
#include "core/util/progress_display.h"

#include "core/time/computer_time_zone.h"
#include "platform/settings_store.h"
#include "reports/conversion/results_converter.h"
#include "tests/reports/ui/report_dialog_test_support.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using C = CConvertResultsToDelimitedAsciiTextDialog;
namespace fs = std::filesystem;

// Stands in for the file choosers: each override hands over what the test placed in results or
// text beforehand and returns true, as if the user had confirmed. The dialog's own checks of a
// chosen path still run, because they come after these calls.
class TestConvertDialog : public C {
public:
    using C::C;
    std::vector<std::string> results;
    // Used as the chosen file or as the chosen folder, depending on which chooser the dialog
    // calls; it asks for a folder once several results files are selected.
    std::string text;
    // Keeps the name the dialog proposed, so the suggestion can be checked apart from the answer.
    // The folder chooser leaves it unchanged.
    std::string initialName;

protected:
    bool ChooseResultsFiles(std::vector<std::string>& paths) override
    {
        paths = results;
        return true;
    }
    bool ChooseTextFile(const std::string& initial, std::string& path) override
    {
        initialName = initial;
        path = text;
        return true;
    }
    bool ChooseTextFolder(std::string& folder) override
    {
        folder = text;
        return true;
    }
};

// Runs a test's hook at each message pump. This lets a test act in the middle of a conversion,
// while the click on Convert has not yet returned.
class PumpingInteraction : public CRecordingInteraction {
public:
    std::function<void()> atPump;
    void PumpMessages() override
    {
        CRecordingInteraction::PumpMessages();
        if (atPump) atPump();
    }
};

class ConvertDialogTest : public ::testing::Test {
protected:
    // Sets the computer's zone to the zone of the files, so the outcome does not depend on the
    // machine running the test. m_computer is built from zone, so zone has to stay declared before
    // it.
    ConvertDialogTest() : zone(DatabaseZone("America/New_York")), m_computer(zone.GetInformation()) {}

    // Writes a results file into the sandbox and returns its full path. A path length of 0 gives a
    // file without a usable one, which the path length test relies on.
    std::string Results(const std::string& name, int frames = 6, int pathLength = 100)
    {
        WriteResultsSeries(box.Path(name), zone, LocalTime(zone, 2015, 3, 1), frames, 60, pathLength);
        return box.Path(name);
    }

    // Arbitrated results, weather and frame parameters in ppm, metric.
    static void Choose(TestConvertDialog& d, int units = 2)
    {
        // Direct does not switch these three sections off, so a change to this set needs a
        // matching change to the options there.
        for (int id : {C::IDC_ARBITRATED, C::IDC_WEATHER, C::IDC_FRAME_PARAMETERS})
            d.Control<QCheckBox>(id)->setChecked(true);
        d.Control<QComboBox>(C::IDC_UNITS)->setCurrentIndex(units);
    }

    // The text the engine writes with the same choices.
    std::string Direct(const std::string& results, int pathLength = 100, int units = 2)
    {
        // Each call reuses direct.txt, so the text is read back before returning. The options
        // switch off the sections that Choose leaves unchecked, and members not named take their
        // defaults.
        const std::string path = box.Path("direct.txt");
        EXPECT_TRUE(ConvertResultsToDelimitedText(results, path,
                                                  {.clsAverageResults = false,
                                                   .clsRegionResults = false,
                                                   .emissionRateResults = false,
                                                   .librarySearchAverageResults = false,
                                                   .librarySearchRegionResults = false,
                                                   .concentrationUnits = units,
                                                   .includeLowConfidenceData = false,
                                                   .includeInterferentRegions = false,
                                                   .givenPathLength = pathLength},
                                                  nullptr, CShownReport()));
        return ReadTextFile(path);
    }

    CTestSandbox box;
    CTimeZone zone;
    CScopedComputerTimeZone m_computer;
};

TEST_F(ConvertDialogTest, OpensWithTheRememberedChoices)
{
    // No such file is created, so the dialog has to drop the remembered path. The text path below
    // does not exist either but is kept, since it only names an output.
    WriteProfileString(C::kSection, "ResultsFilePath", box.Path("gone.rlt"));
    WriteProfileString(C::kSection, "DelimitedAsciiTextFilePath", box.Path("out.txt"));
    // Index 5 is the last of the six units. No column count is stored, so that field has to show
    // its default of 256.
    WriteProfileInt(C::kSection, "ConcentrationUnitsSelection", 5);
    WriteProfileInt(C::kSection, "WeatherDataUnitsSelection", 1);
    WriteProfileInt(C::kSection, "IncludeInterferentRegions", 1);
    TestConvertDialog d;
    EXPECT_EQ(box.recorder.StatusTexts(), std::vector<std::string>{"Convert results to delimited ASCII text"});
    EXPECT_EQ(d.Control<QLineEdit>(C::IDC_RESULTS_DISPLAY)->text(), "No file selected");
    EXPECT_TRUE(d.GetResultsDisplay().empty());
    EXPECT_EQ(d.Control<QLineEdit>(C::IDC_TEXT_PATH)->text().toStdString(), box.Path("out.txt"));
    EXPECT_EQ(d.Control<QLineEdit>(C::IDC_COLUMNS)->text(), "256");
    auto* units = d.Control<QComboBox>(C::IDC_UNITS);
    ASSERT_EQ(units->count(), 6);
    EXPECT_EQ(units->itemText(0), "ppm*meters");
    EXPECT_EQ(units->currentText(), QString::fromUtf8("mgram/meter\u00B3"));
    EXPECT_EQ(d.Control<QComboBox>(C::IDC_WEATHER_UNITS)->currentText(), "English");
    for (int id : {C::IDC_ARBITRATED, C::IDC_WEATHER, C::IDC_CLS_REGION, C::IDC_LOW_CONFIDENCE})
        EXPECT_FALSE(d.Control<QCheckBox>(id)->isChecked()) << id;

    // The interferent box follows the two region boxes and keeps its check while disabled.
    auto* interferent = d.Control<QCheckBox>(C::IDC_INTERFERENT_REGIONS);
    EXPECT_FALSE(interferent->isEnabled());
    EXPECT_TRUE(interferent->isChecked());
    // Both region boxes start off. The CLS click enables the interferent box, the library click
    // keeps it enabled, the second CLS click leaves the library box alone holding it, and the last
    // click turns both off.
    struct Step {
        int click;
        bool enabled;
    } steps[] = {{C::IDC_CLS_REGION, true}, {C::IDC_LIBRARY_SEARCH_REGION, true}, {C::IDC_CLS_REGION, true},
                 {C::IDC_LIBRARY_SEARCH_REGION, false}};
    for (const Step& s : steps) {
        d.Control<QCheckBox>(s.click)->click();
        EXPECT_EQ(interferent->isEnabled(), s.enabled) << s.click;
        EXPECT_TRUE(interferent->isChecked());
    }
}

TEST_F(ConvertDialogTest, SelectingResultsAndTextFiles)
{
    TestConvertDialog d;
    // The folder name has a dot of its own, which must not be taken for a file extension when the
    // path is later cut back to run.d.
    d.text = box.Path("run.d/out.txt");
    d.OnSelectTextFile();
    // Without a results file there is no name to derive a suggestion from, so a pattern is
    // proposed.
    EXPECT_EQ(d.initialName, "*.txt");

    d.results = {box.Path("0412A01.RLT")};
    d.OnSelectResultsFiles();
    EXPECT_EQ(d.GetResultsDisplay(), box.Path("0412A01.RLT"));
    EXPECT_EQ(d.Control<QPushButton>(C::IDC_SELECT_TEXT)->text(), "Select Text File");
    // The csv name is refused, so the earlier text path survives. The message is the first of the
    // three compared further down.
    d.text = box.Path("out.csv");
    d.OnSelectTextFile();
    EXPECT_EQ(d.initialName, "0412A01.txt");
    EXPECT_EQ(d.GetTextPath(), box.Path("run.d/out.txt"));

    // A single wrong file and a wrong file among several bring different messages, and neither
    // changes the selection made before.
    d.results = {box.Path("notes.txt")};
    d.OnSelectResultsFiles();
    d.results = {box.Path("a.rlt"), box.Path("b.txt")};
    d.OnSelectResultsFiles();
    EXPECT_EQ(box.recorder.BoxTexts(),
              (std::vector<std::string>{"Invalid file extension: A txt file is required.",
                                        "Invalid file extension: A rlt file is required.",
                                        "All files must have an rlt extension."}));
    EXPECT_EQ(d.GetResultsDisplay(), box.Path("0412A01.RLT"));

    // The case of the extension does not matter. With several files the display becomes the folder
    // followed by bare names, the button asks for a folder, and the text path loses its file name,
    // going from run.d/out.txt to run.d.
    d.results = {box.Path("a.rlt"), box.Path("noext"), box.Path("c.Rlt")};
    d.results[1] += ".rlt";
    d.OnSelectResultsFiles();
    EXPECT_EQ(d.GetResultsDisplay(), box.Dir() + " a.rlt noext.rlt c.Rlt");
    EXPECT_EQ(d.Control<QLineEdit>(C::IDC_RESULTS_DISPLAY)->text().toStdString(), d.GetResultsDisplay());
    EXPECT_EQ(d.Control<QPushButton>(C::IDC_SELECT_TEXT)->text(), "Select Text File Dir");
    EXPECT_EQ(d.GetTextPath(), box.Path("run.d"));
    EXPECT_EQ(d.Control<QLineEdit>(C::IDC_TEXT_PATH)->text().toStdString(), box.Path("run.d"));

    EXPECT_EQ(C::GetTextFileInFolder("/out", "/in/0412A01.rlt"), "/out/0412A01.txt");
    // Just the last extension is replaced, so a.b.rlt gives a.b.txt, and a trailing slash on the
    // folder is not doubled.
    EXPECT_EQ(C::GetTextFileInFolder("/out/", "/in/a.b.rlt"), "/out/a.b.txt");
    EXPECT_EQ(C::GetTextFileInFolder("/out", "/in/noext"), "/out/noext.txt");
}

TEST_F(ConvertDialogTest, ConvertRefusesInOrderWithFocus)
{
    const std::string a = Results("0301A01.rlt");
    // Closing the builder without an append leaves a file with a header and no records, as the "no
    // records" case needs.
    const std::string empty = box.Path("0301E01.rlt");
    { CResultsFileBuilder(empty, MakeTestSource(zone), TestChemicals()).Close(); }
    fs::create_directories(box.Path("folder"));
    // Each case starts from choices that could be converted, and spoil then breaks one of them. A
    // focus of -1 means that the focus is not checked.
    struct Case {
        const char* name;
        std::function<void(TestConvertDialog&)> spoil;
        std::string text;
        int focus;
    } cases[] = {
        {"columns 3", [](TestConvertDialog& d) { d.Control<QLineEdit>(C::IDC_COLUMNS)->setText("3"); },
         "Please enter an integer between 4 and 2147483647.", C::IDC_COLUMNS},
        {"directory", [&](TestConvertDialog& d) { d.text = box.Path("folder.txt"); d.OnSelectTextFile(); fs::create_directories(box.Path("folder.txt")); },
         "The delimited ASCII text path identifies an existing directory. Specify the path to a file.",
         C::IDC_SELECT_TEXT},
        {"no section",
         [](TestConvertDialog& d) {
             for (int id : {C::IDC_ARBITRATED, C::IDC_WEATHER, C::IDC_FRAME_PARAMETERS})
                 d.Control<QCheckBox>(id)->setChecked(false);
         },
         "No results components are selected for conversion.", C::IDC_ARBITRATED},
        {"no records", [&](TestConvertDialog& d) { d.results = {empty}; d.OnSelectResultsFiles(); },
         "The selected results file has no result records. \n\n File:" + empty +
             " \n\n Please select another results file for the conversion.",
         C::IDC_SELECT_RESULTS},
        {"no CLS results", [](TestConvertDialog& d) { d.Control<QCheckBox>(C::IDC_CLS_AVERAGE)->setChecked(true); },
         "The results file does not contain CLS results.", -1},
    };
    for (const Case& c : cases) {
        // The "directory" case creates this folder after its path was selected, so it is Convert
        // that has to notice it. Removing it here keeps the cases independent.
        fs::remove_all(box.Path("folder.txt"));
        TestConvertDialog d;
        d.show();
        d.activateWindow();
        Choose(d);
        d.results = {a};
        d.OnSelectResultsFiles();
        d.text = box.Path("out.txt");
        d.OnSelectTextFile();
        // Focus is parked on a button that no case expects, so finding it on the expected control
        // shows that the refusal moved it.
        d.Control<QPushButton>(C::IDC_CLOSE)->setFocus();
        c.spoil(d);
        box.recorder.Clear();
        d.Control<QPushButton>(C::IDC_CONVERT)->click();
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{c.text}) << c.name;
        if (c.focus > 0) {
            EXPECT_EQ(FocusedControl(&d), c.focus) << c.name;
        }
        // A refused conversion must neither save the choices nor leave a text file behind.
        EXPECT_FALSE(UserValueExists(C::kSection, "ArbitratedResults")) << c.name;
        EXPECT_FALSE(fs::exists(box.Path("out.txt"))) << c.name;
    }

    // No results file, no text file, and the text path naming the results file (by another text).
    TestConvertDialog d;
    d.show();
    d.activateWindow();
    Choose(d);
    // From here one dialog advances step by step: each refusal is answered by supplying the item
    // it asked for, which exposes the next check.
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(), "A results file must be specified.");
    EXPECT_EQ(FocusedControl(&d), C::IDC_SELECT_RESULTS);
    d.results = {a};
    d.OnSelectResultsFiles();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(), "A delimited ASCII text file must be specified.");
    EXPECT_EQ(FocusedControl(&d), C::IDC_SELECT_TEXT);
    WriteTextFile(box.Path("sub.txt"), "");
    fs::create_directories(box.Path("sub"));
    // A hard link gives the same file a second path, so comparing the path strings would miss the
    // clash. The txt name also lets it pass the extension check on selection.
    fs::create_hard_link(a, box.Path("sub/alias.txt"));
    d.text = box.Path("sub/alias.txt");
    d.OnSelectTextFile();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              "The input and output file paths are the same. The output file path must be different than the input "
              "file path.");
    EXPECT_EQ(FocusedControl(&d), C::IDC_SELECT_TEXT);
    EXPECT_EQ(Results("0301A01.rlt"), a);
}

TEST_F(ConvertDialogTest, ConvertsOneFileAsTheEngineDoes)
{
    const std::string a = Results("0301A01.rlt");
    TestConvertDialog d;
    // The units index has to match the one given to Direct below, or the two texts would differ.
    Choose(d, 0);
    d.Control<QLineEdit>(C::IDC_COLUMNS)->setText("40");
    d.results = {a};
    d.OnSelectResultsFiles();
    d.text = box.Path("out.txt");
    d.OnSelectTextFile();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(box.recorder.StatusTexts().back(), "Delimited ASCII text file created: " + box.Path("out.txt"));
    EXPECT_EQ(ReadTextFile(box.Path("out.txt")), Direct(a, 100, 0));
    EXPECT_EQ(GetProfileString(C::kSection, "ResultsFilePath"), a);
    EXPECT_EQ(GetProfileString(C::kSection, "DelimitedAsciiTextFilePath"), box.Path("out.txt"));
    // The default of -1 tells a stored 0 from a setting that was never written, so an unchecked
    // section must have been saved as well.
    EXPECT_EQ(GetProfileInt(C::kSection, "ArbitratedResults", -1), 1);
    EXPECT_EQ(GetProfileInt(C::kSection, "ClsAverageResults", -1), 0);
    EXPECT_EQ(GetProfileInt(C::kSection, "MaximumNumberOfOutputColumns", -1), 40);
    EXPECT_EQ(GetProfileInt(C::kSection, "ConcentrationUnitsSelection", -1), 0);
    EXPECT_EQ(d.Control<QPushButton>(C::IDC_CONVERT)->text(), "Convert");
    EXPECT_TRUE(d.Control<QPushButton>(C::IDC_CLOSE)->isEnabled());

    // Again: the existing text file is asked about; No converts nothing.
    WriteTextFile(box.Path("out.txt"), "kept");
    box.recorder.QueueAnswer(MessageAnswer::No);
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_EQ(box.recorder.BoxTexts().back(),
              box.Path("out.txt") + "\nThis file already exists.\n\nReplace existing file?");
    EXPECT_EQ(ReadTextFile(box.Path("out.txt")), "kept");
}

TEST_F(ConvertDialogTest, SeveralFilesSayHowManyWereWrittenAndWhere)
{
    const std::vector<std::string> inputs = {Results("0301A01.rlt"), Results("0301B01.rlt")};
    fs::create_directories(box.Path("texts"));
    TestConvertDialog d;
    Choose(d, 0);
    d.results = inputs;
    d.OnSelectResultsFiles();
    d.text = box.Path("texts");
    d.OnSelectTextFile();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    ASSERT_TRUE(fs::exists(box.Path("texts/0301B01.txt")));
    // The status line counts the files, names the first and gives the others as a number: 2
    // written less 1 named leaves "1 more".
    EXPECT_EQ(box.recorder.LastStatus(),
              "2 delimited ASCII text files created: " + box.Path("texts/0301A01.txt") + " and 1 more");
}

TEST_F(ConvertDialogTest, PathLengthAskedOnlyForPerVolumeUnitsWithoutOne)
{
    const std::string none = Results("0301A01.rlt", 4, 0);
    int asked = 0;
    int answer = 0;
    // Plays the path length question: it counts the calls, hands over the current answer and
    // returns false for a negative one, as a cancel would. Both counters are captured by
    // reference, so setting them again for each case is enough.
    const PathLengthPrompt prompt = [&](QWidget*, const std::string& path, int& length) {
        ++asked;
        EXPECT_EQ(path, none);
        length = answer;
        return answer >= 0;
    };
    // Units 0 and 1 convert without asking. For the others listed the question comes once: -1
    // cancels without a message, 0 is refused with one, and 150 is used for the conversion.
    struct Case {
        int units;
        int answer;
        int asked;
        bool converted;
        std::string box;
    } cases[] = {
        {0, 0, 0, true, ""},
        {1, 0, 0, true, ""},
        {2, -1, 1, false, ""},
        {3, 0, 1, false, "A path length of 0 cannot be used: every concentration would be written as 0."},
        {2, 150, 1, true, ""},
        {5, 150, 1, true, ""},
    };
    for (const Case& c : cases) {
        // A text left by the previous case would bring up the replace question and would look like
        // output in cases that should write nothing.
        fs::remove(box.Path("out.txt"));
        box.recorder.Clear();
        asked = 0;
        answer = c.answer;
        TestConvertDialog d(nullptr, prompt);
        Choose(d, c.units);
        d.results = {none};
        d.OnSelectResultsFiles();
        d.text = box.Path("out.txt");
        d.OnSelectTextFile();
        d.Control<QPushButton>(C::IDC_CONVERT)->click();
        EXPECT_EQ(asked, c.asked) << c.units << " " << c.answer;
        EXPECT_EQ(fs::exists(box.Path("out.txt")), c.converted) << c.units << " " << c.answer;
        EXPECT_EQ(box.recorder.BoxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector{c.box});
        // Checks that the answer of 150 reaches the engine, since Direct passes the same number as
        // the given path length.
        if (c.converted && c.units == 2) {
            EXPECT_EQ(ReadTextFile(box.Path("out.txt")), Direct(none, 150, 2));
        }
    }
    // A file with its own path length is not asked about.
    const std::string own = Results("0301B01.rlt", 4, 80);
    asked = 0;
    TestConvertDialog d(nullptr, prompt);
    Choose(d, 2);
    d.results = {own};
    d.OnSelectResultsFiles();
    d.text = box.Path("own.txt");
    d.OnSelectTextFile();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ReadTextFile(box.Path("own.txt")), Direct(own, 80, 2));
}

TEST_F(ConvertDialogTest, StopDuringTheThirdOfFiveFiles)
{
    std::vector<std::string> inputs;
    // Thirty frames instead of the usual six, because the hook below needs ten pumps within the
    // third file.
    for (const char* name : {"0301A.rlt", "0301B.rlt", "0301C.rlt", "0301D.rlt", "0301E.rlt"})
        inputs.push_back(Results(name, 30));
    fs::create_directories(box.Path("texts"));
    // The old text has two uses: it provokes the replace question, and its disappearance tells the
    // hook that the second file is finished.
    WriteTextFile(box.Path("texts/0301B.txt"), "old");
    // Declared before the scope that installs it, so it is still alive when that scope ends.
    PumpingInteraction interaction;
    CScopedUserInteraction install(interaction);
    // As the program's display: the pumps go to the interaction in place, which presses Stop.
    CProgressDisplay display([] { UserInteraction().PumpMessages(); });
    TestConvertDialog d(nullptr, {}, &display);
    Choose(d);
    d.results = inputs;
    d.OnSelectResultsFiles();
    d.text = box.Path("texts");
    d.OnSelectTextFile();
    int pumpsInThird = 0;
    bool sawStop = false;
    interaction.atPump = [&] {
        // The third text is being written (under a temporary name until it is whole): the second
        // has replaced the old text, and a temporary file is there or the third is whole.
        const auto writingThird = [&] {
            if (fs::exists(box.Path("texts/0301C.txt"))) return true;
            if (ReadTextFile(box.Path("texts/0301B.txt")) == "old") return false;
            for (const auto& entry : fs::directory_iterator(box.Path("texts")))
                if (entry.path().filename().string().ends_with(".creating")) return true;
            return false;
        };
        if (!writingThird()) return;
        // Testing for equality makes the block run once, even if more pumps arrive while the
        // conversion winds down.
        if (++pumpsInThird == 10) {
            // Recorded now, because the button reads Convert again by the time the click below
            // returns.
            sawStop = d.IsConverting() && d.Control<QPushButton>(C::IDC_CONVERT)->text() == "Stop" &&
                      !d.Control<QPushButton>(C::IDC_CLOSE)->isEnabled();
            // Close and reject must have no effect during a conversion, which the later visibility
            // check confirms. It is the click on the button, now labelled Stop, that ends the run.
            d.OnCloseButton();
            d.reject();
            d.Control<QPushButton>(C::IDC_CONVERT)->click();
        }
    };
    d.show();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(interaction.LastStatus(), "Conversion stopped: " + box.Path("texts/0301C.txt") +
                                            " holds only part of its records");
    // One question for the existing text file, and no failure.
    EXPECT_EQ(interaction.BoxTexts(),
              std::vector<std::string>{box.Path("texts/0301B.txt") + "\nThis file already exists.\n\nReplace existing file?"});
    EXPECT_EQ(ReadTextFile(box.Path("texts/0301A.txt")), Direct(inputs[0]));
    EXPECT_EQ(ReadTextFile(box.Path("texts/0301B.txt")), Direct(inputs[1]));
    const std::string third = ReadTextFile(box.Path("texts/0301C.txt"));
    const std::string whole = Direct(inputs[2]);
    // The stopped text has to be a true beginning of the full one: shorter, and equal over its
    // whole length.
    EXPECT_LT(third.size(), whole.size());
    EXPECT_EQ(whole.compare(0, third.size(), third), 0);
    EXPECT_FALSE(fs::exists(box.Path("texts/0301D.txt")));
    EXPECT_FALSE(fs::exists(box.Path("texts/0301E.txt")));
    // The choices are saved although the run was stopped. With several files, the first one is
    // stored as the results path.
    EXPECT_EQ(GetProfileString(C::kSection, "ResultsFilePath"), inputs[0]);
    EXPECT_EQ(GetProfileString(C::kSection, "DelimitedAsciiTextFilePath"), box.Path("texts"));
    EXPECT_FALSE(d.IsConverting());
    EXPECT_EQ(d.Control<QPushButton>(C::IDC_CONVERT)->text(), "Convert");
    SaveScreenshot(d, "convert-results.png");
}

TEST_F(ConvertDialogTest, FailuresAreReportedOnceAtTheEnd)
{
    // Mass units need the chemical definitions, which these files lack.
    std::vector<std::string> inputs;
    for (const char* name : {"0301A.rlt", "0301B.rlt"}) {
        CResultsFileBuilder builder(box.Path(name), MakeTestSource(zone), TestChemicals(), false);
        CTestFrame frame;
        frame.time = LocalTime(zone, 2015, 3, 1);
        frame.results = {{1.0, 0.3, 0.2, 0, 0}, {2.0, 0.3, 0.2, 0, 0}};
        builder.Append(frame);
        builder.Close();
        inputs.push_back(box.Path(name));
    }
    TestConvertDialog d;
    // Index 4 selects a mass unit, so neither file can be converted.
    Choose(d, 4);
    d.results = inputs;
    d.OnSelectResultsFiles();
    d.text = box.Dir();
    d.OnSelectTextFile();
    d.Control<QPushButton>(C::IDC_CONVERT)->click();
    // Two files fail but a single box is expected, so a failure must not interrupt the run with a
    // message of its own.
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Conversion of file failed."});
    // Nothing was converted, so the status line claims no file.
    EXPECT_EQ(box.recorder.LastStatus(), "Conversion of file failed.");
}

} // namespace
