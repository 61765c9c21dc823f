#pragma once
// The main window of Sorvane: the document area, the tool bar, the device status bar, the
// menus, the station-wide options and members (status message log, file locations,
// diagnostics, hardware state), the scheduled-command timer, and the closing of the program.

#include "app/document/document_host.h"
#include "app/shell/diagnostics.h"
#include "devices/site/device_displays.h"
#include "devices/site/hardware_state.h"
#include "app/shell/main_frame_status_bar.h"
#include "core/util/file_locations.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/display_element_colors.h"
#include "setup/chemical-database/chemical_database.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CClsSetupDialogs;
class CDocumentWindows;
class CKavDoc;
class QMenuBar;
class CKavApp;
class CKavFrame;
struct CServiceSeams;
class CSoundConfiguration;
class CRemoteViewCollection;
class CStatusMessageLog;
class QAction;
class QMdiArea;
class QMenu;
class CProgressToolBar;
class CDetectedChemicalsWindow;
class CSaturationWarningWindow;
class CDriveFullWindow;
class CBeamBlockWindow;
class IInterferogramEnvironment;

// The diagnostic views by class name, with their frames' bars (main_frame_diagnostics.cpp).
void RegisterDiagnosticViews();

class CMainFrame : public QMainWindow, public IStatusBarMachineSource, public IDeviceDisplays, public IDocumentHost {
    Q_OBJECT
public:
    static constexpr int kToolBarEntries = 18;

    // Builds the members and reads the options; Create builds the window's parts.
    CMainFrame(CServiceSeams& seams, CRemoteViewCollection& remoteViews);
    ~CMainFrame() override;

    // The window's creation: document area, tool bar, status bar, menus. False on failure.
    bool Create();
    // Connects the chemical database and the FTIR server once the window is shown; the
    // frame's own chemical database then serves the CLS setup and its dialogs.
    void ConnectServices();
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
    void ClearBeamBlock(const std::string& documentPath) override;
    // Called with the document path whenever its beam-block entry changed (the station's remote
    // access record follows it).
    void SetBeamBlockChangedHandler(std::function<void(const std::string&)> handler)
    {
        m_beamBlockChanged = std::move(handler);
    }
    CHardwareState& GetCurrentMachineState() override;
    const CRemoteViewCollection& GetRemoteViewCollection() const override { return m_remoteViews; }
    void SetRemoteMachineName(const std::string& key);
    // The devices' displays: the status bar's indicators (the "Positioner" and "LN2 Status"
    // windows come with the frame's device windows).
    void RefreshDeviceIndicator(int kind) override;
    void RefreshPositionerStatusWindow() override {}
    void RefreshLiquidNitrogenStatusWindow() override {}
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
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    // Options.
    void SetSuppressFutureScanTimeWarnings(bool suppress);
    std::string GetRemoteAccessDefinitionFolder() const;
    std::string GetSessionLogAndDiscardFolder() const;
    bool IsAnyDocumentRunning() const;
    bool AreAllDocumentsIdle() const override;
    bool IsAnyDocumentCollecting() const override;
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
    bool m_bPromptForMissingFilesOnOpen = false;
    bool m_bRemoteUpdateOfResultsOnly = true;
    unsigned m_nRemoteUpdateInterval = 4000;
    int m_nRemoteUpdateTimer = 0;
    bool m_bIncludeDocumentFileNameInViewTitles = true;
    bool m_bIncludeRetroLocationNameInViewTitles = true;
    // Set while a menu of the window is shown (not before any has been).
    unsigned char m_bInMenuLoop = 0;
    unsigned char m_bSuppressFutureScanTimeWarnings = 0;

    // What the data documents ask of the main frame (main_frame_document_host.cpp).
    void PostCommand(unsigned commandId) override;
    bool IsMenuOpen() const override { return m_bInMenuLoop != 0; }
    bool IsAnyDocumentBusy() const override { return IsAnyDocumentRunning(); }
    int64_t GetCurrentTime() const override { return m_clock(); }
    bool IsRemoteUpdateOfResultsOnly() const override { return m_bRemoteUpdateOfResultsOnly; }
    int GetRemoteUpdateInterval() const override { return static_cast<int>(m_nRemoteUpdateInterval); }
    bool IsPromptForMissingFiles() const override { return m_bPromptForMissingFilesOnOpen; }
    bool IsDocumentFileNameInViewTitles() const override { return m_bIncludeDocumentFileNameInViewTitles; }
    bool IsRetroLocationNameInViewTitles() const override { return m_bIncludeRetroLocationNameInViewTitles; }
    std::string GetReferenceLibraryRoot() const override;
    int SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                      uint64_t fullThreshold) override;
    void ClearDriveFullWindow() override;
    bool IsSoundEnabled(const std::string& event) const override;
    void PlaySoundEvent(const std::string& event) override;
    void CloseDocument(IDataViewDocument& document) override;
    bool GetStatusLogOpening(int64_t& openingTime, uint16_t& scanNumber) const override;
    void RestartStatusLog(uint16_t scanNumber) override;
    void SetLastUserStopTime(int64_t seconds) override;
    void ForgetDocument(IDataViewDocument& document) override;
    void RefreshDetectedChemicals() override;
    void RefreshSaturationWarning() override;
    void SendCommand(IDataViewDocument& document, unsigned id) override;
    void ShowDocumentWindow(IDataViewDocument& document, unsigned commandId) override;
    void CloseDocumentWindows(IDataViewDocument& document, const std::string& windowName) override;
    void RunIdlePass() override;
    void UpdateViewFrameTitles(IDataViewDocument& document) override;
    std::string FormatViewTitle(const std::string& fileName, const std::string& locationName) const override;

    // The documents' windows (none when the seams give no document manager) and the document
    // of the active frame.
    CDocumentWindows* GetDocumentWindows() const { return m_documentWindows.get(); }
    CKavDoc* GetActiveDocument() const;
    // File Open; tests give the files the dialog would return.
    void OnFileOpen();
    void SetOpenFileChooser(std::function<QStringList()> chooser) { m_openFileChooser = std::move(chooser); }
    // The document commands, display commands and menus follow the active document.
    void UpdateDocumentCommands();
    void OnArrangeCommand(unsigned id);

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
    void AddDisplayCommands(QMenu* window);
    void AddDocumentCommand(QMenu* menu, unsigned id, const QString& text);
    void UpdateToggleChecks();
    void CreateDiagnostics();
    void DestroyDiagnostics();

    CServiceSeams& m_seams;
    CRemoteViewCollection& m_remoteViews;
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
    std::function<int64_t()> m_clock;
    // The alert sounds of the station's events (Options > Sound...).
    std::unique_ptr<CSoundConfiguration> m_soundConfiguration;
    int m_nScheduleTimerInterval = 0;
    std::unique_ptr<CDocumentWindows> m_documentWindows;
    std::vector<unsigned> m_documentCommands;
    std::vector<QMenu*> m_documentMenus;
    std::vector<QAction*> m_documentOnlyActions;
    std::function<QStringList()> m_openFileChooser;
};
