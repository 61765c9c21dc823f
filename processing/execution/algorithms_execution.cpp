// The execution object's setup, its queries and the frequency ranges of the preparation.

#include "processing/execution/algorithms_execution.h"

#include "core/spectra/data_kind.h"
#include "core/spectra/spectrum.h"
#include "core/util/float_array.h"
#include "core/util/frequency_range.h"
#include "processing/execution/analysis_setup_dialog.h"

#include <algorithm>

namespace {
std::string ReadFailedText(const std::string& path)
{
    return "Read of the following signal processing input parameters file failed:  " + path +
           "\n\nPlease select a different file.";
}

std::string SelectsNothingText(const std::string& path)
{
    return "The following signal processing input parameters file selects no analysis algorithm:  " + path +
           "\n\nPlease select a different file.";
}
}  // namespace

CAlgorithmsExecution::CAlgorithmsExecution(StepReportHandler stepHandler, const CProgressDisplay* progress)
    : m_progress(progress), m_stepHandler(std::move(stepHandler))
{
    m_set.ShowProgressOn(progress);
}

// Defaulted here and not in the header, because m_work is a unique_ptr to CFloatArray, which the
// header only forward-declares; deleting it needs the full type.
CAlgorithmsExecution::~CAlgorithmsExecution() = default;

// An index for which the set returns null counts as not selected, so the queries need no null
// check of their own.
bool CAlgorithmsExecution::IsSelected(int index) const
{
    const CAlgorithm* algorithm = m_set.GetAlgorithm(index);
    return algorithm && algorithm->IsSelected();
}

// Without a source every kind test is false, so callers may ask before one has been set.
bool CAlgorithmsExecution::SourceIsKind(int kind) const { return m_source && m_source->GetDataKind() == kind; }

bool CAlgorithmsExecution::IsConcentrationAlgorithmSelected() const
{
    return IsSelected(kClsIndex) || IsSelected(kNeuralNetworkIndex) || IsSelected(kSpectralLibrarySearchIndex);
}

bool CAlgorithmsExecution::IsAnyAnalysisSelected() const
{
    return IsConcentrationAlgorithmSelected() || IsSelected(kNeaNoiseIndex);
}

// The neural network is left out although it is a concentration algorithm: when it is the only one
// selected, PrepareBackground makes no new absorbance or transmittance.
bool CAlgorithmsExecution::IsAbsorbanceAlgorithmSelected() const
{
    return IsSelected(kClsIndex) || IsSelected(kNeaNoiseIndex) || IsSelected(kSpectralLibrarySearchIndex);
}

bool CAlgorithmsExecution::IsInterferogramSourceInUse() const
{
    if (m_mode == 0 && !IsAnyAnalysisSelected()) return false;
    return SourceIsKind(kKindInterferogram);
}

bool CAlgorithmsExecution::SelectsNothingNeeded() const
{
    // In mode 0 an analysis is required whatever the source is. In any other mode an interferogram
    // source passes with nothing selected, while, say, an absorbance source with nothing selected
    // still gives true.
    return !IsAnyAnalysisSelected() && (m_mode == 0 || !SourceIsKind(kKindInterferogram));
}

bool CAlgorithmsExecution::PassesAnalysisGate(CUserReport& report) const
{
    if (!SelectsNothingNeeded()) return true;
    report.Box("No algorithms have been selected for processing.");
    return false;
}

void CAlgorithmsExecution::Setup(int mode, const std::string& backgroundPath, const std::string& spiPath,
                                 CSpectrum* source)
{
    // Mode and source must be stored before the check at the end, since SelectsNothingNeeded reads
    // both from the members.
    m_mode = mode;
    m_backgroundPath = backgroundPath;
    m_spiPath = spiPath;
    m_source = source;
    // Emptied before the read, because the reader adds its own messages to this report and they
    // have to stay ahead of the box added below.
    m_report.Clear();
    // An empty path skips the read and counts as success; m_set then stays as it was, and the
    // check below judges the selections it already holds.
    const bool read = spiPath.empty() || m_set.ReadFromFile(spiPath, m_report);
    // Only a failed read is called one; a file read whole that selects nothing says so.
    if (!read)
        m_report.Box(ReadFailedText(spiPath));
    else if (SelectsNothingNeeded())
        m_report.Box(spiPath.empty() ? std::string("No algorithms have been selected for processing.")
                                    : SelectsNothingText(spiPath));
}

void CAlgorithmsExecution::SetupFromSpectrum(int mode, const std::string& backgroundPath, CSpectrum* source,
                                             const CSignalProcessingInformation& set)
{
    m_mode = mode;
    m_source = source;
    m_backgroundPath = backgroundPath;
    // The set no longer comes from a setup file, so GetSpiPath() must not go on naming the earlier
    // one.
    m_spiPath.clear();
    m_set = set;
    m_report.Clear();
    // No file was read, so nothing can have failed to read.
    if (SelectsNothingNeeded()) m_report.Box("No algorithms have been selected for processing.");
}

bool CAlgorithmsExecution::EditSignalProcessingInformation(CSpectrum* source, IAnalysisSetupDialog* dialog)
{
    // The source is taken over at once and stays even when the user cancels; only the set and the
    // two paths wait for OK.
    m_source = source;
    m_report.Clear();
    if (!dialog) {
        m_report.InternalError("Internal application error.", __FILE__, __LINE__);
        return false;
    }
    // The dialog edits these three copies, so that a cancelled dialog leaves the current set and
    // paths untouched.
    CSignalProcessingInformation copy(m_set);
    std::string spiPath = m_spiPath;
    std::string backgroundPath = m_backgroundPath;
    if (!dialog->Run(copy, source, spiPath, backgroundPath)) return false;
    m_set = copy;
    m_spiPath = spiPath;
    m_backgroundPath = backgroundPath;
    return true;
}

CFrequencyRange GetFrequencyRange(const CProcessingSourceParameters& parameters)
{
    return CFrequencyRange(parameters.Axis().GetFirstWavenumber(), parameters.Axis().GetLastWavenumber());
}

CFrequencyRange GetCommonFrequencyRange(const CProcessingSourceParameters& first,
                                        const CProcessingSourceParameters* second)
{
    if (!second) return GetFrequencyRange(first);
    // The overlap of both ranges: 600 to 4000 with 700 to 3900 gives 700 to 3900, and 600 to 3900
    // with 700 to 4000 gives the same.
    return CFrequencyRange(std::max(first.Axis().GetFirstWavenumber(), second->Axis().GetFirstWavenumber()),
                           std::min(first.Axis().GetLastWavenumber(), second->Axis().GetLastWavenumber()));
}
