// The main window with real documents, offscreen: File Open of the built demo run and of a
// results file, their frames and captions, Control Start to the end and Backstep, a screenshot,
// opening several files and an open one, the recent-file menu, File New with scripted dialogs,
// printing into a PDF, File > Export Data over files it must not lose, the time zone of displayed
// times and closing with the program.

#include "app/document/document_manager.h"
#include "app/shell/command_ids.h"
#include "app/shell/main_frame.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_commands.h"
#include "app/shell/option_commands.h"
#include "app/shell/view_commands.h"
#include "app/station/station.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_printing.h"
#include "app/windows/document_windows.h"
#include "app/windows/file_new_command.h"
#include "core/interferogram/interferogram.h"
#include "core/results/result_hdr.h"
#include "core/time/selected_time_zone.h"
#include "core/util/kav_file.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "reports/ui/export_data_dialog.h"
#include "tests/app/shell/main_frame_over_demo_test.h"
#include "tests/app/windows/windows_test_fixture.h"
#include "tests/support/hanging_share.h"
#include "tests/support-qt/modal_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <optional>
#include <filesystem>
#include <set>

namespace {

// Every refresh a document's views hear (all but the raw scans).
class CUpdateCounter : public IDocumentObserver {
public:
    void OnUpdate(IDocumentObserver*, EUpdateHint hint) override
    {
        if (hint != EUpdateHint::kRawScan)
            ++updates;
    }
    int updates = 0;
};

class CScriptedTimeZone : public ITimeZoneChoiceEditor {
public:
    bool Edit(CTimeZoneChoice& choice) override
    {
        if (!ok)
            return false;
        choice.choice = source;
        choice.specified = zone;
        return true;
    }
    bool ok = true;
    int source = 1;
    CTimeZone zone{TIME_ZONE_INFORMATION{}};
};

class COneFileNew : public IFileNewPrompts {
public:
    explicit COneFileNew(std::string path) : m_path(std::move(path)) {}
    bool RunNewFileDialog(CNewFileAnswers& answers) override
    {
        answers.kind = 1;
        answers.optionText = "Collect data without processing";
        answers.dataToSave.SetAvailable(kSaveInterferogram, true);
        answers.dataToSave.SetSelected(kSaveInterferogram, true);
        return true;
    }
    bool AskSaveFile(const CFileNewDialogRequest&, std::string& path) override
    {
        path = m_path;
        return true;
    }
    bool AskOpenFile(const CFileNewDialogRequest&, std::string&) override { return false; }
    bool AskFolder(const std::string&, std::string&) override { return false; }

private:
    std::string m_path;
};

class MainFrameDocumentsTest : public CMainFrameOverDemoTest {
protected:
    static void SetUpTestSuite()
    {
        CDemoStationTest::SetUpTestSuite();
        s_results = Path("frame-run.rlt");
        MakeDemoResultsFile(Station(), s_results);
    }

    void SetUp() override
    {
        CDemoStationTest::SetUp();
        ASSERT_TRUE(PathExists(s_results));
        MakeFrame(QSize(1280, 900), false);
    }
    void Trigger(unsigned id)
    {
        QAction* action = frame->FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    void OpenThroughTheMenu(const QStringList& files)
    {
        frame->Files().SetOpenFileChooser([files] { return files; });
        Trigger(ID_FILE_OPEN);
    }
    std::vector<QString> Captions(const CKavApplicationDocument* document) const
    {
        std::vector<QString> captions;
        for (CKavFrame* f : windows->GetFrames(document))
            captions.push_back(f->windowTitle());
        return captions;
    }

    static std::string s_results;
};

std::string MainFrameDocumentsTest::s_results;

const std::string kBuiltRun = SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.dat";

TEST_F(MainFrameDocumentsTest, OpensPlaysAndShowsTheDemoRunAndAResultsFile)
{
    ASSERT_TRUE(PathExists(kBuiltRun)) << "the build writes the demo run";
    OpenThroughTheMenu({QString::fromStdString(kBuiltRun), QString::fromStdString(s_results)});
    ASSERT_EQ(manager->CountOpenDocuments(), 2) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    EXPECT_TRUE(log.Has("Open File"));

    auto* run = DataDocumentOf(windows->FindOpenDocument(kBuiltRun));
    auto* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(results, nullptr);
    const QString runTitle = QString::fromStdString(run->Reads().GetTitle());
    const QString resultsTitle = QString::fromStdString(results->Reads().GetTitle());
    EXPECT_EQ(Captions(&run->Reads()),
              (std::vector<QString>{runTitle + " : Status", runTitle + " : Signal Interferogram"}));
    EXPECT_EQ(Captions(&results->Reads()),
              (std::vector<QString>{resultsTitle + " : Status", resultsTitle + " : Concentrations",
                                    resultsTitle + " : Concentration History"}));
    for (CKavFrame* f : windows->GetFrames())
        EXPECT_TRUE(f->isVisible()) << f->windowTitle().toStdString();
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 5);

