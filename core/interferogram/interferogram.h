#pragma once
// CInterferogram: the spectrum of data kind 1, one frame of FTIR interferogram samples. The
// samples live in a collection buffer of 32767 floats (its first N entries are the frame);
// raw scans from the FTIR are tested and co-added into it (raw_scan_acceptance.cpp), rejected
// ones saved when asked (discarded_scan.cpp). It also holds the FTIR and site setup values
// that steer a live run and the acceptance thresholds.

#include "core/interferogram/raw_scan_acceptance_parameters.h"
#include "core/spectra/spectrum.h"
#include "core/util/application_constants.h"
#include "platform/user_report.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFloatArray;
class CRawData;
class IInterferogramEnvironment;
class IWeatherReadings;

// The 16-byte calibration block the FTIR server sends before the raw scans.
struct CCalibrationBlock {
    int32_t zpdIndex = 0;
    int32_t centreBurstSign = 0;  // 0 or above: the burst is a maximum
    uint16_t gain = 0;
    uint16_t valid = 0;           // 0: no calibration available
    uint8_t spare[4] = {0, 0, 0, 0};

    static CCalibrationBlock FromBytes(const uint8_t* bytes);  // 16 bytes, little-endian
    bool IsValid() const { return valid != 0; }
};

// The FTIR setup values of a run, as the setup dialog, the standard-setup commands and the
// macro language give them. Whoever makes one starts from NewFtirSetup
// (laser_wave_number_source.h), on the station's configured laser: the resolution class means a
// different exact resolution for every laser.
struct CFtirSetup {
    uint16_t coadditionCount = 1;
    int32_t dataInterval = 0;
    int16_t roundTripPathLength = 0;
    int16_t ftirMode = 1;          // 0 "PASSIVE", 1 "ACTIVE"
    int32_t resolutionClass = 1;
    bool stopAfterCount = false;   // "After" a number of frames
    int32_t framesToCollect = 0;
    bool automaticGain = true;
    int16_t gain = 1;
    std::string memo;
    bool alignmentMode = false;
    double laserWaveNumber = kDefaultLaserWaveNumber;
};

// The site values, as the site dialog or the standard-site commands give them.
struct CSiteParameters {
    std::string retroLocationName, location, town, stateOrProvince, country, date, operatorName;
    double barometricPressure = 0;  // inches of mercury
    int16_t humidity = 0;
    int16_t precipitation = 0;
    int16_t ambientTemperature = 0; // kelvin
    int16_t windDirection = 0;
    int16_t windSpeed = 0;
    int16_t sensorDirection = 0;
    bool weatherFromStation = false;
    bool usePositioner = false;
    float destinationAzimuth = 0;
    float destinationElevation = 0;
    bool useLiquidNitrogenController = false;
};

// Over 60 members: the collected interferogram keeps its FTIR setup, raw-scan acceptance and co-adding,
// which run on its data as it arrives.
class CInterferogram : public CSpectrum {
public:
    static constexpr int kBufferSize = 32767;
    // The text of a file whose frames are longer than the collection buffer (or empty), for the
    // refusal at opening; a frame read from such a file says it too.
    static std::string FramesDoNotFitText(int points, const std::string& path);

    // Both buffers allocated (std::bad_alloc when they cannot be had), kind 1.
    CInterferogram();
    // A copy with its own buffers. With recentre, the point count becomes the one the
    // resolution implies and the copy takes that many samples so that the other's largest
    // magnitude lands at the alignment ZPD index whenever the other has room for it.
    CInterferogram(const CInterferogram& other, bool recentre);
    ~CInterferogram() override;
    CInterferogram& operator=(const CInterferogram&) = delete;

    // Frame n (from 1) of an IDA file (integer or float samples) or subfile n of an SPC file.
    bool ReadFrame(CFile& file, const std::string& path, int frameNumber) override;
    // The scan header and the first N samples as floats at the file's position (IDA only).
    bool WriteFrame(CFile& file, const std::string& path) override;
    const CFloatArray* GetSampleArray() const override;
    uint64_t GetIdaFrameSize() const override;

    // --- axis and setup --------------------------------------------------------------------
    void SetAlignmentMode(bool on);
    bool IsAlignmentMode() const { return m_alignmentMode; }
    bool HasExpectedPointCount() const;
    void ApplyFtirSetup(const CFtirSetup& setup);
    void SetSiteParameters(const CSiteParameters& site);
    bool IsFtirSetupApplied() const { return m_ftirSetupApplied; }
    bool AreSiteParametersSet() const { return m_siteParametersSet; }
    bool GetStopAfterCount() const { return m_stopAfterCount; }
    int32_t GetFramesToCollect() const { return m_framesToCollect; }
    bool IsAutomaticGain() const { return m_automaticGain; }
    int16_t GetGain() const { return m_gain; }

