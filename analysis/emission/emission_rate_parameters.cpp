/*
 * Keeps the emission rate setup: tracer, chemicals, receptors and plume path. Edit lets the pages
 * change a copy and takes it over when they are confirmed, while Validate reports problems without
 * changing the setup. WriteSection and ReadSection handle the same fields in the same order, one
 * value to a line, so a change to one needs the matching change to the other. The chemical names
 * are tied to the CLS algorithm, whose analytes Edit offers and Validate checks against.
 */
#include "analysis/emission/emission_rate_parameters.h"

#include "core/util/toolbar_progress_meter_callback.h"
#include "platform/user_report.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/framework/spi_text.h"

#include <cstdio>
#include <sstream>

namespace {
constexpr ProgressColor kValidationBarColor = 0x00FF0000;

const char kUnexpectedEnd[] = "Unexpectedly reached end of file while reading the emission rate algorithm parameters.";

// A number at the start of the next line (blanks before it allowed); the rest of the line is
// dropped. A text that is no number fails the read.
template <typename T>
bool ReadNumberLine(std::istream& in, T& value)
{
    std::string line;
    if (!ReadSpiLine(in, line)) return false;
    std::istringstream text(line);
    // A bad number fails only this local stream. The file stream stays as the line read left it,
    // and callers test that one for the end of the file.
    return static_cast<bool>(text >> value);
}

// Numbers separated by any whitespace, line ends included.
template <typename T>
bool ReadNumber(std::istream& in, T& value)
{
    return static_cast<bool>(in >> value);
}
} // namespace

// A rate of 0.002 gives 2 with unit code 1 and 2000 with code 2. An unknown code gives 0, not the
// unconverted rate.
float ConvertReleaseRateToDisplayUnits(float gramsPerSecond, int units)
{
    switch (units) {
    case 0: return gramsPerSecond;
    case 1: return gramsPerSecond * 1000.0f;
    case 2: return gramsPerSecond * 1000000.0f;
    default: return 0.0f;
    }
}

// The inverse of the conversion above: 2000 with unit code 2 gives 0.002. An unknown code gives 0
// here too.
float ConvertReleaseRateFromDisplayUnits(float value, int units)
{
    switch (units) {
    case 0: return value;
    case 1: return value / 1000.0f;
    case 2: return value / 1000000.0f;
    default: return 0.0f;
    }
}

// --- the chemicals ----------------------------------------------------------------------------------

void CChemicalsSelectedForEmission::SetChemicalName(int i, const std::string& name)
{
    // Any index outside the list appends, so index 10 on a list of two names makes entry 2, not
    // entry 10.
    if (i >= 0 && i < GetChemicalCount())
        m_selected[static_cast<size_t>(i)] = name;
    else
        m_selected.push_back(name);
}

void CChemicalsSelectedForEmission::RemoveChemical(int i)
{
    if (i >= 0 && i < GetChemicalCount()) m_selected.erase(m_selected.begin() + i);
}

void CChemicalsSelectedForEmission::SetAvailableChemical(int i, const std::string& name)
{
    if (i >= 0 && i < static_cast<int>(m_available.size()))
        m_available[static_cast<size_t>(i)] = name;
    else
        m_available.push_back(name);
}

void CChemicalsSelectedForEmission::RemoveAvailableChemical(int i)
{
    if (i >= 0 && i < static_cast<int>(m_available.size())) m_available.erase(m_available.begin() + i);
}

// --- receptors ---------------------------------------------------------------------------------------

const CReceptorData* CReceptor::GetReceptor(int i) const
{
    // The pointer leads into the vector, so it must not be kept across a SetReceptor that grows
    // the list.
    if (i < 0 || i >= GetCount()) return nullptr;
    return &m_receptors[static_cast<size_t>(i)];
}

void CReceptor::SetReceptor(int i, const CReceptorData& data)
{
    if (i < 0) return;
    // Unlike the chemical names, an index past the end grows the list up to it, with default
    // receptors in the gap.
    if (i >= GetCount()) m_receptors.resize(static_cast<size_t>(i) + 1);
    m_receptors[static_cast<size_t>(i)] = data;
}

