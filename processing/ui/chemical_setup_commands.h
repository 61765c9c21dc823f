#pragma once
// "&Signal Processing Information..." of the chemical setup document: the signal processing
// dialog on a copy of the set, with the document's processing source and its range, the
// resolution changeable. On OK the document takes the copy (modified, setups derived again).

#include "core/util/frequency_range.h"

#include <functional>

class CChemicalSetupDocument;
class CSignalProcessingInformation;
class CSpectrum;

// What edits the copy: true on OK. The program runs CSignalProcessingInformationDialog
// (RunChemicalSetupSignalProcessingDialog); tests may script it.
using ChemicalSetupSignalProcessingEditor = std::function<bool(CSpectrum* source, CSignalProcessingInformation& copy,
                                                               const CFrequencyRange& range, bool resolutionChangeable)>;
bool RunChemicalSetupSignalProcessingDialog(CSpectrum* source, CSignalProcessingInformation& copy,
                                            const CFrequencyRange& range, bool resolutionChangeable);

// Edits a copy of the document's set with the editor; true when the document took the copy.
bool EditChemicalSetupSignalProcessingInformation(CChemicalSetupDocument& document,
                                                  const ChemicalSetupSignalProcessingEditor& editor);