    // --- collection --------------------------------------------------------------------------
    int GetRawScanPointCount() const;
    float GetVoltsPerCount() const;
    // Readies the buffers and the scan header for a new collection, keeping what they hold (the
    // last frame kept) until the collection is kept or dropped.
    void PrepareForCollection();
    // A collection that gives no frame (no scan accepted, stopped, its start failed): the frame
    // held before it comes back, samples, scan header, time and weather; only the scan number the
    // collection reached is kept for the next one to count on from.
    // False when no collection was prepared since the last keep or drop.
    bool DropCollection();
    // The collection is the frame now held: what was kept of the one before is let go.
    void KeepCollection() { m_heldBefore.reset(); }
    bool IsCollectionPrepared() const { return m_heldBefore.has_value(); }
    // Tests one raw scan and co-adds it when accepted. The block is only read. Why a scan was
    // discarded (status lines, logged) goes to the report; a beam block, its sound and the saving
    // of discarded scans go to the collector's environment.
    void AddRawScan(const CRawData& raw, const CCalibrationBlock& calibration, IInterferogramEnvironment& environment,
                    CUserReport& report);
    void UpdateZpdInformation(int index);
    // Saves a rejected raw scan (volts) and its reason in the discard folder; a save refused or
    // failed, and the log line of a saved one, go to the report.
    void SaveDiscardedScan(const CRawData& raw, const std::string& reason, IInterferogramEnvironment& environment,
                           CUserReport& report);
    // The times of a finished collection and, unless the weather is manual, the station's
    // readings into the scan header ("Weather data not available" to the report when not ready).
    // The time is the environment's clock.
    void StampWeatherData(IWeatherReadings* station, IInterferogramEnvironment& environment, CUserReport& report);

    void SetDocumentPath(const std::string& path) { m_documentPath = path; }
    const std::string& GetDocumentPath() const { return m_documentPath; }
    CFloatArray& GetCollectionBuffer() { return *m_collection; }
    const CFloatArray& GetCollectionBuffer() const { return *m_collection; }
    const CFloatArray& GetCoAddBuffer() const { return *m_coAdd; }
    int32_t GetAlignmentZpdIndex() const { return m_alignmentZpdIndex; }
    int32_t GetCalibrationZpdIndex() const { return m_calibrationZpdIndex; }
    int32_t GetCentreBurstSign() const { return m_centreBurstSign; }
    bool IsCalibrationAtAlignment() const { return m_calibrationAtAlignment != 0; }
    float GetBeamBlockThreshold() const { return m_beamBlockThreshold; }
    int64_t GetCreationTime() const { return m_creationTime; }
    CFtirRawScanAcceptanceParameters& GetAcceptanceParameters() { return m_acceptance; }

private:
    bool ReadIdaSamples(CFile& file, const std::string& path, int n);
    void Discard(const std::string& reason, const CRawData& scan, bool save, IInterferogramEnvironment& environment,
                 CUserReport& report);

    std::unique_ptr<CFloatArray> m_coAdd;
    std::unique_ptr<CFloatArray> m_collection;
    int32_t m_alignmentZpdIndex = 256;
    int32_t m_calibrationZpdIndex = 0;
    int32_t m_centreBurstSign = 0;
    int32_t m_collectionStarted = 0;
    int64_t m_creationTime = 0;
    int32_t m_noiseWindowOffset = 250;
    int32_t m_noiseWindowLength = 250;
    float m_beamBlockThreshold = 0.0f;
    bool m_ftirSetupApplied = false;
    bool m_siteParametersSet = false;
    bool m_stopAfterCount = false;
    int32_t m_framesToCollect = 0;
    bool m_automaticGain = true;
    int16_t m_gain = 0;
    bool m_alignmentMode = false;
    std::string m_documentPath;
    uint8_t m_calibrationAtAlignment = 0;
    CFtirRawScanAcceptanceParameters m_acceptance;
    // The working copy of a raw scan (the received block is never written); kept between scans.
    std::vector<int32_t> m_scanCopy;
    // What a collection overwrites of the frame held before it, while it is under way.
    struct SHeldFrame {
        CScanHdr scanHeader;
        int64_t time = 0;
        int valid = 0;
        int computed = 0;
        std::string stopTime;
        int32_t calibrationZpdIndex = 0;
        int32_t centreBurstSign = 0;
        int32_t collectionStarted = 0;
        uint8_t calibrationAtAlignment = 0;
        float beamBlockThreshold = 0.0f;
    };
    std::optional<SHeldFrame> m_heldBefore;
    // The scan number a dropped collection reached, from which the next collection counts on.
    std::optional<uint16_t> m_carriedScanNumber;
    // Its samples (the whole collection buffer); the storage is reused from one collection to the next.
    std::vector<float> m_heldSamples;
};
