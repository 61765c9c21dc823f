#pragma once
// "Calibration Gas Selection": the operator names the calibration gas of a collection taken
// with a gas cell in the beam (one of the chemicals the document analyses) and its
// concentration. At most one gas is chosen; OK stays disabled until a gas is added or deleted.

#include "devices/diagnostics/cal_gas.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

class QPushButton;

class CCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    enum Control {
        kChemicals = 469, kSelectedGases = 470, kUnits = 242, kConcentration = 243,
        kAdd = 3, kDelete = 157, kHelp = 135,
    };
    static constexpr int kHelpContext = 70;

    explicit CCalibrationDialog(QWidget* parent = nullptr);

    // Copies a whole set in (before the dialog runs) and out (after OK).
    void SetCalGas(const CCalGas& gases);
    void GetCalGas(CCalGas& gases) const;
    const CDialogControls& Controls() const { return m_controls; }
    QPushButton* GetOkButton() const { return m_ok; }

    // The line of a gas in the selected list: name + " at " + " %g " of the value shown in its
    // unit + the unit.
    static QString GasLine(const CCalGasData& gas);

    void OnAdd();
    void OnDelete();

private:
    void FillLists();

    CCalGas m_gases;
    float m_concentration = 0.0f;
    CDialogControls m_controls;
    QPushButton* m_ok = nullptr;
};

// Runs the dialog on a copy of the set; on OK the set takes the dialog's.
bool RunCalibrationDialog(CCalGas& gases, QWidget* parent);
