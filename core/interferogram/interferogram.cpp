/*
 * Holds one interferogram frame: a scan header, the samples in a fixed-size collection buffer and
 * the source parameters that describe them. Frames come in from IDA or SPC files and go out as IDA
 * only; after a read, the burst position and signal levels in the header are worked out anew from
 * the samples. For a collection, PrepareForCollection keeps a copy of the frame held so far and
 * DropCollection puts it back. The axis's point count decides how many samples are read, written
 * or copied, so it is checked or clamped against the buffer wherever samples move.
 */
#include "core/interferogram/interferogram.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/interferogram/interferogram_environment.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/date_fields.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/locked_memory_buffer.h"
#include "core/util/number_format.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace {

constexpr unsigned kTextInsufficientMemory = 59142;

// The constant exists for the side effect of its initializer: during static initialization it
// registers how an object of the interferogram kind is made, so a spectrum can be created from its
// data kind alone.
const bool kRegistered = [] {
    RegisterSpectrumFactory(kKindInterferogram, [] { return std::unique_ptr<CSpectrum>(new CInterferogram()); });
    return true;
}();

// A buffer without memory is turned into std::bad_alloc here, so callers may use the result
// unchecked. Only the non-global kind is filled with zeros.
std::unique_ptr<CFloatArray> MakeBuffer(bool global)
{
    auto buffer = std::make_unique<CFloatArray>(CInterferogram::kBufferSize, global);
    if (!buffer->IsValid()) throw std::bad_alloc();
    if (!global) std::fill(buffer->GetData(), buffer->GetData() + CInterferogram::kBufferSize, 0.0f);
    return buffer;
}

// The formatted text must fit 63 characters and the terminator; strftime leaves the buffer's
// contents undefined when it does not.
std::string FormatLocalTime(int64_t t, const char* format)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm fields{};
    localtime_r(&tt, &fields);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &fields);
    return buf;
}


// Bytes per sample. Types 2 and 3 are both four bytes wide, but ReadIdaSamples decodes 2 as
// integers and reads 3 straight in as floats. A width of 0 marks an unknown type, and callers test
// for it.
int SampleWidth(int integerType)
{
    switch (integerType) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 4;
    default: return 0;
    }
}

}  // namespace

// Needs 16 readable bytes at b, low byte first: 10 27 00 00 (hex) gives 10000. The top byte is
// widened to unsigned before its shift, since shifting it into the sign bit of an int could
// overflow.
CCalibrationBlock CCalibrationBlock::FromBytes(const uint8_t* b)
{
    CCalibrationBlock block;
    block.zpdIndex = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    block.centreBurstSign = static_cast<int32_t>(b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24));
    block.gain = static_cast<uint16_t>(b[8] | (b[9] << 8));
    block.valid = static_cast<uint16_t>(b[10] | (b[11] << 8));
    std::memcpy(block.spare, b + 12, 4);
    return block;
}

CInterferogram::CInterferogram()
{
    m_source.Acquisition().SetDataKind(kKindInterferogram);
    m_coAdd = MakeBuffer(false);
    m_collection = MakeBuffer(true);
    m_creationTime = static_cast<int64_t>(std::time(nullptr));
}

