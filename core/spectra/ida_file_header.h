#pragma once
// CIntFileHdr: the 512-byte header of IDA data files (.dat, .bgd), kept as its raw bytes and
// addressed by field offsets. Reads, writes and validates the header and converts the header
// of an SPC file into an equivalent one.

#include <cstdint>
#include <string>

class CFile;
class CSpcFileHeader;
class CUserReport;

class CIntFileHdr {
public:
    static constexpr size_t kSize = 512;

    enum Offset : size_t {
        kFileName = 0, kDate = 10, kStartTime = 20, kStopTime = 30, kStopScan = 40,
        kOperator = 42, kLocation = 52, kTown = 72, kStateOrProvince = 89, kCountry = 92,
        kRetroLocationName = 96, kCollectMode = 116, kIntegerType = 118, kScanSize = 120,
        kResolution = 122, kScanSpeed = 130, kMirrorVelocity = 138, kSampleFrequency = 146,
        kStartFrequency = 154, kStopFrequency = 162, kMaximumWavenumber = 170,
        kZeroCrossing = 178, kCoadditionCount = 180, kDataInterval = 182,
        kRoundTripPathLength = 186, kFtirMode = 188, kWeatherDataValid = 190, kDataKindCode = 191,
        kAmbientTemperature = 196, kBarometricPressure = 198, kHumidity = 206, kWindSpeed = 208,
        kWindDirection = 210, kSensorDirection = 212, kPrecipitation = 214,
        kFullScaleCount = 216, kFullScaleVoltage = 220, kCalibrationGasDefined = 224,
        kCalibrationGasConcentration = 226, kGasCellPathLength = 230, kCalibrationGasUnits = 234,
        kUsePositioner = 236, kDestinationAzimuth = 238, kDestinationElevation = 242,
        kUseLiquidNitrogenController = 246, kMemoLine1 = 256, kOriginalTimeZone = 320,
        kCalibrationGasName = 384, kTimeZoneName = 416, kMemoLine4 = 448,
    };

    // A new header: date and start time of the computer's clock, FTIR mode 1, data kind code 5,
    // every other byte 0.
    CIntFileHdr();

    // The messages of a failure go into the report.
    // Writes the 512 bytes at offset 0; "Error occurred writing file header." on a failure.
    bool Write(CFile& file, CUserReport& report) const;
    // ".dat"/".bgd": reads the 512 bytes; any other extension: reads the file as SPC into the
    // given SPC header and converts it.
    bool ReadOrConvert(CFile& file, const std::string& path, CSpcFileHeader& spcHeader, CUserReport& report);
    // Integer type 0..3, precipitation 0..9, collect mode 0..4; otherwise
    // "The file header does not contain the proper format.".
    bool Validate(CUserReport& report) const;
    // The file is longer than the header; otherwise "The file does not contain scan data.".
    bool HasScanData(CFile& file, CUserReport& report) const;

    // Converts a read SPC header (the path gives the file name field).
    void ConvertFromSpc(const CSpcFileHeader& spc, const std::string& path);

    const uint8_t* Bytes() const { return m_bytes; }
    uint8_t* Bytes() { return m_bytes; }

    int16_t GetI16(size_t off) const;
    uint16_t GetU16(size_t off) const;
    int32_t GetI32(size_t off) const;
    float GetF32(size_t off) const;
    double GetF64(size_t off) const;
    std::string GetText(size_t off, size_t width) const;
    void SetI16(size_t off, int16_t v);
    void SetU16(size_t off, uint16_t v);
    void SetI32(size_t off, int32_t v);
    void SetF32(size_t off, float v);
    void SetF64(size_t off, double v);
    // Stores at most maxChars characters, NUL-padded.
    void SetText(size_t off, size_t width, const std::string& text, size_t maxChars);

private:
    uint8_t m_bytes[kSize];
};

// Byte offset of frame n (from 1) of an IDA file with N samples of w bytes per frame.
uint64_t IdaFrameOffset(int frameNumber, uint64_t pointCount, uint64_t sampleWidth);
