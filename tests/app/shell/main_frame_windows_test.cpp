// The main window's document windows with real documents, offscreen: a chemical setup window
// comes up in front and stays reachable, the tool bar shows the menus' command states at every
// moment, and two documents with the device status windows fit the window at 1280x800 and
// 1600x1000 (pictures under build/artifacts/).

#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/scan_header.h"
#include "app/shell/command_ids.h"
#include "app/shell/device_status_windows.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_frame_status_bar.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/shell/station_device_windows.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_arrangement.h"
#include "views/status/status_view.h"
#include "devices/diagnostics/ui/alignment_view.h"
#include "views/concentrations/current_intercepts_view.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/graph/line_graphics.h"
#include "views/history/previous_intercepts_view.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/display_element_colors.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "app/shell/view_commands.h"
#include "app/windows/display_commands.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/app/shell/main_frame_over_demo_test.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <array>
#include <filesystem>
#include <functional>
#include <tuple>

namespace {

const QString kArtifacts = QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts");

class MainFrameWindowsTest : public CMainFrameOverDemoTest {
protected:
    static void SetUpTestSuite()
    {
        CDemoStationTest::SetUpTestSuite();
        s_results = Path("windows-run.rlt");
        MakeDemoResultsFile(Station(), s_results);
        // A second document of the same run.
        s_second = Path("windows-run-2.rlt");
        std::filesystem::copy_file(s_results, s_second, std::filesystem::copy_options::overwrite_existing);
        s_third = Path("windows-run-3.rlt");
        std::filesystem::copy_file(s_results, s_third, std::filesystem::copy_options::overwrite_existing);
    }

    void SetUp() override
    {
        CDemoStationTest::SetUp();
        ASSERT_TRUE(PathExists(s_results));
        MakeFrame(QSize(1280, 800), true);
        area = frame->GetMdiArea();
    }
    void Trigger(unsigned id)
    {
        QAction* action = frame->FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QApplication::processEvents();
    }
    void Open(const std::string& path)
    {
        frame->Files().SetOpenFileChooser([path] { return QStringList{QString::fromStdString(path)}; });
        Trigger(ID_FILE_OPEN);
    }
    QMdiSubWindow* Topmost() const
    {
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if ((*it)->isVisible()) return *it;
        return nullptr;
    }
    // The part of the window's title bar that no window above it covers.
    static int UncoveredTitleWidth(QMdiArea& area, QMdiSubWindow* window)
    {
        const int titleHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        const QRect title(window->geometry().topLeft(), QSize(window->width(), titleHeight));
        const QRect viewport(QPoint(0, 0), area.viewport()->size());
        const QList<QMdiSubWindow*> stack = area.subWindowList(QMdiArea::StackingOrder);
        int uncovered = 0;
        for (int x = title.left(); x <= title.right(); ++x) {
            const QPoint point(x, title.center().y());
            if (!viewport.contains(point)) continue;
            bool covered = false;
            for (int k = stack.indexOf(window) + 1; k < stack.size() && !covered; ++k)
                covered = stack[k]->isVisible() && stack[k]->geometry().contains(point);
            uncovered += covered ? 0 : 1;
        }
        return uncovered;
    }

    // Why the window is not in sight in the area's view (empty when it is): its title bar and
    // top-left corner inside the view, and enough of it shown to be used.
    std::string OutOfSight(const QMdiSubWindow& window) const
    {
        const QRect view(QPoint(0, 0), area->viewport()->size());
        const QRect place = window.geometry();
        const std::string where = window.windowTitle().toStdString() + " at " + std::to_string(place.x()) + "," +
                                  std::to_string(place.y()) + " " + std::to_string(place.width()) + "x" +
                                  std::to_string(place.height()) + " in a view of " + std::to_string(view.width()) + "x" +
                                  std::to_string(view.height());
        if (!window.isVisible()) return where + ": hidden";
        const int titleHeight = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        if (!view.contains(QRect(place.topLeft(), QSize(std::min(place.width(), 100), titleHeight))))
            return where + ": its title bar is out of the view";
        const QRect seen = place & view;
        if (seen.width() < std::min(place.width(), 200) || seen.height() < std::min(place.height(), 120))
            return where + ": too little of it in the view";
        return {};
    }
    // Tools > Alignment, its document (Align.dat) made in a folder of the test's own.
    void RunAlignment(CKavDoc*& run)
    {
        const std::string folder = Path("test-run-windows");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder)));
        frame->Documents().UpdateDocumentCommands();
        Trigger(ID_TOOLS_ALIGNMENT);
        QApplication::processEvents();
        QDir::setCurrent(previous);
        for (CKavDoc* document : manager->GetDocuments())
            if (document->Reads().GetPathName() != s_results) run = document;
        ASSERT_NE(run, nullptr) << "Tools > Alignment made no document";
    }
    QMenu* WindowMenu() const
    {
        for (QAction* top : frame->menuBar()->actions())
            if (top->text() == "&Window") return top->menu();
        return nullptr;
    }

    static std::string s_results;
    static std::string s_second;
    static std::string s_third;
    QMdiArea* area = nullptr;
};

std::string MainFrameWindowsTest::s_results;
std::string MainFrameWindowsTest::s_second;
std::string MainFrameWindowsTest::s_third;

} // namespace

// The views the document windows make are given what the program chose: the status panel is
// painted on the user's text window background, not the default white.
TEST_F(MainFrameWindowsTest, ADocumentsViewsGetTheStationsColours)
{
    const CDisplayElementColors* options = ui.ViewServices().displayColors;
    ASSERT_NE(options, nullptr) << "the frame's options give the views their colours";
    CDisplayElementColors chosen;
    chosen.ApplyColors({MakeColorRef(10, 20, 30), MakeColorRef(40, 50, 60), MakeColorRef(70, 80, 90),
                        MakeColorRef(200, 180, 160), MakeColorRef(1, 2, 3)});
    ui.SetDisplayElementColors(&chosen);
    Open(s_results);
    CStatusView* status = nullptr;
    for (QMdiSubWindow* window : area->subWindowList())
        if (auto* kav = qobject_cast<CKavFrame*>(window); kav && kav->GetViewName() == "Status")
            status = dynamic_cast<CStatusView*>(kav->GetKavView());
    ASSERT_NE(status, nullptr);
    const QImage image = status->RenderToImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(200, 180, 160));
    ui.SetDisplayElementColors(options);
}