    // The results file is active: Control Start plays it to the end, Backstep goes back one.
    ASSERT_EQ(frame->Documents().GetActiveDocument(), results);
    EXPECT_TRUE(frame->FindAction(ID_DOC_RUN_START)->isVisible() || frame->FindAction(ID_DOC_RUN_START)->isEnabled());
    Trigger(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    QApplication::processEvents();
    const int frames = results->Reads().GetFrameCount();
    ASSERT_GT(frames, 1);
    EXPECT_EQ(results->Reads().GetCurrentFrame(), frames);
    frame->Documents().UpdateDocumentCommands();
    Trigger(ID_DOC_RUN_BACKSTEP);
    clock.RunUntilIdle();
    EXPECT_EQ(results->Reads().GetCurrentFrame(), frames - 1);

    QDir().mkpath(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts"));
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts/documents.png")));

    // Several files again, one of them open already and one not a station file.
    const std::string text = Path("notes.txt");
    ASSERT_TRUE(WriteTextFile(text, "x"));
    Recorder().Clear();
    OpenThroughTheMenu({QString::fromStdString(text), QString::fromStdString(kBuiltRun),
                        QString::fromStdString(Station().background)});
    EXPECT_EQ(manager->CountOpenDocuments(), 3);
    EXPECT_EQ(Recorder().BoxTexts(),
              std::vector<std::string>{"Invalid file extension: A bgd, dat, rlt, spc, spi, or rad file is required."});
    EXPECT_EQ(windows->GetFrames(&run->Reads()).size(), 2u) << "an open file is never opened twice";

    // The recent-file menu lists the newest first.
    frame->Files().UpdateRecentFileMenu();
    QAction* first = frame->findChild<QAction*>(QStringLiteral("RecentFile1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), QStringLiteral("&1 ") + QString::fromStdString(GetPathFileName(Station().background)));
    EXPECT_FALSE(frame->FindAction(ID_FILE_MRU_FILE1)->isVisible());

    // Closing the program closes every document.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(manager->CountOpenDocuments(), 0);
    EXPECT_TRUE(windows->GetFrames().empty());
}

// The command states are updated several times a frame from actions looked up once: they still
// follow the active window (a View submenu is grey exactly while none of its items can run),
// and an action put under a command's id later is the one that follows the document.
TEST_F(MainFrameDocumentsTest, CommandStatesFollowTheActiveWindowAndTheCommandTable)
{
    OpenThroughTheMenu({QString::fromStdString(s_results)});
    auto* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    std::vector<QMenu*> submenus;
    for (QAction* item : frame->Views().GetViewMenu()->actions())
        if (item->menu()) submenus.push_back(item->menu());
    ASSERT_FALSE(submenus.empty());
    const auto runnable = [](QMenu* menu) {
        for (QAction* item : menu->actions())
            if (item->isVisible() && item->isEnabled() && !item->isSeparator()) return true;
        return false;
    };
    std::vector<CKavFrame*> frames = windows->GetFrames(&results->Reads());
    ASSERT_GE(frames.size(), 2u);
    std::set<bool> sortShown;
    for (int round = 0; round < 2; ++round)
        for (CKavFrame* window : frames) {
            frame->GetMdiArea()->setActiveSubWindow(window);
            QApplication::processEvents();
            frame->UpdateCommandStates();
            for (QMenu* menu : submenus) {
                EXPECT_EQ(menu->menuAction()->isEnabled(), runnable(menu))
                    << menu->title().toStdString() << " over " << window->windowTitle().toStdString();
                if (menu->title() == QStringLiteral("S&ort")) sortShown.insert(menu->menuAction()->isEnabled());
            }
        }
    EXPECT_EQ(sortShown.size(), 2u) << "Sort is grey over one of the windows and not over another";

    // A part that puts another action under an id: the next update sets that one.
    QAction* start = frame->FindAction(ID_DOC_RUN_START);
    ASSERT_TRUE(start->isEnabled());
    QAction replacement(QStringLiteral("Start"));
    replacement.setEnabled(false);
    frame->SetAction(ID_DOC_RUN_START, &replacement);
    start->setEnabled(false);
    frame->UpdateCommandStates();
    EXPECT_TRUE(replacement.isEnabled());
    EXPECT_FALSE(start->isEnabled()) << "the action out of the table is left alone";
    frame->SetAction(ID_DOC_RUN_START, start);
    frame->UpdateCommandStates();
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(MainFrameDocumentsTest, FileNewAndTheRecentEntriesGoThroughTheMenus)
{
    const std::string path = Path("menu-new.dat");
    COneFileNew prompts(path);
    frame->Files().SetFileNewPrompts(&prompts);
    Trigger(ID_FILE_NEW);
    auto* document = DataDocumentOf(windows->FindOpenDocument(path));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Reads().GetDocumentKind(), kCollectionDocument);
    EXPECT_EQ(frame->Documents().GetActiveDocument(), document);
    // A new document has nothing to stop: Start is offered, Stop is not.
    EXPECT_TRUE(frame->FindAction(ID_DOC_RUN_START)->isEnabled());
    EXPECT_FALSE(frame->FindAction(ID_DOC_RUN_STOP)->isEnabled());
    EXPECT_TRUE(log.Has("New"));
    EXPECT_TRUE(log.Has("Collect data without processing"));

    windows->GetRecentFileList().Add(s_results);
    frame->Files().UpdateRecentFileMenu();
    QAction* first = frame->findChild<QAction*>(QStringLiteral("RecentFile1"));
    ASSERT_NE(first, nullptr);
    first->trigger();
    EXPECT_NE(windows->FindOpenDocument(s_results), nullptr);
}

// File New's answers for one kind: the options dialog's kind and data to save, then each file
// dialog answered by its extension (a file to save) or with the source (a file to open).
class CScriptedFileNew : public IFileNewPrompts {
public:
    CScriptedFileNew(int kind, std::vector<int> saved, std::map<std::string, std::string> saveAs, std::string source)
        : m_kind(kind), m_saved(std::move(saved)), m_saveAs(std::move(saveAs)), m_source(std::move(source))
    {
    }
    bool RunNewFileDialog(CNewFileAnswers& answers) override
    {
        answers.kind = m_kind;
        answers.optionText = "kind " + std::to_string(m_kind);
        for (int kind : m_saved) {
            answers.dataToSave.SetAvailable(kind, true);
            answers.dataToSave.SetSelected(kind, true);
        }
        return true;
    }
    bool AskSaveFile(const CFileNewDialogRequest& request, std::string& path) override
    {
        asked.push_back("save " + request.extension);
        const auto found = m_saveAs.find(request.extension);
        if (found == m_saveAs.end()) return false;
        path = found->second;
        return true;
    }
    bool AskOpenFile(const CFileNewDialogRequest& request, std::string& path) override
    {
        asked.push_back("open " + request.extension);
        path = m_source;
        return !path.empty();
    }
    bool AskFolder(const std::string&, std::string&) override { return false; }
    std::vector<std::string> asked;

private:
    int m_kind;
    std::vector<int> m_saved;
    std::map<std::string, std::string> m_saveAs;
    std::string m_source;
};

// Every kind File > New offers opens through the menu's command in the main window, its file
// dialogs answered by the test: the document of that kind with its windows, active, no box.
TEST_F(MainFrameDocumentsTest, EveryFileNewKindOpensThroughTheMenu)
{
    struct Case {
        const char* what;
        int kind;
        std::vector<int> saved;
        std::map<std::string, std::string> saveAs;
        std::string source;
        std::vector<std::string> asked;
        int documentKind;  // -1: a chemical setup
    };
    const Case cases[] = {
        {"background collection", 0, {kSaveInterferogram}, {{"bgd", Path("new-kind0.bgd")}}, "", {"save bgd"}, kBackgroundDocument},
        {"collection without processing", 1, {kSaveInterferogram}, {{"dat", Path("new-kind1.dat")}}, "", {"save dat"},
         kCollectionDocument},
        {"collection with processing", 2, {kSaveInterferogram, kSaveResults},
         {{"dat", Path("new-kind2.dat")}, {"rlt", Path("new-kind2.rlt")}}, "", {"save dat", "save rlt"}, kProcessingDocument},
        {"processing of a data file", 3, {kSaveResults}, {{"rlt", Path("new-kind3.rlt")}}, Station().run,
         {"open dat", "save rlt"}, kProcessingDocument},
        {"chemical setup", 4, {}, {}, "", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().Clear();
        CScriptedFileNew prompts(c.kind, c.saved, c.saveAs, c.source);
        frame->Files().SetFileNewPrompts(&prompts);
        const std::vector<CKavFrame*> before = windows->GetFrames();
        Trigger(ID_FILE_NEW);
        frame->Files().SetFileNewPrompts(nullptr);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
        std::vector<CKavFrame*> made;
        for (CKavFrame* f : windows->GetFrames())
            if (std::find(before.begin(), before.end(), f) == before.end()) made.push_back(f);
        ASSERT_FALSE(made.empty()) << "no window opened";
        const auto* document = dynamic_cast<const CKavApplicationDocument*>(made.front()->GetDocument());
        ASSERT_NE(document, nullptr);
        if (c.documentKind < 0) {
            EXPECT_EQ(document->GetDocumentType(), CKavApplicationDocument::kChemicalSetupDocument);
            EXPECT_EQ(made.front()->windowTitle().toStdString().find("Untitled") != std::string::npos, true)
                << made.front()->windowTitle().toStdString();
            continue;
        }
        const auto* data = DataDocumentOf(document);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Reads().GetDocumentKind(), c.documentKind);
        EXPECT_EQ(data->Reads().IsFromFile(), c.kind == 3);
        EXPECT_EQ(frame->Documents().GetActiveDocument(), data);
        EXPECT_TRUE(log.Has("kind " + std::to_string(c.kind)));
    }
}

// Every kind of file File > Open takes opens through the menu's command, the file dialog
// answered by the test: a data file, a background, a results file and a chemical setup.
TEST_F(MainFrameDocumentsTest, EveryFileOpenKindOpensThroughTheMenu)
{
    struct Case {
        const char* what;
        std::string path;
        int documentKind;  // -1: a chemical setup
    };
    const Case cases[] = {
        {"data file", Station().run, kCollectionDocument},
        {"background", Station().background, kBackgroundDocument},
        {"results file", s_results, kProcessingDocument},
        {"chemical setup", Station().spi, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().Clear();
        OpenThroughTheMenu({QString::fromStdString(c.path)});
        EXPECT_TRUE(Recorder().BoxTexts().empty()) << Recorder().BoxTexts().front();
        const CKavApplicationDocument* document = windows->FindOpenDocument(c.path);
        ASSERT_NE(document, nullptr);
        if (c.documentKind < 0) {
            EXPECT_EQ(document->GetDocumentType(), CKavApplicationDocument::kChemicalSetupDocument);
        } else {
            const auto* data = DataDocumentOf(document);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->Reads().GetDocumentKind(), c.documentKind);
            EXPECT_TRUE(data->Reads().IsOpenedFromFile());
        }
        EXPECT_FALSE(windows->GetFrames(document).empty());
    }
}

// File > Close while the document processes a frame (its progress lets the click through) does
// not end the document under its own frame: the close is taken once the frame is done.
TEST_F(MainFrameDocumentsTest, FileCloseDuringAFramesProcessingWaitsForTheFrame)
{
    OpenThroughTheMenu({QString::fromStdString(Station().run)});
    ASSERT_EQ(manager->CountOpenDocuments(), 1);
    CKavDoc* document = manager->GetDocuments().front();
    std::optional<CProcessingScope> frame{document->RunControl().EnterProcessing()};
    Trigger(ID_DOC_FILE_CLOSE);
    EXPECT_EQ(manager->CountOpenDocuments(), 1) << "closed under its own frame";
    EXPECT_EQ(Recorder().LastStatus(), "The document closes once the frame being processed is done");
    QTest::qWait(250);
    EXPECT_EQ(manager->CountOpenDocuments(), 1) << "the frame is not done yet";
    frame.reset();
    // The close is taken at the next retry once the frame is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager->CountOpenDocuments() == 0; }, 30000)) << "closed once the frame is done";
}

TEST_F(MainFrameDocumentsTest, TheTimeZoneChoiceAndTheComputersZoneRefreshEveryDocument)
{
    OpenThroughTheMenu({QString::fromStdString(Station().run), QString::fromStdString(Station().background)});
    ASSERT_EQ(manager->CountOpenDocuments(), 2);
    CUpdateCounter counters[2];
    for (int i = 0; i < 2; ++i)
        manager->GetDocuments()[i]->Reads().AddObserver(&counters[i]);

    CScriptedTimeZone editor;
    frame->Options().SetTimeZoneEditor(&editor);
    editor.ok = false;
    frame->Options().OnOptionsTimeZone();
    EXPECT_EQ(counters[0].updates + counters[1].updates, 0) << "Cancel changes nothing";
    editor.ok = true;
    editor.source = CSelectedTimeZone::kComputer;
    frame->Options().OnOptionsTimeZone();
    EXPECT_EQ(counters[0].updates, 1);
    EXPECT_EQ(counters[1].updates, 1);

    // The computer's zone is in use: a change of it refreshes; a named zone does not follow it.
    frame->Options().OnComputerTimeZoneChanged();
    EXPECT_EQ(counters[0].updates, 2);
    editor.source = CSelectedTimeZone::kSpecified;
    editor.zone = frame->Options().GetSelectedTimeZone().GetComputerZone();
    frame->Options().OnOptionsTimeZone();
    EXPECT_EQ(counters[0].updates, 3);
    frame->Options().OnComputerTimeZoneChanged();
    EXPECT_EQ(counters[0].updates, 3);

    // The watch on the zone file.
    editor.source = CSelectedTimeZone::kComputer;
    frame->Options().OnOptionsTimeZone();
    const int before = counters[1].updates;
    const std::string zoneFile = Path("localtime");
    ASSERT_TRUE(WriteTextFile(zoneFile, "first"));
    frame->Options().WatchComputerTimeZone(QString::fromStdString(zoneFile));
    QTest::qWait(50);
    ASSERT_TRUE(WriteTextFile(zoneFile, "second, longer"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counters[1].updates != before; }, 30000));
    EXPECT_EQ(counters[1].updates, before + 1);
    for (int i = 0; i < 2; ++i)
        manager->GetDocuments()[i]->Reads().RemoveObserver(&counters[i]);
}

TEST_F(MainFrameDocumentsTest, ThePrintCommandPrintsIntoAPdf)
{
    const std::string pdf = Path("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    EXPECT_TRUE(PrintDocumentFile(*windows, s_results, printer));
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
    EXPECT_GT(file.size(), 1000);
    EXPECT_EQ(manager->CountOpenDocuments(), 0);
}

// File > Export Data through its dialog, in the main window, over files the user did not mean to
// lose: a results file open for viewing in the station is never written over, whatever the
// answers; an earlier run's results file (data of another kind than the export's text) is
// replaced only after the question, and a No keeps it byte for byte.
TEST_F(MainFrameDocumentsTest, ExportDataReplacesNothingUnaskedNorAFileTheStationHasOpen)
{
    ui.MakeDocumentDialogs(frame.get());
    const std::string run = Path("export-run.dat"), viewed = Path("viewed.rlt"), other = Path("other.rlt");
    const auto copy = std::filesystem::copy_options::overwrite_existing;
    ASSERT_TRUE(PathExists(kBuiltRun)) << "the build writes the demo run";
    std::filesystem::copy_file(kBuiltRun, run, copy);
    std::filesystem::copy_file(s_results, viewed, copy);
    OpenThroughTheMenu({QString::fromStdString(viewed), QString::fromStdString(run)});
    auto* document = DataDocumentOf(windows->FindOpenDocument(run));
    ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
    ASSERT_NE(windows->FindOpenDocument(viewed), nullptr);
    ASSERT_EQ(frame->Documents().GetActiveDocument(), document);
    Trigger(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    QApplication::processEvents();
    frame->Documents().UpdateDocumentCommands();

    struct Case {
        const char* name;
        std::string target;
        std::vector<MessageAnswer> answers;  // the dialog's "replace?" first, then the export's own
        bool replaced;
        std::string said;  // a box or a status line of the station (empty: none looked for)
    };
    const Case cases[] = {
        {"a results file open for viewing, Yes to the dialog", viewed, {MessageAnswer::Yes}, false,
         "The export file " + viewed + " is the same file as the open document " + viewed +
             ". The export does not write over it: choose another path."},
        {"an earlier run's results file, No", other, {MessageAnswer::Yes, MessageAnswer::No}, false,
         "The export file " + other + " already holds a results file. The export does not replace it unasked: the "
         "file is kept; choose another path."},
        {"an earlier run's results file, Yes", other, {MessageAnswer::Yes, MessageAnswer::Yes}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target == other) std::filesystem::copy_file(s_results, other, copy);
        const std::string before = ReadTextFile(c.target);
        Recorder().Clear();
        log.lines.clear();
        for (MessageAnswer answer : c.answers) Recorder().QueueAnswer(answer);
        bool filled = false;
        WhenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<CExportData*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->Control<QRadioButton>(CExportData::IDC_SIGNAL_INTERFEROGRAM)->click();
            dialog->Control<QRadioButton>(CExportData::IDC_GRAMS)->click();
            auto* path = dialog->Control<QLineEdit>(CExportData::IDC_PATH);
            path->clear();
            QTest::keyClicks(path, QString::fromStdString(c.target));
            filled = true;
            dialog->accept();
            if (dialog->isVisible()) dialog->reject();
        });
        Trigger(ID_FILE_EXPORT_DATA);
        ASSERT_TRUE(filled) << "the export dialog did not open";
        const std::vector<std::string> boxes = Recorder().BoxTexts();
        std::string told;
        for (const std::string& box : boxes) told += box + "\n";
        for (const std::string& line : log.lines) told += line + "\n";
        const bool asked = std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) {
            return box.find("This file already exists and holds a results file.") != std::string::npos;
        });
        if (c.replaced) {
            EXPECT_TRUE(asked) << "replaced without the question:\n" << told;
            EXPECT_TRUE(ReadTextFile(c.target) != before) << c.target << " was not replaced:\n" << told;
        } else {
            EXPECT_TRUE(ReadTextFile(c.target) == before) << c.target << " changed";
            EXPECT_NE(told.find(c.said), std::string::npos) << told;
        }
        if (c.target == viewed) {
            EXPECT_FALSE(asked) << "a file the station has open is not offered for replacing";
        }
    }
}

TEST_F(MainFrameDocumentsTest, ToolsAndTestRunsFollowWhatIsInstalled)
{
    frame->Documents().UpdateDocumentCommands();
    EXPECT_TRUE(frame->FindAction(ID_FILE_NEW)->isEnabled());
    EXPECT_TRUE(frame->FindAction(ID_TOOLS_NEA_NOISE_TEST)->isEnabled());
    EXPECT_TRUE(frame->FindAction(ID_TOOLS_ALIGNMENT)->isEnabled());
    EXPECT_TRUE(frame->FindAction(ID_TOOLS_FIND_FTIR_PEAK)->isEnabled()) << "the frame installs the search's setup";
    EXPECT_TRUE(frame->FindAction(ID_TOOLS_CREATE_PNN)->isEnabled()) << "the network trainer is installed";
}

// File > Open of something that is no document says why and names the file: the system's reason
// for a file that cannot be opened, and a macro for what it is.
TEST_F(MainFrameDocumentsTest, FileOpenSaysWhyAFileDoesNotOpen)
{
    const std::string missing = Path("gone.rlt");
    const std::string loop = Path("loop-a.rlt");
    std::error_code error;
    std::filesystem::create_symlink(Path("loop-b.rlt"), loop, error);
    std::filesystem::create_symlink(loop, Path("loop-b.rlt"), error);
    const std::string longName = Path(std::string(300, 'n') + ".rlt");
    const std::string macro = Path("run.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Start();\n"));
    struct Case {
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {missing, "Failed to open document: " + missing + ": no such file or directory."},
        {loop, "Failed to open document: " + loop + ": too many levels of symbolic links."},
        {longName, "Failed to open document: " + longName + ": file name too long."},
        {macro, "Failed to open document: " + macro +
                    " is a macro, not a document. Run it with Tools > Macro... or give it on the command line."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        Recorder().Clear();
        OpenThroughTheMenu({QString::fromStdString(c.path)});
        const std::vector<std::string> boxes = Recorder().BoxTexts();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), c.said), 1) << (boxes.empty() ? "no box" : boxes.front());
        EXPECT_EQ(boxes.size(), 1u) << boxes.back();
        EXPECT_EQ(manager->CountOpenDocuments(), 0);
    }
    // The recent-file entry of a file that went away says the same.
    Recorder().Clear();
    windows->GetRecentFileList().Add(missing);
    frame->Files().UpdateRecentFileMenu();
    QAction* first = frame->findChild<QAction*>(QStringLiteral("RecentFile1"));
    ASSERT_NE(first, nullptr);
    first->trigger();
    const std::vector<std::string> boxes = Recorder().BoxTexts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), cases[0].said), 1);
    EXPECT_EQ(boxes.size(), 1u) << "one box for one failure: " << boxes.back();
}

