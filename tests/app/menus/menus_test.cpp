// The main window's menus over every window of the demo documents and of a chemical setup,
// offscreen: which bar shows for which window, every enabled view command triggered with what it
// must change, the context menu of each view, the keys, printing, graphic export and copy, and
// the future scan time warning.

#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/document/document_manager.h"
#include "app/shell/command_ids.h"
#include "app/shell/disabled_item_reasons.h"
#include "app/shell/main_frame_status_bar.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "app/shell/main_frame.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_commands.h"
#include "app/shell/option_commands.h"
#include "app/shell/view_commands.h"
#include "app/station/station.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/display_commands.h"
#include "app/windows/document_windows.h"
#include "core/spectra/scan_header.h"
#include "core/util/path_utils.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"
#include "plotting/text/chemical_sort_font_scroll_view.h"
#include "plotting/text/concentration_units_font_scroll_view.h"
#include "processing/execution/algorithms_execution.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/algorithms_list_box.h"
#include "processing/ui/signal_processing_information_dialog.h"
#include "tests/support-qt/modal_dialogs.h"
#include "tests/app/shell/main_frame_over_demo_test.h"
#include "tests/app/windows/windows_test_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <ctime>
#include <fstream>
#include <map>
#include <set>

namespace {

const QString kArtifacts = QStringLiteral(SORVANE_TEST_BUILD_DIR "/artifacts");
const std::string kBuiltRun = SORVANE_TEST_BUILD_DIR "/data/demo-run/demo-run.dat";

// The submenus whose items are one choice among several: choosing the current one changes
// nothing, by design.
const QStringList kChoiceMenus = {"Concentration &Units", "&Weather Units", "St&yle", "S&ort", "&Chart", "&Rose Scale"};

// Answers every modal dialog while armed: the dialog's title is kept; print dialogs are
// accepted (the printer writes a PDF), every other dialog is cancelled.
class CModalAnswerer {
public:
    CModalAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog || dialog == m_last) return;
            m_last = dialog;
            titles.push_back(dialog->windowTitle());
            if (qobject_cast<QPrintDialog*>(dialog)) dialog->accept();
            else dialog->reject();
        });
        m_timer.start(5);
    }
    std::vector<QString> titles;

private:
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

class MenusTest : public CMainFrameOverDemoTest {
protected:
    static void SetUpTestSuite()
    {
        CDemoStationTest::SetUpTestSuite();
        s_results = Path("menus-run.rlt");
        MakeDemoResultsFile(Station(), s_results);
    }