// --- the setup -------------------------------------------------------------------------------------------

bool CEmissionRateAlgorithmParameters::Validate(const CAlgorithm* clsAlgorithm, CToolBarProgressMeterCallback* progress,
                                                 CUserReport& report) const
{
    if (progress) progress->BeginProgress("Validating ER:", kValidationBarColor);
    // Three fixed checks plus one per chemical share the bar. Four chemicals give 100 / 7 = 14 a
    // step and end at 98; rounding down keeps the sum from passing 100. The 3 also keeps the
    // divisor above zero when no chemical is chosen.
    const uint32_t step = 100u / static_cast<uint32_t>(chemicals.GetChemicalCount() + 3);
    uint32_t done = 0;
    auto advance = [&] {
        done += step;
        if (progress) progress->Progress(done, 100);
    };
    // Problems are collected instead of returned at once, so the user hears of all of them in one
    // pass and EndProgress is reached.
    bool ok = true;
    const std::string notQuantified =
        " is selected for emission rate determination but is not selected for concentration computation.";
    const std::string& tracer = chemicals.GetTracerName();
    if (tracer.empty()) {
        report.Box("A tracer gas must be selected for emission rate processing");
        ok = false;
    }
    advance();
    if (!(chemicals.GetReleaseRate() > 0.0f)) {
        report.Box("The emission rate processing tracer gas must have a release rate greater than 0.0");
        ok = false;
    }
    advance();
    // A missing tracer was reported above; testing for it again here avoids a second message about
    // an empty name.
    if (!tracer.empty() && !IsClsAnalyteChemical(tracer, clsAlgorithm)) {
        report.Box(tracer + notQuantified);
        ok = false;
    }
    advance();
    for (const std::string& name : chemicals.GetChemicalNames()) {
        if (!IsClsAnalyteChemical(name, clsAlgorithm)) {
            report.Box(name + notQuantified);
            ok = false;
        }
        advance();
    }
    if (progress) progress->EndProgress();
    return ok;
}

bool CEmissionRateAlgorithmParameters::Edit(const CAlgorithm* clsAlgorithm, IEmissionRateSetupPages* pages,
                                             CUserReport& report)
{
    confirmed = false;
    // Runs from the end, so that a removal does not shift the entries still to be removed.
    for (int i = static_cast<int>(chemicals.GetAvailableChemicals().size()) - 1; i >= 0; --i)
        chemicals.RemoveAvailableChemical(i);
    // The cast also gives null for a null pointer or an algorithm of another type, so one test
    // covers these cases.
    const auto* cls = dynamic_cast<const CCLSAlgorithm*>(clsAlgorithm);
    if (!cls || !cls->GetSetup()) {
        report.Box("Cannot setup the Emission Rate algorithm before the concentration determination algorithms.");
        return false;
    }
    const CClsInput& setup = *cls->GetSetup();
    // The choices are rebuilt from the current CLS setup on each edit, so a chemical that is no
    // longer an analyte is not offered.
    for (int i = 0; i < setup.GetChemicalCount(); ++i)
        if (setup.GetChemical(i)->IsAnalyte()) chemicals.AddAvailableChemical(setup.GetChemical(i)->GetName());
    // Without pages the setup cannot be edited.
    if (!pages) return false;
    // Cancelling leaves the chosen chemicals, receptors and plume path untouched; only the list of
    // available chemicals and the confirmed flag have changed by then.
    CEmissionRateAlgorithmParameters copy = *this;
    if (!pages->Run(copy)) return false;
    receptors = copy.receptors;
    plume = copy.plume;
    chemicals = copy.chemicals;
    confirmed = true;
    return true;
}

