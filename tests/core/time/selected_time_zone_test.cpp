/*
 * Checks which time zone a CSelectedTimeZone gives for a piece of data: the data's own, the
 * computer's or one the user named, chosen by source numbers and zone names kept in the profile.
 * The fixture lays down a small zone folder and fixes the computer's zone, so the results do not
 * hang on the machine. Settings meant for a selection are written before it is built, since it
 * does not follow later changes of the profile. A scripted editor takes the place of the dialog
 * that changes and saves the choice.
 */
#include "core/time/computer_time_zone.h"
#include "core/time/selected_time_zone.h"
#include "core/time/time_zone_database.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "test_zones.h"
#include "tests/support/test_support.h"
#include "tzif_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {
// A sandboxed profile, a zone folder with two zones and the computer in Central Europe.
class SelectedTimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettingsStores();
        Add("America/New_York", "EST5EDT,M3.2.0,M11.1.0");
        Add("Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3");
        WriteTextFile(box.Path("zones/zone.tab"), "US\t+0\tAmerica/New_York\nAU\t+0\tAustralia/Sydney\n");
        // The folder is switched only now that the zone files and zone.tab exist, hence the
        // optional: plain members are built before SetUp runs.
        folder.emplace(box.Path("zones"));
    }
    void TearDown() override { ResetSettingsStores(); }

    void Add(const std::string& name, const std::string& rule)
    {
        // Zone names contain a slash: America/New_York needs the folder zones/America before its
        // file can be written.
        std::filesystem::create_directories(std::filesystem::path(box.Path("zones/" + name)).parent_path());
        WriteTextFile(box.Path("zones/" + name), MakeTzif(rule));
    }

    static CTimeZone NewYork()
    {
        TIME_ZONE_INFORMATION z;
        // EXPECT and not ASSERT: a failing ASSERT_TRUE returns without a value, which does not
        // compile in a function that returns a zone.
        EXPECT_TRUE(FindTimeZoneByName("America/New_York", z));
        return CTimeZone(z);
    }

    static CTimeZone Sydney()
    {
        TIME_ZONE_INFORMATION z;
        EXPECT_TRUE(FindTimeZoneByName("Australia/Sydney", z));
        return CTimeZone(z);
    }

    static CDataTimeZoneInfo WithZone(const CTimeZone& zone)
    {
        CDataTimeZoneInfo data;
        data.hasZone = true;
        data.zone = zone;
        return data;
    }

    // Members are destroyed in reverse order, so the computer's zone and the folder setting end
    // before the sandbox that holds the zone files.
    CTestSandbox box;
    std::optional<CScopedTimeZoneDatabaseFolder> folder;
    CScopedComputerTimeZone computer{CentralEuropeZone().GetInformation()};
};

// Answers the dialog from a script and records what it was shown.
class CScriptedEditor : public ITimeZoneChoiceEditor {
public:
    bool Edit(CTimeZoneChoice& choice) override
    {
        // Recorded before the decision, so a test can see what was offered even when the dialog is
        // cancelled; the caller's choice then stays untouched.
        shown = choice;
        if (!confirm) return false;
        choice = answer;
        return true;
    }
    bool confirm = true;
    CTimeZoneChoice answer;
    std::optional<CTimeZoneChoice> shown;
};
} // namespace

TEST_F(SelectedTimeZone, DefaultsShowDataInItsOwnZoneElseTheComputers)
{
    const CSelectedTimeZone selection;
    EXPECT_EQ(selection.GetSource(), 0);
    EXPECT_EQ(selection.GetUnassociatedSource(), 1);
    EXPECT_EQ(selection.GetComputerZone(), CentralEuropeZone());
    EXPECT_EQ(selection.GetSpecifiedZone(), CentralEuropeZone());

    CTimeZone zone;
    selection.GetTimeZoneFor(zone, WithZone(EasternZone()));
    EXPECT_EQ(zone, EasternZone());
    selection.GetTimeZoneFor(zone, CDataTimeZoneInfo{});
    EXPECT_EQ(zone, CentralEuropeZone());
}

