// The FTIR configuration and its page: the stored values and their defaults, the path checks,
// the fixed configuration box, and what OK and Cancel write.

#include "devices/ui/ftir_configuration_page.h"

#include "core/util/program_path.h"
#include "platform/settings_store.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own sandbox and an empty
// list of recorded boxes.
class FtirConfigurationPage : public testing::Test {
protected:
    CTestSandbox sandbox;
};

// A fresh station launches no file server, and the default names a Linux program.
TEST_F(FtirConfigurationPage, DefaultsLaunchNothingAndNameTheSystemsTftpServer)
{
    // Built with nothing stored, so both answers are the defaults.
    CFtirEcotConfiguration configuration;
    EXPECT_FALSE(configuration.GetLaunch());
    EXPECT_EQ(configuration.GetPath(), "/usr/sbin/in.tftpd");
    EXPECT_EQ(configuration.GetPath(), CFtirEcotConfiguration::GetDefaultPath());
}

TEST_F(FtirConfigurationPage, ThePathIsCheckedOnlyWithLaunchTicked)
{
    const std::string existing = sandbox.Path("ftp-server");
    // The temporary stream creates the file and closes it at the end of the statement, so it
    // exists before the page looks for it.
    std::ofstream(existing) << "x";
    struct Case {
        bool launch;
        std::string path;
        bool accepted;
        std::vector<std::string> boxes;
    };
    // With launch ticked, an empty path and a missing file are refused with different boxes. With
    // launch off, the same two paths are accepted unchecked.
    const Case cases[] = {
        {true, "", false, {"You must specify a path name for the FTP server executable  file."}},
        {true, "/no/such/tftpd32.exe", false,
         {"The specified FTP server executable file (/no/such/tftpd32.exe) does not exist."}},
        {true, existing, true, {}},
        {false, "", true, {}},
        {false, "/no/such/tftpd32.exe", true, {}},
    };
    for (const Case& c : cases) {
        sandbox.recorder.Clear();
        // The page starts with the opposite tick and a path that is in no row, so whatever is
        // accepted must have come from the widgets.
        CFtirEcotConfigurationDialog page(nullptr, !c.launch, "before");
        page.LaunchCheck()->setChecked(c.launch);
        page.PathEdit()->setText(QString::fromStdString(c.path));
        EXPECT_EQ(page.OnKillActive(), c.accepted) << c.path;
        EXPECT_EQ(sandbox.recorder.BoxTexts(), c.boxes) << c.path;
        // A refused page still returns "before", while an accepted one returns the typed path even
        // when that is empty.
        EXPECT_EQ(page.GetPath(), c.accepted ? c.path : "before") << c.path;
    }
}

TEST_F(FtirConfigurationPage, FixedConfigurationShowsTheServersVersionAndLaser)
{
    CFakeFtirDeviceDispatch ftir;
    CFtirEcotConfigurationDialog page(&ftir, true, "x");
    page.OnFixedConfiguration();
    // The version is joined from separately read numbers into 2.5.11, and the wavenumber is shown
    // with two decimals.
    EXPECT_EQ(sandbox.recorder.BoxTexts(), std::vector<std::string>{
                                               "FTIR configuration:\n\nFTIR server version = 2.5.11\n"
                                               "Laser wavenumber = 15798.00\n"});
    EXPECT_EQ(sandbox.recorder.events.back().icon, MessageIcon::Information);
    EXPECT_EQ(page.GetHelpContext(), 121u);
    // Fills in the edit at once; the page's own path would follow when OnKillActive accepts it.
    page.OnSetToDefault();
    EXPECT_EQ(page.PathEdit()->text().toStdString(), CFtirEcotConfiguration::GetDefaultPath());
}

// A server that fails any of the reads: the box says so with the bus error's text, and no
// configuration is shown.
TEST_F(FtirConfigurationPage, AFailedReadShowsTheServersErrorText)
{
    // These are the first and last parts of the version and then the laser value, so a failure
    // after some reads have succeeded must also end in the error box without a partial
    // configuration.
    for (const char* method : {"GetVersionMajor", "GetVersionRevision", "GetLaserWavenumber"}) {
        // A sandbox for each round records that round's box alone, so the comparison with a single
        // text holds.
        CTestSandbox box;
        CFakeFtirDeviceDispatch ftir;
        ftir.failOn = method;
        CFtirEcotConfigurationDialog page(&ftir, true, "x");
        page.OnFixedConfiguration();
        EXPECT_EQ(box.recorder.BoxTexts(),
                  std::vector<std::string>{std::string("Error attaching to the FTIR server\n\n"
                                                       "org.freedesktop.DBus.Error.NoReply: ") +
                                           method + " got no reply"})
            << method;
    }
}

TEST_F(FtirConfigurationPage, OkWritesBothValuesAndCancelWritesNothing)
{
    {
        CFtirEcotConfiguration configuration;
        // Made without a server, which the path and the launch tick do not need.
        CFtirEcotConfigurationDialog* page = configuration.CreateConfigurationPage(nullptr);
        page->LaunchCheck()->setChecked(false);
        page->PathEdit()->setText("/opt/ftp");
        // The page has taken over the new path before the cancel, so EndConfiguration is what has
        // to discard it.
        ASSERT_TRUE(page->OnKillActive());
        configuration.EndConfiguration(2);
        // The fallback 9 is neither 0 nor 1, so getting it back means that no value was stored,
        // not that launch is off.
        EXPECT_EQ(GetMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 9), 9);
        EXPECT_EQ(GetMachineProfileString("FtirConfiguration", "FtpServerExecutableFilePathName", "none"), "none");
        EXPECT_EQ(configuration.GetPath(), CFtirEcotConfiguration::GetDefaultPath());
    }
    CFtirEcotConfiguration configuration;
    CFtirEcotConfigurationDialog* page = configuration.CreateConfigurationPage(nullptr);
    page->LaunchCheck()->setChecked(false);
    page->PathEdit()->setText("/opt/ftp");
    ASSERT_TRUE(page->OnKillActive());
    // The test passes 1 for OK and 2 for Cancel. The page pointer is not used after this call.
    configuration.EndConfiguration(1);
    EXPECT_EQ(GetMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 9), 0);
    EXPECT_EQ(GetMachineProfileString("FtirConfiguration", "FtpServerExecutableFilePathName", "none"), "/opt/ftp");
    // A second configuration object reads the store afresh, which shows that the values were saved
    // and not merely kept in the first one.
    CFtirEcotConfiguration reread;
    EXPECT_FALSE(reread.GetLaunch());
    EXPECT_EQ(reread.GetPath(), "/opt/ftp");
}

} // namespace
