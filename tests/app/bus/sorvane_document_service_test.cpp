// The running station on the session bus, in this process: a start by the bus stays hidden and
// owns "Sorvane.Document"; Execute opens a results file with its windows and shows the main
// window; 519 characters act and 520 get an error reply; a disabled main window answers true
// and does nothing; a text of another form is answered false, a print says it is not available;
// the name is given back when the program ends.

#include "app/bus/sorvane_document_service.h"

#include "app/document/document_manager.h"
#include "app/document/ui/timer_view.h"
#include "app/shell/kav_app.h"
#include "app/shell/main_frame.h"
#include "app/shell/document_commands.h"
#include "app/windows/document_windows.h"
#include "core/util/app_paths.h"
#include "core/util/status_message_log.h"
#include "plotting/frame/kav_frame.h"
#include "tests/app/bus/bus_test_support.h"
#include "tests/app/document/document_test_support.h"
#include "tests/app/main/application_ui.h"
#include "tests/app/main/quiet_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Asks the bus itself, so it tells that some process owns the name, not that this one does.
bool NameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSorvaneBusName).value();
}

// Execute called by another client of the bus; this process's event loop answers it.
QDBusMessage Execute(const QString& command)
{
    // A named connection of its own, apart from sessionBus(), makes the call travel over the bus
    // like one from another program.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "sorvane-bus-test-client");
    QDBusMessage call = QDBusMessage::createMethodCall(kSorvaneBusName, kSorvaneBusPath, kSorvaneBusInterface, "Execute");
    call << command;
    // Without this the bus could start an installed station to answer, and the test would no
    // longer be talking to the one in this process.
    call.setAutoStartService(false);
    // The call must not block: the station that answers lives in this same process and needs the
    // event loop that Eventually runs. The call gives up after 10 seconds, before the 15 second
    // wait does, so a silent station shows up as an error reply.
    QDBusPendingCall pending = client.asyncCall(call, 10000);
    Eventually([&] { return pending.isFinished(); }, 15000);
    return pending.reply();
}

// An error reply matches neither value, so a check for false cannot pass just because the call
// failed.
bool Answered(const QDBusMessage& reply, bool value)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
           reply.arguments().front().toBool() == value;
}

// A path of exactly the length given (at least the folder's length + 10): folders of the
// folder, the last one named by the file name's end.
std::string PathOfLength(const std::string& folder, size_t length, const std::string& extension)
{
    // Each round adds 151 characters and leaves between 50 and 200 for the file, which keeps every
    // single name well below the usual limit of 255. For a folder of 40 characters and a length of
    // 509, 469 remain, then 318, then 167; the name then gets 167 - 1 - 4 = 162 letters before
    // ".rlt". The subtraction is unsigned, so the minimum length stated above must hold.
    std::string path = folder;
    while (length - path.size() > 200) {
        path += "/" + std::string(150, 'd');
        fs::create_directories(path);
    }
    const size_t nameLength = length - path.size() - 1 - extension.size();
    return path + "/" + std::string(nameLength, 'r') + extension;
}

// Runs the real document manager and bus service inside an application whose other services are
// the quiet ones. SetUp only builds the application; each test calls InitInstance itself, because
// the arguments decide whether the station starts hidden.
class StationOnTheBus : public CDemoStationTest {
protected:
    static void SetUpTestSuite()
    {
        CDemoStationTest::SetUpTestSuite();
        s_results = Path("bus-run.rlt");
        // One results file serves the whole suite, so the processing run is skipped when the file
        // is already there.
        if (fs::exists(s_results))
            return;
        CDocumentRig rig;
        // The rig's clock carries the run through to its end before the suite goes on. If the
        // set-up fails, no file is written here and the check in SetUp reports it for each test.
        if (SetUpFileProcessing(*rig.doc, Station(), s_results, {})) {
            EXPECT_TRUE(rig.doc->RunControl().OnStart());
            rig.clock.RunUntilIdle();
        }
    }

