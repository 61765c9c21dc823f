/*
 * Builds the program's main window, holds its commands by number and takes the window down again
 * in a fixed order. The constructor makes the station and the parts that handle the commands, and
 * Create then makes the document area, bars, menus and windows, so it has to run before
 * ConnectServices. Menu items, tool bar buttons and callers of ExecuteCommand share one map from
 * command id to action, which AddCommand and SetAction fill. closeEvent decides whether the
 * program may end, and the destructor then withdraws the callbacks and pointers that the
 * longer-lived hook object holds into the frame.
 */
#include "app/shell/main_frame.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/diagnostics.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_commands.h"
#include "app/shell/main_frame_status_bar.h"
#include "app/shell/option_commands.h"
#include "app/shell/remote_viewing.h"
#include "app/shell/scheduled_command.h"
#include "app/shell/station_device_windows.h"
#include "app/shell/view_commands.h"
#include "app/shell/warning_windows.h"
#include "app/shell/device_status_windows.h"
#include "app/shell/disabled_item_reasons.h"
#include "app/windows/display_commands.h"
#include "app/windows/window_arrangement.h"
#include "app/shell/main_frame_document_host.h"
#include "app/station/station.h"
#include "devices/dispatch/ftir_device_dispatch.h"

#include "analysis/library-search/ui/spectral_library_search_dialogs.h"

#include "reports/ui/convert_results_dialog.h"
#include "reports/ui/statistics_dialog.h"
#include "setup/configuration-dialogs/path_length_dialog.h"

#include "app/document/close_decision.h"
#include "app/document/document_manager.h"
#include "app/document/ftir_queue.h"
#include "devices/ui/ftir_configuration_page.h"
#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/document/kav_doc.h"
#include "core/interferogram/interferogram_environment.h"
#include "core/spectra/scan_header.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"

#include "app/remote/recent_remote_files.h"
#include "app/remote/remote_document_opener.h"
#include "app/shell/about_dialog.h"
#include "app/shell/automatic_start.h"
#include "app/shell/automatic_start_dialog.h"
#include "app/shell/automatic_start_service.h"
#include "app/shell/command_ids.h"
#include "app/shell/file_locations_dialog.h"
#include "app/shell/dialogs_in_front.h"
#include "app/shell/help_key.h"
#include "app/shell/help_opener.h"
#include "app/shell/help_window.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/shell/toolbar_icons.h"
#include "app/shell/ui_services.h"
#include "app/shell/view_title_dialog.h"
#include "app/windows/document_windows.h"
#include "core/time/selected_time_zone.h"
#include "core/util/app_paths.h"
#include "core/util/memory_pool.h"
#include "core/util/program_path.h"
#include "core/util/status_message_log.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/color_sheet.h"
#include "plotting/widgets/data_tip_window.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/stop_request.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "setup/chemical-setup/cls_setup_dialogs.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "setup/sound-configuration/ui/sound_configuration_dialog.h"
#include "setup/file-tools/ui/create_interferogram_file_dialog.h"
#include "setup/file-tools/ui/lib_dlg.h"
#include "setup/file-tools/ui/ida_conversion_dialog.h"
#include "views/status/status_view.h"
#include "views/warnings/detected_chemicals_window.h"
#include "views/warnings/saturation_warning_window.h"

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QPrinter>
#include <QTimer>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimerEvent>
#include <QToolBar>
#include <QWhatsThis>

#include <algorithm>
#include <stdexcept>
#include <csignal>
#include <ctime>

namespace {
// closeEvent loads both texts and joins them with an empty line into one Yes/No question, so each
// has to read well on its own and next to the other.
const CStringTableRegistration kTexts{
    {2097, "Cannot close the document while frame processing is active. Click on Stop before closing the document "
           "or exiting the program.\n\n If Stop was already clicked, choose No to wait for the aborted activity to "
           "terminate or choose Yes to close the document."},
    {2137, "Close even though frame processing is active?"},
};

// The profile section the constructor reads the station's options from.
const char* const kOptions = "Options";
} // namespace