TEST_F(SelectedTimeZone, SourcesFromTheProfile)
{
    // Source 1 means the computer's zone, 0 the data's own, any other value the specified one. The
    // unassociated source counts only when source 0 meets data without a zone: 1 for the
    // computer's zone, 2 for the second saved name. The four zones differ, so the result tells
    // which way was taken.
    struct Case {
        int source, unassociated;
        bool dataHasZone;
        const char* expected;
    };
    const Case cases[] = {
        {1, 1, true, "computer"},    {1, 2, false, "computer"},
        {2, 1, true, "specified"},   {7, 1, true, "specified"}, // any other value: the specified zone
        {0, 2, true, "data"},        {0, 2, false, "unassociated"},
        {0, 1, false, "computer"},
    };
    WriteProfileString("SelectedTimeZone", "SelectedTimeZoneDisplayName", "America/New_York");
    WriteProfileString("SelectedTimeZone", "SelectedUnassociatedTimeZoneDisplayName", "Australia/Sydney");
    for (const Case& c : cases) {
        WriteProfileInt("SelectedTimeZone", "TimeZoneSource", c.source);
        WriteProfileInt("SelectedTimeZone", "UnassociatedTimeZoneSource", c.unassociated);
        const CSelectedTimeZone selection;
        CDataTimeZoneInfo data;
        if (c.dataHasZone) data = WithZone(UtcZone());
        CTimeZone zone;
        selection.GetTimeZoneFor(zone, data);
        const std::string which = std::string(c.expected);
        const CTimeZone expected = which == "computer"    ? CentralEuropeZone()
                                   : which == "specified" ? NewYork()
                                   : which == "data"      ? UtcZone()
                                                          : Sydney();
        EXPECT_EQ(zone, expected) << c.source << "/" << c.unassociated << " " << c.expected;
    }
}

TEST_F(SelectedTimeZone, SavedNameNoLongerKnownLeavesTheComputersZone)
{
    WriteProfileInt("SelectedTimeZone", "TimeZoneSource", 2);
    WriteProfileString("SelectedTimeZone", "SelectedTimeZoneDisplayName", "Atlantis/Capital");
    const CSelectedTimeZone selection;
    EXPECT_EQ(selection.GetSpecifiedZone(), CentralEuropeZone());
    CTimeZone zone;
    selection.GetTimeZoneFor(zone, CDataTimeZoneInfo{});
    EXPECT_EQ(zone, CentralEuropeZone());
}

TEST_F(SelectedTimeZone, DataWithoutZoneIsMovedByWholeHoursOfItsFirstScan)
{
    std::vector<std::string> told;
    const CSelectedTimeZone selection([&told](const std::string& text) { told.push_back(text); });
    struct Case {
        std::int64_t firstScanAfterClock; // seconds
        int biasChange;
        bool refused; // too far for any zone: no change, said once
    };
    // The difference is taken in whole minutes, and up to 30 of them count as none: 30 min 59 s
    // moves nothing, 31 min moves a full hour. Beyond that it goes to the nearest hour, 3 h 29 min
    // to 180 and 3 h 40 min to 240. A first scan before the clock time moves nothing. 26 h 29 min
    // still gives 26 hours; one minute more is refused.
    const Case cases[] = {
        {3 * 3600 + 40 * 60, 240, false}, {3 * 3600 + 29 * 60, 180, false}, {31 * 60, 60, false},
        {30 * 60 + 59, 0, false},         {25 * 60, 0, false},              {0, 0, false},
        {-5 * 3600, 0, false},            {26 * 3600 + 29 * 60, 26 * 60, false},
        {26 * 3600 + 30 * 60, 0, true},   {800LL * 3600, 0, true},          {0x7FFFFFFFLL * 60, 0, true},
    };
    for (const Case& c : cases) {
        told.clear();
        CDataTimeZoneInfo data;
        data.collectionTime = 1'780'000'000;
        data.firstFrameTime = data.collectionTime + c.firstScanAfterClock;
        data.firstFrameTimeKnown = true;
        CTimeZone zone;
        // Asking three times with the same data must neither add the shift up nor repeat the
        // message. The selection is shared by all rows and yet each refused row is told, so the
        // once holds for the data, not for the selection.
        for (int view = 0; view < 3; ++view) {
            selection.GetTimeZoneFor(zone, data);
            EXPECT_EQ(zone.GetInformation().Bias, -60 + c.biasChange) << c.firstScanAfterClock;
        }
        ASSERT_EQ(told.size(), c.refused ? 1u : 0u) << c.firstScanAfterClock;
        if (c.refused) {
            EXPECT_NE(told[0].find("no zone is that far from UTC"), std::string::npos);
        }
        // Without a known first scan nothing moves.
        data.firstFrameTimeKnown = false;
        selection.GetTimeZoneFor(zone, data);
        EXPECT_EQ(zone.GetInformation().Bias, -60);
    }
}

