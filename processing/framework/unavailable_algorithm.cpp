/*
 * Stands in for an algorithm that cannot run: selection, setup, validation and writing are all
 * turned down, and the inherited chain runs report kRunNotRun. Reading a setup file only looks for
 * the section's heading, to report that its parameters cannot be used.
 */
#include "processing/framework/unavailable_algorithm.h"

#include "platform/user_report.h"
#include "processing/framework/spi_text.h"

CUnavailableAlgorithm::CUnavailableAlgorithm(std::string name, std::string sectionName)
    : m_name(std::move(name)), m_sectionName(std::move(sectionName))
{
}

std::unique_ptr<CAlgorithm> CUnavailableAlgorithm::Clone() const
{
    return std::make_unique<CUnavailableAlgorithm>(*this);
}

bool CUnavailableAlgorithm::StoreResults(CResults&)
{
    return true;
}

void CUnavailableAlgorithm::SetSelected(bool)
{
    // The argument is ignored, so callers going through the base interface cannot select it
    // either.
    CAlgorithm::SetSelected(false);
}

bool CUnavailableAlgorithm::WriteParameters(const std::string&)
{
    return false;
}

bool CUnavailableAlgorithm::Setup(CSpectrum*, bool)
{
    Report().Box("The " + m_name + " algorithm is not available in this version of the program.");
    return false;
}

bool CUnavailableAlgorithm::Validate(CSpectrum*, const CFrequencyRange*, CToolBarProgressMeterCallback&)
{
    SetValid(false);
    return false;
}

bool CUnavailableAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    // Done first, so every return below leaves the algorithm unselected.
    Deselect();
    if (m_sectionName.empty()) return true;  // a slot without a section of its own
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) return false;
    const bool found = FindSpiSection(in, m_sectionName);
    // A search that finds nothing may have reached the end or stopped at an over-long line; only
    // the second makes the result false.
    const bool failed = SpiStreamFailed(in);
    if (found) {
        Report().Box("File " + spiPath + " contains " + m_name +
                     " algorithm parameters, but this algorithm is not available in this version of the program.");
        return false;
    }
    return !failed;
}
