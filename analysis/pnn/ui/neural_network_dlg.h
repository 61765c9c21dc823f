#pragma once
// "Advanced Signal Processing Setup": the chemicals of a neural-network setup and each one's
// weight files, with the neural-network database's molecules and standard weight files to
// choose from, and for the chemical on display whether its files are the database's
// ("Unmodified Database"), differ from them ("Modified Database") or belong to a chemical the
// database does not know ("User Defined").

#include "analysis/pnn/neural_network_info.h"
#include "analysis/pnn/ui/neural_network_database.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;

class CNeuralNetworkDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kMoleculeCombo = 242,
        kWeightList = 325,
        kAddWeightFiles = 326,
        kChemicalList = 327,
        kAdd = 328,
        kDelete = 329,
        kDeleteWeightFiles = 364,
        kNewChemical = 370,
        kUserDefined = 376,
        kModifiedDatabase = 377,
        kUnmodifiedDatabase = 378,
        kHelp = 323,
    };
    static constexpr unsigned kHelpTopic = 97;
    static constexpr int kTemplate = 150;

    // How this dialog's "Add Weight Files" asks for files (the persistent open dialog unless a
    // test sets another): the chosen paths, none on Cancel.
    using FileChooser = std::function<std::vector<std::string>()>;
    void SetWeightFileChooser(FileChooser chooser) { m_weightFileChooser = std::move(chooser); }

    explicit CNeuralNetworkDlg(QWidget* parent = nullptr);

    // Filled by the caller before the dialog runs, read back after OK.
    std::vector<CNeuralNetworkMolSetup> chemicals;

    // Runs the dialog on the setup's chemicals: the editor the application installs.
    static bool EditChemicals(std::vector<CNeuralNetworkMolSetup>& chemicals);

    bool AddChemical(const QString& name, bool show);
    bool DetermineDatabaseState(CNeuralNetworkMolSetup& chemical);
    void ClearDatabaseStateRadios();
    void SetDatabaseStateRadio(int state);

    // The commands.
    void OnSelectMolecule(int index);
    void OnSelectChemical(int row);
    void OnAdd();
    void OnDelete();
    void OnNewChemical();
    void OnAddWeightFiles();
    void OnDeleteWeightFiles();
    void OnHelp();

    const QString& GetCurrentChemical() const { return m_current; }
    // The radio that is checked (376 .. 378), 0 when none.
    int GetCheckedStateRadio() const;
    const CDialogControls& Controls() const { return m_controls; }
    QComboBox* MoleculeCombo() const;
    QListWidget* WeightList() const;
    QListWidget* ChemicalList() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // AddChemical of the current chemical when there is one.
    bool CommitCurrent();
    // Selects the current chemical again in the list and the combo (after a failed commit).
    void ReselectCurrent();
    CNeuralNetworkMolSetup* FindChemical(const QString& name);
    int FindListRow(const QString& name) const;
    void ShowWeightFiles(const CNeuralNetworkMolSetup& chemical);
    void SelectComboText(const QString& name);
    void Refuse(const std::string& text);

    CNNAvailMols m_availableMolecules;
    CNNMolSet m_moleculeSet;
    QString m_current;
    CDialogControls m_controls;
    FileChooser m_weightFileChooser;
    bool m_initialized = false;
};
