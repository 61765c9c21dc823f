/*
 * Turns emission-rate setups and results into fixed byte layouts and back. Tables of fields give
 * each value its offset, and the same table serves writing and reading. The setup goes in the
 * results file header's sub-header, and each record part looks there for its chemicals and
 * receptors, which fix its size and the order of its values. The setup must be in the header
 * before a record part is sized, written or read. Reading builds into locals and assigns the
 * members last, so a failed read keeps the earlier contents. File exceptions become a status line
 * and a false return.
 */
#include "analysis/emission/emission_rate_results.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/kav_file.h"
#include "core/util/record_layout.h"
#include "core/util/registration_at_start.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"

namespace {
using record_layout::Member;
using record_layout::Number;
using Header = CEmissionRateResultsFileHeader;

// A name fills its field, with no NUL when it is as long as the field.
constexpr record_layout::Text Name(size_t offset)
{
    return {offset, Header::kNameSize, Header::kNameSize};
}

// The sub-header's head; the chemical names and the receptors follow it.
struct CSubHeaderHead {
    int chemicals = 0;
    int receptors = 0;
    std::string tracer;
    float releaseRate = 0.0f;
    int releaseRateUnits = 0;
};

// The fields run without gaps up to byte 42, where the release-rate units end. The rest of the
// head belongs to no field and stays zero because Encode starts from a zeroed buffer. Moving an
// offset changes writing and reading together, and files already written would no longer read
// back.
constexpr auto kSubHeaderHeadFields = record_layout::Fields<Header::kHeadSize>(
    Member(Number<int16_t>{0}, &CSubHeaderHead::chemicals), Member(Number<int16_t>{2}, &CSubHeaderHead::receptors),
    Member(Name(4), &CSubHeaderHead::tracer), Member(Number<float>{36}, &CSubHeaderHead::releaseRate),
    Member(Number<int16_t>{40}, &CSubHeaderHead::releaseRateUnits));
static_assert(kSubHeaderHeadFields.FitAndDoNotOverlap());

constexpr record_layout::Text kChemicalName = Name(0);

// The bearing sits at 38 because the 2-byte units precede it: 32 + 4 + 2 = 38, and 4 more bytes
// give the entry size of 42. An entry is no memory image of CReceptorData and has to go through
// these fields.
constexpr auto kReceptorFields = record_layout::Fields<Header::kReceptorSize>(
    Member(Name(0), &CReceptorData::name), Member(Number<float>{32}, &CReceptorData::distance),
    Member(Number<int16_t>{36}, &CReceptorData::units), Member(Number<float>{38}, &CReceptorData::bearing));
static_assert(kReceptorFields.FitAndDoNotOverlap());

// The record part's head; each chemical's rate and receptor outputs follow it.
struct CRecordHead {
    // Both counts repeat those of the sub-header, so that Decode can refuse a record that does not
    // fit its header.
    int chemicals = 0;
    int receptors = 0;
    int valid = 0;
    float capturePercentage = 0.0f;
};

constexpr auto kRecordHeadFields = record_layout::Fields<CEmissionRateResults::kHeadSize>(
    Member(Number<int16_t>{0}, &CRecordHead::chemicals), Member(Number<int16_t>{2}, &CRecordHead::receptors),
    Member(Number<int16_t>{4}, &CRecordHead::valid), Member(Number<float>{6}, &CRecordHead::capturePercentage));
static_assert(kRecordHeadFields.FitAndDoNotOverlap());

constexpr size_t kRateSize = 8;
constexpr size_t kReceptorOutputSize = 24;
constexpr Number<double> kEmissionRate{0};

constexpr auto kReceptorOutputFields = record_layout::Fields<kReceptorOutputSize>(
    Member(Number<double>{0}, &CEmissionRateReceptorOutput::sigmaY),
    Member(Number<double>{8}, &CEmissionRateReceptorOutput::sigmaZ),
    Member(Number<double>{16}, &CEmissionRateReceptorOutput::concentration));
static_assert(kReceptorOutputFields.FitAndDoNotOverlap());

// Step from one chemical's block to the next, 8 + 24 x 3 = 80 bytes for three receptors. It must
// stay equal to the per-chemical term in GetRecordSize: Encode allocates by that one and places
// the blocks by this one.
size_t ChemicalSize(int receptors)
{
    return kRateSize + kReceptorOutputSize * static_cast<size_t>(receptors);
}

// A short read becomes an end-of-file exception, so the callers' single catch block handles a
// truncated file like any other file error.
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

const CEmissionRateAlgorithmParameters& NoSetup()
{
    // Static, so the returned reference stays valid. Its chemical count of 0 makes the record size
    // 0 and keeps Write and Read from touching the file.
    static const CEmissionRateAlgorithmParameters empty;
    return empty;
}
} // namespace