// Both seams.documents and seams.stationDefinitionFile are dereferenced here, so they must be set
// before the frame is made. The log's folder is given as a function, so it is looked up in the
// file locations when the log asks, not fixed at construction. No bar, menu or document area
// exists yet; Create makes them.
CMainFrame::CMainFrame(CServiceSeams& seams, CRemoteViewCollection& remoteViews, CUiServices& ui)
    : m_StatusMessageLog(std::make_unique<CStatusMessageLog>(
          [this] { return m_FileLocations.GetPath(CFileLocations::kSessionLogAndDiscardFiles); }, nullptr, nullptr, nullptr,
          [](const std::string& text) { ShowStatusMessage(text, false); })),
      m_seams(seams), m_remoteViews(remoteViews), m_ui(ui),
      m_station(std::make_unique<CStation>(*seams.documents, *seams.stationDefinitionFile,
                                           CStationParts{seams.dispatch, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                                                         &ui.RunFaults(), seams.launchProcess})),
      m_ClsSetupDialogs(std::make_unique<CClsSetupDialogs>(m_ChemicalDatabase, [this] { return this; })),
      m_options(std::make_unique<COptionCommands>(*this, *m_station)),
      m_deviceWindows(std::make_unique<CStationDeviceWindows>(*this, *m_station, remoteViews, seams.deviceClock)),
      m_scheduledCommand(std::make_unique<CScheduledCommand>(*m_station)),
      m_documents(std::make_unique<CDocumentCommands>(*this, seams, *m_station)),
      m_files(std::make_unique<CFileCommands>(*this)), m_views(std::make_unique<CViewCommands>(*this)),
      m_warningWindows(std::make_unique<CWarningWindows>(*this, seams, *m_station, remoteViews)),
      m_remoteViewing(std::make_unique<CRemoteViewing>(*this, seams, *m_station, remoteViews)),
      m_analysis(std::make_unique<CAnalysisCommands>(*this, *m_station))
{
    // The station gets a plain pointer to this host, which the frame owns. It is made in the body,
    // ahead of the call that hands it over.
    m_documentHost = std::make_unique<CMainFrameDocumentHost>(*this, m_seams);
    m_station->SetWindowHost(m_documentHost.get());
    m_station->SetStatusLog(m_StatusMessageLog.get());
    // Given as a function too: the station gets the folder that is set at the moment it asks, so a
    // change of the file locations needs no second call here.
    m_station->SetReferenceLibraryRoot([this] { return m_FileLocations.GetPath(CFileLocations::kReferenceLibraryRoot); });
    // The switches are stored as integers, and any value but 0 turns one on. With nothing stored,
    // the prompt for missing files is off, the other three switches are on and the update interval
    // is 4000.
    CStationOptions& options = m_station->options;
    options.promptForMissingFilesOnOpen = GetProfileInt(kOptions, "PromptForMissingFilesOnOpen", 0) != 0;
    options.remoteUpdateOfResultsOnly = GetProfileInt(kOptions, "RemoteUpdateOfResultsOnly", 1) != 0;
    options.remoteUpdateInterval = static_cast<unsigned>(GetProfileInt(kOptions, "RemoteUpdateInterval", 4000));
    options.includeDocumentFileNameInViewTitles = GetProfileInt(kOptions, "IncludeDocumentFileNameInViewTitles", 1) != 0;
    options.includeRetroLocationNameInViewTitles = GetProfileInt(kOptions, "IncludeRetroLocationNameInViewTitles", 1) != 0;
    setObjectName("MainFrame");
    // The Help menu, F1 and the Help buttons of the dialogs over this window open their topics,
    // in the program's help window unless the program was given another opener.
    HelpOpener opener = ui.HelpPageOpener();
    if (!opener)
        opener = [this](const QUrl& url) {
            // The window made at the first call is a direct child of the frame, so later calls
            // find it here and show the new page in it. As a child it is also deleted with the
            // frame.
            auto* window = findChild<CHelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
            if (!window) window = new CHelpWindow(this);
            window->ShowPage(url);
            return true;
        };
    // The opener is captured by value because the local variable ends with the constructor, while
    // topics are opened long after it.
    new CHelpTopics(*this, [opener](unsigned topic) { OpenHelpTopic(static_cast<int>(topic), opener); });
}

// The order matters. Document windows go first, while the station and the parts they may call
// still exist; then the handlers, the document area's signals and the warning windows. Hooks in
// m_ui outlive the frame, so what points into it is withdrawn. A shared pointer is reset only if
// it is still this frame's own, so that one set by somebody else stays.
CMainFrame::~CMainFrame()
{
    m_documents->DestroyDocumentWindows();
    // The function given in Create captures this frame and reaches the station through it, so it
    // must be gone before either is.
    m_ui.SetStatusViewHardwareGainSource(nullptr);
    m_station->DestroyLiveCollection();
    m_views->RemoveHandlers();
    // The document area's last activation notice comes while the frame is half gone.
    if (m_wndMdiClient) {
        disconnect(m_wndMdiClient, nullptr, this, nullptr);
        // A disconnect names one receiver, so the connections to the document commands and the
        // view commands each need a call of their own besides the one for the frame.
        disconnect(m_wndMdiClient, nullptr, m_documents.get(), nullptr);
        disconnect(m_wndMdiClient, nullptr, m_views.get(), nullptr);
    }
    // The second half of the removal begun at the top: it waits until the area's signals are cut,
    // so that no activation notice reaches the parts in between.
    m_documents->ReleaseDocumentWindows();
    m_remoteViewing->DestroyRemoteViewing();
    m_warningWindows->DestroyDiagnostics();
    // The hook may hold another record set, for example when ConnectServices found a database
    // given from outside and registered nothing. Only the frame's own is taken back.
    if (m_ui.AlgorithmEditors().Find<IChemicalRecordSet>() == &m_ChemicalDatabase) m_ui.SetChemicalRecordSet(nullptr);
    if (m_ui.AlgorithmEditors().Find<IClsSetupEditor>() == m_ClsSetupDialogs.get()) m_ui.SetClsSetupEditor(nullptr);
    // Goes through the accessor, so it closes the database that was really used: the one from the
    // seams if there is one, otherwise the frame's own.
    GetChemicalDatabase().Close();
    m_seams.stationDefinitionFile->Close();
    // The log goes with the frame; nothing may write to it afterwards.
    if (GetStatusLogSink() == m_StatusMessageLog.get()) m_ui.SetStatusLogSink(nullptr);
    // The devices outlive the windows that follow them by a little: nothing is refreshed now.
    m_deviceWindows->StopDisplays();
    CWarningSources& warningSources = m_warningWindows->Sources();
    // These functions capture the frame and read its seams and remote views, so they are emptied
    // before those references end.
    warningSources.stationComputerName = nullptr;
    warningSources.openDocuments = nullptr;
    m_ui.SetStatusViewClientRectSource(nullptr);
    // The tool bar goes with the frame's widgets; no bar is drawn on it afterwards.
    if (m_ui.ProgressDisplay().ToolBar() == m_wndToolBar) m_ui.SetProgressToolBar(nullptr);
}

