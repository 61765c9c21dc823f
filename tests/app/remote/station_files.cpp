#include "tests/app/remote/station_files.h"

#include "core/results/results_append.h"

bool CStationResultsFile::Create(const std::string& path)
{
    if (!m_file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    m_header = CResultHdr();
    m_results = std::make_unique<CResults>(&m_header, 0, 0, 0);
    try {
        m_file.SeekToBegin();
        if (!m_header.Write(m_file)) return false;
        m_file.Flush();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool CStationResultsFile::Append(int k)
{
    m_results->SetValid(1);
    m_results->SetFrameTime(RecordTime(k));
    m_results->SetAlarmLevel(RecordAlarmLevel(k));
    return AppendResultsRecord(m_file, m_header, *m_results);
}
