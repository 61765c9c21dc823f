#pragma once
// SPC spectrum files: the header (new format, 512 bytes, little-endian 'K' or big-endian 'L';
// old format 'M', 224 bytes) and the reader of one subfile into doubles. Only evenly spaced
// files are read: files that carry x values per point (flag 0x80 or 0x40) are refused.

#include "core/spectra/scan_header.h"
#include "platform/user_report.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
class CDoubleVector;

namespace spc {
constexpr size_t kNewHeaderSize = 512;
constexpr size_t kOldHeaderSize = 224;
constexpr size_t kSubheaderSize = 32;
constexpr uint8_t kVersionLittleEndian = 0x4B; // 'K'
constexpr uint8_t kVersionBigEndian = 0x4C;    // 'L'
constexpr uint8_t kVersionOld = 0x4D;          // 'M'
constexpr uint8_t kFlag16BitY = 0x01;
constexpr uint8_t kFlagMultifile = 0x04;
constexpr uint8_t kFlagXyPerSubfile = 0x40;
constexpr uint8_t kFlagXArray = 0x80;
constexpr int kFloatExponent = -128;

// Byte-swaps the fields of a new-format header in place ('L' <-> host order).
void SwapNewHeader(uint8_t* header);
// Byte-swaps the index and the five 32-bit values of a subheader in place.
void SwapSubheader(uint8_t* subheader);
// Packs and unpacks the new-format date word.
uint32_t PackDate(int year, int month, int day, int hour, int minute);
} // namespace spc

class CSpcFileHeader {
public:
    CSpcFileHeader() = default;

    // Reads and checks the header at the start of the file: 0 on success, 1 on failure. A file
    // that cannot be taken (unknown version byte, x arrays, too few points, fewer bytes than
    // its counts need, a subfile whose values no layout gives) is refused here with one message
    // that names the path, put into the report; every subfile of a file admitted here reads.
    int Read(CFile& file, const std::string& path, CUserReport& report);

    bool IsOldFormat() const { return m_version == spc::kVersionOld; }
    bool IsBigEndian() const { return m_version == spc::kVersionBigEndian; }
    size_t GetHeaderSize() const { return IsOldFormat() ? spc::kOldHeaderSize : spc::kNewHeaderSize; }
    uint64_t GetSubfileSize() const;
    // (last x - first x) x 2 / (M - 1), M = N or for interferograms the FFT size.
    double GetResolution() const;
    // The header date read as UTC, seconds since 1970 (fields clamped).
    int64_t GetFileTimeValue() const;
    // The header date as wall-clock fields (year in full, seconds 0) counted as seconds since
    // 1970 without any zone: what the writers measure subfile times from.
    int64_t GetFileWallClock() const;

    uint32_t GetSubfileCount() const { return m_subfileCount; }
    double GetFirstX() const { return m_firstX; }
    double GetLastX() const { return m_lastX; }
    uint32_t GetPointCount() const { return m_pointCount; }
    int GetExponent() const { return m_exponent; }
    uint8_t GetFlags() const { return m_flags; }
    uint8_t GetVersion() const { return m_version; }
    uint8_t GetYType() const { return m_yType; }
    bool IsAscending() const { return m_ascending; }
    int GetMinute() const { return m_minute; }
    int GetHour() const { return m_hour; }
    int GetDay() const { return m_day; }
    int GetMonth() const { return m_month; }
    // Years since 1900 (or a two-digit year as stored).
    int GetYear() const { return m_year; }
    std::string GetComment() const { return m_comment; }
    bool IsRead() const { return !m_buffer.empty(); }
    // The raw header as read (after byte swapping for 'L').
    const std::vector<uint8_t>& GetBuffer() const { return m_buffer; }

private:
    std::vector<uint8_t> m_buffer;
    uint32_t m_subfileCount = 0;
    double m_firstX = 0.0;
    double m_lastX = 0.0;
    uint32_t m_pointCount = 0;
    int m_exponent = 0;
    uint8_t m_flags = 0;
    uint8_t m_version = 0;
    uint8_t m_yType = 0;
    bool m_ascending = true;
    int m_minute = 0, m_hour = 0, m_day = 0, m_month = 0, m_year = 0;
    std::string m_comment;
};

// Reads one subfile of an SPC file whose header has been read.
class CSpcFile {
public:
    enum Status { kReady = 0, kNoHeader = 1, kNoMemory = 2 };

    explicit CSpcFile(const CSpcFileHeader* header);
    virtual ~CSpcFile();
    CSpcFile(const CSpcFile&) = delete;
    CSpcFile& operator=(const CSpcFile&) = delete;

    // Subfile n (from 1): 0 success, 1 read error or no such subfile (the caller says so), 2 no
    // header or memory (the memory message goes into GetReport()).
    int ReadSubfile(CFile& file, const std::string& path, int n);

    int GetStatus() const { return m_status; }
    // The memory box of the construction or of a read, for the caller to show or pass on.
    const CUserReport& GetReport() const { return m_report; }
    const CDoubleVector* GetData() const { return m_data.get(); }
    CScanHdr& GetScanHeader() { return m_scanHeader; }
    int64_t GetSubfileTime() const { return m_subfileTime; }

private:
    const CSpcFileHeader* m_header;
    CScanHdr m_scanHeader;
    std::unique_ptr<CDoubleVector> m_data;
    int m_status = kReady;
    int64_t m_subfileTime = 0;
    CUserReport m_report;
};