// The copy gets buffers of its own. The co-add starts at zero, and a frame the other keeps for
// DropCollection is not taken over, so the copy has nothing to drop back to. With recentre, the
// axis is reset to the point count its resolution calls for and the samples are shifted to suit.
CInterferogram::CInterferogram(const CInterferogram& other, bool recentre) : CSpectrum(other)
{
    m_alignmentZpdIndex = other.m_alignmentZpdIndex;
    m_calibrationZpdIndex = other.m_calibrationZpdIndex;
    m_centreBurstSign = other.m_centreBurstSign;
    m_collectionStarted = other.m_collectionStarted;
    m_creationTime = other.m_creationTime;
    m_noiseWindowOffset = other.m_noiseWindowOffset;
    m_noiseWindowLength = other.m_noiseWindowLength;
    m_beamBlockThreshold = other.m_beamBlockThreshold;
    m_ftirSetupApplied = other.m_ftirSetupApplied;
    m_siteParametersSet = other.m_siteParametersSet;
    m_stopAfterCount = other.m_stopAfterCount;
    m_framesToCollect = other.m_framesToCollect;
    m_automaticGain = other.m_automaticGain;
    m_gain = other.m_gain;
    m_alignmentMode = other.m_alignmentMode;
    m_documentPath = other.m_documentPath;
    m_calibrationAtAlignment = other.m_calibrationAtAlignment;
    m_coAdd = MakeBuffer(false);
    m_collection = MakeBuffer(true);

    const float* from = other.m_collection->GetData();
    float* to = m_collection->GetData();
    if (!recentre) {
        const int n = std::clamp(m_source.Axis().GetPointCount(), 0, kBufferSize);
        std::memcpy(to, from, sizeof(float) * n);
        return;
    }
    const int oldCount = std::clamp(other.m_source.Axis().GetPointCount(), 0, kBufferSize);
    const double resolution = m_source.Axis().GetResolution();
    m_source.Axis().SetFrequencyAxis(resolution, CWavenumberAxis::PointsFromResolution(resolution),
                              m_source.Axis().GetFirstWavenumber(), m_source.Acquisition().GetDataKind());
    const int M = std::clamp(m_source.Axis().GetPointCount(), 0, kBufferSize);
    const int Z = m_alignmentZpdIndex;
    // The peak is searched in the other's samples, while the place it should move to is this
    // object's alignment index.
    const int P = static_cast<int>(other.m_collection->IndexOfMaxAbs(0, kBufferSize - 1));
    // The start that puts the largest magnitude at Z, held inside the other's samples: never
    // before the first one, never so late that fewer than M would remain.
    int start = std::min(std::max(P, Z), oldCount + Z - M) - Z;
    // With 12288 old samples, M = 8192 and Z = 1000, a peak at 3000 gives start 2000 and lands on
    // 1000; a peak at 6000 is held to start 4096, which leaves exactly M samples. When the other
    // has fewer than M samples the bound turns negative, and the copy starts at the first one.
    start = std::max(start, 0);
    // Limits the copy to what the source buffer still holds after start, so a late start cannot
    // read past its end.
    const int available = std::max(0, std::min(M, kBufferSize - start));
    std::memcpy(to, from + start, sizeof(float) * available);
}

CInterferogram::~CInterferogram() = default;

const CFloatArray* CInterferogram::GetSampleArray() const { return m_collection.get(); }

// --- frames ------------------------------------------------------------------------------------

uint64_t CInterferogram::GetIdaFrameSize() const
{
    const int n = m_source.Axis().GetPointCount();
    const int w = SampleWidth(m_source.Acquisition().Instrument().GetIntegerType());
    // 0 means that no frame size can be given, for want of points or of a known sample type. The
    // product is formed in 64 bits.
    return n < 1 || w == 0 ? 0 : CScanHdr::kSize + static_cast<uint64_t>(n) * static_cast<uint64_t>(w);
}

