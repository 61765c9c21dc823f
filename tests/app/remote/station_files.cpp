/*
 * Writes results files that can be checked from the record number alone: Create makes the file and
 * its header, and Append refills one results object for each record and adds it.
 */
#include "tests/app/remote/station_files.h"

#include "core/results/results_append.h"
#include "core/spectra/frame_parameter_records.h"

bool CStationResultsFile::Create(const std::string& path, const std::string& chemical)
{
    if (!m_file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    m_header = CResultHdr();
    m_results = std::make_unique<CResults>(&m_header, chemical.empty() ? 0 : 1, 0, 0);
    if (!chemical.empty()) m_results->GetArbitratedResults()[0].SetName(chemical);
    try {
        m_file.SeekToBegin();
        if (!m_header.Write(m_file)) return false;
        m_file.Flush();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// Create must have succeeded before, as m_results is null until then.
bool CStationResultsFile::Append(int k, float windDirection)
{
    if (windDirection >= 0.0f) {
        m_results->GetFrameDependentParameters() = CFrameDependentParametersResultsRecord(
            0, 0, 0, 1, 0, RecordTime(k), 1, 0.0f, RecordTime(k), 20.0f, 50.0f, 3.0f, windDirection, 5.0f, 1000.0f,
            0.0f, 0.0f);
        m_results->SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 1);
    } else {
        // The results object is used again for each record, so without this a record after one
        // with weather data would still carry the old reading.
        m_results->SetBlockFlag(EResultsRecordBlock::FrameDependentParameters, 0);
    }
    m_results->SetValid(1);
    m_results->SetFrameTime(RecordTime(k));
    m_results->SetAlarmLevel(RecordAlarmLevel(k));
    return AppendResultsRecord(m_file, m_header, *m_results);
}
