/*
 * Joins an optional chemical setup and a result object to the processing framework. A setup comes
 * in from a setup file or the editor and is built as a separate object that replaces the old one
 * only when it is complete, so a cancelled edit changes nothing. Validation checks the kind of
 * source and that the weight files open. A run passes the interferogram to the result object,
 * which replaces its previous results, and storing copies those into the record, so the run has to
 * come before the storing. Messages collect in the algorithm's own report.
 */
#include "analysis/pnn/neural_network_algorithm.h"

#include "core/results/results.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/spectrum.h"
#include "core/util/array_file_io.h"
#include "core/util/float_array.h"
#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

#include <fstream>
#include <new>

namespace {
const CStringTableRegistration kTexts{
    {CNeuralNetworkAlgorithm::kTextNotInterferogram,
     "Cannot do neural network processing when the kind of processing source data is not interferograms. "}};

constexpr ProgressColor kValidationBarColor = 0x00FF0000;
} // namespace

// A deep copy, so the two algorithms share neither setup nor results. The setup may be null and
// stays null in the copy, while the output is dereferenced without a test and therefore has to
// exist in the source object.
CNeuralNetworkAlgorithm::CNeuralNetworkAlgorithm(const CNeuralNetworkAlgorithm& other)
    : CAlgorithm(other),
      m_setup(other.m_setup ? std::make_unique<CNeuralNetworkInfo>(*other.m_setup) : nullptr),
      m_output(std::make_unique<CNeuralNetworkOutput>(*other.m_output))
{
}

std::unique_ptr<CAlgorithm> CNeuralNetworkAlgorithm::Clone() const
{
    return std::make_unique<CNeuralNetworkAlgorithm>(*this);
}

bool CNeuralNetworkAlgorithm::StoreResults(CResults& record)
{
    std::vector<CNeuralNetworkOutputEntry> entries;
    for (const auto& chemical : m_output->results) {
        CNeuralNetworkOutputEntry entry;
        entry.chemicalName = chemical.name;
        entry.value = chemical.probability;
        for (const auto& file : chemical.entries)
            entry.positions.push_back(CNeuralNetworkWeightFileResult{file.weightFile, file.probability});
        entries.push_back(std::move(entry));
    }
    record.SetNeuralNetworkResults(entries);
    // The record's word on the results goes to the chain, which has shown this run's report
    // before it stores them.
    Report().Append(record.GetReport());
    // Cleared once its text has been appended, so that the same messages are not passed on a
    // second time with the next results.
    record.GetReport().Clear();
    return true;
}

bool CNeuralNetworkAlgorithm::WriteParameters(const std::string& spiPath)
{
    // The reader refuses a section without chemicals, so a setup saved with one would not open.
    if (!m_setup || m_setup->chemicals.empty()) {
        Report().Box("The neural network algorithm is selected but has no chemical setup to write.");
        return false;
    }
    return m_setup->Write(spiPath, Report());
}

int CNeuralNetworkAlgorithm::RunConcentrationDetermination(CSpectrum* source, CFloatArray* interferogramWork,
                                                           CSpectrum*, CSpectrum*, CSpectrum*, CSpectrum*, CCallback*)
{
    // Running without a setup counts as not run rather than as an error, and no message is given.
    if (!m_setup) return kRunNotRun;
    if (!source || !interferogramWork || !interferogramWork->GetData()) {
        Report().InternalError("Internal application error.", __FILE__, __LINE__);
        return kRunFatalError;
    }
    // Both the point count of the source and the length of the work array are handed on; the
    // output uses the smaller of the two.
    const int status = m_output->Run(m_setup.get(), source->GetSourceParameters().Axis().GetPointCount(),
                                     interferogramWork->GetData(), static_cast<int>(interferogramWork->GetCount()),
                                     Report(), GetMemoryPool());
    return status == 0 ? kRunSuccess : status == 1 ? kRunDataError : kRunFatalError;
}

bool CNeuralNetworkAlgorithm::Setup(CSpectrum*, bool selecting)
{
    // A setup that is already valid only needs selecting: the editor is not opened, and false is
    // returned because the setup did not change.
    if (selecting && IsValid()) {
        SetSelected(true);
        return false;
    }
    std::unique_ptr<CNeuralNetworkInfo> copy;
    try {
        copy = m_setup ? std::make_unique<CNeuralNetworkInfo>(*m_setup) : std::make_unique<CNeuralNetworkInfo>();
    } catch (const std::bad_alloc&) {
        Report().InternalError(LoadStringResource(kTextInsufficientMemory), "Nnalg", 342);
        Deselect();
        return IsSelected();
    }
    // The editor works on the copy, so leaving it without OK keeps both the current setup and the
    // selection as they were.
    if (!copy->Edit(Editor<CNeuralNetworkInfo::Editor>())) return false;
    m_setup = std::move(copy);
    SetSelected(true);
    return true;
}

bool CNeuralNetworkAlgorithm::Validate(CSpectrum* source, const CFrequencyRange*, CToolBarProgressMeterCallback& progress)
{
    // Validity is withdrawn first, so that an early return for a wrong source cannot leave the
    // result of an earlier validation standing.
    SetValid(false);
    if (!source || source->GetSourceParameters().Acquisition().GetDataKind() != kKindInterferogram) {
        Report().Box(LoadStringResource(kTextNotInterferogram));
        return false;
    }
    progress.BeginProgress("Validating ASP:", kValidationBarColor);
    std::vector<std::string> missing;
    const int n = m_setup ? static_cast<int>(m_setup->chemicals.size()) : 0;
    for (int i = 0; i < n; ++i) {
        // With 3 chemicals the bar goes to 0, 33 and 66. The division by n is reached only when
        // there is at least one chemical.
        progress.Progress(static_cast<uint32_t>(i * 100 / n), 100);
        for (const auto& path : m_setup->chemicals[static_cast<std::size_t>(i)].weightFiles) {
            // Only opening is tested here. The content of a weight file is checked when the engine
            // reads it during a run.
            std::ifstream file(path, std::ios::binary);
            if (!file) missing.push_back(path);
        }
    }
    if (missing.empty()) {
        SetValid(true);
    } else {
        std::string text = "Validation of Advanced Signal Processing setup parameters failed.The following files "
                           "either do not exist or are not in their expected directories:";
        for (const auto& path : missing) text += "\n" + path;
        Report().Box(text);
    }
    progress.EndProgress();
    return IsValid();
}

bool CNeuralNetworkAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    if (spiPath.empty()) {
        Deselect();
        return true;
    }
    auto setup = std::make_unique<CNeuralNetworkInfo>();
    bool found = false;
    const bool read = setup->Read(spiPath, found, Report());
    if (read) {
        m_setup = std::move(setup);
        SetSelected(true);
        return true;
    }
    // The previous setup goes even when the section is merely missing, so chemicals of an earlier
    // setup file cannot stay in use with this one.
    m_setup.reset();
    Deselect();
    // Not found has two causes, a file that does not open and a file without the section. Opening
    // it once more tells them apart: a file that opens simply has no neural network part, which
    // counts as success.
    if (!found) {
        // A file that did not open has been reported by the reader.
        std::ifstream probe(spiPath);
        return static_cast<bool>(probe);
    }
    Report().Box("File " + spiPath + " contains invalid neural network setup parameters.");
    return false;
}