// A chemical setup opened over a results document comes up active, in front, with its title
// bar showing; when another window was chosen, the Window menu and a click bring it back; and
// Window > Cascade keeps it shown with its title bar reachable.
TEST_F(MainFrameWindowsTest, AChemicalSetupComesToTheFrontAndSurvivesCascade)
{
    Open(s_results);
    Open(Station().spi);
    CKavApplicationDocument* setup = windows->FindOpenDocument(Station().spi);
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(windows->GetFrames(setup).size(), 1u);
    CKavFrame* setupFrame = windows->GetFrames(setup).front();
    EXPECT_EQ(area->activeSubWindow(), setupFrame);
    EXPECT_EQ(Topmost(), setupFrame);
    EXPECT_GE(setupFrame->geometry().top(), 0) << "the title bar is inside the area";
    EXPECT_EQ(UncoveredTitleWidth(*area, setupFrame), std::min(setupFrame->width(), area->viewport()->width()));

    // Another window chosen; the setup back through the Window menu's list.
    CKavDoc* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    CKavFrame* other = windows->GetFrames(&results->Reads()).back();
    area->setActiveSubWindow(other);
    QApplication::processEvents();
    ASSERT_EQ(Topmost(), other);
    QMenu* windowMenu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Window") windowMenu = top->menu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->objectName().startsWith("WindowListEntry") && action->text().contains("Chemical Setup")) entry = action;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), setupFrame);
    EXPECT_EQ(Topmost(), setupFrame);

    // A click on what shows of it.
    area->setActiveSubWindow(other);
    QApplication::processEvents();
    QPoint visible(-1, -1);
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (int y = setupFrame->y() + 5; y < setupFrame->geometry().bottom() && visible.x() < 0; y += 10)
        for (int x = setupFrame->x() + 5; x < setupFrame->geometry().right() && visible.x() < 0; x += 10) {
            bool covered = false;
            for (int k = stack.indexOf(setupFrame) + 1; k < stack.size(); ++k)
                covered = covered || (stack[k]->isVisible() && stack[k]->geometry().contains(QPoint(x, y)));
            if (!covered && area->viewport()->rect().contains(QPoint(x, y))) visible = QPoint(x, y);
        }
    ASSERT_GE(visible.x(), 0) << "some of the setup window shows";
    QWidget* under = area->viewport()->childAt(visible);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(area->viewport(), visible));
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), setupFrame);
    EXPECT_EQ(Topmost(), setupFrame);

    // Cascade: every window keeps its title bar reachable, the setup's too.
    Trigger(ID_WINDOW_CASCADE);
    QDir().mkpath(kArtifacts);
    EXPECT_TRUE(frame->grab().save(kArtifacts + "/chemical-setup-cascaded.png"));
    EXPECT_TRUE(setupFrame->isVisible());
    EXPECT_FALSE(setupFrame->isMinimized());
    EXPECT_TRUE(area->viewport()->rect().intersects(setupFrame->geometry()));
    EXPECT_GE(setupFrame->width(), 200);
    EXPECT_GE(setupFrame->height(), 150);
    EXPECT_GT(UncoveredTitleWidth(*area, setupFrame), 50);
    for (QMdiSubWindow* window : area->subWindowList())
        if (window->isVisible()) {
            EXPECT_GT(UncoveredTitleWidth(*area, window), 50) << window->windowTitle().toStdString();
        }
}

// After each change of the documents' states, every tool bar button is as enabled as its menu
// item shows once the menu is opened (which computes the states anew).
TEST_F(MainFrameWindowsTest, TheToolBarShowsTheMenusStatesAtEveryMoment)
{
    // The frame's timer of the command states: each check waits for its next round (on a
    // loaded machine a round may come well after its interval).
    QTimer* stateTimer = nullptr;
    for (QTimer* timer : frame->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->interval() == CMainFrame::kCommandStateInterval && timer->isActive()) stateTimer = timer;
    ASSERT_NE(stateTimer, nullptr);
    const auto check = [&](const char* when) {
        QSignalSpy round(stateTimer, &QTimer::timeout);
        ASSERT_TRUE(round.wait(30000)) << when << ": the command states were never computed again";
        std::vector<std::pair<QAction*, bool>> shown;
        for (QAction* button : frame->GetToolBar()->actions())
            if (!button->isSeparator()) shown.emplace_back(button, button->isEnabled());
        // What a menu shows: its states computed on opening.
        for (QAction* top : frame->menuBar()->actions())
            if (QMenu* menu = top->menu()) emit menu->aboutToShow();
        for (const auto& [button, enabled] : shown) {
            const unsigned id = button->data().toUInt();
            EXPECT_EQ(frame->FindAction(id), button) << when << ": the button is the menu's own action " << id;
            EXPECT_EQ(enabled, button->isEnabled())
                << when << ": " << button->toolTip().toStdString() << " differs from its menu item";
        }
    };
    check("no document");
    Open(s_results);
    CKavDoc* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    check("opened in playback");
    Trigger(ID_DOC_RUN_START);
    check("started");
    clock.Advance(1000);
    QApplication::processEvents();
    check("a frame later");
    Trigger(ID_DOC_RUN_STOP);
    check("stopped");
    if (results->IsCommandEnabled(ID_DOC_RUN_REWIND)) {
        Trigger(ID_DOC_RUN_REWIND);
        check("rewinding");
    }
    clock.Advance(2000);
    QApplication::processEvents();
    check("rewound");
    // A second document, then the first closed: the other one's states.
    Open(s_second);
    check("a second document");
    area->setActiveSubWindow(windows->GetFrames(&results->Reads()).front());
    QApplication::processEvents();
    Trigger(ID_DOC_FILE_CLOSE);
    check("the first closed");
    EXPECT_EQ(manager->CountOpenDocuments(), 1);
}

namespace {

// The frame number the Status panel shows ("Frame: N of M"); 0 when it shows none.
int StatusPanelFrame(const CStatusView& status)
{
    for (const CStatusPanelItem& item : status.GetPanel().items)
        if (item.text.startsWith("Frame: ")) return item.text.section(' ', 1, 1).toInt();
    return 0;
}

} // namespace

