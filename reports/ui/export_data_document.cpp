// The export dialog over a data document.

#include "reports/ui/export_data_dialog.h"

#include "analysis/nea/nea_noise_results.h"
#include "view-document/document_dialogs.h"
#include "view-document/data_view_document.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/single_beam.h"
#include "core/results/results.h"
#include "core/spectra/absorbance.h"

#include <memory>

namespace {
// The null test comes first because a document may have no such spectrum; an existing spectrum
// without valid data counts as absent too.
bool HoldsData(const CSpectrum* spectrum) { return spectrum && spectrum->IsValid(); }

} // namespace

CExportDataAvailability ReadExportDataAvailability(const IDataViewDocument& document)
{
    CExportDataAvailability a;
    a.signalInterferogram = HoldsData(document.GetSignalInterferogram());
    a.backgroundInterferogram = HoldsData(document.GetBackgroundInterferogram());
    a.absorbance = HoldsData(document.GetAbsorbance());
    a.transmittance = HoldsData(document.GetTransmittance());
    a.signalSingleBeam = HoldsData(document.GetSignalSingleBeam());
    a.backgroundSingleBeam = HoldsData(document.GetBackgroundSingleBeam());
    // Frame indices start at 1 and include the highest. Frames without an output are passed over,
    // so five frames with outputs at 2 and 4 count as 2. Without results or without this block the
    // count stays 0, which disables the NEA button.
    if (const CResults* results = document.GetResults())
        if (const auto* nea = results->GetBlockAs<CNeaNoiseResults>(EResultsRecordBlock::NeaNoise))
            for (int k = 1; k <= nea->GetHighestFrameIndex(); ++k)
                if (nea->GetFrameOutput(k)) ++a.neaResults;
    return a;
}

// The choice is written only after OK; on Cancel the caller's values remain.
bool RunExportDataDialog(IDataViewDocument& document, CExportDataChoice& choice, QWidget* parent)
{
    // Availability is read once, before the dialog opens, and the dialog works on that copy.
    CExportData dialog(ReadExportDataAvailability(document), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The choice carries the button texts, not the ids, so both tables' texts must match what the
    // export command expects.
    choice.data = CExportData::DataKindText(dialog.GetDataKind());
    choice.format = CExportData::FileFormatText(dialog.GetFileFormat());
    choice.path = dialog.GetExportFilePath();
    return true;
}

