#pragma once
// What the chemical form and the role grid dialog share: the chemical reference database and
// the processing-source parameters they borrow, the owner's chemical and region lists they
// work on, the chemical being edited, the database names, the database-state radios, the
// reference file chooser and the choice of deleting regions nobody quantifies.

#include "setup/chemical-setup/preliminary_cls_setup.h"
#include "setup/chemical-setup/setup_fields.h"

#include <QDialog>

#include <functional>
#include <optional>

class CChemicalDatabase;
class CProcessingSourceParameters;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CChemicalSetupDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDC_DELETE_UNPROCESSED = 1087, IDC_UNMODIFIED = 378, IDC_MODIFIED = 377, IDC_USER_DEFINED = 376 };

    ~CChemicalSetupDialog() override;

    // Set by the owner before the dialog runs.
    void SetLists(CPreliminaryClsSetupList* chemicals, CSpectralRegionList* regions);
    // Fills the dialog; false (it ends as cancelled) when the database's names cannot be read.
    virtual bool OnInitDialog() = 0;
    int exec() override;

    // Read by the owner after OK.
    bool GetDeleteUnprocessedRegions() const { return m_bDeleteUnprocessedRegions; }
    const std::string& GetCurrentChemical() const { return m_strCurrentChemical; }

    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

    void OnDeleteUnprocessedClicked();

protected:
    CChemicalSetupDialog(const char* title, const CProcessingSourceParameters& sourceParameters,
                         CChemicalDatabase& database, QWidget* parent);

    // The editable, sorted combo box of the chemical names (a choice is reported only when an
    // item is chosen from its list).
    QComboBox* AddNameList(int id);
    // "OK", "Cancel" and "Help" (the dialog's help topic), none of them the default button;
    // returned in that order.
    std::vector<QPushButton*> AddDialogButtons(unsigned helpTopic);
    // The database's names into the sorted combo box; false after the database's message.
    bool FillDatabaseNames(QComboBox* names);
    // The chemical chosen in the names list, looked up in the one-chemical recordset (opened
    // when closed) and put into the list's edit: its name, or nothing after the database's
    // message or, with an empty list, "No chemicals are currently listed to select.".
    // prepare runs once the checks have passed, before the look-up.
    std::optional<std::string> LookUpChosenChemical(QComboBox* names, const std::function<void()>& prepare = {});
    // A chemical to be defined by hand: the names list without selection, its edit emptied and
    // focused, only "User Defined" set.
    void StartUserDefinedChemical(QComboBox* names);
    // The check box of deleting unprocessed regions, and the three database-state radios.
    QCheckBox* AddDeleteUnprocessedBox();
    void AddDatabaseStateRadios();
    void ShowDatabaseState(int state);
    void ClearDatabaseState();
    // "Reference File for Selected Chemical": the chosen spectrum's path into the field.
    void ChooseReferenceFile(QLineEdit* path);
    // The unit of a list in which the chemical's values can be shown: the one selected, or
    // ppm*m (selected then) when the selected one lacks the path length or molecular mass.
    int UsableUnit(QComboBox* list, const std::vector<CConcentrationUnit>& units, float mass,
                   const std::string& name);

    const CProcessingSourceParameters& m_sourceParameters;
    CConcentrationUnits m_units;
    CChemicalDatabase& m_database;
    CDialogControls m_controls;
    CPreliminaryClsSetupList* m_pChemicals = nullptr;
    CSpectralRegionList* m_pRegions = nullptr;
    std::string m_strCurrentChemical;
    bool m_bDeleteUnprocessedRegions = true;
    QCheckBox* m_deleteUnprocessed = nullptr;
};

// A numbered text with its "%1" replaced.
std::string SetupText(unsigned id, const std::string& argument = {});
