#include "reports/ui/statistics_dialog.h"
#include "core/util/progress_display.h"

#include "core/time/computer_time_zone.h"
#include "platform/settings_store.h"
#include "reports/ui/ambiguous_time_zone_dialog.h"
#include "tests/reports/ui/report_dialog_test_support.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "plotting/widgets/list_box_of_check_boxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using D = CStatisticsDialog;

class TestStatisticsDialog : public CStatisticsDialog {
public:
    using CStatisticsDialog::CStatisticsDialog;
    std::vector<std::string> files;
    std::string folder;
    std::string output;
    std::function<bool(const std::vector<CResultsFileTimeZone>&, CTimeZone&)> chooseZone;
    int zoneQuestions = 0;

protected:
    bool ChooseResultsFiles(std::vector<std::string>& paths) override
    {
        paths = files;
        return true;
    }
    bool ChooseInputFolder(std::string& chosen) override
    {
        chosen = folder;
        return true;
    }
    bool ChooseOutputFile(std::string& path) override
    {
        path = output;
        return true;
    }
    bool ChooseSummaryTimeZone(const std::vector<CResultsFileTimeZone>& list, CTimeZone& zone) override
    {
        ++zoneQuestions;
        return chooseZone ? chooseZone(list, zone) : CStatisticsDialog::ChooseSummaryTimeZone(list, zone);
    }
};

// Presses Stop after the given number of message pumps of the run.
class StoppingInteraction : public CRecordingInteraction {
public:
    std::function<void()> atPump;
    int stopAt = -1;
    void PumpMessages() override
    {
        CRecordingInteraction::PumpMessages();
        if (pumps == stopAt && atPump) atPump();
    }
};

class StatisticsDialogTest : public ::testing::Test {
protected:
    StatisticsDialogTest() : newYork(DatabaseZone("America/New_York")), m_computer(newYork.GetInformation()) {}

    // Two beam paths A and B of New York, 2 January 2015 from 01:00, hourly frames.
    void WriteInputs(int frames = 30)
    {
        WriteResultsSeries(box.Path("0102A01.rlt"), newYork, LocalTime(newYork, 2015, 1, 2, 1), frames);
        WriteResultsSeries(box.Path("0102B01.rlt"), newYork, LocalTime(newYork, 2015, 1, 2, 2), frames);
    }

    // Settings that pass every check: manual files, daily from 1/2/15, two intervals.
    void Fill(TestStatisticsDialog& d, std::vector<std::string> inputs)
    {
        d.Control<QRadioButton>(D::IDC_MANUAL)->click();
        d.Control<QCheckBox>(D::IDC_SUM_ALL)->setChecked(false);
        d.OnSumAllBeampaths();
        d.files = std::move(inputs);
        d.OnFilesPaths();
        d.output = box.Path("out.sum");
        d.OnFilename();
        d.Control<QComboBox>(D::IDC_INTERVAL)->setCurrentIndex(0);
        d.Control<QComboBox>(D::IDC_UNITS)->setCurrentIndex(2);
        d.Control<QComboBox>(D::IDC_WEATHER_UNITS)->setCurrentIndex(0);
        d.Control<QLineEdit>(D::IDC_START_DATE)->setText("1/2/15");
        d.Control<QLineEdit>(D::IDC_INTERVALS)->setText("2");
        for (int row : {0, 5, 6, 13, 19})
            if (!d.GetAnalysis().parameters[row].selected) Tick(d, row);
    }

    static void Tick(TestStatisticsDialog& d, int row)
    {
        auto* list = d.Control<CListBoxOfCheckBoxes>(D::IDC_PARAMETERS);
        list->SetCheck(row, list->GetCheck(row) ? 0 : 1);
        d.OnToggleParameter(row);
    }

