/*
 * Holds one frame of data in memory and moves it between IDA or SPC files and a vector of doubles,
 * with a registry that builds frame objects by data kind. The source header has to be read before
 * a frame, because the point count, data kind and SPC header it leaves in m_source steer the frame
 * reader. A frame read then fills the scan header, the time and the points, and m_valid and
 * m_computed record how far it came. The point operations turn wavenumbers into indexes through
 * the axis in m_source, so axis and vector must describe the same points. File operations leave
 * their messages in m_report, which each of them empties first.
 */
#include "core/spectra/spectrum.h"

#include "core/spectra/absorbance.h"
#include "core/spectra/data_time_zone.h"
#include "core/spectra/date_fields.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/path_parts.h"
#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "core/util/out_of_memory.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>

namespace {

constexpr const char* kInsufficientMemory = "Insufficient memory to run application.";

// Null stands for both a negative count and a failed allocation, so callers have one test for
// either. The points are not filled here.
std::unique_ptr<CDoubleVector> NewVector(int n)
{
    if (n < 0) return nullptr;
    auto v = std::make_unique<CDoubleVector>(static_cast<uint32_t>(n));
    if (v->AllocationFailed()) return nullptr;
    return v;
}

// The map is built on first use, so a registration made during static initialisation works
// whatever the order in which source files are initialised.
std::map<int, SpectrumFactory>& Factories()
{
    static std::map<int, SpectrumFactory> factories;
    return factories;
}

std::string FormatUtcTime(int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm utc{};
    gmtime_r(&tt, &utc);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &utc);
    return buf;
}

} // namespace

// A second registration for the same kind replaces the first.
void RegisterSpectrumFactory(int kind, SpectrumFactory factory)
{
    Factories()[kind] = std::move(factory);
}

std::unique_ptr<CSpectrum> CreateSpectrumOfKind(int kind)
{
    auto it = Factories().find(kind);
    // A registered factory is tried before the built-in classes and so can replace them too. An
    // empty function object is passed over, as calling it would throw.
    if (it != Factories().end() && it->second) return it->second();
    switch (kind) {
    case kKindAbsorbance: return std::make_unique<CAbsorbance>();
    case kKindTransmittance: return std::make_unique<CTransmittance>();
    case kKindArbitrarySpectrum: return std::make_unique<CArbitrarySpectrum>();
    default: break;
    }
    auto spectrum = std::make_unique<CSpectrum>();
    // A plain CSpectrum needs its kind set by hand, because ReadSourceHeader compares the file's
    // kind with the one the object already has.
    spectrum->GetSourceParameters().Acquisition().SetDataKind(kind);
    return spectrum;
}

// --- construction ----------------------------------------------------------------------------

CSpectrum::CSpectrum() : m_file(std::make_unique<CKavFile>()), m_time(static_cast<int64_t>(std::time(nullptr))) {}

// The new object gets its own unopened file object instead of sharing the template's. If the
// vector cannot be allocated, m_data stays null and GetPointCount gives 0, which callers can test.
CSpectrum::CSpectrum(int n, int kind, const CSpectrum& templ)
    : m_file(std::make_unique<CKavFile>()),
      m_data(NewVector(n)),
      m_source(templ.m_source),
      m_scanHeader(templ.m_scanHeader),
      m_time(templ.m_time),
      m_computed(0),
      m_valid(1)
{
    m_source.Acquisition().SetDataKind(kind);
    m_source.Axis().SetFrequencyAxis(templ.m_source.Axis().GetResolution(), n, templ.m_source.Axis().GetFirstWavenumber(), kind);
}

CSpectrum::CSpectrum(double x1, double x2, int kind, const CSpectrum& templ)
    : m_file(std::make_unique<CKavFile>()),
      m_source(templ.m_source),
      m_scanHeader(templ.m_scanHeader),
      m_time(templ.m_time),
      m_computed(0),
      m_valid(1)
{
    // FrequencyToIndex answers -1 as an unsigned value for a wavenumber off the axis, so both
    // results are tested before they are subtracted. Both ends count: indexes 10 and 14 give 5
    // points.
    const unsigned i1 = templ.m_source.Axis().FrequencyToIndex(x1);
    const unsigned i2 = templ.m_source.Axis().FrequencyToIndex(x2);
    // Bounds off the template's axis give no points rather than a wrapped-around count.
    int n = 0;
    if (i1 != static_cast<unsigned>(-1) && i2 != static_cast<unsigned>(-1) && i2 >= i1)
        n = static_cast<int>(i2 - i1 + 1);
    m_data = NewVector(n);
    m_source.Acquisition().SetDataKind(kind);
    m_source.Axis().SetFrequencyAxis(templ.m_source.Axis().GetResolution(), n, x1, kind);
}

