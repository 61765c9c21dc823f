#pragma once
// The main window of Sorvane: the document area, the tool bar, the device status bar, the
// menus, the station-wide options and members (status message log, file locations,
// diagnostics, hardware state), the scheduled-command timer, and the closing of the program.

#include "app/shell/diagnostics.h"
#include "devices/site/device_displays.h"
#include "devices/site/hardware_state.h"
#include "app/shell/main_frame_status_bar.h"
#include "core/util/file_locations.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/display_element_colors.h"
#include "setup/chemical-database/chemical_database.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CClsSetupDialogs;
class IFileNewPrompts;
class ITimeZoneChoiceEditor;
class CSelectedTimeZone;
class QFileSystemWatcher;
enum class ETestRun;
class CLiquidNitrogenController;
class CPositioner;
class QDialog;
class QDockWidget;
class CDocumentWindows;
class CKavDoc;
class QMenuBar;
class CKavApp;
class CKavFrame;
struct CServiceSeams;
class CSoundConfiguration;
class CSpectralLibrarySearchOptions;
class CRemoteViewCollection;
class CStatusMessageLog;
class QAction;
class QMdiArea;
class QMenu;
class CProgressToolBar;
class CDetectedChemicalsWindow;
class CSaturationWarningWindow;
class CRecentRemoteFileList;
class CRemoteDocumentOpener;
class IRemoteViewingHost;
class QTimer;
struct CBeamBlockData;
class CDeviceStatusWindows;
class CFtirDeviceDispatch;
class CFtirEcotConfiguration;
class CFtirQueue;
class CHardwareStatesWindow;
class CLiveCollection;
class CStationSiteDevices;
class CStation;
class CMainFrameDocumentHost;
class CDriveFullWindow;
class CBeamBlockWindow;
class IInterferogramEnvironment;
class IFutureScanTimeWarning;
class CKavView;
class QPrinter;
enum class ECommandSource;

// The diagnostic views by class name, with their frames' bars (main_frame_diagnostics.cpp).
void RegisterDiagnosticViews();

class CMainFrame : public QMainWindow, public IStatusBarMachineSource, public IDeviceDisplays {
    Q_OBJECT
public:
    static constexpr int kToolBarEntries = 18;

    // Builds the members and reads the options; Create builds the window's parts.
    CMainFrame(CServiceSeams& seams, CRemoteViewCollection& remoteViews);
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