// A processed run played back through the user's commands (Start, Rewind, F8, Shift+F8, Fast
// Forward, a frame chosen by number): after each, every window of the document shows the
// document's current frame. A window is behind when what it shows differs from what it shows
// once told to read the document again; the Status panel also names the frame.
TEST_F(MainFrameWindowsTest, EveryWindowFollowsTheCurrentFrameThroughPlayback)
{
    Open(s_results);
    CKavDoc* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (windows->IsDisplayCommandEnabled(command.id, &results->Reads()))
            windows->OpenWindow(command.id, &results->Reads());
    QApplication::processEvents();
    CStatusView* status = nullptr;
    std::vector<QPointer<CKavFrame>> frames;
    for (CKavFrame* window : windows->GetFrames(&results->Reads())) {
        frames.emplace_back(window);
        if (window->GetViewName() == "Status") status = dynamic_cast<CStatusView*>(window->GetKavView());
    }
    ASSERT_NE(status, nullptr);
    ASSERT_GE(frames.size(), 5u) << "the document's windows";
    const int count = results->Reads().GetFrameCount();
    ASSERT_GE(count, 4) << "frames to move between";

    const auto check = [&](const char* after, int expected) {
        SCOPED_TRACE(after);
        QApplication::processEvents();
        EXPECT_EQ(results->Reads().GetCurrentFrame(), expected);
        EXPECT_EQ(StatusPanelFrame(*status), expected) << "the Status panel's frame";
        for (const QPointer<CKavFrame>& window : frames) {
            if (!window || !window->GetKavView()) continue;
            CKavView* view = window->GetKavView();
            // Room to draw, as the window has on the screen.
            if (view->viewport()->width() < 200 || view->viewport()->height() < 150) window->resize(700, 500);
            QApplication::processEvents();
            const QImage shown = view->RenderToImage();
            view->RefreshView();
            const QImage read = view->RenderToImage();
            EXPECT_TRUE(shown == read) << window->GetViewName().toStdString() << " shows another frame than the document's";
        }
    };
    check("opened", 1);
    Trigger(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    check("Start, played to the end", count);
    Trigger(ID_DOC_RUN_REWIND);
    clock.RunUntilIdle();
    check("Control > Rewind", 1);
    // The keys as the menus show them, to the main window.
    QApplication::setActiveWindow(frame.get());
    frame->Views().UpdateViewCommands();
    frame->Documents().UpdateDocumentCommands();
    QTest::keyClick(frame.get(), Qt::Key_F8);
    clock.RunUntilIdle();
    check("F8", 2);
    QTest::keyClick(frame.get(), Qt::Key_F8);
    clock.RunUntilIdle();
    check("F8 again", 3);
    QTest::keyClick(frame.get(), Qt::Key_F8, Qt::ShiftModifier);
    clock.RunUntilIdle();
    check("Shift+F8", 2);
    frame->Documents().UpdateDocumentCommands();
    Trigger(ID_DOC_RUN_FAST_FORWARD);
    clock.RunUntilIdle();
    check("Control > Fast Forward", count);
    // A frame chosen by number in the Frame dialog (the program's dialogs, as the program makes
    // them).
    ui.MakeDocumentDialogs(frame.get());
    const int chosen = count - 1;
    WhenModalOpens([chosen](QWidget* modal) {
        if (auto* edit = modal->findChild<QLineEdit*>()) edit->setText(QString::number(chosen));
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    frame->Documents().UpdateDocumentCommands();
    Trigger(ID_MOVE_TO_FRAME);
    clock.RunUntilIdle();
    check("a frame chosen by number", chosen);
    // Minimised and shown again, the Status panel still shows that frame.
    QWidget* statusFrame = status->parentWidget();
    while (statusFrame && !qobject_cast<QMdiSubWindow*>(statusFrame)) statusFrame = statusFrame->parentWidget();
    ASSERT_NE(statusFrame, nullptr);
    statusFrame->showMinimized();
    QApplication::processEvents();
    statusFrame->showNormal();
    check("the Status window minimised and restored", chosen);
}

// Window > Cascade with ten windows, the active one not at the top of the stack (a run brings
// its windows up without activating them): the active window ends in front and active, every
// other title shows.
TEST_F(MainFrameWindowsTest, CascadePutsTheActiveWindowInFrontWithEveryTitleShowing)
{
    Open(s_results);
    CKavDoc* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    const auto visibleCount = [&] {
        int n = 0;
        for (QMdiSubWindow* window : area->subWindowList()) n += window->isVisible() ? 1 : 0;
        return n;
    };
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (visibleCount() < 10 && windows->IsDisplayCommandEnabled(command.id, &results->Reads()))
            windows->OpenWindow(command.id, &results->Reads());
    QApplication::processEvents();
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : area->subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible()) shown.push_back(window);
    ASSERT_GE(shown.size(), 6u);
    QMdiSubWindow* active = shown[shown.size() / 2];
    area->setActiveSubWindow(active);
    QApplication::processEvents();
    for (QMdiSubWindow* window : shown)
        if (window != active) window->raise();
    QApplication::processEvents();
    ASSERT_NE(Topmost(), active);
    ASSERT_EQ(area->activeSubWindow(), active);
    Trigger(ID_WINDOW_CASCADE);
    QDir().mkpath(kArtifacts);
    EXPECT_TRUE(frame->grab().save(kArtifacts + "/cascade-active-in-front.png"));
    EXPECT_EQ(area->activeSubWindow(), active);
    EXPECT_EQ(Topmost(), active);
    for (QMdiSubWindow* window : shown)
        if (window != active) {
            EXPECT_GT(UncoveredTitleWidth(*area, window), 50) << window->windowTitle().toStdString();
        }
}

// A window opened while the area is short (a fourth document's Status window, a window whose
// usual place lies below what shows) opens inside the visible area.
TEST_F(MainFrameWindowsTest, ANewWindowOpensInsideTheVisibleArea)
{
    Open(s_results);
    Open(s_second);
    Open(s_third);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Trigger(ID_WINDOW_ARRANGE_ALL);
    CKavDoc* third = DataDocumentOf(windows->FindOpenDocument(s_third));
    ASSERT_NE(third, nullptr);
    // Every window the document can show, each where it opens.
    const QRect visible(QPoint(0, 0), area->viewport()->size());
    for (const CDisplayCommand& command : DisplayCommandTable()) {
        if (!windows->IsDisplayCommandEnabled(command.id, &third->Reads())) continue;
        windows->OpenWindow(command.id, &third->Reads());
        QApplication::processEvents();
        QMdiSubWindow* opened = area->activeSubWindow();
        ASSERT_NE(opened, nullptr) << command.windowName;
        EXPECT_TRUE(visible.contains(opened->geometry())) << command.windowName << " opened at "
                                                          << opened->geometry().y() << " in an area of "
                                                          << visible.height() << " pixels";
    }
}

// At 1280x800 the mouse rests on every grey item of every menu, with no document, with a
// played-back document and while it runs: the reason each says on the status line never widens
// the main window; one too long for the line is cut there and whole in the line's tip.
TEST_F(MainFrameWindowsTest, AGreyItemsReasonNeverWidensTheMainWindow)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    const QSize size = frame->size();
    ASSERT_EQ(size, QSize(1280, 800));
    CMainFrameStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    auto* prompt = bar->findChild<QLabel*>("PromptPane");
    ASSERT_NE(prompt, nullptr);
    int reasons = 0, cut = 0;
    bool pictured = false;
    const auto pointAtGreyItems = [&](QMenu* menu, const QString& path, const char* when, auto& self) -> void {
        menu->popup(frame->mapToGlobal(QPoint(10, 30)));
        QApplication::processEvents();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            const QString item = path + " > " + QString(action->text()).remove('&').section('\t', 0, 0);
            if (action->menu()) {
                self(action->menu(), item, when, self);
                menu->popup(frame->mapToGlobal(QPoint(10, 30)));
                QApplication::processEvents();
                continue;
            }
            if (action->isEnabled()) continue;
            bar->SetPromptText(QString());
            const QPointF at = menu->actionGeometry(action).center();
            QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &move);
            QApplication::processEvents();
            const std::string where = std::string(when) + ": " + item.toStdString();
            EXPECT_EQ(frame->size(), size) << where << " widened the window";
            EXPECT_LE(frame->minimumSizeHint().width(), size.width()) << where;
            const QString reason = bar->PromptText();
            if (reason == "Ready") continue;
            ++reasons;
            const QString shown = bar->ShownPromptText();
            EXPECT_LE(prompt->fontMetrics().horizontalAdvance(shown), prompt->contentsRect().width()) << where;
            if (shown != reason) {
                ++cut;
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << where << ": " << shown.toStdString();
                EXPECT_EQ(bar->PromptTip(), reason) << where << ": the whole reason in the tip";
            }
            if (!pictured && action->data().toUInt() == ID_SETUP_GAS_CALIBRATION) {
                pictured = true;
                EXPECT_TRUE(frame->grab().save(kArtifacts + "/grey-item-reason-1280x800.png"));
            }
        }
        menu->close();
        QApplication::processEvents();
    };
    const auto walk = [&](const char* when) {
        frame->Documents().UpdateDocumentCommands();
        frame->Views().UpdateViewCommands();
        for (QAction* top : frame->menuBar()->actions())
            if (top->isVisible() && top->menu())
                pointAtGreyItems(top->menu(), QString(top->text()).remove('&'), when, pointAtGreyItems);
        EXPECT_EQ(frame->size(), size) << when;
    };
    walk("no document");
    Open(s_results);
    walk("a document in playback");
    Trigger(ID_DOC_RUN_START);
    walk("the document playing");
    clock.RunUntilIdle();
    QApplication::processEvents();
    EXPECT_GT(reasons, 20) << "grey items said why";
    EXPECT_GT(cut, 0) << "some reason is longer than the line at 1280 pixels";
    EXPECT_TRUE(pictured) << "Setup > Gas Calibration was grey with its reason";
}

