#pragma once
// CProcessingSourceParameters: where a spectrum's data comes from and how it was measured.
// The in-memory form of the 512-byte IDA file header, of the 1006-byte frame-independent
// record of results files and of what an SPC header supplies; owns the wavenumber-axis
// arithmetic and the concentration-unit conversion.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFile;
class CFrequencyRange;
class CSpcFileHeader;
class CIntFileHdr;
class CFrameIndependentParametersResultsRecord;
class CTimeZone;
struct CDataTimeZoneInfo;

// Over 60 members: one accessor pair per field of the data-file header that every reader and writer shares, and
// the axis and unit conversions; its split into the axis, the acquisition metadata and one reader
// per file format is still to do.
class CProcessingSourceParameters {
public:
    CProcessingSourceParameters();
    // Copies every field except the SPC header, which stays as constructed (copy) or as it was
    // (assignment).
    CProcessingSourceParameters(const CProcessingSourceParameters& other);
    CProcessingSourceParameters& operator=(const CProcessingSourceParameters& other);
    ~CProcessingSourceParameters();

    // --- the wavenumber axis ---------------------------------------------------------------
    // Stores resolution, N and first; last = first + resolution / 2 x (M - 1), M = N, or for an
    // interferogram (kind 1) the smallest power of two not below N. N below 1 counts as 1.
    void SetFrequencyAxis(double resolution, int n, double first, int kind);
    // Stores r; for r > 0 also first 0, N = PointsFromResolution(r), last from the FFT size.
    void SetResolution(double resolution);
    // Nearest grid point, halves up; all bits set (as unsigned) outside [first, last] or when
    // the axis has no spacing.
    unsigned FrequencyToIndex(double x) const;
    double IndexToFrequency(unsigned i) const;
    static int PointsFromResolution(double resolution);
    static int FftSizeFromResolution(double resolution);
    CFrequencyRange GetFrequencyRange() const;

    // Collection date and start time texts as local time of the computer (seconds since 1970).
    int64_t GetCollectionTime() const;

    // --- concentrations ------------------------------------------------------------------
    double ConvertConcentration(double value, int unitsCode, float molecularWeight,
                                const std::string& chemicalName) const;

    // --- files -----------------------------------------------------------------------------
    // By the path's extension: ".rlt" reads the frame-independent record at the file's
    // position; ".dat"/".bgd" the IDA header (validated); ".spc" (any other) an SPC header.
    bool ReadFromFile(CFile& file, const std::string& path);
    bool WriteToFile(CFile& file, const std::string& path) const;
    static constexpr size_t GetRecordSize() { return 1006; }

    // Fills an IDA header from the fields / takes the fields over from one.
    void FillIdaHeader(CIntFileHdr& header) const;
    void TakeFromIdaHeader(const CIntFileHdr& header, bool fromSpc);
    // The same for the results record.
    void TakeFromRecord(const CFrameIndependentParametersResultsRecord& record);

    // The SPC header of the SPC file last read through these parameters (never null).
    CSpcFileHeader& GetSpcHeader() { return *m_spcHeader; }
    const CSpcFileHeader& GetSpcHeader() const { return *m_spcHeader; }

    // --- time zone of the data -------------------------------------------------------------
    std::string GetTimeZoneName() const { return m_timeZoneName; }
    void SetTimeZoneName(const std::string& name); // at most 32 characters
    // The zone recorded with the data: from the packed record when it is valid, otherwise the
    // system zone whose name equals the stored name. False when no name is stored or none found.
    bool GetTimeZoneInformation(CTimeZone& zone) const;
    void SetTimeZone(const CTimeZone& zone);
    void SetTimeZoneFromSystem();
    void SetTimeZoneNameFromSystem();
    void SetTimeZoneNameFrom(const CTimeZone& zone);
    // What the choice of the zone to show the data in needs to know of the data.
    CDataTimeZoneInfo GetDataTimeZoneInfo() const;
    // The 64-byte packed zone record as stored.
    const std::array<uint8_t, 64>& GetOriginalTimeZoneRecord() const { return m_originalTimeZone; }
    void SetOriginalTimeZoneRecord(const std::array<uint8_t, 64>& r) { m_originalTimeZone = r; }
    bool HasValidTimeZoneRecord() const { return (m_originalTimeZone[62] & 1) != 0; }

    // First frame time: found from the file when it carries no usable zone.
    int64_t GetFirstFrameTime() const { return m_firstFrameTime; }
    bool IsFirstFrameTimeFound() const { return m_firstFrameTimeFound; }
    void SetFirstFrameTime(int64_t t, bool found) { m_firstFrameTime = t; m_firstFrameTimeFound = found; }

