/*
 * Turns an SPC file into a checked header and then, one subfile at a time, into doubles in
 * ascending x order. CSpcFileHeader::Read must succeed first, because CSpcFile sizes its value
 * buffer from the header's point count and takes the layout, exponent and offsets from it at each
 * read. Both classes put a subfile's exponent through the same conflict check. Byte order is
 * settled in two ways: headers and subheaders are swapped in place, while the values are decoded
 * one by one.
 */
#include "core/spectra/spc_file.h"

#include "core/util/byte_order.h"
#include "core/spectra/date_fields.h"
#include "core/spectra/spc_layout.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/string_printf.h"
#include "platform/user_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace byte_order;

namespace spc {

// Swapping is its own inverse, so this must run exactly once on a header read from a file.
// Single-byte fields such as the version and the flags are left alone and can be read before or
// after it.
void SwapNewHeader(uint8_t* h)
{
    for (size_t off : {4, 24, 32, 248, 252, 260, 312}) Swap(h + off, 4);
    // Eight 32-bit values, at 56, 60 and so on up to 84.
    for (size_t off = 56; off < 88; off += 4) Swap(h + off, 4);
    Swap(h + 8, 8);
    Swap(h + 16, 8);
    Swap(h + 54, 2);
    Swap(h + 258, 2);
}

void SwapSubheader(uint8_t* s)
{
    Swap(s + 2, 2);
    for (size_t off : {4, 8, 12, 16, 20}) Swap(s + off, 4);
}

// From the lowest bit up: 6 bits of minute, 5 of hour, 5 of day, 4 of month, 12 of year.
// 2000-01-02 03:04 gives 4 + 192 + 4096 + 65536 + 2097152000 = 2097221828. A value too large for
// its field loses its high bits and cannot spill into the next one.
uint32_t PackDate(int year, int month, int day, int hour, int minute)
{
    return (static_cast<uint32_t>(minute) & 0x3F) | ((static_cast<uint32_t>(hour) & 0x1F) << 6) |
           ((static_cast<uint32_t>(day) & 0x1F) << 11) | ((static_cast<uint32_t>(month) & 0x0F) << 16) |
           ((static_cast<uint32_t>(year) & 0xFFF) << 20);
}

} // namespace spc

namespace {

const char kShortFloatValues[] =
    "gives 16-bit values with the exponent of floating-point values (-128); no SPC layout combines them.";

void Refuse(const std::string& text, const std::string& path, CUserReport& report)
{
    report.Box(text + "\nFile: " + path);
}

// Why values stored with exponent e (a multifile subfile's own, else the file's) cannot be
// taken; empty when they can. The header reader asks this of every subfile before it admits a
// file and the subfile reader of the one it reads, so that a file is refused once, at opening,
// or read whole.
std::string ExponentConflict(const CSpcFileHeader& h, int e, uint32_t subfile)
{
    const bool multifile = (h.GetFlags() & spc::kFlagMultifile) != 0;
    if ((h.GetFlags() & spc::kFlag16BitY) && e == spc::kFloatExponent) {
        return (multifile ? "Subfile " + std::to_string(subfile) + " of the SPC file " : std::string("The SPC file ")) +
               kShortFloatValues;
    }
    // A multifile whose header marks floating-point values and whose subfile gives an integer
    // exponent says two things of the same values: neither is taken.
    if (multifile && h.GetExponent() == spc::kFloatExponent && e != spc::kFloatExponent)
        return "The SPC file header gives floating-point values (exponent -128), but subfile " +
               std::to_string(subfile) + " gives integer values (exponent " + std::to_string(e) +
               "); no SPC layout combines them.";
    // A multifile with an integer exponent in the header and -128 in a 32-bit subfile is no
    // conflict: the subfile's own exponent is the one used.
    return {};
}

// The exponent byte of each subfile of a multifile, from 1 to count. Small subfiles are read a
// block at a time, so that a file of many tiny subfiles costs a few reads, not one per subfile.
std::string FirstSubfileConflict(CFile& file, const CSpcFileHeader& h)
{
    const uint64_t subfileSize = h.GetSubfileSize();
    // With 40-byte subfiles one 65536-byte block covers the exponents of 1639 of them. From 4096
    // bytes up, a block would hold few exponents, so just the one byte is read.
    const uint64_t block = subfileSize < 4096 ? 65536 : 1;
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    for (uint32_t n = 1; n <= h.GetSubfileCount(); ++n) {
        // The exponent is the second byte of the subheader, hence the + 1; being a single byte, it
        // needs no swap for big-endian files.
        const uint64_t at = h.GetHeaderSize() + static_cast<uint64_t>(n - 1) * subfileSize + 1;
        if (at < windowStart || at >= windowStart + window.size()) {
            window.assign(block, 0);
            file.Seek(static_cast<int64_t>(at), CFile::begin);
            // A read near the end of the file may come back short. The window shrinks to what was
            // read, so the range test above fetches again instead of taking the zero filling for
            // exponents.
            window.resize(file.Read(window.data(), static_cast<unsigned>(block)));
            windowStart = at;
            if (window.empty()) return "Error reading file header.\n Incorrect File Format. ";
        }
        // The byte is signed: 0x80 has to become -128 to match the floating-point mark.
        const int e = static_cast<int8_t>(window[at - windowStart]);
        std::string conflict = ExponentConflict(h, e, n);
        if (!conflict.empty()) return conflict;
    }
    return {};
}

// 2023 gives 123 and 1998 gives 98. A year of 1900 or less keeps its last two digits, so a stored
// 98 also gives 98.
int YearSince1900(int packedYear)
{
    return packedYear > 1900 ? packedYear - 1900 : packedYear % 100;
}

} // namespace

