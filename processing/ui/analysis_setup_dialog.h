#pragma once
// CAnalysisSetupDialog ("Analysis Setup"): the background file and the setup (.spi) file of a
// processing run. It reads the set from the setup file, edits it through the signal processing
// dialog (saving the edited set to a new file), checks the background against the processing
// source and validates the selected algorithms before it closes. The paths are remembered in
// the profile section "AnalysisSetupDialog" once the dialog is confirmed.

#include "core/util/frequency_range.h"
#include "plotting/widgets/dialog_controls.h"
#include "processing/execution/analysis_setup_dialog.h"

#include <QDialog>

#include <functional>
#include <string>

class CProcessingSourceParameters;
class CSignalProcessingInformation;
class CSpectrum;
class QLabel;

class CAnalysisSetupDialog : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_BACKGROUND_GROUP = 512,
        IDC_BACKGROUND_PATH = 507,
        IDC_BACKGROUND_BROWSE = 508,
        IDC_SPI_PATH = 509,
        IDC_SPI_BROWSE = 510,
        IDC_EDIT = 511,
    };
    static constexpr unsigned kHelpTopic = 137;
    static constexpr const char* kSection = "AnalysisSetupDialog";
    static constexpr const char* kBackgroundKey = "BackgroundFilePath";
    static constexpr const char* kSpiKey = "SignalProcessingInformationFilePath";
    static constexpr const char* kNoBackgroundText = "Background not specified.\nSelect a background path & file name.";
    static constexpr const char* kTruncatedText =
        "Warning: Editing the signal processing information while truncated processing source and/or background "
        "spectra are in use may cause certain setup information to fail validation that would otherwise be "
        "successfully validated. Also be aware that any signal processing information that is automatically removed "
        "from the signal processing information due to the truncated spectra will NOT be saved in a new SPI file that "
        "is saved after editing here.\n\nTo make sure that all such issues are avoided edit the SPI file by opening it "
        "using File -> Open.\n\nDo you want to edit the signal processing information with the truncated spectra in "
        "effect?";

    // The background range check of the data document (background parameters, source
    // parameters); it shows its own messages. Set by the owner (the data document's lies above
    // this folder); without one a readable background passes.
    using BackgroundCheck = std::function<bool(const CProcessingSourceParameters& background,
                                               const CProcessingSourceParameters& source)>;
    void SetBackgroundCheck(BackgroundCheck check) { m_backgroundCheck = std::move(check); }
    // What asks for a file: the title, whether it opens (else saves), the default extension,
    // the initial name, the filter; the chosen path, or empty when cancelled. This dialog uses
    // the persistent file dialogs unless its owner sets another (tests answer from a script);
    // an empty one puts the persistent dialogs back.
    using FileChooser = std::function<std::string(const std::string& title, bool open, const std::string& extension,
                                                  const std::string& fileName, const std::string& filter)>;
    void SetFileChooser(FileChooser chooser);
    // The signal processing dialog of this dialog's "Edit..." on the copy; true on OK. The real
    // dialog unless the owner sets another (tests script it); empty puts the real one back.
    using SignalProcessingEditor = std::function<bool(CSpectrum* source, CSignalProcessingInformation& copy,
                                                      const CFrequencyRange& range)>;
    void SetSignalProcessingEditor(SignalProcessingEditor editor);

    CAnalysisSetupDialog(CSpectrum* source, CSignalProcessingInformation* set, QWidget* parent = nullptr);

    // The current paths, shown unless the profile holds others.
    void SetInitialPaths(const std::string& spiPath, const std::string& backgroundPath);
    void OnInitDialog();
    int exec() override;
    void accept() override;

    void OnBrowseBackground();
    void OnBrowseSpi();
    void OnEdit();

    std::string GetBackgroundFilePath() const { return m_backgroundPath; }
    std::string GetSignalProcessingInformationFilePath() const { return m_spiPath; }
    // The range the set is validated over: the common range of the source and the background
    // (read from the background file when not given) when an absorbance must be formed and a
    // background is set, else the source's own. False without a source or when the background
    // cannot be read.
    bool GetProcessingRange(const CProcessingSourceParameters* background, CFrequencyRange& range);
    bool IsBackgroundChosen() const { return m_backgroundChosen; }
    template <class T>
    T* Control(int id) const { return m_controls.Get<T>(id); }

private:
    bool ReadSet(const std::string& path);
    bool ReadBackgroundParameters(CProcessingSourceParameters& parameters);
    void ShowPaths();

    CSpectrum* m_source;
    CSignalProcessingInformation* m_set;
    std::string m_backgroundPath;
    std::string m_spiPath;
    bool m_backgroundChosen = false;
    bool m_reRead = false;
    bool m_initialised = false;
    CDialogControls m_controls;
    FileChooser m_fileChooser;
    SignalProcessingEditor m_signalProcessingEditor;
    BackgroundCheck m_backgroundCheck;
};

// The dialog as the execution object runs it.
class CAnalysisSetupDialogRunner : public IAnalysisSetupDialog {
public:
    // check: the background range check each dialog gets.
    explicit CAnalysisSetupDialogRunner(CAnalysisSetupDialog::BackgroundCheck check) : m_check(std::move(check)) {}
    bool Run(CSignalProcessingInformation& set, CSpectrum* source, std::string& spiPath,
             std::string& backgroundPath) override;

private:
    CAnalysisSetupDialog::BackgroundCheck m_check;
};
