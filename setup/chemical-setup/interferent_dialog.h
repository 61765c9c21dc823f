#pragma once
// The "Spectral Region Analysis" dialog: a grid with one row per chemical of the setup and one
// column per analysis region, each cell holding the chemical's role there ("C" quantified,
// "I" fitted as an interferent, or nothing), typed through the grid's edit. Chemicals are
// added from the chemical reference database or by name as interferents, with their reference
// spectrum, concentration-pathlength product and acceptance criterion, and deleted. On OK
// every chemical's region entries follow its grid row, regions no row uses leave the region
// list, and every chemical is compared with the database again.
//
// The grid's fixed header row and name column are the table's headers: the region texts
// across the top, the names down the side; table row r is the chemical in row r + 1 of the
// classic grid and table column c the region in its column c + 1.

#include "setup/chemical-setup/chemical_setup_dialog.h"

class CGridEdit;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

class CInterferentDialog : public CChemicalSetupDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChemicals = 64;
    static constexpr int kMaxNameLength = 30;
    static constexpr unsigned kHelpTopic = 93;
    // Sizes of the grid, in twips (15 to the pixel).
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kNameColumnWidth = 3000, kRegionColumnWidth = 700, kHeaderHeight = 500, kRowHeight = 250;

    enum {
        IDC_SELECTED_CHEMICALS = 162, IDC_PRODUCT_UNITS = 234, IDC_REFERENCE_FILE_BUTTON = 204,
        IDC_DELETE_INTERFERANT = 199, IDC_ADD_INTERFERANT = 198, IDC_CHEMICALS = 191, IDC_NEW_CHEMICAL = 370,
        IDC_REFERENCE_FILE = 192, IDC_PRODUCT = 194, IDC_STANDARD_DEVIATIONS = 195, IDC_GRID = 197,
        IDC_GRID_EDIT = 200
    };

    CInterferentDialog(const CProcessingSourceParameters& sourceParameters, CChemicalDatabase& database,
                       QWidget* parent = nullptr);
    // Set by the owner before the dialog runs.
    void SetModified(bool modified) { m_bModified = modified; }
    // Fills the dialog; false (the dialog ends as cancelled) when the database's names cannot be read.
    bool OnInitDialog() override;

    // Read by the owner after OK.
    bool IsModified() const { return m_bModified; }
    QTableWidget* Grid() const { return m_grid; }
    CGridEdit* GridEdit() const { return m_gridEdit; }
    // The name of a grid row (the classic grid's column 0).
    std::string GetRowName(int row) const;

    // Brings the combo box, the list and the fields to the chemical of the grid's current row;
    // with flag 1 a chemical found in the list also makes its row current.
    void SelectCurrentMolecule(int flag);

    // The commands and the grid's events.
    void OnGridEditChanged();
    void OnGridSelChange();
    void OnGridClick();
    void OnSelEndOkChemicals();
    void OnSelChangeSelectedChemical();
    void OnSelEndOkProductUnits();
    void OnAddInterferant();
    void OnDeleteInterferant();
    void OnNewChemical();
    void OnReferenceFile();
    void accept() override;

private:
    void BuildControls();
    void LayOutGrid();
    bool ReadFields(std::string& path, double& product, double& standardDeviations);
    bool StoreChemical(const std::string& name, bool select);
    void LoadFromCombo(int flag);
    void ShowSetupChemical(const CPreliminaryClsSetup& chemical);
    void ShowProduct(double ppmMetres, float mass, const std::string& name);
    void MakeRowCurrent(int row);
    int FindGridRow(const std::string& name) const;
    std::vector<std::string> RowRoles(int row) const;
    void SetRowName(int row, const std::string& name);
    void AddGridRow(const std::string& name);
    // The molecular mass values of the chemical are shown with: its entry's, else its row's.
    float DisplayMass(const std::string& name);

    QListWidget* m_selectedChemicals = nullptr;
    QComboBox* m_productUnits = nullptr;
    QComboBox* m_chemicals = nullptr;
    QLineEdit* m_referencePath = nullptr;
    CValueField m_product{nullptr};
    CValueField m_standardDeviations{nullptr};
    QTableWidget* m_grid = nullptr;
    CGridEdit* m_gridEdit = nullptr;

    bool m_bModified = false;
    int m_nChemicals = 0;
    int m_nProductUnits = 0;
    float m_fProductMass = 0.0f;
};
