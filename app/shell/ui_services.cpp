/*
 * Holds the parts the maker chose, fills the gaps with defaults, and connects them to the code
 * that uses them. The constructor makes the chemical setup factory, hands it pointers to members
 * of this object, and then fills the collection of algorithm editors. The setters called later
 * either change those shared members or install a process-wide hook and remember what they
 * installed. The destructor compares that memory with what is in place now, so it leaves alone a
 * hook that somebody else has since replaced.
 */
#include "app/shell/ui_services.h"

#include "analysis/emission/emission_rate_parameters.h"
#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/ui/spectral_library_search_dialogs.h"
#include "analysis/pnn/neural_network_info.h"
#include "analysis/pnn/ui/neural_network_dlg.h"
#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/shell/automatic_start_service.h"
#include "analysis/emission/ui/emission_setup_pages.h"
#include "app/shell/document_dialogs.h"
#include "app/shell/qt_user_interaction.h"
#include "app/windows/chemical_setup_documents.h"
#include "app/windows/test_runs.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "core/time/selected_time_zone.h"
#include "core/spectra/scan_header.h"
#include "core/util/memory_pool.h"
#include "core/util/progress_display.h"
#include "platform/long_work.h"
#include "platform/run_fault.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/display_element_colors.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "reports/ui/convert_results_dialog.h"
#include "setup/name-selection/adaptive_background_filtering_dialog.h"
#include "setup/name-selection/name_selection.h"
#include "view-document/document_dialogs.h"

// The editors made here for the algorithms' setups (the CLS setup editor belongs to the main
// frame, which gives it).
struct CUiServices::SAlgorithmEditorParts {
    // m_algorithmEditors is given the addresses of these members, so the struct has to stay at one
    // place in memory for as long as an editor may be opened through that collection.
    AdaptiveBackgroundFilteringSetupDialogFactory backgroundFilterDialog = [] {
        return std::make_unique<CAdaptiveBackgroundFilteringDialog>();
    };
    CEmissionRateSetupPages emissionPages;
    CNeuralNetworkInfo::Editor neuralNetworkEditor = &CNeuralNetworkDlg::EditChemicals;
    CSpectralLibrarySearchAlgorithmParameters::GroupEditor libraryGroupEditor = &CSpectralLibrarySearchDialog::EditGroups;
};

// Defined here because the header only forward-declares several types held by unique_ptr, and
// making, moving or destroying the struct needs their full definitions.
CUiServices::SParts::SParts() = default;
CUiServices::SParts::SParts(SParts&&) noexcept = default;
CUiServices::SParts& CUiServices::SParts::operator=(SParts&&) noexcept = default;
CUiServices::SParts::~SParts() = default;

CUiServices::CUiServices(SParts parts)
    : m_parts(std::move(parts)),
      // Through the interaction in place at each pump: a run of the spectrum file tool puts its
      // own in place for its duration.
      m_progressDisplay([] { ::UserInteraction().PumpMessages(); })
{
    // Filling this and the service system here is what lets LaserWaveNumber() and ServiceSystem()
    // dereference their pointers without a test.
    if (!m_parts.laserWaveNumber) m_parts.laserWaveNumber = std::make_unique<CLaserWaveNumberSource>(MachineStore());
    if (!m_parts.serviceSystem) m_parts.serviceSystem = std::make_unique<CServiceSystem>(HostServiceSystem());
    if (m_parts.userInteraction)
        m_installedInteraction = std::make_unique<CScopedUserInteraction>(*m_parts.userInteraction);
    // Has to come before the factory is set up below, which is handed the pool's raw pointer.
    if (!m_parts.memoryPool) m_parts.memoryPool = std::make_unique<CMemoryPool>();
    // The chemical setup documents and the setup dialogs the processing layers open.
    m_chemicalSetupFactory = std::make_unique<CChemicalSetupDocumentFactory>();
    // The factory receives addresses of members of this object, one reason why the object must
    // stay where it was made.
    m_chemicalSetupFactory->SetViewServices(&m_viewServices);
    m_chemicalSetupFactory->ShowProgressOn(&m_progressDisplay);
    m_chemicalSetupFactory->SetNetworkShares(m_parts.networkShares);
    // The collection is still empty when its address is handed over; the Give calls below fill it.
    m_chemicalSetupFactory->SetAlgorithmEditors(&m_algorithmEditors);
    m_chemicalSetupFactory->DrawBuffersFrom(m_parts.memoryPool.get());
    m_algorithmEditorParts = std::make_unique<SAlgorithmEditorParts>();
    m_algorithmEditors.Give(&m_algorithmEditorParts->backgroundFilterDialog);
    // The type is named so that the pages are given as the interface; deduction would use the
    // concrete class instead.
    m_algorithmEditors.Give<IEmissionRateSetupPages>(&m_algorithmEditorParts->emissionPages);
    m_algorithmEditors.Give(&m_algorithmEditorParts->neuralNetworkEditor);
    m_algorithmEditors.Give(&m_algorithmEditorParts->libraryGroupEditor);
    m_viewServices.selectionEditor = &RunSelectChemicalNames;
    // The status panels read a live document's gain and stop condition from its FTIR setup.
    m_statusViewSources.collectionSetup = DocumentCollectionSetup;
}