    void SetUp() override
    {
        CDemoStationTest::SetUp();
        ASSERT_TRUE(fs::exists(s_results));
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside dbus-run-session";
        CServiceSeams seams = QuietServices();
        // These two replace whatever the quiet services hold, since the tests need documents that
        // really open and a name that is really taken on the bus.
        seams.documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [](CDocumentHosts host) { return std::make_unique<CTimerView>(host); });
        seams.desktopBus = std::make_unique<CStationDesktopBus>();
        m_ui = std::make_unique<CUiServices>(ApplicationUiParts());
        // The application works on m_ui by reference, so m_ui has to be made first and released
        // last.
        m_app = std::make_unique<CKavApp>(*m_ui, std::move(seams));
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed check, so the application or its main
        // window may not exist.
        if (m_app && m_app->GetMainFrame())
            m_app->GetMainFrame()->close();
        m_app.reset();
        m_ui.reset();
        // The working directory and the two folders belong to the whole process; left as they are,
        // they would carry this test's -StartIn into the next one.
        QDir::setCurrent(m_savedDirectory);
        SetStartDirectory("");
        SetProgramFolder("");
    }

    // The cast holds because SetUp put a CDocumentManager there; with another type it would throw.
    CDocumentManager& Documents() { return dynamic_cast<CDocumentManager&>(*m_app->GetSeams().documents); }

    static std::string s_results;
    std::unique_ptr<CUiServices> m_ui;
    std::unique_ptr<CKavApp> m_app;
    BoxAnswerer m_boxes;
    // Read when the fixture is constructed, before InitInstance can move the process to another
    // directory.
    QString m_savedDirectory = QDir::currentPath();
};

std::string StationOnTheBus::s_results;

TEST_F(StationOnTheBus, AStartByTheBusStaysHiddenUntilExecuteOpensAResultsFile)
{
    ASSERT_TRUE(m_app->InitInstance({"-StartIn:" + Sandbox().Dir(), "-Automation"}));
    CMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible()) << "a start by the bus stays hidden";
    ASSERT_TRUE(NameOwned());

    EXPECT_TRUE(Answered(Execute(QString::fromStdString("[open(\"" + s_results + "\")]")), true));
    // The answer true only means that the command was taken. The open may come after it, so the
    // test waits for the document instead of checking at once.
    ASSERT_TRUE(Eventually([&] { return Documents().CountOpenDocuments() == 1; }));
    CKavDoc* document = Documents().FindDocument(s_results);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(frame->isVisible()) << "the open shows the hidden main window";
    EXPECT_FALSE(frame->Documents().GetDocumentWindows()->GetFrames(&document->Reads()).empty())
        << "opened with its windows";
    EXPECT_EQ(frame->Documents().GetDocumentWindows()->GetActiveDocument(), document);

    // The same path again, after another file, brings the open document forward.
    EXPECT_TRUE(Answered(Execute(QString::fromStdString("[open(\"" + Station().run + "\")]")), true));
    ASSERT_TRUE(Eventually([&] { return Documents().CountOpenDocuments() == 2; }));
    EXPECT_NE(frame->Documents().GetDocumentWindows()->GetActiveDocument(), document);
    EXPECT_TRUE(Answered(Execute(QString::fromStdString("[open(\"" + s_results + "\")]")), true));
    EXPECT_TRUE(Eventually([&] { return frame->Documents().GetDocumentWindows()->GetActiveDocument() == document; }));
    // Still two: the repeated path must not open a second copy.
    EXPECT_EQ(Documents().CountOpenDocuments(), 2);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();

    // Ends the program while m_app still exists, so it is ExitInstance that must give the name
    // back, not the destructor.
    m_app->ExitInstance(0);
    EXPECT_FALSE(NameOwned()) << "the name is given back when the program ends";
}

