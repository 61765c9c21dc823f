// The setup (.spi) file: the frame written around the algorithms' sections, the version banner
// rules, how sections are found, and what a damaged file does.

#include "core/util/path_utils.h"
#include "platform/settings_store.h"
#include "processing/alignment/water_line_alignment_algorithm.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/spi_text.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/test_support.h"
#include "tests/support/shown_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct CSpiSandbox : CTestSandbox {
    // The base sandbox is built first, so Dir() is usable here. The library root has to be in the
    // machine profile before a test reads a setup, because reference paths in the file are
    // resolved against it.
    CSpiSandbox()
    {
        // The closing slash is part of the root: a test below appends "RefFile/co_100.spc"
        // directly to it.
        root = Dir() + "/library/";
        WriteMachineProfileString("FileLocations", "ReferenceLibraryRootPath", root);
    }
    std::string root;
};

// A complete section for one chemical, with bare line feeds. The first number after the header is
// the chemical count, which other tests change to 2. The text is 22 lines long, and the expected
// line number 28 further down depends on that, as do the tests that search it for fixed pieces.
const char kClsSection[] = "[CLS_SETUP_PARAMETERS]\n\n"
                           "1\n0\n\nOzone\n10028-15-6\n48.00 0.00\n/refs/o3.spc\n100.00 3.00\n1.00 2.00 1 1\n\n"
                           "1\n\n1000.00 1100.00\n\n1\n\n0\n\n296\n760\n";

std::string Frame(const std::string& banner, int phase = 1, int resolution = 0)
{
    return banner + "\n\n[GENERAL_PARAMETERS]\n" + std::to_string(phase) + "\n" + std::to_string(resolution) + "\n";
}

// One flag for each slot in index order, so a whole selection can be compared at once and a slot
// changed by accident is noticed.
std::vector<bool> Selection(CSignalProcessingInformation& set)
{
    std::vector<bool> selected;
    for (int i = 0; i < set.GetAlgorithmCount(); ++i) selected.push_back(set.GetAlgorithm(i)->IsSelected());
    return selected;
}
} // namespace

TEST(SpiFile, WritesTheFrameThenTheSectionsInIndexOrder)
{
    CSpiSandbox box;
    const std::string path = box.Path("setup.spi");
    // The set is filled from a file because a selected CLS algorithm needs a chemical setup before
    // it can be written.
    ASSERT_TRUE(WriteTextFile(path, Frame("Script(Version_2.1)") + kClsSection));
    CSignalProcessingInformation set;
    ASSERT_TRUE(set.ReadFromFile(path, CShownReport()));
    // Water line alignment still writes its section when deselected, with 0 in place of 1, as the
    // expected text shows.
    set.GetWaterLineAlignmentAlgorithm()->Deselect();
    set.SetPhaseCorrectionMethod(2);
    set.SetResolutionIndex(4);

    const std::string out = box.Path("out.spi");
    ASSERT_TRUE(set.WriteToFile(out, CShownReport()));
    // Every line ends with CR LF.
    std::string cls = kClsSection;
    // After the insertion the line feed sits at at + 1, so the search goes on from at + 2. With
    // "a\nb", at is 1, the carriage return goes to 1, the line feed moves to 2 and the search
    // resumes at 3. Starting from at + 1 would find the same line feed for ever.
    for (size_t at = cls.find('\n'); at != std::string::npos; at = cls.find('\n', at + 2)) cls.insert(at, 1, '\r');
    // Phase 2 and resolution 4 are the values set above, not those of the file read. Results
    // Statistics is selected as well but adds nothing, since it has no section.
    EXPECT_EQ(ReadTextFile(out),
              "Script(Version_2.1)\r\n\r\n[GENERAL_PARAMETERS]\r\n2\r\n4\r\n"
              "\r\n[WATER_LINE_ALIGNMENT_PARAMETERS]\r\n0\r\n\r\n" +
                  cls);
    // After a successful write nothing may remain under the scratch name.
    EXPECT_FALSE(PathExists(out + ".writing"));
}