    // Status bar and machines.
    CMainFrameStatusBar* GetStatusBar() const { return m_wndStatusBar; }
    CProgressToolBar* GetToolBar() const { return m_wndToolBar; }
    QMdiArea* GetMdiArea() const { return m_wndMdiClient; }
    // The warning windows over the document area (made by Create).
    CSaturationWarningWindow* GetSaturationWarningWindow() const { return m_wndSaturationWarning; }
    CDetectedChemicalsWindow* GetDetectedChemicalsWindow() const { return m_wndDetectedChemicals; }
    CDriveFullWindow* GetDriveFullWindow() const { return m_wndDriveFull; }
    CBeamBlockWindow* GetBeamBlockWindow() const { return m_wndBeamBlock; }
    // The beam-block entry of a document: reported for every scan discarded as blocked, cleared
    // for every accepted scan and when the document stops (main_frame_diagnostics.cpp).
    void ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold);
    void ClearBeamBlock(const std::string& documentPath);
    // Called with the document path whenever its beam-block entry changed (the station's remote
    // access record follows it).
    void SetBeamBlockChangedHandler(std::function<void(const std::string&)> handler)
    {
        m_beamBlockChanged = std::move(handler);
    }
    CHardwareState& GetCurrentMachineState() override;
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return m_remoteViews; }
    void SetRemoteMachineName(const std::string& key);
    // The devices' displays: the status bar's indicators and the "Positioner" and "LN2 Status"
    // windows, whose refresh shows the new texts while the window's "Visible" setting is on
    // (Window > Positioner and Window > Liquid Nitrogen Controller show them always).
    void RefreshDeviceIndicator(int kind) override;
    void RefreshPositionerStatusWindow() override;
    void RefreshLiquidNitrogenStatusWindow() override;
    CDeviceStatusWindows& GetDeviceStatusWindows() const { return *m_deviceStatusWindows; }
    CHardwareStatesWindow* GetHardwareStatesWindow() const { return m_wndHardwareStates; }
    // Options > Device Configuration...: the FTIR page, then the local machine's device pages;
    // each ends with the sheet's result (Cancel writes nothing). The sheet runs through the
    // runner, which tests replace (it returns 1 for OK, 2 for Cancel).
    void OnDeviceConfiguration();
    using SheetRunner = std::function<int(QDialog& sheet)>;
    void SetSheetRunner(SheetRunner runner) { m_sheetRunner = std::move(runner); }
    // Options > Advanced System Configuration...: the raw-scan acceptance and fill-cycle values.
    void OnAdvancedSystemConfiguration();
    // Setup > Distributed Control System...
    void OnSetupDcs();
    bool IsDcsSetupEnabled();

    // The station without its windows: the open documents, the FTIR queue, the live collection
    // and site devices, the options the documents read. The documents' host is the station; it
    // passes what needs a window on to the frame (main_frame_document_host.cpp).
    CStation& GetStation() const { return *m_station; }
    CFtirEcotConfiguration& GetFtirConfiguration() { return *m_FtirConfiguration; }
    // The document area's rectangle (origin 0,0); sets the message pane to its width / 2.5.
    QRect GetMdiClientRect();

    // Commands.
    QAction* FindAction(unsigned commandId) const;
    // The alert sounds; the parts that detect the events play them through it.
    CSoundConfiguration& GetSoundConfiguration() { return *m_soundConfiguration; }
    // Runs a command as a posted command would: false when it is unknown or disabled.
    bool ExecuteCommand(unsigned commandId);
    // Posts the command when it is due (seconds since 1970); a new call replaces a pending one.
    void ScheduleCommand(unsigned commandId, int64_t dueTime);
    // Interval in ms for which the scheduled-command timer is armed; 0 when not armed.
    int GetScheduleTimerInterval() const { return m_nScheduleTimerInterval; }
    // The clock of the scheduled command (tests replace it).
    void SetClock(std::function<int64_t()> clock);

    // Options.
    void SetSuppressFutureScanTimeWarnings(bool suppress);
    std::string GetRemoteAccessDefinitionFolder() const;
    std::string GetSessionLogAndDiscardFolder() const;
    int CountOpenDocuments() const;
    // Appends the text unless an equal one (case-sensitive) is there.
    static void AddUniqueString(std::vector<std::string>& strings, const std::string& text);
    // The frame's client area less the tool bar and the status bar while they are shown.
    QRect GetUncoveredClientRect() const;
    // Puts a document window into the document area under its view name, placed by that name
    // and titled; shown unless it is a hidden one.
    void AddViewFrame(CKavFrame* frame, const QString& viewName, bool show);

    // Option commands.
    void OnOptionsViewTitle();
    // The "Color" sheet, then every view redrawn in the new colours.
    void OnOptionsColor();
    // Redraws every view of every document.
    void UpdateAllViews();
    void OnOptionsFileLocations();
    void OnOptionsAutomaticStart();
    void OnOptionsDiagnostics();
    void OnToggleSwitchToCollectingViews();
    void OnTogglePromptForMissingFilesOnOpen();
    void OnToggleSuppressFutureScanTimeWarnings();
    void OnAppAbout();
    void OnHelpContents();

    // Members other parts read directly.
    CDisplayElementColors m_DisplayElementColors;
    CDiagnostics m_Diagnostics;
    CFileLocations m_FileLocations;
    std::unique_ptr<CStatusMessageLog> m_StatusMessageLog;
    CHardwareState m_HardwareState;
    CColorsForChemicalDisplays m_ColorsForChemicalDisplays;
    std::string m_strCurrentMachine;
    const std::string m_strLocalMachine;

    unsigned m_nScheduledCommand = 0;
    int64_t m_tScheduledTime = 0;
    int m_nScheduleTimer = 0;

    int m_nStartMode = 0;
    bool m_bSwitchToCollectingViews = false;
    int m_nRemoteUpdateTimer = 0;
    // Set while a menu of the window is shown (not before any has been).
    unsigned char m_bInMenuLoop = 0;
    unsigned char m_bSuppressFutureScanTimeWarnings = 0;

    // The library search views' current detection magnitude.
    double GetDetectionMagnitude() const;

    // Remote viewing (main_frame_remote.cpp): the refresh timer (65), opening a station's
    // remote access definition file (File Open, the recent list, the command line), the Remote
    // Viewing options and what the documents write into the station's own file.
    void StartRemoteUpdateTimer();
    bool IsRemoteUpdateTimerArmed() const { return m_nRemoteUpdateTimer != 0; }
    // The refresh timer's tick: every followed station once.
    void OnRemoteUpdateTimer();
    // The number of documents opened.
    int OpenRemoteAccessDefinitionFile(const std::string& path);
    void OnOptionsRemoteViewing();
    CRemoteDocumentOpener& GetRemoteDocumentOpener() { return *m_remoteOpener; }
    const CRecentRemoteFileList& GetRecentRemoteFiles() const { return *m_recentRemoteFiles; }
    // What the windows of other parts give remote viewing (each may stay empty): the
    // beam-block window's entries of followed documents and its lookup for the station's own
    // records, the hardware states window's refresh and its button layout.
    std::function<void(const std::string&, int64_t, float, float, const std::string&)> m_setRemoteBeamBlock;
    std::function<void(const std::string&)> m_removeRemoteBeamBlock;
    std::function<bool(const std::string&, CBeamBlockData&)> m_lookupBeamBlock;
    std::function<void()> m_updateHardwareStates;
    std::function<void(int)> m_setHardwareButtonLayout;

    // The documents' windows (none when the seams give no document manager) and the document
    // of the active frame.
    CDocumentWindows* GetDocumentWindows() const { return m_documentWindows.get(); }
    CKavDoc* GetActiveDocument() const;
    // File Open; tests give the files the dialog would return.
    void OnFileOpen();
    void SetOpenFileChooser(std::function<QStringList()> chooser) { m_openFileChooser = std::move(chooser); }
    // File New with the program's dialogs, or with the prompts given (tests).
    void OnFileNew();
    void SetFileNewPrompts(IFileNewPrompts* prompts) { m_fileNewPrompts = prompts; }
    // Opens entry n (0 based) of the recent data-file list.
    void OnOpenRecentFile(int index);
    void UpdateRecentFileMenu();
    // The Tools menu's test runs.
    void OnTestRun(ETestRun run);
    // Options > Time Zone: the dialog, then every document's views when the choice changed.
    void OnOptionsTimeZone();
    // The computer's zone changed: every document's views when that zone is in use.
    void OnComputerTimeZoneChanged();
    CSelectedTimeZone& GetSelectedTimeZone() { return *m_SelectedTimeZone; }
    // The time-zone editor (tests give a scripted one; none: the dialog).
    void SetTimeZoneEditor(ITimeZoneChoiceEditor* editor) { m_timeZoneEditor = editor; }
    // Watches the file that names the computer's zone (the default /etc/localtime).
    void WatchComputerTimeZone(const QString& path);
    // The document commands, display commands and menus follow the active document.
    void UpdateDocumentCommands();
    void OnArrangeCommand(unsigned id);

    // --- the views' commands (main_frame_view_commands.cpp) -----------------------------------
    // The document kind whose menu bar shows: none (the frame's own), a data document or a
    // chemical setup, by the active window.
    enum class EMenuKind { None, DataDocument, ChemicalSetup };
    EMenuKind GetMenuKind() const;
    // The view of the active window.
    CKavView* GetActiveView() const;
    // A view command to the active view (or the view whose context menu is open), then to its
    // document: false when neither handles it or it is disabled.
    bool RouteViewCommand(unsigned id, ECommandSource source);
    // The enabled and checked states of the view commands and the menus' contents follow the
    // active view (or the view given).
    void UpdateViewCommands(CKavView* view = nullptr);
    // The context menu of a view: the View popup of its document's menu without its last three
    // items (separator, Toolbar, Status Bar); none for a view of no document.
    QMenu* BuildContextMenu(CKavView& view, QWidget* parent);
    QMenu* GetViewMenu() const { return m_viewMenu; }
    // The printer of File > Print..., with the choices of Print Setup... kept.
    QPrinter& GetPrinter();
    void OnFilePrint();
    void OnFilePrintSetup();