TEST_F(SelectedTimeZone, EditingTakesOverAndSavesTheChoice)
{
    CSelectedTimeZone selection;
    CScriptedEditor editor;
    editor.answer.choice = 2;
    editor.answer.unassociatedChoice = 1;
    editor.answer.specified = NewYork();
    editor.answer.specifiedUnassociated = Sydney(); // not taken: its choice is not 2
    EXPECT_TRUE(selection.EditSelection(editor));
    ASSERT_TRUE(editor.shown);
    EXPECT_EQ(editor.shown->choice, 0);
    EXPECT_EQ(editor.shown->unassociatedChoice, 1);

    EXPECT_EQ(selection.GetSource(), 2);
    EXPECT_EQ(selection.GetSpecifiedZone(), NewYork());
    EXPECT_EQ(selection.GetSpecifiedUnassociatedZone(), CentralEuropeZone());
    // The default of -1 would come back if the key had not been written.
    EXPECT_EQ(GetProfileInt("SelectedTimeZone", "TimeZoneSource", -1), 2);
    EXPECT_EQ(GetProfileInt("SelectedTimeZone", "UnassociatedTimeZoneSource", -1), 1);
    EXPECT_EQ(GetProfileString("SelectedTimeZone", "SelectedTimeZoneDisplayName"), "America/New_York");
    // The computer's zone is not among the listed ones: no name written for it.
    EXPECT_FALSE(UserValueExists("SelectedTimeZone", "SelectedUnassociatedTimeZoneDisplayName"));

    // A new selection reads it back.
    const CSelectedTimeZone again;
    EXPECT_EQ(again.GetSource(), 2);
    EXPECT_EQ(again.GetSpecifiedZone(), NewYork());
}

TEST_F(SelectedTimeZone, CancelChangesNothing)
{
    CSelectedTimeZone selection;
    CScriptedEditor editor;
    editor.confirm = false;
    editor.answer.choice = 1;
    EXPECT_FALSE(selection.EditSelection(editor));
    EXPECT_EQ(selection.GetSource(), 0);
    // Cancelling does not even write the defaults that were in force.
    EXPECT_FALSE(UserValueExists("SelectedTimeZone", "TimeZoneSource"));
}

TEST_F(SelectedTimeZone, TimeChangeRereadsTheComputersZone)
{
    CSelectedTimeZone selection;
    {
        // The selection was built under the Central European zone, so it can know the new one only
        // by asking again. At the end of the block the fixture's zone is back for the rows below.
        CScopedComputerTimeZone moved(EasternZone().GetInformation());
        EXPECT_TRUE(selection.OnTimeChange()); // data without zone shown in the computer's zone
        EXPECT_EQ(selection.GetComputerZone(), EasternZone());
    }
    struct Case {
        int source, unassociated;
        bool inUse;
    };
    // True only where the computer's zone can be shown: source 1, or source 0 with unassociated
    // source 1. In the last row the unassociated 1 does not count, because source 2 shows all data
    // in the specified zone.
    const Case cases[] = {{1, 2, true}, {0, 1, true}, {0, 2, false}, {2, 1, false}};
    for (const Case& c : cases) {
        WriteProfileInt("SelectedTimeZone", "TimeZoneSource", c.source);
        WriteProfileInt("SelectedTimeZone", "UnassociatedTimeZoneSource", c.unassociated);
        CSelectedTimeZone s;
        EXPECT_EQ(s.OnTimeChange(), c.inUse) << c.source << "/" << c.unassociated;
    }
}

TEST_F(SelectedTimeZone, TimeZoneForAsksTheSelectionGiven)
{
    CSelectedTimeZone selection;
    CScriptedEditor editor;
    editor.answer.choice = 1;
    selection.EditSelection(editor);
    WriteProfileInt("SelectedTimeZone", "TimeZoneSource", 2); // not what the given one holds

    EXPECT_EQ(TimeZoneFor(&selection, WithZone(EasternZone())), CentralEuropeZone());
    // Without one, the saved settings answer.
    EXPECT_EQ(TimeZoneFor(nullptr, WithZone(EasternZone())), CentralEuropeZone());
    // With no selection given, the settings are read anew at each call: source 0 now lets the
    // data's own zone through, so the answer changes to Eastern at once.
    WriteProfileInt("SelectedTimeZone", "TimeZoneSource", 0);
    EXPECT_EQ(TimeZoneFor(nullptr, WithZone(EasternZone())), EasternZone());
}
