#pragma once
// The main window of Sorvane: the document area, the tool bar, the status bar, the menus and
// their command table, the station-wide members (status message log, file locations), and the
// closing of the program. What the menus do lives in parts the frame owns, one per file pair:
// remote viewing, the warning and diagnostic windows, the devices' windows and configuration,
// the scheduled command, the option commands, the file commands, the views' commands, the
// document commands and the further algorithms' commands. Callers reach a part through its
// accessor (`frame.RemoteViewing().OpenRemoteAccessDefinitionFile(path)`).

#include "core/util/file_locations.h"
#include "setup/chemical-database/chemical_database.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAnalysisCommands;
class CClsSetupDialogs;
class CDisabledItemReasons;
class CDocumentCommands;
class CFileCommands;
class CMainFrameDocumentHost;
class CMainFrameStatusBar;
class COptionCommands;
class CProgressToolBar;
class CRemoteViewCollection;
class CRemoteViewing;
class CScheduledCommand;
class CStation;
class CStationDeviceWindows;
class CStatusMessageLog;
class CUiServices;
class CViewCommands;
class CWarningWindows;
class QAction;
class QMdiArea;
class QMenu;
class QTimer;
struct CServiceSeams;

// Over 60 members: the window's own work (document area, bars, menus, the command table with
// its states and grey-item reasons, its placement and cascade); the commands live in its parts.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kToolBarEntries = 18;

    // Builds the members and reads the options; Create builds the window's parts. The window and
    // its parts install the hooks that need them through ui, which outlives the frame.
    CMainFrame(CServiceSeams& seams, CRemoteViewCollection& remoteViews, CUiServices& ui);
    ~CMainFrame() override;

    // The window's creation: document area, tool bar, status bar, menus. False on failure.
    bool Create();
    // Connects the chemical database and the FTIR server once the window is shown; the
    // frame's own chemical database then serves the CLS setup and its dialogs. A start on a
    // file or macro (ftirFailureToLog) logs a missing FTIR server instead of a box: a file run
    // does not need it, and a live document that does says so when it starts.
    void ConnectServices(bool ftirFailureToLog = false);
    // The chemical database: the one the seams give, or the frame's own.
    IChemicalDatabase& GetChemicalDatabase();

    CMainFrameStatusBar* GetStatusBar() const { return m_wndStatusBar; }
    CProgressToolBar* GetToolBar() const { return m_wndToolBar; }
    QMdiArea* GetMdiArea() const { return m_wndMdiClient; }
    // The station without its windows: the open documents, the FTIR queue, the live collection
    // and site devices, the options the documents read. The documents' host is the station; it
    // passes what needs a window on to the frame (main_frame_document_host.cpp).
    CStation& GetStation() const { return *m_station; }
    // The implementations of the process-wide hooks the program runs with.
    CUiServices& UiServices() const { return m_ui; }

    // The parts.
    CRemoteViewing& RemoteViewing() const { return *m_remoteViewing; }
    CWarningWindows& WarningWindows() const { return *m_warningWindows; }
    CStationDeviceWindows& DeviceWindows() const { return *m_deviceWindows; }
    CScheduledCommand& ScheduledCommand() const { return *m_scheduledCommand; }
    COptionCommands& Options() const { return *m_options; }
    CFileCommands& Files() const { return *m_files; }
    CViewCommands& Views() const { return *m_views; }
    CDocumentCommands& Documents() const { return *m_documents; }
    CAnalysisCommands& Analysis() const { return *m_analysis; }

    // The document area's rectangle (origin 0,0); sets the message pane to its width / 2.5.
    QRect GetMdiClientRect();
    // Appends the text unless an equal one (case-sensitive) is there.
    static void AddUniqueString(std::vector<std::string>& strings, const std::string& text);

    // The command table: every menu item, tool bar button and posted command by id.
    QAction* FindAction(unsigned commandId) const;
    std::vector<unsigned> GetCommandIds() const;
    // The property of a command's action that only the program posts (the macro language's and
    // the documents' notices): it needs no menu item or key.
    static constexpr const char* kPostedOnly = "postedOnly";
    // Runs a command as a posted command would: false when it is unknown or disabled.
    bool ExecuteCommand(unsigned commandId);
    // The command's action, made on first use (a child of the frame, named "Command<id>") and
    // added to the menu when one is given; without a handler it stays disabled until the part
    // that connects one enables it. A triggered handler is followed by CommandExecuted.
    QAction* AddCommand(QMenu* menu, const QString& text, unsigned id, const QString& statusTip,
                        std::function<void()> handler = {});
    // Every command's enabled state computed once, for its menu item and its tool bar button
    // alike (they are one action). Runs after each document step, and on a short timer, so that
    // a state changed by a step, a dialog or a cancelled close shows at once on the tool bar
    // too, not only when a menu is opened.
    void UpdateCommandStates();
    static constexpr int kCommandStateInterval = 200; // ms

    // Window > Cascade: the shown document windows one below the other, each readable.
    void CascadeWindows();
    // Window > Tile: the library's tiles, clear of the device status windows' corner.
    void TileWindows();

    // The window's first place: where the user left it (saved at each close), else most of the
    // screen it opens on.
    void PlaceOnScreen();
    // A place saved at an earlier close (the window then opens there, maximized only if it was).
    bool HasSavedPlacement() const;
    static constexpr const char* kPlacementSection = "MainFrame";
    // The rectangle that takes most of the available screen area, centred.
    static QRect DefaultPlacement(const QRect& available);

    // The grey items of the menu (and its submenus) say why on the status line; the menu bar's
    // menus are watched from the start, a context menu when it is made.
    void WatchGreyItems(QMenu* menu);

    // Puts an action under the id (the parts put the document's items over the shell's own);
    // null takes the id's action out of the table.
    void SetAction(unsigned commandId, QAction* action);
    // Changes at each change of the command table: a part that keeps the actions it looked up
    // looks them up again when it moved on.
    unsigned CommandTableVersion() const { return m_actionsVersion; }

    // Members other parts read directly.
    CFileLocations m_FileLocations;
    std::unique_ptr<CStatusMessageLog> m_StatusMessageLog;
    // Set while a menu of the window is shown (not before any has been).
    unsigned char m_bInMenuLoop = 0;