// A results file copied (or cut) while the station wrote it counts more records in its header
// than it holds: its frames are the records it holds, even where its source file holds more.
TEST_F(MainFrameDocumentsTest, AResultsFileShowsTheFramesItHolds)
{
    CKavFile original;
    CResultHdr header;
    ASSERT_TRUE(original.Open(s_results, CFile::modeRead | CFile::shareDenyNone));
    ASSERT_TRUE(header.Read(original));
    const int counted = header.GetRecordCount();
    const int64_t start = header.GetSizeOnFile();
    const int64_t length = static_cast<int64_t>(original.GetLength());
    original.Close();
    ASSERT_GE(counted, 3);
    const int64_t record = (length - start) / counted;
    ASSERT_EQ(start + record * counted, length);

    struct Case {
        const char* name;
        int whole;  // whole records kept; half of the next one follows
    };
    for (const Case& c : {Case{"cut-two.rlt", 2}, Case{"cut-none.rlt", 0}}) {
        SCOPED_TRACE(c.name);
        const std::string copy = Path(c.name);
        std::filesystem::copy_file(s_results, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(copy, static_cast<uintmax_t>(start + record * c.whole + record / 2));
        Recorder().Clear();
        OpenThroughTheMenu({QString::fromStdString(copy)});
        auto* document = DataDocumentOf(windows->FindOpenDocument(copy));
        if (c.whole == 0) {
            EXPECT_EQ(document, nullptr);
            const std::vector<std::string> boxes = Recorder().BoxTexts();
            EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "The file contains no results data."), 1);
            continue;
        }
        ASSERT_NE(document, nullptr) << (Recorder().BoxTexts().empty() ? "" : Recorder().BoxTexts().front());
        EXPECT_EQ(document->Reads().GetFrameCount(), c.whole);
        const std::string said = "The results file " + copy + " counts " + std::to_string(counted) +
                                 " records but holds " + std::to_string(c.whole) + " whole: its frames are those " +
                                 std::to_string(c.whole) + ".";
        EXPECT_TRUE(log.Has(said));
        // Playing it to the end stops at its last record; the open's box is the only one.
        Trigger(ID_DOC_RUN_START);
        clock.RunUntilIdle();
        EXPECT_EQ(document->Reads().GetCurrentFrame(), c.whole);
        EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{said});
    }
}

