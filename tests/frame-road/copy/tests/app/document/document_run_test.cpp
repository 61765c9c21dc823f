// A test that writes the road again by hand.
TEST(DocumentRun, Frames)
{
    execution.RunConcentrationDetermination(&frame, background, signal, absorbance, transmittance, &record, nullptr);
    record.InitializeArbitratedResults();
    execution.RunResultsModifying(&frame, background, signal, absorbance, transmittance, &record, nullptr);
    execution.RunResultsProcessing(&frame, background, signal, absorbance, transmittance, &record, nullptr);
}