namespace {

// The window with the device status windows (windows of their own) painted where they stand.
QImage GrabWithStatusWindows(CMainFrame& frame)
{
    QImage picture = frame.grab().toImage();
    QPainter painter(&picture);
    for (CDataTipWindow* tip : frame.findChildren<CDataTipWindow*>())
        if (tip->isVisible()) painter.drawPixmap(tip->mapToGlobal(QPoint(0, 0)) - frame.mapToGlobal(QPoint(0, 0)), tip->grab());
    return picture;
}

} // namespace

// Two documents with the positioner and liquid-nitrogen windows shown: every arranged window
// keeps the least size its chart is read at, no status window covers a document window, and
// the pictures of the window at both sizes are kept for a look.
TEST_F(MainFrameWindowsTest, TwoDocumentsAndTheStatusWindowsFit)
{
    QDir().mkpath(kArtifacts);
    struct Size {
        QSize size;
        const char* picture;
    };
    for (const Size& s : {Size{QSize(1280, 800), "two-documents-1280x800.png"},
                          Size{QSize(1600, 1000), "two-documents-1600x1000.png"}}) {
        frame->setGeometry(QRect(QPoint(0, 0), s.size));
        QApplication::processEvents();
        if (manager->CountOpenDocuments() == 0) {
            Open(s_results);
            Open(s_second);
            Trigger(ID_WINDOW_POSITIONER);
            Trigger(ID_WINDOW_LN2);
        }
        ASSERT_EQ(manager->CountOpenDocuments(), 2);
        Trigger(ID_WINDOW_ARRANGE_ALL);
        // Both played to their last frame: the charts full.
        for (CKavDoc* document : manager->GetDocuments())
            if (document->IsCommandEnabled(ID_DOC_RUN_START)) document->OnCommand(ID_DOC_RUN_START);
        clock.RunUntilIdle();
        QApplication::processEvents();

        std::vector<QRect> tips;
        for (CDataTipWindow* tip : frame->findChildren<CDataTipWindow*>())
            if (tip->isVisible()) tips.emplace_back(tip->mapToGlobal(QPoint(0, 0)), tip->size());
        ASSERT_EQ(tips.size(), 2u) << "the positioner and liquid-nitrogen windows";
        int views = 0;
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (!window->isVisible()) continue;
            ++views;
            // What shows of the window: its part inside the area's viewport.
            const QRect viewport(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
            const QRect place = QRect(area->viewport()->mapToGlobal(window->pos()), window->size()) & viewport;
            for (const QRect& tip : tips)
                EXPECT_FALSE(place.intersects(tip)) << s.picture << ": a status window covers "
                                                    << window->windowTitle().toStdString();
            EXPECT_LE(window->geometry().right(), area->viewport()->width() - 1)
                << s.picture << ": " << window->windowTitle().toStdString() << " is cut at the right";
            auto* kav = qobject_cast<CKavFrame*>(window);
            if (kav && kav->GetViewName() != "Status") {
                EXPECT_GE(window->height(), kMinArrangedHeight) << s.picture << " " << window->windowTitle().toStdString();
                EXPECT_GE(window->width(), kMinArrangedWidth) << s.picture << " " << window->windowTitle().toStdString();
            }
        }
        EXPECT_GE(views, 4) << "each document's status and charts";
        EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + "/" + s.picture));
    }
}

// The status windows shown after the documents were arranged (as a live run shows them at its
// first frame): the windows are arranged again around the corner they take, none under them
// and none past the area's right edge.
TEST_F(MainFrameWindowsTest, StatusWindowsShownLaterLeaveNoWindowCutAtTheRight)
{
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Open(s_results);
    Open(s_second);
    Trigger(ID_WINDOW_ARRANGE_ALL);
    QApplication::processEvents();
    Trigger(ID_WINDOW_POSITIONER);
    Trigger(ID_WINDOW_LN2);
    clock.RunUntilIdle();
    QApplication::processEvents();
    std::vector<QRect> tips;
    for (CDataTipWindow* tip : frame->findChildren<CDataTipWindow*>())
        if (tip->isVisible()) tips.emplace_back(tip->mapToGlobal(QPoint(0, 0)), tip->size());
    ASSERT_EQ(tips.size(), 2u);
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (!window->isVisible()) continue;
        EXPECT_LE(window->geometry().right(), area->viewport()->width() - 1)
            << window->windowTitle().toStdString() << " is cut at the right";
        const QRect place(area->viewport()->mapToGlobal(window->pos()), window->size());
        for (const QRect& tip : tips)
            EXPECT_FALSE(place.intersects(tip)) << window->windowTitle().toStdString() << " lies under a status window";
    }
}

