#include "analysis/emission/emission_rate_results.h"

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "core/util/registration_at_start.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

using byte_order::GetLE;
using byte_order::GetText;
using byte_order::PutLE;
using byte_order::PutText;

namespace {
void ReadExactly(CKavFile& file, uint8_t* buffer, unsigned size)
{
    if (file.Read(buffer, size) != size) throw CFileException(kFileEndOfFile, 0, file.GetFilePath());
}

void PutName(uint8_t* p, const std::string& name)
{
    PutText(p, CEmissionRateResultsFileHeader::kNameSize, name, CEmissionRateResultsFileHeader::kNameSize);
}

std::string GetName(const uint8_t* p)
{
    return GetText(p, CEmissionRateResultsFileHeader::kNameSize);
}

const CEmissionRateAlgorithmParameters& NoSetup()
{
    static const CEmissionRateAlgorithmParameters empty;
    return empty;
}
} // namespace

// --- sub-header ----------------------------------------------------------------------------------------

int CEmissionRateResultsFileHeader::GetSize() const
{
    const int n = parameters.chemicals.GetChemicalCount();
    if (n == 0) return 0;
    return kHeadSize + kNameSize * n + kReceptorSize * parameters.receptors.GetCount();
}

std::vector<uint8_t> CEmissionRateResultsFileHeader::Encode() const
{
    std::vector<uint8_t> bytes(static_cast<size_t>(GetSize()), 0);
    if (bytes.empty()) return bytes;
    const CChemicalsSelectedForEmission& c = parameters.chemicals;
    const int n = c.GetChemicalCount();
    const int m = parameters.receptors.GetCount();
    PutLE<int16_t>(bytes.data(), static_cast<int16_t>(n));
    PutLE<int16_t>(bytes.data() + 2, static_cast<int16_t>(m));
    PutName(bytes.data() + 4, c.GetTracerName());
    PutLE<float>(bytes.data() + 36, c.GetReleaseRate());
    PutLE<int16_t>(bytes.data() + 40, static_cast<int16_t>(c.GetReleaseRateUnits()));
    for (int i = 0; i < n; ++i) PutName(bytes.data() + kHeadSize + kNameSize * i, c.GetChemicalName(i));
    for (int j = 0; j < m; ++j) {
        const CReceptorData& r = *parameters.receptors.GetReceptor(j);
        uint8_t* p = bytes.data() + kHeadSize + kNameSize * n + kReceptorSize * j;
        PutName(p, r.name);
        PutLE<float>(p + 32, r.distance);
        PutLE<int16_t>(p + 36, static_cast<int16_t>(r.units));
        PutLE<float>(p + 38, r.bearing);
    }
    return bytes;
}

bool CEmissionRateResultsFileHeader::Write(CKavFile& file) const
{
    try {
        const std::vector<uint8_t> bytes = Encode();
        if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error writing emission rate results file header, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CEmissionRateResultsFileHeader::Read(CKavFile& file)
{
    try {
        uint8_t head[kHeadSize];
        ReadExactly(file, head, kHeadSize);
        const int n = GetLE<int16_t>(head);
        const int m = GetLE<int16_t>(head + 2);
        if (n < 1 || m < 0) {
            ShowStatusMessage(StringPrintf("Error reading the emission rate results file header, it holds %d "
                                           "chemicals and %d receptors.",
                                           n, m),
                              true);
            return false;
        }
        CChemicalsSelectedForEmission chemicals = parameters.chemicals;
        chemicals.RemoveAllChemicals();
        chemicals.SetTracerName(GetName(head + 4));
        chemicals.SetReleaseRate(GetLE<float>(head + 36));
        chemicals.SetReleaseRateUnits(GetLE<int16_t>(head + 40));
        for (int i = 0; i < n; ++i) {
            uint8_t name[kNameSize];
            ReadExactly(file, name, kNameSize);
            chemicals.SetChemicalName(i, GetName(name));
        }
        CReceptor receptors;
        for (int j = 0; j < m; ++j) {
            uint8_t p[kReceptorSize];
            ReadExactly(file, p, kReceptorSize);
            receptors.SetReceptor(j, CReceptorData(GetName(p), GetLE<float>(p + 32), GetLE<int16_t>(p + 36),
                                                   GetLE<float>(p + 38)));
        }
        parameters.chemicals = chemicals;
        parameters.receptors = receptors;
        return true;
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading the emission rate results file header, " + GetFileExceptionText(e.m_cause),
                          true);
        return false;
    }
}

std::unique_ptr<CResultsFileSubHeader> CEmissionRateResultsFileHeader::Clone() const
{
    return std::make_unique<CEmissionRateResultsFileHeader>(*this);
}

// --- record part -------------------------------------------------------------------------------------------

CEmissionRateResults::CEmissionRateResults(const CResultHdr* header) : m_header(header) {}

const CEmissionRateAlgorithmParameters& CEmissionRateResults::GetParameters() const
{
    if (m_header)
        if (const auto* sub =
                m_header->GetSubHeaderAs<CEmissionRateResultsFileHeader>(EResultsSubHeader::EmissionRate))
            return sub->parameters;
    return NoSetup();
}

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
    return header.IsSubHeaderFlagged(EResultsSubHeader::EmissionRate);
}