    void SetUp() override
    {
        CDemoStationTest::SetUp();
        ASSERT_TRUE(PathExists(s_results));
        MakeFrame(QSize(1280, 900), true);
        // The dialogs that take files or names answer from the test.
        exportChooser = [this](const std::string&, const std::string& extension, const std::string&) {
            exported = Path("export-" + std::to_string(++exports) + "." + extension);
            return exported;
        };
        ui.ViewServices().selectionEditor =
            [this](const std::vector<std::string>& available, std::vector<std::string>& chosen) {
                ++selections;
                chosen.assign(available.rbegin(), available.rend());
                if (chosen.size() > 1) chosen.pop_back();
                return true;
            };
        ui.ChemicalSetupDocuments().SetSourceParametersEditor([this](CProcessingSourceParameters&) {
            ++sourceEdits;
            return false;
        });
        QDir().mkpath(kArtifacts);
        // The test runs' windows (Alignment, NEA) make their files in the current folder: the
        // test's own sandbox, never the sources' folder the test is started in.
        m_startFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("."))));
    }

    void TearDown() override
    {
        frame.reset();
        ui.ChemicalSetupDocuments().SetSourceParametersEditor(nullptr);
        QApplication::processEvents();
        QDir::setCurrent(m_startFolder);
    }

    QString m_startFolder;

    CKavApplicationDocument* Open(const std::string& path)
    {
        frame->Files().SetOpenFileChooser([path] { return QStringList{QString::fromStdString(path)}; });
        frame->FindAction(ID_FILE_OPEN)->trigger();
        QApplication::processEvents();
        return windows->FindOpenDocument(path);
    }

    // Every window the display commands offer for the document.
    void OpenEveryWindow(CKavDoc* document)
    {
        for (const CDisplayCommand& command : DisplayCommandTable())
            if (windows->IsDisplayCommandEnabled(command.id, &document->Reads()))
                windows->OpenWindow(command.id, &document->Reads());
        QApplication::processEvents();
    }

    void Activate(CKavFrame* target)
    {
        // Room to draw: the arrangement may leave a frame without a client area. The main window
        // is active again after a dialog (the offscreen platform does not do it by itself).
        QApplication::setActiveWindow(frame.get());
        target->showNormal();
        target->resize(900, 600);
        frame->GetMdiArea()->setActiveSubWindow(target);
        QApplication::processEvents();
        frame->Views().UpdateViewCommands();
    }

    // The visible, enabled command items of the bar's menus (submenus included), by menu path.
    std::vector<std::pair<QString, QAction*>> EnabledItems(QMenu* menu, const QString& path) const
    {
        std::vector<std::pair<QString, QAction*>> items;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            if (action->menu()) {
                const auto inner = EnabledItems(action->menu(), path + " > " + action->text());
                items.insert(items.end(), inner.begin(), inner.end());
            } else if (action->isEnabled()) {
                items.emplace_back(path + " > " + action->text(), action);
            }
        }
        return items;
    }
    std::vector<std::pair<QString, QAction*>> EnabledViewItems() const
    {
        std::vector<std::pair<QString, QAction*>> items;
        for (QAction* top : frame->menuBar()->actions()) {
            if (!top->isVisible() || !top->menu()) continue;
            for (const auto& item : EnabledItems(top->menu(), top->text()))
                if (item.second->objectName().startsWith("ViewCommand") || item.second->data().toUInt() == ID_FILE_PRINT)
                    items.push_back(item);
        }
        return items;
    }

    // What a command may change, as one digest: the active view's picture, the check marks of
    // the view commands, the windows and their order, the boxes and dialogs seen.
    QByteArray Observable(const CModalAnswerer& answerer)
    {
        QApplication::processEvents();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        if (CKavView* view = frame->Views().GetActiveView()) {
            const QImage image = view->RenderToImage();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        for (QAction* action : frame->findChildren<QAction*>())
            if (action->objectName().startsWith("ViewCommand"))
                hash.addData(QByteArray(action->isChecked() ? "1" : "0"));
        for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList())
            hash.addData(sub->windowTitle().toUtf8());
        if (QMdiSubWindow* current = frame->GetMdiArea()->currentSubWindow()) hash.addData(current->windowTitle().toUtf8());
        hash.addData(QByteArray::number(static_cast<int>(Recorder().BoxTexts().size())));
        hash.addData(QByteArray::number(static_cast<int>(answerer.titles.size())));
        hash.addData(QByteArray::number(selections * 1000 + sourceEdits));
        return hash.result();
    }

    static int PdfPageCount(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) return -1;
        const QString text = QString::fromLatin1(file.readAll());
        if (!text.startsWith("%PDF-")) return -1;
        return static_cast<int>(text.count(QRegularExpression("/Type\\s*/Page(?![a-zA-Z])")));
    }

    // Runs one enabled item and checks what the table says it must do. Returns the effect seen.
    QString RunItem(const QString& window, const QString& path, QAction* action)
    {
        const unsigned id = action->data().toUInt();
        CModalAnswerer answerer;
        const QString parentMenu = path.section(" > ", -2, -2);
        if (action->isChecked() && kChoiceMenus.contains(parentMenu)) return "the current choice";
        const std::string where = (window + ": " + path).toStdString();
        for (const auto& display : CChemicalSetupApplicationDocument::DisplayCommands())
            if (static_cast<unsigned>(display.id) == id && window == display.windowName) return "its own window, shown";

        if (id == CKavView::kIdExportMetafile || id == CKavView::kIdExportBitmap || id == CKavView::kIdExportPng) {
            exported.clear();
            // The export goes to the active view's file: the test answers for it.
            if (CKavView* view = frame->Views().GetActiveView()) view->SetExportPathChooser(exportChooser);
            action->trigger();
            QFile file(QString::fromStdString(exported));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << where;
            const QByteArray bytes = file.readAll();
            if (id == CKavView::kIdExportMetafile) {
                EXPECT_TRUE(bytes.contains("<svg")) << where;
                return "an SVG file";
            }
            QImage image;
            const char* format = id == CKavView::kIdExportBitmap ? "BMP" : "PNG";
            EXPECT_TRUE(image.loadFromData(bytes, format)) << where;
            EXPECT_EQ(image.size(), frame->Views().GetActiveView()->viewport()->size()) << where;
            return QString(format) + " file of the view's size";
        }
        if (id == CKavView::kIdEditCopy) {
            QApplication::clipboard()->clear();
            action->trigger();
            const QImage image = QApplication::clipboard()->image();
            EXPECT_FALSE(image.isNull()) << where;
            EXPECT_EQ(image.size(), frame->Views().GetActiveView()->viewport()->size()) << where;
            return "the view's picture on the clipboard";
        }
        if (id == ID_FILE_PRINT) {
            const std::string pdf = Path("printed-" + std::to_string(++prints) + ".pdf");
            frame->Views().GetPrinter().setOutputFormat(QPrinter::PdfFormat);
            frame->Views().GetPrinter().setOutputFileName(QString::fromStdString(pdf));
            action->trigger();
            EXPECT_EQ(answerer.titles.size(), 1u) << where << ": the print dialog";
            const int pages = PdfPageCount(pdf);
            EXPECT_GE(pages, 1) << where;
            lastPdf = pdf;
            return QString("a PDF of %1 page(s)").arg(pages);
        }
        const QByteArray before = Observable(answerer);
        const size_t dialogs = answerer.titles.size();
        const int edits = selections + sourceEdits;
        action->trigger();
        const QByteArray after = Observable(answerer);
        if (answerer.titles.size() > dialogs) return "opens \"" + answerer.titles.back() + "\"";
        if (selections + sourceEdits > edits) return "asks its editor";
        EXPECT_NE(before, after) << where << ": an enabled item changed nothing";
        return before != after ? "changes the view" : "NOTHING";
    }

    // Walks the bar and the context menu of every window of the document; returns the table.
    std::vector<QString> WalkEveryWindow(const CKavApplicationDocument* document)
    {
        std::vector<QString> table;
        std::vector<CKavFrame*> frames = windows->GetFrames(document);
        if (auto* setup = dynamic_cast<const CChemicalSetupApplicationDocument*>(document)) frames = setup->GetFrames();
        for (CKavFrame* target : frames) {
            QPointer<CKavFrame> alive(target);
            Activate(target);
            const QString window = target->GetViewName();
            CKavView* view = target->GetKavView();
            if (!view) continue;
            CheckContextMenu(*view, window);
            for (const auto& [path, action] : EnabledViewItems()) {
                if (!alive) break;
                Activate(target);
                if (!action->isEnabled() || !action->isVisible()) continue; // a command before changed it
                table.push_back(window + " | " + path.section(" > ", 0).remove('&') + " | " + RunItem(window, path, action));
            }
        }
        return table;
    }

    // The context menu: the View popup without its last three items, the same enabled items.
    void CheckContextMenu(CKavView& view, const QString& window)
    {
        std::unique_ptr<QMenu> menu(frame->Views().BuildContextMenu(view, frame.get()));
        ASSERT_NE(menu, nullptr) << window.toStdString();
        const QList<QAction*> viewItems = frame->Views().GetViewMenu()->actions();
        ASSERT_EQ(menu->actions().size(), viewItems.size() - 3) << window.toStdString();
        for (int i = 0; i < menu->actions().size(); ++i)
            EXPECT_EQ(menu->actions()[i], viewItems[i]) << window.toStdString();
        for (QAction* action : viewItems.mid(viewItems.size() - 2))
            EXPECT_FALSE(menu->actions().contains(action)) << "no Toolbar, no Status Bar";
    }

    static std::string s_results;
    std::string exported;
    CKavView::ExportPathChooser exportChooser;
    std::string lastPdf;
    int exports = 0;
    int prints = 0;
    int selections = 0;
    int sourceEdits = 0;
};

