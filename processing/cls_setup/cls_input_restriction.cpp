// Removing regions and chemicals from a CLS setup: what the processing source cannot deliver,
// and chemicals whose reference files cannot be opened.

#include "processing/cls_setup/cls_input.h"

#include "core/util/file.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"
#include "platform/user_questions.h"

#include <algorithm>
#include <cstdio>

namespace {
// The format must take one %s and then two doubles, in that order. Text over 511 characters is cut
// off, so a very long name costs the end of the sentence and nothing else.
std::string FormatChemical(const char* format, const std::string& name, double a, double b)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str(), a, b);
    return text;
}

// Sorting has to come first, since std::unique drops only neighbouring duplicates and Contains
// searches by halves. With a count of 4, {3, 1, 1, -1, 7} becomes {1, 3}.
std::vector<int> SortedValidIndices(std::vector<int> indices, int count)
{
    indices.erase(std::remove_if(indices.begin(), indices.end(), [count](int i) { return i < 0 || i >= count; }),
                  indices.end());
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// The list must be in ascending order, as SortedValidIndices returns it; on an unsorted one the
// binary search can miss a value that is there.
bool Contains(const std::vector<int>& sorted, int value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}
} // namespace

// Builds the kept rows, columns and chemicals beside the old ones and swaps them in at the end, so
// both index lists refer to the setup as it was on entry throughout. Lists with no valid index
// leave everything untouched.
void CClsInput::RestrictToFrequencyRange(const std::vector<int>& regionIndices, const std::vector<int>& chemicalIndices,
                                         CUserReport& report)
{
    const std::vector<int> removedRegions = SortedValidIndices(regionIndices, GetRegionCount());
    const std::vector<int> removedChemicals = SortedValidIndices(chemicalIndices, GetChemicalCount());
    if (removedRegions.empty() && removedChemicals.empty()) return;

    // The analyte flags as they were, to check the result against the new matrices.
    std::vector<std::unique_ptr<CMolSetup>> chemicals;
    std::vector<std::string> analyte, interferent;
    for (int c = 0; c < GetChemicalCount(); ++c) {
        if (Contains(removedChemicals, c)) continue;
        std::string analyteRow, interferentRow;
        // Dropping a column moves the later ones down: without region 1 the row "101" becomes
        // "11", and the former region 2 is now region 1. The cells are read through the getters,
        // which answer '0' outside the matrices, so a setup without matrices gives rows of '0'.
        for (int r = 0; r < GetRegionCount(); ++r) {
            if (Contains(removedRegions, r)) continue;
            analyteRow.push_back(GetAnalyteCell(c, r));
            interferentRow.push_back(GetInterferentCell(c, r));
        }
        // The kept chemical moves over as a pointer, so its address does not change. Its old slot
        // is left null, but the vector keeps its size and the loop bound stays right. The removed
        // chemicals are destroyed when m_chemicals is replaced below.
        chemicals.push_back(std::move(m_chemicals[static_cast<std::size_t>(c)]));
        analyte.push_back(std::move(analyteRow));
        interferent.push_back(std::move(interferentRow));
    }
    std::vector<CSpectralRegion> regions;
    for (int r = 0; r < GetRegionCount(); ++r)
        if (!Contains(removedRegions, r)) regions.push_back(m_regions[static_cast<std::size_t>(r)]);

    m_chemicals = std::move(chemicals);
    m_regions = std::move(regions);
    if (m_hasMatrices || !m_chemicals.empty()) {
        m_analyte = std::move(analyte);
        m_interferent = std::move(interferent);
    }
    // Counted only after the new matrices are in place, since the count comes from them.
    m_quantifiedCount = CountQuantified();
    // The region lists follow the new columns, so that every entry's region index names the
    // same region as before.
    BuildChemicalRegionLists();

    // The flags are not recomputed in this function, so a chemical that lost its last analyte
    // region without being listed for removal can show up here as a difference.
    // CheckFrequencyRange lists such chemicals itself. The box is only a notice: the restriction
    // stays in force.
    const auto flagged = std::count_if(m_chemicals.begin(), m_chemicals.end(),
                                       [](const auto& chemical) { return chemical->IsAnalyte(); });
    if (flagged != m_quantifiedCount) report.Box("CClsInput::RestrictToFrequencyRange, Internal application error.");
}