// A deep copy of the points and header data. The file and the report are not copied: the new
// object starts with an unopened file and an empty report.
CSpectrum::CSpectrum(const CSpectrum& other)
    : m_file(std::make_unique<CKavFile>()),
      m_source(other.m_source),
      m_scanHeader(other.m_scanHeader),
      m_time(other.m_time),
      m_computed(other.m_computed),
      m_valid(other.m_valid)
{
    if (other.m_data) {
        const uint32_t n = other.m_data->GetCount();
        m_data = NewVector(static_cast<int>(n));
        // A constructor has no return value for failure, so this throws where the other functions
        // return false.
        if (!m_data) throw COutOfMemory(kInsufficientMemory, "Spectrum", __LINE__);
        for (uint32_t i = 0; i < n; ++i) (*m_data)[i] = (*other.m_data)[i];
    }
}

// The file and the report remain the target's own.
CSpectrum& CSpectrum::operator=(const CSpectrum& other)
{
    if (this == &other) return *this;
    if (m_data && other.m_data) {
        const uint32_t n = std::min(m_data->GetCount(), other.m_data->GetCount());
        for (uint32_t i = 0; i < n; ++i) (*m_data)[i] = (*other.m_data)[i];
    }
    m_source = other.m_source;
    m_scanHeader = other.m_scanHeader;
    m_time = other.m_time;
    m_computed = other.m_computed;
    m_valid = other.m_valid;
    return *this;
}

CSpectrum::~CSpectrum()
{
    // A file handed over by AdoptFile is also ended here if it is still open.
    if (m_file && m_file->IsOpen()) m_file->Abort();
}

// --- virtual operations ----------------------------------------------------------------------

CKavFile* CSpectrum::GetFile() { return m_file.get(); }
CDoubleVector* CSpectrum::GetData() { return m_data.get(); }

// A valid frame answers with its scan time if that is plausible, else with m_time. The zone
// matters only for an object without a frame, whose collection time is a wall-clock reading that
// has to be converted to UTC.
int64_t CSpectrum::GetTime(const CSelectedTimeZone* zone)
{
    if (m_valid) {
        if (m_scanHeader.IsScanTimeValid()) return m_scanHeader.GetScanTime();
        return m_time;
    }
    return WallClockToUtcForData(m_source.Acquisition().GetCollectionTime(), m_source, zone);
}

void CSpectrum::SetTime(int64_t time) { m_time = time; }
int CSpectrum::IsComputed() const { return m_computed; }

void CSpectrum::Fill(double x)
{
    if (m_data)
        for (uint32_t i = 0; i < m_data->GetCount(); ++i) (*m_data)[i] = x;
    m_computed = 1;
}

int CSpectrum::SetData(int n, const float* values)
{
    int copied = 0;
    if (m_data && values && n > 0) {
        // The comparison is made in 64 bits because n is signed and the count unsigned. With n = 5
        // and 3 points held, 3 are copied; with n = 2 the third point keeps its old value.
        copied = std::min<int64_t>(n, m_data->GetCount());
        for (int i = 0; i < copied; ++i) (*m_data)[static_cast<uint32_t>(i)] = values[i];
    }
    m_computed = 1;
    return copied;
}

void CSpectrum::SetData(const CDoubleVector& values)
{
    if (m_data) {
        const uint32_t n = std::min(values.GetCount(), m_data->GetCount());
        for (uint32_t i = 0; i < n; ++i) (*m_data)[i] = values[i];
    }
    m_computed = 1;
}

int CSpectrum::IsValid() const { return m_valid; }
void CSpectrum::SetValid(int flag) { m_valid = flag; }