TEST(SpiFile, ReadingAndWritingAgainGivesTheSameSetup)
{
    CSpiSandbox box;
    const std::string fixture = SourceDir() + "/tests/data/processing/version20.spi";
    CSignalProcessingInformation set;
    ASSERT_TRUE(set.ReadFromFile(fixture, CShownReport()));
    EXPECT_EQ(set.GetDescription().GetMajorVersion(), 2);
    EXPECT_EQ(set.GetDescription().GetMinorVersion(), 0);
    EXPECT_EQ(set.GetPhaseCorrectionMethod(), 2);
    EXPECT_EQ(set.GetResolutionIndex(), 3);
    // Slots 1 and 7 are selected: CLS, and Results Statistics, which the read selects without a
    // section of its own.
    EXPECT_EQ(Selection(set), (std::vector<bool>{false, true, false, false, false, false, false, true}));
    const CClsInput* cls = set.GetClsAlgorithm()->GetSetup();
    ASSERT_NE(cls, nullptr);
    ASSERT_EQ(cls->GetChemicalCount(), 2);
    // In memory the reference file is a full path under this machine's library root. The write
    // turns that root back into a placeholder, which is checked below, so a setup can move between
    // machines with different roots.
    EXPECT_EQ(cls->GetChemical(0)->GetReferenceFile(), box.root + "RefFile/co_100.spc");
    EXPECT_EQ(cls->GetChemical(1)->GetName(), "Water");
    EXPECT_EQ(cls->GetInterferentRow(1), "11");
    EXPECT_FALSE(cls->GetTo16());

    const std::string first = box.Path("first.spi"), second = box.Path("second.spi");
    ASSERT_TRUE(set.WriteToFile(first, CShownReport()));
    CSignalProcessingInformation again;
    ASSERT_TRUE(again.ReadFromFile(first, CShownReport()));
    // The file read was version 2.0, but the write puts 2.1 in the banner whatever was read.
    EXPECT_EQ(again.GetDescription().GetMinorVersion(), 1);
    EXPECT_EQ(Selection(again), Selection(set));
    ASSERT_TRUE(again.WriteToFile(second, CShownReport()));
    // The second file is compared with the first, not with the fixture, because the first write
    // may already change the text, as it does with the version.
    EXPECT_EQ(ReadTextFile(second), ReadTextFile(first));
    EXPECT_NE(ReadTextFile(first).find("<ReferenceLibraryRoot>/RefFile/co_100.spc\r\n"), std::string::npos);
    // A search backwards limited to position 0 can match only at the start, so this means "begins
    // with". The same form is used for message prefixes below.
    EXPECT_EQ(ReadTextFile(first).rfind("Script(Version_2.1)\r\n", 0), 0u);
    const std::string text = ReadTextFile(first);
    // Looks at every line feed in the file, so a section that went out without the line end
    // conversion is found wherever it stands.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line feed without a carriage return at " << at;
}