std::string MenusTest::s_results;

QStringList VisibleTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        if (action->isVisible()) titles << QString(action->text()).remove('&');
    return titles;
}

TEST_F(MenusTest, TheBarFollowsTheKindOfTheActiveWindow)
{
    // No document: the frame's own bar; its View holds Toolbar and Status Bar only.
    EXPECT_EQ(VisibleTitles(frame->menuBar()), QStringList({"File", "View", "Tools", "Options", "Window", "Help"}));
    EXPECT_TRUE(EnabledViewItems().empty());

    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    frame->Documents().UpdateDocumentCommands();
    EXPECT_EQ(VisibleTitles(frame->menuBar()), QStringList({"File", "Edit", "View", "Spectrum", "Control", "Setup",
                                                            "Analysis", "Tools", "Options", "Window", "Help"}));

    CKavApplicationDocument* setup = Open(Station().spi);
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(frame->Views().GetMenuKind(), CViewCommands::EMenuKind::ChemicalSetup);
    frame->Documents().UpdateDocumentCommands();
    EXPECT_EQ(VisibleTitles(frame->menuBar()),
              QStringList({"File", "Edit", "View", "Setup", "Tools", "Options", "Window", "Help"}));
    // The setup's Setup popup is its own, not the data document's.
    QStringList setupItems;
    for (QAction* top : frame->menuBar()->actions())
        if (top->isVisible() && top->text() == "&Setup")
            for (QAction* item : top->menu()->actions()) setupItems << QString(item->text()).remove('&');
    EXPECT_EQ(setupItems, QStringList({"Processing Source Parameters...", "Signal Processing Information..."}));

    // Back to a data window: the data bar again.
    Activate(windows->GetFrames(&results->Reads()).front());
    frame->Documents().UpdateDocumentCommands();
    EXPECT_EQ(frame->Views().GetMenuKind(), CViewCommands::EMenuKind::DataDocument);
    EXPECT_TRUE(VisibleTitles(frame->menuBar()).contains("Spectrum"));

    // The Window menu lists the open windows; choosing one activates it.
    QMenu* windowMenu = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == "&Window") windowMenu = top->menu();
    ASSERT_NE(windowMenu, nullptr);
    emit windowMenu->aboutToShow();
    int listed = 0;
    QAction* second = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->objectName().startsWith("WindowListEntry")) {
            ++listed;
            if (listed == 2) second = action;
        }
    int visible = 0;
    for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList()) visible += sub->isVisible() ? 1 : 0;
    EXPECT_EQ(listed, visible);
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_TRUE(second->text().endsWith(frame->GetMdiArea()->currentSubWindow()->windowTitle()));
}

