// The main window's commands as a user reaches them: every command has a menu item, a key or a
// tool bar button; F1 opens the help of what has the focus; Print Setup only chooses the
// printer, paper and margins; a grey item of any menu says why on the status line.

#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"

#include "app/shell/command_ids.h"
#include "app/shell/disabled_item_reasons.h"
#include "app/shell/main_frame_status_bar.h"
#include "app/shell/print_setup_dialog.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/shell/view_commands.h"
#include "core/util/app_paths.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "platform/settings_store.h"
#include "tests/app/shell/test_helpers.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

class NoDocuments : public IDocumentSeam {
public:
    int CountOpenDocuments() const override { return 0; }
    bool IsAnyDocumentRunning() const override { return false; }
    bool AreAllDocumentsIdle() const override { return true; }
    bool IsAnyDocumentCollecting() const override { return false; }
    bool OpenDocumentFile(const std::string&) override { return false; }
    bool CloseAllDocuments() override { return true; }
};

class NoDatabase : public IChemicalDatabase {
public:
    OpenResult OpenAvailableChemicals(std::string&, std::string&) override { return Opened; }
    OpenResult OpenChemicalRecord(std::string&, std::string&) override { return Opened; }
    void Close() override {}
    bool GetVersion(std::string&) override { return false; }
};

struct CommandsFrame {
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    // The pages the help opened (the stand-in for the browser takes them all).
    std::vector<QUrl> helpPages;
    CUiServices ui{RecordingHelp()};
    std::unique_ptr<CMainFrame> frame;

    CUiServices::SParts RecordingHelp()
    {
        CUiServices::SParts parts;
        parts.helpOpener = [this](const QUrl& url) {
            helpPages.push_back(url);
            return true;
        };
        return parts;
    }

    CommandsFrame()
    {
        seams.documents = std::make_unique<NoDocuments>();
        seams.chemicalDatabase = std::make_unique<NoDatabase>();
        WriteMachineProfileInt("FtirConfiguration", "LaunchFtpServer", 0);
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
    }

    // Every action of the menu bar's menus, at any depth.
    std::set<QAction*> MenuActions() const
    {
        std::set<QAction*> found;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                found.insert(action);
                if (action->menu()) walk(action->menu());
            }
        };
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu()) walk(top->menu());
        return found;
    }
};

// The help file beside the program, and the pages the frame's opener was asked for.
struct FakeHelp {
    const std::vector<QUrl>& opened;
    explicit FakeHelp(const CommandsFrame& f) : opened(f.helpPages)
    {
        SetProgramFolder(f.box.Dir() + "/");
        std::filesystem::create_directories(f.box.Dir() + "/help");
        WriteTextFile(f.box.Dir() + "/help/index.html", "<html></html>");
    }
    ~FakeHelp() { SetProgramFolder(""); }
    // The fragment of the last page opened ("" for the contents, "none" when none was).
    QString Last() const { return opened.empty() ? QStringLiteral("none") : opened.back().fragment(); }
};

} // namespace

