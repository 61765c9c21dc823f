#pragma once
// "Advanced System Configuration": the liquid-nitrogen fill cycle and fill operations, the FTIR
// raw-scan acceptance tests and the laser wavenumber. Each value has its current field and, after
// "Default:", its default beside it; "Reset All" puts the defaults back (not the laser
// wavenumber). OK checks the fields in order and stays open on the first that is not a number
// in its range; once closed it stores the laser wavenumber. The caller stores the rest.

#include "core/interferogram/raw_scan_acceptance_parameters.h"
#include "core/util/application_constants.h"
#include "devices/site/ln2_fill_cycle_parameters.h"

#include <QDialog>

#include <vector>

class QLineEdit;


class CAdvancedSystemConfigurationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 214;

    CAdvancedSystemConfigurationDialog(const CLiquidNitrogenFillCycleParameters& fillCycle,
                                       const CLiquidNitrogenFillCycleParameters& fillCycleDefaults,
                                       const CFtirRawScanAcceptanceParameters& acceptance,
                                       const CFtirRawScanAcceptanceParameters& acceptanceDefaults,
                                       QWidget* parent = nullptr);

    void accept() override;
    void OnResetAll();

    const CLiquidNitrogenFillCycleParameters& GetFillCycleParameters() const { return m_fillCycle; }
    const CFtirRawScanAcceptanceParameters& GetAcceptanceParameters() const { return m_acceptance; }

    // The current fields in the order of the dialog (fill time first, laser wavenumber last).
    const std::vector<QLineEdit*>& CurrentFields() const { return m_current; }
    const std::vector<QLineEdit*>& DefaultFields() const { return m_defaults; }

private:
    enum Kind { kInteger, kUnsigned, kFloat };
    struct CField {
        Kind kind;
        double lowest, highest;
    };
    void Show(const CLiquidNitrogenFillCycleParameters& fillCycle, const CFtirRawScanAcceptanceParameters& acceptance,
              const std::vector<QLineEdit*>& fields);
    // The field's value within its range; otherwise the message, the focus on it and false.
    bool Read(int index, double& value);

    CLiquidNitrogenFillCycleParameters m_fillCycle;
    CLiquidNitrogenFillCycleParameters m_fillCycleDefaults;
    CFtirRawScanAcceptanceParameters m_acceptance;
    CFtirRawScanAcceptanceParameters m_acceptanceDefaults;
    std::vector<CField> m_fields;
    std::vector<QLineEdit*> m_current;
    std::vector<QLineEdit*> m_defaults;
    double m_laserWaveNumber;
};