    // The report the engine writes itself with the dialog's settings.
    std::string DirectReport(const TestStatisticsDialog& d, const CTimeZone& zone, int intervals = 2)
    {
        CSummaryAnalysis a;
        a.selectedFiles = d.files;
        a.intervalKind = CSummaryAnalysis::kDaily;
        a.concentrationUnits = 2;
        a.weatherUnits = 0;
        a.numberOfIntervals = intervals;
        a.sumAllBeamPaths = false;
        a.outputFileName = box.Path("direct.sum");
        for (int row : {0, 5, 6, 13, 19}) a.parameters[row].selected = true;
        a.CountSelectedStatistics();
        a.SetSummaryTimeZone(zone);
        a.SetPeriodStart(2015, 1, 2);
        a.BuildIntervals();
        CUserReport report;
        EXPECT_TRUE(a.ProcessFiles(nullptr, report));
        EXPECT_TRUE(a.FinishStatistics());
        EXPECT_TRUE(a.WriteReport(report));
        return ReadTextFile(box.Path("direct.sum"));
    }

    CTestSandbox box;
    CTimeZone newYork;
    CScopedComputerTimeZone m_computer;
};

TEST_F(StatisticsDialogTest, OpensWithDefaultsAndRememberedTicks)
{
    WriteProfileInt(D::kSection, "Mean Concentration", 1);
    WriteProfileInt(D::kSection, "Low Wind Speed", 1);
    TestStatisticsDialog d;
    EXPECT_TRUE(d.Control<QCheckBox>(D::IDC_SUM_ALL)->isChecked());
    EXPECT_TRUE(d.Control<QRadioButton>(D::IDC_AUTOMATIC)->isChecked());
    EXPECT_EQ(d.Control<QPushButton>(D::IDC_FILES_PATHS)->text(), "Path");
    EXPECT_EQ(d.Control<QLineEdit>(D::IDC_INTERVALS)->text(), "1");
    EXPECT_EQ(d.Control<QLineEdit>(D::IDC_START_DATE)->text(), "01/01/98");
    for (int id : {D::IDC_INTERVAL, D::IDC_UNITS, D::IDC_WEATHER_UNITS})
        EXPECT_EQ(d.Control<QComboBox>(id)->currentIndex(), -1) << id;
    EXPECT_TRUE(d.Control<QCheckBox>(D::IDC_LOW_CONFIDENCE)->isChecked());
    EXPECT_TRUE(d.Control<QRadioButton>(D::IDC_SPREADSHEET)->isChecked());
    EXPECT_EQ(d.Control<QPushButton>(D::IDC_ANALYZE)->text(), "Analyze");
    EXPECT_EQ(d.Control<QComboBox>(D::IDC_UNITS)->itemText(4), QString::fromUtf8("ugram/meter\u00B3"));

    auto* list = d.Control<CListBoxOfCheckBoxes>(D::IDC_PARAMETERS);
    ASSERT_EQ(list->count(), 27);
    EXPECT_EQ(list->item(0)->text(), "Number of Measurements");
    EXPECT_EQ(list->item(12)->text(), "Maximum 3 Sigma");
    EXPECT_EQ(list->item(13)->text(), "Mean Temperature");
    EXPECT_EQ(list->item(26)->text(), "Mean Wind Direction Std Dev");
    for (int row = 0; row < 27; ++row) {
        const bool ticked = row == 5 || row == 24;
        EXPECT_EQ(list->GetCheck(row), ticked ? 1 : 0) << row;
        EXPECT_EQ(d.GetAnalysis().parameters[row].selected, ticked) << row;
    }
}

