/*
 * Sounds are checked without a speaker or real waiting: the pauses advance a fake clock, and a
 * recording interaction notes each sound with the clock's reading. The stored profile is written
 * before a CSoundConfiguration is made, and WaitForAlerts comes before sounds are counted or
 * timed, since alerts may play after PlayEvent has returned. The queue, the choice of player and
 * the dialog are also tested on their own. The last test follows an edit from the dialog through
 * to the stored profile and into a new object.
 */
#include "setup/sound-configuration/alert_queue.h"
#include "setup/sound-configuration/bell_command.h"
#include "setup/sound-configuration/bell_player.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "setup/sound-configuration/ui/sound_configuration_dialog.h"
#include "setup/sound-configuration/ui/sound_list_box.h"

#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

namespace {

// A fake clock the pauses advance; each sound is recorded with the clock's time.
struct SFakeClock : CRecordingInteraction {
    // Moves only when a pause runs, so the difference between two sound times is exactly the pause
    // requested between them.
    int now = 0;
    std::vector<int> soundTimes;
    void PlaySound(const std::string& name) override
    {
        soundTimes.push_back(now);
        CRecordingInteraction::PlaySound(name);
    }
    // The returned function holds this object's address, so the clock must outlive every
    // CSoundConfiguration given it; the fixture's member outlives the locals of a test.
    CSoundConfiguration::Pause Pause() { return [this](int ms) { now += ms; }; }
};

class SoundConfiguration : public ::testing::Test {
protected:
    CTestSandbox box;
    SFakeClock clock;
    // Declared after the clock, so it is destroyed first and the installed interaction never
    // refers to a dead clock.
    CScopedUserInteraction install {clock};
};

} // namespace

TEST_F(SoundConfiguration, WithNothingStoredEveryEventSounds)
{
    CSoundConfiguration sounds(clock.Pause());
    for (int i = 0; i < CSoundConfiguration::kEventCount; ++i) EXPECT_TRUE(sounds.IsEnabled(i)) << i;
    // The names at 0 and 6 pin both ends of the order, because events are addressed by index and
    // the dialog's rows follow the same numbering.
    EXPECT_EQ(CSoundConfiguration::EventNames()[0], "BeamBlockDetected");
    EXPECT_EQ(CSoundConfiguration::EventNames()[6], "SaturationDetected");
}

TEST_F(SoundConfiguration, ADisabledEventIsSilentAndTheOthersStillSound)
{
    WriteProfileInt("SoundConfiguration", "DiskDriveFull", 0);
    CSoundConfiguration sounds(clock.Pause());
    sounds.PlayEvent(CSoundConfiguration::DiskDriveFull);
    EXPECT_TRUE(clock.Sounds().empty());
    sounds.PlayEvent(CSoundConfiguration::DiskDriveSpaceLow);
    // An index outside the events is ignored: the count of one below is the DiskDriveSpaceLow
    // sound alone.
    sounds.PlayEvent(99);
    sounds.WaitForAlerts();
    EXPECT_EQ(clock.Sounds().size(), 1u);
}

TEST_F(SoundConfiguration, EventsInARowSoundAtLeastTheirPauseApart)
{
    CSoundConfiguration sounds(clock.Pause());
    sounds.PlayEvent(CSoundConfiguration::BeamBlockDetected);
    sounds.PlayEvent(CSoundConfiguration::ChemicalDetected);
    sounds.PlayEvent(CSoundConfiguration::SaturationDetected);
    sounds.WaitForAlerts();
    ASSERT_EQ(clock.soundTimes.size(), 3u);
    EXPECT_GE(clock.soundTimes[1] - clock.soundTimes[0], 100);
    EXPECT_GE(clock.soundTimes[2] - clock.soundTimes[1], 100);
}

// The caller of an alert goes on at once: the sound and the pause after it are the queue's. The
// alerts keep their order and their pause apart; more than four waiting are dropped, not piled.
TEST(AlertQueue, PlaysInOrderOffTheCallersThreadAndDropsAPileUp)
{
    std::mutex mutex;
    std::vector<std::string> played;
    // started reports that the first alert has left the queue and is playing; release lets it
    // finish.
    std::promise<void> release, started;
    std::shared_future<void> released = release.get_future().share();
    int paused = 0;
    const auto caller = std::this_thread::get_id();
    bool onCaller = false;
    CAlertQueue queue(
        [&](const std::string& name) {
            if (name == "first") {
                started.set_value();
                // The wait comes before the mutex is taken. Holding the mutex here would deadlock,
                // since the test locks it to look at played before it releases the alert.
                released.wait();  // the first alert plays until the test lets it
            }
            std::lock_guard lock(mutex);
            onCaller = onCaller || std::this_thread::get_id() == caller;
            played.push_back(name);
        },
        [&](int ms) {
            std::lock_guard lock(mutex);
            paused += ms;
        },
        100);
    queue.Post("first");
    // Without this wait the first alert might still be queued during the posts below, take one of
    // the four waiting places and change which alerts are dropped.
    started.get_future().wait();
    // Six posts meet room for four: next 0 to next 3 wait, next 4 and next 5 are dropped, so the
    // newest are lost and not the oldest.
    for (int i = 0; i < 6; ++i) queue.Post("next " + std::to_string(i));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(played.empty()) << "the caller did not wait for the sound";
    }
    release.set_value();
    queue.WaitUntilIdle();
    const std::vector<std::string> expected = {"first", "next 0", "next 1", "next 2", "next 3"};
    // Read without the mutex, which relies on the queue having finished its last sound and pause
    // when WaitUntilIdle returns.
    EXPECT_EQ(played, expected);
    // Five alerts played at 100 ms each: the last one is followed by its pause too.
    EXPECT_EQ(paused, 500);
    EXPECT_FALSE(onCaller);
}