signals:
    // A command ran (posted, scheduled or chosen).
    void CommandExecuted(unsigned commandId);
    // The window accepted its close; the program ends.
    void FrameClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

public:
    // Why the action is grey (or would be now), for the status line.
    QString DisabledReason(const QAction& action) const;

private:
    void CreateToolBar();
    void CreateMenus();

    CServiceSeams& m_seams;
    CRemoteViewCollection& m_remoteViews;
    CUiServices& m_ui;
    std::unique_ptr<CStation> m_station;
    // What the documents ask of the window, answered for the station.
    std::unique_ptr<CMainFrameDocumentHost> m_documentHost;
    // The chemical reference database of the station, unless the seams give another, and the
    // chemical setup dialogs on it.
    CChemicalDatabase m_ChemicalDatabase;
    std::unique_ptr<CClsSetupDialogs> m_ClsSetupDialogs;
    CMainFrameStatusBar* m_wndStatusBar = nullptr;
    CProgressToolBar* m_wndToolBar = nullptr;
    QMdiArea* m_wndMdiClient = nullptr;
    std::map<unsigned, QAction*> m_actions;
    unsigned m_actionsVersion = 0;
    QTimer* m_commandStateTimer = nullptr;
    CDisabledItemReasons* m_greyItemReasons = nullptr;
    // The parts, made by the constructor; declared last, so they go before what they use.
    std::unique_ptr<COptionCommands> m_options;
    std::unique_ptr<CStationDeviceWindows> m_deviceWindows;
    std::unique_ptr<CScheduledCommand> m_scheduledCommand;
    std::unique_ptr<CDocumentCommands> m_documents;
    std::unique_ptr<CFileCommands> m_files;
    std::unique_ptr<CViewCommands> m_views;
    std::unique_ptr<CWarningWindows> m_warningWindows;
    std::unique_ptr<CRemoteViewing> m_remoteViewing;
    std::unique_ptr<CAnalysisCommands> m_analysis;
};
