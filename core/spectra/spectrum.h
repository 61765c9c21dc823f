#pragma once
// CSpectrum: one frame of measured or computed data in memory: N doubles on an evenly spaced
// wavenumber axis (or N interferogram samples), its processing-source parameters, its 64-byte
// scan header, a time and the computed / valid flags. The base of the five data kinds; reads
// and writes its frames in IDA data files and reads subfiles of SPC files as frames.
//
// Derived kinds plug in by overriding ReadFrame / WriteFrame (the interferogram keeps its
// samples as floats) and GetSampleArray, and by registering a factory for their data kind
// (RegisterSpectrumFactory), through which code of this library creates a frame object of a
// kind it does not know.
//
// The file operations show nothing: what the user must be told of a failed one is in
// GetReport() (emptied as each operation starts), for the caller that faces the user to show.

#include "core/spectra/data_kind.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "platform/user_report.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDoubleVector;
class CFile;
class CFloatArray;
class CKavFile;
class CSelectedTimeZone;

class CSpectrum {
public:
    // No data, default parameters and scan header, time now, computed 0, valid 0.
    CSpectrum();
    // N points (not initialised) on the template's grid: the template's parameters, scan header
    // and time, the kind set, computed 0, valid 1, the axis rebuilt with SetFrequencyAxis.
    CSpectrum(int n, int kind, const CSpectrum& templ);
    // The points of the template's grid between x1 and x2; the first wavenumber is x1 itself.
    CSpectrum(double x1, double x2, int kind, const CSpectrum& templ);
    CSpectrum(const CSpectrum& other);
    // Copies point values index by index (both must have data of the same count; the points
    // are not reallocated), then parameters, scan header, time and flags.
    CSpectrum& operator=(const CSpectrum& other);
    virtual ~CSpectrum();

    // --- the virtual operations ------------------------------------------------------------
    virtual CKavFile* GetFile();
    virtual CDoubleVector* GetData();
    // The frame's time (UTC seconds); a spectrum without a frame answers its collection time,
    // read in the zone the selection gives its data (none: the saved choice).
    virtual int64_t GetTime(const CSelectedTimeZone* zone);
    virtual void SetTime(int64_t time);
    virtual int IsComputed() const;
    virtual void Fill(double x);
    // The first min(n, N) points from floats; returns the number copied.
    virtual int SetData(int n, const float* values);
    virtual void SetData(const CDoubleVector& values);
    virtual int IsValid() const;
    virtual void SetValid(int flag);
    // Takes the other's times and dates; its time as GetTime(zone) answers it.
    virtual void CopyHeaderFrom(CSpectrum& other, const CSelectedTimeZone* zone);
    virtual bool ReadSourceHeader(CFile& file, const std::string& path);
    virtual bool WriteSourceHeader(CFile& file, const std::string& path);
    // Frame n (from 1) of an IDA (.dat/.bgd) or SPC file.
    virtual bool ReadFrame(CFile& file, const std::string& path, int frameNumber);
    // One IDA frame (scan header and N doubles) at the file's position.
    virtual bool WriteFrame(CFile& file, const std::string& path);
    // The bytes of one frame of an IDA file with the header's point count (scan header and
    // values); 0 when the header gives no points.
    virtual uint64_t GetIdaFrameSize() const;
    // The float samples of kinds that keep them (the interferogram's collection buffer);
    // null for the double-valued kinds.
    virtual const CFloatArray* GetSampleArray() const { return nullptr; }

    // What the last file operation had to tell (a failure's reason, the SPC reader's note on
    // missing subfiles, a memory box of a copy or a cut).
    const CUserReport& GetReport() const { return m_report; }

    // --- reading through the own file -------------------------------------------------------
    // Makes the file the spectrum's own, open as it is: a file opened once to find what it
    // holds is read on without being opened again.
    void AdoptFile(std::unique_ptr<CKavFile> file);
    bool ReadHeaderFromFile();
    // The header as ReadHeaderFromFile would read it, taken from parameters already read from
    // the file at path; false (the report says why) when they hold another data kind.
    bool TakeSourceHeader(const CProcessingSourceParameters& read, const std::string& path);
    bool ReadFrameFromFile(int n);
    bool WriteHeaderToFile();

    // --- operations on the points -----------------------------------------------------------
    bool Truncate(double x1, double x2);
    double GetAverage(double x1, double x2) const;
    CSpectrum& Subtract(const CSpectrum& other);
    void Scale(double factor);
    bool IsConstant() const;

    // --- weather texts ----------------------------------------------------------------------
    std::string FormatTemperature(int units, bool withValue, bool withUnit) const;
    std::string FormatHumidity(int units, bool withValue, bool withUnit) const;
    std::string FormatPressure(int units, bool withValue, bool withUnit) const;
    std::string FormatWindSpeed(int units, bool withValue, bool withUnit) const;
    std::string FormatWindDirection(int units, bool withValue, bool withUnit, bool withCompass,
                                    bool withNumber, bool withStdDev) const;
    std::string FormatWindDirectionStdDev(int units, bool withValue, bool withUnit) const;

    // --- access ------------------------------------------------------------------------------
    CProcessingSourceParameters& GetSourceParameters() { return m_source; }
    const CProcessingSourceParameters& GetSourceParameters() const { return m_source; }
    CScanHdr& GetScanHeader() { return m_scanHeader; }
    const CScanHdr& GetScanHeader() const { return m_scanHeader; }
    const CDoubleVector* GetData() const { return m_data.get(); }
    int GetDataKind() const { return m_source.Acquisition().GetDataKind(); }
    // Number of points held (0 without data).
    int GetPointCount() const;
    int64_t GetOwnTime() const { return m_time; }
    void SetComputed(int flag) { m_computed = flag; }
    // Replaces the data by a new vector of n points (not initialised); false when it cannot
    // be had (the old data is then kept).
    bool AllocateData(int n);

protected:
    // The frame's time of an IDA frame: the scan time when plausible, otherwise the date text
    // with the scan header's time text as local time.
    int64_t FrameTimeFromHeaders();
    // Positions the file at an IDA frame, checking that a whole frame of frameBytes lies
    // within the file; puts the reason into the report and gives false otherwise.
    bool SeekToIdaFrame(CFile& file, const std::string& path, int frameNumber, uint64_t frameBytes);

    std::unique_ptr<CKavFile> m_file;
    std::unique_ptr<CDoubleVector> m_data;
    CProcessingSourceParameters m_source;
    CScanHdr m_scanHeader;
    int64_t m_time = 0;
    int m_computed = 0;
    int m_valid = 0;
    CUserReport m_report;
};

// A spectrum of no measured kind (kind 5).
class CArbitrarySpectrum : public CSpectrum {
public:
    CArbitrarySpectrum();
};

// Creating a frame object by data kind. A registered factory decides; otherwise kinds 3, 4 and
// 5 give their classes and any other kind a plain CSpectrum of that kind. The interferogram
// (kind 1) and the single beam (kind 2) register their own classes.
using SpectrumFactory = std::function<std::unique_ptr<CSpectrum>()>;
void RegisterSpectrumFactory(int kind, SpectrumFactory factory);
std::unique_ptr<CSpectrum> CreateSpectrumOfKind(int kind);
