#pragma once
// CNameSelection: chooses an ordered subset of names. The names not chosen stand in the
// available list (270), the chosen ones in their order in the selected list (271); buttons and
// double clicks move names across, insert them before or after a chosen one, swap two names and
// sort the chosen ones, and a drag moves names within and between the lists. A maximum number of
// chosen names can be set (0: as many as are offered). Template 136 "Select Chemical Names"
// has the Sort button; template 1537 "Adaptive Background Filtering" is the base of that setup
// dialog.

#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <string>
#include <vector>

class CDragAndDropListBox;
class QGridLayout;
class QPushButton;

class CNameSelection : public QDialog {
    Q_OBJECT
public:
    enum Template { kSelectChemicalNames = 136, kAdaptiveBackgroundFiltering = 1537 };
    enum {
        IDC_SELECTED = 271,
        IDC_AVAILABLE = 270,
        IDC_ADD = 272,
        IDC_DELETE = 273,
        IDC_REPLACE = 274,
        IDC_INSERT_BEFORE = 275,
        IDC_INSERT_AFTER = 276,
        IDC_SORT = 277,
        IDC_HELP = 135,
    };
    static constexpr unsigned kHelpTopic = 120;

    explicit CNameSelection(int templateId = kSelectChemicalNames, QWidget* parent = nullptr);
    ~CNameSelection() override;

    // Filled by the caller before the dialog runs.
    std::vector<std::string> m_allNames;
    std::vector<std::string> m_initiallySelected;
    int m_maximum = 0;
    // The chosen names in order, after OK.
    std::vector<std::string> m_result;
    std::string GetSelectedName(int index) const { return m_result.at(static_cast<std::size_t>(index)); }

    // Fills the lists (exec() does it first).
    virtual void OnInitDialog();
    int exec() override;
    void accept() override;

    void OnAdd();
    void OnDelete();
    void OnReplace();
    void OnInsertBefore();
    void OnInsertAfter();
    void OnSort();

    CDragAndDropListBox* GetSelectedList() const { return m_selected; }
    CDragAndDropListBox* GetAvailableList() const { return m_available; }
    std::vector<std::string> SelectedNames() const;
    std::vector<std::string> AvailableNames() const;
    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

protected:
    // Where a derived dialog puts its own controls (below the lists).
    QGridLayout* GetExtraLayout() const { return m_extra; }
    // OK's own checks of a derived dialog; false keeps the dialog open.
    virtual bool CanAccept() { return true; }
    CDialogControls m_controls;

private:
    void Insert(bool after);
    bool RefuseOverMaximum(int adding);

    int m_template;
    CDragAndDropListBox* m_selected;
    CDragAndDropListBox* m_available;
    QGridLayout* m_extra;
    bool m_initialised = false;
};

// The editor of the chemical-sort views' selected chemicals (template 136).
bool RunSelectChemicalNames(const std::vector<std::string>& available, std::vector<std::string>& chosen);