TEST(SpiFile, VersionBanner)
{
    struct Case {
        std::string banner;
        bool accepted;
        int major, minor;
    };
    // The accepted form needs a point and, after it, a closing bracket. "21" has no point, "2.1"
    // without the bracket is not closed, and in "2)1." the point comes too late. Letters in place
    // of digits are accepted and count as 0.
    const Case cases[] = {
        {"Script(Version_2.1)", true, 2, 1},
        {"Script(Version_3.7)", true, 3, 7},
        {"written by hand Script(Version_2.0) and more", true, 2, 0},
        {"Script(Version_x.y)", true, 0, 0},
        {"Script(Version_21)", false, 0, 0},
        {"Script(Version_2.1", false, 0, 0},
        {"Script(Version_2)1.", false, 0, 0},
    };
    for (const Case& c : cases) {
        CSpiSandbox box;
        const std::string path = box.Path("v.spi");
        // The extra first line shows that the banner is searched for and need not open the file.
        ASSERT_TRUE(WriteTextFile(path, "first line\n" + Frame(c.banner)));
        CSignalProcessingInformation set;
        // CLS starts selected and the file has no CLS section, so a read that went through would
        // deselect it. Finding it still selected after a refused banner shows that the read
        // stopped before touching the algorithms.
        set.GetClsAlgorithm()->SetSelected(true);
        EXPECT_EQ(set.ReadFromFile(path, CShownReport()), c.accepted) << c.banner;
        if (c.accepted) {
            EXPECT_EQ(set.GetDescription().GetMajorVersion(), c.major) << c.banner;
            EXPECT_EQ(set.GetDescription().GetMinorVersion(), c.minor) << c.banner;
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.banner;
        } else {
            EXPECT_EQ(box.recorder.BoxTexts(),
                      (std::vector<std::string>{"Version number not found in SPI file version banner \"" + c.banner +
                                                "\" in file " + path}));
            // Nothing was read: the algorithms keep their state.
            EXPECT_TRUE(set.GetClsAlgorithm()->IsSelected()) << c.banner;
        }
    }
}

TEST(SpiFile, MissingBannerAndOverlongLinesEndTheRead)
{
    struct Case {
        const char* what;
        std::string content;
    };
    // The third case does contain a banner, but behind a line of 5000 characters: the search ends
    // at the overlong line and reports the banner as not found. The last case is a single line of
    // 3 << 20 = 3145728 characters, which must end the same way.
    const Case cases[] = {
        {"no banner", "[GENERAL_PARAMETERS]\n1\n0\n"},
        {"empty file", ""},
        {"a line longer than a line may be", std::string(5000, 'a') + "\nScript(Version_2.1)\n"},
        {"one endless line", std::string(3 << 20, 'b')},
    };
    for (const Case& c : cases) {
        CSpiSandbox box;
        const std::string path = box.Path("nobanner.spi");
        ASSERT_TRUE(WriteTextFile(path, c.content));
        CSignalProcessingInformation set;
        EXPECT_FALSE(set.ReadFromFile(path, CShownReport())) << c.what;
        EXPECT_EQ(box.recorder.BoxTexts(),
                  (std::vector<std::string>{"The SPI file version banner \"Script(Version_\"... was not found in file " +
                                            path}))
            << c.what;
    }
    CSpiSandbox box;
    CSignalProcessingInformation set;
    EXPECT_FALSE(set.ReadFromFile(box.Path("absent.spi"), CShownReport()));
    ASSERT_EQ(box.recorder.BoxTexts().size(), 1u);
    // Only the start of the message is compared, up to the file name; any text after it is left
    // open.
    EXPECT_EQ(box.recorder.BoxTexts()[0].rfind("Error occurred opening file \n\nFile: " + box.Path("absent.spi"), 0), 0u);
}

