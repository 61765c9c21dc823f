/*
 * Runs the application object in-process: InitInstance gets different argument lists, and the
 * tests check the folders, the status log, the boxes, the exit code and which file was run,
 * opened, printed or handed over. A start builds a CUiServices, then a CKavApp that takes over a
 * CServiceSeams, calls InitInstance and looks at the main frame it left. The recording seams write
 * into vectors owned by the test, so the calls can be compared afterwards. Starts change
 * process-wide state, the current directory and the static start and program folders, so the tests
 * hold a guard that puts it back.
 */
#include "app/document/document_manager.h"
#include "app/document/ui/timer_view.h"
#include "app/shell/kav_app.h"
#include "app/windows/document_windows.h"
#include "app/shell/main_frame_macro_host.h"
#include "app/shell/main_frame.h"
#include "app/shell/document_commands.h"
#include "core/util/app_paths.h"
#include "core/util/status_message_log.h"
#include "tests/app/main/application_ui.h"
#include "tests/app/main/quiet_services.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTimer>

#include <filesystem>

#include "devices/dispatch/dispatch_factory.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"

#include <gtest/gtest.h>

namespace {
// Reports success without touching the file, so a case can name a macro that does not exist, such
// as /m/Start.MAC. It keeps only a reference: the vector must outlive the application that owns
// this interpreter.
class RecordingMacro : public IMacroInterpreter {
public:
    explicit RecordingMacro(std::vector<std::string>& runs) : m_runs(runs) {}
    bool RunMacroFile(const std::string& path) override
    {
        m_runs.push_back(path);
        return true;
    }

private:
    std::vector<std::string>& m_runs;
};

// Notes the path, then leaves the result to CNoDocuments, so start-up goes through its failure
// path as with a document that cannot be opened.
class RecordingDocuments : public CNoDocuments {
public:
    explicit RecordingDocuments(std::vector<std::string>& opened) : m_opened(opened) {}
    bool OpenDocumentFile(const std::string& path) override
    {
        m_opened.push_back(path);
        return CNoDocuments::OpenDocumentFile(path);
    }

private:
    std::vector<std::string>& m_opened;
};

// Takes the current directory when constructed, so it has to be declared before the first start.
// The two static folders are emptied, not restored. Declared after the sandbox, it is destroyed
// first, and the process leaves the sandbox folder before the sandbox object goes.
struct DirectoryGuard {
    QString saved = QDir::currentPath();
    ~DirectoryGuard()
    {
        QDir::setCurrent(saved);
        SetStartDirectory("");
        SetProgramFolder("");
    }
};
} // namespace

TEST(KavApp, StartInSetsTheStartDirectory)
{
    CTestSandbox box;
    QuietFtir ftir;
    DirectoryGuard keep;
    const std::string data = box.Path("data");
    std::filesystem::create_directories(data);
    struct Case { std::string argument; bool exists; };
    // The spellings vary the letter case, the colon, the dash or slash in front and the slash at
    // the end. An existing folder ends up with one slash: "data/" keeps its own and "data" gains
    // one.
    const Case cases[] = {{"-StartIn:" + data + "/", true}, {"-startin=" + data, true}, {"-StartIn" + data, true},
                          {"/StartIn:" + box.Path("missing"), false}};
    for (const auto& c : cases) {
        // The round before left the process in the data folder. The missing-folder case expects
        // the current directory unchanged, so each round begins from the sandbox folder.
        QDir::setCurrent(QString::fromStdString(box.Dir()));
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, QuietServices());
        ASSERT_TRUE(app.InitInstance({c.argument})) << c.argument;
        if (c.exists) {
            EXPECT_EQ(CKavApp::GetStartDirectory(), data + "/") << c.argument;
            EXPECT_EQ(QDir::currentPath().toStdString(), data) << c.argument;
        } else {
            // A missing folder does not stop the start: the start directory falls back to the
            // program folder.
            EXPECT_EQ(CKavApp::GetStartDirectory(), CKavApp::GetProgramFolder());
            EXPECT_EQ(QDir::currentPath().toStdString(), box.Dir()); // left as it was
        }
        EXPECT_EQ(CKavApp::GetProgramFolder().back(), '/');
        app.GetMainFrame()->close();
    }
}