// The time, the date and time texts and the scan time are taken together, since GetTime and
// FrameTimeFromHeaders choose among them. Axis, data kind, points and flags are left alone.
void CSpectrum::CopyHeaderFrom(CSpectrum& other, const CSelectedTimeZone* zone)
{
    m_time = other.GetTime(zone);
    m_source.Acquisition().SetDate(other.m_source.Acquisition().GetDate());
    m_source.Acquisition().SetStartTime(other.m_source.Acquisition().GetStartTime());
    m_source.Acquisition().SetStopTime(other.m_source.Acquisition().GetStopTime());
    m_scanHeader.SetTimeText(other.m_scanHeader.GetTimeText());
    m_scanHeader.SetScanTime(other.m_scanHeader.GetScanTime());
}

namespace {

// False, with the report's box, when the header just read holds another kind than kind.
bool HoldsKind(const CProcessingSourceParameters& read, int kind, const std::string& path, CUserReport& report)
{
    if (read.Acquisition().GetDataKind() != kind) {
        report.Box("File " + path + " does not contain " + GetProcessingSourceKindName(kind) + " data.");
        return false;
    }
    return true;
}

} // namespace

bool CSpectrum::ReadSourceHeader(CFile& file, const std::string& path)
{
    m_report.Clear();
    // The expected kind is saved first because the read replaces m_source. After a mismatch
    // m_source therefore holds the file's header, not the former one.
    const int kind = m_source.Acquisition().GetDataKind();
    if (!m_source.ReadFromFile(file, path, m_report, m_scanHeader.GetScanTimeWarning())) return false;
    return HoldsKind(m_source, kind, path, m_report);
}

// Does the check of ReadSourceHeader without touching the file. Here too m_source is already
// replaced when false is returned.
bool CSpectrum::TakeSourceHeader(const CProcessingSourceParameters& read, const std::string& path)
{
    m_report.Clear();
    const int kind = m_source.Acquisition().GetDataKind();
    m_source = read;
    return HoldsKind(m_source, kind, path, m_report);
}


bool CSpectrum::WriteSourceHeader(CFile& file, const std::string& path)
{
    m_report.Clear();
    return m_source.WriteToFile(file, path, m_report);
}

int64_t CSpectrum::FrameTimeFromHeaders()
{
    if (m_scanHeader.IsScanTimeValid()) return m_scanHeader.GetScanTime();
    // Zeros are the fallback: sscanf stops at the first part that does not match and leaves the
    // rest unchanged. "14:05" gives hour 14, minute 5 and second 0.
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(m_source.Acquisition().GetDate().c_str(), "%d/%d/%d", &month, &day, &year);
    std::sscanf(m_scanHeader.GetTimeText().c_str(), "%d:%d:%d", &hour, &minute, &second);
    // The year is expanded before clamping, so that the limits are applied to the full year.
    year = date_fields::ExpandYear(year, month, day);
    date_fields::Clamp(year, month, day, hour, minute, second);
    return date_fields::ToSecondsLocal(year, month, day, hour, minute, second);
}

// Frames count from 1 and follow the file header without gaps. With frameBytes 8064, frame 3
// starts 2 * 8064 = 16128 bytes after that header. frameBytes must not be 0, as the message
// divides by it.
bool CSpectrum::SeekToIdaFrame(CFile& file, const std::string& path, int frameNumber, uint64_t frameBytes)
{
    const uint64_t offset = CIntFileHdr::kSize + static_cast<uint64_t>(frameNumber - 1) * frameBytes;
    try {
        const uint64_t length = file.GetLength();
        // For a frame number below 1 the offset is meaningless, but this test rejects it before it
        // is used. A last frame that is cut short is refused, and the division in the message
        // leaves it out of the count as well.
        if (frameNumber < 1 || offset + frameBytes > length) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "Frame %d is not in the file: it holds %llu whole frames.", frameNumber,
                          static_cast<unsigned long long>(length > CIntFileHdr::kSize
                                                              ? (length - CIntFileHdr::kSize) / frameBytes
                                                              : 0));
            m_report.Box(std::string(buf) + "\nFile: " + path);
            return false;
        }
        if (file.Seek(static_cast<int64_t>(offset), CFile::begin) != offset) {
            m_report.Box("Error seeking record.\nFile: " + path);
            return false;
        }
    } catch (const CFileException& e) {
        m_report.FileError("Error seeking record.", path, e.m_cause);
        return false;
    }
    return true;
}

