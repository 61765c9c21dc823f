#include "processing/ui/chemical_setup_commands.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/spectrum.h"
#include "processing/chemical-setup-document/chemical_setup_document.h"
#include "processing/spi/signal_processing_information.h"
#include "processing/ui/signal_processing_information_dialog.h"

#include <QApplication>

namespace {
bool RunDialog(CSpectrum* source, CSignalProcessingInformation& copy, const CFrequencyRange& range, bool changeable)
{
    CSignalProcessingInformationDialog dialog(source, &copy, range, changeable, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

ChemicalSetupSignalProcessingEditor& Installed()
{
    static ChemicalSetupSignalProcessingEditor editor = RunDialog;
    return editor;
}
} // namespace

void SetChemicalSetupSignalProcessingEditor(ChemicalSetupSignalProcessingEditor editor)
{
    Installed() = editor ? std::move(editor) : ChemicalSetupSignalProcessingEditor(RunDialog);
}

bool EditChemicalSetupSignalProcessingInformation(CChemicalSetupDocument& document)
{
    CSpectrum* source = document.GetProcessingSource();
    CSignalProcessingInformation copy(document.GetSet());
    const CFrequencyRange range = source->GetSourceParameters().Axis().GetFrequencyRange();
    if (!Installed()(source, copy, range, true)) return false;
    document.ApplySignalProcessingInformation(copy);
    ShowUserReport(document.GetReport());
    return true;
}