TEST_F(StatisticsDialogTest, RemembersManualModeAndAutomaticFolder)
{
    WriteInputs(2);
    WriteTextFile(box.Path("report.rlt"), "x");
    {
        WriteProfileInt(D::kSection, "FileSelection", 1);
        WriteProfileInt(D::kSection, "Units", 3);
        WriteProfileInt(D::kSection, "Interval", 2);
        WriteProfileInt(D::kSection, "Month", 7);
        WriteProfileInt(D::kSection, "Day", 4);
        WriteProfileInt(D::kSection, "Year", 2003);
        TestStatisticsDialog d;
        EXPECT_TRUE(d.Control<QRadioButton>(D::IDC_MANUAL)->isChecked());
        EXPECT_EQ(d.Control<QPushButton>(D::IDC_FILES_PATHS)->text(), "Files");
        EXPECT_TRUE(d.GetAnalysis().selectedFiles.empty());
        EXPECT_EQ(d.Control<QComboBox>(D::IDC_UNITS)->currentIndex(), 3);
        EXPECT_EQ(d.Control<QComboBox>(D::IDC_INTERVAL)->currentIndex(), 2);
        EXPECT_EQ(d.Control<QLineEdit>(D::IDC_START_DATE)->text(), "07/04/03");
    }
    WriteProfileInt(D::kSection, "FileSelection", 0);
    WriteProfileInt(D::kSection, "SumAllBeampathsTogether", 0);
    WriteProfileString(D::kSection, "InputFilePath", box.Dir());
    TestStatisticsDialog d;
    const std::string folder = std::filesystem::canonical(box.Dir()).string();
    EXPECT_EQ(d.GetAnalysis().selectedFiles,
              (std::vector<std::string>{folder + "/0102A01.rlt", folder + "/0102B01.rlt"}));
    EXPECT_EQ(d.Control<QLineEdit>(D::IDC_FILES)->text().toStdString(), box.Dir() + "/");
}

TEST_F(StatisticsDialogTest, ManualSelectionRefusesNamesWithoutMonthAndDay)
{
    TestStatisticsDialog d;
    d.Control<QRadioButton>(D::IDC_MANUAL)->click();
    d.Control<QCheckBox>(D::IDC_SUM_ALL)->click();
    ASSERT_FALSE(d.GetAnalysis().sumAllBeamPaths);
    d.files = {"/data/0412A01.rlt", "/data/report.rlt", "/data/0413A01.rlt"};
    d.OnFilesPaths();
    EXPECT_EQ(d.GetAnalysis().selectedFiles, (std::vector<std::string>{"/data/0412A01.rlt", "/data/0413A01.rlt"}));
    EXPECT_EQ(d.Control<QLineEdit>(D::IDC_FILES)->text(), "/data/0412A01.rlt, /data/0413A01.rlt");
    ASSERT_EQ(box.recorder.events.size(), 1u);
    EXPECT_EQ(box.recorder.events[0].text, "/data/report.rlt is not a valid Results File name.\nIt will not be processed");
    EXPECT_EQ(box.recorder.events[0].icon, MessageIcon::Exclamation);

    // Summing every path together accepts any name; the change itself empties the selection.
    d.Control<QCheckBox>(D::IDC_SUM_ALL)->click();
    EXPECT_TRUE(d.GetAnalysis().selectedFiles.empty());
    EXPECT_TRUE(d.Control<QLineEdit>(D::IDC_FILES)->text().isEmpty());
    d.OnFilesPaths();
    EXPECT_EQ(d.GetAnalysis().selectedFiles.size(), 3u);
    d.Control<QRadioButton>(D::IDC_AUTOMATIC)->click();
    EXPECT_TRUE(d.GetAnalysis().selectedFiles.empty());
    EXPECT_TRUE(d.Control<QLineEdit>(D::IDC_FILES)->text().isEmpty());
    EXPECT_EQ(d.Control<QPushButton>(D::IDC_FILES_PATHS)->text(), "Path");
}

