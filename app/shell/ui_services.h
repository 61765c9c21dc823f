#pragma once
// The user-interface implementations behind the process-wide hooks of the lower layers, gathered
// in one object. The program makes it once, in app/main, and hands it to the application object
// and the main frame; a test makes its own through the same constructor. Made, it installs the
// parts it is given, fills the editors the algorithms open when the user sets them up (handed
// to every algorithm set with its questions), and makes the chemical setup document factory
// that the document windows are given; the main frame and its parts install the hooks that need the main window
// through its methods. Destroyed, it puts back what was there before it and removes what was
// installed through it and is still in place.

#include "app/shell/help_opener.h"
#include "core/util/progress_display.h"
#include "core/util/system_utils.h"
#include "platform/long_work.h"
#include "platform/regular_file.h"
#include "platform/user_editors.h"
#include "app/windows/view_registry.h"
#include "plotting/frame/view_services.h"
#include "views/status/status_view_sources.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CChemicalSetupDocumentFactory;
class CDisplayElementColors;
class CLaserWaveNumberSource;
class CMemoryPool;
class CQtUserInteraction;
class CRunFaults;
class CScopedUserInteraction;
class CSelectedTimeZone;
struct CServiceSystem;
class IChemicalRecordSet;
class IClsSetupEditor;
class IDocumentDialogs;
class IFutureScanTimeWarning;
class IPeakAmplitudeSearchSetup;
class IStatusLogSink;
class QWidget;

class CUiServices {
public:
    // What the maker chooses; a part left empty leaves that hook as it is (a test keeps its own).
    struct SParts {
        SParts();
        SParts(SParts&&) noexcept;
        SParts& operator=(SParts&&) noexcept;
        ~SParts();
        // Message boxes, status texts and sounds (the status texts go to the main frame's
        // message pane once it exists).
        std::unique_ptr<CQtUserInteraction> userInteraction;
        // The pool of the large buffers (its statistics are in the diagnostics), handed to the
        // documents' sets, the chemical setup documents and the tools; without one, a new pool.
        std::unique_ptr<CMemoryPool> memoryPool;
        // The box of long work; an unattended run has none and logs a line instead.
        std::unique_ptr<ILongWorkBox> longWorkBox;
        // The laser wavenumber every new FTIR setup starts from; without one, the configured
        // laser of the process's machine-wide store.
        std::unique_ptr<CLaserWaveNumberSource> laserWaveNumber;
        // The folders and the systemctl the Automatic Start command sets the station service up
        // with; without one, this machine's.
        std::unique_ptr<CServiceSystem> serviceSystem;
        // Where the faults that end the run and the start-up macro's start are told (an
        // unattended run ends on them); without one, nobody.
        std::unique_ptr<CRunFaults> runFaults;
        // What shows a page of the help (the main window's Help menu, F1 and the dialogs' Help
        // buttons); without one, the main window's help window.
        HelpOpener helpOpener;
        // What answers the checks for disk room (the output files, the disk-full window, the
        // discarded scans); none: the file system. A test gives a disk that fills.
        DiskSpaceQuery diskSpace;
        // Which paths may hang (the mount table's network shares) when a document, a chemical
        // setup or a station's definition file is opened; none: no path may.
        SNetworkShares networkShares;
    };

    explicit CUiServices(SParts parts = SParts());
    ~CUiServices();
    CUiServices(const CUiServices&) = delete;
    CUiServices& operator=(const CUiServices&) = delete;

    // The Qt interaction when one was given, else null.
    CQtUserInteraction* UserInteraction() const { return m_parts.userInteraction.get(); }
    // Handed to the documents (IDocumentWindowHost::MemoryPool()), the chemical setup document
    // factory and the tool dialogs; never null.
    CMemoryPool* MemoryPool() const { return m_parts.memoryPool.get(); }
    // Handed to the FTIR setup dialog, the macro's SetupFtir and the standard test runs.
    const CLaserWaveNumberSource& LaserWaveNumber() const { return *m_parts.laserWaveNumber; }
    const CServiceSystem& ServiceSystem() const { return *m_parts.serviceSystem; }
    // Handed to the main window's help topics.
    const HelpOpener& HelpPageOpener() const { return m_parts.helpOpener; }
    // The box of long work (none when the run is unattended) with the usual thresholds: handed
    // to the documents' loads and the opening of a definition file.
    SLongWorkDisplay LongWork() const { return {m_parts.longWorkBox.get(), {}}; }
    // Handed to the documents (IDocumentWindowHost::DiskSpace()) and the warning windows.
    const DiskSpaceQuery& DiskSpace() const { return m_parts.diskSpace; }
    // Handed to the documents' opens (IDocumentWindowHost, IRemoteViewingHost) and the chemical
    // setup document factory; a test sets a share that does not answer.
    const SNetworkShares& NetworkShares() const { return m_parts.networkShares; }
    void SetNetworkShares(SNetworkShares shares);
    // Handed to the station and the macro procedures.
    const CRunFaults& RunFaults() const;
    // The progress tool bar and the event pump of long work: handed to the documents, the
    // devices and the dialogs that make progress objects.
    const CProgressDisplay& ProgressDisplay() const { return m_progressDisplay; }
    // The chemical setup document factory made here: the main frame gives it
    // the placer of the documents' frames, a test the editors the documents open.
    CChemicalSetupDocumentFactory& ChemicalSetupDocuments() const { return *m_chemicalSetupFactory; }
    // What the view factory gives every view it makes (the name selection of the sort views,
    // the status view's sources); a test changes its parts.
    CViewServices& ViewServices() { return m_viewServices; }
    CViewContext ViewContext() const { return {&m_viewServices, &m_statusViewSources}; }

