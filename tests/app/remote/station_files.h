#pragma once
// A station's files as the remote viewing tests play them: results files whose record k (k
// counted over the whole run, across file changes) is made from k, so that a follower can check
// every record it reads.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"

#include <cstdint>
#include <memory>
#include <string>

constexpr uint32_t kRunStartTime = 1700000000u;

// The frame time and alarm level of record k.
inline uint32_t RecordTime(int k) { return kRunStartTime + 60u * static_cast<uint32_t>(k); }
inline int RecordAlarmLevel(int k) { return k % 4; }
// The run's record number of a frame time.
inline int RecordNumberOfTime(uint32_t time) { return static_cast<int>((time - kRunStartTime) / 60u); }

class CStationResultsFile {
public:
    // Creates the file with its header (no record yet); with a chemical, each record reports it.
    // False on failure.
    bool Create(const std::string& path, const std::string& chemical = {});
    // Appends record k as the station does (record first, then the header); a wind direction
    // of 0 or more goes into the record's frame parameters as a valid weather reading.
    bool Append(int k, float windDirection = -1.0f);
    int GetRecordCount() const { return m_header.GetRecordCount(); }

private:
    CKavFile m_file;
    CResultHdr m_header;
    std::unique_ptr<CResults> m_results;
};