// Reads one frame in place of the current one. The frame counts as valid once its header is in,
// but as computed only after the samples and the burst information are there too, so a failure in
// between leaves valid 1 and computed 0.
bool CInterferogram::ReadFrame(CFile& file, const std::string& path, int frameNumber)
{
    // A frame read is the one held now: a collection's drop has nothing to give back.
    m_heldBefore.reset();
    // A scan number carried over from a dropped collection would otherwise overwrite that of the
    // frame read here when the next collection is prepared.
    m_carriedScanNumber.reset();
    m_report.Clear();
    m_computed = 0;
    m_valid = 0;
    if (!file.IsOpen()) return false;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "dat" || ext == "bgd") {
        const int n = m_source.Axis().GetPointCount();
        // The count comes from the file: it must fit the collection buffer.
        if (n < 1 || n > kBufferSize) {
            m_report.Box(FramesDoNotFitText(n, path));
            return false;
        }
        const int w = SampleWidth(m_source.Acquisition().Instrument().GetIntegerType());
        // Frames lie at a fixed stride of scan header plus samples, so the point count and sample
        // type must already be those of this file.
        if (!SeekToIdaFrame(file, path, frameNumber, CScanHdr::kSize + static_cast<uint64_t>(n) * w)) return false;
        if (!m_scanHeader.Read(file, m_report)) return false;
        SetTime(FrameTimeFromHeaders());
        m_valid = 1;
        if (!ReadIdaSamples(file, path, n)) return false;
        UpdateZpdInformation(0);
        m_computed = 1;
        return true;
    }

    // The reader is handed this object's own SPC header, the same one the date is taken from
    // further down.
    CSpcFile reader(&m_source.GetSpcHeader());
    const int result = reader.ReadSubfile(file, path, frameNumber);
    // Taken over before the result is tested, so the reader's own messages survive a failure. Only
    // result 1 adds a box here; other failures rely on what the reader reported.
    m_report.Append(reader.GetReport());
    if (result != 0) {
        if (result == 1) m_report.Box("Error occurred reading SPC file:\n" + path);
        return false;
    }
    const CDoubleVector* values = reader.GetData();
    // A reader without data counts as zero points and is refused by the same test as a frame too
    // large for the buffer.
    const int n = values ? static_cast<int>(values->GetCount()) : 0;
    if (n < 1 || n > kBufferSize) {
        m_report.Box(FramesDoNotFitText(n, path));
        return false;
    }
    m_scanHeader.SetScanNumber(reader.GetScanHeader().GetScanNumber());
    m_scanHeader.SetScansCoAdded(reader.GetScanHeader().GetScansCoAdded());
    m_scanHeader.SetFileNameText(spectra_paths::Title(path, 9));
    m_scanHeader.SetTimeText(FormatLocalTime(reader.GetSubfileTime(), "%H:%M:%S"));
    m_scanHeader.SetScanTime(static_cast<int32_t>(reader.GetSubfileTime()));
    SetTime(reader.GetSubfileTime());
    m_valid = 1;
    const CSpcFileHeader& header = m_source.GetSpcHeader();
    // The remainders keep each field at two digits: a year of 2004 becomes 04.
    m_source.Acquisition().SetDate(
        StringPrintf("%02d/%02d/%02d", header.GetMonth() % 100, header.GetDay() % 100, header.GetYear() % 100));
    float* samples = m_collection->GetData();
    for (int i = 0; i < n; ++i) samples[i] = static_cast<float>((*values)[i]);
    // Index 0 asks for a search for the burst, which needs the new samples in place first.
    UpdateZpdInformation(0);
    m_computed = 1;
    return true;
}

// Brings n samples into the collection buffer as floats. The caller has already placed the file
// behind the scan header and checked that n fits the buffer.
bool CInterferogram::ReadIdaSamples(CFile& file, const std::string& path, int n)
{
    const int type = m_source.Acquisition().Instrument().GetIntegerType();
    float* samples = m_collection->GetData();
    // Float samples need no conversion and go straight into the collection buffer, without the
    // temporary one used below.
    if (type == 3) return m_collection->Read(file, m_report, static_cast<uint32_t>(n));
    const int w = SampleWidth(type);
    if (w == 0) return true;  // an unknown sample type brings no samples
    CLockedMemoryBuffer buffer(static_cast<size_t>(n) * w);
    auto* bytes = static_cast<uint8_t*>(buffer.GetData());
    if (!bytes) {
        m_report.InternalError(LoadStringResource(kTextInsufficientMemory), "Intrfgrm", __LINE__);
        return false;
    }
    unsigned got = 0;
    try {
        got = file.Read(bytes, static_cast<unsigned>(n * w));
    } catch (const CFileException&) {
        // A read that throws is treated as one that brought nothing, so it ends in the same
        // message as a short read.
        got = 0;
    }
    if (got != static_cast<unsigned>(n * w)) {
        m_report.Box("Error occurred reading file: " + path);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const uint8_t* b = bytes + static_cast<size_t>(i) * w;
        switch (type) {
        case 0: samples[i] = static_cast<float>(static_cast<int8_t>(b[0])); break;
        // The two bytes are joined low byte first and then taken as signed: FE FF (hex) is 65534
        // as joined and -2 as a sample.
        case 1: samples[i] = static_cast<float>(static_cast<int16_t>(b[0] | (b[1] << 8))); break;
        default:
            samples[i] = static_cast<float>(static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                                                 (static_cast<uint32_t>(b[3]) << 24)));
            break;
        }
    }
    return true;
}

