#pragma once
// Writing SPC files: a single spectrum or interferogram, a multifile built subfile by subfile,
// and the conversion of an IDA data file into one SPC multifile. All values are written as
// scaled 32-bit integers. Output format codes ("type"): 0 (or below) the old format 'M',
// 1 new big-endian 'L', 2 (or above) new little-endian 'K'.
//
// Times given to the writers are wall-clock readings counted as seconds since 1970 without any
// zone (the header date holds their year, month, day, hour and minute; each subfile's time is
// its distance from that date in minutes).

#include <cstdint>
#include <string>
#include <vector>

class CCallback;
class CDoubleVector;
class CFloatArray;
class CProcessingSourceParameters;
class CSelectedTimeZone;
class CSpectrum;
class CUserReport;

class CSpcWriter {
public:
    enum Type { kOld = 0, kBigEndian = 1, kLittleEndian = 2 };
    static int NormaliseType(int type) { return type <= 0 ? kOld : (type >= 2 ? kLittleEndian : kBigEndian); }

    // Scaled 32-bit integers in the byte order of the format; the exponent goes into byte 1 of
    // the subheader (not written when every value is 0). The exponent is chosen so that the
    // scaled peak always fits 32 bits. Both return 0.
    static int ScaleToIntegers(const double* values, uint32_t count, uint8_t* out, uint32_t& byteCount,
                               uint8_t* subheader, int type);
    // The peak is taken over the whole float array; count values are scaled.
    static int ScaleFloatsToIntegers(const CFloatArray& values, uint32_t count, uint8_t* out, uint32_t& byteCount,
                                     uint8_t* subheader, int type);
    // The exponent the two scalings choose for a peak magnitude (doubles: +2.5, floats: +2).
    static int ChooseExponent(double peak, bool fromFloats);

    // The header's date fields (seconds 0) as a wall clock; the type is read as NormaliseType
    // reads it.
    static int64_t GetTimeFromHeader(const uint8_t* header, int type);

    static void BuildOldHeader(const CProcessingSourceParameters& parameters, uint8_t* header, int64_t time);
    static void BuildNewHeader(const CProcessingSourceParameters& parameters, uint8_t* header, uint32_t subfileCount,
                               uint8_t yType, int64_t time, int type);
    static void BuildNewInterferogramHeader(const CProcessingSourceParameters& parameters, uint8_t* header,
                                            int64_t time, int type);
    static void SwapSubheader(uint8_t* subheader);

    static bool WriteArray(uint32_t subfileCount, const CDoubleVector& values, const std::string& path, uint8_t yType,
                           int type, double firstX, double lastX, int64_t time, uint32_t coAddedScans,
                           const std::string& comment);
    static bool WriteSingleArray(const CDoubleVector& values, const std::string& path, double firstX, double lastX,
                                 int64_t time, uint32_t coAddedScans, const std::string& comment, uint8_t yType,
                                 int type);
    // The file that cannot be opened for its time is reported.
    static bool AppendSubfile(uint32_t subfileNumber, const CDoubleVector& values, const std::string& path,
                              uint8_t yType, int type, int64_t time, uint32_t coAddedScans, CUserReport& report);
    static bool ReadFileTime(const std::string& path, int64_t& time, CUserReport& report);

    static bool WriteSpectrumRange(uint32_t subfileCount, const CSpectrum* spectrum, const std::string& path, int type,
                                   double firstX, double lastX, int64_t time, uint32_t coAddedScans,
                                   const std::string& comment);
    static bool WriteSpectrum(const CSpectrum* spectrum, const std::string& path, int type, int64_t time,
                              uint32_t coAddedScans, const std::string& comment);
    // The spectrum dated with its time in its data's zone under the selection (none: the saved
    // choice).
    static bool ExportSpectrum(CSpectrum* spectrum, const std::string& path, int type, const CSelectedTimeZone* zone);
    static bool AppendSpectrumSubfile(uint32_t subfileNumber, const CSpectrum* spectrum, const std::string& path,
                                      int type, int64_t time, uint32_t coAddedScans, CUserReport& report);

    // An interferogram: its float samples (GetSampleArray) under a header built from its
    // parameters.
    static bool WriteInterferogram(CSpectrum& interferogram, const std::string& path, int64_t time, int type);

    // Frames first..last of an IDA data file into one SPC multifile. The header is written
    // before the first subfile and rewritten after each one with the number written, so a
    // cancelled or failed conversion leaves a file whose header counts exactly the subfiles it
    // holds. The readers' messages go into the report, and with showErrors the conversion's own.
    // The frames are dated in their data's zone under the selection (none: the saved choice).
    static bool ConvertIdaFileToSpc(const std::string& sourcePath, const std::string& outputPath, CCallback* callback,
                                    int firstFrame, int lastFrame, int type, bool showErrors,
                                    const CSelectedTimeZone* zone, CUserReport& report);
    static bool ConvertInterferogramFrames(const std::string& sourcePath, const std::string& outputPath,
                                           CCallback* callback, int firstFrame, int lastFrame, int type,
                                           bool showErrors, const CSelectedTimeZone* zone, CUserReport& report);
    static bool ConvertSpectrumFrames(const std::string& sourcePath, const std::string& outputPath,
                                      CCallback* callback, int firstFrame, int lastFrame, int type, int kind,
                                      bool showErrors, const CSelectedTimeZone* zone, CUserReport& report);

private:
    static bool ConvertFrames(const std::string& sourcePath, const std::string& outputPath, CCallback* callback,
                              int firstFrame, int lastFrame, int type, int kind, bool showErrors,
                              const CSelectedTimeZone* zone, CUserReport& report);
};