// Works from cheap checks to costly ones: version byte, header size, flags, fields, counts against
// the file length, then the subfile exponents. The raw bytes are stored in m_buffer only at the
// very end, and that is what makes IsRead() true.
int CSpcFileHeader::Read(CFile& file, const std::string& path, CUserReport& report)
{
    if (!file.IsOpen()) return 1;
    uint64_t length = 0;
    uint8_t head[2] = {};
    std::vector<uint8_t> buffer;
    try {
        length = file.GetLength();
        file.SeekToBegin();
        // Two bytes are enough to learn the version, which decides whether 224 or 512 bytes of
        // header follow.
        if (file.Read(head, 2) < 2) {
            Refuse("Error reading file header.\n Incorrect File Format. ", path, report);
            return 1;
        }
        file.SeekToBegin();
        const uint8_t version = head[1];
        if (version != spc::kVersionLittleEndian && version != spc::kVersionBigEndian &&
            version != spc::kVersionOld) {
            Refuse(StringPrintf("Unknown SPC file version byte 0x%02llX: only the formats 'K', 'L' and 'M' can be read.",
                                static_cast<unsigned long long>(version)),
                   path, report);
            return 1;
        }
        const size_t size = version == spc::kVersionOld ? spc::kOldHeaderSize : spc::kNewHeaderSize;
        buffer.assign(size, 0);
        // Cleared before any field is overwritten, so a failure from here on cannot leave IsRead()
        // true over a half-changed header.
        m_buffer.clear();
        if (file.Read(buffer.data(), static_cast<unsigned>(size)) < size) {
            Refuse("Error reading file header.\n Incorrect File Format. ", path, report);
            return 1;
        }
    } catch (const CFileException& e) {
        m_buffer.clear();
        report.FileError("Error reading file header.", path, e.m_cause);
        return 1;
    }

    const uint8_t* h = buffer.data();
    // The flags are read through the new layout for the old format too, and before any swap, which
    // a single byte does not need.
    const uint8_t flags = spc::new_header::kFlags.Get(h);
    if (flags & (spc::kFlagXArray | spc::kFlagXyPerSubfile)) {
        Refuse(StringPrintf("The SPC file stores x values with its points (flags 0x%02llX); only evenly spaced SPC files "
                            "can be read.",
                            static_cast<unsigned long long>(flags)),
               path, report);
        return 1;
    }

    m_version = spc::new_header::kVersion.Get(h);
    double firstX = 0.0, lastX = 0.0;
    uint32_t n = 0;
    if (m_version != spc::kVersionOld) {
        // Must come before the multi-byte fields are fetched; h points into the same buffer and
        // sees the swapped bytes.
        if (m_version == spc::kVersionBigEndian) spc::SwapNewHeader(buffer.data());
        namespace nh = spc::new_header;
        firstX = nh::kFirstX.Get(h);
        lastX = nh::kLastX.Get(h);
        n = nh::kPointCount.Get(h);
        m_exponent = nh::kExponent.Get(h);
        m_subfileCount = nh::kSubfileCount.Get(h);
        m_yType = nh::kYType.Get(h);
        const uint32_t date = nh::kDate.Get(h);
        // Undoes PackDate, field by field from the lowest bits.
        m_minute = date & 0x3F;
        m_hour = (date >> 6) & 0x1F;
        m_day = (date >> 11) & 0x1F;
        m_month = (date >> 16) & 0x0F;
        m_year = YearSince1900(static_cast<int>(date >> 20));
        m_comment = nh::kComment.Get(h);
    } else {
        namespace oh = spc::old_header;
        firstX = oh::kFirstX.Get(h);
        lastX = oh::kLastX.Get(h);
        const float points = oh::kPointCount.Get(h);
        // The old format keeps its point count as a float. Converting a NaN, negative or too large
        // float to an integer is undefined, so those become 0 and are refused below as too few
        // points. Adding 0.5 rounds to the nearest count.
        n = (std::isfinite(points) && points >= 0.0f && points < 4.0e9f)
                ? static_cast<uint32_t>(points + 0.5f)
                : 0;
        m_exponent = oh::kExponent.Get(h);
        m_yType = oh::kYType.Get(h);
        m_minute = oh::kMinute.Get(h);
        m_hour = oh::kHour.Get(h);
        m_day = oh::kDay.Get(h);
        m_month = oh::kMonth.Get(h);
        m_year = YearSince1900(oh::kYear.Get(h) & 4095);
        m_comment = oh::kComment.Get(h);
    }
    // Set before the checks below, since ExponentConflict and GetSubfileSize read the flags and
    // the point count from this object.
    m_flags = flags;
    m_pointCount = n;
    // The exponent -128 marks floating-point values, which take 32 bits: 16-bit values with it
    // belong to no layout of the format. (Each subfile of a multifile carries its own exponent:
    // those are checked once the subfile count is known.)
    if (!(flags & spc::kFlagMultifile)) {
        const std::string conflict = ExponentConflict(*this, m_exponent, 1);
        if (!conflict.empty()) {
            Refuse(conflict, path, report);
            return 1;
        }
    }

    // Counts from the file are checked against what it holds before anything relies on them.
    if (n < 2) {
        Refuse(StringPrintf("The SPC file header gives %llu points per spectrum; at least 2 are needed.",
                            static_cast<unsigned long long>(n)), path, report);
        return 1;
    }
    if (!std::isfinite(firstX) || !std::isfinite(lastX)) {
        Refuse("The SPC file header holds no valid x range.", path, report);
        return 1;
    }
    // A file no longer than its header has 0 bytes available; a plain unsigned subtraction would
    // wrap to a huge number.
    const uint64_t available = length > size_t(buffer.size()) ? length - buffer.size() : 0;
    const uint64_t subfileSize = GetSubfileSize();
    // With 1024 points of 32 bits a subfile takes 32 + 4096 = 4128 bytes, so 10000 bytes after the
    // header hold 2 whole ones and the rest is ignored. The divisor is at least the subheader
    // size, never zero.
    const uint64_t whole = available / subfileSize;
    if (whole == 0) {
        Refuse(StringPrintf("The SPC file holds no complete spectrum of %llu points.", static_cast<unsigned long long>(n)),
               path, report);
        return 1;
    }
    // For the old format the subfile count comes from the file length alone, capped at what 32
    // bits hold.
    if (m_version == spc::kVersionOld) {
        m_subfileCount = static_cast<uint32_t>(whole > 0xFFFFFFFFull ? 0xFFFFFFFFull : whole);
    } else if (m_subfileCount == 0) {
        Refuse("The file does not contain scan data.", path, report);
        return 1;
    }
    const uint32_t listed = m_subfileCount;
    if (m_version != spc::kVersionOld && m_subfileCount > whole) m_subfileCount = static_cast<uint32_t>(whole);
    // Runs after the count has been cut to the whole subfiles present, so the exponent positions
    // it visits lie inside the file.
    if (flags & spc::kFlagMultifile) {
        std::string conflict;
        try {
            conflict = FirstSubfileConflict(file, *this);
        } catch (const CFileException& e) {
            report.FileError("Error reading file header.", path, e.m_cause);
            return 1;
        }
        if (!conflict.empty()) {
            Refuse(conflict, path, report);
            return 1;
        }
    }
    // Said only of a file that is taken, so that a refused one gets its one message.
    if (m_version != spc::kVersionOld && listed > m_subfileCount)
        report.StatusLine(StringPrintf("The SPC file header lists %llu subfiles but the file holds %llu; the missing "
                                       "ones are not read.",
                                       static_cast<unsigned long long>(listed),
                                       static_cast<unsigned long long>(m_subfileCount)) +
                              " File: " + path,
                          true);

    // The range is stored in ascending order whatever the file says. m_ascending remembers the
    // original direction, and ReadSubfile uses it to reverse the points to match.
    if (lastX < firstX) {
        m_firstX = lastX;
        m_lastX = firstX;
        m_ascending = false;
    } else {
        m_firstX = firstX;
        m_lastX = lastX;
        m_ascending = true;
    }
    m_buffer = std::move(buffer);
    return 0;
}

