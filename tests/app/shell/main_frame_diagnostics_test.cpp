// The main frame's diagnostic windows and sounds: the documents' disk checks reach the disk
// space window, the interferograms' beam-block reports reach the beam-block window through the
// interferogram environment, and every alert sound goes through the sound configuration.

#include "app/document/live/live_collection.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/option_commands.h"
#include "app/shell/warning_windows.h"
#include "app/station/station.h"

#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/view_registry.h"
#include "core/interferogram/interferogram_environment.h"
#include "devices/diagnostics/ui/beam_block_window.h"
#include "devices/diagnostics/ui/drive_full_window.h"
#include "platform/settings_store.h"
#include "tests/support/test_support.h"

#include "setup/sound-configuration/sound_configuration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how warnings travel from the documents' side to the frame's diagnostic windows, and which
// of them make a sound. The tests report through the station's window host or the live
// collection's interferogram environment, then look at the window's visibility, its stored states
// and the sounds the sandbox recorded. Events to be silenced are stored before the frame is
// created. Sounds play on another thread, so they are counted through Sounds(), which waits for
// them first.
struct DiagnosticsFrame {
    explicit DiagnosticsFrame(const std::vector<std::string>& silentEvents = {})
    {
        // A stored 0 turns the event's sound off; events not listed keep their default.
        for (const std::string& event : silentEvents)
            WriteProfileInt("SoundConfiguration", event, 0);
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
    }
    int Sounds() const
    {
        // The alerts play on their own thread: the count is taken once they have.
        frame->Options().GetSoundConfiguration().WaitForAlerts();
        int n = 0;
        // Adds one for each recorded sound named SystemDefault; other sounds are not counted.
        for (const std::string& s : box.recorder.Sounds()) n += s == "SystemDefault";
        return n;
    }
    // Declared first, so the sandbox is there before the settings are written and outlives the
    // frame.
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    CUiServices ui;
    std::unique_ptr<CMainFrame> frame;
};

TEST(MainFrameDiagnostics, DiskChecksFeedTheDiskWindowWithItsSounds)
{
    DiagnosticsFrame f;
    CDriveFullWindow* window = f.frame->WarningWindows().GetDriveFullWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isHidden());
    // 40000000000 is below the second number, 50000000000, but above the last, 500000: low, not
    // full.
    EXPECT_EQ(f.frame->GetStation().Windows().SetDriveState("/proc/run.rlt", 40000000000ull, 50000000000ull, 500000), kDriveSpaceLow);
    EXPECT_FALSE(window->isHidden());
    // 300000 is above the second number here but below the last, 500000. That makes it full, so
    // the full limit wins over the low one.
    EXPECT_EQ(f.frame->GetStation().Windows().SetDriveState("/proc/run.rlt", 300000, 200000, 500000), kDriveSpaceFull);
    // The state is kept under the folder of the reported file, not under the file's path.
    EXPECT_EQ(window->GetStates().GetState("/proc"), kDriveFull);
    // One sound for low and one for full.
    EXPECT_EQ(f.Sounds(), 2);
    EXPECT_EQ(f.frame->GetStation().Windows().SetDriveState("/proc/run.rlt", 60000000000ull, 50000000000ull, 500000), kDriveSpaceEnough);
    EXPECT_TRUE(window->isHidden());
    // Brings the window's state back so that the clearing on the next line has something to clear.
    f.frame->GetStation().Windows().SetDriveState("/proc/a", 1, 2, 500000);
    f.frame->GetStation().Windows().ClearDriveFullWindow(); // a document ended
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(window->GetStates().IsEmpty());
}

TEST(MainFrameDiagnostics, DisabledDiskSoundsStaySilent)
{
    DiagnosticsFrame f({"DiskDriveSpaceLow", "DiskDriveFull"});
    // 1 is below both limits. The window must show although both sounds are off: the sound
    // settings do not silence the warning itself.
    f.frame->GetStation().Windows().SetDriveState("/proc/run.rlt", 1, 2, 500000);
    EXPECT_FALSE(f.frame->WarningWindows().GetDriveFullWindow()->isHidden());
    EXPECT_EQ(f.Sounds(), 0);
}

TEST(MainFrameDiagnostics, BeamBlockThroughTheInterferogramEnvironment)
{
    auto f = std::make_unique<DiagnosticsFrame>();
    CBeamBlockWindow* window = f->frame->WarningWindows().GetBeamBlockWindow();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> changed;
    f->frame->WarningWindows().SetBeamBlockChangedHandler([&changed](const std::string& path) { changed.push_back(path); });
    // The frame hands its environment to the station's live collection.
    ASSERT_NE(f->frame->GetStation().GetLiveCollection(), nullptr);
    IInterferogramEnvironment& environment = f->frame->GetStation().GetLiveCollection()->InterferogramEnvironment();
    environment.ReportBeamBlock("/data/run1.dat", 0.01f, 0.05f);
    environment.PlayBeamBlockSound();
    // A second report for the same path updates its entry instead of adding one: the count stays 1
    // and the amplitude becomes 0.02.
    environment.ReportBeamBlock("/data/run1.dat", 0.02f, 0.05f);
    EXPECT_FALSE(window->isHidden());
    ASSERT_EQ(window->GetCollection().GetCount(), 1);
    EXPECT_FLOAT_EQ(window->GetCollection().Lookup("/data/run1.dat")->GetAmplitude(), 0.02f);
    // The one sound comes from PlayBeamBlockSound; the two reports make none.
    EXPECT_EQ(f->Sounds(), 1);
    // An accepted scan clears it; the document's stop clears an absent entry without a change.
    environment.ClearBeamBlock("/data/run1.dat");
    EXPECT_TRUE(window->isHidden());
    f->frame->GetStation().Windows().ClearBeamBlock("/data/run1.dat");
    // Two reports and the first clear make three changes; the second clear finds no entry and adds
    // none.
    EXPECT_EQ(changed.size(), 3u);
}

TEST(MainFrameDiagnostics, DocumentSoundsGoThroughTheSoundConfiguration)
{
    DiagnosticsFrame f({"ChemicalDetected"});
    IDocumentWindowHost& host = f.frame->GetStation().Windows();
    EXPECT_FALSE(host.IsSoundEnabled("ChemicalDetected"));
    EXPECT_TRUE(host.IsSoundEnabled("ChemicalConcentrationAboveTriggerThreshold"));
    // An unknown event name counts as disabled, whereas a known one without a stored setting is
    // enabled.
    EXPECT_FALSE(host.IsSoundEnabled("NoSuchEvent"));
    host.PlaySoundEvent("ChemicalDetected");
    EXPECT_EQ(f.Sounds(), 0);
    host.PlaySoundEvent("ChemicalConcentrationAboveWarningThreshold");
    EXPECT_EQ(f.Sounds(), 1);
}

TEST(MainFrameDiagnostics, DiagnosticViewsAreMadeByClassName)
{
    DiagnosticsFrame f;
    // The views are looked up by these exact strings, so renaming a registered class breaks this
    // lookup at run time, not at compile time.
    for (const char* name : {"CFtirPeakAmplitudeSearchView", "CAlignmentView", "CBaselineDistortionView"}) {
        EXPECT_TRUE(CViewRegistry::Instance().Has(name)) << name;
        EXPECT_NE(CViewRegistry::Instance().Create(name), nullptr) << name;
    }
}

} // namespace