TEST_F(MenusTest, EveryEnabledItemOfEveryWindowDoesSomething)
{
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    // Played to its last frame, so every window has a frame to show.
    frame->ExecuteCommand(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    QApplication::processEvents();
    OpenEveryWindow(results);
    auto* run = DataDocumentOf(Open(kBuiltRun));
    ASSERT_NE(run, nullptr);
    OpenEveryWindow(run);
    CKavApplicationDocument* setup = Open(Station().spi);
    ASSERT_NE(setup, nullptr);
    for (const CChemicalSetupApplicationDocument::CDisplay& display : CChemicalSetupApplicationDocument::DisplayCommands())
        setup->OnCommand(display.id);
    QApplication::processEvents();

    std::vector<QString> table;
    for (const CKavApplicationDocument* document : {static_cast<CKavApplicationDocument*>(&results->Reads()),
                                                    static_cast<CKavApplicationDocument*>(&run->Reads()), setup}) {
        const auto rows = WalkEveryWindow(document);
        table.insert(table.end(), rows.begin(), rows.end());
    }
    // The table of what each item did, for the reader.
    QFile out(kArtifacts + "/menu-walk.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& row : table) out.write((row + "\n").toUtf8());
    out.close();

    // Every kind of effect was seen, each window kind was walked.
    const QString all = QStringList(table.begin(), table.end()).join('\n');
    for (const char* effect : {"an SVG file", "BMP file", "PNG file", "clipboard", "a PDF of", "opens \"", "changes the view"})
        EXPECT_TRUE(all.contains(effect)) << effect;
    EXPECT_FALSE(all.contains("NOTHING"));
    for (const char* window : {"Concentrations |", "Concentration History |", "Concentrations Text |", "Status |",
                               "Signal Interferogram |", "Chemical Setup |", "Chemical Region Info |"})
        EXPECT_TRUE(all.contains(window)) << window;
}

namespace {

// What a command of the main window's menus may change, besides boxes and dialogs: the windows
// (top-level ones too), the documents and their runs, the check marks, the bars.
QByteArray FrameState(CMainFrame& frame, CDocumentManager& manager)
{
    QApplication::processEvents();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QString& text) { hash.addData((text + '\n').toUtf8()); };
    for (QMdiSubWindow* sub : frame.GetMdiArea()->subWindowList(QMdiArea::StackingOrder))
        add(QString("%1 %2 %3 %4").arg(sub->windowTitle()).arg(sub->isVisible()).arg(sub->isMinimized()).arg(
            QString::number(sub->geometry().x()) + "," + QString::number(sub->geometry().y()) + "," +
            QString::number(sub->width()) + "x" + QString::number(sub->height())));
    if (QMdiSubWindow* current = frame.GetMdiArea()->currentSubWindow()) add("active " + current->windowTitle());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) add("top " + top->objectName() + " " + top->windowTitle());
    for (CKavDoc* document : manager.GetDocuments()) {
        const CDocumentRunState& run = document->State().run;
        add(QString("document %1 mode %2 frame %3 timer %4 modified %5")
                .arg(QString::fromStdString(document->Reads().GetPathName()))
                .arg(run.RunMode())
                .arg(run.CurrentFrame())
                .arg(run.IsTimerStopped())
                .arg(document->Reads().IsModified()));
    }
    for (QAction* action : frame.findChildren<QAction*>())
        if (action->isCheckable()) add(action->objectName() + (action->isChecked() ? " on" : " off"));
    add(QString("bars %1 %2").arg(frame.GetToolBar()->isVisible()).arg(frame.GetStatusBar()->isVisible()));
    add(QString("what's this %1").arg(QWhatsThis::inWhatsThisMode()));
    return hash.result();
}

} // namespace

