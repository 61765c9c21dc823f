// A results file written by the chains (by another program, chains_results_writer: the CLS,
// water-line alignment and NEA noise parts in its header and records) converted to text by a
// program that links the converter alone and calls nothing to set up the results file code.

#include "reports/conversion/results_converter.h"
#include "tests/support/shown_report.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(ResultsConversion, AFileOfTheChainsConvertsWithoutASetUpCall)
{
    const char* path = std::getenv("SORVANE_CHAINS_RESULTS");
    ASSERT_NE(path, nullptr) << "SORVANE_CHAINS_RESULTS names the file chains_results_writer wrote";
    CTestSandbox box;
    const std::string text = box.Path("chains.txt");
    ASSERT_TRUE(ConvertResultsToDelimitedText(path, text,
                                              {.weatherData = false,
                                               .emissionRateResults = false,
                                               .librarySearchAverageResults = false,
                                               .librarySearchRegionResults = false,
                                               .includeInterferentRegions = false},
                                              nullptr, CShownReport()));
    EXPECT_TRUE(box.recorder.BoxTexts().empty()) << box.recorder.BoxTexts().front();
    EXPECT_EQ(box.recorder.LastStatus(), "Conversion complete");

    const std::vector<std::string> lines = Lines(ReadTextFile(text));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("\"Source Data File: /data/scene.dat @ ", 0), 0u) << lines[1];
    EXPECT_NE(lines[3].find("\"Arbitrated Results\""), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("\"Carbon monoxide\""), std::string::npos) << lines[4];
    // One row for each of the three frames, numbered from 1, each as wide as the header.
    const auto cells = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].rfind(std::to_string(k + 1) + ",", 0), 0u) << rows[k];
        EXPECT_EQ(cells(rows[k]), cells(lines[3])) << rows[k];
        EXPECT_EQ(rows[k].find("No data"), std::string::npos) << rows[k];
    }
}
