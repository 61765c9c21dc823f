#pragma once
// CScanHdr: the 64-byte header in front of every frame of an IDA data file: scan identity and
// counters, scan time, centre-burst figures and the weather as scaled integers. The 64 bytes
// are kept raw, little-endian, exactly as on file.

#include <cstdint>
#include <string>
#include <vector>

class CFile;
class CFrameDependentParametersResultsRecord;
class CUserReport;

// The future-scan-time warning goes through this hook: the application installs one that shows
// the "Future Scan Time Warning" dialog and keeps the main frame's
// "SuppressFutureScanTimeWarnings" option; the default only records.
class IFutureScanTimeWarning {
public:
    virtual ~IFutureScanTimeWarning() = default;
    // The main frame's option "SuppressFutureScanTimeWarnings".
    virtual bool IsSuppressed() = 0;
    // Shows the warning for a scan time in the future (modal). When the user closes it with OK,
    // the implementation sets the option to the state of its "never show again" check box.
    virtual void ShowWarning(int32_t scanTime) = 0;
};

// Records the warnings asked for; never suppressed unless told so.
class CRecordingFutureScanTimeWarning : public IFutureScanTimeWarning {
public:
    bool IsSuppressed() override { return suppressed; }
    void ShowWarning(int32_t scanTime) override { warnings.push_back(scanTime); }

    bool suppressed = false;
    std::vector<int32_t> warnings;
};

// The hook of the scan headers given none (never null); nullptr restores the recording default.
IFutureScanTimeWarning& FutureScanTimeWarning();
void InstallFutureScanTimeWarning(IFutureScanTimeWarning* hook);

// Over 60 members: one accessor per field of the 64-byte frame header.
class CScanHdr {
public:
    static constexpr size_t kSize = 64;

    // Offsets of the fields within the 64 bytes.
    enum Offset : size_t {
        kScanNumber = 0, kFileName = 2, kTimeText = 12, kZpdPosition = 22, kGain = 24,
        kScansCoAdded = 26, kScansDiscarded = 28, kScanTime = 30, kZpdPeakToPeak = 34,
        kZpdPercentFullScale = 36, kWeatherValid = 44, kAuxiliaryValue = 45, kWeatherTime = 46,
        kTemperature = 50, kHumidity = 52, kWindSpeed = 54, kWindDirection = 56,
        kWindDirectionStdDev = 58, kPressure = 60,
    };

    CScanHdr();
    CScanHdr(const CScanHdr& other) { CopyFrom(other); }
    CScanHdr& operator=(const CScanHdr& other)
    {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void CopyFrom(const CScanHdr& other);

    // The 64 bytes at the file's current position. A file failure reports "Error reading scan
    // header." / "Error writing scan header." (no file name) and gives false.
    bool Read(CFile& file, CUserReport& report);
    bool Write(CFile& file, CUserReport& report) const;

    void SetFromFrameParameters(const CFrameDependentParametersResultsRecord& record);
    // Stores percent x 512 + 0.5 truncated; raises the maximum when larger.
    void SetPercentFullScale(float percent);

    // The plausibility test of the scan time (may show the future-time warning once, through
    // the header's own warning when it was given one, else the installed one).
    bool IsScanTimeValid();
    bool IsScanTimeValidAt(int64_t now);

    // Raw bytes.
    const uint8_t* Bytes() const { return m_bytes; }
    void SetBytes(const uint8_t* bytes);

    // Fields.
    uint16_t GetScanNumber() const;
    void SetScanNumber(uint16_t v);
    std::string GetFileNameText() const;
    void SetFileNameText(const std::string& text); // at most 9 characters
    std::string GetTimeText() const;
    void SetTimeText(const std::string& text); // at most 9 characters
    uint16_t GetZpdPosition() const;
    void SetZpdPosition(uint16_t v);
    uint16_t GetGain() const;
    void SetGain(uint16_t v);
    uint16_t GetScansCoAdded() const;
    void SetScansCoAdded(uint16_t v);
    uint16_t GetScansDiscarded() const;
    void SetScansDiscarded(uint16_t v);
    int32_t GetScanTime() const;
    void SetScanTime(int32_t t);
    uint16_t GetZpdPeakToPeakRaw() const;   // volts x 512
    void SetZpdPeakToPeakRaw(uint16_t v);
    uint16_t GetZpdPercentFullScaleRaw() const; // percent x 512
    void SetZpdPercentFullScaleRaw(uint16_t v);
    uint8_t GetWeatherValid() const;
    void SetWeatherValid(uint8_t v);
    uint8_t GetAuxiliaryValueRaw() const; // reading x 8
    void SetAuxiliaryValueRaw(uint8_t v);
    int32_t GetWeatherTime() const;
    void SetWeatherTime(int32_t t);
    // The weather fields. The temperature is signed; the others are unsigned, so that a wind
    // direction up to 511 degrees (359.9 x 128 = 46067), a humidity of 100 % (51200) or a
    // pressure above 1024 mbar fit the 16 bits.
    int16_t GetTemperatureRaw() const;      // deg C x 512
    void SetTemperatureRaw(int16_t v);
    uint16_t GetHumidityRaw() const;        // percent x 512
    void SetHumidityRaw(uint16_t v);
    uint16_t GetWindSpeedRaw() const;       // mph x 512
    void SetWindSpeedRaw(uint16_t v);
    uint16_t GetWindDirectionRaw() const;   // degrees x 128
    void SetWindDirectionRaw(uint16_t v);
    uint16_t GetWindDirectionStdDevRaw() const; // degrees x 128
    void SetWindDirectionStdDevRaw(uint16_t v);
    uint16_t GetPressureRaw() const;        // mbar x 32
    void SetPressureRaw(uint16_t v);

    // Scaled helpers: value x scale + 0.5 truncated toward zero, kept to the field's width.
    void SetTemperatureCelsius(float c);
    void SetHumidityPercent(float p);
    void SetWindSpeedMph(float mph);
    void SetWindDirectionDegrees(float deg);
    void SetWindDirectionStdDevDegrees(float deg);
    void SetPressureMillibar(float mbar);
    float GetTemperatureCelsius() const { return GetTemperatureRaw() / 512.0f; }
    float GetHumidityPercent() const { return GetHumidityRaw() / 512.0f; }
    float GetWindSpeedMph() const { return GetWindSpeedRaw() / 512.0f; }
    float GetWindDirectionDegrees() const { return GetWindDirectionRaw() / 128.0f; }
    float GetWindDirectionStdDevDegrees() const { return GetWindDirectionStdDevRaw() / 128.0f; }
    float GetPressureMillibar() const { return GetPressureRaw() / 32.0f; }

    float GetMaximumPercentFullScale() const { return m_maxPercentFullScale; }
    bool WasFutureTimeWarningShown() const { return m_futureWarningShown; }
    // Where this header's future-time warning goes; copies of the header keep it (null: the
    // installed one). The owner keeps it alive while the header or its copies are in use.
    void SetScanTimeWarning(IFutureScanTimeWarning* warning) { m_warning = warning; }
    IFutureScanTimeWarning* GetScanTimeWarning() const { return m_warning; }

private:
    uint8_t m_bytes[kSize];
    float m_maxPercentFullScale = 0.0f;
    bool m_futureWarningShown = false;
    IFutureScanTimeWarning* m_warning = nullptr;
};

// x x scale + 0.5 truncated toward zero (the scaling of every weather and amplitude field).
int64_t ScaleToField(double value, double scale);