// Every enabled item of the main window's menus (the views' own commands aside: the test above
// walks those), with a results document stopped and then while it plays: each opens a window
// or a dialog, shows a message or changes something. An item that cannot work during a run is
// grey then, and says why.
TEST_F(MenusTest, NoEnabledItemOfTheMenusIsDeadIdleOrDuringARun)
{
    // The documents' dialogs as the program makes them (answered by the test).
    ui.MakeDocumentDialogs(frame.get());
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    OpenEveryWindow(results);
    const std::string path = results->Reads().GetPathName();
    int saveAsAsked = 0;
    frame->Files().SetSaveAsChooser([&saveAsAsked](const QString&) {
        ++saveAsAsked;
        return QString();
    });
    // File Open and the macro's file answer Cancel.
    frame->Files().SetOpenFileChooser([] { return QStringList(); });
    const auto running = [&] { return results->State().run.RunMode() != kRunStopped; };
    // The document as each phase wants it: opened again when an item closed it, played from
    // its first frame when it must run.
    const auto prepare = [&](bool run) {
        if (!windows->FindOpenDocument(path)) {
            results = DataDocumentOf(Open(path));
            ASSERT_NE(results, nullptr);
        }
        QApplication::setActiveWindow(frame.get());
        Activate(windows->GetFrames(&results->Reads()).front());
        if (run && !running()) {
            if (results->Reads().IsAtLastFrame()) results->RunControl().MoveToFrame(1);
            frame->ExecuteCommand(ID_DOC_RUN_START);
        } else if (!run && running()) {
            frame->ExecuteCommand(ID_DOC_RUN_STOP);
        }
        frame->UpdateCommandStates();
        ASSERT_EQ(running(), run);
    };
    std::vector<QString> table;
    for (const bool run : {false, true}) {
        const QString phase = run ? "during a run" : "idle";
        prepare(run);
        // The items as the menus offer them now, by path.
        std::vector<std::pair<QString, QAction*>> items;
        for (QAction* top : frame->menuBar()->actions()) {
            if (!top->isVisible() || !top->menu()) continue;
            emit top->menu()->aboutToShow();
            for (const auto& item : EnabledItems(top->menu(), top->text()))
                if (!item.second->objectName().startsWith("ViewCommand") && item.second->data().toUInt() != ID_FILE_PRINT)
                    items.push_back(item);
        }
        ASSERT_GT(items.size(), 20u) << phase.toStdString();
        for (const auto& [itemPath, action] : items) {
            const QString name = itemPath.section(" > ", 0).remove('&');
            const std::string where = (phase + ": " + name).toStdString();
            const unsigned id = action->data().toUInt();
            // Exit ends the program; the Window menu's entry of the active window is where the
            // user already is; Tools > Macro... is the macro procedures', which the application
            // object attaches (the walk under a window manager runs it).
            // The recent file that is the open document opened again is where the user is too.
            bool openAgain = false;
            if (action->objectName().startsWith("RecentFile")) {
                const std::vector<std::string>& recent = windows->GetRecentFileList().GetEntries();
                const size_t index = action->objectName().mid(10).toUInt() - 1;
                openAgain = index < recent.size() && windows->FindOpenDocument(recent[index]);
            }
            if (id == ID_APP_EXIT || id == ID_RUN_MACRO || openAgain ||
                (action->objectName().startsWith("WindowListEntry") && action->isChecked()))
                continue;
            prepare(run);
            if (!action->isEnabled() || !action->isVisible()) continue; // the phase's states changed it
            CModalAnswerer answerer;
            const size_t events = Recorder().events.size();
            const int asked = saveAsAsked + selections + sourceEdits;
            const QByteArray before = FrameState(*frame, *manager);
            action->trigger();
            QApplication::processEvents();
            if (QWhatsThis::inWhatsThisMode()) {
                table.push_back(phase + " | " + name + " | enters What's This");
                QWhatsThis::leaveWhatsThisMode();
                continue;
            }
            const QByteArray after = FrameState(*frame, *manager);
            QString effect;
            if (!answerer.titles.empty()) effect = "opens \"" + answerer.titles.back() + "\"";
            else if (saveAsAsked + selections + sourceEdits > asked) effect = "asks its chooser";
            else if (Recorder().events.size() > events) effect = "says \"" + QString::fromStdString(Recorder().events.back().text) + "\"";
            else if (before != after) effect = "changes the window";
            EXPECT_FALSE(effect.isEmpty()) << where << " (" << action->objectName().toStdString()
                                           << "): an enabled item did nothing and said nothing";
            table.push_back(phase + " | " + name + " | " + (effect.isEmpty() ? QString("NOTHING") : effect));
            // Windows the item opened outside the main window are closed again.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != frame.get() && top->isWindow() && !qobject_cast<QMenu*>(top)) top->close();
            QApplication::processEvents();
        }
    }
    QFile out(kArtifacts + "/menu-commands-walk.txt");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& row : table) out.write((row + "\n").toUtf8());
    out.close();

    // During a run the library search options and Save As are grey, each with its reason.
    prepare(true);
    QAction* options = frame->FindAction(ID_OPTIONS_LIBRARY_SEARCH);
    ASSERT_NE(options, nullptr);
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu()) emit top->menu()->aboutToShow();
    EXPECT_FALSE(options->isEnabled()) << "Options > Spectral Library Search... during a run";
    EXPECT_FALSE(frame->FindAction(ID_DOC_FILE_SAVE_AS)->isEnabled()) << "File > Save As... during a run";
    CCommandFacts facts;
    facts.dataDocumentActive = true;
    facts.running = true;
    EXPECT_EQ(DisabledCommandReason(ID_DOC_FILE_SAVE_AS, facts), "Not while the document runs: click Stop first.");
    // Asked all the same (a macro, or a menu opened before the run started): the status line
    // says why.
    const size_t events = Recorder().events.size();
    options->setEnabled(true);
    options->trigger();
    ASSERT_GT(Recorder().events.size(), events) << "the library search options said nothing during a run";
    EXPECT_NE(Recorder().events.back().text.find("not while a document runs"), std::string::npos);
}

