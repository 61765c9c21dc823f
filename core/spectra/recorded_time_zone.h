#pragma once
// CRecordedTimeZone: the time zone recorded with the data (its name and the packed 64-byte
// zone record) and the time of the first frame, found from the file when the data carries no
// usable zone.

#include <array>
#include <cstdint>
#include <string>

class CTimeZone;
class CUserReport;

class CRecordedTimeZone {
public:
    // The first frame time is the computer's clock until one is found.
    CRecordedTimeZone();

    std::string GetTimeZoneName() const { return m_timeZoneName; }
    void SetTimeZoneName(const std::string& name); // at most 32 characters
    // The zone recorded with the data: from the packed record when it is valid, otherwise the
    // system zone whose name equals the stored name. False when no name is stored or none found.
    bool GetTimeZoneInformation(CTimeZone& zone) const;
    bool HasUsableTimeZone() const;
    void SetTimeZone(const CTimeZone& zone);
    // The computer's zone; a zone that cannot be had clears the record and is said in the report.
    void SetTimeZoneFromSystem(CUserReport& report);
    void SetTimeZoneNameFromSystem();
    void SetTimeZoneNameFrom(const CTimeZone& zone);
    // SPC files carry no zone: their data is in the unknown zone.
    void SetUnknownTimeZone();
    // The 64-byte packed zone record as stored.
    const std::array<uint8_t, 64>& GetOriginalTimeZoneRecord() const { return m_originalTimeZone; }
    void SetOriginalTimeZoneRecord(const std::array<uint8_t, 64>& r) { m_originalTimeZone = r; }
    bool HasValidTimeZoneRecord() const { return (m_originalTimeZone[62] & 1) != 0; }

    int64_t GetFirstFrameTime() const { return m_firstFrameTime; }
    bool IsFirstFrameTimeFound() const { return m_firstFrameTimeFound; }
    void SetFirstFrameTime(int64_t t, bool found)
    {
        m_firstFrameTime = t;
        m_firstFrameTimeFound = found;
    }

private:
    std::array<uint8_t, 64> m_originalTimeZone{};
    std::string m_timeZoneName;
    int64_t m_firstFrameTime;
    bool m_firstFrameTimeFound = false;
};
