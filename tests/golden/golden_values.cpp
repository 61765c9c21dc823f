/*
 * Gathers the values a test computes as keyed entries, then settles the whole case at once when
 * Check runs. Series and sampled series are broken down into single entries through Add, tagged
 * with a group so that related values share one scale. Check either writes the entries over the
 * stored file or reads that file and compares in both directions, computed against stored and
 * stored against computed. Entries added after Check has run are not compared, so it belongs at
 * the end of a test.
 */
#include "tests/golden/golden_values.h"

#include "core/fft/fft_kernels.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Caps the messages only: failures go on being counted past it, and Check reports the total.
constexpr int kReportedFailures = 12;

std::string FormatNumber(double v)
{
    // 17 significant digits bring a double back bit for bit through strtod; the longest such text,
    // about 24 characters, fits the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// One stored line. The text serves exact comparison and messages, the parsed value serves numbers,
// and used marks keys the test computed, so that leftovers can be reported.
struct CStored {
    std::string text;
    double value = 0.0;
    bool used = false;
};

} // namespace

CGoldenCase::CGoldenCase(std::string name, EGoldenKernels kernels) : m_name(std::move(name)), m_kernels(kernels) {}

bool CGoldenCase::Writing()
{
    const char* w = std::getenv("SORVANE_GOLDEN_WRITE");
    return w && std::string(w) == "1";
}

std::string CGoldenCase::Path() const
{
    // Asked at each call, so the kernels must be chosen before Check and stay the same through the
    // case.
    const bool plain = m_kernels == EGoldenKernels::kEachTheirOwn && !fft_detail::UseAvx2();
    return SourceDir() + "/tests/golden/data/" + m_name + (plain ? "_plain" : "") + ".txt";
}

void CGoldenCase::Add(CEntry entry)
{
    // A repeated key fails the test here but is still appended; a file written with it would be
    // refused on reading.
    for (const CEntry& e : m_entries)
        if (e.key == entry.key) ADD_FAILURE() << m_name << ": the key " << entry.key << " is given twice";
    // A stored line is split at its first tab, so a text may hold tabs but a key may not.
    if (entry.key.find('\t') != std::string::npos || entry.text.find('\n') != std::string::npos)
        ADD_FAILURE() << m_name << ": a key holds a tab or a text a line feed: " << entry.key;
    m_entries.push_back(std::move(entry));
}

void CGoldenCase::Number(const std::string& key, double value, CGoldenTolerance tolerance)
{
    Add({key, CEntry::kNumber, value, {}, {}, tolerance});
}

void CGoldenCase::Whole(const std::string& key, int64_t value)
{
    // Held as a double, so whole numbers compare exactly up to 2^53 in magnitude.
    Add({key, CEntry::kWhole, static_cast<double>(value), {}, {}, {}});
}

void CGoldenCase::Text(const std::string& key, const std::string& text)
{
    Add({key, CEntry::kText, 0.0, {}, text, {}});
}

void CGoldenCase::Series(const std::string& key, const std::vector<double>& values, CGoldenTolerance tolerance)
{
    for (size_t i = 0; i < values.size(); ++i)
        Add({key + "[" + std::to_string(i) + "]", CEntry::kNumber, values[i], key, {}, tolerance});
    // The count makes a changed length show up as a difference of its own.
    Whole(key + ".count", static_cast<int64_t>(values.size()));
}

void CGoldenCase::Series(const std::string& key, const std::vector<float>& values, CGoldenTolerance tolerance)
{
    Series(key, std::vector<double>(values.begin(), values.end()), tolerance);
}

// The step must be positive: it is both the loop's increment and a divisor.
void CGoldenCase::SampledSeries(const std::string& key, const std::vector<double>& values, int step,
                                CGoldenTolerance tolerance)
{
    double sum = 0.0, sumAbs = 0.0, squares = 0.0, moment = 0.0, momentAbs = 0.0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        sum += v;
        sumAbs += std::fabs(v);
        squares += v * v;
        moment += static_cast<double>(i) * v;
        momentAbs += static_cast<double>(i) * std::fabs(v);
    }
    for (size_t i = 0; i < values.size(); i += static_cast<size_t>(step))
        Add({key + "[" + std::to_string(i) + "]", CEntry::kNumber, values[i], key, {}, tolerance});
    // Adds the last value unless the loop already took it, which would repeat its key. With step
    // 4, ten values give 0, 4, 8 and then 9; nine values end at 8 by themselves.
    if (!values.empty() && (values.size() - 1) % static_cast<size_t>(step) != 0)
        Add({key + "[" + std::to_string(values.size() - 1) + "]", CEntry::kNumber, values.back(), key, {}, tolerance});
    Whole(key + ".count", static_cast<int64_t>(values.size()));
    // For the values 3 and -3 the sum is 0 but the sum of magnitudes is 6; sharing a group, both
    // are allowed 6 times the relative tolerance. The squares cannot cancel and need no group.
    Add({key + ".sum", CEntry::kNumber, sum, key + ".sum", {}, tolerance});
    Add({key + ".sum|x|", CEntry::kNumber, sumAbs, key + ".sum", {}, tolerance});
    Add({key + ".sum x^2", CEntry::kNumber, squares, {}, {}, tolerance});
    Add({key + ".sum i*x", CEntry::kNumber, moment, key + ".moment", {}, tolerance});
    Add({key + ".sum i*|x|", CEntry::kNumber, momentAbs, key + ".moment", {}, tolerance});
}