// Three documents with both device status windows at 1280x800, through Arrange All, Tile and
// Cascade from the Window menu: no document window lies under a status window, and after
// Arrange All the windows below the status windows' corner reach as far right as those do:
// only the corner is kept, not a strip of the area's full height.
TEST_F(MainFrameWindowsTest, StatusWindowsKeepOnlyTheirCornerOfTheArea)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Open(s_results);
    Open(s_second);
    Open(s_third);
    Trigger(ID_WINDOW_POSITIONER);
    Trigger(ID_WINDOW_LN2);
    clock.RunUntilIdle();
    QApplication::processEvents();
    std::vector<QRect> tips;
    int tipsRight = 0, tipsBottom = 0;
    for (CDataTipWindow* tip : frame->findChildren<CDataTipWindow*>())
        if (tip->isVisible()) {
            tips.emplace_back(tip->mapToGlobal(QPoint(0, 0)), tip->size());
            tipsRight = std::max(tipsRight, tips.back().right());
            tipsBottom = std::max(tipsBottom, tips.back().bottom());
        }
    ASSERT_EQ(tips.size(), 2u) << "the positioner and liquid-nitrogen windows";
    const auto placeOf = [&](QMdiSubWindow* window) {
        return QRect(area->viewport()->mapToGlobal(window->pos()), window->size());
    };
    bool pictured = false;
    for (unsigned command : {unsigned(ID_WINDOW_ARRANGE_ALL), unsigned(ID_WINDOW_TILE_HORZ), unsigned(ID_WINDOW_CASCADE),
                             unsigned(ID_WINDOW_ARRANGE_ALL)}) {
        Trigger(command);
        int shown = 0, belowReachingRight = 0;
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (!window->isVisible()) continue;
            ++shown;
            const QRect place = placeOf(window);
            for (const QRect& tip : tips)
                EXPECT_FALSE(place.intersects(tip))
                    << command << ": " << window->windowTitle().toStdString() << " lies under a status window";
            if (command == ID_WINDOW_ARRANGE_ALL && place.top() > tipsBottom && place.right() >= tipsRight) ++belowReachingRight;
        }
        EXPECT_EQ(shown, 9) << command;
        if (command == ID_WINDOW_ARRANGE_ALL) {
            EXPECT_GE(belowReachingRight, 2) << "the third document's charts below the corner take the area's full width";
        }
        if (command == ID_WINDOW_TILE_HORZ)
            EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + "/three-documents-tiled-status-windows-1280x800.png"));
        else if (command == ID_WINDOW_ARRANGE_ALL && !pictured)
            pictured = GrabWithStatusWindows(*frame).save(kArtifacts + "/three-documents-status-windows-1280x800.png");
    }
    EXPECT_TRUE(pictured);
}

// A third document at 1280x800, then in a lower window, and at 1600x1000: the charts keep their
// least size and none is cut at the right; at 1280x800 the documents stand side by side, every
// chart in sight without scrolling; only when even that does not fit (640 high) the area scrolls
// down to the last band.
TEST_F(MainFrameWindowsTest, AThirdDocumentKeepsTheChartsReadable)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Open(s_results);
    Open(s_second);
    Open(s_third);
    Trigger(ID_WINDOW_POSITIONER);
    ASSERT_EQ(manager->CountOpenDocuments(), 3);
    for (const QSize size : {QSize(1280, 800), QSize(1280, 640), QSize(1600, 1000)}) {
        const int height = size.height();
        frame->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
        Trigger(ID_WINDOW_ARRANGE_ALL);
        int charts = 0;
        int lowest = 0;
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (!window->isVisible()) continue;
            lowest = std::max(lowest, window->geometry().bottom());
            auto* kav = qobject_cast<CKavFrame*>(window);
            if (!kav || kav->GetViewName() == "Status") continue;
            ++charts;
            EXPECT_GE(window->height(), kMinArrangedHeight) << height << " " << window->windowTitle().toStdString();
            EXPECT_GE(window->width(), kMinArrangedWidth) << height << " " << window->windowTitle().toStdString();
            EXPECT_LE(window->geometry().right(), area->viewport()->width() - 1)
                << height << " " << window->windowTitle().toStdString();
        }
        EXPECT_EQ(charts, 6);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), lowest >= area->viewport()->height()) << height;
        if (height == 640) EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << "three bands do not fit in 640";
        else EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << size.width() << "x" << height << ": no chart out of sight";
        EXPECT_TRUE(GrabWithStatusWindows(*frame).save(
            kArtifacts + QStringLiteral("/three-documents-%1x%2.png").arg(size.width()).arg(height)));
    }
}

// Documents opened one after another at 1280x800 with the device status windows, until
// their bands at the charts' least height no longer fit and the area scrolls: each document's
// windows open in sight, their title bars and top-left corners inside the area's visible part
// and enough of each shown to be used. Arrange All then starts again from the area's top,
// leaving no empty stretch above the first document.
TEST_F(MainFrameWindowsTest, EachNewDocumentsWindowsOpenInSight)
{
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Trigger(ID_WINDOW_POSITIONER);
    Trigger(ID_WINDOW_LN2);
    clock.RunUntilIdle();
    QApplication::processEvents();
    std::vector<std::string> paths{s_results, s_second, s_third};
    for (int k = 4; k <= 5; ++k) {
        paths.push_back(Path("windows-run-" + std::to_string(k) + ".rlt"));
        std::filesystem::copy_file(s_results, paths.back(), std::filesystem::copy_options::overwrite_existing);
    }
    bool scrolled = false;
    for (const std::string& path : paths) {
        Open(path);
        CKavDoc* opened = DataDocumentOf(windows->FindOpenDocument(path));
        ASSERT_NE(opened, nullptr) << path;
        const QRect view(QPoint(0, 0), area->viewport()->size());
        int shown = 0;
        for (CKavFrame* window : windows->GetFrames(&opened->Reads())) {
            if (!window->isVisible()) continue;
            ++shown;
            const std::string name = window->windowTitle().toStdString();
            const QRect place = window->geometry();
            const int titleHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
            EXPECT_TRUE(view.contains(QRect(place.topLeft(), QSize(std::min(place.width(), 100), titleHeight))))
                << name << " at " << place.x() << "," << place.y() << " in a view of " << view.width() << "x" << view.height();
            const QRect seen = place & view;
            EXPECT_GE(seen.width(), std::min(place.width(), 200)) << name;
            EXPECT_GE(seen.height(), std::min(place.height(), 120)) << name;
        }
        EXPECT_GE(shown, 2) << path;
        scrolled = scrolled || area->verticalScrollBar()->value() > 0;
    }
    EXPECT_TRUE(scrolled) << "five documents' bands at the least height leave 1280x800: the area scrolled to the last";

    // Scrolled to the end by the user, then Arrange All.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    Trigger(ID_WINDOW_ARRANGE_ALL);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(area->verticalScrollBar()->minimum(), 0) << "nothing above the first band";
    CKavDoc* first = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(windows->GetFrames(&first->Reads()).front()->geometry().top(), 0);
}

