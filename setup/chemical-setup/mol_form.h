#pragma once
// The "Chemical Setup For Concentrations" form: chemicals picked from the chemical reference
// database or defined by hand, each with its reference spectrum, values, alarm levels and the
// regions in which it is quantified. It works on the owning dialog's chemical list and region
// list in place: an entry it replaces or deletes is marked superseded until the form ends
// (OK drops the marked entries; on Cancel the owner discards what the form appended).

#include "setup/chemical-setup/chemical_setup_dialog.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CMolForm : public CChemicalSetupDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChemicals = 64;
    static constexpr int kMaxRegions = 1024;
    static constexpr int kMaxNameLength = 30;
    static constexpr unsigned kHelpTopic = 91;

    // Control numbers.
    enum {
        IDC_DATABASE_CHEMICALS = 146, IDC_ADD = 155, IDC_DELETE = 157, IDC_NEW_CHEMICAL = 370,
        IDC_SELECTED_CHEMICALS = 162, IDC_REFERENCE_FILE_BUTTON = 203,
        IDC_REFERENCE_FILE = 147, IDC_CAS_NUMBER = 148, IDC_MOLECULAR_MASS = 174, IDC_PRODUCT = 165,
        IDC_PRODUCT_UNITS = 232, IDC_STANDARD_DEVIATIONS = 166, IDC_TO16_LIMIT = 1114, IDC_WARNING = 150,
        IDC_TRIGGER = 149, IDC_ALARM_UNITS = 233, IDC_M_VALUE = 167, IDC_N_VALUE = 168, IDC_REGION_START = 175,
        IDC_REGION_END = 177, IDC_ADD_REGION = 185, IDC_REGIONS = 182, IDC_DELETE_REGIONS = 186
    };

    CMolForm(const CProcessingSourceParameters& sourceParameters, CChemicalDatabase& database,
             QWidget* parent = nullptr);
    // Fills the form; false (the form ends as cancelled) when the database's names cannot be read.
    bool OnInitDialog() override;

    // Read by the owner after OK.
    bool GetChanged() const { return m_bChanged; }

    // The commands.
    void OnSelEndOkDatabaseChemical();
    void OnSelChangeSelectedChemical();
    void OnAdd();
    void OnDelete();
    void OnNewChemical();
    void OnReferenceFile();
    void OnAddRegion();
    void OnDeleteRegions();
    void OnSelEndOkProductUnits();
    void OnSelEndOkAlarmUnits();
    void accept() override;

private:
    struct CFormValues {
        std::string referencePath, casNumber;
        double mass = 0.0, product = 0.0, standardDeviations = 0.0, to16 = 0.0, warning = 0.0, trigger = 0.0;
        unsigned m = 0, n = 0;
    };
    void BuildControls();
    // The fields as the class library's exchange reads them; false after its message.
    bool ReadFields(CFormValues& values);
    bool StoreChemical(const std::string& name, bool select);
    void LoadDatabaseChemical();
    void LoadSetupChemical();
    // Steps shared by both loads: a stored entry's values, regions and database state.
    void ShowSetupChemical(const CPreliminaryClsSetup& chemical);
    void ShowDatabaseChemicalRow();
    void ClearWorkingRegions();
    // The product or alarm fields shown for a value in ppm*m.
    void ShowProduct(double ppmMetres, float mass, const std::string& name, bool engineering);
    void ShowAlarms(double warning, double trigger, float mass, const std::string& name);
    // A unit list's new selection: the fields converted, or the unit refused.
    void ChangeUnits(QComboBox* list, const std::vector<CConcentrationUnit>& units, int& unitIndex, float& mass,
                     const std::vector<CValueField*>& fields);
    // Puts the lists back on the current chemical after a store failed.
    void ReselectCurrentChemical(bool inDatabaseList);
    int CountConcentrationLines() const;

    QComboBox* m_databaseChemicals = nullptr;
    QListWidget* m_selectedChemicals = nullptr;
    QListWidget* m_regionList = nullptr;
    QComboBox* m_productUnits = nullptr;
    QComboBox* m_alarmUnits = nullptr;
    QLineEdit* m_referencePath = nullptr;
    QLineEdit* m_casNumber = nullptr;
    QLineEdit* m_mValue = nullptr;
    QLineEdit* m_nValue = nullptr;
    QLineEdit* m_regionStart = nullptr;
    QLineEdit* m_regionEnd = nullptr;
    CValueField m_molecularMass{nullptr};
    CValueField m_product{nullptr};
    CValueField m_standardDeviations{nullptr};
    CValueField m_to16{nullptr};
    CValueField m_warning{nullptr};
    CValueField m_trigger{nullptr};

    std::vector<CRegionInfo> m_workingRegions;
    bool m_bChanged = false;
    int m_nChemicals = 0;
    int m_nRegions = 0;
    int m_nProductUnits = 0;
    float m_fProductMass = 0.0f;
    int m_nAlarmUnits = 0;
    float m_fAlarmMass = 0.0f;
};
