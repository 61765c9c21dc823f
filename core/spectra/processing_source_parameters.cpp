/*
 * Moves the processing-source parameters between memory and files. A compile-time table pairs IDA
 * header fields with getters and setters, and both header directions run through it. ReadFromFile
 * lets a reader chosen for the file fill the object, then looks up the first frame's time, which
 * can open the same path again through a temporary object; a per-thread path keeps that nested
 * read from starting another lookup. WriteToFile picks a results record or an IDA header by
 * extension. The free functions at the end open a path and pass the file to ReadFromFile.
 */
#include "core/spectra/processing_source_parameters.h"

#include "core/util/byte_order.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/frame_parameter_records.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/ida_header_fields.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/source_parameters_reader.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_source_reader.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace byte_order;

namespace {

// The path whose first frame time this thread is looking up: a nested read of that same path
// skips the lookup. Per thread, so that headers read on other threads do not skip theirs.
thread_local std::string g_lookupPath;

namespace ida = ida_header;
using record_layout::Accessors;
using record_layout::WriteOnly;
using IdaSource = CProcessingSourceParameters;

// Point count, resolution and first wavenumber, read back together: the axis is set from them
// and the data kind already read (the resolution and the first wavenumber are written by their
// own entries of the table).
struct IdaFrequencyAxisField {
    // Claims only the point count's two bytes at offset 120. The resolution and the first
    // wavenumber have entries of their own, so claiming them here too would fail the overlap
    // check.
    constexpr record_layout::Extent Where() const { return ida::kScanSizeField.Where(); }
    // Has to run after the data kind's entry: earlier, the axis would be set up for whatever kind
    // the object held before the read.
    void Read(const uint8_t* header, IdaSource& s) const
    {
        // All three numbers come straight from the header bytes, which is why the entries for
        // resolution and first wavenumber can be write-only.
        s.Axis().SetFrequencyAxis(ida::kResolutionField.Get(header), ida::kScanSizeField.Get(header),
                                  ida::kStartFrequencyField.Get(header), s.Acquisition().GetDataKind());
    }
    void Write(uint8_t* header, const IdaSource& s) const
    {
        // The field is 16 bits wide, so 65535 is the largest count a header can hold.
        ida::kScanSizeField.Write(header, static_cast<uint16_t>(s.Axis().GetPointCount()));
    }
};

// The parameters an IDA header holds (all its fields but the file name), in the order they are
// read back: the data kind first, the axis it shapes, then the stored last wavenumber over the
// axis's own.
constexpr auto kIdaSourceFields = record_layout::Fields<CIntFileHdr::kSize>(
    Accessors(ida::kDataKindCodeField,
              [](const IdaSource& s) { return DataKindToHeaderByte(s.Acquisition().GetDataKind()); },
              [](IdaSource& s, uint8_t v) { s.Acquisition().SetDataKind(HeaderByteToDataKind(v)); }),
    IdaFrequencyAxisField{},
    WriteOnly(ida::kResolutionField, [](const IdaSource& s) { return s.Axis().GetResolution(); }),
    WriteOnly(ida::kStartFrequencyField, [](const IdaSource& s) { return s.Axis().GetFirstWavenumber(); }),
    Accessors(ida::kStopFrequencyField, [](const IdaSource& s) { return s.Axis().GetLastWavenumber(); },
              [](IdaSource& s, double v) { s.Axis().SetLastWavenumber(v); }),
    // Stored as "weather data valid": the opposite of the manual weather flag.
    Accessors(ida::kWeatherDataValidField,
              [](const IdaSource& s) { return static_cast<uint8_t>(s.Acquisition().Weather().GetUseManualWeather() ? 0 : 1); },
              [](IdaSource& s, uint8_t v) { s.Acquisition().Weather().SetUseManualWeather(v == 0 ? 1 : 0); }),
    Accessors(ida::kDateField, [](const IdaSource& s) { return s.Acquisition().GetDate(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().SetDate(v); }),
    Accessors(ida::kStartTimeField, [](const IdaSource& s) { return s.Acquisition().GetStartTime(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().SetStartTime(v); }),
    Accessors(ida::kStopTimeField, [](const IdaSource& s) { return s.Acquisition().GetStopTime(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().SetStopTime(v); }),
    Accessors(ida::kStopScanField, [](const IdaSource& s) { return s.Acquisition().GetStopScan(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().SetStopScan(v); }),
    Accessors(ida::kOperatorField, [](const IdaSource& s) { return s.Acquisition().Site().GetOperator(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetOperator(v); }),
    Accessors(ida::kLocationField, [](const IdaSource& s) { return s.Acquisition().Site().GetLocation(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetLocation(v); }),
    Accessors(ida::kTownField, [](const IdaSource& s) { return s.Acquisition().Site().GetTown(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetTown(v); }),
    Accessors(ida::kStateOrProvinceField, [](const IdaSource& s) { return s.Acquisition().Site().GetStateOrProvince(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetStateOrProvince(v); }),
    Accessors(ida::kCountryField, [](const IdaSource& s) { return s.Acquisition().Site().GetCountry(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetCountry(v); }),
    Accessors(ida::kRetroLocationNameField,
              [](const IdaSource& s) { return s.Acquisition().Site().GetRetroLocationName(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().Site().SetRetroLocationName(v); }),
    Accessors(ida::kCollectModeField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetCollectMode(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Instrument().SetCollectMode(v); }),
    Accessors(ida::kIntegerTypeField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetIntegerType(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Instrument().SetIntegerType(v); }),
    Accessors(ida::kScanSpeedField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetScanSpeed(); },
              [](IdaSource& s, double v) { s.Acquisition().Instrument().SetScanSpeed(v); }),
    Accessors(ida::kMirrorVelocityField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetMirrorVelocity(); },
              [](IdaSource& s, double v) { s.Acquisition().Instrument().SetMirrorVelocity(v); }),
    Accessors(ida::kSampleFrequencyField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetSampleFrequency(); },
              [](IdaSource& s, double v) { s.Acquisition().Instrument().SetSampleFrequency(v); }),
    Accessors(ida::kMaximumWavenumberField, [](const IdaSource& s) { return s.Axis().GetMaximumWavenumber(); },
              [](IdaSource& s, double v) { s.Axis().SetMaximumWavenumber(v); }),
    Accessors(ida::kZeroCrossingField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetZeroCrossing(); },
              [](IdaSource& s, uint16_t v) { s.Acquisition().Instrument().SetZeroCrossing(v); }),
    Accessors(ida::kCoadditionCountField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetCoadditionCount(); },
              [](IdaSource& s, uint16_t v) { s.Acquisition().Instrument().SetCoadditionCount(v); }),
    Accessors(ida::kDataIntervalField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetDataInterval(); },
              [](IdaSource& s, int32_t v) { s.Acquisition().Instrument().SetDataInterval(v); }),
    Accessors(ida::kRoundTripPathLengthField,
              [](const IdaSource& s) { return s.Acquisition().Site().GetRoundTripPathLength(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Site().SetRoundTripPathLength(v); }),
    Accessors(ida::kFtirModeField, [](const IdaSource& s) { return s.Acquisition().Instrument().GetFtirMode(); },
              [](IdaSource& s, uint16_t v) { s.Acquisition().Instrument().SetFtirMode(v); }),
    Accessors(ida::kAmbientTemperatureField,
              [](const IdaSource& s) { return s.Acquisition().Weather().GetAmbientTemperature(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetAmbientTemperature(v); }),
    Accessors(ida::kBarometricPressureField,
              [](const IdaSource& s) { return s.Acquisition().Weather().GetBarometricPressure(); },
              [](IdaSource& s, double v) { s.Acquisition().Weather().SetBarometricPressure(v); }),
    Accessors(ida::kHumidityField, [](const IdaSource& s) { return s.Acquisition().Weather().GetHumidity(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetHumidity(v); }),
    Accessors(ida::kWindSpeedField, [](const IdaSource& s) { return s.Acquisition().Weather().GetWindSpeed(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetWindSpeed(v); }),
    Accessors(ida::kWindDirectionField, [](const IdaSource& s) { return s.Acquisition().Weather().GetWindDirection(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetWindDirection(v); }),
    Accessors(ida::kSensorDirectionField,
              [](const IdaSource& s) { return s.Acquisition().Weather().GetSensorDirection(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetSensorDirection(v); }),
    Accessors(ida::kPrecipitationField, [](const IdaSource& s) { return s.Acquisition().Weather().GetPrecipitation(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Weather().SetPrecipitation(v); }),
    Accessors(ida::kFullScaleCountField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetFullScaleCount(); },
              [](IdaSource& s, int32_t v) { s.Acquisition().Instrument().SetFullScaleCount(v); }),
    Accessors(ida::kFullScaleVoltageField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetFullScaleVoltage(); },
              [](IdaSource& s, float v) { s.Acquisition().Instrument().SetFullScaleVoltage(v); }),
    Accessors(ida::kCalibrationGasDefinedField,
              [](const IdaSource& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasDefined(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().CalibrationGas().SetCalibrationGasDefined(v); }),
    Accessors(ida::kCalibrationGasConcentrationField,
              [](const IdaSource& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasConcentration(); },
              [](IdaSource& s, float v) { s.Acquisition().CalibrationGas().SetCalibrationGasConcentration(v); }),
    Accessors(ida::kGasCellPathLengthField,
              [](const IdaSource& s) { return s.Acquisition().CalibrationGas().GetGasCellPathLength(); },
              [](IdaSource& s, float v) { s.Acquisition().CalibrationGas().SetGasCellPathLength(v); }),
    Accessors(ida::kCalibrationGasUnitsField,
              [](const IdaSource& s) { return s.Acquisition().CalibrationGas().GetCalibrationGasUnits(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().CalibrationGas().SetCalibrationGasUnits(v); }),
    Accessors(ida::kUsePositionerField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetUsePositioner(); },
              [](IdaSource& s, int16_t v) { s.Acquisition().Instrument().SetUsePositioner(v); }),
    Accessors(ida::kDestinationAzimuthField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetDestinationAzimuth(); },
              [](IdaSource& s, float v) { s.Acquisition().Instrument().SetDestinationAzimuth(v); }),
    Accessors(ida::kDestinationElevationField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetDestinationElevation(); },
              [](IdaSource& s, float v) { s.Acquisition().Instrument().SetDestinationElevation(v); }),
    Accessors(ida::kUseLiquidNitrogenControllerField,
              [](const IdaSource& s) { return s.Acquisition().Instrument().GetUseLiquidNitrogenController(); },
              [](IdaSource& s, uint8_t v) { s.Acquisition().Instrument().SetUseLiquidNitrogenController(v); }),
    Accessors(ida::kMemoLine1Field, [](const IdaSource& s) { return s.Acquisition().GetMemoLine1Bytes(); },
              [](IdaSource& s, const std::array<uint8_t, 64>& v) { s.Acquisition().SetMemoLine1Bytes(v); }),
    Accessors(ida::kOriginalTimeZoneField,
              [](const IdaSource& s) { return s.Acquisition().TimeZone().GetOriginalTimeZoneRecord(); },
              [](IdaSource& s, const std::array<uint8_t, 64>& v) { s.Acquisition().TimeZone().SetOriginalTimeZoneRecord(v); }),
    Accessors(ida::kCalibrationGasNameField,
              [](const IdaSource& s) { return s.Acquisition().CalibrationGas().GetStoredCalibrationGasName(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().CalibrationGas().SetCalibrationGasName(v); }),
    Accessors(ida::kTimeZoneNameField, [](const IdaSource& s) { return s.Acquisition().TimeZone().GetTimeZoneName(); },
              [](IdaSource& s, const std::string& v) { s.Acquisition().TimeZone().SetTimeZoneName(v); }),
    Accessors(ida::kMemoLine4Field, [](const IdaSource& s) { return s.Acquisition().GetMemoLine4Bytes(); },
              [](IdaSource& s, const std::array<uint8_t, 64>& v) { s.Acquisition().SetMemoLine4Bytes(v); }));
// Checks the table against the 512 bytes at compile time. The axis entry passes because it ends at
// byte 122, where the resolution's entry begins.
static_assert(kIdaSourceFields.FitAndDoNotOverlap());
// Every field of the header but the file name, which the parameters do not hold: with the file
// name the table covers as many fields and bytes as the header's own, none twice.
constexpr size_t IdaBytesCovered(const auto& extents)
{
    // A plain sum of widths: a byte claimed twice would count twice, so the total means bytes
    // covered only together with the overlap checks.
    size_t bytes = 0;
    for (const record_layout::Extent& e : extents) bytes += e.width;
    return bytes;
}
// Adds the file name's extent to the table, so an entry that strayed into bytes 0 to 9 would stop
// the build.
static_assert(record_layout::FitAndDoNotOverlap(CIntFileHdr::kSize, kIdaSourceFields,
                                                record_layout::Fields<CIntFileHdr::kSize>(ida::kFileNameField)));
// 49 entries here and the file name make the 50 fields of the header's list. A field added to that
// list without an entry here fails at this line.
static_assert(kIdaSourceFields.Extents().size() + 1 == ida::kIdaHeaderFields.Extents().size());
// The count alone would miss an entry that claims the wrong width. Here 489 bytes plus the file
// name's 10 give the 499 that the header's list covers; the other 13 of the 512 belong to no
// field.
static_assert(IdaBytesCovered(kIdaSourceFields.Extents()) + ida::kFileNameField.width ==
              IdaBytesCovered(ida::kIdaHeaderFields.Extents()));

} // namespace

// The SPC header is created at once because TakeReadSpcHeader dereferences the pointer without
// testing it; every constructor has to do the same.
CProcessingSourceParameters::CProcessingSourceParameters() : m_spcHeader(std::make_unique<CSpcFileHeader>()) {}

// The copy gets a newly made SPC header, not the contents of the other object's. Members are named
// one by one here and in the assignment, so a member added to the class must be added to both.
CProcessingSourceParameters::CProcessingSourceParameters(const CProcessingSourceParameters& other)
    : m_spcHeader(std::make_unique<CSpcFileHeader>()), m_axis(other.m_axis), m_acquisition(other.m_acquisition)
{
}

CProcessingSourceParameters& CProcessingSourceParameters::operator=(const CProcessingSourceParameters& o)
{
    // The SPC header stays: it belongs to the file these parameters were read from.
    m_axis = o.m_axis;
    // Only the axis and the acquisition data are replaced, so after an assignment the SPC header
    // can describe a different file than they do.
    m_acquisition = o.m_acquisition;
    return *this;
}

// Defined here, where CSpcFileHeader is a complete type, since std::unique_ptr needs that to
// delete its object.
CProcessingSourceParameters::~CProcessingSourceParameters() = default;

// --- IDA header and results record -----------------------------------------------------------

void CProcessingSourceParameters::FillIdaHeader(CIntFileHdr& h) const
{
    // Bytes outside the table keep what the caller's header had: the file name at 0 to 9 and the
    // unclaimed bytes 192 to 195 and 247 to 255.
    kIdaSourceFields.Write(*this, h.Bytes());
}

// Takes the values as they stand, without range checks; the interferogram reader validates the
// header before calling this. The flag tells a header converted from SPC from one read from an IDA
// file.
void CProcessingSourceParameters::TakeFromIdaHeader(const CIntFileHdr& h, bool fromSpc)
{
    // Has to precede the SPC correction below: a weather byte of 0 makes the table set the manual
    // weather flag to 1, which would undo a reset made earlier.
    kIdaSourceFields.Read(h.Bytes(), *this);
    // A header converted from an SPC file has no weather: no manual weather either.
    if (fromSpc)
        m_acquisition.Weather().SetUseManualWeather(0);
}

void CProcessingSourceParameters::TakeFromRecord(const CFrameIndependentParametersResultsRecord& record)
{
    // Here the record decides which parameters are taken; the IDA table plays no part.
    record.CopyInto(*this);
}

// --- reading and writing ---------------------------------------------------------------------

bool CProcessingSourceParameters::ReadFromFile(CFile& file, const std::string& path, CUserReport& report,
                                               IFutureScanTimeWarning* scanTimeWarning)
{
    // No reader, or a reader that fails, ends the read with false. The object may then be partly
    // changed, as the interferogram reader stores the path before it checks the header.
    const ISourceParametersReader* reader = ChooseSourceParametersReader(file, path, report);
    if (!reader || !reader->Read(file, path, *this, report)) return false;
    // Runs only after a successful read, because it needs the time zone data the reader has just
    // stored. A failed lookup does not turn the read into a failure.
    LookUpFirstFrameTime(path, report, scanTimeWarning);
    return true;
}

// Serves a caller that has already read the SPC header. The reader chosen here acts only as a test
// and is not run; the given header is copied in and then converted.
bool CProcessingSourceParameters::TakeReadSpcHeader(CFile& file, const CSpcFileHeader& read, const std::string& path,
                                                    CUserReport& report)
{
    // The content is checked against the extension as for any read.
    if (!ChooseSourceParametersReader(file, path, report)) return false;
    *m_spcHeader = read;
    // This call receives no header, only the parameters, so the copy into m_spcHeader has to come
    // first.
    if (!CSpcSourceReader::TakeReadHeader(path, *this, report)) return false;
    // No warning object is needed for a .spc path, as the lookup returns for that extension before
    // reading any scan.
    LookUpFirstFrameTime(path, report, nullptr);
    return true;
}

bool CProcessingSourceParameters::WriteToFile(CFile& file, const std::string& path, CUserReport& report) const
{
    // The comparison ignores case, so "run.RLT" also gets a results record. Any other extension,
    // or none, gets the 512-byte IDA header.
    if (spectra_paths::LowerExtension(path) == "rlt") {
        CFrameIndependentParametersResultsRecord record(*this);
        return record.Write(file, report);
    }
    // The constructor's clock date, start time, FTIR mode and data kind do not reach the file,
    // since the table writes all four fields. The file name and the unclaimed bytes stay 0.
    CIntFileHdr header;
    FillIdaHeader(header);
    return header.Write(file, report);
}

// Finds the time of the first frame for files whose time zone data is not usable, and stores it in
// the zone together with a flag that says whether the time is known.
void CProcessingSourceParameters::LookUpFirstFrameTime(const std::string& path, CUserReport& report,
                                                       IFutureScanTimeWarning* scanTimeWarning)
{
    // An empty string means that no lookup is running on this thread. The match is on the exact
    // text of the path, so the nested read has to be given the same string.
    if (!g_lookupPath.empty() && g_lookupPath == path) return;
    CRecordedTimeZone& zone = m_acquisition.TimeZone();
    // Keeps the stored time but marks it unknown, so the early return below and every failed
    // attempt leave the flag false.
    zone.SetFirstFrameTime(zone.GetFirstFrameTime(), false);
    if (zone.HasUsableTimeZone()) return;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext != "rlt" && ext != "dat" && ext != "bgd") {
        // Other extensions, such as .spc, have no scan header to look in, so the time already
        // stored counts as known.
        zone.SetFirstFrameTime(zone.GetFirstFrameTime(), true);
        return;
    }
    // Set before the nested read, whose own lookup then returns at the first test; without it,
    // each read would open the file and read it again without end.
    g_lookupPath = path;
    int64_t found = 0;
    bool ok = false;
    if (ext == "rlt") {
        ok = ReadResultsFirstFrameTime(path, found, report);
    } else {
        // Uses a file object of its own, so the position of the caller's file does not move. It
        // denies nothing to others, as the caller may still have the same file open.
        CFile second;
        if (second.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
            // A complete set of parameters is read because the fallback below needs more than the
            // scan's clock text to arrive at a collection time.
            CProcessingSourceParameters temp;
            if (temp.ReadFromFile(second, path, report)) {
                try {
                    // The first scan header starts at byte 512, directly after the file header.
                    second.Seek(CIntFileHdr::kSize, CFile::begin);
                    uint8_t bytes[CScanHdr::kSize];
                    // A file that ends inside the first scan header, or right after the file
                    // header, gives fewer bytes and leaves ok false.
                    if (second.Read(bytes, CScanHdr::kSize) == CScanHdr::kSize) {
                        CScanHdr scan;
                        scan.SetBytes(bytes);
                        // Attached before the time is examined, so the scan header has it during
                        // the validity test.
                        scan.SetScanTimeWarning(scanTimeWarning);
                        if (scan.IsScanTimeValid()) {
                            found = scan.GetScanTime();
                        } else {
                            // Without a valid scan time, the scan's time text replaces the start
                            // time in temp, which is then asked for its collection time. Using
                            // temp leaves this object's own start time as it was read.
                            temp.Acquisition().SetStartTime(scan.GetTimeText());
                            found = temp.Acquisition().GetCollectionTime();
                        }
                        // Set last, so an exception from the seek or the read cannot leave a
                        // half-made result marked as found.
                        ok = true;
                    }
                } catch (const CFileException&) {
                    // A scan that cannot be read leaves ok false and the first frame's time unknown.
                }
            }
        }
    }
    // Reached after a failed open or read as well; a path left here would make this thread skip
    // later lookups of the same file.
    g_lookupPath.clear();
    // On failure nothing is stored, and the flag stays false as set at the start.
    if (ok) zone.SetFirstFrameTime(found, true);
}

// --- opening by path -------------------------------------------------------------------------

bool ReadProcessingSourceParameters(const std::string& path, CProcessingSourceParameters& parameters,
                                    CUserReport& report)
{
    CFile file;
    CFileException error;
    // Other openers may read but not write while the header is read. The nested lookup opens the
    // same path for reading only, which this sharing mode permits.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        report.FileError("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    // Works directly on the caller's object, so a failed read can leave it partly filled; the
    // function below uses a temporary instead.
    const bool ok = parameters.ReadFromFile(file, path, report);
    file.Abort();
    return ok;
}

// True with parameters means the file was read; true with a null pointer means that only the kind
// is known. On false the pointer is null and kind keeps the caller's value.
bool ReadProcessingSourceParametersInto(const std::string& path, int& kind, CProcessingSourceParametersPtr& parameters,
                                        CUserReport& report)
{
    // Cleared first, so no return path leaves the parameters of an earlier file behind.
    parameters.reset();
    const std::string ext = spectra_paths::LowerExtension(path);
    // A .bgd path is answered from its extension alone: the file is not opened, and even a missing
    // one gives true.
    if (ext == "bgd") {
        kind = kKindInterferogram;
        return true;
    }
    // Results files and unknown extensions are turned down without a message.
    if (ext != "dat" && ext != "spc") return false;
    CFile file;
    // A failed open is not reported here, unlike in the function above; the caller learns of it
    // from the return value.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        struct stat st {};
        // Tells a .dat file that does not exist yet, which counts as an interferogram, from one
        // that exists but cannot be opened, which is a failure. errno is looked at only after stat
        // has failed, when it holds that call's reason. A missing .spc file gives false.
        if (ext == "dat" && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            kind = kKindInterferogram;
            return true;
        }
        return false;
    }
    // Read into a temporary, so the caller never receives partly filled parameters.
    auto temp = std::make_unique<CProcessingSourceParameters>();
    const bool ok = temp->ReadFromFile(file, path, report);
    file.Abort();
    if (ok) {
        // The kind has to be taken before the move, which leaves temp null.
        kind = temp->Acquisition().GetDataKind();
        parameters = std::move(temp);
    }
    return ok;
}