// Five documents at 1280x800 leave the area scrolled to the last one's band, the first
// document's windows above the view. A window chosen from the Window menu's list, or an open one
// from Window > Display, becomes active and comes into sight: the area scrolls to it.
TEST_F(MainFrameWindowsTest, AWindowChosenFromTheWindowMenuComesIntoView)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    std::vector<std::string> paths{s_results, s_second, s_third};
    for (int k = 4; k <= 5; ++k) {
        paths.push_back(Path("windows-run-" + std::to_string(k) + ".rlt"));
        std::filesystem::copy_file(s_results, paths.back(), std::filesystem::copy_options::overwrite_existing);
    }
    for (const std::string& path : paths) Open(path);
    CKavDoc* first = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(first, nullptr);
    const auto windowOf = [&](const QString& name) -> CKavFrame* {
        for (CKavFrame* each : windows->GetFrames(&first->Reads()))
            if (each->GetViewName() == name) return each;
        return nullptr;
    };
    QMenu* windowMenu = WindowMenu();
    ASSERT_NE(windowMenu, nullptr);

    const auto fromTheList = [&](CKavFrame& target) {
        emit windowMenu->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : windowMenu->actions())
            if (action->objectName().startsWith("WindowListEntry") && action->text().endsWith(" " + target.windowTitle()))
                chosen = action;
        ASSERT_NE(chosen, nullptr) << target.windowTitle().toStdString() << " is not in the Window menu's list";
        chosen->trigger();
    };
    const auto fromDisplay = [&](CKavFrame& target) {
        emit windowMenu->aboutToShow();
        QMenu* displays = nullptr;
        for (QAction* action : windowMenu->actions())
            if (action->text() == "&Display") displays = action->menu();
        ASSERT_NE(displays, nullptr);
        emit displays->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : displays->actions())
            if (action->text() == target.GetViewName()) chosen = action;
        ASSERT_NE(chosen, nullptr) << target.GetViewName().toStdString();
        ASSERT_TRUE(chosen->isEnabled());
        chosen->trigger();
    };
    // Window > Display acts on the active document: the first one, made active by the list.
    const struct {
        const char* how;
        const char* window;
        std::function<void(CKavFrame&)> choose;
    } cases[] = {
        {"the Window menu's list", "Concentrations", fromTheList},
        {"Window > Display", "Status", fromDisplay},
    };
    for (const auto& each : cases) {
        CKavFrame* target = windowOf(QString::fromLatin1(each.window));
        ASSERT_NE(target, nullptr) << each.window;
        // As the user leaves it: scrolled to the end, the first document's windows above.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
        ASSERT_FALSE(OutOfSight(*target).empty()) << each.how << ": the window is in sight before it is chosen";
        ASSERT_NO_FATAL_FAILURE(each.choose(*target));
        QApplication::processEvents();
        EXPECT_EQ(area->currentSubWindow(), target) << each.how;
        EXPECT_EQ(OutOfSight(*target), "") << each.how;
    }
    EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + "/window-menu-brings-into-view-1280x800.png"));
}

// Tools > Alignment with a results document open at 1024x768, the positioner and
// liquid-nitrogen boxes up: the run's document applies its FTIR setup, which opens its alignment
// and single-beam windows and arranges all documents from the area's top; its band, two rows
// high beside the boxes, leaves the area's height. Every window of the run opens in sight, the
// area scrolled to them.
TEST_F(MainFrameWindowsTest, ATestRunsWindowsOpenInSight)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1024, 768));
    QApplication::processEvents();
    Trigger(ID_WINDOW_POSITIONER);
    Trigger(ID_WINDOW_LN2);
    clock.RunUntilIdle();
    Open(s_results);
    CKavDoc* run = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunAlignment(run));
    int shown = 0;
    bool alignment = false;
    for (CKavFrame* window : windows->GetFrames(&run->Reads())) {
        if (!window->isVisible()) continue;
        ++shown;
        alignment = alignment || window->GetViewName() == "Alignment";
        EXPECT_EQ(OutOfSight(*window), "");
    }
    EXPECT_GE(shown, 3);
    EXPECT_TRUE(alignment) << "the run shows no Alignment window";
    EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + "/test-run-windows-1024x768.png"));
}