TEST(BellPlayer, TheRawStreamPlayerBesidePaplay)
{
    // Only the file name changes; the player is looked for in the folder where paplay was found.
    EXPECT_EQ(CBellPlayer::PlayerBeside("/usr/bin/paplay"), "/usr/bin/pacat");
    EXPECT_EQ(CBellPlayer::PlayerBeside("/opt/x/paplay"), "/opt/x/pacat");
}

TEST(BellCommand, PaplayWithTheThemesBellElseNothing)
{
    // files are the paths that exist, path is the search path, and an empty expected means no
    // command at all.
    struct Case { std::set<std::string> files; std::string path; std::vector<std::string> expected; };
    const std::string bell = kBellSoundFile;
    // With two players present the earlier folder of the search path wins. A missing bell file or
    // a missing player each leaves nothing to run.
    const Case cases[] = {
        {{bell, "/usr/bin/paplay"}, "/opt/x:/usr/bin", {"/usr/bin/paplay", bell}},
        {{bell, "/opt/x/paplay", "/usr/bin/paplay"}, "/opt/x:/usr/bin", {"/opt/x/paplay", bell}},
        {{"/usr/bin/paplay"}, "/usr/bin", {}},
        {{bell}, "/usr/bin", {}},
    };
    for (const Case& c : cases) {
        const auto exists = [&](const std::string& p) { return c.files.count(p) != 0; };
        EXPECT_EQ(ChooseBellCommand(exists, c.path), c.expected);
    }
}

TEST_F(SoundConfiguration, TheButtonFollowsTheSelectedRowAndTogglesIt)
{
    WriteProfileInt("SoundConfiguration", "DiskDriveSpaceLow", 0);
    CSoundConfiguration sounds(clock.Pause());
    CSoundConfigurationDialog dialog(sounds.GetFlags());
    EXPECT_EQ(dialog.windowTitle(), "Sound Configuration");
    EXPECT_EQ(dialog.List()->count(), 7);
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(dialog.ToggleButton()->text(), "Disable Sound");
    // Row 1 is the event stored as 0 above, so the button offers to enable it.
    dialog.List()->setCurrentRow(1);
    EXPECT_EQ(dialog.ToggleButton()->text(), "Enable Sound");
    dialog.ToggleButton()->click();
    EXPECT_TRUE(dialog.GetFlags()[1]);
    EXPECT_TRUE(dialog.List()->IsEnabled(1));
    EXPECT_EQ(dialog.ToggleButton()->text(), "Disable Sound");
    dialog.List()->setCurrentRow(2);
    // Toggles through the method instead of a click; flag and list row must change together either
    // way.
    dialog.ToggleSelected();
    EXPECT_FALSE(dialog.GetFlags()[2]);
    EXPECT_FALSE(dialog.List()->IsEnabled(2));

    dialog.show();
    // Saving a picture does not create folders, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/sound-configuration.png")));
}

namespace {

// Runs the edit, toggles the first event and closes with the given button.
bool EditAndClose(CSoundConfiguration& sounds, QDialogButtonBox::StandardButton button)
{
    // Queued before the edit starts, because the modal dialog blocks this function; the timer
    // fires inside the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [button] {
        auto* dialog = qobject_cast<CSoundConfigurationDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->ToggleSelected();
        dialog->findChild<QDialogButtonBox*>()->button(button)->click();
    });
    return EditSoundConfiguration(sounds);
}

} // namespace

TEST_F(SoundConfiguration, CancelLeavesFlagsAndProfileAndOkStoresThem)
{
    CSoundConfiguration sounds(clock.Pause());
    // Cancel has to come first: the check that no value exists needs a profile no OK has written
    // to.
    EXPECT_FALSE(EditAndClose(sounds, QDialogButtonBox::Cancel));
    EXPECT_TRUE(sounds.IsEnabled(0));
    EXPECT_FALSE(UserValueExists("SoundConfiguration", "BeamBlockDetected"));

    EXPECT_TRUE(EditAndClose(sounds, QDialogButtonBox::Ok));
    EXPECT_FALSE(sounds.IsEnabled(0));
    // Each default is the opposite of the expected value, so a value that was never stored fails
    // the check. OK stores the untouched events as well, hence the 1 for SaturationDetected.
    EXPECT_EQ(GetProfileInt("SoundConfiguration", "BeamBlockDetected", 1), 0);
    EXPECT_EQ(GetProfileInt("SoundConfiguration", "SaturationDetected", 0), 1);
    // A new object sees the change, so it came through the profile and not from memory.
    EXPECT_FALSE(CSoundConfiguration(clock.Pause()).IsEnabled(0));
}