signals:
    // A command ran (posted, scheduled or chosen).
    void CommandExecuted(unsigned commandId);
    // The window accepted its close; the program ends.
    void FrameClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, const QString& text, unsigned id, const QString& statusTip,
                        std::function<void()> handler = {});
    void CreateToolBar();
    void CreateMenus();
    void RunScheduleTimerBranch();
    void CreateDocumentWindows();
    void CreateDocumentMenus(QMenuBar* bar, QMenu* file);
    void CreateRecentFileMenu(QMenu* file);
    void CreateToolCommands(QMenu* tools);
    void AddDisplayCommands(QMenu* window);
    void AddDocumentCommand(QMenu* menu, unsigned id, const QString& text);
    void UpdateToggleChecks();
    // The further algorithms' commands and setup editors (main_frame_analysis.cpp).
    void CreateAnalysisCommands();
    void UpdateAnalysisCommands();
    void CreateRemoteViewing();
    void DestroyRemoteViewing();
    void FillRecentRemoteMenu(QMenu* file);
    // The hardware states band at the left, in a dock of its own.
    void CreateHardwareStatesWindow();
    void CreateDiagnostics();
    void DestroyDiagnostics();
    void CreateViewCommands(QMenuBar* bar, QMenu* file, QMenu* view, QMenu* window);
    QAction* AddViewCommand(QMenu* menu, unsigned id, const QString& text, unsigned kinds);
    void UpdateViewMenus(EMenuKind kind);
    void UpdateWindowList(QMenu* window);
    void FollowActiveView();

    CServiceSeams& m_seams;
    CRemoteViewCollection& m_remoteViews;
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
    CSaturationWarningWindow* m_wndSaturationWarning = nullptr;
    CDetectedChemicalsWindow* m_wndDetectedChemicals = nullptr;
    CDriveFullWindow* m_wndDriveFull = nullptr;
    CBeamBlockWindow* m_wndBeamBlock = nullptr;
    std::unique_ptr<IInterferogramEnvironment> m_interferogramEnvironment;
    std::function<void(const std::string&)> m_beamBlockChanged;
    std::map<unsigned, QAction*> m_actions;
    // The alert sounds of the station's events (Options > Sound...).
    std::unique_ptr<CSoundConfiguration> m_soundConfiguration;
    // The library search views' detection magnitude (Options > Spectral Library Search...).
    std::unique_ptr<CSpectralLibrarySearchOptions> m_SpectralLibrarySearchOptions;
    int m_nScheduleTimerInterval = 0;
    std::unique_ptr<CDocumentWindows> m_documentWindows;
    std::vector<unsigned> m_documentCommands;
    std::vector<QMenu*> m_documentMenus;
    std::vector<QAction*> m_documentOnlyActions;
    std::function<QStringList()> m_openFileChooser;
    QTimer* m_remoteUpdateTimer = nullptr;
    std::unique_ptr<IRemoteViewingHost> m_remoteViewingHost;
    std::unique_ptr<CRemoteDocumentOpener> m_remoteOpener;
    std::unique_ptr<CRecentRemoteFileList> m_recentRemoteFiles;
    std::vector<QAction*> m_recentRemoteActions;
    IFileNewPrompts* m_fileNewPrompts = nullptr;
    QMenu* m_fileMenu = nullptr;
    std::vector<QAction*> m_recentFileActions;
    std::unique_ptr<CSelectedTimeZone> m_SelectedTimeZone;
    ITimeZoneChoiceEditor* m_timeZoneEditor = nullptr;
    QFileSystemWatcher* m_timeZoneWatch = nullptr;
    std::unique_ptr<CFtirEcotConfiguration> m_FtirConfiguration;
    std::unique_ptr<CDeviceStatusWindows> m_deviceStatusWindows;
    CHardwareStatesWindow* m_wndHardwareStates = nullptr;
    QDockWidget* m_hardwareStatesDock = nullptr;
    SheetRunner m_sheetRunner;
    // The view commands with the document kinds that show each (bit 0 data, bit 1 setup).
    std::map<unsigned, QAction*> m_viewActions;
    std::map<QAction*, unsigned> m_viewActionKinds;
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_spectrumMenu = nullptr;
    QMenu* m_setupDocumentMenu = nullptr;
    QMenu* m_exportMenu = nullptr;
    std::vector<QAction*> m_windowListActions;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<CKavView> m_contextView;
    QMetaObject::Connection m_activeViewStates;
    std::unique_ptr<IFutureScanTimeWarning> m_futureScanTimeWarning;
};
