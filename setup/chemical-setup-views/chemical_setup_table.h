#pragma once
// What the chemical setup summary shows, apart from its painting: the table of the analysis
// regions against the displayed chemicals, the detailed block of each chemical and the split of
// the printed summary into pages.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CChemicalDefinitions;
class CClsAlgorithmParameters;

struct CChemicalSetupTable {
    // The CLS regions in which some displayed chemical known to the CLS parameters has a role,
    // in region order, with their ends ("%5.2f").
    std::vector<int> regions;
    std::vector<std::string> regionStarts;
    std::vector<std::string> regionEnds;
    // One line per displayed chemical the CLS parameters know: the name and its letter in each
    // region column ("C" quantified, "I" interferent, "-" neither).
    struct Line {
        std::string name;
        std::vector<std::string> letters;
    };
    std::vector<Line> lines;
    // The chemicals that also have a definition: they get a detailed block.
    std::vector<std::string> detailed;
};

CChemicalSetupTable BuildChemicalSetupTable(const CClsAlgorithmParameters& parameters,
                                            const CChemicalDefinitions* definitions,
                                            const std::vector<std::string>& displayed);

// The twelve lines (label, value) of a chemical's detailed block; the last is empty. Values in
// ppm*m are given through the conversion, followed by the unit's text; a value
// that converts to no number shows "N/A".
using ConcentrationConversion = std::function<double(double value, const std::string& chemical)>;
std::vector<std::pair<std::string, std::string>> DetailedBlockLines(const std::string& chemical,
                                                                     const CClsAlgorithmParameters& parameters,
                                                                     const CChemicalDefinitions& definitions,
                                                                     const ConcentrationConversion& convert,
                                                                     const std::string& unitText);
constexpr int kDetailedBlockLines = 12;

// How the printed summary falls on pages.
struct CChemicalSetupPages {
    int linesPerPage = 1;
    int slices = 1;
    int tablePages = 1;
    // The page of each detailed block and its first line on that page.
    std::vector<std::pair<int, int>> blocks;
    int pageCount = 1;
};

// Lines per page: printable height / text height - 2 (at least 1).
int ChemicalSetupLinesPerPage(int printableHeight, int textHeight);
// Region columns per slice that fit the printable width after the names column (at least 1),
// and the number of slices (at least 1).
int ChemicalSetupSlices(int printableWidth, int nameColumnWidth, int columnWidth, int columns, int* perSlice = nullptr);
// Table pages = the lines rounded up to whole pages, times the slices; the detailed part (its
// heading lines, then blocks that never split) starts on the next page.
CChemicalSetupPages PaginateChemicalSetup(int tableLines, int linesPerPage, int slices, int detailedBlocks,
                                          int detailedHeadingLines);