TEST_F(StatisticsDialogTest, AnalyzeRefusesInOrderWithFocus)
{
    WriteInputs(2);
    WriteTextFile(box.Path("existing.sum"), "old");
    const std::string a = box.Path("0102A01.rlt");
    struct Case {
        const char* name;
        std::function<void(TestStatisticsDialog&)> spoil;
        std::string text;
        MessageIcon icon;
        int focus;
    } cases[] = {
        {"no files", [](TestStatisticsDialog& d) { d.files = {}; d.OnFilesPaths(); },
         "No files selected for processing\n\nClick Path to choose the results files.", MessageIcon::Exclamation, -1},
        {"no output", [](TestStatisticsDialog& d) { d.output = ""; d.OnFilename(); },
         "No Output file specified", MessageIcon::Exclamation, D::IDC_OUTPUT},
        {"output is an input", [&](TestStatisticsDialog& d) { d.output = a; d.OnFilename(); },
         "The input and output file paths are the same. The output file path must be different than the input file "
         "path.",
         MessageIcon::Exclamation, D::IDC_OUTPUT},
        {"output is an input by another text",
         [&](TestStatisticsDialog& d) {
             d.output = box.Dir() + "/./0102A01.rlt";
             d.OnFilename();
         },
         "The input and output file paths are the same. The output file path must be different than the input file "
         "path.",
         MessageIcon::Exclamation, D::IDC_OUTPUT},
        {"no interval", [](TestStatisticsDialog& d) { d.Control<QComboBox>(D::IDC_INTERVAL)->setCurrentIndex(-1); },
         "No summary Interval specified", MessageIcon::Exclamation, D::IDC_INTERVAL},
        {"no units", [](TestStatisticsDialog& d) { d.Control<QComboBox>(D::IDC_UNITS)->setCurrentIndex(-1); },
         "No Concentration Units specified", MessageIcon::Exclamation, D::IDC_UNITS},
        {"no weather units",
         [](TestStatisticsDialog& d) { d.Control<QComboBox>(D::IDC_WEATHER_UNITS)->setCurrentIndex(-1); },
         "No Weather Units specified", MessageIcon::Exclamation, D::IDC_WEATHER_UNITS},
        {"no statistic", [](TestStatisticsDialog& d) { for (int row : {0, 5, 6, 13, 19}) Tick(d, row); },
         "No parameters selected for summary", MessageIcon::Exclamation, -1},
        {"13/01/99", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_START_DATE)->setText("13/01/99"); },
         "Invalid Interval Start date entry", MessageIcon::Exclamation, D::IDC_START_DATE},
        {"0/5/99", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_START_DATE)->setText("0/5/99"); },
         "Invalid Interval Start date entry", MessageIcon::Exclamation, D::IDC_START_DATE},
        {"1/1/93", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_START_DATE)->setText("1/1/93"); },
         "Invalid Interval Start date entry", MessageIcon::Exclamation, D::IDC_START_DATE},
        {"2/30/03", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_START_DATE)->setText("2/30/03"); },
         "Invalid Interval Start date entry", MessageIcon::Exclamation, D::IDC_START_DATE},
        {"intervals x", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_INTERVALS)->setText("x"); },
         "Invalid Number Of Intervals entry", MessageIcon::Exclamation, D::IDC_INTERVALS},
        {"intervals -1", [](TestStatisticsDialog& d) { d.Control<QLineEdit>(D::IDC_INTERVALS)->setText("-1"); },
         "Invalid Number Of Intervals entry", MessageIcon::Exclamation, D::IDC_INTERVALS},
        {"existing output, No",
         [&](TestStatisticsDialog& d) {
             d.output = box.Path("existing.sum");
             d.OnFilename();
             box.recorder.QueueAnswer(MessageAnswer::No);
         },
         box.Path("existing.sum") + "\nThis file already exists.\n\nReplace existing file?", MessageIcon::Question,
         D::IDC_OUTPUT},
    };
    for (const Case& c : cases) {
        TestStatisticsDialog d;
        d.show();
        d.activateWindow();
        Fill(d, {a, box.Path("0102B01.rlt")});
        d.Control<QPushButton>(D::IDC_FILES_PATHS)->setFocus();
        c.spoil(d);
        box.recorder.Clear();
        d.Control<QPushButton>(D::IDC_ANALYZE)->click();
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u) << c.name;
        EXPECT_EQ(box.recorder.events[0].text, c.text) << c.name;
        EXPECT_EQ(box.recorder.events[0].icon, c.icon) << c.name;
        if (c.focus > 0) {
            EXPECT_EQ(FocusedControl(&d), c.focus) << c.name;
        }
        EXPECT_EQ(d.zoneQuestions, 0) << c.name;
        EXPECT_FALSE(UserValueExists(D::kSection, "Units")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(box.Path("out.sum"))) << c.name;
        EXPECT_EQ(ReadTextFile(box.Path("existing.sum")), "old") << c.name;
    }
}

