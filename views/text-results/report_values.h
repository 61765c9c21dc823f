#pragma once
// The value rules of the text results report, apart from drawing: the concentration text, the
// exceed-level word, which CLS regions a chemical's detail lists and how they are numbered, the
// calibration gas percentage, and the wavenumbers kept in a neural-network weight file.

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CClsAlgorithmParameters;
class CResults;

// Significant digits that put a value's last digit one decade below the leading digit of its
// uncertainty (at least 2). zeroIsPositive chooses the branch a logarithm of exactly 0 takes.
int DigitsForUncertainty(double uncertainty, double concentration, bool zeroIsPositive);

// The concentration text of the summary tables (values in display units): below detection
// (c < m, a <= 0 or c <= 0) "<" + m in 2 engineering digits, or the not-detected text in the
// TO-16 style; otherwise "%.3g" in TO-16, else engineering notation with the digits the
// uncertainty allows.
QString FormatReportValue(double uncertainty, double concentration, double detectionLimit, int viewStyle,
                          const QString& notDetectedText);

// "N/A" below the detection limit or for a hidden low-confidence frame; else "Trigger",
// "Warning" or "None" by the concentration against the thresholds.
QString ExceedLevelText(bool belowDetectionLimit, bool hiddenLowConfidence, double concentration, double warning,
                        double trigger);

// A region row of the CLS detail: its label number (counted over the listed regions), the
// region index and the role (1 analyte "(c)", 0 interferent "(i)").
struct CListedClsRegion {
    int number = 0;
    int region = 0;
    int role = 0;
};
// The regions of chemical `chemical` (its index in the record's CLS region results) that the
// detail lists: role 1 or 0 and a region the CLS parameters hold.
std::vector<CListedClsRegion> ListClsRegions(const CResults& results, int chemical,
                                             const CClsAlgorithmParameters& parameters);
// "  region %d (c)" or "  region %d (i)".
QString ClsRegionLabel(const CListedClsRegion& region);

// The measured concentration in percent of the reference, truncated; 0 for a reference of 0 or
// a measurement shown as "No data".
int PercentOfReference(double measured, double reference, bool noData);

// A printed section of the needed height that would cross the next page boundary starts one
// line below it: with P the page height, when (y / P + 1) x P < y + needed.
int MoveSectionToNextPage(int y, int needed, int pageHeight, int lineHeight);

// The start and end wavenumbers at bytes 58 and 62 of a weight file (little-endian floats);
// nothing when the file does not open or holds fewer than 76 bytes.
std::optional<std::pair<float, float>> ReadWeightFileWavenumbers(const std::string& path);
