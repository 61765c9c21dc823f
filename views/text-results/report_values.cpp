/*
 * Turns result numbers into report texts, region rows and page positions, and reads two
 * wavenumbers from a binary file. The functions keep no state between calls. FormatReportValue
 * takes its precision from DigitsForUncertainty, and the entries of ListClsRegions are what
 * ClsRegionLabel words.
 */
#include "views/text-results/report_values.h"

#include "core/results/cls_result_record.h"
#include "core/results/results.h"
#include "core/util/number_format.h"
#include "processing/cls_setup/cls_algorithm_parameters.h"

#include <cmath>
#include <cstring>
#include <fstream>

int DigitsForUncertainty(double uncertainty, double concentration, bool zeroIsPositive)
{
    const double la = std::log10(uncertainty);
    const bool laPositive = zeroIsPositive ? la >= 0.0 : la > 0.0;
    // Truncation goes toward zero, so a negative logarithm needs one more step down. Uncertainty
    // 0.05 gives -1 - 3 = -4; with concentration 12.3 (1 after truncation) n is 1 + 4 = 5.
    const int d = static_cast<int>(std::trunc(la)) - (laPositive ? 2 : 3);
    const double lc = std::log10(concentration);
    const bool lcPositive = zeroIsPositive ? lc >= 0.0 : lc > 0.0;
    int n = static_cast<int>(std::trunc(lc)) - d - (lcPositive ? 0 : 1);
    return n < 2 ? 2 : n;
}

QString FormatReportValue(double a, double c, double m, int viewStyle, const QString& notDetectedText)
{
    // Also keeps zero and negative values from the logarithms in DigitsForUncertainty.
    if (c < m || a <= 0.0 || c <= 0.0) {
        if (viewStyle == 1) return notDetectedText;
        return "<" + QString::fromStdString(FormatEngineeringNotation(m, 2));
    }
    if (viewStyle == 1) return QString::asprintf("%.3g", c);
    return QString::fromStdString(FormatEngineeringNotation(c, DigitsForUncertainty(a, c, false)));
}

QString ExceedLevelText(bool belowDetectionLimit, bool hiddenLowConfidence, double c, double warning, double trigger)
{
    if (belowDetectionLimit || hiddenLowConfidence) return "N/A";
    // Trigger is tested first, so a value that reaches both thresholds reads "Trigger"; equality
    // counts as reached.
    if (c >= trigger) return "Trigger";
    if (c >= warning) return "Warning";
    return "None";
}

std::vector<CListedClsRegion> ListClsRegions(const CResults& results, int chemical,
                                             const CClsAlgorithmParameters& parameters)
{
    std::vector<CListedClsRegion> listed;
    const CClsRegionTable& table = results.GetClsRegionResults();
    if (chemical < 0 || chemical >= static_cast<int>(table.size())) return listed;
    const std::vector<CClsResultRecord>& regions = table[static_cast<size_t>(chemical)];
    const int count = std::min(results.GetClsRegionCount(), static_cast<int>(regions.size()));
    for (int r = 0; r < count; ++r) {
        const int role = regions[static_cast<size_t>(r)].GetStatus();
        if ((role != 0 && role != 1) || !parameters.GetRegionParameters(r)) continue;
        // The number comes from the list's size, so skipped regions leave no gap: indices 0 and 2
        // are numbered 1 and 2.
        listed.push_back({static_cast<int>(listed.size()) + 1, r, role});
    }
    return listed;
}

QString ClsRegionLabel(const CListedClsRegion& region)
{
    return QString::asprintf("  region %d", region.number) + (region.role == 1 ? " (c)" : " (i)");
}

int PercentOfReference(double measured, double reference, bool noData)
{
    if (noData || reference == 0.0) return 0;
    const double percent = measured * 100.0 / reference;
    // Converting an infinite or NaN double to int is undefined, so this must precede the cast.
    if (!std::isfinite(percent)) return 0;
    return static_cast<int>(std::trunc(percent));
}

int MoveSectionToNextPage(int y, int needed, int pageHeight, int lineHeight)
{
    if (pageHeight <= 0) return y;
    const int next = (y / pageHeight + 1) * pageHeight;
    return next < y + needed ? next + lineHeight : y;
}

std::optional<std::pair<float, float>> ReadWeightFileWavenumbers(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    unsigned char block[76];
    if (!file.read(reinterpret_cast<char*>(block), sizeof block)) return std::nullopt;
    auto floatAt = [&](int offset) {
        // Assembling the bytes by shifts gives the same bits on any host byte order, and memcpy
        // avoids a misaligned float read at offset 58.
        uint32_t bits = static_cast<uint32_t>(block[offset]) | (static_cast<uint32_t>(block[offset + 1]) << 8) |
                        (static_cast<uint32_t>(block[offset + 2]) << 16) |
                        (static_cast<uint32_t>(block[offset + 3]) << 24);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    return std::make_pair(floatAt(58), floatAt(62));
}
