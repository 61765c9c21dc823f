/*
 * Turns arrays, spectra and interferograms into SPC files of the old, the new little-endian and
 * the new big-endian kind. A new file is made from a header, a subheader and values scaled to
 * 32-bit integers that share one exponent per subfile. Headers and subheaders are filled in
 * little-endian order and swapped afterwards for big-endian output, while the values are stored in
 * their final order at once. Subfile times are minutes from the header's date, so that date has to
 * be settled first. Single files are written atomically, conversions grow in a temporary file, and
 * AppendSubfile extends a file already in place.
 */
#include "core/spectra/spc_writer.h"

#include "core/util/byte_order.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spc_layout.h"
#include "core/spectra/spectrum.h"
#include "core/util/callback.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/kav_file.h"
#include "platform/atomic_file.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

using namespace byte_order;
namespace nh = spc::new_header;
namespace oh = spc::old_header;
namespace sh = spc::subheader;

namespace {

// Clock fields as the headers store them: the full year, month and day counted from 1, and neither
// seconds nor a zone.
struct WallClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Splits a wall-clock time that is counted in seconds as if it were UTC. gmtime_r applies no zone
// of the machine, so the clock reading passes through unchanged; 90 gives 1970-01-01 00:01, and
// the 30 seconds are dropped.
WallClock Fields(int64_t wallClock)
{
    std::time_t t = static_cast<std::time_t>(wallClock);
    std::tm f{};
    gmtime_r(&t, &f);
    return {f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min};
}

// The reverse of Fields, to the minute, with timegm for the same reason as gmtime_r there. A month
// or day below 1, as in a zeroed header, counts as 1; otherwise timegm would step back into the
// previous year or month.
int64_t FromFields(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = (month < 1 ? 1 : month) - 1;
    t.tm_mday = day < 1 ? 1 : day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return static_cast<int64_t>(timegm(&t));
}

// The old format keeps an integer as two little-endian words with the high word first: 0x00010002
// becomes the bytes 01 00 02 00, against 02 00 01 00 for kLittleEndian and 00 01 00 02 for
// kBigEndian. The type must be normalised already, since any other value is written as
// little-endian.
void PutInteger(uint8_t* p, int32_t v, int type)
{
    const uint32_t u = static_cast<uint32_t>(v);
    if (type == CSpcWriter::kOld) {
        PutLE<uint16_t>(p, static_cast<uint16_t>(u >> 16));
        PutLE<uint16_t>(p + 2, static_cast<uint16_t>(u & 0xFFFF));
    } else if (type == CSpcWriter::kBigEndian) {
        PutBE<int32_t>(p, v);
    } else {
        PutLE<int32_t>(p, v);
    }
}

// Stores get(0) to get(count - 1) multiplied by 2^(32 - e), so that integer * 2^(e - 32) gives the
// value back. With e = 2, for instance, 1.0 is stored as 2^30 = 1073741824. The buffer out needs 4
// * count bytes.
template <typename Get>
void ScaleValues(Get get, uint32_t count, double peak, bool fromFloats, uint8_t* out, uint8_t* subheader, int type)
{
    // ChooseExponent takes a logarithm and needs a positive, finite peak. Without one the data
    // becomes all zeros and the exponent byte stays as the caller set it.
    if (peak == 0.0 || !std::isfinite(peak)) {
        std::memset(out, 0, 4ull * count);
        return;
    }
    const int e = CSpcWriter::ChooseExponent(peak, fromFloats);
    sh::kExponent.Put(subheader, static_cast<int8_t>(e));
    const double factor = std::ldexp(1.0, 32 - e);
    for (uint32_t i = 0; i < count; ++i) {
        const double x = get(i);
        // NaN and infinity are stored as 0, because converting them to int32_t is undefined. The
        // two limits below prevent the same for values that are too large, which can happen once
        // the exponent is capped at 127.
        double scaled = std::isfinite(x) ? std::trunc(x * factor + 0.5) : 0.0;
        if (scaled > 2147483647.0) scaled = 2147483647.0;
        if (scaled < -2147483648.0) scaled = -2147483648.0;
        PutInteger(out + 4ull * i, static_cast<int32_t>(scaled), type);
    }
}

// The new-format header in little-endian order; the caller swaps it for 'L'.
void BuildNewHeaderLE(const CProcessingSourceParameters& p, uint8_t* h, uint32_t subfileCount, uint8_t yType,
                      int64_t time, int type)
{
    // Fields that are not set below stay 0, the exponent among them; callers that write a single
    // subfile put it in after scaling.
    std::memset(h, 0, spc::kNewHeaderSize);
    nh::kFlags.Put(h, subfileCount > 1 ? spc::kFlagMultifile : 0);
    // Names the byte order of the finished file, although the other fields are still little-endian
    // at this point. As a single byte the version has no order of its own.
    nh::kVersion.Put(h, type == CSpcWriter::kLittleEndian ? spc::kVersionLittleEndian : spc::kVersionBigEndian);
    nh::kPointCount.Put(h, static_cast<uint32_t>(p.Axis().GetPointCount()));
    nh::kFirstX.Put(h, p.Axis().GetFirstWavenumber());
    nh::kLastX.Put(h, p.Axis().GetLastWavenumber());
    nh::kSubfileCount.Put(h, subfileCount);
    nh::kXType.Put(h, 1);
    nh::kYType.Put(h, yType);
    nh::kZType.Put(h, 1);
    const WallClock w = Fields(time);
    nh::kDate.Put(h, spc::PackDate(w.year, w.month, w.day, w.hour, w.minute));
    nh::kComment.Put(h, p.Acquisition().GetMemoLine1());
    nh::kFloatAt260.Put(h, 1.0f);
}

// Unpacks the date word: year from bit 20 up, month in 4 bits from 16, day in 5 from 11, hour in 5
// from 6 and minute in the lowest 6. So 0x7E837A9E is 2024-03-15 10:30. The word must be in native
// order, which the choice of layout field in the callers sees to.
int64_t NewHeaderTime(uint32_t date)
{
    return FromFields(static_cast<int>(date >> 20), (date >> 16) & 0x0F, (date >> 11) & 0x1F, (date >> 6) & 0x1F,
                      date & 0x3F);
}

// The year is masked because only 12 bits of its word count: 0x17E8 gives 0x7E8, which is 2024.
int64_t OldHeaderTime(const uint8_t* h)
{
    return FromFields(oh::kYear.Get(h) & 4095, oh::kMonth.Get(h), oh::kDay.Get(h), oh::kHour.Get(h),
                      oh::kMinute.Get(h));
}

std::string Bytes(const uint8_t* p, size_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

bool WriteWholeFile(const std::string& path, const std::string& content)
{
    return WriteFileAtomically(path, content);
}

} // namespace

// --- scaling ---------------------------------------------------------------------------------

int CSpcWriter::ChooseExponent(double peak, bool fromFloats)
{
    // The division by log10(2) turns this into log2(peak) plus headroom, cut to an integer. For a
    // peak of 1.5, log2 is about 0.585: floats give trunc(2.585) = 2 and a scaled peak of 1.5 *
    // 2^30 = 1610612736, doubles give trunc(3.085) = 3 and half of that. The peak must be positive
    // and finite.
    int e = static_cast<int>(std::trunc(std::log10(peak) / 0.301029995664 + (fromFloats ? 2.0 : 2.5)));
    // The rule can land one short for a peak that is an exact power of two (log2 computed a hair
    // below the integer): the scaled peak would then be 2^31, one past the largest int32.
    while (e < 127 && std::trunc(peak * std::ldexp(1.0, 32 - e) + 0.5) > 2147483647.0) ++e;
    // The exponent has to fit the subheader's signed byte. At the cap a peak of 2^126 or more
    // scales to at least 2^31, and ScaleValues then limits it to the int32 range.
    if (e > 127) e = 127;
    if (e < -127) e = -127; // -128 would mean float values
    return e;
}

// Scales by the largest finite magnitude; NaN and infinity take no part in the search, so they
// cannot spoil the scale of the other values. The subheader should come in zeroed, because its
// exponent is not written when the peak is 0. byteCount receives the size of the data, and the
// result is always 0.
int CSpcWriter::ScaleToIntegers(const double* values, uint32_t count, uint8_t* out, uint32_t& byteCount,
                                uint8_t* subheader, int type)
{
    type = NormaliseType(type);
    double peak = 0.0;
    for (uint32_t i = 0; i < count; ++i)
        if (std::isfinite(values[i])) peak = std::max(peak, std::fabs(values[i]));
    ScaleValues([&](uint32_t i) { return values[i]; }, count, peak, false, out, subheader, type);
    byteCount = 4 * count;
    return 0;
}

int CSpcWriter::ScaleFloatsToIntegers(const CFloatArray& values, uint32_t count, uint8_t* out, uint32_t& byteCount,
                                      uint8_t* subheader, int type)
{
    type = NormaliseType(type);
    // Keeps the reads inside the array: asked for 1000 values of an array of 800, it scales 800,
    // sets byteCount to 3200 and leaves the rest of out as it was.
    if (count > values.GetCount()) count = values.GetCount();
    double peak = 0.0;
    // An empty array is not searched. A found value that is not finite leaves the peak at 0, for
    // which ScaleValues writes zeros.
    if (values.GetCount() > 0) {
        const float m = values[values.IndexOfMaxAbs(0, 0)];
        if (std::isfinite(m)) peak = std::fabs(static_cast<double>(m));
    }
    ScaleValues([&](uint32_t i) { return static_cast<double>(values[i]); }, count, peak, true, out, subheader, type);
    byteCount = 4 * count;
    return 0;
}

// --- headers ---------------------------------------------------------------------------------

int64_t CSpcWriter::GetTimeFromHeader(const uint8_t* header, int type)
{
    // The type describes the bytes as they are now, not the file they are meant for: a header for
    // a big-endian file that has not been swapped yet must be read as kLittleEndian. The result is
    // a clock time without seconds.
    switch (NormaliseType(type)) {
    case kOld: return OldHeaderTime(header);
    case kBigEndian: return NewHeaderTime(nh::kDateOfBigEndianFile.Get(header));
    default: return NewHeaderTime(nh::kDate.Get(header));
    }
}

// The buffer h needs kOldHeaderSize bytes. The multifile flag and the subfile count come from the
// source's stop scan and the Y type is fixed at 1, so ConvertFrames replaces these for the frames
// it really writes.
void CSpcWriter::BuildOldHeader(const CProcessingSourceParameters& p, uint8_t* h, int64_t time)
{
    std::memset(h, 0, spc::kOldHeaderSize);
    oh::kFlags.Put(h, p.Acquisition().GetStopScan() > 1 ? spc::kFlagMultifile : 0);
    oh::kVersion.Put(h, spc::kVersionOld);
    oh::kExponent.Put(h, 0);
    // The old format holds the count as a float, which is exact for whole numbers up to 2^24 =
    // 16777216.
    oh::kPointCount.Put(h, static_cast<float>(p.Axis().GetPointCount()));
    oh::kFirstX.Put(h, static_cast<float>(p.Axis().GetFirstWavenumber()));
    oh::kLastX.Put(h, static_cast<float>(p.Axis().GetLastWavenumber()));
    oh::kXType.Put(h, 1);
    oh::kYType.Put(h, 1);
    const WallClock w = Fields(time);
    oh::kYear.Put(h, static_cast<uint16_t>(w.year));
    oh::kMonth.Put(h, static_cast<int8_t>(w.month));
    oh::kDay.Put(h, static_cast<int8_t>(w.day));
    oh::kHour.Put(h, static_cast<int8_t>(w.hour));
    oh::kMinute.Put(h, static_cast<int8_t>(w.minute));
    oh::kSubfileCount.Put(h, p.Acquisition().GetStopScan());
    oh::kComment.Put(h, p.Acquisition().GetMemoLine1());
}

// Gives a big-endian header for any type but kLittleEndian, kOld included. Once it has been
// swapped, only single-byte fields may still be set through the layout, which puts numbers in
// little-endian order.
void CSpcWriter::BuildNewHeader(const CProcessingSourceParameters& p, uint8_t* h, uint32_t subfileCount,
                                uint8_t yType, int64_t time, int type)
{
    type = NormaliseType(type) == kLittleEndian ? kLittleEndian : kBigEndian;
    BuildNewHeaderLE(p, h, subfileCount, yType, time, type);
    if (type == kBigEndian) spc::SwapNewHeader(h);
}

void CSpcWriter::BuildNewInterferogramHeader(const CProcessingSourceParameters& p, uint8_t* h, int64_t time, int type)
{
    // A negative stop scan would wrap in the unsigned field, -1 to 4294967295, so it is taken as
    // 0.
    const uint32_t count = p.Acquisition().GetStopScan() > 0 ? static_cast<uint32_t>(p.Acquisition().GetStopScan()) : 0;
    BuildNewHeader(p, h, count, 1, time, type);
    // Possible even after BuildNewHeader has swapped the header, because the flags are a single
    // byte.
    nh::kFlags.Put(h, p.Acquisition().GetStopScan() > 1 ? spc::kFlagMultifile : 0);
}

void CSpcWriter::SwapSubheader(uint8_t* subheader)
{
    spc::SwapSubheader(subheader);
}

// --- single arrays and appended subfiles -----------------------------------------------------

bool CSpcWriter::WriteArray(uint32_t subfileCount, const CDoubleVector& values, const std::string& path, uint8_t yType,
                            int type, double firstX, double lastX, int64_t time, uint32_t coAddedScans,
                            const std::string& comment)
{
    // Writes a file with just one subfile. subfileCount is only what the header declares: a caller
    // that passes 2 or more has to add the others with AppendSubfile, which does not touch the
    // header again.
    type = NormaliseType(type);
    const uint32_t n = values.GetCount();
    if (n == 0 || !values.GetValues()) return false;
    std::vector<uint8_t> data;
    try {
        // The product is formed in 64 bits because 4 * n no longer fits 32 bits from n = 2^30 on.
        // A failed allocation ends in false instead of an exception.
        data.resize(4ull * n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t sub[spc::kSubheaderSize] = {};
    uint32_t byteCount = 0;
    ScaleToIntegers(values.GetValues(), n, data.data(), byteCount, sub, type);
    // ScaleToIntegers leaves the exponent in the subheader; the header built below gets a copy of
    // it.
    const int exponent = sh::kExponent.Get(sub);

    std::vector<uint8_t> header;
    const WallClock w = Fields(time);
    if (type == kOld) {
        header.assign(spc::kOldHeaderSize, 0);
        uint8_t* h = header.data();
        oh::kFlags.Put(h, subfileCount >= 2 ? spc::kFlagMultifile : 0);
        oh::kVersion.Put(h, spc::kVersionOld);
        oh::kExponent.Put(h, static_cast<int16_t>(exponent));
        oh::kPointCount.Put(h, static_cast<float>(n));
        oh::kFirstX.Put(h, static_cast<float>(firstX));
        oh::kLastX.Put(h, static_cast<float>(lastX));
        oh::kXType.Put(h, 1);
        oh::kYType.Put(h, yType);
        oh::kYear.Put(h, static_cast<uint16_t>(w.year));
        oh::kMonth.Put(h, static_cast<int8_t>(w.month));
        oh::kDay.Put(h, static_cast<int8_t>(w.day));
        oh::kHour.Put(h, static_cast<int8_t>(w.hour));
        oh::kMinute.Put(h, static_cast<int8_t>(w.minute));
        // The field is a signed 16-bit number, so a count of 40000 is stored as 32767 rather than
        // turning negative.
        oh::kSubfileCount.Put(h, static_cast<int16_t>(subfileCount > 32767 ? 32767 : subfileCount));
        oh::kComment.Put(h, comment);
    } else {
        header.assign(spc::kNewHeaderSize, 0);
        uint8_t* h = header.data();
        nh::kFlags.Put(h, subfileCount >= 2 ? spc::kFlagMultifile : 0);
        nh::kVersion.Put(h, type == kLittleEndian ? spc::kVersionLittleEndian : spc::kVersionBigEndian);
        nh::kExponent.Put(h, static_cast<int8_t>(exponent));
        nh::kPointCount.Put(h, n);
        nh::kFirstX.Put(h, firstX);
        nh::kLastX.Put(h, lastX);
        nh::kSubfileCount.Put(h, subfileCount);
        nh::kXType.Put(h, 1);
        nh::kYType.Put(h, yType);
        nh::kZType.Put(h, 1);
        nh::kDate.Put(h, spc::PackDate(w.year, w.month, w.day, w.hour, w.minute));
        nh::kComment.Put(h, comment);
        nh::kFloatAt260.Put(h, 1.0f);
        nh::kFloatAt312.Put(h, 1.0f);
    }
    sh::kIndex.Put(sub, 0);
    // The header has lost the seconds, so the offset is taken from the date it really holds: for
    // 10:30:45 it says 10:30, and the subheader gets 0.75 minutes. Nothing has been swapped yet,
    // hence kLittleEndian even when the file will be big-endian.
    const int64_t headerTime = GetTimeFromHeader(header.data(), type == kOld ? kOld : kLittleEndian);
    sh::kMinutes.Put(sub, static_cast<float>(static_cast<double>(time - headerTime) / 60.0));
    sh::kCoAddedScans.Put(sub, coAddedScans);
    // Must follow the last multi-byte field and the reading back of the date. The data is left out
    // because PutInteger has already stored it in the file's order.
    if (type == kBigEndian) {
        spc::SwapNewHeader(header.data());
        spc::SwapSubheader(sub);
    }
    return WriteWholeFile(path, Bytes(header.data(), header.size()) + Bytes(sub, sizeof sub) +
                                    Bytes(data.data(), data.size()));
}

bool CSpcWriter::WriteSingleArray(const CDoubleVector& values, const std::string& path, double firstX, double lastX,
                                  int64_t time, uint32_t coAddedScans, const std::string& comment, uint8_t yType,
                                  int type)
{
    return WriteArray(1, values, path, yType, type, firstX, lastX, time, coAddedScans, comment);
}

// Lets the version byte in the file choose the date format, not a type given by the caller. A
// short header, an unknown version or a read error gives false and leaves time unchanged; only a
// failure to open is reported.
bool CSpcWriter::ReadFileTime(const std::string& path, int64_t& time, CUserReport& report)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        report.FileError("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    try {
        uint8_t h[spc::kNewHeaderSize] = {};
        // Asks for the size of a new header, since the format is not known yet; each branch below
        // checks that enough bytes came for its own. Two bytes are the least that include the
        // version.
        const unsigned got = file.Read(h, sizeof h);
        if (got < 2) return false;
        const uint8_t version = nh::kVersion.Get(h);
        if (version == spc::kVersionOld) {
            if (got < spc::kOldHeaderSize) return false;
            time = OldHeaderTime(h);
        } else if (version == spc::kVersionBigEndian || version == spc::kVersionLittleEndian) {
            if (got < spc::kNewHeaderSize) return false;
            time = NewHeaderTime(version == spc::kVersionBigEndian ? nh::kDateOfBigEndianFile.Get(h)
                                                                   : nh::kDate.Get(h));
        } else {
            return false;
        }
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// Adds one subfile at the end of an existing SPC file. The type must be the one the file was
// written with, because only the date is taken from its header. That header stays as it is, so its
// subfile count and Y type must already suit the new subfile.
bool CSpcWriter::AppendSubfile(uint32_t subfileNumber, const CDoubleVector& values, const std::string& path,
                               uint8_t /*yType*/, int type, int64_t time, uint32_t coAddedScans, CUserReport& report)
{
    type = NormaliseType(type);
    const uint32_t n = values.GetCount();
    if (n == 0 || subfileNumber < 1) return false;
    uint8_t sub[spc::kSubheaderSize] = {};
    // Subfile numbers count from 1 and stored indices from 0: subfile 3 gets index 2.
    sh::kIndex.Put(sub, static_cast<uint16_t>(subfileNumber - 1));
    int64_t fileTime = 0;
    // Reading the date back from the file gives subfiles added in separate calls the same zero
    // point as the first one.
    if (!ReadFileTime(path, fileTime, report)) return false;
    sh::kMinutes.Put(sub, static_cast<float>(static_cast<double>(time - fileTime) / 60.0));
    sh::kCoAddedScans.Put(sub, coAddedScans);
    std::vector<uint8_t> data(4ull * n);
    uint32_t byteCount = 0;
    ScaleToIntegers(values.GetValues(), n, data.data(), byteCount, sub, type);
    if (type == kBigEndian) spc::SwapSubheader(sub);
    try {
        CFile file;
        // The file this run began, and only it: a link or another file put at its name since is
        // not written into.
        CFileException error;
        if (!file.OpenMade(path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
            if (error.m_cause == kFileReplaced) report.FileError("Error occurred writing to file.", path, error.m_cause);
            return false;
        }
        file.SeekToEnd();
        // One write of the whole subfile, so that it is appended whole or not at all.
        std::vector<uint8_t> record(sub, sub + sizeof sub);
        record.insert(record.end(), data.begin(), data.end());
        file.Write(record.data(), static_cast<unsigned>(record.size()));
        // Closed inside the try, so that a CFileException on closing also ends in false.
        file.Close();
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

// --- spectra ---------------------------------------------------------------------------------

bool CSpcWriter::WriteSpectrumRange(uint32_t subfileCount, const CSpectrum* spectrum, const std::string& path,
                                    int type, double firstX, double lastX, int64_t time, uint32_t coAddedScans,
                                    const std::string& comment)
{
    if (!spectrum) return false;
    uint8_t yType = 0;
    // A kind without an SPC Y type is refused here, before anything is written to the path.
    if (!GetSpcYTypeForKind(spectrum->GetDataKind(), yType)) return false;
    const CDoubleVector* data = spectrum->GetData();
    if (!data || data->GetCount() == 0) return false;
    return WriteArray(subfileCount, *data, path, yType, type, firstX, lastX, time, coAddedScans, comment);
}

bool CSpcWriter::WriteSpectrum(const CSpectrum* spectrum, const std::string& path, int type, int64_t time,
                               uint32_t coAddedScans, const std::string& comment)
{
    if (!spectrum) return false;
    const CProcessingSourceParameters& p = spectrum->GetSourceParameters();
    return WriteSpectrumRange(1, spectrum, path, type, p.Axis().GetFirstWavenumber(), p.Axis().GetLastWavenumber(), time,
                              coAddedScans, comment);
}

bool CSpcWriter::ExportSpectrum(CSpectrum* spectrum, const std::string& path, int type, const CSelectedTimeZone* zone)
{
    if (!spectrum) return false;
    const CProcessingSourceParameters& p = spectrum->GetSourceParameters();
    // The headers have fields for a clock reading but none set here for a zone, so the UTC time is
    // turned into the data's wall-clock time first. The functions below store it without
    // converting it again.
    const int64_t wallClock = UtcToWallClockForData(spectrum->GetTime(zone), p, zone);
    return WriteSpectrumRange(1, spectrum, path, type, p.Axis().GetFirstWavenumber(), p.Axis().GetLastWavenumber(), wallClock,
                              spectrum->GetScanHeader().GetScansCoAdded(), p.Acquisition().GetMemoLine1());
}

bool CSpcWriter::AppendSpectrumSubfile(uint32_t subfileNumber, const CSpectrum* spectrum, const std::string& path,
                                       int type, int64_t time, uint32_t coAddedScans, CUserReport& report)
{
    if (!spectrum) return false;
    uint8_t yType = 0;
    // AppendSubfile ignores the Y type, so this lookup only serves to refuse kinds that have none.
    if (!GetSpcYTypeForKind(spectrum->GetDataKind(), yType)) return false;
    const CDoubleVector* data = spectrum->GetData();
    if (!data || data->GetCount() == 0) return false;
    return AppendSubfile(subfileNumber, *data, path, yType, type, time, coAddedScans, report);
}

bool CSpcWriter::WriteInterferogram(CSpectrum& interferogram, const std::string& path, int64_t time, int type)
{
    type = NormaliseType(type);
    const CProcessingSourceParameters& p = interferogram.GetSourceParameters();
    const CFloatArray* samples = interferogram.GetSampleArray();
    const int n = p.Axis().GetPointCount();
    // The axis decides how many points are written. An array with more samples is accepted and its
    // tail left out; one with fewer is refused.
    if (!samples || n < 1 || static_cast<uint32_t>(n) > samples->GetCount()) return false;
    std::vector<uint8_t> header(type == kOld ? spc::kOldHeaderSize : spc::kNewHeaderSize, 0);
    if (type == kOld)
        BuildOldHeader(p, header.data(), time);
    else
        BuildNewInterferogramHeader(p, header.data(), time, type);
    std::vector<uint8_t> data(4ull * n);
    uint8_t sub[spc::kSubheaderSize] = {};
    uint32_t byteCount = 0;
    ScaleFloatsToIntegers(*samples, static_cast<uint32_t>(n), data.data(), byteCount, sub, type);
    const int exponent = sh::kExponent.Get(sub);
    // A new header may be big-endian by now, but its exponent is a single byte and can still be
    // set. The old exponent has 16 bits, and old headers are not swapped.
    if (type == kOld)
        oh::kExponent.Put(header.data(), static_cast<int16_t>(exponent));
    else
        nh::kExponent.Put(header.data(), sh::kExponent.Get(sub));
    // Here the date is read with the real type, unlike in WriteArray, because
    // BuildNewInterferogramHeader has already swapped a big-endian header.
    sh::kMinutes.Put(sub, static_cast<float>(static_cast<double>(time - GetTimeFromHeader(header.data(), type)) / 60.0));
    sh::kCoAddedScans.Put(sub, interferogram.GetScanHeader().GetScansCoAdded());
    if (type == kBigEndian) spc::SwapSubheader(sub);
    return WriteWholeFile(path, Bytes(header.data(), header.size()) + Bytes(sub, sizeof sub) +
                                    Bytes(data.data(), data.size()));
}

// --- converting IDA data files ---------------------------------------------------------------

bool CSpcWriter::ConvertIdaFileToSpc(const std::string& sourcePath, const std::string& outputPath,
                                     CCallback* callback, int firstFrame, int lastFrame, int type, bool showErrors,
                                     const CSelectedTimeZone* zone, CUserReport& report)
{
    // A first pass reads only the parameters, to learn the kind of data. The block releases the
    // source before ConvertFrames opens it again. showErrors governs the boxes raised here, while
    // ReadFromFile is given the report in either case.
    CProcessingSourceParameters p;
    {
        CFile source;
        if (!source.Open(sourcePath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return false;
        const bool ok = p.ReadFromFile(source, sourcePath, report);
        source.Abort();
        if (!ok) return false;
    }
    if (p.Acquisition().GetStopScan() <= 0) {
        if (showErrors) report.Box("File: " + sourcePath + " has no interferogram data.");
        return false;
    }
    const int kind = p.Acquisition().GetDataKind();
    if (kind == kKindInterferogram)
        return ConvertInterferogramFrames(sourcePath, outputPath, callback, firstFrame, lastFrame, type, showErrors,
                                          zone, report);
    if (kind != 0)
        return ConvertSpectrumFrames(sourcePath, outputPath, callback, firstFrame, lastFrame, type, kind, showErrors,
                                     zone, report);
    if (showErrors) report.Box("Unknown spectral type.\nProcessing terminated");
    return false;
}

bool CSpcWriter::ConvertInterferogramFrames(const std::string& sourcePath, const std::string& outputPath,
                                            CCallback* callback, int firstFrame, int lastFrame, int type,
                                            bool showErrors, const CSelectedTimeZone* zone, CUserReport& report)
{
    return ConvertFrames(sourcePath, outputPath, callback, firstFrame, lastFrame, type, kKindInterferogram,
                         showErrors, zone, report);
}

bool CSpcWriter::ConvertSpectrumFrames(const std::string& sourcePath, const std::string& outputPath,
                                       CCallback* callback, int firstFrame, int lastFrame, int type, int kind,
                                       bool showErrors, const CSelectedTimeZone* zone, CUserReport& report)
{
    return ConvertFrames(sourcePath, outputPath, callback, firstFrame, lastFrame, type, kind, showErrors, zone, report);
}

// Frames count from 1 and both ends are included, so 3 to 7 gives 5 subfiles with the indices 0 to
// 4. A false result does not mean that there is no output: if a later frame fails or the callback
// stops the run, the subfiles finished until then are still committed to outputPath.
bool CSpcWriter::ConvertFrames(const std::string& sourcePath, const std::string& outputPath, CCallback* callback,
                               int firstFrame, int lastFrame, int type, int kind, bool showErrors,
                               const CSelectedTimeZone* zone, CUserReport& report)
{
    type = NormaliseType(type);
    const bool interferogram = kind == kKindInterferogram;
    if (firstFrame < 1 || lastFrame < firstFrame) {
        if (showErrors) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "Frames %d to %d cannot be converted.", firstFrame, lastFrame);
            report.Box(buf);
        }
        return false;
    }
    const uint32_t count = static_cast<uint32_t>(lastFrame - firstFrame + 1);

    CFile out;
    if (!out.OpenTemporaryFor(outputPath, CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary))
        return false;
    const std::string temporary = out.GetFilePath();
    uint32_t written = 0;
    // What was converted takes the output's place; a file without a single subfile would only be
    // refused by every reader, so none is made then.
    auto finish = [&](bool ok) {
        // The returns below pass through here, so that the temporary file is either committed or
        // removed.
        if (written > 0) {
            try {
                out.CommitTemporary();
            } catch (const CFileException&) {
                ok = false;
            }
        }
        if (!out.GetTemporaryTarget().empty()) ::unlink(temporary.c_str());
        out.Abort();
        return ok;
    };

    std::unique_ptr<CSpectrum> frame = CreateSpectrumOfKind(kind);
    if (!frame || !frame->GetFile()->Open(sourcePath, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return finish(false);
    // Releases the source on each way out from here on. It is declared after frame and so
    // destroyed before it, while the reference is still valid.
    struct CloseSource {
        CSpectrum& s;
        ~CloseSource() { s.GetFile()->Abort(); }
    } closeSource{*frame};

    const bool headerRead = frame->ReadHeaderFromFile();
    // Passed on after a successful read too, so that messages gathered on the way are not lost.
    report.Append(frame->GetReport());
    if (!headerRead) return finish(false);
    const CProcessingSourceParameters& p = frame->GetSourceParameters();
    if (p.Acquisition().GetStopScan() < 1) {
        if (showErrors) report.Box("File: " + sourcePath + " has no interferogram data.");
        return finish(false);
    }
    // Read even when the range starts later, because the header's date is the time of frame 1: for
    // frames 5 to 8 the minutes in the subheaders still count from there.
    if (!frame->ReadFrameFromFile(1)) {
        report.Append(frame->GetReport());
        if (showErrors) report.Box("Error reading frame 1 from " + sourcePath);
        return finish(false);
    }

    uint8_t yType = 1;
    if (!interferogram) GetSpcYTypeForKind(kind, yType);
    const int64_t firstTime = UtcToWallClockForData(frame->GetTime(zone), p, zone);
    std::vector<uint8_t> header(type == kOld ? spc::kOldHeaderSize : spc::kNewHeaderSize, 0);
    if (type == kOld) {
        BuildOldHeader(p, header.data(), firstTime);
        // BuildOldHeader assumed Y type 1 and went by the stop scan; both are replaced to suit
        // this kind and the chosen range.
        oh::kYType.Put(header.data(), yType);
        oh::kFlags.Put(header.data(), count > 1 ? spc::kFlagMultifile : 0);
    } else {
        // Stays little-endian for both new types, because the subfile count and perhaps the
        // exponent are still to be put in. writeHeader does the swap.
        BuildNewHeaderLE(p, header.data(), count, yType, firstTime, type);
    }
    const int64_t reference = GetTimeFromHeader(header.data(), type == kOld ? kOld : kLittleEndian);

    // Writes the header with the number of subfiles written so far.
    auto writeHeader = [&](uint32_t subfiles) {
        // Works on a copy: swapping header itself would undo the swap on the next call, and fields
        // set in between would land in the wrong order.
        std::vector<uint8_t> h = header;
        if (type == kOld) {
            oh::kSubfileCount.Put(h.data(), static_cast<int16_t>(subfiles));
        } else {
            nh::kSubfileCount.Put(h.data(), subfiles);
            if (type == kBigEndian) spc::SwapNewHeader(h.data());
        }
        out.Seek(0, CFile::begin);
        out.Write(h.data(), static_cast<unsigned>(h.size()));
    };

    std::vector<uint8_t> record;
    try {
        for (int i = firstFrame; i <= lastFrame; ++i) {
            // Frame 1 has been read above and is not read again when the range starts with it.
            if (i != 1 || firstFrame != 1) {
                if (!frame->ReadFrameFromFile(i)) {
                    report.Append(frame->GetReport());
                    return finish(false);
                }
            }
            uint32_t n = 0;
            // The values are scaled straight into the record behind the space for the subheader.
            // That one is built apart in sub and copied in when complete, so a subfile goes out in
            // a single write.
            record.assign(spc::kSubheaderSize, 0);
            uint8_t sub[spc::kSubheaderSize] = {};
            uint32_t byteCount = 0;
            if (interferogram) {
                const CFloatArray* samples = frame->GetSampleArray();
                const int points = p.Axis().GetPointCount();
                if (!samples || points < 1 || static_cast<uint32_t>(points) > samples->GetCount())
                    return finish(false);
                n = static_cast<uint32_t>(points);
                record.resize(spc::kSubheaderSize + 4ull * n);
                ScaleFloatsToIntegers(*samples, n, record.data() + spc::kSubheaderSize, byteCount, sub, type);
            } else {
                const CDoubleVector* data = frame->GetData();
                if (!data || data->GetCount() == 0) return finish(false);
                n = data->GetCount();
                record.resize(spc::kSubheaderSize + 4ull * n);
                ScaleToIntegers(data->GetValues(), n, record.data() + spc::kSubheaderSize, byteCount, sub, type);
            }
            // A lone subfile's exponent goes into the header as well, as in WriteArray, and must
            // be there before writeHeader copies it. With several subfiles the header keeps 0 and
            // each subheader has its own.
            if (count == 1) {
                if (type == kOld)
                    oh::kExponent.Put(header.data(), sh::kExponent.Get(sub));
                else
                    nh::kExponent.Put(header.data(), sh::kExponent.Get(sub));
            }
            const int64_t frameTime = UtcToWallClockForData(frame->GetTime(zone), p, zone);
            sh::kIndex.Put(sub, static_cast<uint16_t>(i - firstFrame));
            sh::kMinutes.Put(sub, static_cast<float>(static_cast<double>(frameTime - reference) / 60.0));
            sh::kCoAddedScans.Put(sub, frame->GetScanHeader().GetScansCoAdded());
            if (type == kBigEndian) spc::SwapSubheader(sub);
            std::memcpy(record.data(), sub, sizeof sub);

            // Reserves the header's bytes, so that seeking to the end puts the first record behind
            // them.
            if (written == 0) writeHeader(0);
            out.Seek(0, CFile::end);
            out.Write(record.data(), static_cast<unsigned>(record.size()));
            ++written;
            // The count is rewritten after each subfile, so it matches what has been written when
            // the run ends early: after 3 of 5 frames the header says 3, and finish can commit the
            // file as it is.
            writeHeader(written);
            // Asked after the frame has been counted, so stopping here keeps that frame. A refusal
            // on the last frame still makes the result false.
            if (callback && !callback->Progress(static_cast<uint32_t>(i), static_cast<uint32_t>(lastFrame)))
                return finish(false);
        }
        // Even a complete run gives false when the temporary cannot be committed.
        if (!finish(true)) return false;
    } catch (const CFileException&) {
        return finish(false);
    }
    return true;
}
