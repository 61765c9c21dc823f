/*
 * Checks how the application starts, ends and talks to its user, depending on its command-line
 * switches. An application test first makes the shared QApplication, then a sandbox, then the
 * application object, and starts it without the bus. A false result from that start means the
 * program is to end with the given exit code; after a true one the test goes on to ask for
 * documents or message boxes. A bus start stays hidden and sends its boxes to a log instead of the
 * screen.
 */
#include "positioner-server/app/tovadrex_app.h"

#include "positioner-server/app/main_frame.h"
#include "tests/support-qt/qt_test_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <filesystem>

namespace {

// Starts the application the way the tests drive it: without the bus and without installing
// its box interaction.
bool InitQuietly(CTovadrexApp& app, int& exitCode)
{
    // Both settings are made before InitInstance, so that they already hold during the start.
    app.SetUseBus(false);
    app.SetInstallInteraction(false);
    return app.InitInstance(exitCode);
}

TEST(TovadrexCommandLineTest, SwitchesAreFoundAsTheyShouldBe)
{
    // The rows expect a switch to need a leading - or /, with letter case ignored, and to count
    // even inside a longer argument, as in foo/REGSERVERbar. Unregistering sets the registration
    // flag as well, so a caller looks at both to tell writing from removing.
    const struct {
        QStringList args;
        bool bus, registration, unregister;
    } cases[] = {
        {{}, false, false, false},
        {{"-Automation"}, true, false, false},
        {{"/embedding"}, true, false, false},
        {{"Automation"}, false, false, false},
        {{"/regserver"}, false, true, false},
        {{"-REGISTER"}, false, true, false},
        {{"x", "foo/REGSERVERbar"}, false, true, false},
        {{"/UnregServer"}, false, true, true},
        {{"-UNREGSERVER"}, false, true, true},
        {{"REGSERVER"}, false, false, false},
    };
    for (const auto& c : cases) {
        const auto parsed = CTovadrexCommandLine::Parse(c.args);
        EXPECT_EQ(parsed.startedByBus, c.bus) << c.args.join(' ').toStdString();
        EXPECT_EQ(parsed.registrationSwitch, c.registration) << c.args.join(' ').toStdString();
        EXPECT_EQ(parsed.unregister, c.unregister) << c.args.join(' ').toStdString();
    }
}

TEST(TovadrexAppTest, RegistrationSwitchesWriteOrRemoveTheServiceFileAndEnd)
{
    TestApplication();
    CTestSandbox sandbox;
    // The sandbox has to exist before this call, because the path is expected to lie inside it.
    const std::string file = CTovadrexApp::ServiceFilePath().toStdString();
    EXPECT_EQ(file, sandbox.Path("data/dbus-1/services/Tovadrex.Document.service"));
    {
        CTovadrexApp app({"/regserver"});
        // Starts at -1 so that the 0 expected below has to come from InitInstance.
        int exitCode = -1;
        EXPECT_FALSE(InitQuietly(app, exitCode)) << "the program ends";
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(app.Documents().isEmpty());
        const std::string text = ReadTextFile(file);
        EXPECT_NE(text.find("Name=Tovadrex.Document\n"), std::string::npos);
        // The command ends in the switch that Parse reads as a bus start, so a program launched
        // through this file comes up hidden.
        EXPECT_NE(text.find(" -Automation\n"), std::string::npos);
    }
    {
        // Needs the file left by the block above, whose application is gone by now; without it the
        // check for absence would prove nothing.
        CTovadrexApp app({"-UNREGSERVER"});
        int exitCode = -1;
        EXPECT_FALSE(InitQuietly(app, exitCode));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(TovadrexAppTest, BusStartIsHiddenWithoutDocuments)
{
    TestApplication();
    CTestSandbox sandbox;
    CTovadrexApp app({"-Automation"});
    int exitCode = -1;
    ASSERT_TRUE(InitQuietly(app, exitCode));
    EXPECT_TRUE(app.IsStartedByCom());
    EXPECT_FALSE(app.MainFrame()->isVisible());
    EXPECT_TRUE(app.Documents().isEmpty());
    // A bus start writes no service file, unlike a start with the registration switch.
    EXPECT_FALSE(std::filesystem::exists(CTovadrexApp::ServiceFilePath().toStdString()));
}

TEST(TovadrexAppTest, AClientHoldsABoundedNumberOfDocumentsAndLeavingFreesThem)
{
    TestApplication();
    CTestSandbox sandbox;
    CTovadrexApp app({"-Automation"});
    int exitCode = -1;
    ASSERT_TRUE(InitQuietly(app, exitCode));
    // Written like unique D-Bus connection names, but no such connections have to exist, as the
    // bus is off.
    const QString client = ":1.40", other = ":1.41";
    // An empty result means refusal, so this loop fills the client's share exactly.
    for (int k = 0; k < CTovadrexApp::kMostDocumentsPerClient; ++k) ASSERT_FALSE(app.CreateBusDocument(client).isEmpty()) << k;
    EXPECT_TRUE(app.CreateBusDocument(client).isEmpty()) << "a client that never releases is refused";
    EXPECT_EQ(app.Documents().size(), CTovadrexApp::kMostDocumentsPerClient);
    EXPECT_FALSE(app.CreateBusDocument(other).isEmpty()) << "another client is not held back";
    // This has to be one of the first client's documents, or no room would open for it below.
    app.ReleaseBusDocument(app.Documents().first());
    EXPECT_FALSE(app.CreateBusDocument(client).isEmpty()) << "a release makes room again";
    app.ReleaseClient(client);
    // With a limit of N there were N + 1 documents; one went and one came, and leaving frees the
    // client's N, so the other client's single document remains.
    EXPECT_EQ(app.Documents().size(), 1);
    EXPECT_EQ(app.DocumentsHeldBy(client), 0);
    EXPECT_EQ(app.DocumentsHeldBy(other), 1);
}

TEST(TovadrexAppTest, BoxesGetTheirDefaultIcons)
{
    // None asks for the default, which follows the buttons: a question mark where the choice is
    // yes or no, an exclamation mark otherwise. An icon given by the caller is kept, whatever the
    // buttons.
    const struct {
        MessageButtons buttons;
        MessageIcon given, shown;
    } cases[] = {
        {MessageButtons::Ok, MessageIcon::None, MessageIcon::Exclamation},
        {MessageButtons::OkCancel, MessageIcon::None, MessageIcon::Exclamation},
        {MessageButtons::YesNo, MessageIcon::None, MessageIcon::Question},
        {MessageButtons::YesNoCancel, MessageIcon::None, MessageIcon::Question},
        {MessageButtons::Ok, MessageIcon::Error, MessageIcon::Error},
        {MessageButtons::YesNo, MessageIcon::Information, MessageIcon::Information},
    };
    for (const auto& c : cases) EXPECT_EQ(EffectiveMessageIcon(c.buttons, c.given), c.shown);
}

// Searches the top-level widgets, since DoMessageBox hands back an answer and no pointer to its
// box. Hidden boxes are left out, and the caller does not own the ones returned.
QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.append(box);
    return boxes;
}

TEST(TovadrexAppTest, HiddenBusStartedProgramLogsItsBoxes)
{
    TestApplication();
    CTestSandbox sandbox;
    CTovadrexApp app({"-Automation"});
    int exitCode = -1;
    ASSERT_TRUE(InitQuietly(app, exitCode));
    EXPECT_FALSE(app.CanShowBoxes());
    // The call still returns an answer although nobody can click, so a bus client is not left
    // waiting on an invisible box.
    EXPECT_EQ(app.DoMessageBox("Could not open port COM9", MessageButtons::Ok, MessageIcon::None), MessageAnswer::Ok);
    EXPECT_TRUE(OpenBoxes().isEmpty());
    bool found = false;
    // The test does not rely on the log's file name and searches the whole directory. The comma
    // and the line end around the text show that it closes its entry.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox.Path("state/tovadrex")))
        if (ReadTextFile(entry.path().string()).find(", Could not open port COM9\r\n") != std::string::npos) found = true;
    EXPECT_TRUE(found) << "the text went to the day's log";
}

TEST(TovadrexAppTest, OkBoxesDoNotHoldTheCaller)
{
    TestApplication();
    CTestSandbox sandbox;
    CTovadrexApp app({});
    int exitCode = -1;
    ASSERT_TRUE(InitQuietly(app, exitCode));
    ASSERT_TRUE(app.CanShowBoxes());
    // Returns at once, without a nested event loop, and the box stays up.
    EXPECT_EQ(app.DoMessageBox("Could not open port COM9", MessageButtons::Ok, MessageIcon::None), MessageAnswer::Ok);
    const auto boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), "Could not open port COM9");
    EXPECT_EQ(boxes[0]->windowTitle(), "Tovadrex Windows Application");
    // No icon was given, so an Ok box falls back to Exclamation, which Qt shows as Warning.
    EXPECT_EQ(boxes[0]->icon(), QMessageBox::Warning);
    EXPECT_FALSE(boxes[0]->isModal());
    boxes[0]->close();
    // Lets events left over from the close run while the application object still exists.
    QApplication::processEvents();
}

} // namespace
