#include "app/shell/about_dialog.h"
#include "app/shell/command_ids.h"
#include "app/shell/kav_app.h"
#include "devices/dispatch/dispatch_factory.h"
#include "app/shell/main_frame.h"
#include "app/shell/splash_window.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "platform/settings_store.h"
#include "tests/app/main/application_ui.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// Keeps the current directory of the test process.
struct CurrentDirectoryGuard {
    QString saved = QDir::currentPath();
    ~CurrentDirectoryGuard() { QDir::setCurrent(saved); }
};

struct StartUpObservations {
    std::vector<std::string> boxTexts;
    std::vector<std::string> boxCaptions;
    bool splashSeen = false;
    QString splashTitle;
    QSize splashSize;
    bool splashClosedByClick = false;
    QString caption;
    bool maximized = false;
    QStringList menuTitles;
    std::vector<unsigned> toolBarIds; // 0 for a separator
    QStringList indicatorTexts;
    int messagePaneWidth = 0;
    int mdiClientWidth = 0;
    int documentWindows = -1;
    bool exitAsked = false;
    QString databaseVersion;
};

// Drives the running program from its own event loop: answers the boxes, looks at the main
// window, saves a picture of it and chooses File Exit.
void DriveStartUp(StartUpObservations& seen, const std::string& pictureFile, std::size_t boxes = 2)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, pictureFile, boxes] {
        if (!seen.splashSeen && CMorvelLogo::Current()) {
            seen.splashSeen = true;
            seen.splashTitle = CMorvelLogo::Current()->windowTitle();
            seen.splashSize = CMorvelLogo::Current()->size();
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.boxTexts.push_back(box->text().toStdString());
            seen.boxCaptions.push_back(box->windowTitle().toStdString());
            const bool splashBefore = CMorvelLogo::Current() != nullptr;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            if (splashBefore && !CMorvelLogo::Current()) seen.splashClosedByClick = true;
            return;
        }
        CKavApp* app = CKavApp::Instance();
        CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
        if (!frame || !frame->isVisible() || seen.boxTexts.size() < boxes || seen.exitAsked) return;
        timer->stop();
        timer->deleteLater();
        seen.caption = frame->windowTitle();
        seen.maximized = frame->isMaximized();
        for (QAction* menu : frame->menuBar()->actions())
            if (menu->isVisible()) seen.menuTitles << menu->text(); // the data document menus hide without one
        for (QAction* action : frame->GetToolBar()->actions())
            seen.toolBarIds.push_back(action->isSeparator() ? 0u : action->data().toUInt());
        for (int kind = 0; kind < 3; ++kind) seen.indicatorTexts << frame->GetStatusBar()->IndicatorText(kind);
        seen.messagePaneWidth = frame->GetStatusBar()->MessagePaneWidth();
        seen.mdiClientWidth = frame->GetMdiArea()->width();
        seen.documentWindows = static_cast<int>(frame->GetMdiArea()->subWindowList().size());
        seen.databaseVersion = CAboutDlg(nullptr, &frame->GetChemicalDatabase()).DatabaseVersion();
        std::filesystem::create_directories(std::filesystem::path(pictureFile).parent_path());
        frame->grab().save(QString::fromStdString(pictureFile));
        seen.exitAsked = frame->ExecuteCommand(ID_APP_EXIT);
    });
    timer->start(20);
}
} // namespace

