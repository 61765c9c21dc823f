/*
 * Runs the modal dialogs a document asks for and carries the results back to it.
 * MakeApplicationDocumentDialogs builds one object that keeps the parent window and the two laser
 * sources, and the document calls it through IDocumentDialogs. Methods that run a dialog here work
 * on local values, return false on Cancel before touching the caller's data, and write back only
 * after OK. The others pass the call on to a dialog function or hand out the analysis setup
 * runner.
 */
#include "app/shell/document_dialogs.h"

#include "app/document/document_seams.h"
#include "app/document/document_setup.h"
#include "core/interferogram/interferogram.h"
#include "core/interferogram/laser_wave_number_source.h"
#include "devices/diagnostics/ui/calibration_dialog.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/frame_select_dialog.h"
#include "processing/ui/analysis_setup_dialog.h"
#include "reports/ui/convert_results_dialog.h"
#include "reports/ui/export_data_dialog.h"
#include "setup/configuration-dialogs/path_length_dialog.h"
#include "setup/configuration-dialogs/processing_source_parameters_pages.h"
#include "setup/configuration-dialogs/ftir_setup_dialog.h"
#include "setup/configuration-dialogs/site_params_dialog.h"
#include "views/averaging/concentration_averaging_dialog.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace {

class CApplicationDocumentDialogs : public IDocumentDialogs {
public:
    CApplicationDocumentDialogs(QWidget* parent, const CLaserWaveNumberSource& laser,
                                CSetUpDlg::ServerLaserWaveNumber serverLaser)
        : m_parent(parent), m_laser(laser), m_serverLaser(std::move(serverLaser))
    {
    }

    // The sheet edits a scratch copy of the values; the document stores what OK gives back.
    bool EditProcessingSourceParameters(CSourceParameterValues& values) override
    {
        // Cancel simply drops this scratch object, so the document's values stay as they were.
        CProcessingSourceParameters scratch;
        scratch.Axis().SetFrequencyAxis(values.resolution, 0, values.firstWavenumber, 0);
        scratch.Axis().SetLastWavenumber(values.lastWavenumber);
        scratch.Acquisition().Site().SetRoundTripPathLength(values.roundTripPathLength);
        CProcessingSourceParametersSheet sheet(scratch, values.spectralEditable, m_parent);
        if (sheet.exec() != QDialog::Accepted)
            return false;
        values.roundTripPathLength = scratch.Acquisition().Site().GetRoundTripPathLength();
        // With the spectral fields locked only the path length goes back. The wavenumbers and
        // resolution keep the caller's exact numbers instead of copies that went through the
        // scratch axis.
        if (values.spectralEditable) {
            values.resolution = scratch.Axis().GetResolution();
            values.firstWavenumber = scratch.Axis().GetFirstWavenumber();
            values.lastWavenumber = scratch.Axis().GetLastWavenumber();
        }
        return true;
    }

    bool EditAveragingParameters(CConcentrationAverager& averaging, CAutomaticFileNameScheduler& scheduler) override
    {
        // The leading :: picks the free function; without it the method would call itself without
        // end.
        return ::EditAveragingParameters(averaging, scheduler);
    }

    bool RunExportData(IDataViewDocument& document, CExportDataChoice& choice) override
    {
        return RunExportDataDialog(document, choice, m_parent);
    }

    bool EditFtirSetup(CInterferogram& interferogram) override
    {
        // Every setup starts from the station's configured laser; the dialog may change it
        // for this collection.
        CFtirSetup setup = NewFtirSetup(m_laser);
        CSetUpDlg dialog(setup.laserWaveNumber, m_serverLaser, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog fills in the setup that already holds the configured laser, and the
        // interferogram gets the result in one step.
        dialog.FillSetup(setup);
        interferogram.ApplyFtirSetup(setup);
        return true;
    }

    bool EditSiteParameters(CInterferogram& interferogram) override
    {
        CSiteParamsDlg dialog(m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Starts from a fresh object, so the interferogram receives the dialog's values over the
        // defaults, not a merge with its earlier site parameters.
        CSiteParameters site;
        dialog.FillSite(site);
        interferogram.SetSiteParameters(site);
        return true;
    }

    bool RunCalibrationDialog(CCalGas& gases) override { return ::RunCalibrationDialog(gases, m_parent); }

    // The runner belongs to this object, so the pointer must not be used after the object is gone.
    IAnalysisSetupDialog* AnalysisSetupDialog() override { return &m_analysisSetup; }

    bool SelectFrame(int& frame) override
    {
        // frame is both the number the dialog starts with and the result; Cancel leaves it
        // unchanged.
        CFrameSelectDialog dialog(frame, m_parent);
        if (dialog.DoModal() != IDOK)
            return false;
        frame = dialog.GetFrameNumber();
        return true;
    }

private:
    // A QPointer turns null when the window is destroyed, so a later dialog opens without a parent
    // rather than with a dangling one.
    QPointer<QWidget> m_parent;
    const CLaserWaveNumberSource& m_laser;
    CSetUpDlg::ServerLaserWaveNumber m_serverLaser;
    // The analysis setup checks a background against the data document's source.
    CAnalysisSetupDialogRunner m_analysisSetup{
        [](const CProcessingSourceParameters& background, const CProcessingSourceParameters& source) {
            // The runner passes the background first, while the check takes the source first, so
            // the arguments change places here.
            return CDocumentSetup::CheckBackgroundFrequencyRange(source, background);
        }};
};

} // namespace

std::unique_ptr<IDocumentDialogs> MakeApplicationDocumentDialogs(QWidget* parent, const CLaserWaveNumberSource& laser,
                                                                 std::function<std::optional<double>()> serverLaserWaveNumber)
{
    return std::make_unique<CApplicationDocumentDialogs>(parent, laser, std::move(serverLaserWaveNumber));
}

bool AskPathLength(QWidget* owner, const std::string&, int& pathLength)
{
    CPathLengthDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    pathLength = dialog.GetPathLength();
    return true;
}
