#pragma once
// The two fixed-size records that carry a frame's measurement context into results files:
// the 64-byte frame-dependent record (scan counters, times, weather as floats, ZPD
// amplitudes) and the 1006-byte frame-independent record (the processing-source parameters).
// Both are kept in memory byte for byte as on file (packed, little-endian).

#include <cstdint>
#include <string>

class CFile;
class CProcessingSourceParameters;
class CUserReport;

class CFrameDependentParametersResultsRecord {
public:
    static constexpr size_t kSize = 64;

    // Every field 0 except the scan time and the weather time, which are now.
    CFrameDependentParametersResultsRecord();
    // From the frame's values in record order; the two amplitudes are given in volts and
    // percent and stored x 512 + 0.5 truncated.
    CFrameDependentParametersResultsRecord(uint16_t scanNumber, uint16_t zpdPosition, uint16_t gain,
                                           uint16_t scansCoAdded, uint16_t scansDiscarded,
                                           uint32_t scanTime, uint16_t weatherValid,
                                           float auxiliaryValue, uint32_t weatherTime,
                                           float temperature, float humidity, float windSpeed,
                                           float windDirection, float windDirectionStdDev,
                                           float pressure, float zpdPeakToPeakVolts,
                                           float zpdPercentFullScale);
    CFrameDependentParametersResultsRecord(const CFrameDependentParametersResultsRecord&) = default;
    CFrameDependentParametersResultsRecord& operator=(const CFrameDependentParametersResultsRecord&) = default;

    static constexpr size_t GetSize() { return kSize; }
    // The 64 bytes at the file's position; a file exception puts the logged status line into
    // the report and gives false.
    bool Write(CFile& file, CUserReport& report) const;
    bool Read(CFile& file, CUserReport& report);

    void SetZpdPeakToPeakAmplitude(float volts);
    void SetZpdPercentFullScale(float percent);

    uint16_t GetScanNumber() const;
    uint16_t GetZpdPosition() const;
    uint16_t GetGain() const;
    uint16_t GetScansCoAdded() const;
    uint16_t GetScansDiscarded() const;
    uint32_t GetScanTime() const;
    uint16_t GetWeatherValid() const;
    float GetAuxiliaryValue() const;
    uint32_t GetWeatherTime() const;
    float GetTemperature() const;
    float GetHumidity() const;
    float GetWindSpeed() const;
    float GetWindDirection() const;
    float GetWindDirectionStdDev() const;
    float GetPressure() const;
    uint16_t GetZpdPeakToPeakRaw() const;
    uint16_t GetZpdPercentFullScaleRaw() const;
    // Clears both amplitudes (older results files did not hold them).
    void ClearAmplitudes();

    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* Bytes() { return m_bytes; }

private:
    uint8_t m_bytes[kSize];
};

class CFrameIndependentParametersResultsRecord {
public:
    static constexpr size_t kSize = 1006;

    enum Offset : size_t {
        kDataKind = 0, kSourcePath = 2, kPointCount = 262, kResolution = 264, kFirst = 272,
        kLast = 280, kRoundTripPathLength = 288, kUseManualWeather = 290,
        kCalibrationGasDefined = 292, kCalibrationGasConcentration = 294, kGasCellPathLength = 298,
        kCalibrationGasUnits = 302, kUsePositioner = 304, kDestinationAzimuth = 306,
        kDestinationElevation = 310, kDate = 314, kStartTime = 324, kStopTime = 334,
        kStopScan = 344, kOperator = 346, kLocation = 356, kTown = 376, kStateOrProvince = 393,
        kCountry = 396, kRetroLocationName = 400, kCollectMode = 420, kIntegerType = 422,
        kScanSpeed = 424, kMirrorVelocity = 432, kSampleFrequency = 440, kMaximumWavenumber = 448,
        kZeroCrossing = 456, kCoadditionCount = 458, kDataInterval = 460, kFtirMode = 464,
        kAmbientTemperature = 466, kBarometricPressure = 468, kHumidity = 476, kWindSpeed = 478,
        kWindDirection = 480, kSensorDirection = 482, kPrecipitation = 484, kFullScaleCount = 486,
        kFullScaleVoltage = 490, kMemoLine1 = 494, kOriginalTimeZone = 558,
        kCalibrationGasName = 622, kTimeZoneName = 654, kMemoLine4 = 686,
        kUseLiquidNitrogenController = 750, kReserved = 752,
    };

    // All fields zero.
    CFrameIndependentParametersResultsRecord();
    // Every field from the parameters; texts cut to their width less one, the path to 259
    // characters, the stop scan written as 0.
    explicit CFrameIndependentParametersResultsRecord(const CProcessingSourceParameters& parameters);

    static constexpr size_t GetSize() { return kSize; }
    bool Write(CFile& file, CUserReport& report) const;
    bool Read(CFile& file, CUserReport& report);

    // Every field into the parameters, in record order, as the constructor above took them
    // out; the stop scan is taken as stored.
    void CopyInto(CProcessingSourceParameters& parameters) const;

    std::string GetSourcePath() const;

    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* Bytes() { return m_bytes; }

private:
    uint8_t m_bytes[kSize];
};