uint64_t CSpcFileHeader::GetSubfileSize() const
{
    return spc::kSubheaderSize + static_cast<uint64_t>(m_pointCount) * ((m_flags & spc::kFlag16BitY) ? 2 : 4);
}

// For y type 1 the point count is first rounded up to a power of two. 1000 points over a range of
// 4092 become 1024, and 4092 x 2 / 1023 gives 8.
double CSpcFileHeader::GetResolution() const
{
    uint64_t m = m_pointCount;
    if (m_yType == 1) {
        uint64_t p = 1;
        while (p < m) p <<= 1;
        m = p;
    }
    // A header not yet read has no points; this avoids a division by zero or a wrapped m - 1.
    if (m < 2) return 0.0;
    return (m_lastX - m_firstX) * 2.0 / static_cast<double>(m - 1);
}

int64_t CSpcFileHeader::GetFileTimeValue() const
{
    int year = date_fields::ExpandYear(m_year, m_month, m_day);
    int month = m_month, day = m_day, hour = m_hour, minute = m_minute, second = 0;
    date_fields::Clamp(year, month, day, hour, minute, second);
    return date_fields::ToSecondsUtc(year, month, day, hour, minute, second);
}

// Unlike GetFileTimeValue, raises only a month or day of zero to 1 and passes the hour and minute
// on as stored.
int64_t CSpcFileHeader::GetFileWallClock() const
{
    int year = date_fields::ExpandYear(m_year, m_month, m_day);
    int month = m_month < 1 ? 1 : m_month, day = m_day < 1 ? 1 : m_day;
    return date_fields::ToSecondsUtc(year, month, day, m_hour, m_minute, 0);
}

