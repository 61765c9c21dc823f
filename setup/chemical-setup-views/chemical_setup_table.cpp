/*
 * Works out the content and page split of the chemical setup summary from plain values, without
 * painting. BuildChemicalSetupTable picks the regions and lines, DetailedBlockLines gives the text
 * of one block, and the counts from ChemicalSetupLinesPerPage and ChemicalSetupSlices feed
 * PaginateChemicalSetup. The functions keep no state between calls.
 */
#include "setup/chemical-setup-views/chemical_setup_table.h"

#include "core/util/string_printf.h"
#include "processing/chemicals/chemical_definitions.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
std::string FormatInt(int value) { return std::to_string(value); }
} // namespace

// Two passes: the first keeps the regions where a displayed chemical is analyte or interferent,
// the second writes a letter per kept region. regions, regionStarts, regionEnds and each line's
// letters therefore share one index: with regions 0 and 2 kept, letters[1] belongs to region 2.
CChemicalSetupTable BuildChemicalSetupTable(const CClsAlgorithmParameters& parameters,
                                            const CChemicalDefinitions* definitions,
                                            const std::vector<std::string>& displayed)
{
    CChemicalSetupTable table;
    for (int r = 0; r < parameters.GetRegionCount(); ++r) {
        bool used = false;
        for (const std::string& name : displayed) {
            const CClsChemicalAlgorithmParameters* chemical = parameters.LookupChemical(name);
            const unsigned role = chemical ? chemical->GetRole(r) : 0;
            if (role == kRoleAnalyte || role == kRoleInterferent) used = true;
        }
        if (!used) continue;
        const CClsRegionAlgorithmParameters* region = parameters.GetRegionParameters(r);
        table.regions.push_back(r);
        table.regionStarts.push_back(StringPrintf("%5.2f", region ? region->start : 0.0));
        table.regionEnds.push_back(StringPrintf("%5.2f", region ? region->end : 0.0));
    }
    for (const std::string& name : displayed) {
        const CClsChemicalAlgorithmParameters* chemical = parameters.LookupChemical(name);
        if (!chemical) continue;
        CChemicalSetupTable::Line line;
        line.name = name;
        for (int r : table.regions) {
            const unsigned role = chemical->GetRole(r);
            line.letters.push_back(role == kRoleAnalyte ? "C" : role == kRoleInterferent ? "I" : "-");
        }
        table.lines.push_back(std::move(line));
        if (definitions && definitions->Lookup(name)) table.detailed.push_back(name);
    }
    return table;
}

std::vector<std::pair<std::string, std::string>> DetailedBlockLines(const std::string& chemical,
                                                                     const CClsAlgorithmParameters& parameters,
                                                                     const CChemicalDefinitions& definitions,
                                                                     const ConcentrationConversion& convert,
                                                                     const std::string& unitText)
{
    const CClsChemicalAlgorithmParameters* cls = parameters.LookupChemical(chemical);
    const CChemicalDefinition* definition = definitions.Lookup(chemical);
    if (!cls || !definition) return {};
    // A value that is no number (a damaged setup file) says so rather than printing "nan".
    const auto converted = [&](double value) {
        const double shown = convert(value, chemical);
        return std::isfinite(shown) ? StringPrintf("%.2f", shown) + "  " + unitText : std::string("N/A");
    };
    // The number of entries must stay equal to kDetailedBlockLines, because the page split
    // reserves that many lines per block; the empty last pair is the gap before the next block.
    return {
        {"Chemical Name:", chemical},
        {"Reference File:", cls->referenceFile},
        {"CAS Number:", definition->casNumber},
        {"Molecular Mass:", StringPrintf("%.2f", definition->molecularMass)},
        {"Concentration Path Product:", converted(cls->referenceCpl)},
        {"Number of Std Deviations:", StringPrintf("%.2f", cls->detectionLimitFactor)},
        {"TO-16 Detection Limit:", converted(cls->to16DetectionLimit)},
        {"Warning Alarm:", converted(definition->warningLevel)},
        {"Trigger Alarm:", converted(definition->triggerLevel)},
        {"M-Value:", FormatInt(definition->m)},
        {"N-Value:", FormatInt(definition->n)},
        {"", ""},
    };
}

int ChemicalSetupLinesPerPage(int printableHeight, int textHeight)
{
    // A height of 1000 with text of 18 gives 55 - 2 = 53 lines; the inner max keeps a text height
    // of 0 from dividing by zero.
    return std::max(1, printableHeight / std::max(1, textHeight) - 2);
}

int ChemicalSetupSlices(int printableWidth, int nameColumnWidth, int columnWidth, int columns, int* perSlice)
{
    // With 700 printable, 100 for names and 60 per column, 10 columns fit, and 23 columns need (23
    // + 9) / 10 = 3 slices. No columns still count as one slice.
    const int fit = std::max(1, (printableWidth - nameColumnWidth) / std::max(1, columnWidth));
    if (perSlice) *perSlice = fit;
    return std::max(1, (columns + fit - 1) / fit);
}

CChemicalSetupPages PaginateChemicalSetup(int tableLines, int linesPerPage, int slices, int detailedBlocks,
                                          int detailedHeadingLines)
{
    CChemicalSetupPages pages;
    pages.linesPerPage = std::max(1, linesPerPage);
    pages.slices = std::max(1, slices);
    const int linePages = std::max(1, (tableLines + pages.linesPerPage - 1) / pages.linesPerPage);
    pages.tablePages = linePages * pages.slices;
    pages.pageCount = pages.tablePages;
    int page = pages.tablePages + 1;
    int used = detailedHeadingLines;
    for (int b = 0; b < detailedBlocks; ++b) {
        // A block never splits: one that does not fit on the rest of the page starts the next.
        if (used > 0 && used + kDetailedBlockLines > pages.linesPerPage) {
            // With no heading lines, the test on used keeps a block longer than the page from
            // leaving an empty page before it.
            ++page;
            used = 0;
        }
        pages.blocks.emplace_back(page, used);
        used += kDetailedBlockLines;
        // The count moves only with a block, so without blocks the detailed part adds no page, not
        // even for its heading.
        pages.pageCount = page;
    }
    return pages;
}