uint64_t CSpectrum::GetIdaFrameSize() const
{
    const int n = m_source.Axis().GetPointCount();
    // The 8ull makes the product 64 bits wide, so a large point count cannot overflow an int.
    return n < 1 ? 0 : CScanHdr::kSize + 8ull * static_cast<uint64_t>(n);
}

// Both flags are cleared at the start and set again in steps: m_valid once the frame's header data
// is in, m_computed once the points are. A failure between the two leaves a valid frame that is
// not computed. If the file is not open, the flags keep their values and the report stays empty.
bool CSpectrum::ReadFrame(CFile& file, const std::string& path, int frameNumber)
{
    m_report.Clear();
    if (!file.IsOpen()) return false;
    m_computed = 0;
    m_valid = 0;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext == "spc") {
        CSpcFileHeader& header = m_source.GetSpcHeader();
        // The reader works on the SPC header inside m_source, not on a copy.
        CSpcFile reader(&header);
        const int result = reader.ReadSubfile(file, path, frameNumber);
        // Appended before the result is judged, so that notes from a successful read also reach
        // the caller.
        m_report.Append(reader.GetReport());
        if (result != 0) {
            // Only result 1 gets this general message; for other failures the report holds just
            // what the reader said.
            if (result == 1) m_report.Box("Error occurred reading SPC file:\n" + path);
            return false;
        }
        m_scanHeader.SetScanNumber(reader.GetScanHeader().GetScanNumber());
        m_scanHeader.SetScansCoAdded(reader.GetScanHeader().GetScansCoAdded());
        m_scanHeader.SetFileNameText(spectra_paths::Title(path, 9));
        m_scanHeader.SetTimeText(FormatUtcTime(reader.GetSubfileTime()));
        m_scanHeader.SetScanTime(static_cast<int32_t>(reader.GetSubfileTime()));
        m_valid = 1;
        const CDoubleVector& values = *reader.GetData();
        // A vector of the right size is reused, so pointers from GetData stay usable from frame to
        // frame. A different count replaces the vector and leaves such pointers dangling.
        if (!m_data || m_data->GetCount() != values.GetCount()) {
            auto fresh = NewVector(static_cast<int>(values.GetCount()));
            if (!fresh) {
                m_report.InternalError(kInsufficientMemory, "Spectrum", __LINE__);
                return false;
            }
            m_data = std::move(fresh);
        }
        SetData(values);
        m_computed = 1;
        return true;
    }
    if (ext == "dat" || ext == "bgd") {
        // Interferogram samples are kept as floats, so reading them here as doubles would give
        // wrong values. That kind has to override ReadFrame.
        if (m_source.Acquisition().GetDataKind() == kKindInterferogram) {
            m_report.Box("File " + path + " holds interferogram frames, which cannot be read as spectrum data.");
            return false;
        }
        // The count comes from the source header read earlier. Below 1 there would be no values to
        // read and no frame size to seek by.
        const int n = m_source.Axis().GetPointCount();
        if (n < 1) {
            m_report.Box("The file header gives no points per frame.\nFile: " + path);
            return false;
        }
        if (!m_data || m_data->GetCount() != static_cast<uint32_t>(n)) {
            auto fresh = NewVector(n);
            if (!fresh) {
                m_report.InternalError(kInsufficientMemory, "Spectrum", __LINE__);
                return false;
            }
            m_data = std::move(fresh);
        }
        // After this seek the reads simply run on: first the scan header, then the n doubles right
        // behind it.
        if (!SeekToIdaFrame(file, path, frameNumber, CScanHdr::kSize + 8ull * static_cast<uint64_t>(n)))
            return false;
        if (!m_scanHeader.Read(file, m_report)) return false;
        // Has to follow the scan header read, because the time is worked out from its scan time or
        // time text.
        SetTime(FrameTimeFromHeaders());
        m_valid = 1;
        if (!m_data->Read(file, m_report, static_cast<uint32_t>(n))) return false;
        m_computed = 1;
        return true;
    }
    m_report.Box("Reading of formats other than IDA and SPC is not supported.");
    return false;
}