// --- sub-header ----------------------------------------------------------------------------------------

int CEmissionRateResultsFileHeader::GetSize() const
{
    const int n = parameters.chemicals.GetChemicalCount();
    // Without a chemical the receptors do not count either, which keeps the size equal to what
    // Write puts out. Two chemicals and three receptors give 106 + 64 + 126 = 296 bytes.
    if (n == 0) return 0;
    return kHeadSize + kNameSize * n + kReceptorSize * parameters.receptors.GetCount();
}

// Chemical i starts at 106 + 32 i and receptor j at 106 + 32 n + 42 j; with two chemicals,
// receptor 1 starts at 106 + 64 + 42 = 212.
std::vector<uint8_t> CEmissionRateResultsFileHeader::Encode() const
{
    std::vector<uint8_t> bytes(static_cast<size_t>(GetSize()), 0);
    if (bytes.empty()) return bytes;
    const CChemicalsSelectedForEmission& c = parameters.chemicals;
    const int n = c.GetChemicalCount();
    const int m = parameters.receptors.GetCount();
    CSubHeaderHead head;
    head.chemicals = n;
    head.receptors = m;
    head.tracer = c.GetTracerName();
    head.releaseRate = c.GetReleaseRate();
    head.releaseRateUnits = c.GetReleaseRateUnits();
    kSubHeaderHeadFields.Write(head, bytes.data());
    for (int i = 0; i < n; ++i) kChemicalName.Put(bytes.data() + kHeadSize + kNameSize * i, c.GetChemicalName(i));
    // j stays below the receptor count, so GetReceptor returns no null here.
    for (int j = 0; j < m; ++j)
        kReceptorFields.Write(*parameters.receptors.GetReceptor(j),
                              bytes.data() + kHeadSize + kNameSize * n + kReceptorSize * j);
    return bytes;
}

bool CEmissionRateResultsFileHeader::Write(CKavFile& file, CUserReport& report) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error writing emission rate results file header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// The fixed head comes first, since its counts tell how many names and receptors follow. After a
// refusal or an exception the file position stays where reading stopped.
bool CEmissionRateResultsFileHeader::Read(CKavFile& file, CUserReport& report)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        CSubHeaderHead stored;
        kSubHeaderHeadFields.Read(head, stored);
        const int n = stored.chemicals;
        const int m = stored.receptors;
        // Encode yields no bytes for a setup without chemicals, so a stored head has to hold at
        // least one; zero receptors are acceptable. Without this check the loops would just not
        // run and an empty setup would be taken over.
        if (n < 1 || m < 0) {
            report.StatusLine(StringPrintf("Error reading the emission rate results file header, it holds %d "
                                           "chemicals and %d receptors.",
                                           n, m),
                              true);
            return false;
        }
        // Starting from a copy carries the available chemicals over, which the file does not hold.
        CChemicalsSelectedForEmission chemicals = parameters.chemicals;
        chemicals.RemoveAllChemicals();
        chemicals.SetTracerName(stored.tracer);
        chemicals.SetReleaseRate(stored.releaseRate);
        chemicals.SetReleaseRateUnits(stored.releaseRateUnits);
        for (int i = 0; i < n; ++i) {
            uint8_t name[kNameSize];
            ReadExactly(file, name, kNameSize);
            // The list was emptied above, so i equals its length at each step and the name is
            // appended.
            chemicals.SetChemicalName(i, kChemicalName.Get(name));
        }
        CReceptor receptors;
        for (int j = 0; j < m; ++j) {
            uint8_t p[kReceptorSize];
            ReadExactly(file, p, kReceptorSize);
            CReceptorData receptor;
            kReceptorFields.Read(p, receptor);
            receptors.SetReceptor(j, receptor);
        }
        parameters.chemicals = chemicals;
        parameters.receptors = receptors;
        return true;
    } catch (const CFileException& e) {
        report.StatusLine("Error reading the emission rate results file header, " + GetFileExceptionText(e.m_cause),
                          true);
        return false;
    }
}

// Copies the whole setup, plume geometry included, unlike a round trip through the file.
std::unique_ptr<CResultsFileSubHeader> CEmissionRateResultsFileHeader::Clone() const
{
    return std::make_unique<CEmissionRateResultsFileHeader>(*this);
}

// --- record part -------------------------------------------------------------------------------------------

CEmissionRateResults::CEmissionRateResults(const CResultHdr* header) : m_header(header) {}