// Makes the parts in the order they need each other. The document area comes first because the
// device status windows are placed in it, the tool bar before the menus because CreateMenus fills
// it, and the status bar before them because opening a menu cancels its tip. Returns false only
// when the status bar cannot be made; the steps after it are then not done.
bool CMainFrame::Create()
{
    setWindowTitle(QStringLiteral("Halvern Corp. - Sorvane"));
    m_wndMdiClient = new QMdiArea(this);
    m_wndMdiClient->setObjectName("MdiClient");
    setCentralWidget(m_wndMdiClient);
    // Arranged windows keep a size their charts can be read at; the area scrolls to those
    // that do not fit.
    m_wndMdiClient->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_wndMdiClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_deviceWindows->GetDeviceStatusWindows().SetArea(m_wndMdiClient);
    CreateToolBar();
    m_wndStatusBar = new CMainFrameStatusBar(this);
    if (!m_wndStatusBar->Create(this, m_deviceWindows.get())) return false;
    setStatusBar(m_wndStatusBar);
    m_deviceWindows->CreateFtirConfiguration();
    m_station->CreateLiveCollection(m_deviceWindows->m_HardwareState);
    // The status view's hardware gains come from the FTIR server.
    m_ui.SetStatusViewHardwareGainSource([this](int gain, CStatusViewSources::HardwareGainAnswer answer) {
        // The gain is answered later, not on return, so gain and answer are copied into the inner
        // functions. No FTIR dispatch and a failed reply both give nullopt, so the asker gets an
        // answer in each of these cases and need not tell them apart.
        m_station->ConnectFtirDispatchLater([gain, answer](CFtirDeviceDispatch* ftir) {
            if (!ftir) return answer(std::nullopt);
            ftir->GetHardwareGainLater(static_cast<short>(gain), [answer](const CDeviceAnswer<double>& reply) {
                answer(reply.Failed() ? std::nullopt : std::optional<double>(reply.value));
            });
        });
    });
    m_deviceWindows->StartDisplays();
    m_documents->CreateDocumentWindows();
    m_remoteViewing->CreateRemoteViewing();
    // Comes after the document windows and remote viewing are created, since the menus ask both
    // parts to add their own entries.
    CreateMenus();
    m_warningWindows->CreateWarningWindows();
    m_deviceWindows->CreateHardwareStatesWindow();
    m_warningWindows->CreateDiagnostics();
    CWarningSources& warningSources = m_warningWindows->Sources();
    warningSources.stationComputerName = [this](const std::string& key) {
        // A key that is not in the collection gives an empty name rather than an error.
        const CRemoteViewEntry* entry = m_remoteViews.Lookup(key);
        return entry ? entry->computerName : std::string();
    };
    warningSources.openDocuments = [this] {
        // The list is built anew on each call, so it follows documents being opened and closed. It
        // stays empty when the seams hold a document collection that is not a CDocumentManager.
        std::vector<IDataViewDocument*> documents;
        if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
            for (CKavDoc* document : manager->GetDocuments())
                documents.push_back(&document->Reads());
        return documents;
    };
    // GetMdiClientRect also sets the width of the message pane, so asking for the rectangle keeps
    // that pane in step with the area.
    m_ui.SetStatusViewClientRectSource([this] { return GetMdiClientRect(); });
    m_documents->UpdateDocumentCommands();
    new CHelpKey(this);
    new CDialogsInFront(this);
    // Command states are polled: the timer brings the document commands up to date at a fixed
    // interval, so a change in a run shows without the run telling the frame. The direct update a
    // few lines above covers the time before the first tick.
    m_commandStateTimer = new QTimer(this);
    m_commandStateTimer->setInterval(kCommandStateInterval);
    connect(m_commandStateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    m_commandStateTimer->start();
    PlaceOnScreen();
    return true;
}

// Places the visible windows from back to front and raises each one, so the last in the list ends
// on top. Minimised windows count as visible and are opened again.
void CMainFrame::CascadeWindows()
{
    // The windows keep their order front to back, the active one in front, each at a size
    // its contents can be read at; the library's own cascade shrinks them to their smallest.
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_wndMdiClient->subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible()) windows.push_back(window);
    // Needed before the step is worked out, which reads the style from the first window of the
    // list.
    if (windows.empty()) return;
    // The active window goes last, in front: placed anywhere else it would cover the titles of
    // those cascaded after it.
    QMdiSubWindow* const active = m_wndMdiClient->activeSubWindow();
    // Moves the active window to the end and keeps the order of the rest: A, B, C, D with B active
    // becomes A, C, D, B. With no active window, or a hidden one, the search finds nothing and the
    // order stays as it is.
    if (const auto at = std::find(windows.begin(), windows.end(), active); at != windows.end())
        std::rotate(at, at + 1, windows.end());
    // Each window is offset by a title bar and 4 pixels more, so the title behind it stays
    // readable: a bar of 24 pixels gives a step of 28.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) + 4;
    // Every cascaded window reaches up to the area's top: they all stay left of the device
    // status windows' corner.
    QRect client(QPoint(0, 0), m_wndMdiClient->viewport()->size());
    // The right edge of a QRect belongs to the rectangle, hence the 1: with the corner starting at
    // x = 900 the client ends at 899 and is 900 wide. A corner outside the visible area gives an
    // empty intersection and takes nothing away.
    if (const QRect corner = m_deviceWindows->GetDeviceStatusWindows().GetCorner() & client; !corner.isEmpty())
        client.setRight(corner.left() - 1);
    const std::vector<QRect> places = CascadePlaces(static_cast<int>(windows.size()), client, step);
    for (size_t k = 0; k < windows.size(); ++k) {
        // Brought back to the normal state first, so that the place set next applies to a normal
        // window and not to one that still counts as minimised or maximised.
        if (windows[k]->isMinimized() || windows[k]->isMaximized()) windows[k]->showNormal();
        windows[k]->setGeometry(places[k]);
        windows[k]->raise();
    }
    // Raising the others may have moved the activation, so it is given back to the window the user
    // was working in.
    if (active && active->isVisible()) m_wndMdiClient->setActiveSubWindow(active);
}

