// The concentration averaging over four hours of frames a few minutes apart: a 30-minute and a
// 60-minute continuous window, values below the detection limit and invalid frames among them.
// The averaging files' lines and the last averages kept for the view are compared with their
// stored values.
//
// Tolerance: the files' lines compare as text (they are what the user reads, four significant
// digits); the kept averages, sums of doubles over a period, to 1e-12 of their size.

#include "tests/golden/golden_fixtures.h"
#include "tests/golden/golden_values.h"
#include "tests/reports/averaging/averaging_fixture.h"

namespace golden_averaging {

constexpr CGoldenTolerance kMean{1e-12, 1e-15};

class GoldenAveraging : public AveragingFixture {};

TEST_F(GoldenAveraging, TwoContinuousWindowsOverFourHours)
{
    CGoldenCase golden("averaging");
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 30, 0, 0)}, "w30.avg");
    Window(CAvgSetup::kContinuous, {CAvgTimeSetup(0, 60, 0, 0)}, "w60.avg");
    CGoldenSequence random(31);
    for (int minute = 3; minute <= 250; minute += 4) {
        const double a = 5.0 + 4.0 * random.Next(), b = 0.8 + 0.7 * random.Next();
        const int16_t below = minute % 5 == 0 ? 1 : 0;
        const int16_t invalid = minute % 23 == 0 ? 1 : 0;
        Feed(At(3, 2, 8, 0) + CTimeStampSpan(0, 0, minute, 0, 0),
             {{a, 0.1 * a, 0.4, 0, invalid}, {b, 0.2 * b, 0.5, below, 0}}, minute % 41 == 0);
    }
    for (const char* name : {"w30.avg", "w60.avg"}) {
        const std::vector<std::string> lines = FileLines(name);
        golden.Whole(std::string(name) + " lines", static_cast<int64_t>(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            golden.Text(std::string(name) + " line " + std::to_string(i), lines[i]);
    }
    for (int c = 0; c < engine.GetChemicalCount(); ++c)
        for (int w = 0; w < CConcentrationAverager::kWindows; ++w) {
            const auto& window = engine.GetAverages(c).windows[static_cast<size_t>(w)];
            const std::string key = "chemical " + std::to_string(c) + " window " + std::to_string(w);
            golden.Whole(key + " computed", window.computed);
            golden.Number(key + " mean", window.mean, kMean);
            golden.Number(key + " mean 3 sigma", window.mean3Sigma, kMean);
            golden.Whole(key + " below detection", window.belowDetection);
            golden.Number(key + " maximum", window.maximum, kMean);
            golden.Whole(key + " count", window.count);
        }
    golden.Check();
}

} // namespace golden_averaging
