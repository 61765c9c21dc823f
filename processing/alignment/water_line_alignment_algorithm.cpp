/*
 * Ties the water-line alignment engine to the framework: it runs the engine on a frame's single
 * beam, remembers whether that succeeded and copies the outcome into the results record.
 * AlignWaterLines has to run before StoreResults, because the record receives whatever the last
 * run left in m_output. In the setup file the section carries just the selected flag; the line
 * positions travel in the results header instead.
 */
#include "processing/alignment/water_line_alignment_algorithm.h"

#include "core/interferogram/single_beam.h"
#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "processing/alignment/water_line_alignment.h"
#include "processing/framework/spi_text.h"

CWaterLineAlignmentAlgorithm::CWaterLineAlignmentAlgorithm() : m_ownEngine(std::make_shared<CWaterLineAlignment>())
{
    // The same object under two types: m_ownEngine keeps the concrete class, so that GetEngine can
    // ask which pool it was given.
    m_engine = m_ownEngine;
}

// m_ownEngine stays null here, which keeps GetEngine from replacing an engine that was handed in.
CWaterLineAlignmentAlgorithm::CWaterLineAlignmentAlgorithm(std::shared_ptr<IWaterLineAlignment> engine)
    : m_engine(std::move(engine))
{
}

std::unique_ptr<CAlgorithm> CWaterLineAlignmentAlgorithm::Clone() const
{
    return std::make_unique<CWaterLineAlignmentAlgorithm>(*this);
}

bool CWaterLineAlignmentAlgorithm::StoreResults(CResults& record)
{
    auto* block = record.GetBlockAs<CWaterLineAlignmentResults>(EResultsRecordBlock::WaterLineAlignment);
    if (block == nullptr) return false;
    block->output = m_output;
    record.SetBlockFlag(EResultsRecordBlock::WaterLineAlignment, 1);
    return true;
}

IWaterLineAlignment& CWaterLineAlignmentAlgorithm::GetEngine()
{
    // The set hands its pool down after the registry made the algorithm: its own engine is
    // made again to draw from it (copies keep theirs).
    if (m_ownEngine && m_ownEngine->GetGivenPool() != GetMemoryPool()) {
        // Copies may still hold the previous engine, so a new one is made rather than the shared
        // one changed; m_engine must follow it.
        m_ownEngine = std::make_shared<CWaterLineAlignment>(GetMemoryPool());
        m_engine = m_ownEngine;
    }
    return *m_engine;
}

int CWaterLineAlignmentAlgorithm::AlignWaterLines(CSpectrum*, CSingleBeam* singleBeam, CSpectrum*, CCallback* callback)
{
    // Cleared first, so that a failed frame cannot keep the previous frame's true.
    m_output.aligned = false;
    if (singleBeam == nullptr ||
        !singleBeam->AlignWaterLines(GetEngine(), m_parameters.GetPositions(), callback, Report()))
        return kRunDataError;
    m_output.aligned = true;
    return kRunSuccess;
}

bool SetWaterLineAlignmentParameters(CResultHdr& header, const CWaterLineAlignmentAlgorithmParameters& parameters)
{
    auto subHeader = std::make_unique<CWaterLineAlignmentResultsFileHeader>();
    subHeader->parameters = parameters;
    header.SetSubHeader(EResultsSubHeader::WaterLineAlignment, std::move(subHeader), 1);
    return true;
}

bool CWaterLineAlignmentAlgorithm::WriteParameters(const std::string& spiPath)
{
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    out << '\n' << m_sectionName << '\n' << (IsSelected() ? 1 : 0) << '\n' << '\n';
    out.flush();
    out.close();
    return !out.bad() && !(out.fail() && !out.eof());
}

bool CWaterLineAlignmentAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription*)
{
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) {
        SetSelected(false);
        return false;
    }
    int selected = 1;
    if (FindSpiSection(in, m_sectionName)) {
        std::string line;
        // The number on the line after the section name; a missing number leaves 1.
        if (ReadSpiLine(in, line)) {
            try {
                std::size_t used = 0;
                // Text that is no number, or one too large for an int, throws and counts as
                // selected.
                selected = std::stoi(line, &used);
            } catch (const std::exception&) {
                selected = 1;
            }
        }
    }
    SetSelected(selected != 0);
    return !SpiStreamFailed(in);
}