// Lets Qt tile the windows first and then corrects the result only where the device status windows
// are in the way.
void CMainFrame::TileWindows()
{
    m_wndMdiClient->tileSubWindows();
    // The tiles that meet the device status windows' corner make room for it; when one would
    // get too small for that, all keep the corner's column free.
    const QRect client(QPoint(0, 0), m_wndMdiClient->viewport()->size());
    const QRect corner = m_deviceWindows->GetDeviceStatusWindows().GetCorner() & client;
    // The corner does not reach into the visible area, so Qt's tiling stands unchanged.
    if (corner.isEmpty()) return;
    std::vector<QMdiSubWindow*> windows;
    std::vector<CArrangedFrame> tiles;
    for (QMdiSubWindow* window : m_wndMdiClient->subWindowList()) {
        // A minimised window takes no tile, so moving it for the corner would be wrong. Windows
        // and tiles are filled together, and index k means the same window in both to the end of
        // the method.
        if (!window->isVisible() || window->isMinimized()) continue;
        windows.push_back(window);
        CArrangedFrame tile;
        auto* frame = qobject_cast<CKavFrame*>(window);
        // Only a CKavFrame whose view is named "Status" gets the Status role; a subwindow of
        // another kind counts as Other.
        tile.role = frame && frame->GetViewName() == QLatin1String("Status") ? EFrameRole::Status : EFrameRole::Other;
        tile.moved = true;
        tile.place = window->geometry();
        tiles.push_back(tile);
    }
    // MakeRoomForCorner changes the tiles in place. When it reports failure, PressLeftOf works on
    // plain rectangles, so the places are copied out and then back into the same tiles before they
    // are applied.
    if (!MakeRoomForCorner(tiles, corner)) {
        std::vector<QRect> places;
        for (const CArrangedFrame& tile : tiles) places.push_back(tile.place);
        PressLeftOf(places, client, corner);
        for (size_t k = 0; k < tiles.size(); ++k) tiles[k].place = places[k];
    }
    for (size_t k = 0; k < windows.size(); ++k) windows[k]->setGeometry(tiles[k].place);
}

// Runs at each tick of the timer made in Create.
void CMainFrame::UpdateCommandStates()
{
    if (m_documents) m_documents->UpdateDocumentCommands();
}

// The window is centred in the available area: 1920 x 1080 gives 1728 x 972 with margins of 96 and
// 54. The area's own top left corner is added, so a panel at the top or a screen that does not
// start at 0, 0 is respected. Divisions round down.
QRect CMainFrame::DefaultPlacement(const QRect& available)
{
    // Nine tenths each way leaves the desktop's edges reachable.
    const QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
    return QRect(available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                              (available.height() - size.height()) / 2),
                 size);
}

// Says only that something is stored. Whether it can be restored shows in PlaceOnScreen.
bool CMainFrame::HasSavedPlacement() const
{
    return !GetProfileString(kPlacementSection, "Geometry", "").empty();
}

// Tries the stored place first, then the default place on the primary screen, then a fixed size
// when there is no screen.
void CMainFrame::PlaceOnScreen()
{
    const QByteArray saved =
        QByteArray::fromBase64(QByteArray::fromStdString(GetProfileString(kPlacementSection, "Geometry", "")));
    // An empty entry and data that restoreGeometry refuses both fall through to the default place
    // below.
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        // A place kept from a larger screen (or from a window that once grew past this one)
        // is brought back within the screen the window opens on.
        const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
        if (on) {
            const QRect available = on->availableGeometry();
            // One side too large is enough to act. A window that fits in both directions keeps its
            // restored place, even if part of it lies outside the area.
            if (width() > available.width() || height() > available.height()) {
                // Each side is limited by itself: 2000 x 800 on an area of 1920 x 1040 becomes
                // 1920 x 800. The move to the top left corner then makes sure that all of that
                // size fits.
                resize(size().boundedTo(available.size()));
                move(available.topLeft());
            }
        }
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(1024, 720);
        return;
    }
    const QRect place = DefaultPlacement(screen->availableGeometry());
    resize(place.size());
    move(place.topLeft());
}

// A spontaneous hide comes from the window system, for instance when the user minimises, and is
// not a close, so nothing is stored then. A minimised window is left out as well, which keeps the
// earlier entry. PlaceOnScreen reads the entry at the next start.
void CMainFrame::hideEvent(QHideEvent* event)
{
    // Closing hides the window: where it stands now is where the next run opens it.
    if (!event->spontaneous() && !isMinimized())
        WriteProfileString(kPlacementSection, "Geometry", saveGeometry().toBase64().toStdString());
    QMainWindow::hideEvent(event);
}

// Registers a command once per id. A second call with the same id only adds the existing action to
// another menu; its text, tip and handler are ignored. Without a menu the command can still be
// reached through the tool bar or ExecuteCommand.
QAction* CMainFrame::AddCommand(QMenu* menu, const QString& text, unsigned id, const QString& statusTip,
                                std::function<void()> handler)
{
    QAction* action = m_actions.count(id) ? m_actions[id] : nullptr;
    if (!action) {
        action = new QAction(text, this);
        action->setData(id);
        action->setStatusTip(statusTip);
        action->setObjectName(QStringLiteral("Command%1").arg(id));
        // CommandExecuted is sent after the handler has returned, so a listener sees the finished
        // effect. It covers menu, tool bar and ExecuteCommand alike, as all of them trigger the
        // same action.
        if (handler) connect(action, &QAction::triggered, this, [this, id, handler] {
                handler();
                emit CommandExecuted(id);
            });
        else action->setEnabled(false); // until the part that connects its handler enables it
        m_actions[id] = action;
        // Goes up whenever the map gains an action here or is changed in SetAction, so a user who
        // kept a copy can tell that it is out of date. Adding a known action to another menu does
        // not count.
        ++m_actionsVersion;
    }
    if (menu) menu->addAction(action);
    return action;
}