void CEmissionRateResults::SetOutput(const CEmissionRateOutput& output)
{
    m_output = output;
    m_present = true;
}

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
            ShowMessage("Internal error, emission rate chemical output not found for " + name);
            return false;
        }
        if (chemical->GetReceptorCount() < m) {
            ShowMessage(StringPrintf("Internal error, receptor output not found for receptor %d",
                                     chemical->GetReceptorCount()));
            return false;
        }
    }
    bytes.assign(static_cast<size_t>(GetRecordSize(n, m)), 0);
    PutLE<int16_t>(bytes.data(), static_cast<int16_t>(n));
    PutLE<int16_t>(bytes.data() + 2, static_cast<int16_t>(m));
    PutLE<int16_t>(bytes.data() + 4, m_output.IsValid() ? 1 : 0);
    PutLE<float>(bytes.data() + 6, m_output.GetCapturePercentage());
    for (int i = 0; i < n; ++i) {
        const CEmissionRateChemicalOutput& chemical = *m_output.GetChemicalOutput(setup.chemicals.GetChemicalName(i));
        uint8_t* p = bytes.data() + kHeadSize + (24 * m + 8) * i;
        PutLE<double>(p, chemical.GetEmissionRate());
        for (int j = 0; j < m; ++j) {
            const CEmissionRateReceptorOutput& r = *chemical.GetReceptorOutput(j);
            PutLE<double>(p + 8 + 24 * j, r.sigmaY);
            PutLE<double>(p + 16 + 24 * j, r.sigmaZ);
            PutLE<double>(p + 24 + 24 * j, r.concentration);
        }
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
        ShowStatusMessage("Error writing emission rate results, " + GetFileExceptionText(e.m_cause), true);
        return false;
    }
}

bool CEmissionRateResults::Decode(const uint8_t* bytes, std::size_t size)
{
    const CEmissionRateAlgorithmParameters& setup = GetParameters();
    const int n = setup.chemicals.GetChemicalCount();
    const int m = setup.receptors.GetCount();
    if (size < static_cast<size_t>(kHeadSize)) return false;
    const int storedN = GetLE<int16_t>(bytes);
    const int storedM = GetLE<int16_t>(bytes + 2);
    if (storedN != n || storedM != m) {
        ShowStatusMessage(StringPrintf("Error reading emission rate results, the record holds %d chemicals and %d "
                                       "receptors where the results file header holds %d and %d.",
                                       storedN, storedM, n, m),
                          true);
        return false;
    }
    if (size < static_cast<size_t>(GetRecordSize(n, m))) return false;
    CEmissionRateOutput output;
    output.SetComputed(GetLE<int16_t>(bytes + 4) != 0);
    output.SetCapturePercentage(GetLE<float>(bytes + 6));
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = bytes + kHeadSize + (24 * m + 8) * i;
        CEmissionRateChemicalOutput chemical;
        chemical.SetEmissionRate(GetLE<double>(p));
        for (int j = 0; j < m; ++j) {
            const double sigmaY = GetLE<double>(p + 8 + 24 * j);
            const double sigmaZ = GetLE<double>(p + 16 + 24 * j);
            const double concentration = GetLE<double>(p + 24 + 24 * j);
            chemical.SetReceptorOutput(j, {sigmaY, sigmaZ, concentration, sigmaY > 0.0 && sigmaZ > 0.0});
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
    if (n == 0) {
        m_output = CEmissionRateOutput();
        m_present = true;
        return true;
    }
    try {
        std::vector<uint8_t> bytes(kHeadSize);
        ReadExactly(file, bytes.data(), kHeadSize);
        if (GetLE<int16_t>(bytes.data()) == n && GetLE<int16_t>(bytes.data() + 2) == m) {
            bytes.resize(static_cast<size_t>(GetRecordSize(n, m)));
            ReadExactly(file, bytes.data() + kHeadSize, static_cast<unsigned>(bytes.size() - kHeadSize));
        }
        return Decode(bytes.data(), bytes.size());
    } catch (const CFileException& e) {
        ShowStatusMessage("Error reading emission rate results, " + GetFileExceptionText(e.m_cause), true);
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
    if (CEmissionRateResults* results = GetEmissionRateResults(record)) results->SetOutput(output);
}

void SetEmissionRateParameters(CResultHdr& header, const CEmissionRateAlgorithmParameters& parameters)
{
    auto sub = std::make_unique<CEmissionRateResultsFileHeader>();
    sub->parameters = parameters;
    const uint16_t flag = parameters.chemicals.GetChemicalCount() > 0 ? 1 : 0;
    header.SetSubHeader(EResultsSubHeader::EmissionRate, std::move(sub), flag);
}

void RegisterEmissionRateResultsParts()
{
    RegisterResultsSubHeader(EResultsSubHeader::EmissionRate,
                             [] { return std::make_unique<CEmissionRateResultsFileHeader>(); });
    RegisterResultsRecordBlock(EResultsRecordBlock::EmissionRate,
                               [](const CResultHdr* header) { return std::make_unique<CEmissionRateResults>(header); });
}

// Every program that links this library reads and writes these parts without a set-up call.
SORVANE_REGISTER_AT_START(sorvane_registers_analysis_emission, RegisterEmissionRateResultsParts);