    // The hooks that need the main window or one of its parts; null (or Remove...) takes each
    // out again.
    // The tool bar that shows the progress of long work (ProgressDisplay()); null when it goes.
    void SetProgressToolBar(IProgressToolBar* toolBar);
    void SetFutureScanTimeWarning(IFutureScanTimeWarning* warning);
    // The colours the views draw with (ViewServices()); null: the defaults.
    void SetDisplayElementColors(const CDisplayElementColors* colors);
    // The peak amplitude search's document setup (with its settings dialog), handed to the
    // Tools menu's test run; none: the command stays disabled.
    void InstallPeakAmplitudeSearch(std::unique_ptr<IPeakAmplitudeSearchSetup> setup);
    void RemovePeakAmplitudeSearch();
    IPeakAmplitudeSearchSetup* PeakAmplitudeSearch() const { return m_peakAmplitudeSearch.get(); }
    // What the algorithms open when the user sets them up (the filter's selection dialog, the
    // emission-rate pages, the neural network and library search editors, the CLS setup
    // editor and the chemical database once the main frame gives them): the data documents'
    // hosts and the chemical setup documents hand it to their sets with the questions.
    const CUserEditors& AlgorithmEditors() const { return m_algorithmEditors; }
    // The chemical database the CLS setup compares with when a set reads a setup file, and the
    // editor of the CLS setup: both given among AlgorithmEditors() (null takes each out).
    void SetChemicalRecordSet(IChemicalRecordSet* recordSet);
    void SetClsSetupEditor(IClsSetupEditor* editor);
    // Where the status log lines go (the main frame's log).
    void SetStatusLogSink(IStatusLogSink* sink);
    // The time zone the program reads and shows times in (the main frame's): the views take it
    // from ViewServices(), the documents through their host, the results tools from TimeZone().
    void SetTimeZoneSelection(CSelectedTimeZone* selection);
    const CSelectedTimeZone* TimeZone() const { return m_timeZoneSelection; }
    // The status view's hardware gains (from the FTIR server) and the document area it fits.
    void SetStatusViewHardwareGainSource(decltype(CStatusViewSources::hardwareGain) source);
    void SetStatusViewClientRectSource(std::function<QRect()> source);
    // Makes the dialogs a data document asks for and the path length a results conversion asks
    // for, over parent. serverLaserWaveNumber: the FTIR server's laser wavenumber, for the FTIR
    // setup (which starts from LaserWaveNumber()).
    void MakeDocumentDialogs(QWidget* parent, std::function<std::optional<double>()> serverLaserWaveNumber = {});
    // The dialogs made, which the main frame's window host hands the documents; until they are
    // made, dialogs that answer Cancel.
    IDocumentDialogs& DocumentDialogs() const;
    // The path length dialog a results conversion asks with (none until the document dialogs
    // are made: the conversion then says no path length can be entered).
    std::function<bool(QWidget* parent, const std::string& resultsPath, int& pathLength)> PathLengthPrompt() const;

private:
    SParts m_parts;
    std::unique_ptr<CScopedUserInteraction> m_installedInteraction;
    // The editors of the algorithms' setups, and those made here (ui_services.cpp).
    struct SAlgorithmEditorParts;
    std::unique_ptr<SAlgorithmEditorParts> m_algorithmEditorParts;
    CUserEditors m_algorithmEditors;
    std::unique_ptr<CChemicalSetupDocumentFactory> m_chemicalSetupFactory;
    CProgressDisplay m_progressDisplay;
    std::unique_ptr<IPeakAmplitudeSearchSetup> m_peakAmplitudeSearch;
    // What was installed through the object, to take out at its end while still in place.
    IFutureScanTimeWarning* m_futureScanTimeWarning = nullptr;
    IStatusLogSink* m_statusLogSink = nullptr;
    CSelectedTimeZone* m_timeZoneSelection = nullptr;
    std::unique_ptr<IDocumentDialogs> m_documentDialogs;
    CViewServices m_viewServices;
    CStatusViewSources m_statusViewSources;
};