// Each hook is taken out only while the one installed through this object is still in place,
// judged by address. A sink or warning that another owner installed later stays.
CUiServices::~CUiServices()
{
    if (m_statusLogSink && GetStatusLogSink() == m_statusLogSink) ::SetStatusLogSink(nullptr);
    if (m_futureScanTimeWarning && &FutureScanTimeWarning() == m_futureScanTimeWarning)
        InstallFutureScanTimeWarning(nullptr);
    // Ended by hand so that the interaction is withdrawn before any member is destroyed, including
    // the one in m_parts that it refers to.
    m_installedInteraction.reset();
}

void CUiServices::SetNetworkShares(SNetworkShares shares)
{
    m_parts.networkShares = std::move(shares);
    // Passes the member, because the parameter has just been moved from. Without this call the
    // factory would not be told of the change.
    m_chemicalSetupFactory->SetNetworkShares(m_parts.networkShares);
}

const CRunFaults& CUiServices::RunFaults() const
{
    return m_parts.runFaults ? *m_parts.runFaults : NoRunFaults();
}

void CUiServices::SetProgressToolBar(IProgressToolBar* toolBar)
{
    m_progressDisplay.ShowOn(toolBar);
}

// A null is ignored unless the warning in place is the one remembered here. Before anything was
// installed the remembered pointer is null, which no object's address equals, so the call returns
// at once. A warning that is not null replaces whatever is in place.
void CUiServices::SetFutureScanTimeWarning(IFutureScanTimeWarning* warning)
{
    if (!warning && &FutureScanTimeWarning() != m_futureScanTimeWarning) return;
    InstallFutureScanTimeWarning(warning);
    m_futureScanTimeWarning = warning;
}

void CUiServices::SetDisplayElementColors(const CDisplayElementColors* colors)
{
    m_viewServices.displayColors = colors;
}

void CUiServices::InstallPeakAmplitudeSearch(std::unique_ptr<IPeakAmplitudeSearchSetup> setup)
{
    m_peakAmplitudeSearch = std::move(setup);
}

void CUiServices::RemovePeakAmplitudeSearch()
{
    m_peakAmplitudeSearch.reset();
}

void CUiServices::SetChemicalRecordSet(IChemicalRecordSet* recordSet)
{
    m_algorithmEditors.Give(recordSet);
}

void CUiServices::SetClsSetupEditor(IClsSetupEditor* editor)
{
    m_algorithmEditors.Give(editor);
}

void CUiServices::SetStatusLogSink(IStatusLogSink* sink)
{
    ::SetStatusLogSink(sink);
    // Kept for the destructor's comparison; after a null it has nothing to take out.
    m_statusLogSink = sink;
}

void CUiServices::SetTimeZoneSelection(CSelectedTimeZone* selection)
{
    // Two holders of the same selection, the views' services and TimeZone(), which have to change
    // together.
    m_viewServices.timeZone = selection;
    m_timeZoneSelection = selection;
}

void CUiServices::SetStatusViewHardwareGainSource(decltype(CStatusViewSources::hardwareGain) source)
{
    m_statusViewSources.hardwareGain = std::move(source);
}

void CUiServices::SetStatusViewClientRectSource(std::function<QRect()> source)
{
    m_statusViewSources.clientRect = std::move(source);
}

// A second call destroys the dialogs made before, so a reference obtained from DocumentDialogs()
// must not be kept across it.
void CUiServices::MakeDocumentDialogs(QWidget* parent, std::function<std::optional<double>()> serverLaserWaveNumber)
{
    m_documentDialogs = MakeApplicationDocumentDialogs(parent, LaserWaveNumber(), std::move(serverLaserWaveNumber));
}

IDocumentDialogs& CUiServices::DocumentDialogs() const
{
    return m_documentDialogs ? *m_documentDialogs : CancellingDocumentDialogs();
}

// The existence of the document dialogs serves only as the sign that the user can be asked. Before
// that the returned function is empty, and calling an empty std::function throws, so the caller
// has to test it first.
std::function<bool(QWidget*, const std::string&, int&)> CUiServices::PathLengthPrompt() const
{
    // Results without a path length get one from the user before a conversion to units that
    // need it.
    if (!m_documentDialogs) return {};
    return &AskPathLength;
}