TEST_F(StatisticsDialogTest, AnalyzeWritesTheEnginesReportAndStaysReady)
{
    WriteInputs();
    TestStatisticsDialog d;
    Fill(d, {box.Path("0102A01.rlt"), box.Path("0102B01.rlt")});
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    EXPECT_TRUE(box.recorder.BoxTexts().empty());
    const std::string report = ReadTextFile(box.Path("out.sum"));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report, DirectReport(d, newYork));

    // Settings stored, the dialog idle with them.
    EXPECT_EQ(GetProfileInt(D::kSection, "Units", -1), 2);
    EXPECT_EQ(GetProfileInt(D::kSection, "Interval", -1), 0);
    EXPECT_EQ(GetProfileInt(D::kSection, "Year", -1), 2015);
    EXPECT_EQ(GetProfileInt(D::kSection, "Month", -1), 1);
    EXPECT_EQ(GetProfileInt(D::kSection, "Day", -1), 2);
    EXPECT_EQ(GetProfileInt(D::kSection, "NumberOfIntervals", -1), 2);
    EXPECT_EQ(GetProfileInt(D::kSection, "FileSelection", -1), 1);
    EXPECT_EQ(GetProfileInt(D::kSection, "SumAllBeampathsTogether", -1), 0);
    EXPECT_EQ(GetProfileInt(D::kSection, "Mean Concentration", -1), 1);
    EXPECT_EQ(GetProfileInt(D::kSection, "Maximum MDL", -1), 0);
    EXPECT_EQ(GetProfileString(D::kSection, "OutputFileName"), box.Path("out.sum"));
    EXPECT_FALSE(UserValueExists(D::kSection, "InputFilePath"));
    EXPECT_EQ(d.Control<QPushButton>(D::IDC_ANALYZE)->text(), "Analyze");
    EXPECT_TRUE(d.Control<QPushButton>(D::IDC_CLOSE)->isEnabled());
    EXPECT_EQ(d.GetAnalysis().selectedFiles.size(), 2u);
    EXPECT_EQ(d.GetAnalysis().GetFirstDatePosition(), 0);

    // A second analysis replaces the report after asking.
    box.recorder.Clear();
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    EXPECT_EQ(box.recorder.BoxTexts(),
              std::vector<std::string>{box.Path("out.sum") + "\nThis file already exists.\n\nReplace existing file?"});
    EXPECT_EQ(ReadTextFile(box.Path("out.sum")), report);
}

TEST_F(StatisticsDialogTest, NoDataAndFailedWrite)
{
    WriteInputs(3);
    {
        TestStatisticsDialog d;
        Fill(d, {box.Path("0102A01.rlt")});
        d.Control<QLineEdit>(D::IDC_INTERVALS)->setText("0");
        d.Control<QPushButton>(D::IDC_ANALYZE)->click();
        EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"No Summary Data for the parameters selected"});
        EXPECT_EQ(box.recorder.events.back().icon, MessageIcon::None);
        EXPECT_FALSE(std::filesystem::exists(box.Path("out.sum")));
    }
    box.recorder.Clear();
    TestStatisticsDialog d;
    Fill(d, {box.Path("0102A01.rlt")});
    WriteTextFile(box.Path("blocker"), "a file where a folder would be");
    d.output = box.Path("blocker/out.sum");
    d.OnFilename();
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    ASSERT_FALSE(box.recorder.BoxTexts().empty());
    EXPECT_EQ(box.recorder.BoxTexts().back(), "Error Writing Output File");
}

TEST_F(StatisticsDialogTest, StopDuringTheRunEndsWithoutReport)
{
    WriteInputs(40);
    StoppingInteraction interaction;
    CScopedUserInteraction install(interaction);
    // As the program's display: the pumps go to the interaction in place, which presses Stop.
    CProgressDisplay display([] { UserInteraction().PumpMessages(); });
    TestStatisticsDialog d(nullptr, &display);
    Fill(d, {box.Path("0102A01.rlt"), box.Path("0102B01.rlt")});
    d.GetProgressCallback().SetInterval(0);
    bool sawRunning = false;
    interaction.stopAt = 5;
    interaction.atPump = [&] {
        sawRunning = d.IsRunning() && d.Control<QPushButton>(D::IDC_ANALYZE)->text() == "Stop" &&
                     !d.Control<QPushButton>(D::IDC_CLOSE)->isEnabled();
        d.OnCloseButton();
        d.reject();
        d.close();
        EXPECT_TRUE(d.isVisible() || !d.result());
        d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    };
    d.show();
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(d.isVisible());
    EXPECT_LT(interaction.pumps, 20);
    EXPECT_TRUE(interaction.BoxTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(box.Path("out.sum")));
    EXPECT_FALSE(d.IsRunning());
    EXPECT_EQ(d.Control<QPushButton>(D::IDC_ANALYZE)->text(), "Analyze");
    EXPECT_EQ(d.GetAnalysis().selectedFiles.size(), 2u);
    EXPECT_EQ(d.GetAnalysis().GetFirstDatePosition(), 0);

    // Ready for another analysis, which runs to its end.
    interaction.stopAt = -1;
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    EXPECT_FALSE(ReadTextFile(box.Path("out.sum")).empty());
    SaveScreenshot(d, "summary-statistics.png");
}

