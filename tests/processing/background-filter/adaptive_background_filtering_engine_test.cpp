#include "processing/background-filter/adaptive_background_filtering_engine.h"

#include "tests/processing/background-filter/abf_test_world.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(AbfUpwindSector, DirectionsAndSpeeds)
{
    struct Case {
        float lower, upper, direction, speed;
        bool upwind;
    } cases[] = {
        // The sector holds north when the lower limit is above the upper one.
        {300, 60, 330, 5, true},
        {300, 60, 30, 5, true},
        {300, 60, 180, 5, false},
        {300, 60, 300, 5, true},
        {300, 60, 60, 5, true},
        {300, 60, 299.9f, 5, false},
        {100, 200, 100, 5, true},
        {100, 200, 200, 5, true},
        {100, 200, 330, 5, false},
        // The wind must be faster than 1.0.
        {100, 200, 150, 1.0f, false},
        {100, 200, 150, 1.01f, true},
        {100, 200, 150, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUpwindWind(c.speed, c.direction, c.lower, c.upper), c.upwind)
            << c.lower << ".." << c.upper << " at " << c.direction << " speed " << c.speed;
}

class AbfEngine : public ::testing::Test {
protected:
    // Runs one frame with a hand-made record; A is not flat.
    bool Frame(CSingleBeam& signal, CResults& record)
    {
        CAbsorbance a = CAbfTestWorld::SomeAbsorbance();
        const auto returned = engine.Run(&world.cls, &signal, &record, &background, &a, output, nullptr);
        ShowAndClearUserReport(engine.Report());
        return returned;
    }
    bool QuietFrame(double factor, double uncertainty = 1.0)
    {
        CSingleBeam s = CAbfTestWorld::Clean(factor);
        auto r = world.Quiet(uncertainty);
        return Frame(s, *r);
    }

    CAbfTestWorld world;
    CAdaptiveBackgroundFilteringEngine engine;
    CSingleBeam background = CAbfTestWorld::Clean();
    CAdaptiveBackgroundFilteringOutput output;
};

TEST_F(AbfEngine, UpwindFramesAfterTheFirstOfARowUpdateTheUpwindBackground)
{
    ASSERT_TRUE(QuietFrame(1.0));  // makes U
    ASSERT_NE(engine.GetUpwindBackground(), nullptr);
    struct Step {
        const char* what;
        bool weather;
        float speed, direction;
        int count;          // U's update count afterwards
        bool previous;      // previous-frame-upwind afterwards
    } steps[] = {
        {"first upwind frame of a row", true, 5, 330, 0, true},
        {"second", true, 5, 30, 1, true},
        {"no weather readings keep the flag", false, 0, 0, 1, true},
        {"third", true, 5, 0, 2, true},
        {"a wind of exactly 1.0 ends the row", true, 1.0f, 330, 2, false},
        {"first again", true, 3, 350, 2, true},
        {"downwind", true, 3, 180, 2, false},
    };
    CSingleBeam s = CAbfTestWorld::Clean(2.0);
    for (const Step& step : steps) {
        auto r = world.Quiet();
        if (step.weather) CAbfTestWorld::SetWind(*r, step.speed, step.direction);
        engine.UpdateUpwindBackground(&s, r.get(), &background);
        ShowAndClearUserReport(engine.Report());
        EXPECT_EQ(engine.GetUpwindUpdateCount(), step.count) << step.what;
        EXPECT_EQ(engine.WasPreviousFrameUpwind(), step.previous) << step.what;
    }
    // U started as B (the source) and took two frames of twice the source: (1 x U + S) / 2,
    // then (2 x U + S) / 3.
    const double u = (2.0 * (1.0 + 2.0) / 2.0 + 2.0) / 3.0;
    EXPECT_NEAR(CAbfTestWorld::At(*engine.GetUpwindBackground(), 10), u * CAbfTestWorld::Source(CAbfTestWorld::X(10)),
                1e-12);
    EXPECT_TRUE(world.log.Has("Upwind background single beam updated"));
    EXPECT_TRUE(world.log.Has("Upwind background single beam not updated"));
}

TEST_F(AbfEngine, UpwindAveragingTurnsExponentialAfterEightFrames)
{
    ASSERT_TRUE(QuietFrame(1.0));
    CSingleBeam s = CAbfTestWorld::Clean(2.0);
    for (int k = 0; k < 9; ++k) {
        auto r = world.Quiet();
        CAbfTestWorld::SetWind(*r, 5, 10);
        engine.UpdateUpwindBackground(&s, r.get(), &background);
        ShowAndClearUserReport(engine.Report());
    }
    // The first frame opened the row; eight running-mean updates took U from 1 to 1 + 8/9.
    EXPECT_EQ(engine.GetUpwindUpdateCount(), 8);
    EXPECT_FALSE(engine.IsUpwindExponential());
    const double x = CAbfTestWorld::X(0), before = CAbfTestWorld::At(*engine.GetUpwindBackground(), 0);
    EXPECT_NEAR(before, (1.0 + 8.0 / 9.0) * CAbfTestWorld::Source(x), 1e-12);
    auto r = world.Quiet();
    CAbfTestWorld::SetWind(*r, 5, 10);
    engine.UpdateUpwindBackground(&s, r.get(), &background);
    ShowAndClearUserReport(engine.Report());
    EXPECT_TRUE(engine.IsUpwindExponential());
    EXPECT_NEAR(CAbfTestWorld::At(*engine.GetUpwindBackground(), 0), (7.0 * before + 2.0 * CAbfTestWorld::Source(x)) / 8.0,
                1e-12);
}

TEST_F(AbfEngine, TheAverageUncertaintyIsARunningMeanThenSmoothed)
{
    // Eight frames of running mean: 1..8 average to 4.5, every one accepted.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_TRUE(engine.EnterUncertainty(k)) << k;
        EXPECT_DOUBLE_EQ(engine.GetAverageUncertainty(), (k + 1) / 2.0) << k;
    }
    EXPECT_TRUE(engine.IsUncertaintyExponential());
    struct Step {
        double m;
        bool accepted;
    } steps[] = {
        {5.0, true},     // below 1.5 a
        {6.74, true},
        {100.0, false},  // refused, but enters limited to 5 a
        {1.0, true},
    };
    for (const Step& step : steps) {
        const double a = engine.GetAverageUncertainty();
        EXPECT_EQ(engine.EnterUncertainty(step.m), step.accepted) << step.m;
        EXPECT_DOUBLE_EQ(engine.GetAverageUncertainty(), (std::min(step.m, 5.0 * a) + 7.0 * a) / 8.0) << step.m;
    }
    // Exactly 1.5 a is refused.
    const double a = engine.GetAverageUncertainty();
    EXPECT_FALSE(engine.EnterUncertainty(1.5 * a));
}