TEST_F(StationOnTheBus, CommandsOf519CharactersActAndOf520AreRefused)
{
    ASSERT_TRUE(m_app->InitInstance({"-StartIn:" + Sandbox().Dir(), "-Automation"}));
    const std::string folder = Path("long");
    fs::create_directories(folder);
    // The wrapping is 10 characters, so the two paths are 509 and 510 long.
    const size_t wrapping = std::string("[open(\"\")]").size();
    const std::string acts = PathOfLength(folder, 519 - wrapping, ".rlt");
    const std::string refused = PathOfLength(folder, 520 - wrapping, ".rlt");
    std::error_code error;
    // Both long paths lead to the same good results file, which leaves the length as the one
    // reason to refuse the second. Errors are not read here because the exists check below follows
    // the links and catches a failed one.
    fs::create_symlink(s_results, acts, error);
    fs::create_symlink(s_results, refused, error);
    ASSERT_TRUE(fs::exists(acts) && fs::exists(refused));
    const QString actsCommand = QString::fromStdString("[open(\"" + acts + "\")]");
    const QString refusedCommand = QString::fromStdString("[open(\"" + refused + "\")]");
    ASSERT_EQ(actsCommand.size(), 519);
    ASSERT_EQ(refusedCommand.size(), 520);

    // The refused command goes first, while no document is open and the window is hidden, so any
    // effect it had would show in the checks that follow.
    const QDBusMessage error520 = Execute(refusedCommand);
    EXPECT_EQ(error520.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(error520.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs");
    QCoreApplication::processEvents();
    EXPECT_EQ(Documents().CountOpenDocuments(), 0);
    EXPECT_FALSE(m_app->GetMainFrame()->isVisible());

    EXPECT_TRUE(Answered(Execute(actsCommand), true));
    ASSERT_TRUE(Eventually([&] { return Documents().CountOpenDocuments() == 1; }));
    EXPECT_NE(Documents().FindDocument(acts), nullptr);
}

TEST_F(StationOnTheBus, ADisabledMainWindowTakesCommandsAndDoesNothing)
{
    ASSERT_TRUE(m_app->InitInstance({"-StartIn:" + Sandbox().Dir()}));
    CMainFrame* frame = m_app->GetMainFrame();
    frame->setEnabled(false);
    EXPECT_TRUE(Answered(Execute(QString::fromStdString("[open(\"" + s_results + "\")]")), true));
    // Gives an open that was queued by mistake the chance to run before the count is read; the
    // second pass catches work posted during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Documents().CountOpenDocuments(), 0);
    frame->setEnabled(true);
}

// An open over the bus that cannot open says why and names the file; a macro is named as a
// macro and is not run: no document opens and the macro's Start does not happen.
TEST_F(StationOnTheBus, AnOpenThatCannotOpenSaysWhyAndAMacroIsNamedAsOne)
{
    ASSERT_TRUE(m_app->InitInstance({"-StartIn:" + Sandbox().Dir(), "-Automation"}));
    const std::string folder = Path("bus-open");
    fs::create_directories(folder);
    const std::string missing = folder + "/gone.rlt";
    const std::string loop = folder + "/loop.rlt";
    std::error_code error;
    // A link to itself cannot be resolved, which gives an open failure other than a missing file.
    fs::create_symlink(loop, loop, error);
    const std::string macro = folder + "/x.mac";
    ASSERT_TRUE(WriteTextFile(macro, "NewCollectWithoutProcessing(\"m.dat\", FramesToSave_All);\n"));
    struct Case {
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {missing, "Failed to open document: " + missing + ": no such file or directory."},
        {loop, "Failed to open document: " + loop + ": too many levels of symbolic links."},
        {macro, "Failed to open document: " + macro +
                    " is a macro, not a document. Run it with Tools > Macro... or give it on the command line."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A box left from the case before must not count for this one.
        m_boxes.texts.clear();
        // The answer is true even though the open fails: the caller learns that the command was
        // taken, and the reason appears in a box at the station.
        EXPECT_TRUE(Answered(Execute(QString::fromStdString("[open(\"" + c.path + "\")]")), true));
        EXPECT_TRUE(Eventually([&] {
            return std::find(m_boxes.texts.begin(), m_boxes.texts.end(), c.said) != m_boxes.texts.end();
        })) << (m_boxes.texts.empty() ? "no box" : m_boxes.texts.front());
        EXPECT_EQ(Documents().CountOpenDocuments(), 0);
    }
    EXPECT_FALSE(fs::exists(folder + "/m.dat")) << "the macro did not run";
}

TEST_F(StationOnTheBus, OtherTextsAreAnsweredFalseAndAPrinterThatIsNotThereIsAFailure)
{
    ASSERT_TRUE(m_app->InitInstance({"-StartIn:" + Sandbox().Dir(), "-Automation"}));
    // An unfinished text, an unknown verb and an empty path: all get a normal reply of false, not
    // an error.
    for (const char* text : {"[open(" , "[run(\"x.mac\")]", "[open(\"\")]"})
        EXPECT_TRUE(Answered(Execute(QString::fromLatin1(text)), false)) << text;

    // Unlike a failed open, a failed print comes back to the caller as an error reply carrying the
    // reason.
    const QDBusMessage print =
        Execute(QString::fromStdString("[printto(\"" + s_results + "\",\"Nowhere\",\"driver\",\"port\")]"));
    EXPECT_EQ(print.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(print.errorName().toStdString(), "org.freedesktop.DBus.Error.Failed");
    const std::string reason = "Cannot print " + s_results + ": The printer Nowhere is not available.";
    EXPECT_EQ(print.errorMessage().toStdString(), reason);
    const std::string statusLog = ReadTextFile(m_app->GetMainFrame()->m_StatusMessageLog->GetFileName());
    // The same reason must end a line of the status log, after a comma and before the line break,
    // so both places need the same wording.
    EXPECT_NE(statusLog.find(", " + reason + "\r\n"), std::string::npos) << statusLog;
    QCoreApplication::processEvents();
    EXPECT_EQ(Documents().CountOpenDocuments(), 0);
}

} // namespace