bool CInterferogram::WriteFrame(CFile& file, const std::string& path)
{
    m_report.Clear();
    // The extension is judged before the file, so an unsupported format is explained in a box
    // while a closed file only returns false.
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext != "dat" && ext != "bgd") {
        m_report.Box("Writing of formats other than IDA is not supported.");
        return false;
    }
    if (!file.IsOpen()) return false;
    const int n = std::clamp(m_source.Axis().GetPointCount(), 0, kBufferSize);
    // Header first, samples directly behind it: ReadFrame expects this order.
    if (!m_scanHeader.Write(file, m_report)) return false;
    return m_collection->Write(file, m_report, static_cast<uint32_t>(n));
}

// --- axis and setup ----------------------------------------------------------------------------

void CInterferogram::SetAlignmentMode(bool on)
{
    // Alignment mode puts the 4096 extra points on the axis itself, and GetRawScanPointCount adds
    // them only when the mode is off. A normal axis of 8192 points thus means 12288 raw points
    // either way.
    m_alignmentMode = on;
    m_source.Axis().SetResolution(m_source.Axis().GetResolution());
    if (on)
        m_source.Axis().SetFrequencyAxis(m_source.Axis().GetResolution(), m_source.Axis().GetPointCount() + 4096,
                                  m_source.Axis().GetFirstWavenumber(), m_source.Acquisition().GetDataKind());
}

bool CInterferogram::HasExpectedPointCount() const
{
    // An axis that still carries the 4096 points added for alignment on top of the expected count
    // fails this test.
    return m_source.Axis().GetPointCount() == CWavenumberAxis::PointsFromResolution(m_source.Axis().GetResolution());
}

void CInterferogram::ApplyFtirSetup(const CFtirSetup& setup)
{
    m_source.Acquisition().Instrument().SetCoadditionCount(setup.coadditionCount);
    m_source.Acquisition().Instrument().SetDataInterval(setup.dataInterval);
    m_source.Acquisition().Site().SetRoundTripPathLength(setup.roundTripPathLength);
    m_source.Acquisition().Instrument().SetFtirMode(static_cast<uint16_t>(setup.ftirMode));
    CFtirResolution resolution;
    // The setup gives a class, not a resolution. Class 3 with a laser wavenumber of 15798 gives
    // 15798 / 4096, about 3.857 cm-1.
    resolution.SetFromLaserWaveNumber(setup.resolutionClass, setup.laserWaveNumber);
    m_source.Axis().SetResolution(resolution.GetExactResolution());
    m_stopAfterCount = setup.stopAfterCount;
    m_framesToCollect = setup.framesToCollect;
    m_automaticGain = setup.automaticGain;
    // Under automatic gain the setup's own gain is ignored and the gain starts at 1.
    m_gain = setup.automaticGain ? 1 : setup.gain;
    m_source.Acquisition().SetMemoLine1(setup.memo.substr(0, 64));
    // Has to follow the setting of the resolution, because it rebuilds the axis from the
    // resolution found there.
    SetAlignmentMode(setup.alignmentMode);
    m_ftirSetupApplied = true;
}

