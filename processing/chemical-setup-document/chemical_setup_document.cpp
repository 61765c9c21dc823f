/*
 * Keeps a measurement setup as a document and rebuilds from it what the setup views read. Opening,
 * starting new and applying an edit all end in LoadDerivedSetups, which replaces the derived
 * objects, so a pointer taken from a getter before such a call must be fetched again after it.
 * Those three calls clear m_report first and the derivation adds its messages there; saving uses
 * the caller's report and derives nothing.
 */
#include "processing/chemical-setup-document/chemical_setup_document.h"

#include "core/util/application_constants.h"
#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram.h"
#include "core/spectra/processing_source_parameters.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"
#include "processing/background-filter/adaptive_background_filtering_parameters.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <cstdlib>

namespace {

// An index without an algorithm counts as not selected.
bool IsSelected(const CSignalProcessingInformation& set, int index)
{
    const CAlgorithm* algorithm = set.GetAlgorithm(index);
    return algorithm && algorithm->IsSelected();
}
} // namespace

double GetPointSpacing()
{
    // With a laser wavenumber of 15031.5 the spacing is about 0.4587.
    return GetApplicationLaserWaveNumber() / 32768.0;
}

void SetSourceResolutionIndex(CSpectrum* source, int resolutionIndex, CUserReport& report)
{
    if (!source)
        return;
    CProcessingSourceParameters& parameters = source->GetSourceParameters();
    // The present resolution is the starting point of the calculation, so it has to be read before
    // the new one replaces it.
    CFtirResolution resolution(parameters.Axis().GetResolution());
    resolution.SetRoundedResolution(resolutionIndex, report);
    parameters.Axis().SetResolution(resolution.GetExactResolution());
}

CChemicalSetupDocument::CChemicalSetupDocument(LibrarySearchParametersCopier copier)
    : m_copier(std::move(copier)),
      m_set(std::make_unique<CSignalProcessingInformation>()), m_source(std::make_unique<CInterferogram>())
{
    CProcessingSourceParameters& parameters = m_source->GetSourceParameters();
    parameters.Acquisition().SetDataKind(1);
    // Gives the source a resolution from the start, which the first SetSourceResolutionIndex call
    // then works from.
    parameters.Axis().SetResolution(GetPointSpacing());
}

CChemicalSetupDocument::~CChemicalSetupDocument()
{
    // The derived setups go first, then the source and the set.
    m_librarySearchSets.reset();
    m_abfParameters.reset();
    m_clsParameters.reset();
    m_definitions.reset();
    m_source.reset();
    m_set.reset();
}

bool CChemicalSetupDocument::OnOpenDocument(const std::string& path)
{
    m_report.Clear();
    m_opened = true;
    m_modified = false;
    if (!m_set->ReadFromFile(path, m_report))
        return false;
    if (!LoadDerivedSetups(*m_set))
        return false;
    // Taken only after both the reading and the derivation succeed; after a failure the former
    // path stays.
    m_path = path;
    return true;
}

bool CChemicalSetupDocument::OnNewDocument()
{
    m_report.Clear();
    m_modified = false;
    m_path.clear();
    // The set is not replaced here: the setups are derived from what the document holds at the
    // time of the call.
    return LoadDerivedSetups(*m_set);
}

bool CChemicalSetupDocument::OnSaveDocument(const std::string& path, CUserReport& report)
{
    if (!m_set->WriteToFile(path, report))
        return false;
    m_path = path;
    // Reached only after a successful write, so a failed save leaves the modified flag as it was.
    m_modified = false;
    return true;
}

bool CChemicalSetupDocument::LoadDerivedSetups(CSignalProcessingInformation& set)
{
    SetSourceResolutionIndex(m_source.get(), set.GetResolutionIndex(), m_report);

    // New objects come first, so an algorithm that is not selected leaves default contents and not
    // those of the previous set. The library search sets become null for the same reason.
    m_definitions = std::make_unique<CChemicalDefinitions>();
    m_clsParameters = std::make_unique<CClsAlgorithmParameters>();
    m_abfParameters = std::make_unique<CAdaptiveBackgroundFilteringAlgorithmParameters>();
    m_librarySearchSets.reset();

    const bool cls = IsSelected(set, kClsIndex);
    const bool search = IsSelected(set, kSpectralLibrarySearchIndex);
    // Without a copier, or when it returns null, the sets stay null and the search adds no
    // chemicals to the definitions.
    if (search && m_copier)
        m_librarySearchSets = m_copier(*set.GetAlgorithm(kSpectralLibrarySearchIndex));
    // Points to the setup held by the set's CLS algorithm, not to a copy; it stays null when CLS
    // is not selected.
    const CClsInput* clsInput = nullptr;
    if (cls && set.GetClsAlgorithm())
        clsInput = set.GetClsAlgorithm()->GetSetup();
    // Either algorithm alone is enough to need definitions. The search sets are passed only when
    // the search is selected.
    if (cls || search) {
        if (!m_definitions->LoadFromSetup(clsInput, search ? m_librarySearchSets.get() : nullptr)) {
            m_report.Box("Error loading chemical definitions.");
            return false;
        }
    }
    // A failure here comes after the definitions were replaced and before the filtering parameters
    // are copied, which then keep their defaults.
    if (cls && !m_clsParameters->SetFromClsInput(clsInput)) {
        m_report.Box("Error loading CLS algorithm parameters.");
        return false;
    }
    if (IsSelected(set, kAdaptiveBackgroundFilteringIndex)) {
        // The index alone does not prove the class, so an algorithm of another type leaves the
        // default parameters in place.
        if (const auto* abf = dynamic_cast<const CAdaptiveBackgroundFilteringAlgorithm*>(
                set.GetAlgorithm(kAdaptiveBackgroundFilteringIndex)))
            *m_abfParameters = abf->GetParameters();
    }
    return true;
}

bool CChemicalSetupDocument::ApplySignalProcessingInformation(const CSignalProcessingInformation& edited)
{
    m_report.Clear();
    *m_set = edited;
    // Set before the derivation, so the document counts as modified even when that fails: the set
    // has already been replaced.
    m_modified = true;
    return LoadDerivedSetups(*m_set);
}

const CProcessingSourceParameters* CChemicalSetupDocument::GetProcessingSourceParameters() const
{
    return m_source ? &m_source->GetSourceParameters() : nullptr;
}

const CAdaptiveBackgroundFilteringAlgorithmParameters* CChemicalSetupDocument::GetAdaptiveBackgroundFilteringParameters() const
{
    // Asks the set at each call, because the object itself exists after any derivation, whether
    // filtering is selected or not.
    return IsSelected(*m_set, kAdaptiveBackgroundFilteringIndex) ? m_abfParameters.get() : nullptr;
}

const IClsChemicalSets* CChemicalSetupDocument::GetLibrarySearchChemicalSets() const
{
    return IsSelected(*m_set, kSpectralLibrarySearchIndex) ? m_librarySearchSets.get() : nullptr;
}

std::string CChemicalSetupDocument::GetTitle() const
{
    if (m_path.empty())
        return "Untitled";
    // Only a forward slash separates: "setups/gas.spi" gives "gas.spi", and a path without one is
    // returned whole.
    const std::size_t slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}