TEST(Program, StartsShowsTheMainWindowAndExitsCleanly)
{
    CTestSandbox box;
    CurrentDirectoryGuard keep;
    const std::string picture = std::string(SORVANE_BUILD_DIR) + "/artifacts/main-window.png";
    std::filesystem::remove(picture);

    // No chemical database in the data-source folder.
    WriteMachineProfileString("DataSources", "Folder", box.Dir() + "/no-sources");
    StartUpObservations seen;
    DriveStartUp(seen, picture);
    const std::string startIn = "-StartIn:" + box.Dir();
    char program[] = "sorvane";
    std::vector<char> startInArg(startIn.begin(), startIn.end());
    startInArg.push_back('\0');
    char* argv[] = {program, startInArg.data(), nullptr};
    CUiServices ui(ApplicationUiParts());
    CBusDispatchFactory bus;  // the servers as the program reaches them
    const int exitCode = SorvaneMain(2, argv, ui, nullptr, &bus);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(seen.exitAsked);
    // The two services that are not there are reported, in this order, in the program's boxes.
    ASSERT_EQ(seen.boxTexts.size(), 2u);
    EXPECT_EQ(seen.boxTexts[0], "Unable to open the Molvex database file.\nMake sure no other application has the "
                                "file open and the proper drivers are installed.\n");
    EXPECT_EQ(seen.boxTexts[1], "Error attaching to the FTIR server");
    EXPECT_EQ(seen.boxCaptions[0], "Sorvane");
    // The splash showed and the first click closed it; the click still answered the box.
    EXPECT_TRUE(seen.splashSeen);
    EXPECT_EQ(seen.splashTitle, "Halvern Sorvane");
    EXPECT_EQ(seen.splashSize, QSize(501, 347));
    EXPECT_TRUE(seen.splashClosedByClick);

    EXPECT_EQ(seen.caption, "Halvern Corp. - Sorvane");
    EXPECT_TRUE(seen.maximized);
    EXPECT_EQ(seen.documentWindows, 0);
    EXPECT_EQ(seen.menuTitles, (QStringList{"&File", "&View", "&Tools", "&Options", "&Window", "&Help"}));
    const std::vector<unsigned> toolBar = {ID_FILE_NEW, ID_FILE_OPEN, ID_DOC_FILE_SAVE, 0, 0, ID_FILE_PRINT, 0, 0,
                                           ID_DOC_RUN_START, ID_DOC_RUN_STOP, ID_DOC_RUN_STEP, ID_DOC_RUN_BACKSTEP, ID_DOC_RUN_FAST_FORWARD,
                                           ID_DOC_RUN_REWIND, ID_DOC_RUN_END, 0, 0, ID_CONTEXT_HELP};
    EXPECT_EQ(seen.toolBarIds, toolBar);
    EXPECT_EQ(seen.indicatorTexts, (QStringList{"LN2", "POS", "WTHR"}));
    EXPECT_EQ(seen.messagePaneWidth, static_cast<int>(seen.mdiClientWidth / 2.5));

    // The start directory holds this run's status log; the pool's statistics are not the
    // operator's: without the developers' switch they stay out of it.
    const std::string log = ReadTextFile(box.Dir() + "/kav0001.log");
    EXPECT_FALSE(log.empty());
    for (const char* line : {"free blocks", "in use blocks", "Largest block", "Smallest block"})
        EXPECT_EQ(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(picture)).size() > 0);
    std::cout << "main window picture: " << picture << std::endl;
}