// Leaves the bar empty: CreateMenus puts the buttons on it once the actions exist. The bar is also
// handed to m_ui for showing progress, and the destructor takes it back.
void CMainFrame::CreateToolBar()
{
    m_wndToolBar = new CProgressToolBar(this);
    m_ui.SetProgressToolBar(m_wndToolBar);
    m_wndToolBar->setWindowTitle(tr("Standard"));
    m_wndToolBar->setObjectName("ToolBar");
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setIconSize(QSize(20, 20));
    m_wndToolBar->setContentsMargins(0, 2, 0, 2);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
}

// Fills the menus first, then builds the tool bar from the registered actions, then adds the view
// commands, and at last sets the watch for grey items over all menus on the bar. Commands added
// here without a handler stay grey until another part connects them.
void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    AddCommand(file, tr("&New\tCtrl+N"), ID_FILE_NEW, tr("Create a new document"));
    AddCommand(file, tr("&Open...\tCtrl+O"), ID_FILE_OPEN, tr("Open an existing document"));
    AddCommand(file, tr("&Save"), ID_DOC_FILE_SAVE, tr("Save the active document"));
    AddCommand(file, tr("&Print..."), ID_FILE_PRINT, tr("Print the active view"));
    AddCommand(file, tr("P&rint Setup..."), ID_FILE_PRINT_SETUP, tr("Change the printer and printing options"));
    file->addSeparator();
    m_files->CreateRecentFileMenu(file);
    file->addSeparator();
    m_remoteViewing->FillRecentRemoteMenu(file);
    AddCommand(file, tr("E&xit"), ID_APP_EXIT, tr("Quit the application"), [this] { close(); });

    QMenu* view = bar->addMenu(tr("&View"));
    QAction* toolBar = AddCommand(view, tr("&Toolbar"), ID_VIEW_TOOLBAR, tr("Show or hide the toolbar"),
                                  [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    QAction* statusBarAction = AddCommand(view, tr("&Status Bar"), ID_VIEW_STATUS_BAR, tr("Show or hide the status bar"),
                                          [this] { m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible()); });
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    // Called between View and Tools, so the document menus get their place there on the bar. The
    // Setup menu asked for next exists only after this call.
    m_documents->CreateDocumentMenus(bar, file);
    // Setup > Distributed Control System..., after the data document's setup commands.
    if (QMenu* setup = m_documents->GetSetupMenu()) {
        setup->addSeparator();
        AddCommand(setup, tr("&Distributed Control System..."), ID_SETUP_DCS, tr("Set up the DCS analog outputs"),
                   [this] { m_deviceWindows->OnSetupDcs(); });
        // Asked each time the menu opens, because whether the setup is possible can change while
        // the program runs.
        connect(setup, &QMenu::aboutToShow, this, [this] { m_actions[ID_SETUP_DCS]->setEnabled(m_deviceWindows->IsDcsSetupEnabled()); });
    }

    QMenu* tools = bar->addMenu(tr("&Tools"));
    m_documents->CreateToolCommands(tools);
    tools->addSeparator();
    AddCommand(tools, tr("&Macro..."), ID_RUN_MACRO, tr("Run a macro program"),
               [this] { m_seams.macroInterpreter->HandleCommand(ID_RUN_MACRO); });
    // Posted by the macro language and the documents, never chosen.
    for (unsigned id : {unsigned(ID_RUN_COMPLETED), 1029u, 1030u})
        AddCommand(nullptr, QString(), id, QString(), [this, id] { m_seams.macroInterpreter->HandleCommand(id); })
            ->setProperty(kPostedOnly, true);

    QMenu* options = bar->addMenu(tr("&Options"));
    AddCommand(options, tr("&Device Configuration..."), ID_OPTIONS_DEVICE_CONFIGURATION, tr("Configure the station's devices"),
               [this] { m_deviceWindows->OnDeviceConfiguration(); });
    AddCommand(options, tr("Remote &Viewing..."), ID_OPTIONS_REMOTE_VIEWING, tr("Set up remote viewing"),
               [this] { m_remoteViewing->OnOptionsRemoteViewing(); });
    AddCommand(options, tr("Detected &Chemicals Window..."), ID_OPTIONS_DETECTED_CHEMICALS,
               tr("Set the detected chemicals window options"), [this] { m_warningWindows->GetDetectedChemicalsWindow()->EditOptions(); });
    AddCommand(options, tr("&View Title..."), ID_OPTIONS_VIEW_TITLE, tr("Set the view title options"),
               [this] { m_options->OnOptionsViewTitle(); });
    AddCommand(options, tr("File &Locations..."), ID_OPTIONS_FILE_LOCATIONS, tr("Set the file locations"),
               [this] { m_options->OnOptionsFileLocations(); });
    AddCommand(options, tr("&Time Zone..."), ID_OPTIONS_TIME_ZONE, tr("Set the time zone to use for time displays"),
               [this] { m_options->OnOptionsTimeZone(); });
    AddCommand(options, tr("&Automatic Start..."), ID_OPTIONS_AUTOMATIC_START, tr("Setup Sorvane start at system startup"),
               [this] { m_options->OnOptionsAutomaticStart(); });
    AddCommand(options, tr("Advanced S&ystem Configuration..."), ID_OPTIONS_ADVANCED_SYSTEM,
               tr("Set advanced system configuration options"), [this] { m_deviceWindows->OnAdvancedSystemConfiguration(); });
    AddCommand(options, tr("Spectral &Library Search..."), ID_OPTIONS_LIBRARY_SEARCH, tr("Set the library search option"));
    AddCommand(options, tr("C&olor..."), ID_OPTIONS_COLOR, tr("Set the display colours"), [this] { m_options->OnOptionsColor(); });
    AddCommand(options, tr("&Sound..."), ID_OPTIONS_SOUND, tr("Choose the alarm sounds"),
               [this] { EditSoundConfiguration(m_options->GetSoundConfiguration(), this); });
    // Status logging and the saving of discarded scans are turned on and off here.
    AddCommand(options, tr("Diagnos&tics..."), ID_OPTIONS_DIAGNOSTICS, tr("Set up diagnostics"),
               [this] { m_options->OnOptionsDiagnostics(); });
    options->addSeparator();
    AddCommand(options, tr("Display Views of &Collecting Document"), ID_OPTIONS_DISPLAY_COLLECTING_VIEWS,
               tr("Bring the views of the collecting document to the top"), [this] { m_options->OnToggleSwitchToCollectingViews(); });
    AddCommand(options, tr("&Prompt for Missing Files on Open"), ID_OPTIONS_PROMPT_MISSING_FILES,
               tr("Ask for missing spectrum files when a results file is opened"),
               [this] { m_options->OnTogglePromptForMissingFilesOnOpen(); });
    AddCommand(options, tr("Suppress &Future Scan Time Warnings"), ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS,
               tr("Do not warn about scan times in the future"), [this] { m_options->OnToggleSuppressFutureScanTimeWarnings(); });
    for (unsigned id : {ID_OPTIONS_DISPLAY_COLLECTING_VIEWS, ID_OPTIONS_PROMPT_MISSING_FILES,
                        ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS})
        m_actions[id]->setCheckable(true);
    // Follows the loop above because a check mark shows only on an action that is checkable.
    m_options->UpdateToggleChecks();

    QMenu* window = bar->addMenu(tr("&Window"));
    AddCommand(window, tr("&Cascade"), ID_WINDOW_CASCADE, tr("Arrange windows so they overlap"),
               [this] { CascadeWindows(); });
    AddCommand(window, tr("&Tile"), ID_WINDOW_TILE_HORZ, tr("Arrange windows as non-overlapping tiles"),
               [this] { TileWindows(); });
    window->addSeparator();
    AddCommand(window, tr("Arrange &Document Windows"), ID_WINDOW_ARRANGE_DOCUMENT, tr("Arrange the active document's windows"));
    AddCommand(window, tr("&Original Document Windows"), ID_WINDOW_ORIGINAL_DOCUMENT,
               tr("Show the active document's original windows"));
    AddCommand(window, tr("Arrange &All Documents Windows"), ID_WINDOW_ARRANGE_ALL,
               tr("Arrange the windows of all documents"));
    m_documents->AddDisplayCommands(window);
    window->addSeparator();
    AddCommand(window, tr("&Positioner"), ID_WINDOW_POSITIONER, tr("Show the positioner status"),
               [this] { m_deviceWindows->GetDeviceStatusWindows().Refresh(CDeviceStatusWindows::kPositioner, true); });
    AddCommand(window, tr("&Liquid Nitrogen Controller"), ID_WINDOW_LN2, tr("Show the liquid nitrogen controller status"),
               [this] { m_deviceWindows->GetDeviceStatusWindows().Refresh(CDeviceStatusWindows::kLiquidNitrogen, true); });

    QMenu* help = bar->addMenu(tr("&Help"));
    AddCommand(help, tr("&Contents"), ID_HELP_FINDER, tr("List help topics"), [this] { m_options->OnHelpContents(); });
    // Belongs to no menu: it is made here so that the tool bar below can use it as its last
    // button.
    AddCommand(nullptr, tr("What's &This?"), ID_CONTEXT_HELP, tr("Display help for clicked on buttons, menus and windows"),
               [] { QWhatsThis::enterWhatsThisMode(); });
    help->addSeparator();
    AddCommand(help, tr("&About Sorvane..."), ID_APP_ABOUT, tr("Display program information, version number and copyright"),
               [this] { m_options->OnAppAbout(); });

    // m_bInMenuLoop is 1 while one of these six menus is open. The menus added by the document and
    // view commands are not in this list and do not set it.
    for (QMenu* menu : {file, view, tools, options, window, help}) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            m_bInMenuLoop = 1;
            m_wndStatusBar->CancelTip();
        });
        connect(menu, &QMenu::aboutToHide, this, [this] { m_bInMenuLoop = 0; });
    }
    m_analysis->CreateAnalysisCommands();

    // The tool bar: 18 entries, separators included.
    const unsigned buttons[kToolBarEntries] = {ID_FILE_NEW, ID_FILE_OPEN, ID_DOC_FILE_SAVE, 0, 0, ID_FILE_PRINT, 0, 0,
                                               ID_DOC_RUN_START, ID_DOC_RUN_STOP, ID_DOC_RUN_STEP, ID_DOC_RUN_BACKSTEP,
                                               ID_DOC_RUN_FAST_FORWARD, ID_DOC_RUN_REWIND, ID_DOC_RUN_END, 0, 0, ID_CONTEXT_HELP};
    const std::pair<unsigned, const char*> runCommands[] = {
        {ID_DOC_RUN_START, "Start"}, {ID_DOC_RUN_STOP, "Stop"}, {ID_DOC_RUN_STEP, "Step"}, {ID_DOC_RUN_BACKSTEP, "Backstep"},
        {ID_DOC_RUN_FAST_FORWARD, "Fast Forward"}, {ID_DOC_RUN_REWIND, "Rewind"}, {ID_DOC_RUN_END, "End"}};
    // A run command that the document part has already registered keeps its action, since
    // AddCommand does not replace one. Otherwise a grey action is made, so that the tool bar loop
    // finds one for every button.
    for (const auto& [id, text] : runCommands) AddCommand(nullptr, tr(text), id, tr(text));
    for (unsigned id : buttons) {
        // A 0 in the table stands for a separator, and two in a row add two.
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        // Each id in the table must be registered by now: the lookup would put a null pointer into
        // the map for an unknown one, and the next line uses the result. Add the command before
        // adding its button.
        QAction* action = m_actions[id];
        action->setIcon(MakeToolBarIcon(id));
        // Makes the tip from the menu text: "&Open...\tCtrl+O" loses the ampersand, then
        // everything from the tab on, then the dots, and leaves "Open".
        action->setToolTip(action->text().remove('&').section('\t', 0, 0).remove("..."));
        m_wndToolBar->addAction(action);
    }
    // Has to follow the loop above, which sets tips from the action texts; the run buttons get
    // their short names instead, whoever made their actions.
    for (const auto& [id, text] : runCommands) m_actions[id]->setToolTip(tr(text));
    m_views->CreateViewCommands(bar, file, view, window);

    // A grey item of any menu says why on the status line.
    m_greyItemReasons = new CDisabledItemReasons(this, [this](const QAction& action) { return DisabledReason(action); });
    // Runs last, so that the menus added by the other parts are on the bar too. An item without a
    // menu gives null, which WatchGreyItems ignores.
    for (QAction* item : bar->actions())
        WatchGreyItems(item->menu());
}