void CInterferogram::SetSiteParameters(const CSiteParameters& site)
{
    m_source.Acquisition().Site().SetRetroLocationName(site.retroLocationName);
    m_source.Acquisition().Site().SetLocation(site.location);
    m_source.Acquisition().Site().SetTown(site.town);
    m_source.Acquisition().Site().SetStateOrProvince(site.stateOrProvince);
    m_source.Acquisition().Site().SetCountry(site.country);
    // An empty date leaves the one already stored.
    if (!site.date.empty()) m_source.Acquisition().SetDate(site.date);
    m_source.Acquisition().Site().SetOperator(site.operatorName);
    // The stored flag is the reverse of the parameter. StampWeatherData looks at it and leaves the
    // manual values entered here alone when it is set.
    m_source.Acquisition().Weather().SetUseManualWeather(site.weatherFromStation ? 0 : 1);
    if (!site.weatherFromStation) {
        m_source.Acquisition().Weather().SetBarometricPressure(site.barometricPressure);
        m_source.Acquisition().Weather().SetHumidity(site.humidity);
        m_source.Acquisition().Weather().SetPrecipitation(site.precipitation);
        m_source.Acquisition().Weather().SetAmbientTemperature(site.ambientTemperature);
        m_source.Acquisition().Weather().SetWindDirection(site.windDirection);
        m_source.Acquisition().Weather().SetWindSpeed(site.windSpeed);
    }
    // With a positioner the aim is stored as destination azimuth and elevation; without one the
    // fixed sensor direction is stored instead, and the other set of values stays as it was.
    m_source.Acquisition().Instrument().SetUsePositioner(site.usePositioner ? 1 : 0);
    if (site.usePositioner) {
        m_source.Acquisition().Instrument().SetDestinationAzimuth(site.destinationAzimuth);
        m_source.Acquisition().Instrument().SetDestinationElevation(site.destinationElevation);
    } else {
        m_source.Acquisition().Weather().SetSensorDirection(site.sensorDirection);
    }
    m_source.Acquisition().Instrument().SetUseLiquidNitrogenController(site.useLiquidNitrogenController ? 1 : 0);
    m_siteParametersSet = true;
}

// --- collection --------------------------------------------------------------------------------

int CInterferogram::GetRawScanPointCount() const
{
    // In alignment mode the axis already includes the extra 4096 points, so they must not be added
    // twice.
    return m_source.Axis().GetPointCount() + (m_alignmentMode ? 0 : 4096);
}

float CInterferogram::GetVoltsPerCount() const
{
    // A header without a full-scale count gives no scale rather than an infinite one.
    if (m_source.Acquisition().Instrument().GetFullScaleCount() == 0) return 0.0f;
    // A full scale of 10 V over 32768 counts gives about 0.000305 V per count. SaveDiscardedScan
    // multiplies raw samples by this.
    return m_source.Acquisition().Instrument().GetFullScaleVoltage() / static_cast<float>(m_source.Acquisition().Instrument().GetFullScaleCount());
}