TEST_F(AbfEngine, AcceptedFramesAreAveragedAndCheckedAgainstUpwindEveryEighth)
{
    const double x = CAbfTestWorld::X(20);
    const double b0 = CAbfTestWorld::At(background, 20);
    // Frames of 1.1, 1.2, ... times the source: each a constant absorbance against the old one,
    // so the checks find nothing.
    double expected = b0;
    for (int k = 1; k <= 8; ++k) {
        ASSERT_TRUE(QuietFrame(1.0 + 0.1 * k)) << k;
        EXPECT_TRUE(output.processed);
        EXPECT_TRUE(output.backgroundUpdated);
        // The mean of the old background and the k frames so far.
        expected = (k * expected + (1.0 + 0.1 * k) * CAbfTestWorld::Source(x)) / (k + 1);
        EXPECT_NEAR(CAbfTestWorld::At(background, 20), expected, 1e-12) << k;
        EXPECT_EQ(engine.GetBackgroundUpdateCount(), k == 8 ? 0 : k);
        EXPECT_EQ(engine.IsBackgroundExponential(), k == 8);
    }
    EXPECT_FALSE(output.backgroundReplaced);
    ASSERT_NE(engine.GetClsCopy(), nullptr);
    ASSERT_NE(engine.GetClsCopy()->GetOutput(), nullptr);  // the check ran
    // From now on (7 B + S) / 8.
    ASSERT_TRUE(QuietFrame(3.0));
    EXPECT_NEAR(CAbfTestWorld::At(background, 20), (7.0 * expected + 3.0 * CAbfTestWorld::Source(x)) / 8.0, 1e-12);
    EXPECT_EQ(engine.GetBackgroundUpdateCount(), 1);
    EXPECT_TRUE(world.log.Has("Background single beam updated"));
}