    // --- fields ------------------------------------------------------------------------------
    int GetDataKind() const { return m_dataKind; }
    // The name of the data kind ("Interferogram", "Single Beam", ... or "Unknown").
    std::string GetKindName() const;
    void SetDataKind(int kind) { m_dataKind = kind; }
    const std::string& GetFilePath() const { return m_sourceFile; }
    void SetFilePath(const std::string& path) { m_sourceFile = path; }
    int GetPointCount() const { return m_pointCount; }
    double GetResolution() const { return m_resolution; }
    double GetFirstWavenumber() const { return m_first; }
    double GetLastWavenumber() const { return m_last; }
    void SetLastWavenumber(double x) { m_last = x; }
    double GetMaximumWavenumber() const { return m_maximumWavenumber; }
    void SetMaximumWavenumber(double x) { m_maximumWavenumber = x; }
    int GetRoundTripPathLength() const { return m_roundTripPathLength; }
    void SetRoundTripPathLength(int metres) { m_roundTripPathLength = metres; }
    int GetUseManualWeather() const { return m_useManualWeather; }
    void SetUseManualWeather(int flag) { m_useManualWeather = flag; }
    int GetCalibrationGasDefined() const { return m_calibrationGasDefined; }
    void SetCalibrationGasDefined(int flag) { m_calibrationGasDefined = flag; }
    float GetCalibrationGasConcentration() const { return m_calibrationGasConcentration; }
    void SetCalibrationGasConcentration(float c) { m_calibrationGasConcentration = c; }
    float GetGasCellPathLength() const { return m_gasCellPathLength; }
    void SetGasCellPathLength(float m) { m_gasCellPathLength = m; }
    int GetCalibrationGasUnits() const { return m_calibrationGasUnits; }
    void SetCalibrationGasUnits(int units) { m_calibrationGasUnits = units; }
    int GetUsePositioner() const { return m_usePositioner; }
    void SetUsePositioner(int flag) { m_usePositioner = flag; }
    float GetDestinationAzimuth() const { return m_destinationAzimuth; }
    void SetDestinationAzimuth(float a) { m_destinationAzimuth = a; }
    float GetDestinationElevation() const { return m_destinationElevation; }
    void SetDestinationElevation(float e) { m_destinationElevation = e; }
    int GetUseLiquidNitrogenController() const { return m_useLiquidNitrogenController; }
    void SetUseLiquidNitrogenController(int flag) { m_useLiquidNitrogenController = flag; }
    // Calibration gas name: at most 32 characters; read back only when the gas is defined.
    void SetCalibrationGasName(const std::string& name);
    std::string GetCalibrationGasName() const;
    const std::string& GetStoredCalibrationGasName() const { return m_calibrationGasName; }

    // Fixed-width texts (9, 9, 9, 9, 19, 16, 2, 3, 19 characters).
    const std::string& GetDate() const { return m_date; }
    void SetDate(const std::string& s);
    const std::string& GetStartTime() const { return m_startTime; }
    void SetStartTime(const std::string& s);
    const std::string& GetStopTime() const { return m_stopTime; }
    void SetStopTime(const std::string& s);
    const std::string& GetOperator() const { return m_operator; }
    void SetOperator(const std::string& s);
    const std::string& GetLocation() const { return m_location; }
    void SetLocation(const std::string& s);
    const std::string& GetTown() const { return m_town; }
    void SetTown(const std::string& s);
    const std::string& GetStateOrProvince() const { return m_stateOrProvince; }
    void SetStateOrProvince(const std::string& s);
    const std::string& GetCountry() const { return m_country; }
    void SetCountry(const std::string& s);
    const std::string& GetRetroLocationName() const { return m_retroLocationName; }
    void SetRetroLocationName(const std::string& s);