// From the build tree the station finds the demo chemical database: only the FTIR server is
// reported, and the About box shows the database's version.
TEST(Program, StartsOnTheDemoChemicalDatabaseWithoutItsMessage)
{
    CTestSandbox box;
    CurrentDirectoryGuard keep;
    StartUpObservations seen;
    DriveStartUp(seen, box.Dir() + "/main-window.png", 1);
    const std::string startIn = "-StartIn:" + box.Dir();
    char program[] = "sorvane";
    std::vector<char> startInArg(startIn.begin(), startIn.end());
    startInArg.push_back('\0');
    char* argv[] = {program, startInArg.data(), nullptr};
    CUiServices ui(ApplicationUiParts());
    CBusDispatchFactory bus;  // the servers as the program reaches them
    // The developers' switch puts the pool's statistics into the status log at close.
    WriteProfileInt("Diagnostics", "LogMemoryPool", 1);
    EXPECT_EQ(SorvaneMain(2, argv, ui, nullptr, &bus), 0);
    EXPECT_TRUE(seen.exitAsked);
    EXPECT_EQ(seen.boxTexts, std::vector<std::string>{"Error attaching to the FTIR server"});
    EXPECT_EQ(seen.databaseVersion, "1.0 (demo)");
    // An empty pool has no smallest block: 0, not the record's start value.
    const std::string log = ReadTextFile(box.Dir() + "/kav0001.log");
    const std::vector<std::string> poolLines = {
        "0 free blocks", "0 in use blocks", "Largest block is 0 bytes", "Smallest block is 0 bytes",
        "Total size of free blocks is 0 bytes", "Total size of in use blocks is 0 bytes"};
    size_t at = 0;
    for (const auto& line : poolLines) {
        at = log.find(", " + line + "\r\n", at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST(Program, RegserverAsAProcessRegistersAndEnds)
{
    CTestSandbox box;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(box.Dir()));
    process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", {"-REGSERVER"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(box.Dir() + "/data/applications/sorvane.desktop"));
    EXPECT_TRUE(std::filesystem::exists(box.Dir() + "/data/mime/packages/sorvane.xml"));
    // No status log was started.
    for (const auto& item : std::filesystem::directory_iterator(box.Dir()))
        EXPECT_NE(item.path().extension(), ".log") << item.path();
    EXPECT_FALSE(std::filesystem::exists(box.Dir() + "/kav0001.log"));

    // Unregister removes the registration and the per-user profile.
    WriteProfileInt("Options", "RemoteUpdateInterval", 5000);
    ASSERT_TRUE(std::filesystem::exists(UserProfile().GetPath()));
    process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", {"/Unregister"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(std::filesystem::exists(box.Dir() + "/data/applications/sorvane.desktop"));
    EXPECT_FALSE(std::filesystem::exists(UserProfile().GetPath()));
}

TEST(Program, RegserverThatCannotWriteEndsWithAnError)
{
    CTestSandbox box;
    WriteTextFile(box.Dir() + "/blocked", "x");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", QString::fromStdString(box.Dir() + "/blocked"));
    process.setProcessEnvironment(environment);
    process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", {"-regserver"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().contains(QByteArray::fromStdString(box.Dir() + "/blocked/mime")));
}

// The console starts, run as a process without any display: no DISPLAY, no Wayland and no Qt
// platform chosen. They must neither abort for want of a display nor start the station.
TEST(Program, HelpVersionAndRegistrationNeedNoDisplay)
{
    CTestSandbox box;
    struct Case {
        QStringList arguments;
        bool offscreen;                       // QT_QPA_PLATFORM=offscreen, where the station could start
        std::vector<std::string> outputHas;   // texts of standard output
        std::string writtenFile;              // under the sandbox, exists afterwards ("!" first: does not)
    };
    const std::vector<std::string> help = {"Usage: sorvane", "MACRO.mac", "-StartIn:FOLDER", "-p FILE",
                                           "-pt FILE PRINTER DRIVER PORT", "-REGSERVER", "/Unregister"};
    const Case cases[] = {
        {{"--help"}, false, help, ""},
        {{"-h"}, false, help, ""},
        {{"demo.mac", "--help"}, true, help, ""},
        {{"--version"}, false, {std::string("sorvane ") + SORVANE_TEST_PRODUCT_VERSION + "\n"}, ""},
        {{"-REGSERVER"}, false, {}, "/data/applications/sorvane.desktop"},
        {{"/Unregister"}, false, {}, "!/data/applications/sorvane.desktop"},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
        if (c.offscreen) environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(box.Dir()));
        process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000)) << name << ": still running";
        const std::string out = process.readAllStandardOutput().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), 0) << name << ": " << process.readAllStandardError().toStdString();
        for (const auto& text : c.outputHas) EXPECT_NE(out.find(text), std::string::npos) << name << ": " << out;
        if (!c.writtenFile.empty()) {
            const bool absent = c.writtenFile[0] == '!';
            EXPECT_EQ(std::filesystem::exists(box.Dir() + c.writtenFile.substr(absent ? 1 : 0)), !absent) << name;
        }
        // The station did not start: no status log, no settings.
        for (const auto& item : std::filesystem::directory_iterator(box.Dir()))
            EXPECT_NE(item.path().extension(), ".log") << name << ": " << item.path();
        EXPECT_FALSE(std::filesystem::exists(box.Dir() + "/config/Halvern/Sorvane.ini")) << name;
    }
}

// The command line as the program meets it, unattended as a service starts it: a flag it does
// not know, and a macro named like one, end the start with 64 and the usage on standard error;
// the same macro given with its folder is the one read (it does not parse: 65 says so); the
// toolkit's own options are not refused.
TEST(Program, RefusesAnUnknownFlagAndReadsAMacroNamedLikeOneGivenWithItsFolder)
{
    CTestSandbox box;
    ASSERT_TRUE(WriteTextFile(box.Dir() + "/-m.mac", "Wait(\n"));
    struct Case { QStringList arguments; int status; std::string saidHas; };
    const Case cases[] = {
        {{"-m.mac"}, 64, "./-m.mac"},
        {{"-bogus", "./-m.mac"}, 64, "unknown flag -bogus"},
        {{"./-m.mac"}, 65, "the macro does not parse"},
        {{"-platform", "offscreen", QString::fromStdString(box.Dir() + "/-m.mac")}, 65, "the macro does not parse"},
    };
    for (const auto& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SORVANE_UNATTENDED", "1");
        environment.insert("HOME", QString::fromStdString(box.Dir()));
        for (const char* variable : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID", "JOURNAL_STREAM"})
            environment.remove(variable);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(box.Dir()));
        process.start(QString(SORVANE_BUILD_DIR) + "/app/main/sorvane", c.arguments);
        ASSERT_TRUE(process.waitForFinished(180000)) << name << ": still running";
        const std::string said = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), c.status) << name << ": " << said;
        EXPECT_NE(said.find(c.saidHas), std::string::npos) << name << ": " << said;
        EXPECT_EQ(said.find("Usage: sorvane") != std::string::npos, c.status == 64) << name << ": " << said;
    }
}