// Keeps the pointer without owning it, so the header must outlive this object. It must also have
// been read already, because the value buffer gets its size here and is not resized later.
CSpcFile::CSpcFile(const CSpcFileHeader* header) : m_header(header)
{
    if (!header) {
        m_status = kNoHeader;
        return;
    }
    m_data = std::make_unique<CDoubleVector>(header->GetPointCount());
    if (m_data->AllocationFailed()) {
        m_report.InternalError("Insufficient memory to run application.", "Spcfile", __LINE__);
        m_status = kNoMemory;
    }
}

CSpcFile::~CSpcFile() = default;

int CSpcFile::ReadSubfile(CFile& file, const std::string& /*path*/, int n)
{
    // Returned as 2 explicitly: the stored kNoHeader is 1, which callers would take for a read
    // error.
    if (!m_header || m_status == kNoHeader) return 2;
    if (m_status != kReady) return m_status;
    const CSpcFileHeader& h = *m_header;
    // Also catches a header that was read again with another point count after this object was
    // built, when the values would no longer fit the buffer.
    if (!h.IsRead() || !m_data || m_data->GetCount() != h.GetPointCount()) return 1;
    const uint64_t subfileSize = h.GetSubfileSize();
    std::vector<uint8_t> work;
    try {
        work.resize(subfileSize);
    } catch (const std::bad_alloc&) {
        // The status stays set, so later calls on this object return 2 at once without trying
        // again.
        m_status = kNoMemory;
        m_report.InternalError("Insufficient memory to run application.", "Spcfile", __LINE__);
        return 2;
    }
    if (n < 1 || static_cast<uint32_t>(n) > h.GetSubfileCount()) return 1;

    const bool multifile = (h.GetFlags() & spc::kFlagMultifile) != 0;
    const bool bigEndian = h.IsBigEndian();
    const bool oldFormat = h.IsOldFormat();
    const bool shortValues = (h.GetFlags() & spc::kFlag16BitY) != 0;
    // Stored integers are fractions of full scale, 2^16 or 2^32, multiplied by 2 to the exponent.
    // A 16-bit value of 16384 with exponent 3 gives 16384 x 8 / 65536 = 2.
    const double base = shortValues ? std::ldexp(1.0, -16) : std::ldexp(1.0, -32);

    try {
        file.Seek(static_cast<int64_t>(h.GetHeaderSize() + static_cast<uint64_t>(n - 1) * subfileSize), CFile::begin);
        if (file.Read(work.data(), static_cast<unsigned>(subfileSize)) < subfileSize) return 1;
    } catch (const CFileException&) {
        return 1;
    }
    uint8_t* sub = work.data();
    // Swaps only the subheader; the values after it stay in file order and are decoded by GetBE in
    // the loop.
    if (bigEndian) spc::SwapSubheader(sub);

    const uint16_t index = spc::subheader::kIndex.Get(sub);
    // The stored index counts from 0 and scan numbers from 1. A file with a single spectrum is
    // scan 1 whatever its index says.
    m_scanHeader.SetScanNumber(multifile ? static_cast<uint16_t>(index + 1) : 1);
    m_scanHeader.SetScansCoAdded(static_cast<uint16_t>(spc::subheader::kCoAddedScans.Get(sub) & 0xFFFF));

    const int e = multifile ? spc::subheader::kExponent.Get(sub) : h.GetExponent();
    // The header reader refused every file with such a subfile; one found here was changed
    // since: a read error, said by the caller.
    if (!ExponentConflict(h, e, static_cast<uint32_t>(n)).empty()) return 1;
    // Floating-point values are taken as stored, and the factor is not applied to them.
    const bool floats = !oldFormat && e == spc::kFloatExponent && !shortValues;
    double factor = std::ldexp(1.0, e) * base;
    if (!oldFormat) factor = static_cast<float>(factor);

    const uint32_t count = h.GetPointCount();
    const bool ascending = h.IsAscending();
    double* out = m_data->GetValues();
    const uint8_t* v = sub + spc::kSubheaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        double value;
        if (shortValues) {
            const uint8_t* p = v + 2 * i;
            int16_t raw = bigEndian ? GetBE<int16_t>(p) : GetLE<int16_t>(p);
            value = raw * factor;
        } else {
            const uint8_t* p = v + 4 * i;
            if (floats) {
                value = bigEndian ? GetBE<float>(p) : GetLE<float>(p);
            } else {
                // The old format stores a 32-bit integer as two little-endian 16-bit words, high
                // word first: the bytes 01 00 02 00 give 0x00010002, or 65538.
                int32_t raw;
                if (bigEndian)
                    raw = GetBE<int32_t>(p);
                else if (oldFormat)
                    raw = static_cast<int32_t>((static_cast<uint32_t>(GetLE<uint16_t>(p)) << 16) |
                                               GetLE<uint16_t>(p + 2));
                else
                    raw = GetLE<int32_t>(p);
                value = raw * factor;
            }
        }
        // Descending files are filled from the back: of 4 points the first goes to index 3, in
        // step with the range the header turned round.
        out[ascending ? i : count - 1 - i] = value;
    }
    // The subfile's time in minutes from the file's date; a value no clock gives (not finite,
    // or beyond a thousand years) leaves the subfile at the file's date.
    const float minutes = spc::subheader::kMinutes.Get(sub);
    // Adding half a second before the truncation rounds to whole seconds: 0.51 minutes is 30.6
    // seconds and gives 31.
    const double offset = std::isfinite(minutes) && std::fabs(minutes) < 6.0e8f ? minutes * 60.0 + 0.5 : 0.0;
    m_subfileTime = h.GetFileTimeValue() + static_cast<int64_t>(std::trunc(offset));
    return m_status;
}
