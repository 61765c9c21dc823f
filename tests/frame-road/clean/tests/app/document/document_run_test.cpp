// A test that runs its frames along the road, and names the steps only in a comment: the
// record.InitializeArbitratedResults() the road makes is not called here.
TEST(DocumentRun, Frames)
{
    const SFrameRoadOutcome road = RunFrameRoad(execution, {&frame, background, signal, absorbance, transmittance},
                                                &record, ShownFrameRoad());
    EXPECT_TRUE(road.Succeeded());
}