TEST(SpiFile, ALineTooLongAfterTheBannerIsRefusedByItsNumber)
{
    // Each section's reader stops at such a line: the read must say which line it was.
    struct Case {
        const char* what;
        std::string content;
        std::string box; // empty: read whole
    };
    // The longest line allowed, 1023 characters. One more character is too many, while the line
    // end does not count, as the last case shows.
    const std::string longest(kSpiLineLimit, 'x');
    const Case cases[] = {
        {"in the general section", Frame("Script(Version_2.1)") + longest + "y\n", "Line 6"},
        {"at the end without a line end", Frame("Script(Version_2.1)") + "\n" + longest + "yz", "Line 7"},
        {"in an algorithm's section", Frame("Script(Version_2.1)") + kClsSection + std::string(4096, 'q') + "\n",
         "Line 28"},
        {"after blank lines before the banner", "\n\nScript(Version_2.1)\n" + longest + "yy\r\n", "Line 4"},
        {"the longest line a file may hold", Frame("Script(Version_2.1)") + "\n" + longest + "\r\n", ""},
    };
    for (const Case& c : cases) {
        CSpiSandbox box;
        const std::string path = box.Path("long.spi");
        ASSERT_TRUE(WriteTextFile(path, c.content));
        CSignalProcessingInformation set;
        // An empty expected box also means that the read succeeds, so one field decides both the
        // result and the message.
        EXPECT_EQ(set.ReadFromFile(path, CShownReport()), c.box.empty()) << c.what;
        if (c.box.empty()) {
            EXPECT_TRUE(box.recorder.BoxTexts().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(box.recorder.BoxTexts(),
                  std::vector<std::string>{c.box + " of the setup file " + path +
                                           " holds more than 1023 characters: the lines of a setup file are at most "
                                           "1023 characters long."})
            << c.what;
    }
}

TEST(SpiFile, GeneralSectionAndSectionsFoundAnywhere)
{
    CSpiSandbox box;
    const std::string path = box.Path("loose.spi");
    // No general section; sections in another order with text between them; a water-line
    // section name with a trailing blank is not the section.
    ASSERT_TRUE(WriteTextFile(path, std::string("Script(Version_2.1)\nnotes\n") + kClsSection +
                                        "text between\n[WATER_LINE_ALIGNMENT_PARAMETERS] \n0\n"));
    CSignalProcessingInformation set;
    // Phase 0 and resolution 5 differ from the defaults 1 and 0, so a read that reset them for
    // want of a general section would be noticed.
    set.SetPhaseCorrectionMethod(0);
    set.SetResolutionIndex(5);
    // Deselected beforehand to show that the read selects Results Statistics again; its flag is
    // true in the selection expected below.
    set.GetAlgorithm(kResultsStatisticsIndex)->Deselect();
    ASSERT_TRUE(set.ReadFromFile(path, CShownReport()));
    EXPECT_EQ(set.GetPhaseCorrectionMethod(), 0);
    EXPECT_EQ(set.GetResolutionIndex(), 5);
    // Slot 0 is still selected although a 0 follows its name in the file: the trailing blank keeps
    // the line from matching, so that 0 is never read.
    EXPECT_EQ(Selection(set), (std::vector<bool>{true, true, false, false, false, false, false, true}));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(set.GetAlgorithm(i)->IsValid());

    // General values that are not numbers or out of range keep the previous ones.
    ASSERT_TRUE(WriteTextFile(path, "Script(Version_2.1)\n[GENERAL_PARAMETERS]\n9\nfine\n"));
    ASSERT_TRUE(set.ReadFromFile(path, CShownReport()));
    EXPECT_EQ(set.GetPhaseCorrectionMethod(), 0);
    EXPECT_EQ(set.GetResolutionIndex(), 5);
}

TEST(SpiFile, WaterLineSection)
{
    CSpiSandbox box;
    const std::string path = box.Path("wla.spi");
    CWaterLineAlignmentAlgorithm alignment;
    alignment.SetSelected(false);
    // The algorithm appends its section, so the file is emptied first and the two writes below end
    // up one after the other.
    ASSERT_TRUE(WriteTextFile(path, ""));
    ASSERT_TRUE(alignment.WriteParameters(path));
    // Called directly, the algorithm leaves its messages in its own report. Each call's report is
    // shown and emptied before the next, as no set is there to do it.
    ShowAndClearUserReport(alignment.Report());
    alignment.SetSelected(true);
    ASSERT_TRUE(alignment.WriteParameters(path));
    ShowAndClearUserReport(alignment.Report());
    // Line ends are bare line feeds here, because the algorithm writes straight to a named file;
    // the carriage returns appear when the set writes the whole setup.
    EXPECT_EQ(ReadTextFile(path), "\n[WATER_LINE_ALIGNMENT_PARAMETERS]\n0\n\n\n[WATER_LINE_ALIGNMENT_PARAMETERS]\n1\n\n");
    ASSERT_TRUE(alignment.ReadParameters(path, nullptr));
    ShowAndClearUserReport(alignment.Report());
    // Two sections are in the file, 0 and then 1. The first one counts, so the algorithm ends up
    // deselected.
    EXPECT_FALSE(alignment.IsSelected());

    ASSERT_TRUE(WriteTextFile(path, "nothing here\n"));
    ASSERT_TRUE(alignment.ReadParameters(path, nullptr));
    ShowAndClearUserReport(alignment.Report());
    // A file without the section is not an error, and it selects the alignment. A file that cannot
    // be opened fails and leaves it deselected, so the two cases must not be treated alike.
    EXPECT_TRUE(alignment.IsSelected());
    EXPECT_FALSE(alignment.ReadParameters(box.Path("absent.spi"), nullptr));
    ShowAndClearUserReport(alignment.Report());
    EXPECT_FALSE(alignment.IsSelected());
}

TEST(SpiFile, AnInvalidSectionFailsTheRead)
{
    struct Case {
        const char* what;
        std::string section;
        std::string box;
    };
    std::string duplicate = kClsSection;
    // Raises the chemical count from 1 to 2. The search text reaches as far as the name because
    // "1\n" alone also occurs later in the section.
    duplicate.replace(duplicate.find("1\n0\n\nOzone"), 1, "2");
    // Adds a second complete record, also named Ozone, directly behind the first one and before
    // the number that precedes the 1000.00 line.
    duplicate.insert(duplicate.find("1\n\n1000.00"), "Ozone\nx\n1.00 0.00\n/r\n1.00 1.00\n1.00 2.00 1 1\n\n");
    // Gives each of the two one-line lists near the end a second line, so their lengths match the
    // count of 2 and the repeated name is what the case is about.
    duplicate.replace(duplicate.find("\n1\n\n0\n"), 6, "\n1\n1\n\n0\n0\n");
    const Case cases[] = {
        {"CLS section cut short", std::string(kClsSection).substr(0, 60),
         "The stream contains invalid CLS algorithm parameters."},
        {"CLS chemical named twice", duplicate, "The stream contains invalid CLS algorithm parameters."},
        {"library search section cut short", "[SPECTRAL_LIBRARY_SEARCH_PARAMETERS]\n3\n",
         "contains invalid spectral library search algorithm parameters."},
    };
    for (const Case& c : cases) {
        CSpiSandbox box;
        const std::string path = box.Path("bad.spi");
        ASSERT_TRUE(WriteTextFile(path, Frame("Script(Version_2.1)") + c.section));
        CSignalProcessingInformation set;
        EXPECT_FALSE(set.ReadFromFile(path, CShownReport())) << c.what;
        // Exactly one box is expected, so a failure is not reported again by the set after the
        // section's reader has spoken.
        ASSERT_EQ(box.recorder.BoxTexts().size(), 1u) << c.what;
        EXPECT_NE(box.recorder.BoxTexts()[0].find(c.box), std::string::npos) << box.recorder.BoxTexts()[0];
        EXPECT_FALSE(set.GetClsAlgorithm()->IsSelected()) << c.what;
        // A section that fails must not leave a half-filled setup behind: the set ends with none
        // at all, and CLS is not selected.
        EXPECT_EQ(set.GetClsAlgorithm()->GetSetup(), nullptr) << c.what;
    }
}

TEST(SpiFile, ClsWithoutSectionKeepsItsSetup)
{
    CSpiSandbox box;
    const std::string with = box.Path("with.spi"), without = box.Path("without.spi");
    ASSERT_TRUE(WriteTextFile(with, Frame("Script(Version_2.1)") + kClsSection));
    ASSERT_TRUE(WriteTextFile(without, Frame("Script(Version_2.1)")));
    CSignalProcessingInformation set;
    ASSERT_TRUE(set.ReadFromFile(with, CShownReport()));
    // The second read goes into the same set. It takes away the CLS selection but neither the
    // setup nor the weight of 4.0 from the first file; a new set would have 256.0.
    ASSERT_TRUE(set.ReadFromFile(without, CShownReport()));
    EXPECT_FALSE(set.GetClsAlgorithm()->IsSelected());
    ASSERT_NE(set.GetClsAlgorithm()->GetSetup(), nullptr);
    EXPECT_EQ(set.GetClsAlgorithm()->GetConcentrationDeterminationWeight(), 4.0f);
    EXPECT_TRUE(set.GetAlgorithm(kResultsStatisticsIndex)->IsSelected());
}

TEST(SpiFile, AFailedWriteLeavesTheOldFile)
{
    CSpiSandbox box;
    const std::string path = box.Path("kept.spi");
    ASSERT_TRUE(WriteTextFile(path, "old content\n"));

    // CLS selected without a setup has no section to write.
    CSignalProcessingInformation set;
    // A new set has no chemical setup, so selecting CLS is enough to make the write fail while it
    // is putting the sections together.
    set.GetClsAlgorithm()->SetSelected(true);
    EXPECT_FALSE(set.WriteToFile(path, CShownReport()));
    EXPECT_EQ(ReadTextFile(path), "old content\n");
    EXPECT_EQ(box.recorder.BoxTexts().back(), "The CLS algorithm is selected but has no chemical setup to write.");
    EXPECT_FALSE(PathExists(path + ".writing"));

    const std::string lockedDir = box.Path("locked");
    // Mode 0500 lets the owner list and enter the folder but not create files in it, so the writer
    // cannot make its scratch file.
    ASSERT_EQ(::mkdir(lockedDir.c_str(), 0500), 0);
    // The superuser is not held back by the mode bits and the write would succeed, so the check is
    // left out when the tests run as root.
    if (::geteuid() != 0) {
        EXPECT_FALSE(CSignalProcessingInformation().WriteToFile(lockedDir + "/new.spi", CShownReport()));
        EXPECT_EQ(box.recorder.BoxTexts().back().rfind("Error occurred opening file \n\nFile: " + lockedDir, 0), 0u);
    }
    // The write does not create folders that are not there; it fails on opening, like the locked
    // folder.
    EXPECT_FALSE(CSignalProcessingInformation().WriteToFile(box.Path("missing/folder/new.spi"), CShownReport()));
    EXPECT_EQ(box.recorder.BoxTexts().back().rfind("Error occurred opening file ", 0), 0u);
}

// The read and the write keep what they have to say in the report and show nothing themselves;
// shown, the report gives what the forms without a report show, in the same order.
TEST(SpiFile, TheReportHoldsWhatTheReadAndWriteWouldShow)
{
    // Built like the repeated chemical of the invalid section test, but without lengthening the
    // two lists near the end. The read fails either way, and here only the messages and their
    // order matter.
    std::string duplicate = kClsSection;
    duplicate.replace(duplicate.find("1\n0\n\nOzone"), 1, "2");
    duplicate.insert(duplicate.find("1\n\n1000.00"), "Ozone\nx\n1.00 0.00\n/r\n1.00 1.00\n1.00 2.00 1 1\n\n");
    struct Case {
        const char* what;
        const char* content; // null: no file
        bool write;          // write the set read back to a folder that refuses it
    };
    const std::string frame = Frame("Script(Version_2.1)");
    // The cases keep plain character pointers into this string and into frame, so both must be
    // named variables that live as long as the table. Pointers into temporaries would dangle after
    // the initialisation.
    const std::string named = frame + duplicate;
    const Case cases[] = {
        {"no file", nullptr, false},
        {"no banner", "[GENERAL_PARAMETERS]\n1\n0\n", false},
        {"no version number", "Script(Version_2\n", false},
        {"a chemical named twice: a status line, then a box", named.c_str(), false},
        {"a write into a missing folder", frame.c_str(), true},
    };
    using Events = std::vector<std::pair<CRecordingInteraction::Kind, std::string>>;
    // Reduces the recorded events to kind and text, so a status line and a box with the same words
    // still count as different, and the order is part of the comparison.
    auto events = [](const CRecordingInteraction& recorder) {
        Events out;
        for (const auto& e : recorder.events) out.emplace_back(e.kind, e.text);
        return out;
    };
    for (const Case& c : cases) {
        CSpiSandbox box;
        const std::string path = box.Path("set.spi");
        if (c.content) {
            ASSERT_TRUE(WriteTextFile(path, c.content)) << c.what;
        }
        // Only the write case uses another path. Its folder does not exist, so the read succeeds
        // and the write is what fails.
        const std::string target = c.write ? box.Path("missing/set.spi") : path;

        CSignalProcessingInformation shown;
        bool shownResult = shown.ReadFromFile(path, CShownReport());
        if (c.write && shownResult) shownResult = shown.WriteToFile(target, CShownReport());
        const Events expected = events(box.recorder);
        // Without any event the later comparison would hold for two empty lists and prove nothing.
        ASSERT_FALSE(expected.empty()) << c.what;
        EXPECT_FALSE(shownResult) << c.what;
        box.recorder.Clear();

        // The second run starts from a new set and the same path, so differences in the messages
        // can come only from the way they are delivered.
        CSignalProcessingInformation reported;
        CUserReport report;
        const bool reportedResult =
            c.write ? reported.ReadFromFile(path, report) && reported.WriteToFile(target, report)
                    : reported.ReadFromFile(path, report);
        EXPECT_EQ(reportedResult, shownResult) << c.what;
        // The message takes front() of the list, which is allowed because the streamed text is
        // evaluated only when the check fails, and then the list is not empty.
        EXPECT_TRUE(box.recorder.events.empty()) << c.what << ": " << box.recorder.events.front().text;
        ShowUserReport(report);
        EXPECT_EQ(events(box.recorder), expected) << c.what;
    }
}

namespace {

// Stands for an attacker between two algorithms' sections: it puts a link to an outside file at
// the scratch file's name (a symbolic link, or a hard link renamed over it), then appends its own
// section as every algorithm does.
class CPlantingAlgorithm : public CAlgorithm {
public:
    // The outside path names the file that the link will lead to; the flag chooses between the two
    // kinds of link.
    CPlantingAlgorithm(std::string outside, bool hardLink) : m_outside(std::move(outside)), m_hardLink(hardLink)
    {
        // An unselected algorithm may be left out of the write, so it selects itself to make sure
        // WriteParameters is called.
        SetSelected(true);
    }
    std::string GetName() const override { return "Planter"; }
    std::unique_ptr<CAlgorithm> Clone() const override { return std::make_unique<CPlantingAlgorithm>(*this); }
    bool StoreResults(CResults&) override { return true; }
    bool WriteParameters(const std::string& spiPath) override
    {
        if (m_hardLink) {
            // A hard link cannot be made over an existing name. It is made under a second name and
            // then renamed, which replaces the scratch file's name in one step.
            const std::string planted = spiPath + ".planted";
            if (::link(m_outside.c_str(), planted.c_str()) != 0 || ::rename(planted.c_str(), spiPath.c_str()) != 0)
                return false;
        } else if (::unlink(spiPath.c_str()) != 0 || ::symlink(m_outside.c_str(), spiPath.c_str()) != 0) {
            return false;
        }
        CSpiAppendStream out;
        // From here on it behaves like any other section writer and opens by name. The test is
        // about where these bytes end up once the name leads elsewhere.
        if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
        out << "\n[PLANTER]\n1\n";
        // Closing comes before the check because buffered text may fail only when it is flushed.
        out.close();
        return !out.fail();
    }
    bool ReadParameters(const std::string&, const CSpiDataSourceDescription*) override { return true; }
    bool Setup(CSpectrum*, bool) override { return false; }
    bool Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&) override { return true; }

private:
    std::string m_outside;
    bool m_hardLink;
};

} // namespace

// The sections reach the scratch file through the descriptor the writer made for it: a link put
// at its name between two sections receives nothing, and the setup written is the station's own
// file with every section.
TEST(SpiFile, ALinkPlantedAtTheScratchFileReceivesNoSection)
{
    for (const bool hardLink : {false, true}) {
        CSpiSandbox box;
        const std::string outside = box.Path("outside.txt");
        const std::string forty = "forty bytes of somebody else's own text.";
        ASSERT_TRUE(WriteTextFile(outside, forty));
        CSignalProcessingInformation set;
        // The CLS slot is index 1, so the water line section has already been written when the
        // link is put in place. That gives one section before the exchange and one after it.
        ASSERT_TRUE(set.SetAlgorithm(kClsIndex, std::make_unique<CPlantingAlgorithm>(outside, hardLink)));
        const std::string out = box.Path("demo.spi");
        ASSERT_TRUE(set.WriteToFile(out, CShownReport())) << hardLink << " " << box.recorder.LastStatus();

        EXPECT_EQ(ReadTextFile(outside), forty) << hardLink;
        struct stat st {};
        // lstat describes the name itself. stat would follow a symbolic link and report the
        // regular file behind it, hiding what the next check looks for.
        ASSERT_EQ(::lstat(out.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << hardLink;
        // A link count of 1 rules out a finished setup that is still the outside file under
        // another name, which the regular file check alone would accept.
        EXPECT_EQ(st.st_nlink, 1u) << hardLink;
        const std::string written = ReadTextFile(out);
        EXPECT_EQ(written.rfind("Script(Version_2.1)\r\n", 0), 0u) << written;
        EXPECT_NE(written.find("[WATER_LINE"), std::string::npos) << written;
        // The section was written with bare line feeds and arrives with carriage returns, so it
        // went through the same conversion as the others.
        EXPECT_NE(written.find("\r\n[PLANTER]\r\n1\r\n"), std::string::npos) << written;
    }
}

// An append to a setup file that is not a scratch file opens no link and no file with other names.
TEST(SpiFile, AnAppendByNameOpensOnlyAPlainFileOfItsOwn)
{
    CSpiSandbox box;
    const std::string outside = box.Path("outside.txt");
    ASSERT_TRUE(WriteTextFile(outside, "outside"));
    ASSERT_EQ(::symlink(outside.c_str(), box.Path("link.spi").c_str()), 0);
    ASSERT_EQ(::link(outside.c_str(), box.Path("hard.spi").c_str()), 0);
    // Both names lead to the same outside file, one by a symbolic link and one as a second hard
    // link. Each must fail to open with the usual message, and the text behind them must stay as
    // it was.
    for (const char* name : {"link.spi", "hard.spi"}) {
        CSpiAppendStream stream;
        EXPECT_FALSE(OpenSpiFileForAppending(box.Path(name), stream, CShownReport())) << name;
        EXPECT_EQ(box.recorder.BoxTexts().back().rfind("Error occurred opening file ", 0), 0u) << name;
    }
    EXPECT_EQ(ReadTextFile(outside), "outside");
    CSpiAppendStream stream;
    // A name that does not exist yet is created by the append, so the refusals above come from the
    // links and not from appending by name as such.
    ASSERT_TRUE(OpenSpiFileForAppending(box.Path("new.spi"), stream, CShownReport()));
    stream << "[SECTION]\n";
    stream.close();
    EXPECT_FALSE(stream.fail());
    // No carriage return is added when appending to an ordinary file by name; the text arrives
    // exactly as it was streamed.
    EXPECT_EQ(ReadTextFile(box.Path("new.spi")), "[SECTION]\n");
}
