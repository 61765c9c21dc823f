#pragma once
// The parts of results files that the processing chain defines: the chemical definitions and
// water-line alignment sub-headers and the results statistics and water-line alignment blocks
// of each record. Registering them lets the results container read and write files that carry
// them; the program does it at start-up, and every new algorithm set makes sure it is done.

void RegisterProcessingResultsFileParts();
