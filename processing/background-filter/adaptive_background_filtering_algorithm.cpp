/*
 * Manages the adaptive background filter for one algorithm set: it obtains the parameters from a
 * setup file or a dialog, checks them against the set's CLS algorithm and passes each frame to the
 * engine. ReadParameters or Setup supplies the parameters, Validate then judges them, and
 * RunResultsModifying works frame by frame. The CLS algorithm is looked up through the
 * related-algorithm link each time it is needed, not stored here. Messages gathered by the engine
 * are moved into this algorithm's own report after each run.
 */
#include "processing/background-filter/adaptive_background_filtering_algorithm.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/spectrum.h"
#include "platform/user_report.h"
#include "processing/background-filter/adaptive_background_filtering_setup.h"
#include "processing/background-filter/adaptive_background_filtering_sub_header.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/spi_text.h"

CAdaptiveBackgroundFilteringAlgorithm::CAdaptiveBackgroundFilteringAlgorithm()
    : m_parameters(std::make_unique<CAdaptiveBackgroundFilteringAlgorithmParameters>()),
      m_engine(std::make_unique<CAdaptiveBackgroundFilteringEngine>())
{
}

// The parameters are copied into an object of their own, so changing a clone leaves the original
// alone. The engine is not copied, so no state of a running engine passes between the two.
CAdaptiveBackgroundFilteringAlgorithm::CAdaptiveBackgroundFilteringAlgorithm(
    const CAdaptiveBackgroundFilteringAlgorithm& other)
    : CAlgorithm(other), m_sectionName(other.m_sectionName),
      m_parameters(std::make_unique<CAdaptiveBackgroundFilteringAlgorithmParameters>(*other.m_parameters)),
      m_output(other.m_output), m_engine(std::make_unique<CAdaptiveBackgroundFilteringEngine>())
{
}

std::unique_ptr<CAlgorithm> CAdaptiveBackgroundFilteringAlgorithm::Clone() const
{
    return std::make_unique<CAdaptiveBackgroundFilteringAlgorithm>(*this);
}

bool CAdaptiveBackgroundFilteringAlgorithm::StoreResults(CResults&)
{
    return true;
}

CCLSAlgorithm* CAdaptiveBackgroundFilteringAlgorithm::GetClsAlgorithm() const
{
    // Null when no algorithm is related or when the related one is of another class; Setup and
    // Validate test for this.
    return dynamic_cast<CCLSAlgorithm*>(GetRelatedAlgorithm());
}

bool CAdaptiveBackgroundFilteringAlgorithm::WriteParameters(const std::string& spiPath)
{
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    out << '\n' << m_sectionName << '\n';
    const bool written = m_parameters->Write(out);
    // Closed before the state is tested, so that a failure while the last buffered text goes out
    // is noticed too.
    out.close();
    return written && !out.fail();
}

bool CAdaptiveBackgroundFilteringAlgorithm::ReadParameters(const std::string& spiPath,
                                                           const CSpiDataSourceDescription*)
{
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) {
        Deselect();
        return false;
    }
    // A file without the section is not an error: the algorithm is deselected, and the result is
    // false only if the stream itself failed.
    if (!FindSpiSection(in, m_sectionName)) {
        Deselect();
        return !SpiStreamFailed(in);
    }
    // Read into a copy that starts from the current values, so a section that fails halfway leaves
    // the parameters in use untouched.
    CAdaptiveBackgroundFilteringAlgorithmParameters read(*m_parameters);
    if (!read.Read(in, Report())) {
        Report().Box("File " + spiPath + " contains invalid adaptive background filtering algorithm parameters.");
        Deselect();
        return false;
    }
    *m_parameters = read;
    SetSelected(true);
    return true;
}

int CAdaptiveBackgroundFilteringAlgorithm::RunResultsModifying(CSpectrum* source, CFloatArray*,
                                                               CSpectrum* signalSingleBeam,
                                                               CSpectrum* backgroundSingleBeam, CSpectrum* absorbance,
                                                               CSpectrum*, CResults* results, CCallback* callback)
{
    // Cleared before the source check, so that a rejected frame does not still show the previous
    // one as processed.
    m_output.processed = false;
    if (source == nullptr ||
        (source->GetDataKind() != kKindInterferogram && source->GetDataKind() != kKindSingleBeam))
        return kRunFatalError;
    const bool run = m_engine->Run(GetClsAlgorithm(), signalSingleBeam, results, backgroundSingleBeam, absorbance,
                                   m_output, callback);
    // The CLS copy's runs inside the engine report through it.
    Report().Append(m_engine->Report());
    // Without clearing, the next frame would append the same messages again.
    m_engine->Report().Clear();
    return run ? kRunSuccess : kRunDataError;
}

bool CAdaptiveBackgroundFilteringAlgorithm::Setup(CSpectrum*, bool selecting)
{
    // Selecting an algorithm that is already valid needs no dialog; false tells the caller that no
    // setup was newly confirmed.
    if (selecting && IsValid()) {
        SetSelected(true);
        return false;
    }
    const CCLSAlgorithm* cls = GetClsAlgorithm();
    if (cls == nullptr || cls->GetSetup() == nullptr) {
        Report().Box("Cannot setup the adaptive background filtering algorithm before the concentration determination "
                     "algorithms.");
        return false;
    }
    const auto* makeDialog = Editor<AdaptiveBackgroundFilteringSetupDialogFactory>();
    // Both the installed factory and the function inside it may be empty; either case ends in the
    // message below.
    auto dialog = makeDialog && *makeDialog ? (*makeDialog)() : nullptr;
    if (!dialog) {
        Report().Box("The adaptive background filtering setup dialog is not available.");
        return false;
    }
    // Reset before the dialog runs, so cancelling returns false even if an earlier setup was
    // confirmed. The chemicals and limits then keep their former values.
    m_parameters->setupConfirmed = false;
    CAdaptiveBackgroundFilteringSetupChoice choice;
    const CClsInput& setup = *cls->GetSetup();
    for (int i = 0; i < setup.GetChemicalCount(); ++i) {
        const CMolSetup* chemical = setup.GetChemical(i);
        // Only analytes are offered for subtraction; empty slots and other chemicals of the CLS
        // setup are passed over.
        if (chemical != nullptr && chemical->IsAnalyte()) choice.availableNames.push_back(chemical->GetName());
    }
    choice.chosenNames = m_parameters->chemicalsToSubtract;
    // The limits start from the last confirmed dialog, not from the parameters.
    LoadUpwindDirectionLimits(choice.lowerLimit, choice.upperLimit);
    if (dialog->Run(choice)) {
        m_parameters->setupConfirmed = true;
        m_parameters->chemicalsToSubtract = choice.chosenNames;
        m_parameters->upwindDirectionLowerLimit = choice.lowerLimit;
        m_parameters->upwindDirectionUpperLimit = choice.upperLimit;
        SetSelected(true);
    }
    return m_parameters->setupConfirmed;
}

bool CAdaptiveBackgroundFilteringAlgorithm::Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback& progress)
{
    const CCLSAlgorithm* cls = GetClsAlgorithm();
    if (cls == nullptr || !cls->IsSelected()) {
        Report().Box("Cannot run the adaptive background filtering algorithm without the CLS algorithm.");
        return false;
    }
    // The verdict is stored as well as returned, because Setup later relies on IsValid to skip the
    // dialog.
    SetValid(m_parameters->ValidateParameters(cls, &progress, Report()));
    return IsValid();
}
