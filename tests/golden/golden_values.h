#pragma once
// The numbers an algorithm gives on a small fixture, compared with the values stored for that
// case in tests/golden/data/<case>.txt. Each value is compared within the tolerance the test
// states beside it; whole numbers (flags, counts, statuses) and text lines compare exactly.
//
// A stored file holds one value a line: key, a tab, and the value (%.17g, or the text). The
// tolerance is not stored: it belongs to the test, with the reason it is what it is.
//
// Writing the files anew: SORVANE_GOLDEN_WRITE=1 makes every case write what it computed over
// its stored file instead of comparing (then `git diff tests/golden/data` shows what moved).
// Do that only for a change of numbers that is understood and explained in its commit.

#include <cstdint>
#include <string>
#include <vector>

// |value - stored| <= relative * scale + absolute, where scale is |stored| for a number and the
// largest |stored| of the series for a series (a transform's small bins carry the rounding of
// its large ones).
struct CGoldenTolerance {
    double relative = 0.0;
    double absolute = 0.0;
};

// Inputs that the single-precision transforms make (the demo library's references are measured
// through the station's interferogram-to-single-beam path) differ between the vectorised and the
// plain kernels by more than rounding once a fit amplifies them; such a case keeps one file for
// each (<name>.txt with the vectorised kernels, <name>_plain.txt without them).
enum class EGoldenKernels { kAlike, kEachTheirOwn };

class CGoldenCase {
public:
    // The case's file is tests/golden/data/<name>.txt (or <name>_plain.txt, see above).
    explicit CGoldenCase(std::string name, EGoldenKernels kernels = EGoldenKernels::kAlike);

    void Number(const std::string& key, double value, CGoldenTolerance tolerance);
    void Whole(const std::string& key, int64_t value);
    void Text(const std::string& key, const std::string& text);
    // Every value, keys "key[i]".
    void Series(const std::string& key, const std::vector<double>& values, CGoldenTolerance tolerance);
    void Series(const std::string& key, const std::vector<float>& values, CGoldenTolerance tolerance);
    // A long series: every step-th value (from 0, the last one always) and the series' sum, sum
    // of squares and sum weighted by the index, which move when any value moves.
    void SampledSeries(const std::string& key, const std::vector<double>& values, int step,
                       CGoldenTolerance tolerance);

    // Compares with the stored file (a gtest failure per value out of its tolerance, per stored
    // value missing, per value not stored), or writes it when SORVANE_GOLDEN_WRITE=1. Prints how
    // many values were compared and the largest difference relative to each one's scale.
    void Check();

    static bool Writing();
    std::string Path() const;

private:
    struct CEntry {
        std::string key;
        enum Kind { kNumber, kWhole, kText } kind;
        double value = 0.0;
        // Values of one group share one scale, the largest |stored| among them (a series, or a
        // sum with the sum of magnitudes it may cancel down from); empty: the value alone.
        std::string group;
        std::string text;
        CGoldenTolerance tolerance;
    };
    void Add(CEntry entry);

    std::string m_name;
    EGoldenKernels m_kernels;
    std::vector<CEntry> m_entries;
};
