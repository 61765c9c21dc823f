#pragma once
// CSignalProcessingInformationDialog ("Signal Processing"): edits one set of algorithms: the
// resolution (0.5 to 32.0 cm-1, fixed unless the caller lets it change), the phase correction
// and the algorithms to perform, each switched on through its own setup and validated against
// the processing source and range. Cancel leaves the processing source as it was.

#include "core/spectra/processing_source_parameters.h"
#include "core/util/frequency_range.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <optional>

class CAlgorithmsListBox;
class CSignalProcessingInformation;
class CSpectrum;
class QRadioButton;

class CSignalProcessingInformationDialog : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_RESOLUTION_FIRST = 247, // 247 ... 253 for indexes 0 ... 6
        IDC_FORMAN = 208,
        IDC_MERTZ = 102,
        IDC_ALGORITHMS = 505,
        IDC_SETUP = 506,
    };
    static constexpr unsigned kHelpTopic = 32;
    static constexpr const char* kNeuralNetworkWithoutClsText =
        "The CLS signal processing algorithm must be enabled whenthe Advanced Signal Processing algorithm is enabled.";
    static constexpr const char* kProceedText = "Proceed even though the algorithm setup is not valid?";

    CSignalProcessingInformationDialog(CSpectrum* source, CSignalProcessingInformation* set,
                                       const CFrequencyRange& range, bool resolutionChangeable,
                                       QWidget* parent = nullptr);

    // Checks the set's resolution and phase and fills the list (exec() does it first).
    void OnInitDialog();
    int exec() override;
    void accept() override;
    void reject() override;

    void OnResolution(int index);
    void OnForman();
    void OnMertz();
    // A click on the row's box or a double click: deselects a selected algorithm; runs the
    // setup of an unselected one and validates it when the setup asks for it.
    void ToggleRow(int row);
    // "Setup...": the setup of the current row's algorithm, validated when it asks for it.
    void OnSetup();

    const CFrequencyRange& GetProcessingRange() const { return m_range; }
    CAlgorithmsListBox* GetList() const { return m_list; }
    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

private:
    // The row's algorithm, or the internal error (false: the action ends).
    bool RunSetup(int row, bool selecting);
    bool ValidateForOk(bool mustRevalidatePass);

    CSpectrum* m_source;
    CSignalProcessingInformation* m_set;
    CFrequencyRange m_range;
    bool m_resolutionChangeable;
    // The source as it was when the dialog opened; Cancel restores it.
    std::optional<CProcessingSourceParameters> m_originalSource;
    bool m_sourceChanged = false;
    bool m_initialised = false;
    CDialogControls m_controls;
    CAlgorithmsListBox* m_list;
};
