/*
 * Stores a chemical's network result as a fixed head followed by its region results, and reads it
 * back from a file or from bytes in memory. Two field tables say where the members lie, and
 * writing and both ways of reading go through them, so the layouts cannot drift apart. The region
 * count is not a member: it comes from m_regions on writing and sizes m_regions on reading. File
 * trouble becomes a logged status line and a false return, which stops the regions still to come.
 */
#include "core/results/neural_network_result.h"

#include "core/util/byte_order.h"
#include "core/util/file.h"
#include "core/util/record_layout.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cstring>

namespace {
// The limit counts bytes: of a 300-byte name with a limit of 259 the first 259 are passed on,
// while a 20-byte name is passed whole.
std::string Cut(const std::string& text, size_t maxChars)
{
    return byte_order::GetText(reinterpret_cast<const uint8_t*>(text.c_str()), std::min(text.size(), maxChars));
}

using Region = CNeuralNetworkRegionResult;

// Turns a file exception into a status line, so callers only have to pass on the false.
bool WriteBytes(CFile& file, const uint8_t* bytes, unsigned n, const char* failure, CUserReport& report)
{
    try {
        file.Write(bytes, n);
        return true;
    } catch (const CFileException& e) {
        report.StatusLine(failure + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool ReadBytes(CFile& file, uint8_t* bytes, unsigned n, const char* failure, CUserReport& report)
{
    try {
        // A short count arrives without an exception, so it is reported here as an end of file.
        if (file.Read(bytes, n) != n) {
            report.StatusLine(failure + GetFileExceptionText(kFileEndOfFile), true);
            return false;
        }
        return true;
    } catch (const CFileException& e) {
        report.StatusLine(failure + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}
} // namespace

// The head: the name (63 bytes, the 64th stays NUL), the region count, the value, 16 bytes kept as
// they are; the region results follow it.
// The weight file takes 259 bytes; the 260th stays NUL. Read straight into the member: a name read
// from a record already fits, and the setter's cut would copy every name of a history load again.
struct CNeuralNetworkRegionLayout {
    // The last 16 of the 280 bytes belong to no field: writing leaves them zero and reading drops
    // them, unlike the head's m_reserved.
    static constexpr auto kFields = record_layout::Fields<Region::kSize>(
        record_layout::Member(record_layout::Text{0, 259, 259}, &Region::m_weightFile),
        record_layout::Member(record_layout::Number<float>{260}, &Region::m_value));
};
static_assert(CNeuralNetworkRegionLayout::kFields.FitAndDoNotOverlap());

struct CNeuralNetworkResultLayout {
    using Result = CNeuralNetworkResult;
    // The count stands apart from kFields because no member holds it; the assertion below still
    // checks it against the other fields.
    static constexpr record_layout::Number<uint16_t> kRegionCount{64};
    static constexpr auto kFields = record_layout::Fields<Result::kHeadSize>(
        record_layout::Member(record_layout::Text{0, 63, 63}, &Result::m_name),
        record_layout::Member(record_layout::Number<float>{66}, &Result::m_value),
        record_layout::Member(record_layout::Raw<16>{70}, &Result::m_reserved));
};
static_assert(record_layout::FitAndDoNotOverlap(
    CNeuralNetworkResult::kHeadSize, CNeuralNetworkResultLayout::kFields,
    record_layout::Fields<CNeuralNetworkResult::kHeadSize>(CNeuralNetworkResultLayout::kRegionCount)));

// --- region result -----------------------------------------------------------------------------

CNeuralNetworkRegionResult::CNeuralNetworkRegionResult(const std::string& weightFile, float value) : m_value(value)
{
    SetWeightFileName(weightFile);
}

void CNeuralNetworkRegionResult::SetWeightFileName(const std::string& name)
{
    m_weightFile = Cut(name, 259);
}

bool CNeuralNetworkRegionResult::Write(CFile& file, CUserReport& report) const
{
    // Bytes that no field covers go to file as they stand here, so the buffer must start zeroed.
    uint8_t b[kSize] = {};
    CNeuralNetworkRegionLayout::kFields.Write(*this, b);
    return WriteBytes(file, b, kSize, "Error writing neural network region results, ", report);
}

bool CNeuralNetworkRegionResult::Read(CFile& file, CUserReport& report)
{
    uint8_t b[kSize];
    if (!ReadBytes(file, b, kSize, "Error reading neural network region results, ", report)) return false;
    FromBytes(b);
    return true;
}

void CNeuralNetworkRegionResult::FromBytes(const uint8_t* b)
{
    CNeuralNetworkRegionLayout::kFields.Read(b, *this);
}

// --- result --------------------------------------------------------------------------------------

void CNeuralNetworkResult::SetName(const std::string& name)
{
    m_name = Cut(name, 63);
}

bool CNeuralNetworkResult::Write(CFile& file, CUserReport& report) const
{
    uint8_t b[kHeadSize] = {};
    CNeuralNetworkResultLayout::kFields.Write(*this, b);
    CNeuralNetworkResultLayout::kRegionCount.Write(b, m_regions.size());
    if (!WriteBytes(file, b, kHeadSize, "Error writing neural network results, ", report)) return false;
    for (const auto& region : m_regions)
        if (!region.Write(file, report)) return false;
    return true;
}

bool CNeuralNetworkResult::Read(CFile& file, int64_t maxBytes, CUserReport& report)
{
    uint8_t b[kHeadSize];
    if (!ReadBytes(file, b, kHeadSize, "Error reading neural network results, ", report)) return false;
    const uint16_t m = CNeuralNetworkResultLayout::kRegionCount.Get(b);
    // A count of 3 needs 86 + 3 * 280 = 926 bytes, so a maxBytes of 900 is refused. No member has
    // changed by then.
    if (GetRecordSize(m) > maxBytes) {
        report.StatusLine("Error reading neural network results, the result gives " + std::to_string(m) +
                              " region results, more than its record holds. The results file is damaged.",
                          true);
        return false;
    }
    CNeuralNetworkResultLayout::kFields.Read(b, *this);
    // From here on a failed region read leaves the new head and partly filled regions behind, so
    // the object is complete only after true.
    m_regions.assign(m, CNeuralNetworkRegionResult());
    for (auto& region : m_regions)
        if (!region.Read(file, report)) return false;
    return true;
}

// Lets a caller work out GetRecordSize and check it before FromBytes, which tests no bounds
// itself.
uint16_t CNeuralNetworkResult::PeekRegionCount(const uint8_t* head)
{
    return CNeuralNetworkResultLayout::kRegionCount.Get(head);
}

void CNeuralNetworkResult::FromBytes(const uint8_t* b)
{
    const uint16_t m = CNeuralNetworkResultLayout::kRegionCount.Get(b);
    CNeuralNetworkResultLayout::kFields.Read(b, *this);
    m_regions.assign(m, CNeuralNetworkRegionResult());
    // The third region, r = 2, starts at 86 + 2 * 280 = 646.
    for (uint16_t r = 0; r < m; ++r) m_regions[r].FromBytes(b + kHeadSize + static_cast<size_t>(r) * CNeuralNetworkRegionResult::kSize);
}