// Looked up on each call instead of copied, so a setup changed in the header changes this part's
// size and expected counts at once. The header is held by a plain pointer and must outlive this
// object.
const CEmissionRateAlgorithmParameters& CEmissionRateResults::GetParameters() const
{
    if (m_header)
        if (const auto* sub =
                m_header->GetSubHeaderAs<CEmissionRateResultsFileHeader>(EResultsSubHeader::EmissionRate))
            return sub->parameters;
    return NoSetup();
}

// Two chemicals and three receptors give 2 x 80 + 38 = 198. The casts follow the 16-bit width of
// the stored counts, so 65536 chemicals would count as 0.
int CEmissionRateResults::GetRecordSize(int chemicals, int receptors)
{
    const int n = static_cast<uint16_t>(chemicals);
    const int m = static_cast<uint16_t>(receptors);
    if (n == 0) return 0;
    return n * (24 * m + 8) + kHeadSize;
}

int CEmissionRateResults::GetSize() const
{
    const CEmissionRateAlgorithmParameters& setup = GetParameters();
    return GetRecordSize(setup.chemicals.GetChemicalCount(), setup.receptors.GetCount());
}

bool CEmissionRateResults::MayAppear(const CResultHdr& header) const
{
    // Goes by the header's flag, not by what this object holds; SetEmissionRateParameters derives
    // that flag from the chemical count.
    return header.IsSubHeaderFlagged(EResultsSubHeader::EmissionRate);
}

void CEmissionRateResults::SetOutput(const CEmissionRateOutput& output)
{
    m_output = output;
    m_present = true;
}

// Checks every chemical before building anything, so a failure returns false with the buffer
// empty. Outputs are found by name and laid out in the setup's order. A setup without chemicals
// also leaves the buffer empty but returns true, so callers must go by the return value.
bool CEmissionRateResults::Encode(std::vector<uint8_t>& bytes) const
{
    const CEmissionRateAlgorithmParameters& setup = GetParameters();
    const int n = setup.chemicals.GetChemicalCount();
    const int m = setup.receptors.GetCount();
    bytes.clear();
    if (n == 0) return true;
    for (int i = 0; i < n; ++i) {
        const std::string& name = setup.chemicals.GetChemicalName(i);
        const CEmissionRateChemicalOutput* chemical = m_output.GetChemicalOutput(name);
        if (!chemical) {
            GetReport().Box("Internal error, emission rate chemical output not found for " + name);
            return false;
        }
        // Receptors are indexed from 0, so the count is also the index of the first missing one,
        // which the message shows. Surplus receptor outputs are accepted but not written.
        if (chemical->GetReceptorCount() < m) {
            GetReport().Box(StringPrintf("Internal error, receptor output not found for receptor %d",
                                     chemical->GetReceptorCount()));
            return false;
        }
    }
    bytes.assign(static_cast<size_t>(GetRecordSize(n, m)), 0);
    CRecordHead head;
    head.chemicals = n;
    head.receptors = m;
    head.valid = m_output.IsValid() ? 1 : 0;
    head.capturePercentage = m_output.GetCapturePercentage();
    kRecordHeadFields.Write(head, bytes.data());
    for (int i = 0; i < n; ++i) {
        // The pointers are dereferenced without a test here and below, relying on the checks of
        // the first loop.
        const CEmissionRateChemicalOutput& chemical = *m_output.GetChemicalOutput(setup.chemicals.GetChemicalName(i));
        uint8_t* p = bytes.data() + kHeadSize + ChemicalSize(m) * i;
        kEmissionRate.Put(p, chemical.GetEmissionRate());
        for (int j = 0; j < m; ++j)
            kReceptorOutputFields.Write(*chemical.GetReceptorOutput(j), p + kRateSize + kReceptorOutputSize * j);
    }
    return true;
}