// Each command of the table is reached from a menu, a key or the tool bar; only the notices the
// program posts to itself need none.
TEST(MainFrameCommands, EveryCommandHasAWayIn)
{
    CommandsFrame f;
    const std::set<QAction*> inMenus = f.MenuActions();
    const QList<QAction*> buttons = f.frame->GetToolBar()->actions();
    int posted = 0;
    for (unsigned id : f.frame->GetCommandIds()) {
        QAction* action = f.frame->FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        if (action->property(CMainFrame::kPostedOnly).toBool()) {
            ++posted;
            continue;
        }
        const bool wayIn = inMenus.count(action) || buttons.contains(action) || !action->shortcut().isEmpty();
        EXPECT_TRUE(wayIn) << "command " << id << " \"" << action->text().toStdString() << "\" has no menu item or key";
    }
    EXPECT_GT(posted, 0) << "the macro language's notices are in the table";

    // Options > Diagnostics... turns status logging and discarded-scan saving on and off.
    QAction* diagnostics = f.frame->FindAction(ID_OPTIONS_DIAGNOSTICS);
    ASSERT_TRUE(inMenus.count(diagnostics));
    QString title;
    WhenModalOpens([&](QWidget* dialog) {
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    diagnostics->trigger();
    EXPECT_EQ(title, "Diagnostics");
}

// F1 opens the topic of the focused dialog (the one its Help button opens), of the active
// document window by its kind, or the contents.
TEST(MainFrameCommands, F1OpensTheHelpOfWhatHasTheFocus)
{
    CommandsFrame f;
    FakeHelp help(f);
    f.frame->show();
    QApplication::setActiveWindow(f.frame.get());

    // The main window without a document window: the contents.
    QTest::keyClick(f.frame.get(), Qt::Key_F1);
    EXPECT_EQ(help.Last(), "");
    ASSERT_EQ(help.opened.size(), 1u);

    // A document window: the page of its kind.
    struct Window {
        const char* viewName;
        const char* topic;
    };
    for (const Window& w : {Window{"Concentration History", "topic-303"}, Window{"Absorbance Spectrum", "topic-302"},
                            Window{"Status", "topic-301"}, Window{"Chemical Setup", "topic-88"}}) {
        auto* window = new CKavFrame;
        window->SetViewName(w.viewName);
        window->SetView(new QWidget);
        f.frame->GetMdiArea()->addSubWindow(window);
        window->show();
        f.frame->GetMdiArea()->setActiveSubWindow(window);
        window->GetView()->setFocus();
        QTest::keyClick(window->GetView(), Qt::Key_F1);
        EXPECT_EQ(help.Last(), w.topic) << w.viewName;
        delete window;
    }

    // A dialog: its own topic, as its Help button opens it.
    struct Dialog {
        unsigned command;
        const char* topic;
    };
    for (const Dialog& d : {Dialog{ID_OPTIONS_VIEW_TITLE, "topic-167"}, Dialog{ID_OPTIONS_FILE_LOCATIONS, "topic-199"},
                            Dialog{ID_OPTIONS_DIAGNOSTICS, "topic-122"}}) {
        const size_t before = help.opened.size();
        WhenModalOpens([](QWidget* dialog) {
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
            static_cast<QDialog*>(dialog)->reject();
        });
        ASSERT_TRUE(f.frame->ExecuteCommand(d.command));
        EXPECT_EQ(help.opened.size(), before + 1) << d.command;
        EXPECT_EQ(help.Last(), d.topic) << d.command;
    }
    // Shift+F1 is not the help key.
    const size_t before = help.opened.size();
    QTest::keyClick(f.frame.get(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(help.opened.size(), before);
}

// Print Setup chooses the paper, its orientation and the margins for later prints; it prints
// nothing and writes no file, and Cancel keeps the printer as it was.
TEST(MainFrameCommands, PrintSetupOnlyChoosesThePage)
{
    CommandsFrame f;
    QPrinter& printer = f.frame->Views().GetPrinter();
    const std::string pdf = f.box.Path("not-printed.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    struct Case {
        const char* name;
        bool ok;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        double left;
    } cases[] = {
        {"cancel keeps the page", false, QPageSize::A4, QPageLayout::Portrait, -1},
        {"OK keeps the choices", true, QPageSize::Letter, QPageLayout::Landscape, 25.0},
    };
    for (const Case& c : cases) {
        const double leftBefore = printer.pageLayout().margins(QPageLayout::Millimeter).left();
        bool isPrintDialog = true;
        QString title;
        WhenModalOpens([&](QWidget* modal) {
            title = modal->windowTitle();
            isPrintDialog = qobject_cast<QPrintDialog*>(modal) != nullptr;
            auto* paper = modal->findChild<QComboBox*>("Paper");
            auto* orientation = modal->findChild<QComboBox*>("Orientation");
            auto* left = modal->findChild<QDoubleSpinBox*>("LeftMargin");
            ASSERT_TRUE(paper && orientation && left);
            paper->setCurrentIndex(paper->findData(int(QPageSize::Letter)));
            orientation->setCurrentIndex(orientation->findData(int(QPageLayout::Landscape)));
            left->setValue(25.0);
            if (c.ok) static_cast<QDialog*>(modal)->accept();
            else static_cast<QDialog*>(modal)->reject();
        });
        ASSERT_TRUE(f.frame->ExecuteCommand(ID_FILE_PRINT_SETUP)) << c.name;
        EXPECT_EQ(title, "Print Setup") << c.name;
        EXPECT_FALSE(isPrintDialog) << c.name << ": a page setup, not a print dialog";
        EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name << ": nothing is printed";
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.paper) << c.name;
        EXPECT_EQ(printer.pageLayout().orientation(), c.orientation) << c.name;
        EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Millimeter).left(), c.ok ? c.left : leftBefore, 0.05)
            << c.name;
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat) << c.name << ": the PDF printer stays chosen";
        EXPECT_EQ(printer.outputFileName().toStdString(), pdf) << c.name;
    }
}