// Does nothing until CreateMenus has made the reasons object, so a part may call it early. A menu
// added after start-up has to be passed here to be watched.
void CMainFrame::WatchGreyItems(QMenu* menu)
{
    if (m_greyItemReasons && menu) m_greyItemReasons->WatchTree(menu);
}

// Collects the facts about the active document, the windows and the command, and leaves the
// wording to DisabledCommandReason. An action without a number counts as id 0.
QString CMainFrame::DisabledReason(const QAction& action) const
{
    const unsigned id = action.data().toUInt();
    CCommandFacts facts;
    if (CKavDoc* document = m_documents->GetActiveDocument()) {
        facts.dataDocumentActive = true;
        facts.playback = document->Reads().IsPlaybackMode();
        const CDocumentRunState& run = document->State().run;
        // One sign is enough: a busy run, a mode other than stopped, or a timer still going. A run
        // that was told to stop but has not finished therefore still counts as running.
        facts.running = run.IsBusy() || run.RunMode() != kRunStopped || !run.IsTimerStopped();
    }
    facts.windowActive = m_wndMdiClient && m_wndMdiClient->currentSubWindow() != nullptr;
    facts.documentOpen = m_documents->CountOpenDocuments() > 0;
    facts.displayCommand = FindDisplayCommand(id) != nullptr;
    // View commands are told by their object name. The names AddCommand gives begin with "Command"
    // and so do not match.
    facts.viewCommand = action.objectName().startsWith(QStringLiteral("ViewCommand"));
    return DisabledCommandReason(id, facts);
}