// Writes at the current position without seeking, so the caller places the file. The scan header
// goes first, as ReadFrame expects; if writing the values then fails, that header is already in
// the file. Without data the result is false with an empty report.
bool CSpectrum::WriteFrame(CFile& file, const std::string& path)
{
    m_report.Clear();
    if (!file.IsOpen()) return false;
    const std::string ext = spectra_paths::LowerExtension(path);
    if (ext != "dat" && ext != "bgd") {
        m_report.Box("Writing of formats other than IDA is not supported.");
        return false;
    }
    if (!m_data) return false;
    if (!m_scanHeader.Write(file, m_report)) return false;
    return m_data->Write(file, m_report, m_data->GetCount());
}

// --- own file --------------------------------------------------------------------------------

void CSpectrum::AdoptFile(std::unique_ptr<CKavFile> file)
{
    // Null is ignored, which keeps m_file usable for the functions below that dereference it. The
    // former file object is destroyed.
    if (file) m_file = std::move(file);
}

bool CSpectrum::ReadHeaderFromFile()
{
    return ReadSourceHeader(*m_file, m_file->GetFilePath());
}

bool CSpectrum::ReadFrameFromFile(int n)
{
    // ReadFrame is virtual, so a derived kind's own frame format is used here too.
    // ReadHeaderFromFile or TakeSourceHeader must have supplied the header first.
    return ReadFrame(*m_file, m_file->GetFilePath(), n);
}

bool CSpectrum::WriteHeaderToFile()
{
    return WriteSourceHeader(*m_file, m_file->GetFilePath());
}

// --- points ----------------------------------------------------------------------------------

int CSpectrum::GetPointCount() const
{
    // Counts the points in the vector, not those the axis announces; the two differ when a header
    // has been read but no frame yet.
    return m_data ? static_cast<int>(m_data->GetCount()) : 0;
}

bool CSpectrum::AllocateData(int n)
{
    // The axis in m_source is not adjusted; the caller keeps it in step with the new count.
    auto fresh = NewVector(n);
    if (!fresh) return false;
    m_data = std::move(fresh);
    return true;
}

// Cuts points and axis down to x1..x2, both ends included. On an axis from 500 to 600 in steps of
// 1, the range 520 to 530 gives indexes 20 and 30, so 11 points remain and the axis runs from 520
// to 530.
bool CSpectrum::Truncate(double x1, double x2)
{
    m_report.Clear();
    const double first = m_source.Axis().GetFirstWavenumber();
    const double last = m_source.Axis().GetLastWavenumber();
    // An empty or reversed range is refused, and so is one that only touches an end of the axis.
    // Nothing has been changed at this point.
    if (x1 >= x2 || x1 >= last || x2 <= first || !m_data) return false;
    if (x1 < first) x1 = first;
    if (x2 > last) x2 = last;
    const unsigned i1 = m_source.Axis().FrequencyToIndex(x1);
    const unsigned i2 = m_source.Axis().FrequencyToIndex(x2);
    if (i1 == static_cast<unsigned>(-1) || i2 == static_cast<unsigned>(-1) || i2 < i1) return false;
    const uint32_t count = m_data->GetCount();
    // The axis may announce more points than the vector holds, so the end index is limited to the
    // last one held.
    const uint32_t end = std::min<uint32_t>(i2, count ? count - 1 : 0);
    if (i1 > end) return false;
    const int m = static_cast<int>(end - i1 + 1);
    // All points are kept, so the vector and the axis stay as they are.
    if (static_cast<uint32_t>(m) == count) {
        m_computed = 1;
        return true;
    }
    auto fresh = NewVector(m);
    if (!fresh) {
        m_report.InternalError(kInsufficientMemory, "Spectrum", __LINE__);
        return false;
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(m); ++i) (*fresh)[i] = (*m_data)[i1 + i];
    m_data = std::move(fresh);
    // Both ends are worked out on the old axis, which SetFrequencyAxis then overwrites.
    const double newFirst = m_source.Axis().IndexToFrequency(i1);
    const double newLast = m_source.Axis().IndexToFrequency(end);
    m_source.Axis().SetFrequencyAxis(m_source.Axis().GetResolution(), m, newFirst, m_source.Acquisition().GetDataKind());
    // SetFrequencyAxis is not given the last wavenumber, so it is set afterwards to the value of
    // the old grid.
    m_source.Axis().SetLastWavenumber(newLast);
    m_computed = 1;
    return true;
}

