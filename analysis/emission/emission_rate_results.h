#pragma once
// Emission rates in results files (little-endian), present whenever the header's emission-rate
// flag is set, which happens only for a setup with at least one chosen chemical.
//
// Sub-header, n chemicals and m receptors: i16 n, i16 m, char[32] tracer, f32 release rate
// (g/s), i16 release-rate units, 64 zero bytes, n char[32] chemical names, then per receptor
// char[32] name, f32 distance (m), i16 units, f32 bearing (42 bytes). Texts are NUL-padded and
// fill the field without a NUL when 32 characters long. The plume geometry is not stored.
//
// Record part: i16 n, i16 m, i16 valid, f32 capture percentage, 28 zero bytes, then per chemical
// f64 rate and m x (f64 sigma y, f64 sigma z, f64 concentration). Receptor valid flags are not
// stored: a receptor reads back as valid when both its sigmas are above 0 (true of every
// computed one; uncomputed ones are zeros).

#include "analysis/emission/emission_rate_output.h"
#include "analysis/emission/emission_rate_parameters.h"
#include "core/results/results_file_parts.h"

#include <cstdint>
#include <memory>
#include <vector>

class CResultHdr;
class CResults;

class CEmissionRateResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 106;
    static constexpr int kNameSize = 32;
    static constexpr int kReceptorSize = 42;

    // 0 without a chosen chemical, else 106 + 32 n + 42 m.
    int GetSize() const override;
    // Failures leave logged status lines in the report.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // Replaces the chosen chemicals, tracer, release rate and receptors; the plume geometry and
    // the offered chemicals stay. A head without chemicals, or with a negative count, is refused.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    std::vector<uint8_t> Encode() const;

    CEmissionRateAlgorithmParameters parameters;
};

class CEmissionRateResults : public CResultsRecordBlock {
public:
    static constexpr int kHeadSize = 38;

    explicit CEmissionRateResults(const CResultHdr* header);

    // 0 with no chemicals, else chemicals x (24 x receptors + 8) + 38 (both taken as 16-bit).
    static int GetRecordSize(int chemicals, int receptors);

    int GetSize() const override;
    // Nothing with no chosen chemical. Every chemical must have its output with every receptor
    // (internal-error box and nothing written otherwise); then the part is written whole.
    bool Write(CKavFile& file) const override;
    // The counts stored must be those of the sub-header.
    bool Read(CKavFile& file) override;
    bool MayAppear(const CResultHdr& header) const override;

    bool Encode(std::vector<uint8_t>& bytes) const;
    bool Decode(const uint8_t* bytes, std::size_t size);

    void SetOutput(const CEmissionRateOutput& output);
    const CEmissionRateOutput& GetOutput() const { return m_output; }
    bool IsPresent() const { return m_present; }
    // The setup of the header's sub-header (an empty one without it).
    const CEmissionRateAlgorithmParameters& GetParameters() const;

private:
    const CResultHdr* m_header = nullptr;
    CEmissionRateOutput m_output;
    bool m_present = false;
};

// Copies the output into the record's emission-rate part.
void SetEmissionRateResults(CResults& record, const CEmissionRateOutput& output);
CEmissionRateResults* GetEmissionRateResults(CResults& record);
const CEmissionRateResults* GetEmissionRateResults(const CResults& record);
// Copies the setup into the header's sub-header; the presence flag is set only when a chemical
// is chosen, so that header and records agree.
void SetEmissionRateParameters(CResultHdr& header, const CEmissionRateAlgorithmParameters& parameters);

// Makes the results container create the emission-rate sub-header and record part.
// Done when a program that links this library starts; nobody needs to call it.
void RegisterEmissionRateResultsParts();
