/*
 * Holds plain values with getters and setters that neither check nor convert anything. For IDA
 * files the values arrive through the processing-source table after the reader has validated the
 * header, and the same table writes them back. Ranges are therefore the business of the header's
 * Validate, not of this class.
 */
#pragma once
// CInstrumentSettings: how the spectrometer collected the data: collect mode, sample type,
// scan speed, mirror velocity, sample frequency, co-additions, FTIR mode, full scale, and the
// positioner and LN2 controller in use.

#include <cstdint>

// All members have initial values, so a new object can be written to a header before any setter
// has run.
class CInstrumentSettings {
public:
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
    int32_t GetFullScaleCount() const { return m_fullScaleCount; }
    void SetFullScaleCount(int32_t c) { m_fullScaleCount = c; }
    float GetFullScaleVoltage() const { return m_fullScaleVoltage; }
    void SetFullScaleVoltage(float v) { m_fullScaleVoltage = v; }
    int GetUsePositioner() const { return m_usePositioner; }
    // Held as an int, while the header field is 16 bits wide.
    void SetUsePositioner(int flag) { m_usePositioner = flag; }
    float GetDestinationAzimuth() const { return m_destinationAzimuth; }
    void SetDestinationAzimuth(float a) { m_destinationAzimuth = a; }
    float GetDestinationElevation() const { return m_destinationElevation; }
    void SetDestinationElevation(float e) { m_destinationElevation = e; }
    int GetUseLiquidNitrogenController() const { return m_useLiquidNitrogenController; }
    // The header keeps this in one byte, so a value read from a file lies between 0 and 255.
    void SetUseLiquidNitrogenController(int flag) { m_useLiquidNitrogenController = flag; }

private:
    // The starting mode lies within the 0 to 4 that header validation accepts.
    int16_t m_collectMode = 1;
    // The highest integer type validation accepts; interferogram samples of this type are counted
    // as 4 bytes each.
    int16_t m_integerType = 3;
    double m_scanSpeed = 0.0;
    double m_mirrorVelocity = 0.0;
    double m_sampleFrequency = 0.0;
    uint16_t m_zeroCrossing = 0;
    uint16_t m_coadditionCount = 0;
    int32_t m_dataInterval = 0;
    // The same mode a newly constructed CIntFileHdr carries.
    uint16_t m_ftirMode = 1;
    int32_t m_fullScaleCount = 0;
    float m_fullScaleVoltage = 0.0f;
    int m_usePositioner = 0;
    float m_destinationAzimuth = 0.0f;
    float m_destinationElevation = 0.0f;
    int m_useLiquidNitrogenController = 0;
};
