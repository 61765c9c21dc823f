// A test of one step that is listed for that step, and then fills the arbitrated results too.
TEST(ClsAlgorithm, Step)
{
    EXPECT_EQ(cls.RunConcentrationDetermination(&a, nullptr, nullptr, nullptr, &a, nullptr, nullptr), kRunSuccess);
    cls.StoreResults(record);
    record.InitializeArbitratedResults();
}