// Puts an action from another part into the map, or removes the entry when action is null. A
// replaced action is neither deleted nor taken out of its menus. The version goes up in either
// case.
void CMainFrame::SetAction(unsigned commandId, QAction* action)
{
    if (action) m_actions[commandId] = action;
    else m_actions.erase(commandId);
    ++m_actionsVersion;
}

std::vector<unsigned> CMainFrame::GetCommandIds() const
{
    std::vector<unsigned> ids;
    for (const auto& [id, action] : m_actions) ids.push_back(id);
    return ids;
}

// Uses find so that asking for an unknown id adds no empty entry to the map.
QAction* CMainFrame::FindAction(unsigned commandId) const
{
    auto it = m_actions.find(commandId);
    return it == m_actions.end() ? nullptr : it->second;
}

// False means that the command is unknown or grey. True means that its handler was triggered, not
// that it succeeded.
bool CMainFrame::ExecuteCommand(unsigned commandId)
{
    QAction* action = FindAction(commandId);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

// Besides returning the area from 0, 0, it sets the message pane to two fifths of its width: 1000
// pixels give 400. Before Create has made the area the rectangle is empty.
QRect CMainFrame::GetMdiClientRect()
{
    const QRect rect(QPoint(0, 0), m_wndMdiClient ? m_wndMdiClient->size() : QSize());
    if (m_wndStatusBar) m_wndStatusBar->SetMessagePaneWidth(static_cast<int>(rect.width() / 2.5));
    return rect;
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Called for the width of the message pane; the rectangle is not needed here.
    GetMdiClientRect();
}

bool CMainFrame::event(QEvent* event)
{
    // Menu prompts go to the first pane; the status messages keep the second.
    if (event->type() == QEvent::StatusTip && m_wndStatusBar) {
        m_wndStatusBar->SetPromptText(static_cast<QStatusTipEvent*>(event)->tip());
        // The event ends here. Passed on, QMainWindow would show the tip as a temporary message
        // over the status bar. An empty tip goes the same way and replaces the last prompt.
        return true;
    }
    return QMainWindow::event(event);
}

// A database given through the seams takes the place of the frame's own. Use this accessor rather
// than the member, or the two could be mixed.
IChemicalDatabase& CMainFrame::GetChemicalDatabase()
{
    return m_seams.chemicalDatabase ? *m_seams.chemicalDatabase : m_ChemicalDatabase;
}

// Opens the chemical database, registers the frame's own record set and editor, and connects the
// FTIR server. It needs Create to have run, since the launch setting and path come from the FTIR
// configuration made there. A database that fails to open does not keep the server from being
// connected.
void CMainFrame::ConnectServices(bool ftirFailureToLog)
{
    IChemicalDatabase& database = GetChemicalDatabase();
    // Shows the message that fits the result and returns true only for Opened, so the caller can
    // use it as the condition for the next step.
    const auto report = [](IChemicalDatabase::OpenResult result, const std::string& error, const std::string& driver) {
        if (result == IChemicalDatabase::NotOpened)
            CChemicalDatabase::ShowOpenFailure();
        else if (result == IChemicalDatabase::DatabaseError)
            ShowMessage("Error opening the chemical database, " + error + ".\n\nDriver specific info: " + driver);
        return result == IChemicalDatabase::Opened;
    };
    std::string error, driver;
    // The record is opened only when the list of chemicals was, so a database that cannot be
    // reached gives one message and not two.
    if (report(database.OpenAvailableChemicals(error, driver), error, driver)) {
        // Emptied so that a failure of the second call cannot show text left by the first.
        error.clear();
        driver.clear();
        report(database.OpenChemicalRecord(error, driver), error, driver);
    }
    // A recordset left closed is opened again by its first user.
    if (&database == &m_ChemicalDatabase) {
        // Only the frame's own database is registered: one from the seams is known here just by
        // its interface, not as a record set.
        m_ui.SetChemicalRecordSet(&m_ChemicalDatabase);
        m_ui.SetClsSetupEditor(m_ClsSetupDialogs.get());
    }
    // Reached whatever the outcome above.
    m_station->ConnectFtirServer(ftirFailureToLog, m_deviceWindows->GetFtirConfiguration().GetLaunch(),
                                 m_deviceWindows->GetFtirConfiguration().GetPath());
}

// Each refusal ignores the event and returns, which keeps the window open. The order is: wait for
// frame processing, ask about running documents, ask each document's questions, and only then shut
// things down and close the documents.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close that arrives while a frame is processed (its progress lets events through) would
    // end the document under it: the close is taken again once the processing has returned.
    if (m_station->IsAnyDocumentProcessingFrame()) {
        CancelLongWork();  // a history load ends at its next record
        event->ignore();
        // Tries again every 100 ms until the processing is over, because each new close comes
        // through the same test. With the frame as context, a pending try is dropped when the
        // frame is deleted.
        QTimer::singleShot(100, this, [this] { close(); });
        return;
    }
    // Every document stops, then every document's questions are asked, each counting what its
    // files hold then. A Cancel starts the stopped runs again and leaves the status windows and
    // the file server as they were.
    auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get());
    // Filled by Ask and then handed to CloseAllDocuments, so the answers given before the
    // shut-down are the ones the closing goes by.
    CCloseDecision decision;
    if (m_station->IsAnyDocumentRunning()) {
        const std::string text = LoadStringResource(2097) + "\n\n" + LoadStringResource(2137);
        if (ShowMessage(text, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
            // What No waits for: the activity a Stop ended, or a Stop still to be given.
            bool goesOn = !manager;
            // One document whose mode is not stopped makes goesOn true. If all are stopped and the
            // station still reports a running one, a Stop has been given and its activity is
            // ending. Without a manager the modes cannot be read, and goesOn is true from the
            // start.
            for (CKavDoc* document : manager ? manager->GetDocuments() : std::vector<CKavDoc*>{})
                goesOn = goesOn || document->State().run.RunMode() != kRunStopped;
            ShowOutcomeMessage(CloseNotDoneText(true, !goesOn), false);
            event->ignore();
            return;
        }
    }
    if (manager && !decision.Ask(manager->GetDocuments(), kStopForFrameClose)) {
        event->ignore();
        return;
    }
    // Done only after all questions were answered with going on.
    m_deviceWindows->GetDeviceStatusWindows().HideAll();
    // The pool's statistics are for whoever debugs the station, not for its operator: in the
    // status log only when the profile's Diagnostics switch LogMemoryPool is on.
    if (CDiagnostics::LogsMemoryPool()) {
        CMemoryPoolStatistics statistics;
        m_ui.MemoryPool()->GetStatistics(statistics);
        for (const std::string& line : FormatMemoryPoolStatistics(statistics)) WriteStatusLog(line);
    }
    m_station->StopFileServer();
    CDocumentWindows* windows = m_documents->GetDocumentWindows();
    // Closes through the document windows if they exist, otherwise through the manager, and
    // otherwise through the plain collection, which takes no decision.
    const bool closed = windows   ? windows->CloseAllDocuments(decision)
                        : manager ? manager->CloseAllDocuments(decision)
                                  : m_seams.documents->CloseAllDocuments();
    if (!closed) {
        event->ignore();
        return;
    }
    // The signal goes out while the window is still shown. Qt hides an accepted window after this
    // method returns, and hideEvent then stores its place.
    event->accept();
    emit FrameClosed();
}

// Keeps the order of first appearance and compares exactly, so "a" and "A" are two entries: adding
// "b" to a, b changes nothing. Each call searches the whole list, which suits short lists.
void CMainFrame::AddUniqueString(std::vector<std::string>& strings, const std::string& text)
{
    if (std::find(strings.begin(), strings.end(), text) == strings.end()) strings.push_back(text);
}

