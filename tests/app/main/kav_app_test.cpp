#include "app/shell/kav_app.h"
#include "app/shell/main_frame_macro_host.h"
#include "app/shell/main_frame.h"
#include "core/util/app_paths.h"
#include "core/util/status_message_log.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>

#include "devices/dispatch/dispatch_factory.h"
#include "tests/devices/dispatch/fake_ftir_device_dispatch.h"

#include <gtest/gtest.h>

namespace {
class ConnectedDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string&) override { return false; }
};

// An FTIR server that is always there; no other server is.
class ConnectedFtir : public IDispatchFactory {
public:
    std::unique_ptr<CWeatherStationDispatch> CreateWeatherStationDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CPositionerDispatch> CreatePositionerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CLn2ControllerDispatch> CreateLn2ControllerDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CDcsDispatch> CreateDcsDispatch(std::string&) override { return nullptr; }
    std::unique_ptr<CFtirDeviceDispatch> CreateFtirDeviceDispatch(std::string&) override
    {
        return std::make_unique<CFakeFtirDeviceDispatch>();
    }
};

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

// The FTIR server that connects, for as long as it lives.
struct QuietFtir {
    ConnectedFtir factory;
    CScopedDispatchFactory scoped{factory};
};

// Services that connect, so that start-up shows no box of its own (with a QuietFtir alive).
CServiceSeams QuietServices()
{
    CServiceSeams seams;
    seams.chemicalDatabase = std::make_unique<ConnectedDatabase>();
    return seams;
}

// Answers the next message boxes with OK, keeping their texts.
struct BoxAnswerer {
    std::vector<std::string> texts;
    QTimer timer;
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->accept();
            }
        });
        timer.start(5);
    }
};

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
    const Case cases[] = {{"-StartIn:" + data + "/", true}, {"-startin=" + data, true}, {"-StartIn" + data, true},
                          {"/StartIn:" + box.Path("missing"), false}};
    for (const auto& c : cases) {
        QDir::setCurrent(QString::fromStdString(box.Dir()));
        CKavApp app(QuietServices());
        ASSERT_TRUE(app.InitInstance({c.argument})) << c.argument;
        if (c.exists) {
            EXPECT_EQ(CKavApp::GetStartDirectory(), data + "/") << c.argument;
            EXPECT_EQ(QDir::currentPath().toStdString(), data) << c.argument;
        } else {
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
    const Case cases[] = {{"/m/Start.MAC", true}, {"/data.mac/run.rlt", false}};
    for (const auto& c : cases) {
        std::vector<std::string> macros, documents;
        CServiceSeams seams = QuietServices();
        seams.macroInterpreter = std::make_unique<RecordingMacro>(macros);
        seams.documents = std::make_unique<RecordingDocuments>(documents);
        CKavApp app(std::move(seams));
        BoxAnswerer boxes;
        const bool started = app.InitInstance({"-StartIn:" + box.Dir(), c.file});
        if (c.macro) {
            EXPECT_TRUE(started);
            EXPECT_EQ(macros, std::vector<std::string>{c.file});
            EXPECT_TRUE(documents.empty());
            EXPECT_EQ(app.GetMainFrame()->GetStatusBar()->MessageText().toStdString(), "Running macro " + c.file);
            const std::string log = ReadTextFile(app.GetMainFrame()->m_StatusMessageLog->GetFileName());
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
        CKavApp app(QuietServices());
        BoxAnswerer boxes;
        ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir(), macro}));
        EXPECT_TRUE(boxes.texts.empty());
        auto* macros = dynamic_cast<CStationMacroInterpreter*>(app.GetSeams().macroInterpreter.get());
        ASSERT_NE(macros, nullptr);
        ASSERT_NE(macros->GetProcedures(), nullptr);
        EXPECT_TRUE(macros->GetProcedures()->IsMacroUnderWay()) << "it waits for Complete";
        const std::string log = ReadTextFile(app.GetMainFrame()->m_StatusMessageLog->GetFileName());
        EXPECT_NE(log.find("Running macro " + macro), std::string::npos);
        macros->GetProcedures()->GetInterpreter().Close();
        app.GetMainFrame()->close();
    }
    // A macro file that cannot be opened: the scanner's box names it.
    CKavApp app(QuietServices());
    BoxAnswerer boxes;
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
    for (const char* expected : {"/kav0001.log", "/kav0002.log"}) {
        CKavApp app(QuietServices());
        ASSERT_TRUE(app.InitInstance({"-StartIn:" + box.Dir()}));
        EXPECT_EQ(app.GetMainFrame()->m_StatusMessageLog->GetFileName(), box.Dir() + expected);
        EXPECT_TRUE(std::filesystem::exists(box.Dir() + expected));
        app.GetMainFrame()->close();
    }
}