TEST_F(StatisticsDialogTest, FilesOfTwoZonesAskForTheSummaryZone)
{
    const CTimeZone berlin = DatabaseZone("Europe/Berlin");
    WriteResultsSeries(box.Path("0102A01.rlt"), newYork, LocalTime(newYork, 2015, 1, 2, 1), 30);
    WriteResultsSeries(box.Path("0102B01.rlt"), berlin, LocalTime(newYork, 2015, 1, 2, 3), 30);

    {   // Cancel: nothing read or written.
        TestStatisticsDialog d;
        Fill(d, {box.Path("0102A01.rlt"), box.Path("0102B01.rlt")});
        d.chooseZone = [&](const std::vector<CResultsFileTimeZone>& list, CTimeZone&) {
            EXPECT_EQ(list.size(), 2u);
            return false;
        };
        d.Control<QPushButton>(D::IDC_ANALYZE)->click();
        EXPECT_EQ(d.zoneQuestions, 1);
        EXPECT_FALSE(std::filesystem::exists(box.Path("out.sum")));
        EXPECT_FALSE(UserValueExists(D::kSection, "Units"));
        EXPECT_TRUE(box.recorder.StatusTexts().empty());
    }

    // The real dialog: OK without a choice is refused, then Europe/Berlin is taken.
    TestStatisticsDialog d;
    Fill(d, {box.Path("0102A01.rlt"), box.Path("0102B01.rlt")});
    std::vector<std::string> listed;
    int focusAfterRefusal = 0;
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CAmbiguousTimeZoneDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* files = dialog->Control<QTreeWidget>(CAmbiguousTimeZoneDialog::IDC_FILES);
        for (int i = 0; i < files->topLevelItemCount(); ++i)
            listed.push_back((files->topLevelItem(i)->text(0) + " | " + files->topLevelItem(i)->text(1)).toStdString());
        auto* zones = dialog->Control<QComboBox>(CAmbiguousTimeZoneDialog::IDC_TIME_ZONES);
        EXPECT_EQ(zones->currentIndex(), -1);
        dialog->accept();
        focusAfterRefusal = FocusedControl(dialog);
        SaveScreenshot(*dialog, "ambiguous-time-zone.png");
        zones->setCurrentIndex(zones->findText("Europe/Berlin"));
        dialog->accept();
    });
    d.Control<QPushButton>(D::IDC_ANALYZE)->click();
    // Each zone by the name the database lists first for its rules.
    std::string newYorkName, berlinName;
    ASSERT_TRUE(FindTimeZoneName(newYork.GetInformation(), newYorkName));
    ASSERT_TRUE(FindTimeZoneName(berlin.GetInformation(), berlinName));
    EXPECT_EQ(listed, (std::vector<std::string>{box.Path("0102A01.rlt") + " | " + newYorkName,
                                                box.Path("0102B01.rlt") + " | " + berlinName}));
    EXPECT_EQ(focusAfterRefusal, CAmbiguousTimeZoneDialog::IDC_TIME_ZONES);
    EXPECT_EQ(box.recorder.BoxTexts(), std::vector<std::string>{"Select the time zone to use for the summary."});
    const std::string report = ReadTextFile(box.Path("out.sum"));
    EXPECT_EQ(report, DirectReport(d, berlin));
    EXPECT_NE(report, DirectReport(d, newYork));
}

} // namespace
