#pragma once
// CAcquisitionMetadata: what is known of how and when a spectrum's data were measured, beside
// the data themselves: the data kind and source file, the collection date and times, the
// number of frames, the memo lines, and its parts: the site, the instrument's settings, the
// manual weather, the calibration gas and the recorded time zone. Also the conversion of
// concentrations to the units that need the path lengths.

#include "core/spectra/calibration_gas_cell.h"
#include "core/spectra/collection_site.h"
#include "core/spectra/instrument_settings.h"
#include "core/spectra/recorded_time_zone.h"
#include "core/spectra/site_weather.h"

#include <array>
#include <cstdint>
#include <string>

struct CDataTimeZoneInfo;

class CAcquisitionMetadata {
public:
    // Collection date and start time are the computer's clock until set.
    CAcquisitionMetadata();

    int GetDataKind() const { return m_dataKind; }
    void SetDataKind(int kind) { m_dataKind = kind; }
    // The name of the data kind ("Interferogram", "Single Beam", ... or "Unknown").
    std::string GetKindName() const;
    const std::string& GetFilePath() const { return m_sourceFile; }
    void SetFilePath(const std::string& path) { m_sourceFile = path; }

    // Fixed-width texts of 9 characters.
    const std::string& GetDate() const { return m_date; }
    void SetDate(const std::string& s);
    const std::string& GetStartTime() const { return m_startTime; }
    void SetStartTime(const std::string& s);
    const std::string& GetStopTime() const { return m_stopTime; }
    void SetStopTime(const std::string& s);
    // Collection date and start time texts as local time of the computer (seconds since 1970).
    int64_t GetCollectionTime() const;
    int16_t GetStopScan() const { return m_stopScan; }
    void SetStopScan(int16_t n) { m_stopScan = n; }

    // Free texts of 64 bytes (the whole field may be used; no NUL needed).
    std::string GetMemoLine1() const;
    void SetMemoLine1(const std::string& text);
    std::string GetMemoLine4() const;
    void SetMemoLine4(const std::string& text);
    const std::array<uint8_t, 64>& GetMemoLine1Bytes() const { return m_memoLine1; }
    const std::array<uint8_t, 64>& GetMemoLine4Bytes() const { return m_memoLine4; }
    // The whole field as stored, bytes behind a NUL included.
    void SetMemoLine1Bytes(const std::array<uint8_t, 64>& bytes) { m_memoLine1 = bytes; }
    void SetMemoLine4Bytes(const std::array<uint8_t, 64>& bytes) { m_memoLine4 = bytes; }

    CCollectionSite& Site() { return m_site; }
    const CCollectionSite& Site() const { return m_site; }
    CInstrumentSettings& Instrument() { return m_instrument; }
    const CInstrumentSettings& Instrument() const { return m_instrument; }
    CSiteWeather& Weather() { return m_weather; }
    const CSiteWeather& Weather() const { return m_weather; }
    CCalibrationGasCell& CalibrationGas() { return m_calibrationGas; }
    const CCalibrationGasCell& CalibrationGas() const { return m_calibrationGas; }
    CRecordedTimeZone& TimeZone() { return m_timeZone; }
    const CRecordedTimeZone& TimeZone() const { return m_timeZone; }

    // What the choice of the zone to show the data in needs to know of the data.
    CDataTimeZoneInfo GetDataTimeZoneInfo() const;
    // A concentration in the units of the code: the gas cell's path for the calibration gas,
    // the round-trip path for any other chemical.
    double ConvertConcentration(double value, int unitsCode, float molecularWeight,
                                const std::string& chemicalName) const;

private:
    int m_dataKind = 0;
    std::string m_sourceFile;
    std::string m_date;
    std::string m_startTime;
    std::string m_stopTime;
    int16_t m_stopScan = 0;
    std::array<uint8_t, 64> m_memoLine1{};
    std::array<uint8_t, 64> m_memoLine4{};
    CCollectionSite m_site;
    CInstrumentSettings m_instrument;
    CSiteWeather m_weather;
    CCalibrationGasCell m_calibrationGas;
    CRecordedTimeZone m_timeZone;
};