// Control > Start and the test runs of the Tools menu start every open live document; while one
// of them is not ready, the box names it and nothing starts: no document runs and no file is
// written.
TEST_F(MainFrameDocumentsTest, AStartThatCannotStartEveryLiveDocumentStartsNone)
{
    const QString previous = QDir::currentPath();
    const std::string folder = Path("unset-start");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder)));
    struct CRestore {
        QString path;
        ~CRestore() { QDir::setCurrent(path); }
    } restore{previous};

    COneFileNew unsetPrompts(Path("unset.dat"));
    frame->Files().SetFileNewPrompts(&unsetPrompts);
    Trigger(ID_FILE_NEW);
    COneFileNew readyPrompts(Path("ready.dat"));
    frame->Files().SetFileNewPrompts(&readyPrompts);
    Trigger(ID_FILE_NEW);
    auto* unset = DataDocumentOf(windows->FindOpenDocument(Path("unset.dat")));
    auto* ready = DataDocumentOf(windows->FindOpenDocument(Path("ready.dat")));
    ASSERT_TRUE(unset && ready);
    CInterferogram& readyInterferogram = *ready->Reads().GetSignalInterferogram();
    readyInterferogram.ApplyFtirSetup(CFtirSetup{});
    readyInterferogram.SetSiteParameters(CSiteParameters{});
    ASSERT_EQ(frame->Documents().GetActiveDocument(), ready);
    const std::string named = "\n\nDocument: " + unset->Reads().GetTitle();

    struct Step {
        const char* what;
        unsigned command;
        bool setUnsetFtir;  // the unset document's FTIR setup applied first (its site still unset)
        std::string said;
    };
    const Step steps[] = {
        {"Start", ID_DOC_RUN_START, false, "The FTIR setup is not complete." + named},
        {"Start, FTIR set", ID_DOC_RUN_START, true, "The Site setup is not complete." + named},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.setUnsetFtir)
            unset->Reads().GetSignalInterferogram()->ApplyFtirSetup(CFtirSetup{});
        Recorder().Clear();
        frame->Documents().UpdateDocumentCommands();
        Trigger(step.command);
        clock.RunUntilIdle();
        EXPECT_EQ(Recorder().BoxTexts(), std::vector<std::string>{step.said});
        EXPECT_FALSE(ready->State().run.IsRunStarted());
        EXPECT_FALSE(unset->State().run.IsRunStarted());
        EXPECT_FALSE(ready->Reads().IsBusy());
        EXPECT_EQ(manager->CountOpenDocuments(), 2);
        EXPECT_FALSE(PathExists(folder + "/NeaNoise.rlt"));
        EXPECT_FALSE(PathExists(folder + "/NeaNoise.dat"));
        EXPECT_FALSE(PathExists(folder + "/Align.dat"));
    }
}

} // namespace

