/*
 * Keeps the chemical setup of the CLS algorithm: copies it, writes it to and reads it from a setup
 * file section, and lets the user edit it. A new setup is built or edited apart from the current
 * one and goes in through SetSetup, which also drops the solvers made for the old one. Reading and
 * editing then mark the algorithm as selected, while a failed read deselects it.
 */
#include "processing/cls/cls_algorithm.h"

#include "processing/cls/cls_results_records.h"

#include "core/spectra/spectrum.h"
#include "core/util/frequency_range.h"
#include "platform/user_interaction.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/cls_setup/cls_setup_editor.h"
#include "processing/framework/spi_data_source_description.h"
#include "processing/framework/spi_text.h"

#include <filesystem>

CCLSAlgorithm::CCLSAlgorithm(int polynomialDegree) : m_polynomialDegree(polynomialDegree) {}

// Setup and output are copied in depth, so the two algorithms share nothing that either may
// change. The solvers are left out on purpose: their member initializer gives the copy an empty
// collection.
CCLSAlgorithm::CCLSAlgorithm(const CCLSAlgorithm& other)
    : CAlgorithm(other),
      m_setup(other.m_setup ? std::make_unique<CClsInput>(*other.m_setup) : nullptr),
      m_polynomialDegree(other.m_polynomialDegree),
      m_output(other.m_output ? std::make_unique<CClsOutput>(*other.m_output) : nullptr)
{
}

std::unique_ptr<CAlgorithm> CCLSAlgorithm::Clone() const
{
    return std::make_unique<CCLSAlgorithm>(*this);
}

float CCLSAlgorithm::GetConcentrationDeterminationWeight() const
{
    // Three regions weigh 12.
    return m_setup ? 4.0f * static_cast<float>(m_setup->GetRegionCount()) : 256.0f;
}

bool CCLSAlgorithm::WriteParameters(const std::string& spiPath)
{
    if (!m_setup) {
        Report().Box("The CLS algorithm is selected but has no chemical setup to write.");
        return false;
    }
    CSpiAppendStream out;
    if (!OpenSpiFileForAppending(spiPath, out, Report())) return false;
    out << kSectionName << '\n' << '\n';
    const bool written = m_setup->Write(out, Report());
    out.close();
    // Closed before the state is tested, because buffered text may reach the disk only now and a
    // failure there must count.
    return written && !out.fail();
}

bool CCLSAlgorithm::ReadParameters(const std::string& spiPath, const CSpiDataSourceDescription* description)
{
    std::ifstream in;
    if (!OpenSpiFileForReading(spiPath, in, Report())) {
        Deselect();
        return false;
    }
    if (!FindSpiSection(in, kSectionName)) {
        // A missing section keeps the setup the algorithm had.
        Deselect();
        // A file that simply lacks the section is a success; only a stream error makes this false.
        return !SpiStreamFailed(in);
    }
    auto setup = std::make_unique<CClsInput>();
    const CSpiDataSourceDescription version = description ? *description : CSpiDataSourceDescription();
    // The chemical database rides with the editors of the set's owner: a document's set
    // compares with the program's database, a set nobody handed editors with none.
    if (!setup->Read(in, version, Editor<IChemicalRecordSet>(), Report())) {
        Report().Box("The stream contains invalid CLS algorithm parameters.");
        m_setup.reset();
        Deselect();
        // The section is there but cannot be used: the read of the file has failed.
        return false;
    }
    std::error_code absoluteError;
    // The path is made absolute first, since a bare file name has no parent directory to search.
    // The error code overload keeps a failure from throwing.
    setup->FindMissingReferencesBeside(std::filesystem::absolute(spiPath, absoluteError).parent_path().string());
    SetSetup(std::move(setup));
    SetSelected(true);
    return !SpiStreamFailed(in);
}

bool CCLSAlgorithm::Setup(CSpectrum* source, bool selecting)
{
    // Merely selecting an algorithm that is already valid needs no dialog; false tells the caller
    // that no new validation is needed.
    if (selecting && IsValid()) {
        SetSelected(true);
        return false;
    }
    // Edited as a copy, so a cancelled dialog leaves the current setup and its solvers as they
    // were.
    auto edited = m_setup ? std::make_unique<CClsInput>(*m_setup) : std::make_unique<CClsInput>();
    if (!edited->EditSetup(Editor<IClsSetupEditor>(), source ? &source->GetSourceParameters() : nullptr, Report())) return false;
    SetSetup(std::move(edited));
    SetSelected(true);
    return true;
}


bool IsClsAnalyteChemical(const std::string& name, const CAlgorithm* algorithm)
{
    const auto* cls = dynamic_cast<const CCLSAlgorithm*>(algorithm);
    if (cls == nullptr || cls->GetSetup() == nullptr) return false;
    const CClsInput& setup = *cls->GetSetup();
    for (int i = 0; i < setup.GetChemicalCount(); ++i) {
        const CMolSetup* chemical = setup.GetChemical(i);
        // The search goes on past an entry of this name without the flag, so with duplicate names
        // one flagged entry is enough.
        if (chemical != nullptr && chemical->GetName() == name && chemical->IsAnalyte()) return true;
    }
    return false;
}