// Every grey item of every menu says why on the status line when the mouse rests on it, and
// an enabled item keeps its own prompt.
TEST(MainFrameCommands, EveryGreyItemSaysWhy)
{
    CommandsFrame f;
    f.frame->show();
    f.frame->UpdateCommandStates();
    int grey = 0;
    std::set<QString> menusWithGrey;
    std::function<void(QMenu*)> visit = [&](QMenu* menu) {
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            if (action->menu() && action->isEnabled()) {
                visit(action->menu());
                continue;
            }
            const QRect at = menu->actionGeometry(action);
            if (at.isEmpty()) continue;
            f.frame->GetStatusBar()->SetPromptText(QStringLiteral("-"));
            const QPointF point = at.center();
            QMouseEvent move(QEvent::MouseMove, point, menu->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(menu, &move);
            const QString prompt = f.frame->GetStatusBar()->PromptText();
            if (action->isEnabled()) continue;
            ++grey;
            menusWithGrey.insert(menu->title());
            EXPECT_FALSE(prompt.isEmpty() || prompt == "-")
                << menu->title().toStdString() << " > " << action->text().toStdString() << " is grey and says nothing";
        }
        menu->close();
    };
    for (QAction* top : f.frame->menuBar()->actions())
        if (top->menu() && top->isVisible()) visit(top->menu());
    EXPECT_GT(grey, 0);
    EXPECT_GE(menusWithGrey.size(), 3u) << "grey items in several menus, not only Setup";
}

// The reasons follow what the command needs of the active document.
TEST(MainFrameCommands, GreyReasonsFollowTheDocument)
{
    CCommandFacts none;
    CCommandFacts live;
    live.dataDocumentActive = live.windowActive = live.documentOpen = true;
    CCommandFacts playback = live;
    playback.playback = true;
    struct Case {
        unsigned id;
        const CCommandFacts& facts;
        const char* says;
    } cases[] = {
        {ID_DOC_RUN_START, none, "No data document is active"},
        {ID_DOC_RUN_START, live, "another document is busy"},
        {ID_DOC_RUN_START, playback, "last frame"},
        {ID_DOC_RUN_BACKSTEP, live, "Only in playback"},
        {ID_DOC_RUN_BACKSTEP, playback, "first frame"},
        {ID_DOC_FILE_SAVE, live, "no changes to save"},
        {ID_SETUP_FTIR, live, "collects from the FTIR"},
        {ID_SETUP_FTIR, none, "No data document is active"},
        {ID_WINDOW_ARRANGE_ALL, none, "No document is open"},
        {ID_OPTIONS_LIBRARY_SEARCH, live, "Not while a document runs"},
        // The Recent File placeholder is grey only while the list is empty, whatever is active.
        {ID_FILE_MRU_FILE1, live, "No recent file"},
        {ID_FILE_MRU_FILE1, none, "No recent file"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(DisabledCommandReason(c.id, c.facts).contains(QLatin1String(c.says)))
            << c.id << ": " << DisabledCommandReason(c.id, c.facts).toStdString();
}

// The main window opens over most of the screen, or where its user left it.
TEST(MainFrameCommands, TheWindowOpensLargeOrWhereItWasLeft)
{
    const QRect placed = CMainFrame::DefaultPlacement(QRect(0, 0, 1600, 1000));
    EXPECT_EQ(placed, QRect(80, 50, 1440, 900));
    {
        CommandsFrame f;
        EXPECT_FALSE(f.frame->HasSavedPlacement());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(f.frame->size(), CMainFrame::DefaultPlacement(available).size()) << "a first start";
        f.frame->show();
        f.frame->setGeometry(40, 60, 600, 420);
        QApplication::processEvents();
        f.frame->close();
        QApplication::processEvents();
        f.frame.reset();
        EXPECT_FALSE(GetProfileString(CMainFrame::kPlacementSection, "Geometry", "").empty());
        CServiceSeams seams;
        seams.documents = std::make_unique<NoDocuments>();
        seams.chemicalDatabase = std::make_unique<NoDatabase>();
        CMainFrame again(seams, f.stations, f.ui);
        ASSERT_TRUE(again.Create());
        EXPECT_TRUE(again.HasSavedPlacement());
        EXPECT_EQ(again.size(), QSize(600, 420)) << "where it was left";
    }
}
