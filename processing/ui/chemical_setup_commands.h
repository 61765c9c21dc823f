#pragma once
// "&Signal Processing Information..." of the chemical setup document: the signal processing
// dialog on a copy of the set, with the document's processing source and its range, the
// resolution changeable. On OK the document takes the copy (modified, setups derived again).

#include "core/util/frequency_range.h"

#include <functional>

class CChemicalSetupDocument;
class CSignalProcessingInformation;
class CSpectrum;

// What edits the copy: true on OK. The program runs CSignalProcessingInformationDialog; tests
// may script it. An empty function restores the dialog.
using ChemicalSetupSignalProcessingEditor = std::function<bool(CSpectrum* source, CSignalProcessingInformation& copy,
                                                               const CFrequencyRange& range, bool resolutionChangeable)>;
void SetChemicalSetupSignalProcessingEditor(ChemicalSetupSignalProcessingEditor editor);

// True when the document took the edited copy.
bool EditChemicalSetupSignalProcessingInformation(CChemicalSetupDocument& document);