// The effects the commands are for, one row per (window, command, what must change).
TEST_F(MenusTest, NamedCommandsHaveTheirNamedEffects)
{
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    frame->ExecuteCommand(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    OpenEveryWindow(results);
    const auto frameOf = [&](const QString& name) -> CKavFrame* {
        for (CKavFrame* f : windows->GetFrames(&results->Reads()))
            if (f->GetViewName() == name) return f;
        return nullptr;
    };
    struct CCase {
        const char* window;
        unsigned id;
        std::function<QString(CKavView&)> probe;
        const char* expected; // the probe's text after the command, or "" for "changed"
    };
    const auto checkedOf = [this](unsigned id) {
        return [this, id](CKavView&) { return QString::number(frame->FindAction(id)->isChecked()); };
    };
    const auto units = [](CKavView& view) {
        auto& text = dynamic_cast<CConcentrationUnitsFontScrollView&>(view);
        return QString::number(text.GetConcentrationUnits());
    };
    const auto displayed = [](CKavView& view) {
        auto* sort = dynamic_cast<CChemicalSortFontScrollView*>(&view);
        const std::vector<std::string>* names = sort ? sort->GetDisplayedChemicals() : nullptr;
        QStringList list;
        if (names)
            for (const std::string& name : *names) list << QString::fromStdString(name);
        return list.join(',');
    };
    const CCase cases[] = {
        {"Concentrations Text", 32827, units, "3"},       // PPB
        {"Concentrations Text", 32828, units, "4"},       // µg/m³
        {"Concentrations Text", 32934, displayed, ""},    // alphabetical order
        {"Concentrations Text", 32818, checkedOf(32818), ""}, // detailed results on or off
        {"Concentrations", 32804, checkedOf(32804), "1"}, // 2-D bars
        {"Concentrations", 32805, checkedOf(32805), "1"}, // 3-D bars
        {"Signal Interferogram", 32936, checkedOf(32936), ""}, // Memo
    };
    for (const CCase& c : cases) {
        CKavFrame* target = frameOf(c.window);
        ASSERT_NE(target, nullptr) << c.window;
        Activate(target);
        CKavView& view = *target->GetKavView();
        QAction* action = frame->FindAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        const QString before = c.probe(view);
        ASSERT_TRUE(action->isEnabled()) << c.window << " " << c.id;
        action->trigger();
        QApplication::processEvents();
        const QString after = c.probe(view);
        if (*c.expected) EXPECT_EQ(after, QString(c.expected)) << c.window << " " << c.id;
        else EXPECT_NE(after, before) << c.window << " " << c.id;
    }
}

TEST_F(MenusTest, KeysReachTheSameCommandsAsTheItems)
{
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    frame->ExecuteCommand(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    OpenEveryWindow(results);
    auto* run = DataDocumentOf(Open(kBuiltRun));
    ASSERT_NE(run, nullptr);
    const auto frameOf = [&](const CKavApplicationDocument* document, const QString& name) -> CKavFrame* {
        for (CKavFrame* f : windows->GetFrames(document))
            if (f->GetViewName() == name) return f;
        return nullptr;
    };
    CKavFrame* history = frameOf(&results->Reads(), "Concentration History");
    CKavFrame* interferogram = frameOf(&run->Reads(), "Signal Interferogram");
    ASSERT_NE(history, nullptr);
    ASSERT_NE(interferogram, nullptr);
    QSignalSpy executed(frame.get(), &CMainFrame::CommandExecuted);

    struct CKey {
        CKavFrame* window;
        QKeyCombination key;
        unsigned id;
        const char* what;
    };
    // The plots' keys: each reaches its command's routing (the id the menus and tool bars send)
    // and changes the view.
    const CKey keys[] = {
        {history, QKeyCombination(Qt::CTRL, Qt::Key_Up), 32835, "expand vertically"},
        {history, QKeyCombination(Qt::CTRL, Qt::Key_Down), 32836, "contract vertically"},
        {history, QKeyCombination(Qt::CTRL, Qt::Key_Right), 32838, "contract horizontally"},
        {history, QKeyCombination(Qt::CTRL, Qt::Key_Left), 32837, "expand horizontally"},
        {interferogram, QKeyCombination(Qt::Key_Insert), 32928, "memo"},
        {interferogram, QKeyCombination(Qt::CTRL, Qt::Key_Left), 32837, "expand horizontally"},
        {interferogram, QKeyCombination(Qt::CTRL, Qt::Key_Up), 32835, "expand vertically"},
        {interferogram, QKeyCombination(Qt::SHIFT, Qt::Key_F6), 57681, "scroll left"},
        {interferogram, QKeyCombination(Qt::Key_F6), 57680, "scroll right"},
    };
    int pressed = 0;
    for (const CKey& k : keys) {
        Activate(k.window);
        CKavView* view = k.window->GetKavView();
        CCommandUi ui;
        if (!view->UpdateCommandUi(static_cast<int>(k.id), ui) || !ui.enabled) continue; // nothing to do there now
        ++pressed;
        const QImage before = view->RenderToImage();
        executed.clear();
        QTest::keyClick(frame.get(), k.key.key(), k.key.keyboardModifiers());
        QApplication::processEvents();
        bool reached = false;
        for (const QList<QVariant>& call : executed) reached |= call.value(0).toUInt() == k.id;
        EXPECT_TRUE(reached) << k.what;
        EXPECT_NE(view->RenderToImage(), before) << k.what;
    }
    EXPECT_GE(pressed, 5) << "most keys had something to do";

    // Keys with menu items: the key and the item do the same.
    Activate(interferogram);
    const bool memo = frame->FindAction(32936)->isChecked();
    QTest::keyClick(frame.get(), Qt::Key_Insert);
    frame->Views().UpdateViewCommands();
    EXPECT_NE(frame->FindAction(32936)->isChecked(), memo) << "Insert toggles the memo as Memo does";
    frame->FindAction(32936)->trigger();
    EXPECT_EQ(frame->FindAction(32936)->isChecked(), memo) << "Memo toggles it back";

    // Ctrl+C as Edit > Copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(frame.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->image().size(), interferogram->GetKavView()->viewport()->size());

    // Alt+Z as View > Zoom...: its dialog.
    {
        ASSERT_TRUE(frame->FindAction(32839)->isEnabled());
        CModalAnswerer answerer;
        QTest::keyClick(frame.get(), Qt::Key_Z, Qt::AltModifier);
        EXPECT_EQ(answerer.titles.size(), 1u) << "Alt+Z opens the zoom dialog";
    }
    Activate(interferogram);

    // Ctrl+P as File > Print...: the dialog, then a PDF.
    {
        CModalAnswerer answerer;
        const std::string pdf = Path("key-printed.pdf");
        frame->Views().GetPrinter().setOutputFormat(QPrinter::PdfFormat);
        frame->Views().GetPrinter().setOutputFileName(QString::fromStdString(pdf));
        QTest::keyClick(frame.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(answerer.titles.size(), 1u);
        EXPECT_GE(PdfPageCount(pdf), 1);
    }

    // Shift+F8 and F8 as Backstep and Step.
    Activate(history);
    frame->Documents().UpdateDocumentCommands();
    const int last = results->Reads().GetCurrentFrame();
    ASSERT_GT(last, 1);
    QTest::keyClick(frame.get(), Qt::Key_F8, Qt::ShiftModifier);
    clock.RunUntilIdle();
    EXPECT_EQ(results->Reads().GetCurrentFrame(), last - 1);
    frame->Documents().UpdateDocumentCommands();
    QTest::keyClick(frame.get(), Qt::Key_F8);
    clock.RunUntilIdle();
    EXPECT_EQ(results->Reads().GetCurrentFrame(), last);

    // Ctrl+F4 closes the active window.
    Activate(history);
    const int before = static_cast<int>(windows->GetFrames(&results->Reads()).size());
    QTest::keyClick(frame.get(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<int>(windows->GetFrames(&results->Reads()).size()), before - 1);

    // The menus show the keys as real key sequences.
    EXPECT_EQ(frame->FindAction(ID_FILE_OPEN)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(frame->FindAction(ID_DOC_RUN_STEP)->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_FALSE(frame->FindAction(ID_DOC_RUN_STEP)->text().contains('\t'));
}

TEST_F(MenusTest, ContextMenuOpensAtTheMouseOrAtClientFiveFive)
{
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    OpenEveryWindow(results);
    CKavFrame* text = nullptr;
    for (CKavFrame* f : windows->GetFrames(&results->Reads()))
        if (f->GetViewName() == "Concentrations Text") text = f;
    ASSERT_NE(text, nullptr);
    Activate(text);
    CKavView* view = text->GetKavView();

    struct CCase {
        QContextMenuEvent::Reason reason;
        QPoint at;
        QPoint expected;
    };
    const CCase cases[] = {
        {QContextMenuEvent::Keyboard, QPoint(0, 0), view->viewport()->mapToGlobal(QPoint(5, 5))},
        {QContextMenuEvent::Mouse, QPoint(40, 30), view->viewport()->mapToGlobal(QPoint(40, 30))},
    };
    for (const CCase& c : cases) {
        QPoint shownAt;
        QStringList items;
        bool copied = false;
        QTimer::singleShot(50, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) return;
            shownAt = popup->pos();
            for (QAction* action : popup->actions())
                if (action->isVisible() && !action->isSeparator()) items << QString(action->text()).remove('&');
            if (c.reason == QContextMenuEvent::Keyboard) {
                QImage shot = frame->grab().toImage();
                QPainter painter(&shot);
                painter.drawPixmap(frame->mapFromGlobal(popup->pos()), popup->grab());
                painter.end();
                shot.save(kArtifacts + "/context-menu.png");
            }
            // Its commands reach the view: Copy from the context menu fills the clipboard.
            QApplication::clipboard()->clear();
            popup->close();
            frame->FindAction(CKavView::kIdEditCopy)->trigger();
            copied = !QApplication::clipboard()->image().isNull();
        });
        QContextMenuEvent event(c.reason, c.at, view->viewport()->mapToGlobal(c.at));
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_EQ(shownAt, c.expected);
        EXPECT_TRUE(items.contains("Font...")) << items.join('|').toStdString();
        EXPECT_FALSE(items.contains("Toolbar"));
        EXPECT_FALSE(items.contains("Status Bar"));
        EXPECT_TRUE(copied);
    }
}

// Every window of a chemical setup, the first (the document windows make it) and those the
// setup document makes itself, has the View popup as its context menu.
TEST_F(MenusTest, ChemicalSetupWindowsHaveTheContextMenu)
{
    auto* setup = dynamic_cast<CChemicalSetupApplicationDocument*>(Open(Station().spi));
    ASSERT_NE(setup, nullptr);
    for (const CChemicalSetupApplicationDocument::CDisplay& display : CChemicalSetupApplicationDocument::DisplayCommands())
        setup->OnCommand(display.id);
    QApplication::processEvents();
    std::vector<CKavFrame*> windowsOfSetup = windows->GetFrames(setup);
    ASSERT_EQ(windowsOfSetup.size(), 1u);
    ASSERT_FALSE(setup->GetFrames().empty());
    for (CKavFrame* own : setup->GetFrames()) windowsOfSetup.push_back(own);
    for (CKavFrame* window : windowsOfSetup) {
        SCOPED_TRACE(window->GetViewName().toStdString());
        Activate(window);
        CKavView* view = window->GetKavView();
        ASSERT_NE(view, nullptr);
        QString shown;
        QTimer::singleShot(50, [&] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = popup->objectName();
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_EQ(shown, "ViewContextMenu");
    }
}

// The chemical setup's Signal Processing command, from the main window: each algorithm's Setup
// button opens the dialog the program's services gave the document's set (none installed for
// the process), so the setups work only if the services reach the set.
TEST_F(MenusTest, EachAlgorithmsSetupOpensItsDialogFromTheSignalProcessingCommand)
{
    auto* setup = dynamic_cast<CChemicalSetupApplicationDocument*>(Open(Station().spi));
    ASSERT_NE(setup, nullptr);
    Activate(setup->GetFrames().empty() ? windows->GetFrames(setup).front() : setup->GetFrames().front());
    QAction* command = frame->FindAction(CChemicalSetupApplicationDocument::kIdSignalProcessingInformation);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());

    // Every row's Setup, with the class of the dialog it opened (closed at once).
    std::map<std::string, std::string> opened;
    WhenModalOpens([&opened](QWidget* modal) {
        auto* dialog = qobject_cast<CSignalProcessingInformationDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        CAlgorithmsListBox* list = dialog->GetList();
        for (int row = 0; row < list->count(); ++row) {
            QString seen = "none";
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                QWidget* inner = QApplication::activeModalWidget();
                if (!inner || inner == dialog) return;
                seen = inner->metaObject()->className();
                inner->close();
            });
            closer.start(5);
            list->setCurrentRow(row);
            dialog->OnSetup();
            closer.stop();
            opened[list->item(row)->text().toStdString()] = seen.toStdString();
        }
        dialog->reject();
    });
    command->trigger();
    QApplication::processEvents();

    const std::map<std::string, std::string> expected = {
        {"Emission Rate", "CEmissionRateSheet"},
        {"Adaptive Background Filtering", "CAdaptiveBackgroundFilteringDialog"},
        {"Advanced Signal Processing", "CNeuralNetworkDlg"},
        {"Spectral Library Search", "CSpectralLibrarySearchDialog"},
    };
    for (const auto& [name, dialogClass] : expected) {
        ASSERT_TRUE(opened.count(name)) << name << " is not listed";
        EXPECT_EQ(opened[name], dialogClass) << name;
    }

    // A data document opened from the main window gets the same editors from its host, for
    // the set its Analysis Setup edits, and the program's pool for the set's transforms.
    auto* run = DataDocumentOf(Open(kBuiltRun));
    ASSERT_NE(run, nullptr);
    const IUserQuestions* questions =
        run->Reads().GetAlgorithmsExecution()->GetSignalProcessingInformation().GetQuestions();
    ASSERT_NE(questions, nullptr);
    EXPECT_EQ(questions->Editors(), &ui.AlgorithmEditors());
    EXPECT_EQ(run->Reads().GetAlgorithmsExecution()->GetSignalProcessingInformation().GetMemoryPool(), ui.MemoryPool());
}

TEST_F(MenusTest, ScreenshotsOfTheViewMenuAndOfAPrintedPage)
{
    auto* results = DataDocumentOf(Open(s_results));
    ASSERT_NE(results, nullptr);
    frame->ExecuteCommand(ID_DOC_RUN_START);
    clock.RunUntilIdle();
    OpenEveryWindow(results);
    CKavFrame* text = nullptr;
    for (CKavFrame* f : windows->GetFrames(&results->Reads()))
        if (f->GetViewName() == "Concentrations Text") text = f;
    ASSERT_NE(text, nullptr);
    Activate(text);

    // The bar with the View popup open.
    QMenu* view = frame->Views().GetViewMenu();
    QAction* viewTitle = view->menuAction();
    const QRect titleRect = frame->menuBar()->actionGeometry(viewTitle);
    view->popup(frame->menuBar()->mapToGlobal(titleRect.bottomLeft()));
    QApplication::processEvents();
    QImage shot = frame->grab().toImage();
    {
        QPainter painter(&shot);
        painter.drawPixmap(frame->mapFromGlobal(view->pos()), view->grab());
    }
    view->close();
    EXPECT_TRUE(shot.save(kArtifacts + "/menu-bar-view-popup.png"));

    // A printed page: Print... into a PDF, rendered with pdftoppm.
    const std::string pdf = Path("printed-page.pdf");
    frame->Views().GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    frame->Views().GetPrinter().setOutputFileName(QString::fromStdString(pdf));
    {
        CModalAnswerer answerer;
        frame->FindAction(ID_FILE_PRINT)->trigger();
    }
    ASSERT_GE(PdfPageCount(pdf), 1);
    const QString base = kArtifacts + "/printed-page";
    QFile::remove(base + ".png");
    const int status = QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                                                      QString::fromStdString(pdf), base});
    ASSERT_EQ(status, 0) << "pdftoppm (poppler-utils) renders the page";
    QImage page(base + ".png");
    ASSERT_FALSE(page.isNull());
    // The file block at the page's bottom: ink in the lowest tenth.
    bool ink = false;
    for (int y = page.height() * 9 / 10; y < page.height() && !ink; ++y)
        for (int x = 0; x < page.width() && !ink; ++x) ink = qGray(page.pixel(x, y)) < 128;
    EXPECT_TRUE(ink) << "the file block";

    // Print Setup... opens the page setup dialog on the same printer.
    CModalAnswerer setupAnswerer;
    ASSERT_TRUE(frame->FindAction(ID_FILE_PRINT_SETUP)->isEnabled());
    frame->FindAction(ID_FILE_PRINT_SETUP)->trigger();
    EXPECT_EQ(setupAnswerer.titles, std::vector<QString>{"Print Setup"});
}