    int16_t GetStopScan() const { return m_stopScan; }
    void SetStopScan(int16_t n) { m_stopScan = n; }
    int16_t GetCollectMode() const { return m_collectMode; }
    void SetCollectMode(int16_t m) { m_collectMode = m; }
    int16_t GetIntegerType() const { return m_integerType; }
    void SetIntegerType(int16_t t) { m_integerType = t; }
    double GetScanSpeed() const { return m_scanSpeed; }
    void SetScanSpeed(double v) { m_scanSpeed = v; }
    double GetMirrorVelocity() const { return m_mirrorVelocity; }
    void SetMirrorVelocity(double v) { m_mirrorVelocity = v; }
    double GetSampleFrequency() const { return m_sampleFrequency; }
    void SetSampleFrequency(double v) { m_sampleFrequency = v; }
    uint16_t GetZeroCrossing() const { return m_zeroCrossing; }
    void SetZeroCrossing(uint16_t v) { m_zeroCrossing = v; }
    uint16_t GetCoadditionCount() const { return m_coadditionCount; }
    void SetCoadditionCount(uint16_t v) { m_coadditionCount = v; }
    int32_t GetDataInterval() const { return m_dataInterval; }
    void SetDataInterval(int32_t v) { m_dataInterval = v; }
    uint16_t GetFtirMode() const { return m_ftirMode; }
    void SetFtirMode(uint16_t v) { m_ftirMode = v; }
    // Manual site weather.
    int16_t GetAmbientTemperature() const { return m_ambientTemperature; } // kelvin
    void SetAmbientTemperature(int16_t k) { m_ambientTemperature = k; }
    double GetBarometricPressure() const { return m_barometricPressure; } // inches of mercury
    void SetBarometricPressure(double p) { m_barometricPressure = p; }
    int16_t GetHumidity() const { return m_humidity; }
    void SetHumidity(int16_t p) { m_humidity = p; }
    int16_t GetWindSpeed() const { return m_windSpeed; }
    void SetWindSpeed(int16_t mph) { m_windSpeed = mph; }
    int16_t GetWindDirection() const { return m_windDirection; }
    void SetWindDirection(int16_t deg) { m_windDirection = deg; }
    int16_t GetSensorDirection() const { return m_sensorDirection; }
    void SetSensorDirection(int16_t deg) { m_sensorDirection = deg; }
    int16_t GetPrecipitation() const { return m_precipitation; }
    void SetPrecipitation(int16_t p) { m_precipitation = p; }
    int32_t GetFullScaleCount() const { return m_fullScaleCount; }
    void SetFullScaleCount(int32_t c) { m_fullScaleCount = c; }
    float GetFullScaleVoltage() const { return m_fullScaleVoltage; }
    void SetFullScaleVoltage(float v) { m_fullScaleVoltage = v; }
    // Free texts of 64 bytes (the whole field may be used; no NUL needed).
    std::string GetMemoLine1() const;
    void SetMemoLine1(const std::string& text);
    std::string GetMemoLine4() const;
    void SetMemoLine4(const std::string& text);
    const std::array<uint8_t, 64>& GetMemoLine1Bytes() const { return m_memoLine1; }
    const std::array<uint8_t, 64>& GetMemoLine4Bytes() const { return m_memoLine4; }

private:
    friend class CFrameIndependentParametersResultsRecord;

    void LookUpFirstFrameTime(const std::string& path);
    bool HasUsableTimeZone() const;
    void SetUnknownTimeZone();

    std::unique_ptr<CSpcFileHeader> m_spcHeader;
    int m_dataKind = 0;
    std::string m_sourceFile;
    int m_pointCount = 0;
    double m_resolution = 0.0;
    double m_first = 0.0;
    double m_last = 0.0;
    int m_roundTripPathLength = 0;
    int m_useManualWeather = 0;
    int m_calibrationGasDefined = 0;
    float m_calibrationGasConcentration = 0.0f;
    float m_gasCellPathLength = 0.0f;
    int m_calibrationGasUnits = 0;
    int m_usePositioner = 0;
    float m_destinationAzimuth = 0.0f;
    float m_destinationElevation = 0.0f;
    int m_useLiquidNitrogenController = 0;
    std::string m_date;
    std::string m_startTime;
    std::string m_stopTime;
    int16_t m_stopScan = 0;
    std::string m_operator;
    std::string m_location;
    std::string m_town;
    std::string m_stateOrProvince;
    std::string m_country;
    std::string m_retroLocationName;
    int16_t m_collectMode = 1;
    int16_t m_integerType = 3;
    double m_scanSpeed = 0.0;
    double m_mirrorVelocity = 0.0;
    double m_sampleFrequency = 0.0;
    double m_maximumWavenumber = 0.0;
    uint16_t m_zeroCrossing = 0;
    uint16_t m_coadditionCount = 0;
    int32_t m_dataInterval = 0;
    uint16_t m_ftirMode = 1;
    int16_t m_ambientTemperature = 0;
    double m_barometricPressure = 0.0;
    int16_t m_humidity = 0;
    int16_t m_windSpeed = 0;
    int16_t m_windDirection = 0;
    int16_t m_sensorDirection = 0;
    int16_t m_precipitation = 0;
    int32_t m_fullScaleCount = 0;
    float m_fullScaleVoltage = 0.0f;
    std::array<uint8_t, 64> m_memoLine1{};
    std::array<uint8_t, 64> m_originalTimeZone{};
    std::string m_calibrationGasName;
    std::string m_timeZoneName;
    std::array<uint8_t, 64> m_memoLine4{};
    int64_t m_firstFrameTime = 0;
    bool m_firstFrameTimeFound = false;
};

using CProcessingSourceParametersPtr = std::unique_ptr<CProcessingSourceParameters>;

// Opens the file (read only) and reads the parameters; an open failure shows "Error occurred
// opening file " with the path.
bool ReadProcessingSourceParameters(const std::string& path, CProcessingSourceParameters& parameters);
// Reads the kind and a copy of the parameters of a data file by path (".bgd" gives kind 1
// without reading; a ".dat" that does not exist yet gives kind 1 and true).
bool ReadProcessingSourceParametersInto(const std::string& path, int& kind,
                                        CProcessingSourceParametersPtr& parameters);

// The first frame time of a results file is looked up by the results-file code, which
// installs this reader (path -> frame time of record 1); without one the lookup fails quietly.
using ResultsFirstFrameTimeReader = std::function<bool(const std::string& path, int64_t& frameTime)>;
void SetResultsFirstFrameTimeReader(ResultsFirstFrameTimeReader reader);