TEST(KavApp, MacroArgumentRunsAsAMacroOtherFilesOpenAsDocuments)
{
    CTestSandbox box;
    QuietFtir ftir;
    DirectoryGuard keep;
    struct Case { std::string file; bool macro; };
    // Only the end of the file name decides, in any letter case: Start.MAC is a macro, while
    // run.rlt stays a document although its folder is called data.mac.
    const Case cases[] = {{"/m/Start.MAC", true}, {"/data.mac/run.rlt", false}};
    for (const auto& c : cases) {
        // Declared before the application, so they are destroyed after it and the fakes'
        // references stay valid.
        std::vector<std::string> macros, documents;
        CServiceSeams seams = QuietServices();
        seams.macroInterpreter = std::make_unique<RecordingMacro>(macros);
        seams.documents = std::make_unique<RecordingDocuments>(documents);
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, std::move(seams));
        BoxAnswerer boxes;
        const bool started = app.InitInstance({"-StartIn:" + box.Dir(), c.file});
        if (c.macro) {
            EXPECT_TRUE(started);
            EXPECT_EQ(macros, std::vector<std::string>{c.file});
            EXPECT_TRUE(documents.empty());
            EXPECT_EQ(app.GetMainFrame()->GetStatusBar()->MessageText().toStdString(), "Running macro " + c.file);
            const std::string log = ReadTextFile(app.GetMainFrame()->m_StatusMessageLog->GetFileName());
            // The separator in front and the line end behind pin the whole message: for the first
            // case the log must hold ", Running macro /m/Start.MAC" up to the end of its line.
            EXPECT_NE(log.find(", Running macro " + c.file + "\r\n"), std::string::npos) << log;
            app.GetMainFrame()->close();
        } else {
            // The document cannot be opened: reported, and the program ends with an error.
            EXPECT_FALSE(started);
            EXPECT_EQ(app.GetExitCode(), 1);
            EXPECT_TRUE(macros.empty());
            EXPECT_EQ(documents, std::vector<std::string>{c.file});
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"Cannot open the document."}) << box.recorder.BoxTexts().size();
        }
    }
}

TEST(KavApp, AMacroArgumentRunsAsAMacro)
{
    CTestSandbox box;
    QuietFtir ftir;
    DirectoryGuard keep;
    const std::string macro = box.Path("start.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Wait();\n"));
    {
        // The block ends the first application and its services before the second pair is built
        // below, so the two never share the static state.
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, QuietServices());
        BoxAnswerer boxes;
        ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir(), macro}));
        EXPECT_TRUE(boxes.texts.empty());
        // No fake interpreter is put in by this test; the cast gives null unless the application
        // holds the station's own one.
        auto* macros = dynamic_cast<CStationMacroInterpreter*>(app.GetSeams().macroInterpreter.get());
        ASSERT_NE(macros, nullptr);
        ASSERT_NE(macros->GetProcedures(), nullptr);
        EXPECT_TRUE(macros->GetProcedures()->IsMacroUnderWay()) << "it waits for Complete";
        const std::string log = ReadTextFile(app.GetMainFrame()->m_StatusMessageLog->GetFileName());
        EXPECT_NE(log.find("Running macro " + macro), std::string::npos);
        // Nothing in the test ends the wait, so the interpreter is closed while the macro is still
        // under way, before the frame.
        macros->GetProcedures()->GetInterpreter().Close();
        app.GetMainFrame()->close();
    }
    // A macro file that cannot be opened: the scanner's box names it.
    CUiServices ui(ApplicationUiParts());
    CKavApp app(ui, QuietServices());
    BoxAnswerer boxes;
    // Unlike a document that cannot be opened, an unreadable macro leaves the start successful;
    // only the box tells of it.
    ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir(), "/m/start.mac"}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("/m/start.mac"), std::string::npos) << boxes.texts[0];
    app.GetMainFrame()->close();
}

TEST(KavApp, EachStartOpensTheNextLog)
{
    CTestSandbox box;
    QuietFtir ftir;
    DirectoryGuard keep;
    // Both rounds use one sandbox: the first leaves kav0001.log there, and the second start must
    // move on to kav0002.log.
    for (const char* expected : {"/kav0001.log", "/kav0002.log"}) {
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, QuietServices());
        ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir()}));
        EXPECT_EQ(app.GetMainFrame()->m_StatusMessageLog->GetFileName(), box.Dir() + expected);
        EXPECT_TRUE(std::filesystem::exists(box.Dir() + expected));
        app.GetMainFrame()->close();
    }
}

namespace {
// A bus on which another station may run; it records what start-up asked.
class CRecordingDesktopBus : public IDesktopBus {
public:
    CRecordingDesktopBus(EHandOver answer, std::vector<std::string>& calls) : m_answer(answer), m_calls(calls) {}
    EHandOver HandOverOpen(const std::string& path, std::string& reason) override
    {
        m_calls.push_back("hand over " + path);
        // Filled in whatever the answer is; the test looks for it on standard error only in the
        // Failed case.
        reason = "refused";
        return m_answer;
    }
    bool Publish(std::string&) override
    {
        m_calls.push_back("publish");
        return true;
    }
    void Release() override { m_calls.push_back("release"); }

private:
    EHandOver m_answer;
    std::vector<std::string>& m_calls;
};
} // namespace