TEST_F(MenusTest, FutureScanTimesWarnUnlessSuppressed)
{
    struct CCase {
        bool suppressed;
        bool neverAgain;
        size_t dialogs;
        bool suppressedAfter;
    };
    const CCase cases[] = {{false, false, 1, false}, {false, true, 1, true}, {true, false, 0, true}};
    for (const CCase& c : cases) {
        frame->Options().SetSuppressFutureScanTimeWarnings(c.suppressed);
        std::vector<QString> titles;
        auto* timer = new QTimer(frame.get());
        QObject::connect(timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            titles.push_back(dialog->windowTitle());
            for (QCheckBox* check : dialog->findChildren<QCheckBox*>()) check->setChecked(c.neverAgain);
            dialog->accept();
        });
        timer->start(5);
        CScanHdr header;
        header.SetScanTime(static_cast<int32_t>(std::time(nullptr) + 3 * 86400));
        EXPECT_FALSE(header.IsScanTimeValid());
        timer->stop();
        delete timer;
        EXPECT_EQ(titles.size(), c.dialogs);
        EXPECT_EQ(frame->Options().m_bSuppressFutureScanTimeWarnings != 0, c.suppressedAfter);
        EXPECT_EQ(frame->FindAction(ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS)->isChecked(), c.suppressedAfter);
    }
}

} // namespace