void CGoldenCase::Check()
{
    if (Writing()) {
        std::string text;
        for (const CEntry& e : m_entries)
            text += e.key + "\t" + (e.kind == CEntry::kText ? e.text : FormatNumber(e.value)) + "\n";
        ASSERT_TRUE(WriteTextFile(Path(), text)) << Path();
        std::printf("golden %s: %zu values written to %s\n", m_name.c_str(), m_entries.size(), Path().c_str());
        return;
    }

    std::map<std::string, CStored> stored;
    std::vector<std::string> order;
    {
        const std::string content = ReadTextFile(Path());
        ASSERT_FALSE(content.empty()) << m_name << ": no stored values in " << Path()
                                      << " (SORVANE_GOLDEN_WRITE=1 writes them)";
        std::istringstream in(content);
        for (std::string line; std::getline(in, line);) {
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << m_name << ": a stored line without a tab: " << line;
            CStored s;
            s.text = line.substr(tab + 1);
            s.value = std::strtod(s.text.c_str(), nullptr);
            const std::string key = line.substr(0, tab);
            ASSERT_TRUE(stored.emplace(key, s).second) << m_name << ": the key " << key << " is stored twice";
            order.push_back(key);
        }
    }

    // The scale of each group: its largest stored magnitude.
    std::map<std::string, double> scales;
    // A pass of its own, because the first entry's allowance may depend on a later one. Stored
    // magnitudes are used, so a wrong computed value cannot widen its own tolerance.
    for (const CEntry& e : m_entries) {
        if (e.group.empty()) continue;
        const auto it = stored.find(e.key);
        if (it == stored.end()) continue;
        double& scale = scales[e.group];
        scale = std::max(scale, std::fabs(it->second.value));
    }

    int failures = 0;
    size_t compared = 0;
    double largest = 0.0;
    std::string largestKey;
    for (const CEntry& e : m_entries) {
        const auto it = stored.find(e.key);
        if (it == stored.end()) {
            if (++failures <= kReportedFailures) ADD_FAILURE() << m_name << ": " << e.key << " is not stored";
            continue;
        }
        it->second.used = true;
        ++compared;
        const CStored& s = it->second;
        if (e.kind == CEntry::kText) {
            // The count rises only when the texts differ, and it rises before the cap is tested.
            if (e.text != s.text && ++failures <= kReportedFailures)
                ADD_FAILURE() << m_name << ": " << e.key << "\n  computed: " << e.text << "\n  stored:   " << s.text;
            continue;
        }
        if (e.kind == CEntry::kWhole) {
            if (e.value != s.value && ++failures <= kReportedFailures)
                ADD_FAILURE() << m_name << ": " << e.key << " is " << FormatNumber(e.value) << ", stored "
                              << s.text;
            continue;
        }
        const double scale = e.group.empty() ? std::fabs(s.value) : scales[e.group];
        const double difference = std::fabs(e.value - s.value);
        const bool finite = std::isfinite(e.value) == std::isfinite(s.value);
        // Equal infinities and paired NaNs are accepted here, since their difference is NaN and
        // would fail the tolerance test.
        const bool same = std::isnan(e.value) ? std::isnan(s.value) : e.value == s.value;
        // A scale of 0 would divide by zero; such a value has only its absolute tolerance.
        if (scale > 0.0 && std::isfinite(difference)) {
            const double relative = difference / scale;
            if (relative > largest) {
                largest = relative;
                largestKey = e.key;
            }
        }
        // With both tolerances 1e-4 and a stored 50 standing alone, the allowance is 50 x 1e-4 +
        // 1e-4 = 0.0051.
        const bool within = same || (finite && difference <= e.tolerance.relative * scale + e.tolerance.absolute);
        if (!within && ++failures <= kReportedFailures)
            ADD_FAILURE() << m_name << ": " << e.key << " is " << FormatNumber(e.value) << ", stored " << s.text
                          << " (difference " << difference << ", allowed " << e.tolerance.relative << " x "
                          << scale << " + " << e.tolerance.absolute << ")";
    }
    // Follows the file's order, which the map does not keep. A series that became shorter leaves
    // its old tail keys here.
    for (const std::string& key : order)
        if (!stored[key].used && ++failures <= kReportedFailures)
            ADD_FAILURE() << m_name << ": the stored value " << key << " was not computed";
    if (failures > kReportedFailures)
        ADD_FAILURE() << m_name << ": " << failures << " differences in all, the first " << kReportedFailures
                      << " shown";
    std::printf("golden %s: %zu values compared, largest relative difference %.3g%s%s\n", m_name.c_str(), compared,
                largest, largestKey.empty() ? "" : " at ", largestKey.c_str());
}
