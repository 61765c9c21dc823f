#pragma once
// The "Chemical Setup" dialog: the CLS setup being edited, as a chemical list and a region
// list, with the form of its chemicals ("Chemicals...") and the grid of their roles in the
// regions ("Analysis Regions..."), the TO-16 choice, and clearing the whole setup.

#include "setup/chemical-setup/preliminary_cls_setup.h"
#include "setup/chemical-setup/setup_fields.h"

#include <QDialog>

class CChemicalDatabase;
class CProcessingSourceParameters;
class QCheckBox;
class QPushButton;
struct CClsSetupDialogData;

class CMoleculeMonDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 88;
    enum { IDC_CHEMICALS = 145, IDC_ANALYSIS_REGIONS = 187, IDC_CLEAR_SETUP = 257, IDC_USE_TO16 = 1115 };

    CMoleculeMonDlg(const CProcessingSourceParameters& sourceParameters, CChemicalDatabase& database,
                    QWidget* parent = nullptr);
    ~CMoleculeMonDlg() override;

    // Takes copies of the setup's regions (in order), chemicals and TO-16 flag.
    void LoadFromClsInput(const CClsSetupDialogData& setup);
    void OnInitDialog();
    int exec() override;
    // The edited setup, after OK: the chemicals, the regions and the TO-16 choice.
    void StoreInto(CClsSetupDialogData& setup) const;

    // The region list rebuilt from the chemicals' region entries.
    void RebuildRegionList(bool deleteUnprocessed);

    void OnChemicals();
    void OnAnalysisRegions();
    void OnClearSetup();
    void accept() override;

    bool IsModified() const { return m_bModified; }
    bool IsSetupComplete() const { return m_bSetupComplete; }
    bool GetUseTo16() const;
    CPreliminaryClsSetupList& GetChemicals() { return m_chemicals; }
    CSpectralRegionList& GetRegions() { return m_regions; }

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

private:
    const CProcessingSourceParameters& m_sourceParameters;
    CChemicalDatabase& m_database;
    CDialogControls m_controls;
    bool m_bModified = false;
    CSpectralRegionList m_regions;
    CPreliminaryClsSetupList m_chemicals;
    bool m_bSetupComplete = false;
    bool m_bLoadedTo16 = false;
    QPushButton* m_chemicalsButton = nullptr;
    QPushButton* m_analysisRegionsButton = nullptr;
    QCheckBox* m_useTo16 = nullptr;
};