// The mean of the points from x1 to x2, both ends included. It is 0.0 for a reversed range or
// without data, which a caller cannot tell from a true average of 0.
double CSpectrum::GetAverage(double x1, double x2) const
{
    if (x1 > x2 || !m_data) return 0.0;
    const double first = m_source.Axis().GetFirstWavenumber();
    const double last = m_source.Axis().GetLastWavenumber();
    // A range wholly outside the axis collapses onto its nearer end: on an axis from 500 to 600,
    // asking for 700 to 800 averages just the last point.
    x1 = std::clamp(x1, first, last);
    x2 = std::clamp(x2, first, last);
    const unsigned i1 = m_source.Axis().FrequencyToIndex(x1);
    unsigned i2 = m_source.Axis().FrequencyToIndex(x2);
    if (i1 == static_cast<unsigned>(-1) || i2 == static_cast<unsigned>(-1)) return 0.0;
    const uint32_t count = m_data->GetCount();
    if (count == 0) return 0.0;
    if (i2 >= count) i2 = count - 1;
    double sum = 0.0;
    for (unsigned i = i1; i <= i2; ++i) sum += (*m_data)[i];
    // The divisor is formed in doubles to avoid unsigned wrap-around; indexes 2 to 4 give 3.
    return sum / (static_cast<double>(i2) - static_cast<double>(i1) + 1.0);
}

// Subtracts only where the two axes overlap; points outside the overlap, or all of them if there
// is none, stay unchanged.
CSpectrum& CSpectrum::Subtract(const CSpectrum& other)
{
    if (!m_data || !other.m_data) return *this;
    const CProcessingSourceParameters& o = other.m_source;
    const double lo = std::max(m_source.Axis().GetFirstWavenumber(), o.Axis().GetFirstWavenumber());
    const double hi = std::min(m_source.Axis().GetLastWavenumber(), o.Axis().GetLastWavenumber());
    if (hi < lo) return *this;
    const unsigned from = m_source.Axis().FrequencyToIndex(lo);
    const unsigned to = m_source.Axis().FrequencyToIndex(hi);
    if (from == static_cast<unsigned>(-1) || to == static_cast<unsigned>(-1)) return *this;
    const uint32_t count = m_data->GetCount();
    const uint32_t otherCount = other.m_data->GetCount();
    for (unsigned i = from; i <= to; ++i) {
        // Points are matched by wavenumber, not index, so the grids may differ; no interpolation
        // is done. With this axis starting at 500 in steps of 1 and the other at 490 in steps of
        // 2, i = 20 is 520 and j is 15.
        const unsigned j = o.Axis().FrequencyToIndex(m_source.Axis().IndexToFrequency(i));
        // The test on j also catches the off-axis answer, since -1 as unsigned exceeds any valid
        // index.
        if (i < count && j < otherCount) (*m_data)[i] -= (*other.m_data)[j];
    }
    return *this;
}

void CSpectrum::Scale(double factor)
{
    if (!m_data) return;
    for (uint32_t i = 0; i < m_data->GetCount(); ++i) (*m_data)[i] *= factor;
}

// Compares exactly, without a tolerance. A single point counts as constant, no data does not.
bool CSpectrum::IsConstant() const
{
    if (!m_data || m_data->GetCount() == 0) return false;
    const double first = (*m_data)[0];
    for (uint32_t i = 1; i < m_data->GetCount(); ++i)
        if ((*m_data)[i] != first) return false;
    return true;
}

// --- CArbitrarySpectrum ----------------------------------------------------------------------

CArbitrarySpectrum::CArbitrarySpectrum()
{
    // Set at construction so that reading a header can reject files holding another kind.
    m_source.Acquisition().SetDataKind(kKindArbitrarySpectrum);
}