// The collected indices are used twice, first for the status lines and then for the restriction,
// so the lines must be written while the indices still fit the setup.
void CClsInput::CheckFrequencyRange(double first, double last, bool boxes, CUserReport& report)
{
    std::vector<int> regions, chemicals;
    for (int c = 0; c < GetChemicalCount(); ++c) {
        for (int r = 0; r < GetRegionCount(); ++r) {
            const CSpectralRegion& region = m_regions[static_cast<std::size_t>(r)];
            // A region that sticks out on one side goes as a whole: with a range of 600 to 4000,
            // 580 - 620 is removed and 600 - 650 stays.
            if (!(region.GetStart() < first || region.GetEnd() > last)) continue;
            if (std::find(regions.begin(), regions.end(), r) == regions.end()) regions.push_back(r);
            // One lost analyte region removes the chemical altogether, even when it is an analyte
            // in other regions that remain. A chemical that is only an interferent in the lost
            // region stays. The searches keep each index from being listed, and so reported,
            // twice.
            if (IsAnalyteIn(c, r) && std::find(chemicals.begin(), chemicals.end(), c) == chemicals.end())
                chemicals.push_back(c);
        }
    }
    if (regions.empty() && chemicals.empty()) return;

    for (auto r = regions.rbegin(); r != regions.rend(); ++r) {
        const CSpectralRegion& region = m_regions[static_cast<std::size_t>(*r)];
        report.StatusLine(StringPrintf("Cannot process region (%.2f - %.2f) due to the frequency range of the processing "
                                 "source (%.2f - %.2f).",
                                 region.GetStart(), region.GetEnd(), first, last),
                          true);
    }
    for (auto c = chemicals.rbegin(); c != chemicals.rend(); ++c)
        report.StatusLine(FormatChemical("Cannot process chemical %s due to the frequency range of the processing "
                                         "source (%.2f - %.2f).",
                                         m_chemicals[static_cast<std::size_t>(*c)]->GetName(), first, last),
                          true);

    RestrictToFrequencyRange(regions, chemicals, report);
    // Without boxes the setup has still been restricted and the status lines written; only the
    // summary below is left out.
    if (!boxes) return;
    char text[512];
    if (m_chemicals.empty()) {
        std::snprintf(text, sizeof text,
                      "All chemicals cannot be processed due to the frequency range of the processing source "
                      "(%.2f - %.2f).",
                      first, last);
        // No chemical is left at all; the other box is for chemicals that remain but are nowhere
        // analytes, by the count the restriction has just renewed.
        report.Box(text);
    } else if (m_quantifiedCount == 0) {
        std::snprintf(text, sizeof text,
                      "None of the chemicals to be processed for concentration can be processed due to the "
                      "frequency range of the processing source (%.2f - %.2f).",
                      first, last);
        report.Box(text);
    }
}

// Tests only that each file opens, not what it holds. Removal waits until all the files have been
// tried, which keeps the loop's indices valid and lets Cancel leave the setup whole, including
// chemicals the user had already agreed to remove.
bool CClsInput::LoadReferenceFiles(IUserQuestions* questions, CUserReport& report)
{
    std::vector<int> unreadable;
    for (int c = 0; c < GetChemicalCount(); ++c) {
        const std::string& path = m_chemicals[static_cast<std::size_t>(c)]->GetReferenceFile();
        CFile file;
        CFileException error;
        // Opened without denying others access, since the file is only probed and let go at once.
        if (file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error)) {
            file.Abort();
            continue;
        }
        if (questions) {
            // The cause's sentence ends in a full stop of its own; the text adds one.
            std::string cause = GetFileExceptionText(error.m_cause);
            if (!cause.empty() && cause.back() == '.') cause.pop_back();
            char text[1024];
            std::snprintf(text, sizeof text,
                          "Error opening reference file %s due to I/O error %d: %s.\n\nClick Ok to remove this "
                          "chemical from the setup and continue processing, or click Cancel to abort.",
                          path.c_str(), static_cast<int>(error.m_cause), cause.c_str());
            if (questions->Ask(text, MessageButtons::OkCancel, MessageIcon::Exclamation) == MessageAnswer::Cancel)
                return false;
        }
        unreadable.push_back(c);
    }
    RestrictToFrequencyRange({}, unreadable, report);
    return true;
}