// A document argument goes to a running station (as an absolute path) and the start ends; a
// macro argument never does; a station starts when none runs and publishes itself.
TEST(KavApp, AFileArgumentIsHandedToARunningStation)
{
    CTestSandbox box;
    DirectoryGuard keep;
    using E = IDesktopBus::EHandOver;
    struct SCase {
        std::string file;
        E answer;
        bool started;
        int exitCode;
        std::vector<std::string> calls;
    };
    const std::string macro = box.Path("start.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Wait();\n"));
    // The relative run.rlt must reach the bus as a path in the -StartIn folder. The macro and the
    // empty case also carry HandedOver, so a wrong hand-over would end their start and show up in
    // the calls.
    const SCase cases[] = {
        {"run.rlt", E::HandedOver, false, 0, {"hand over " + box.Path("run.rlt")}},
        {"run.rlt", E::Failed, false, 1, {"hand over " + box.Path("run.rlt")}},
        {macro, E::HandedOver, true, 0, {"publish"}},
        {"", E::HandedOver, true, 0, {"publish"}},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> calls;
        CServiceSeams seams = QuietServices();
        seams.desktopBus = std::make_unique<CRecordingDesktopBus>(c.answer, calls);
        CUiServices ui(ApplicationUiParts());
        // Held by pointer so that the test can destroy the application itself and then see what
        // its end recorded.
        auto app = std::make_unique<CKavApp>(ui, std::move(seams));
        BoxAnswerer boxes;
        testing::internal::CaptureStderr();
        std::vector<std::string> arguments = {"-StartIn:" + box.Dir()};
        if (!c.file.empty())
            arguments.push_back(c.file);
        EXPECT_EQ(app->InitInstance(arguments), c.started) << c.file;
        const std::string said = testing::internal::GetCapturedStderr();
        // InitInstance returns false for both hand-over results; the exit code tells them apart, 0
        // when the other station took the file and 1 when it refused.
        EXPECT_EQ(app->GetExitCode(), c.exitCode) << c.file;
        EXPECT_EQ(calls, c.calls) << c.file;
        EXPECT_EQ(app->GetMainFrame() != nullptr, c.started) << "a start that hands over builds nothing";
        if (c.answer == E::Failed) {
            EXPECT_NE(said.find("sorvane: refused"), std::string::npos) << said;
        }
        // Starts that hand over may have no interpreter or procedures, hence the null checks; in
        // the macro case Wait() is still pending and is closed here.
        if (auto* macros = dynamic_cast<CStationMacroInterpreter*>(app->GetSeams().macroInterpreter.get()))
            if (macros->GetProcedures())
                macros->GetProcedures()->GetInterpreter().Close();
        if (app->GetMainFrame())
            app->GetMainFrame()->close();
        app.reset();
        if (c.started) {
            // The earlier comparison found "publish" as the only call, so the release came with
            // the closing or destruction just above.
            EXPECT_EQ(calls.back(), "release") << "the name goes back when the program ends";
        }
    }
}

TEST(KavApp, AFileArgumentOpensWithItsWindowsAndThePrintCommandsEndTheProgram)
{
    CTestSandbox box;
    DirectoryGuard keep;
    const std::string run = SORVANE_BUILD_DIR "/data/demo-run/demo-run.dat";
    ASSERT_TRUE(std::filesystem::exists(run));
    // The seams are moved into the application, so every start needs a freshly built set.
    const auto services = [] {
        CServiceSeams seams = QuietServices();
        seams.documents = std::make_unique<CDocumentManager>(
            CDocumentHosts{}, [](CDocumentHosts host) { return std::make_unique<CTimerView>(host); });
        return seams;
    };
    {
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, services());
        ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir(), run}));
        CDocumentWindows* windows = app.GetMainFrame()->Documents().GetDocumentWindows();
        ASSERT_NE(windows, nullptr);
        CKavApplicationDocument* document = windows->FindOpenDocument(run);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(windows->GetFrames(document).size(), 2u);
        app.GetMainFrame()->close();
    }
    // Skipping returns from the test here, after the checks on opening have run; with a default
    // printer the -p case would print instead of giving its message.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this computer has a default printer: the print command would use it";
    struct Case {
        std::vector<std::string> arguments;
        std::string box;
    };
    // Of the four values after -pt, the file and the printer come back in the message; the driver
    // and port do not.
    const Case cases[] = {
        {{"-p", run}, "Cannot print " + run + ": There is no default printer."},
        {{"-pt", run, "Nowhere", "driver", "port"}, "Cannot print " + run + ": The printer Nowhere is not available."},
    };
    for (const Case& c : cases) {
        CUiServices ui(ApplicationUiParts());
        CKavApp app(ui, services());
        BoxAnswerer boxes;
        std::vector<std::string> arguments{"-StartIn:" + box.Dir()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_FALSE(app.InitInstance(arguments)) << "the program ends after printing";
        EXPECT_EQ(app.GetExitCode(), 1);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        // Here the main frame exists although InitInstance returned false, unlike after a
        // hand-over, and the document opened for printing must not stay open.
        EXPECT_EQ(app.GetMainFrame()->Documents().GetDocumentWindows()->CountOpenDocuments(), 0);
    }
}
