#pragma once
// The "Time Zone" dialog: which zone data times are shown in (the data's own zone, the
// computer's zone or a named one) and, for data without a zone, the computer's zone or a named
// one. Both lists hold every zone of the computer, by bias and then by name.

#include "core/time/selected_time_zone.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QWidget;

class CTimeZoneToUseDialog : public QDialog {
    Q_OBJECT

public:
    enum { IDD = 540, kHelpTopic = 204 };

    explicit CTimeZoneToUseDialog(const CTimeZoneChoice& choice, QWidget* parent = nullptr);

    // The choices as confirmed by OK.
    const CTimeZoneChoice& GetChoice() const { return m_choice; }
    // What the Help button calls with the dialog's help topic.
    void SetHelpHandler(std::function<void(int)> handler) { m_help = std::move(handler); }

    // OK: refuses a "Specified:" choice without a zone picked, takes the picked zones.
    void accept() override;

    QRadioButton* ChoiceButton(int choice) const;              // 0-2
    QRadioButton* UnassociatedChoiceButton(int choice) const;  // 1-2
    QComboBox* SpecifiedList() const { return m_specifiedList; }
    QComboBox* UnassociatedList() const { return m_unassociatedList; }
    QGroupBox* UnassociatedGroup() const { return m_unassociatedGroup; }

private:
    void UpdateEnabling();
    static bool HasSelection(const QComboBox* list);

    CTimeZoneChoice m_choice;
    std::function<void(int)> m_help;
    QButtonGroup* m_choiceGroup;
    QButtonGroup* m_unassociatedChoiceGroup;
    QComboBox* m_specifiedList;
    QComboBox* m_unassociatedList;
    QGroupBox* m_unassociatedGroup;
};

// Runs the dialog modally for CSelectedTimeZone::EditSelection.
class CTimeZoneToUseDialogEditor : public ITimeZoneChoiceEditor {
public:
    explicit CTimeZoneToUseDialogEditor(QWidget* parent, std::function<void(int)> help = {})
        : m_parent(parent), m_help(std::move(help))
    {
    }
    bool Edit(CTimeZoneChoice& choice) override;

private:
    QWidget* m_parent;
    std::function<void(int)> m_help;
};