// A results document and the alignment run, nine windows in all, tiled from the Window menu at
// 1280x800 and at 900x600: the alignment readout's labels stay whole (its values go under them
// when a label and its value do not fit side by side), and no number of the concentrations chart
// is written on its bar or under the plot among the names.
TEST_F(MainFrameWindowsTest, TiledReadoutsKeepTheirLabelsWhole)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Open(s_results);
    CKavDoc* results = DataDocumentOf(windows->FindOpenDocument(s_results));
    ASSERT_NE(results, nullptr);
    CKavDoc* run = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunAlignment(run));
    const auto shownWindows = [&] {
        int shown = 0;
        for (QMdiSubWindow* window : area->subWindowList()) shown += window->isVisible() ? 1 : 0;
        return shown;
    };
    for (unsigned more : {ID_WINDOW_CONCENTRATIONS_TEXT, ID_WINDOW_FILE_HEADER, ID_WINDOW_ABSORBANCE,
                          ID_WINDOW_SIGNAL_SINGLE_BEAM, ID_WINDOW_TRANSMITTANCE})
        for (CKavDoc* document : {results, run})
            if (shownWindows() < 9) windows->OpenWindow(more, &document->Reads());
    QApplication::processEvents();
    ASSERT_EQ(shownWindows(), 9);
    CAlignmentView* alignment = nullptr;
    for (CKavFrame* each : windows->GetFrames(&run->Reads()))
        if (auto* view = dynamic_cast<CAlignmentView*>(each->GetKavView())) alignment = view;
    ASSERT_NE(alignment, nullptr);
    // A reading to show beside the labels, as after the run's first scan (without one the window
    // shows no value, and a label has all the room).
    CScanHdr& header = run->Reads().GetSignalInterferogram()->GetScanHeader();
    header.SetScansCoAdded(1);
    header.SetZpdPeakToPeakRaw(static_cast<uint16_t>(2.195f * 512));
    header.SetPercentFullScale(30.0f);

    QMenu* windowMenu = WindowMenu();
    ASSERT_NE(windowMenu, nullptr);
    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        frame->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
        emit windowMenu->aboutToShow();
        QAction* tile = nullptr;
        for (QAction* action : windowMenu->actions())
            if (action->text() == "&Tile") tile = action;
        ASSERT_NE(tile, nullptr);
        tile->trigger();
        QApplication::processEvents();

        (void)alignment->grab();
        // Whole: on one line or on more, never shortened.
        const std::array<QString, 2> whole{"ZPD P-P:", "% Full Scale:"};
        for (size_t k = 0; k < whole.size(); ++k) {
            QString drawn = alignment->GetDrawnLabels()[k];
            EXPECT_EQ(drawn.replace(u'\n', u' ').trimmed().toStdString(), whole[k].toStdString())
                << what << ": the alignment window's label in a view of " << alignment->viewport()->width() << "x"
                << alignment->viewport()->height();
        }

        int numbers = 0;
        for (CKavFrame* each : windows->GetFrames(&results->Reads())) {
            auto* chart = dynamic_cast<CCurrentInterceptsView*>(each->GetKavView());
            if (!chart || !each->isVisible()) continue;
            (void)chart->grab();
            const CInterceptsChartLayout* l = chart->GetScreenLayout();
            ASSERT_NE(l, nullptr) << what;
            for (size_t i = 0; i < l->labels.size(); ++i) {
                const CValueLabel& label = l->labels[i];
                if (label.place.isEmpty()) continue;
                ++numbers;
                const CBarEntry& e = l->entries[i];
                const int barLeft = l->SlotLeft(static_cast<int>(i)) + static_cast<int>(l->slotWidth / 6);
                const int zeroY = l->YOf(std::max(0.0, double(l->axisBottom)));
                const int barTop = e.notDetected || e.noData ? zeroY : l->YOf(e.value);
                const QRect bar(QPoint(barLeft, std::min(barTop, zeroY)),
                                QPoint(barLeft + static_cast<int>(l->slotWidth * 2 / 3), std::max(barTop, zeroY)));
                EXPECT_FALSE(label.place.intersects(bar.adjusted(0, -l->dy, l->dx, 0)))
                    << what << ": " << label.tip.toStdString() << " written on its bar";
                EXPECT_LE(label.place.bottom(), l->plotBottom) << what << ": " << label.tip.toStdString() << " under the plot";
            }
        }
        EXPECT_GT(numbers, 0) << what;
        EXPECT_TRUE(GrabWithStatusWindows(*frame).save(
            kArtifacts + QStringLiteral("/nine-windows-tiled-%1x%2.png").arg(size.width()).arg(size.height())));
    }
}

// Window > Tile chosen from the Window menu as a user does, with two results documents and a
// data file's document at 1280x800: every tiled window stays in the area, and the Signal
// Interferogram keeps its plot: a layout with room for it and both axes drawn along its edges.
TEST_F(MainFrameWindowsTest, TileFromTheWindowMenuKeepsTheInterferogramsAxes)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Open(s_results);
    Open(s_second);
    const std::string run = SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.dat";
    Open(run);
    CKavDoc* data = DataDocumentOf(windows->FindOpenDocument(run));
    ASSERT_NE(data, nullptr);
    CKavFrame* interferogram = nullptr;
    for (CKavFrame* each : windows->GetFrames(&data->Reads()))
        if (each->GetViewName() == "Signal Interferogram") interferogram = each;
    ASSERT_NE(interferogram, nullptr);

    QMenu* windowMenu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Window") windowMenu = top->menu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    QAction* tile = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->text() == "&Tile") tile = action;
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->isEnabled());
    tile->trigger();
    QApplication::processEvents();

    int tiled = 0;
    for (QMdiSubWindow* window : area->subWindowList()) {
        if (!window->isVisible()) continue;
        ++tiled;
        EXPECT_TRUE(area->viewport()->rect().contains(window->geometry())) << window->windowTitle().toStdString();
    }
    EXPECT_GE(tiled, 7);
    EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + "/tiled-1280x800.png"));

    auto* plot = dynamic_cast<CLineGraphics*>(interferogram->GetKavView());
    ASSERT_NE(plot, nullptr);
    const QImage image = plot->RenderToImage();
    const CPlotLayout& layout = plot->GetLayout();
    ASSERT_FALSE(layout.tooSmall) << "a plot " << plot->viewport()->width() << "x" << plot->viewport()->height();
    ASSERT_GT(layout.width, 50);
    ASSERT_GT(layout.height, 30);
    ASSERT_TRUE(QRect(QPoint(0, 0), image.size()).contains(QRect(QPoint(layout.x0, layout.Top()), QPoint(layout.Right(), layout.y0))));
    // The axes: the left edge and the bottom edge of the plot in the axes' colour (a trace may
    // cross them here and there).
    const QColor axis = image.pixelColor(layout.x0, layout.y0);
    const QColor background = image.pixelColor(layout.x0 - 2, layout.Top() + layout.height / 2);
    ASSERT_NE(axis, background);
    int onLeft = 0, onBottom = 0;
    for (int y = layout.Top(); y <= layout.y0; ++y) onLeft += image.pixelColor(layout.x0, y) == axis;
    for (int x = layout.x0; x <= layout.Right(); ++x) onBottom += image.pixelColor(x, layout.y0) == axis;
    EXPECT_GE(onLeft, layout.height * 8 / 10);
    EXPECT_GE(onBottom, layout.width * 8 / 10);
}

namespace {

// A rectangle of text or a window, named for the failure message.
struct CNamedRect {
    std::string name;
    QRect rect;
};

// Every pair of the rectangles that overlap, as "a over b" lines.
std::vector<std::string> Overlaps(const std::vector<CNamedRect>& rects)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].rect.intersects(rects[j].rect))
                found.push_back(rects[i].name + " over " + rects[j].name);
    return found;
}

std::string Describe(const QRect& r)
{
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

} // namespace

