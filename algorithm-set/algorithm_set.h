#pragma once
// The station's algorithm set: which algorithm fills each of the eight slots of a
// CSignalProcessingInformation, and the results-file parts of all of them. Both are registered
// when a program that links this library starts; nothing needs to be called.

// Registers the eight algorithms in their slots again (CreateDefaultAlgorithm).
void RegisterDefaultAlgorithms();
// Registers every results-file part of the set again: the chemical definitions, CLS, water-line
// alignment, adaptive background filtering, NEA noise, emission-rate and spectral library search
// sub-headers and the record blocks that go with them, and the results statistics block.
// (Each part's library registers its own when the program starts; this puts back a part that
// was replaced, as tests do.)
void RegisterProcessingResultsFileParts();
