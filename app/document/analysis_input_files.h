#pragma once
// The files a run's analysis reads besides its source and background: the setup file, the
// reference spectra of the CLS chemicals and the neural network's weight files. No output of the
// run may name one of them (core/util/output_path_check.h).

#include "core/util/output_path_check.h"

#include <vector>

class CAlgorithmsExecution;

// Only what a selected algorithm reads: a reference of a CLS setup that is not selected is not
// opened by the run.
std::vector<SNamedFile> AnalysisInputFiles(const CAlgorithmsExecution& execution);