// Three documents (two results files and a data file) opened from the File menu while the
// positioner and liquid-nitrogen boxes float over the area, at their default sizes and then
// tiled from the Window menu at 1280x800: no window lies under a floating box, every chart's tick
// labels as laid out stay apart from each other and from the cursor readout, and the history
// legends show whole rows, never a row cut by the window's edge.
TEST_F(MainFrameWindowsTest, TiledChartsKeepTheirTextApart)
{
    QDir().mkpath(kArtifacts);
    frame->setGeometry(QRect(0, 0, 1280, 800));
    QApplication::processEvents();
    Trigger(ID_WINDOW_POSITIONER);
    Trigger(ID_WINDOW_LN2);
    clock.RunUntilIdle();
    QApplication::processEvents();
    Open(s_results);
    Open(s_second);
    const std::string run = SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.dat";
    Open(run);
    ASSERT_EQ(manager->CountOpenDocuments(), 3);
    clock.RunUntilIdle();
    QApplication::processEvents();
    QMenu* windowMenu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Window") windowMenu = top->menu();
    ASSERT_NE(windowMenu, nullptr);
    // As an operator watches a run: two more of a document's spectrum windows opened from
    // Window > Display (those it has data for), ten windows in all.
    int opened = 0;
    for (const std::string& path : {run, s_results}) {
        CKavDoc* document = DataDocumentOf(windows->FindOpenDocument(path));
        ASSERT_NE(document, nullptr);
        for (const char* name : {"Absorbance Spectrum", "Transmittance Spectrum", "Signal Single Beam Spectrum",
                                 "Background Single Beam Spectrum", "Background Interferogram", "Signal Interferogram"}) {
            if (opened == 2) break;
            area->setActiveSubWindow(windows->GetFrames(&document->Reads()).front());
            QApplication::processEvents();
            emit windowMenu->aboutToShow();
            QMenu* displays = nullptr;
            for (QAction* action : windowMenu->actions())
                if (action->text() == "&Display") displays = action->menu();
            ASSERT_NE(displays, nullptr);
            emit displays->aboutToShow();
            QAction* open = nullptr;
            for (QAction* action : displays->actions())
                if (action->text() == name) open = action;
            ASSERT_NE(open, nullptr) << name;
            if (!open->isEnabled()) continue;
            const auto before = area->subWindowList().size();
            open->trigger();
            clock.RunUntilIdle();
            QApplication::processEvents();
            if (area->subWindowList().size() > before) ++opened;
        }
    }
    ASSERT_EQ(opened, 2);

    const auto check = [&](const std::string& stage) {
        std::vector<CNamedRect> boxes;
        for (CDataTipWindow* tip : frame->findChildren<CDataTipWindow*>())
            if (tip->isVisible()) boxes.push_back({"floating box", QRect(tip->mapToGlobal(QPoint(0, 0)), tip->size())});
        EXPECT_EQ(boxes.size(), 2u) << stage;
        int plots = 0, legends = 0;
        for (QMdiSubWindow* window : area->subWindowList()) {
            if (!window->isVisible()) continue;
            const std::string title = window->windowTitle().toStdString();
            std::vector<CNamedRect> windowAndBoxes = boxes;
            windowAndBoxes.push_back({title, QRect(area->viewport()->mapToGlobal(window->pos()), window->size())});
            for (const std::string& overlap : Overlaps(windowAndBoxes)) ADD_FAILURE() << stage << ": " << overlap;
            auto* kav = qobject_cast<CKavFrame*>(window);
            if (!kav) continue;
            if (auto* plot = dynamic_cast<CLineGraphics*>(kav->GetKavView())) {
                if (!plot->HasPlot()) continue;
                plot->ShowCursorAtMiddle();
                (void)plot->grab();
                if (plot->GetLayout().tooSmall) continue;
                ++plots;
                const CLineGraphics::CLaidOutText& text = plot->GetLaidOutText();
                EXPECT_GE(text.xLabels.size(), 2u) << stage << ": " << title;
                EXPECT_GE(text.yLabels.size(), 2u) << stage << ": " << title;
                EXPECT_FALSE(text.readout.isEmpty()) << stage << ": " << title;
                std::vector<CNamedRect> laidOut{{"the readout " + Describe(text.readout), text.readout}};
                for (const QRect& r : text.xLabels) laidOut.push_back({"an x label " + Describe(r), r});
                for (const QRect& r : text.yLabels) laidOut.push_back({"a y label " + Describe(r), r});
                for (const std::string& overlap : Overlaps(laidOut)) ADD_FAILURE() << stage << ": " << title << ": " << overlap;
                for (const CNamedRect& label : laidOut)
                    EXPECT_TRUE(plot->rect().contains(label.rect))
                        << stage << ": " << title << ": " << label.name << " is cut by the view's edge " << Describe(plot->rect());
                // Both ends of each axis keep their labels; labels between are left out only in the
                // plot's own font, when no smaller screen font holds them all.
                const int plotPixels = QFontInfo(plot->GetFittedScreenFont()).pixelSize();
                for (const auto& [axis, kept, ticks, pixels] :
                     {std::tuple{"x", text.xKept, text.xTicks, text.xFontPixels}, std::tuple{"y", text.yKept, text.yTicks, text.yFontPixels}}) {
                    ASSERT_FALSE(kept.empty()) << stage << ": " << title << ": " << axis;
                    EXPECT_EQ(kept.front(), 0u) << stage << ": " << title << ": the " << axis << " axis's first label";
                    EXPECT_EQ(kept.back(), ticks - 1) << stage << ": " << title << ": the " << axis << " axis's last label";
                    if (kept.size() < ticks) {
                        EXPECT_EQ(pixels, plotPixels) << stage << ": " << title << ": " << ticks - kept.size() << " of the " << axis
                                                    << " axis's labels left out in a font of " << pixels << " pixels";
                    }
                }
            } else if (auto* history = dynamic_cast<CPreviousInterceptsView*>(kav->GetKavView())) {
                (void)history->grab();
                const QRect inSight(history->GetScrollPosition(), history->viewport()->size());
                for (const QRect& name : history->GetLegendNameRects()) {
                    ++legends;
                    EXPECT_TRUE(!name.intersects(inSight) || inSight.contains(name))
                        << stage << ": " << title << ": a legend name " << Describe(name) << " is cut by the window's edge "
                        << Describe(inSight);
                }
            }
        }
        EXPECT_GE(plots, 1) << stage << ": the data file's interferogram";
        EXPECT_GE(legends, 1) << stage << ": a history legend";
        EXPECT_TRUE(GrabWithStatusWindows(*frame).save(kArtifacts + QString::fromStdString("/layout-" + stage + "-1280x800.png")));
    };
    check("default");

    emit windowMenu->aboutToShow();
    QAction* tile = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->text() == "&Tile") tile = action;
    ASSERT_NE(tile, nullptr);
    tile->trigger();
    QApplication::processEvents();
    check("tiled");
}