// Frames with a little CO that their own quantification did not report pass one by one; eight
// of them are enough for the check against the clean upwind background to see it, and the
// background is replaced.
TEST_F(AbfEngine, ABackgroundThatTookUpAChemicalIsReplacedByTheUpwindBackground)
{
    CSingleBeam first = CAbfTestWorld::Clean();
    auto r0 = world.Quiet(0.5);
    ASSERT_TRUE(Frame(first, *r0));  // U is the clean source
    for (int k = 0; k < 7; ++k) {
        CSingleBeam s = CAbfTestWorld::Through(400.0, 0.0);
        auto r = world.Quiet(0.5);
        ASSERT_TRUE(Frame(s, *r));
        EXPECT_EQ(output.backgroundReplaced, k == 6) << k;
    }
    EXPECT_TRUE(world.log.Has("CO detected in background in region 0 (1010 - 1190 cm-1)"));
    EXPECT_FALSE(world.log.Has("Methane detected"));
    EXPECT_TRUE(world.log.Has("Replaced background with upwind background single beam"));
    for (int i = 0; i < CAbfTestWorld::kPoints; i += 40)
        EXPECT_EQ(CAbfTestWorld::At(background, i), CAbfTestWorld::At(*engine.GetUpwindBackground(), i)) << i;
    // The background and uncertainty state start again; the upwind state does not.
    EXPECT_EQ(engine.GetBackgroundUpdateCount(), 0);
    EXPECT_FALSE(engine.IsBackgroundExponential());
    EXPECT_EQ(engine.GetAverageUncertainty(), 0.0);
    EXPECT_EQ(engine.GetUncertaintySampleCount(), 0);
    EXPECT_FALSE(engine.IsUncertaintyExponential());
}