// A file on a network share that does not answer, opened through File > Open or its recent
// entry: the look at it runs on a worker, and the open gives up after the share's time with a
// message instead of holding the window. A chemical setup opened from the share is given up the
// same way.
TEST_F(MainFrameDocumentsTest, AnOpenOfAFileOnAShareThatDoesNotAnswerIsGivenUpWithAMessage)
{
    CHangingShare share(Path("north"));
    ui.SetNetworkShares(share.Shares());
    const auto said = [](const std::string& path) {
        return "Failed to open document: " + path + " did not answer within 0.3 s (a network share that does not respond).";
    };
    // The share answers only once the test ends: each open returns because it gave up.
    const std::string setup = share.Path("setup.spi");
    OpenThroughTheMenu({QString::fromStdString(setup)});
    const std::vector<std::string> setupOpened = Recorder().BoxTexts();
    EXPECT_EQ(std::count(setupOpened.begin(), setupOpened.end(), said(setup)), 1);
    EXPECT_EQ(windows->FindOpenDocument(setup), nullptr);

    Recorder().Clear();
    const std::string path = share.Path("run.rlt");
    OpenThroughTheMenu({QString::fromStdString(path)});
    const std::vector<std::string> opened = Recorder().BoxTexts();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), said(path)), 1);
    EXPECT_EQ(windows->FindOpenDocument(path), nullptr);

    Recorder().Clear();
    windows->GetRecentFileList().Add(path);
    frame->Files().UpdateRecentFileMenu();
    QAction* first = frame->findChild<QAction*>(QStringLiteral("RecentFile1"));
    ASSERT_NE(first, nullptr);
    first->trigger();
    const std::vector<std::string> reopened = Recorder().BoxTexts();
    EXPECT_EQ(std::count(reopened.begin(), reopened.end(), said(path)), 1);
    EXPECT_EQ(windows->FindOpenDocument(path), nullptr);
}
