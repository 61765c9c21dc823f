/*
 * Keeps the choice of chemical groups and turns it into CLS setups, one set for each usable text
 * of an included group, with a summary beside each set. Read and EditGroups change the choice and
 * then go through BuildChemicalSets, which empties both lists and refills them in step, so that
 * one index names the same set in both. SetGroupIncluded and UseChemicalSetTexts only change what
 * the next build starts from. Write stores the choice alone, since the sets can be built again
 * from it and the texts.
 */
#include "analysis/library-search/spectral_library_search_parameters.h"

#include "core/util/array_file_io.h"
#include "core/util/frequency_range.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"
#include "processing/cls/cls_algorithm.h"
#include "processing/cls_setup/chemical_record_set.h"
#include "processing/framework/spi_data_source_description.h"
#include "processing/framework/spi_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

namespace {
// The position is the group index shared by m_groups and the groups table of the texts. Setup
// files store the names themselves, so a renamed entry would no longer match the lines of files
// already saved.
const char* const kGroupNames[kChemicalGroupCount] = {"Aromatics", "Hydrocarbons", "Other Chemicals"};

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // The cast keeps characters above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The version a text's "Script(Version_M.N)" line names; 2.0 when it names none.
CSpiDataSourceDescription TextVersion(const std::string& text)
{
    int major = 2, minor = 0;
    const std::size_t at = text.find("Script(Version_");
    // The numbers are filled from left to right and the rest keep their defaults:
    // "Script(Version_3.1)" gives 3.1, and a line without a second number leaves minor at 0.
    if (at != std::string::npos) std::sscanf(text.c_str() + at, "Script(Version_%d.%d)", &major, &minor);
    return CSpiDataSourceDescription(major, minor);
}

bool ParseCount(const std::string& line, int& value)
{
    const char* text = line.c_str();
    while (*text == ' ' || *text == '\t') ++text;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Rejects trailing text such as "3x", and also numbers too large for a long, because strtol
    // then returns its extreme value, which lies outside these limits. The caller's value is
    // untouched on every failure.
    if (*end != '\0' || v < -1000000 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}
} // namespace

CSpectralLibrarySearchAlgorithmParameters::CSpectralLibrarySearchAlgorithmParameters()
    : m_groups(kChemicalGroupCount, true)
{
}

bool CSpectralLibrarySearchAlgorithmParameters::UseChemicalSetTexts(const CChemicalSetTexts* texts, CUserReport& report)
{
    // Only the pointer is stored, and it is replaced even when the check below fails. Sets already
    // built stay as they are until the next build.
    m_texts = texts ? texts : &BuiltInChemicalSets();
    return CheckChemicalSetGroups(*m_texts, report);
}

// The pointer leads into m_sets, so ClearSets or a rebuild makes it invalid.
const CClsInput* CSpectralLibrarySearchAlgorithmParameters::GetChemicalSet(int index) const
{
    return index >= 0 && index < GetChemicalSetCount() ? &m_sets[static_cast<std::size_t>(index)] : nullptr;
}

CClsInput* CSpectralLibrarySearchAlgorithmParameters::GetChemicalSet(int index)
{
    return index >= 0 && index < GetChemicalSetCount() ? &m_sets[static_cast<std::size_t>(index)] : nullptr;
}

const CClsAlgorithmParameters* CSpectralLibrarySearchAlgorithmParameters::GetClsParameters(int index) const
{
    return index >= 0 && index < GetClsParametersCount() ? &m_setParameters[static_cast<std::size_t>(index)]
                                                         : nullptr;
}

void CSpectralLibrarySearchAlgorithmParameters::SetClsParameters(int index, const CClsAlgorithmParameters& parameters)
{
    if (index < 0) return;
    // Growing the list to index entries makes the append below apply: with 2 entries and index 5,
    // default entries fill 2 to 4 and the copy lands at 5.
    if (index > GetClsParametersCount()) m_setParameters.resize(static_cast<std::size_t>(index));
    if (index == GetClsParametersCount())
        m_setParameters.push_back(parameters);
    else
        m_setParameters[static_cast<std::size_t>(index)] = parameters;
}

std::string CSpectralLibrarySearchAlgorithmParameters::GetGroupName(int index)
{
    if (index >= 0 && index < kChemicalGroupCount) return kGroupNames[index];
    return StringPrintf("Unrecognized chemical group (%d)", index);
}

bool CSpectralLibrarySearchAlgorithmParameters::FindGroup(const std::string& name, int& index)
{
    for (int i = 0; i < kChemicalGroupCount; ++i)
        if (EqualNoCase(name, kGroupNames[i])) {
            index = i;
            return true;
        }
    return false;
}

bool CSpectralLibrarySearchAlgorithmParameters::IsGroupIncluded(int index) const
{
    return index >= 0 && index < static_cast<int>(m_groups.size()) && m_groups[static_cast<std::size_t>(index)];
}

void CSpectralLibrarySearchAlgorithmParameters::SetGroupIncluded(int index, bool included)
{
    if (index >= 0 && index < static_cast<int>(m_groups.size())) m_groups[static_cast<std::size_t>(index)] = included;
}

void CSpectralLibrarySearchAlgorithmParameters::ClearSets()
{
    m_sets.clear();
    m_setParameters.clear();
}

int CSpectralLibrarySearchAlgorithmParameters::GetTotalRegionCount() const
{
    int total = 0;
    for (const auto& set : m_sets) total += set.GetRegionCount();
    return total;
}

bool CSpectralLibrarySearchAlgorithmParameters::Write(std::ostream& out) const
{
    out << m_groups.size() << "\n";
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        out << GetGroupName(static_cast<int>(i)) << "=" << (m_groups[i] ? 1 : 0) << "\n";
    // One test at the end is enough, because a failed stream stays failed and ignores later
    // output.
    return static_cast<bool>(out);
}

bool CSpectralLibrarySearchAlgorithmParameters::Read(std::istream& in, IUserQuestions& questions, CUserReport& report,
                                                     bool* malformed)
{
    if (malformed) *malformed = false;
    std::string line;
    int count = 0;
    if (!ReadSpiLine(in, line) || !ParseCount(line, count)) {
        if (malformed) *malformed = true;
        return false;
    }
    // Groups that no line names keep their current inclusion. A count of 0 or less reads no lines
    // and goes straight to the build.
    for (int i = 0; i < count; ++i) {
        if (!ReadSpiLine(in, line)) {
            if (malformed) *malformed = true;
            return false;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            report.Box("Error parsing spectral library search chemical group inclusion specification: " + line);
            if (malformed) *malformed = true;
            return false;
        }
        int group = -1;
        // Unknown names are skipped without a message. Only the exact text "0" excludes a group;
        // any other value, even an empty one, includes it.
        if (FindGroup(line.substr(0, equals), group)) SetGroupIncluded(group, line.substr(equals + 1) != "0");
    }
    // A failure from here on leaves malformed false, so the caller can tell unreadable lines from
    // sets that could not be built.
    return BuildChemicalSets(nullptr, questions, report);
}

bool CSpectralLibrarySearchAlgorithmParameters::BuildChemicalSets(const CFrequencyRange* range,
                                                                  IUserQuestions& questions, CUserReport& report)
{
    ClearSets();
    // The first flag decides the result, the second only which message an empty build gets.
    bool everyTextParsed = true;
    bool someTextParsed = false;
    const CChemicalSetTexts& texts = *m_texts;
    for (int g = 0; g < kChemicalGroupCount; ++g) {
        if (!IsGroupIncluded(g)) continue;
        for (int t : texts.groups[static_cast<std::size_t>(g)]) {
            if (t < 0 || t >= static_cast<int>(texts.texts.size())) continue;
            const std::string& text = texts.texts[static_cast<std::size_t>(t)];
            std::istringstream in(text);
            if (!FindSpiSection(in, "[CLS_SETUP_PARAMETERS]")) continue;
            CClsInput set;
            // An unreadable text costs only its own set: the loop goes on and the other sets are
            // kept, but the build still returns false.
            if (!set.Read(in, TextVersion(text), ChemicalDatabaseOf(&questions), report)) {
                everyTextParsed = false;
                report.Box("The stream contains invalid spectral library search algorithm parameters.");
                continue;
            }
            someTextParsed = true;
            if (!set.LoadReferenceFiles(&questions, report)) {
                // The user chose to abort rather than go on without a reference.
                ClearSets();
                return false;
            }
            // Has to run before the count below, so that a set left with nothing to quantify in
            // the range is dropped instead of stored.
            if (range) set.CheckFrequencyRange(range->GetStart(), range->GetEnd(), false, report);
            if (set.GetQuantifiedCount() > 0) {
                CClsAlgorithmParameters summary;
                // The summary is taken before the move below, which hands the contents of the set
                // over to the list.
                if (!summary.SetFromClsInput(&set)) {
                    ClearSets();
                    return false;
                }
                m_sets.push_back(std::move(set));
                m_setParameters.push_back(std::move(summary));
            }
            if (SpiStreamFailed(in)) everyTextParsed = false;
        }
    }
    if (m_sets.empty()) {
        // The range is blamed only when one was given and at least one text was read; otherwise
        // the general message is used.
        if (!someTextParsed || !range) {
            report.Box("No spectral library search algorithm parameters were set up.");
        } else {
            report.Box(StringPrintf("None of the chemicals to be processed for concentration can be processed due to "
                                     "the frequency range of the absorbance (%.2f - %.2f).",
                                     range->GetStart(), range->GetEnd()));
        }
    }
    return !m_sets.empty() && !m_setParameters.empty() && everyTextParsed;
}

bool CSpectralLibrarySearchAlgorithmParameters::EditGroups(IUserQuestions& questions, CUserReport& report)
{
    const CUserEditors* editors = questions.Editors();
    const GroupEditor* editor = editors ? editors->Find<GroupEditor>() : nullptr;
    if (!editor || !*editor) return false;
    // The editor works on a copy, so Cancel or a refused selection leaves both the choice and the
    // sets unchanged.
    std::vector<bool> groups = m_groups;
    if (!(*editor)(groups)) return false;
    bool any = false;
    for (bool g : groups) any = any || g;
    if (!any || groups.size() != m_groups.size()) {
        report.Box("At least one of the chemical groups must be selected.");
        return false;
    }
    m_groups = groups;
    return BuildChemicalSets(nullptr, questions, report);
}

bool CSpectralLibrarySearchAlgorithmParameters::ValidateSets(CSpectrum* source, const CFrequencyRange*,
                                                             int solverDegree, CUserReport& report)
{
    if (!source) return false;
    // Without sets the loop does not run and the result is true.
    for (const auto& set : m_sets)
        if (!ValidateClsSetup(set, *source, solverDegree, nullptr, report)) return false;
    return true;
}
