#pragma once
// The warning and diagnostic windows over the main window: the saturation warning, the detected
// chemicals, the disk-full window the documents' disk checks feed, and the beam-block window
// the interferograms' scan acceptance feeds (as the beam-block half of the interferogram
// environment, with its sound); also the diagnostic views by class name and the dialogs of the
// peak amplitude search.

#include "views/warnings/warning_documents.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class CBeamBlockWindow;
class CDetectedChemicalsWindow;
class CDriveFullWindow;
class CMainFrame;
class CRemoteViewCollection;
class CSaturationWarningWindow;
class CStation;
class IInterferogramEnvironment;
struct CServiceSeams;

// The diagnostic views by class name, with their frames' bars.
void RegisterDiagnosticViews();

class CWarningWindows : public QObject {
public:
    CWarningWindows(CMainFrame& frame, CServiceSeams& seams, CStation& station, CRemoteViewCollection& remoteViews);
    ~CWarningWindows() override;

    // The saturation and detected chemicals windows (made with the menus), then the disk-full
    // and beam-block windows with what feeds them; Destroy takes the feeds out again.
    void CreateWarningWindows();
    void CreateDiagnostics();
    void DestroyDiagnostics();

    CSaturationWarningWindow* GetSaturationWarningWindow() const { return m_wndSaturationWarning; }
    CDetectedChemicalsWindow* GetDetectedChemicalsWindow() const { return m_wndDetectedChemicals; }
    CDriveFullWindow* GetDriveFullWindow() const { return m_wndDriveFull; }
    CBeamBlockWindow* GetBeamBlockWindow() const { return m_wndBeamBlock; }
    // What the saturation and detected chemicals windows read of the station; the frame fills
    // in the open documents and followed stations, the sound comes with the diagnostics.
    CWarningSources& Sources() { return m_sources; }
    // The beam-block entry of a document: reported for every scan discarded as blocked, cleared
    // for every accepted scan and when the document stops.
    void ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold);
    void ClearBeamBlock(const std::string& documentPath);
    // Called with the document path whenever its beam-block entry changed (the station's remote
    // access record follows it).
    void SetBeamBlockChangedHandler(std::function<void(const std::string&)> handler)
    {
        m_beamBlockChanged = std::move(handler);
    }

private:
    CMainFrame& m_frame;
    CServiceSeams& m_seams;
    CStation* m_station;
    CRemoteViewCollection& m_remoteViews;
    CWarningSources m_sources;
    CSaturationWarningWindow* m_wndSaturationWarning = nullptr;
    CDetectedChemicalsWindow* m_wndDetectedChemicals = nullptr;
    CDriveFullWindow* m_wndDriveFull = nullptr;
    CBeamBlockWindow* m_wndBeamBlock = nullptr;
    std::unique_ptr<IInterferogramEnvironment> m_interferogramEnvironment;
    std::function<void(const std::string&)> m_beamBlockChanged;
};