// Keeps the current frame for DropCollection, then resets the header counts and burst values for a
// new collection. The sample buffer itself is not cleared here.
void CInterferogram::PrepareForCollection()
{
    // A collection prepared again before its end was kept or dropped keeps the frame held first.
    if (!m_heldBefore) {
        // The values are matched to the fields of SHeldFrame by position, so a field added or
        // moved there must be added or moved here and put back in DropCollection.
        m_heldBefore = SHeldFrame{m_scanHeader,
                                  m_time,
                                  m_valid,
                                  m_computed,
                                  m_source.Acquisition().GetStopTime(),
                                  m_calibrationZpdIndex,
                                  m_centreBurstSign,
                                  m_collectionStarted,
                                  m_calibrationAtAlignment,
                                  m_beamBlockThreshold};
        const float* samples = m_collection->GetData();
        // The whole buffer is kept, not just the axis's points, so the restore does not depend on
        // a point count that may change meanwhile.
        m_heldSamples.assign(samples, samples + kBufferSize);
    }
    // Comes after the frame was kept, so that the copy has the frame's own scan number. If that
    // was 10 and a dropped collection had reached 14, the header shows 10 again after the drop and
    // the next collection goes on from 14.
    if (m_carriedScanNumber) {
        m_scanHeader.SetScanNumber(*m_carriedScanNumber);
        m_carriedScanNumber.reset();
    }
    m_valid = 1;
    m_scanHeader.SetFileNameText(m_source.Acquisition().GetFilePath().substr(0, 9));
    m_scanHeader.SetScansCoAdded(0);
    m_scanHeader.SetScansDiscarded(0);
    m_calibrationZpdIndex = 0;
    m_centreBurstSign = 0;
    m_collectionStarted = 0;
    m_calibrationAtAlignment = 0;
    m_acceptance.ReadProfile();
}

// Puts back the frame kept by PrepareForCollection and returns false when there is none. Of the
// source parameters only the stop time is restored, and the co-add buffer is left as it is.
bool CInterferogram::DropCollection()
{
    if (!m_heldBefore) return false;
    const SHeldFrame& held = *m_heldBefore;
    // The header's bytes come back; the scan counter and the largest percentage of full scale go
    // on from the collection that began, as they do from one collection to the next.
    m_carriedScanNumber = m_scanHeader.GetScanNumber();
    // The scan number had to be read before this, as the old header's bytes overwrite it.
    m_scanHeader.SetBytes(held.scanHeader.Bytes());
    m_time = held.time;
    m_valid = held.valid;
    m_computed = held.computed;
    m_source.Acquisition().SetStopTime(held.stopTime);
    m_calibrationZpdIndex = held.calibrationZpdIndex;
    m_centreBurstSign = held.centreBurstSign;
    m_collectionStarted = held.collectionStarted;
    m_calibrationAtAlignment = held.calibrationAtAlignment;
    m_beamBlockThreshold = held.beamBlockThreshold;
    std::copy(m_heldSamples.begin(), m_heldSamples.end(), m_collection->GetData());
    // Must stay last: held refers into this object and is gone after the reset. It also makes a
    // second drop return false.
    m_heldBefore.reset();
    return true;
}

// Derives the header's burst position, peak-to-peak value and percentage of full scale from the
// samples. An index of 0 stands for "not known" and starts a search for the largest magnitude over
// the whole buffer.
void CInterferogram::UpdateZpdInformation(int index)
{
    if (!m_collection) return;
    const float* c = m_collection->GetData();
    if (index == 0) index = static_cast<int>(m_collection->IndexOfMaxAbs(0, kBufferSize - 1));
    // At least 1, so that the last index n - 1 below is never negative.
    const int n = std::clamp(m_source.Axis().GetPointCount(), 1, kBufferSize);
    index = std::clamp(index, 0, kBufferSize - 1);
    const int lo = std::max(index - 20, 0);
    // The window reaches 20 samples to each side, cut at the ends of the data: index 5 gives 0 to
    // 25. An index far beyond the point count shrinks it to the single sample at lo, with a
    // peak-to-peak value of 0.
    const int hi = std::max(lo, std::min(index + 20, n - 1));
    int iMax = lo, iMin = lo;
    for (int i = lo + 1; i <= hi; ++i) {
        if (c[i] > c[iMax]) iMax = i;
        if (c[i] < c[iMin]) iMin = i;
    }
    const float peakToPeak = c[iMax] - c[iMin];
    const float fullScale = m_source.Acquisition().Instrument().GetFullScaleVoltage();
    // Measured against half the full-scale voltage, as the signal swings to both sides of zero:
    // with 10 V full scale, a sample of -2.5 V is 50 percent. A full scale of 0 gives 0 instead of
    // a division by zero.
    const float percent = fullScale == 0.0f ? 0.0f : std::fabs(c[index]) * 100.0f / (fullScale * 0.5f);
    m_scanHeader.SetZpdPosition(static_cast<uint16_t>(index));
    m_scanHeader.SetZpdPeakToPeakRaw(static_cast<uint16_t>(ScaleToField(peakToPeak, 512.0)));
    m_scanHeader.SetPercentFullScale(percent);
}

