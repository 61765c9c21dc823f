/*
 * Edits the document's signal processing set through a copy: the editor changes the copy, and only
 * its OK lets the document apply it and show the resulting report. The copy shields the set but
 * not the source, which the real dialog alters as soon as a resolution button is pressed and
 * restores on Cancel.
 */
#include "processing/ui/chemical_setup_commands.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "processing/chemical-setup-document/chemical_setup_document.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/signal_processing_information_dialog.h"

#include <QApplication>

bool RunChemicalSetupSignalProcessingDialog(CSpectrum* source, CSignalProcessingInformation& copy,
                                            const CFrequencyRange& range, bool changeable)
{
    CSignalProcessingInformationDialog dialog(source, &copy, range, changeable, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool EditChemicalSetupSignalProcessingInformation(CChemicalSetupDocument& document,
                                                  const ChemicalSetupSignalProcessingEditor& editor)
{
    CSpectrum* source = document.GetProcessingSource();
    CSignalProcessingInformation copy(document.GetSet());
    // Needs a document with a processing source, since the range is taken from it before the
    // editor runs.
    const CFrequencyRange range = source->GetSourceParameters().Axis().GetFrequencyRange();
    // An empty editor counts as Cancel; calling it would throw.
    if (!editor || !editor(source, copy, range, true)) return false;
    document.ApplySignalProcessingInformation(copy);
    ShowUserReport(document.GetReport());
    return true;
}
