#pragma once
// The Options and Help commands of the main window that keep their own settings: the view
// titles, the display colours (and every view redrawn in them), the file locations, the
// automatic start, diagnostics, sounds, the time zone of displayed times (with the watch on the
// computer's zone), the three toggles of the Options menu, About and the help contents.

#include "app/shell/diagnostics.h"
#include "plotting/widgets/colors_for_chemical_displays.h"
#include "plotting/widgets/display_element_colors.h"

#include <QObject>

#include <memory>

class CDocumentWindows;
class CMainFrame;
class CSelectedTimeZone;
class CSoundConfiguration;
class CStation;
class ITimeZoneChoiceEditor;
class QFileSystemWatcher;

class COptionCommands : public QObject {
public:
    // Reads the toggles' settings and installs the colours and the time zone for the displays.
    COptionCommands(CMainFrame& frame, CStation& station);
    ~COptionCommands() override;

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
    void SetSuppressFutureScanTimeWarnings(bool suppress);
    // The Options menu's check marks follow the toggles.
    void UpdateToggleChecks();
    void OnAppAbout();
    void OnHelpContents();

    // The alert sounds; the parts that detect the events play them through it.
    CSoundConfiguration& GetSoundConfiguration() { return *m_soundConfiguration; }

    // Options > Time Zone: the dialog, then every document's views when the choice changed.
    void OnOptionsTimeZone();
    // The computer's zone changed: every document's views when that zone is in use.
    void OnComputerTimeZoneChanged();
    CSelectedTimeZone& GetSelectedTimeZone() { return *m_SelectedTimeZone; }
    // The time-zone editor (tests give a scripted one; none: the dialog).
    void SetTimeZoneEditor(ITimeZoneChoiceEditor* editor) { m_timeZoneEditor = editor; }
    // Watches the file that names the computer's zone (the default /etc/localtime).
    void WatchComputerTimeZone(const QString& path);

    CDisplayElementColors m_DisplayElementColors;
    CColorsForChemicalDisplays m_ColorsForChemicalDisplays;
    CDiagnostics m_Diagnostics;
    bool m_bSwitchToCollectingViews = false;
    unsigned char m_bSuppressFutureScanTimeWarnings = 0;

private:
    CDocumentWindows* DocumentWindows() const;

    CMainFrame& m_frame;
    CStation* m_station;
    // The alert sounds of the station's events (Options > Sound...).
    std::unique_ptr<CSoundConfiguration> m_soundConfiguration;
    std::unique_ptr<CSelectedTimeZone> m_SelectedTimeZone;
    ITimeZoneChoiceEditor* m_timeZoneEditor = nullptr;
    QFileSystemWatcher* m_timeZoneWatch = nullptr;
};