bool CEmissionRateResults::Write(CKavFile& file) const
{
    std::vector<uint8_t> bytes;
    if (!Encode(bytes)) return false;
    if (bytes.empty()) return true;
    try {
        file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& e) {
        GetReport().StatusLine("Error writing emission rate results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// The order of the checks matters: the head must be there before it is read, and the counts are
// compared before the full length, so that the bare head which Read passes on for a mismatched
// record brings the message about the counts. A buffer that is too short returns false without a
// message, and bytes beyond the record size are ignored.
bool CEmissionRateResults::Decode(const uint8_t* bytes, std::size_t size)
{
    const CEmissionRateAlgorithmParameters& setup = GetParameters();
    const int n = setup.chemicals.GetChemicalCount();
    const int m = setup.receptors.GetCount();
    if (size < static_cast<size_t>(kHeadSize)) return false;
    CRecordHead head;
    kRecordHeadFields.Read(bytes, head);
    const int storedN = head.chemicals;
    const int storedM = head.receptors;
    if (storedN != n || storedM != m) {
        GetReport().StatusLine(StringPrintf("Error reading emission rate results, the record holds %d chemicals and %d "
                                       "receptors where the results file header holds %d and %d.",
                                       storedN, storedM, n, m),
                          true);
        return false;
    }
    if (size < static_cast<size_t>(GetRecordSize(n, m))) return false;
    CEmissionRateOutput output;
    // Encode stores 1 or 0, but any nonzero value is taken as computed.
    output.SetComputed(head.valid != 0);
    output.SetCapturePercentage(head.capturePercentage);
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = bytes + kHeadSize + ChemicalSize(m) * i;
        CEmissionRateChemicalOutput chemical;
        chemical.SetEmissionRate(kEmissionRate.Get(p));
        for (int j = 0; j < m; ++j) {
            CEmissionRateReceptorOutput r;
            kReceptorOutputFields.Read(p + kRateSize + kReceptorOutputSize * j, r);
            // The comparisons are false for NaN as well, so a receptor with a NaN sigma reads back
            // as not valid.
            r.valid = r.sigmaY > 0.0 && r.sigmaZ > 0.0;
            chemical.SetReceptorOutput(j, r);
        }
        output.SetChemicalOutput(setup.chemicals.GetChemicalName(i), chemical);
    }
    m_output = output;
    m_present = true;
    return true;
}

bool CEmissionRateResults::Read(CKavFile& file)
{
    const CEmissionRateAlgorithmParameters& setup = GetParameters();
    const int n = setup.chemicals.GetChemicalCount();
    const int m = setup.receptors.GetCount();
    // Write stores nothing for such a setup, so no byte may be taken from the file here. The part
    // still counts as present, with a default output.
    if (n == 0) {
        m_output = CEmissionRateOutput();
        m_present = true;
        return true;
    }
    try {
        std::vector<uint8_t> bytes(kHeadSize);
        ReadExactly(file, bytes.data(), kHeadSize);
        CRecordHead head;
        kRecordHeadFields.Read(bytes.data(), head);
        // The body's length follows from the counts, so it is read only when they match the
        // header's. Otherwise the buffer keeps just the head, and Decode reports the mismatch and
        // refuses it.
        if (head.chemicals == n && head.receptors == m) {
            bytes.resize(static_cast<size_t>(GetRecordSize(n, m)));
            ReadExactly(file, bytes.data() + kHeadSize, static_cast<unsigned>(bytes.size() - kHeadSize));
        }
        return Decode(bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        GetReport().StatusLine("Error reading emission rate results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

// --- the container's side -------------------------------------------------------------------------------------

CEmissionRateResults* GetEmissionRateResults(CResults& record)
{
    return record.GetBlockAs<CEmissionRateResults>(EResultsRecordBlock::EmissionRate);
}

const CEmissionRateResults* GetEmissionRateResults(const CResults& record)
{
    return record.GetBlockAs<CEmissionRateResults>(EResultsRecordBlock::EmissionRate);
}

void SetEmissionRateResults(CResults& record, const CEmissionRateOutput& output)
{
    // A record without an emission-rate part is left as it is, with no message.
    if (CEmissionRateResults* results = GetEmissionRateResults(record)) results->SetOutput(output);
}

void SetEmissionRateParameters(CResultHdr& header, const CEmissionRateAlgorithmParameters& parameters)
{
    auto sub = std::make_unique<CEmissionRateResultsFileHeader>();
    sub->parameters = parameters;
    // A setup without chemicals is still installed, but with flag 0; its sub-header encodes to no
    // bytes, so flag and size agree.
    const uint16_t flag = parameters.chemicals.GetChemicalCount() > 0 ? 1 : 0;
    header.SetSubHeader(EResultsSubHeader::EmissionRate, std::move(sub), flag);
}

// The first factory makes a sub-header with a default setup; the second ties each record part to
// the header it is given, where GetParameters later looks for the setup.
void RegisterEmissionRateResultsParts()
{
    RegisterResultsSubHeader(EResultsSubHeader::EmissionRate,
                             [] { return std::make_unique<CEmissionRateResultsFileHeader>(); });
    RegisterResultsRecordBlock(EResultsRecordBlock::EmissionRate,
                               [](const CResultHdr* header) { return std::make_unique<CEmissionRateResults>(header); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_analysis_emission, RegisterEmissionRateResultsParts);
