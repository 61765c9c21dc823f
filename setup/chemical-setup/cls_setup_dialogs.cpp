/*
 * Runs the chemical setup dialog on the given setup data and stores the result into it only when
 * the dialog is accepted.
 */
#include "setup/chemical-setup/cls_setup_dialogs.h"

#include "core/spectra/processing_source_parameters.h"
#include "setup/chemical-setup/molecule_mon_dlg.h"

CClsSetupDialogs::CClsSetupDialogs(CChemicalDatabase& database, std::function<QWidget*()> parent)
    : m_database(database), m_parent(std::move(parent))
{
}

bool CClsSetupDialogs::Edit(CClsSetupDialogData& data, const CProcessingSourceParameters* sourceParameters)
{
    // Without a data source the concentrations convert without a path length.
    const CProcessingSourceParameters none;
    // Declared after none, so the dialog is destroyed first and may refer to those parameters for
    // its whole life.
    CMoleculeMonDlg dialog(sourceParameters ? *sourceParameters : none, m_database, m_parent ? m_parent() : nullptr);
    dialog.LoadFromClsInput(data);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.StoreInto(data);
    return true;
}