// Stamps the collection time in any case, but takes weather from the station only when manual
// weather is off and a reading is ready. A null station is treated like one without data.
void CInterferogram::StampWeatherData(IWeatherReadings* station, IInterferogramEnvironment& environment,
                                      CUserReport& report)
{
    const int64_t now = environment.Now();
    UpdateZpdInformation(0);
    const std::string timeText = FormatLocalTime(now, "%H:%M:%S");
    m_scanHeader.SetTimeText(timeText);
    m_scanHeader.SetScanTime(static_cast<int32_t>(now));
    SetTime(now);
    m_source.Acquisition().SetStopTime(timeText);
    if (m_source.Acquisition().Weather().GetUseManualWeather()) return;
    if (!station || !station->IsDataReady()) {
        report.StatusLine("Weather data not available", true);
        // The older weather values remain in the header, so only this flag says that they do not
        // belong to the scan.
        m_scanHeader.SetWeatherValid(0);
        return;
    }
    const int date = static_cast<int>(station->GetReadingDate());
    const int clock = static_cast<int>(station->GetReadingTime());
    // Date and time arrive as packed decimals: 1231 splits into month 12 and day 31, 2359 into 23
    // hours and 59 minutes.
    int month = date / 100, day = date % 100, hour = clock / 100, minute = clock % 100;
    int second = static_cast<int>(station->GetReadingSeconds());
    const std::time_t tt = static_cast<std::time_t>(now);
    std::tm today{};
    localtime_r(&tt, &today);
    // The reading carries no year: it is the year in which that month and day last came, so a
    // reading of 31 December collected just after midnight on New Year keeps its own year.
    int year = today.tm_year + 1900;
    // On 1 January a reading of 12/31 has the later month and so goes to the year before. Within
    // the same month a reading one day ahead still counts as this year's, which allows for a
    // station clock running slightly fast.
    if (month > today.tm_mon + 1 || (month == today.tm_mon + 1 && day > today.tm_mday + 1)) --year;
    int32_t y = year, mo = month, d = day, h = hour, mi = minute, s = second;
    ClampDateTimeFields(y, mo, d, h, mi, s);
    const int64_t readingTime = date_fields::ToSecondsLocal(y, mo, d, h, mi, s);
    m_scanHeader.SetWeatherValid(1);
    m_scanHeader.SetAuxiliaryValueRaw(static_cast<uint8_t>(ScaleToField(station->GetAuxiliaryValue(), 8.0)));
    m_scanHeader.SetWeatherTime(static_cast<int32_t>(readingTime));
    // The station's temperature is converted from Fahrenheit: 68 becomes 20.
    m_scanHeader.SetTemperatureCelsius((station->GetTemperature() - 32.0f) * 5.0f / 9.0f);
    m_scanHeader.SetHumidityPercent(station->GetHumidity());
    m_scanHeader.SetWindSpeedMph(station->GetWindSpeed());
    m_scanHeader.SetWindDirectionDegrees(station->GetWindDirection());
    m_scanHeader.SetWindDirectionStdDevDegrees(station->GetWindDirectionStdDev());
    m_scanHeader.SetPressureMillibar(station->GetPressure());
}

// Builds the refusal text shared by the IDA and SPC branches of ReadFrame, giving the count found
// and the buffer's limit; the caller puts it into the report.
std::string CInterferogram::FramesDoNotFitText(int points, const std::string& path)
{
    return StringPrintf("The file's frames of %d points do not fit the interferogram buffer of %d samples.", points,
                        kBufferSize) +
           "\nFile: " + path;
}