TEST_F(AbfEngine, SkippedFramesLeaveTheBackgroundAlone)
{
    const double b0 = CAbfTestWorld::At(background, 30);
    struct Case {
        const char* what;
        std::vector<CAbfTestWorld::Found> chemicals;
        const char* status;
        bool untagged;
    } cases[] = {
        {"methane detected", {{"CO", 0, false, 1}, {"Methane", 250, true, 1}},
         "Skipping update, untagged chemical detected", true},
        // Nothing to judge the frame by; no 0 / 0 enters the average.
        {"no chemical results", {}, "Skipping update, no chemical results in frame", false},
    };
    for (const Case& c : cases) {
        CSingleBeam s = CAbfTestWorld::Clean(1.5);
        auto r = world.Record(c.chemicals);
        ASSERT_TRUE(Frame(s, *r)) << c.what;
        EXPECT_TRUE(output.processed) << c.what;
        EXPECT_FALSE(output.backgroundUpdated) << c.what;
        EXPECT_EQ(output.untaggedChemicalDetected, c.untagged) << c.what;
        EXPECT_EQ(CAbfTestWorld::At(background, 30), b0) << c.what;
        EXPECT_TRUE(world.log.Has(c.status)) << c.what;
        EXPECT_EQ(engine.GetUncertaintySampleCount(), 0) << c.what;
        EXPECT_EQ(engine.GetAverageUncertainty(), 0.0) << c.what;
        EXPECT_FALSE(std::isnan(output.meanUncertainty)) << c.what;
    }
    // Flat spectra.
    CSingleBeam flat = CAbfTestWorld::SingleBeam([](double) { return 2.0; });
    auto r = world.Quiet();
    ASSERT_TRUE(Frame(flat, *r));
    EXPECT_TRUE(world.log.Has("Skipping update, signal single beam is flat"));
    CSingleBeam s = CAbfTestWorld::Clean(1.5);
    CAbsorbance flatA = CAbfTestWorld::SomeAbsorbance();
    flatA.Fill(0.2);
    ASSERT_TRUE(engine.Run(&world.cls, &s, r.get(), &background, &flatA, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    EXPECT_TRUE(world.log.Has("Skipping update, absorbance is flat"));
    EXPECT_EQ(CAbfTestWorld::At(background, 30), b0);

    // A mean uncertainty far above the average, once it is smoothed.
    for (int k = 0; k < 8; ++k) ASSERT_TRUE(QuietFrame(1.0, 1.0));
    const double b = CAbfTestWorld::At(background, 30);
    ASSERT_TRUE(QuietFrame(1.7, 2.0));
    EXPECT_FALSE(output.backgroundUpdated);
    EXPECT_FLOAT_EQ(output.meanUncertainty, 2.0f);
    EXPECT_FLOAT_EQ(output.averageUncertainty, (2.0f + 7.0f) / 8.0f);
    EXPECT_TRUE(world.log.Has("Skipping update, average uncertainty too large"));
    EXPECT_EQ(CAbfTestWorld::At(background, 30), b);
}

TEST_F(AbfEngine, FramesThatCannotBeProcessedAreRefused)
{
    CSingleBeam s = CAbfTestWorld::Clean(1.2);
    CAbsorbance a = CAbfTestWorld::SomeAbsorbance();
    auto r = world.Quiet();
    EXPECT_FALSE(engine.Run(nullptr, &s, r.get(), &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    EXPECT_FALSE(engine.Run(&world.cls, &s, nullptr, &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    auto empty = world.Quiet();
    empty->SetValid(0);
    EXPECT_FALSE(engine.Run(&world.cls, &s, empty.get(), &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    CResults headerless(nullptr, 1, 0, 0);
    headerless.SetValid(1);
    EXPECT_FALSE(engine.Run(&world.cls, &s, &headerless, &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    world.cls.SetSelected(false);
    EXPECT_FALSE(engine.Run(&world.cls, &s, r.get(), &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    EXPECT_EQ(engine.GetUpwindBackground(), nullptr);
}

// Tagged CO in the frame: it is subtracted, the frame is quantified again without it, and the
// cleaned frame goes into the background; the upwind background is left alone.
TEST_F(AbfEngine, TaggedChemicalsAreRemovedBeforeTheFrameIsAveraged)
{
    CSingleBeam s = CAbfTestWorld::Through(300.0, 0.0);
    CAbsorbance a = CAbfTestWorld::AbsorbanceOf(s, background);
    auto r = world.Record({{"CO", 300.0, true, 2.0}, {"Methane", 0.0, false, 2.0}});
    CAbfTestWorld::SetWind(*r, 5, 0);
    ASSERT_TRUE(engine.Run(&world.cls, &s, r.get(), &background, &a, output, nullptr));
    ShowAndClearUserReport(engine.Report());
    EXPECT_TRUE(world.log.Has("Tagged chemicals removed"));
    EXPECT_TRUE(output.backgroundUpdated);
    EXPECT_FALSE(output.untaggedChemicalDetected);
    const double x = CAbfTestWorld::X(100);  // 1050 cm-1, the CO peak
    ASSERT_EQ(x, 1050.0);
    EXPECT_NEAR(CAbfTestWorld::At(a, 100), 0.0, 1e-9);
    EXPECT_NEAR(CAbfTestWorld::At(s, 100), CAbfTestWorld::Source(x), 1e-9);
    EXPECT_NEAR(CAbfTestWorld::At(background, 100), CAbfTestWorld::Source(x), 1e-9);
    // The record was quantified again; the tagged chemical keeps its stored result.
    EXPECT_EQ(r->GetArbitratedResults()[0].concentration, 300.0);
    EXPECT_EQ(r->GetArbitratedResults()[1].GetName(), "Methane");
    EXPECT_NE(r->GetArbitratedResults()[1].uncertainty, 2.0);
    EXPECT_EQ(engine.GetUpwindUpdateCount(), 0);
    EXPECT_FALSE(engine.WasPreviousFrameUpwind());
}

// When the tagged chemical cannot be removed, the frame, which still holds it, is not
// averaged, and its absorbance is left as it was measured.
TEST(AbfEngineTags, AFrameWhoseTagsCannotBeRemovedIsNotAveraged)
{
    struct Case {
        const char* what;
        std::function<void(CAbfTestWorld&, std::vector<CAbfTestWorld::Found>&)> spoil;
        const char* status;  // the failure's own message, when it has one
    } cases[] = {
        {"the reference is gone", [](CAbfTestWorld& w, auto&) { std::remove(w.coPath.c_str()); }, nullptr},
        {"the reference is of another resolution",
         [](CAbfTestWorld& w, auto&) { w.WriteReference(w.coPath, CAbfTestWorld::CoBand, 4.0); }, "Resolution mismatch"},
        {"the chemical has no CLS entry",
         [](CAbfTestWorld& w, auto& found) {
             auto p = w.parameters;
             p.chemicalsToSubtract = {"CO", "Ozone"};
             SetAdaptiveBackgroundFilteringParameters(w.header, p);
             found.push_back({"Ozone", 50.0, true, 2.0});
         },
         "Tagged chemical Ozone has no CLS setup entry"},
    };
    for (const Case& c : cases) {
        CAbfTestWorld w;
        CAdaptiveBackgroundFilteringEngine engine;
        CSingleBeam b = CAbfTestWorld::Clean();
        std::vector<CAbfTestWorld::Found> found = {{"CO", 300.0, true, 2.0}, {"Methane", 0.0, false, 2.0}};
        c.spoil(w, found);
        auto r = w.Record(found);
        CSingleBeam s = CAbfTestWorld::Through(300.0, 0.0);
        CAbsorbance a = CAbfTestWorld::AbsorbanceOf(s, b);
        const double measured = CAbfTestWorld::At(a, 100), signal = CAbfTestWorld::At(s, 100);
        const double b0 = CAbfTestWorld::At(b, 100);
        CAdaptiveBackgroundFilteringOutput o;
        ASSERT_TRUE(engine.Run(&w.cls, &s, r.get(), &b, &a, o, nullptr)) << c.what;
        ShowAndClearUserReport(engine.Report());
        EXPECT_FALSE(o.backgroundUpdated) << c.what;
        EXPECT_EQ(CAbfTestWorld::At(b, 100), b0) << c.what;
        EXPECT_EQ(CAbfTestWorld::At(a, 100), measured) << c.what;
        EXPECT_EQ(CAbfTestWorld::At(s, 100), signal) << c.what;
        EXPECT_EQ(r->GetArbitratedResults()[0].concentration, 300.0) << c.what;
        EXPECT_TRUE(w.log.Has("Skipping update, tagged chemicals could not be removed")) << c.what;
        if (c.status) {
            EXPECT_TRUE(w.log.Has(c.status)) << c.what;
        }
        EXPECT_FALSE(w.log.Has("Tagged chemicals removed")) << c.what;
    }
}

} // namespace