void CEmissionRateAlgorithmParameters::WriteSection(std::ostream& out) const
{
    out << chemicals.GetTracerName() << "\n";
    out << chemicals.GetReleaseRate() << "\n";
    out << chemicals.GetReleaseRateUnits() << "\n";
    // Each count goes before its list because the reader uses it to know how many entries follow.
    out << chemicals.GetChemicalCount() << "\n";
    for (const std::string& name : chemicals.GetChemicalNames()) out << name << "\n";
    out << receptors.GetCount() << "\n";
    for (int j = 0; j < receptors.GetCount(); ++j) {
        const CReceptorData& r = *receptors.GetReceptor(j);
        out << r.name << "\n" << r.distance << "\n" << r.units << "\n" << r.bearing << "\n";
    }
    out << plume.retroDistance << "\n"
        << plume.retroBearing << "\n"
        << plume.retroUnits << "\n"
        << plume.telescopeDistance << "\n"
        << plume.telescopeBearing << "\n"
        << plume.telescopeUnits << "\n"
        << plume.environment << "\n";
}

bool CEmissionRateAlgorithmParameters::ReadSection(std::istream& in, CUserReport& report)
{
    chemicals.RemoveAllChemicals();
    receptors.RemoveAll();
    auto atEnd = [&] {
        // Looks ahead without consuming anything, so a file that stops between two entries gets
        // the message. When the look ahead fails because the stream went bad, no end of file is
        // reported and the next read fails instead.
        if (in.eof() || (in.peek() == std::char_traits<char>::eof() && !in.bad())) {
            report.Box(kUnexpectedEnd);
            return true;
        }
        return false;
    };

    std::string tracer;
    if (!ReadSpiTextLine(in, tracer, 259)) {
        if (!SpiStreamFailed(in)) report.Box(kUnexpectedEnd);
        return false;
    }
    float rate = 0.0f;
    int units = 0;
    int count = 0;
    if (!ReadNumberLine(in, rate) || !ReadNumberLine(in, units) || !ReadNumberLine(in, count)) {
        if (in.eof()) report.Box(kUnexpectedEnd);
        return false;
    }
    // Checked before it drives the loop, so a damaged count cannot make the reader go on for
    // thousands of names.
    if (!CheckSpiCount(count, 1, kMaxChemicals, "chemicals selected for emission rate processing",
                       "The number of chemicals must be at least 1 and no more than " + std::to_string(kMaxChemicals) +
                           ".",
                       report))
        return false;
    chemicals.SetTracerName(tracer);
    chemicals.SetReleaseRate(rate);
    chemicals.SetReleaseRateUnits(units);
    for (int i = 0; i < count; ++i) {
        if (atEnd()) return false;
        std::string name;
        if (!ReadSpiTextLine(in, name, 259)) return false;
        // The list was emptied at the start, so i equals its size and each name is appended.
        chemicals.SetChemicalName(i, name);
    }
    if (atEnd()) return false;
    int receptorCount = 0;
    if (!ReadNumberLine(in, receptorCount)) return false;
    if (!CheckSpiCount(receptorCount, 0, kMaxReceptors, "receptors specified for emission rate processing",
                       "The number of receptors must be greater than 0 and no larger than " +
                           std::to_string(kMaxReceptors) + ".",
                       report))
        return false;
    for (int j = 0; j < receptorCount; ++j) {
        if (atEnd()) return false;
        CReceptorData r;
        if (!ReadSpiTextLine(in, r.name, 259)) return false;
        if (!ReadNumber(in, r.distance) || !ReadNumber(in, r.units) || !ReadNumber(in, r.bearing)) {
            if (in.eof()) report.Box(kUnexpectedEnd);
            return false;
        }
        // The three numbers are read without consuming the line end after the last one. Without
        // this step the next text read would get that leftover instead of the next receptor's
        // name.
        SkipSpiLine(in);
        receptors.SetReceptor(j, r);
    }
    if (atEnd()) return false;
    CPlumeCaptureData p;
    if (!ReadNumberLine(in, p.retroDistance) || !ReadNumberLine(in, p.retroBearing) ||
        !ReadNumberLine(in, p.retroUnits) || !ReadNumberLine(in, p.telescopeDistance) ||
        !ReadNumberLine(in, p.telescopeBearing) || !ReadNumberLine(in, p.telescopeUnits) ||
        !ReadNumberLine(in, p.environment)) {
        if (in.eof()) report.Box(kUnexpectedEnd);
        return false;
    }
    // Assigned only after all seven values were read, so a failure among them keeps the former
    // path, although the chemicals and receptors have already been replaced.
    plume = p;
    return true;
}
