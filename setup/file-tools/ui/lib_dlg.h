/*
 * Declares the dialog that gathers one spectrum-file request and holds the tool for it. The
 * request and the tool are members beside the widgets for the background files, the signal files,
 * the output path, the phase method and the truncation range. CToolDialog supplies the run cycle:
 * its Create button calls OnCreate while the dialog is idle and asks a busy run to stop. Chosen
 * paths come in through the three Choose methods.
 */
#pragma once
// "Create Spectrum File": spectra from interferograms on disk, as SPC files.

#include "processing/file-tools/spc_from_interferograms.h"
#include "setup/file-tools/ui/tool_dialog.h"

#include <vector>

class CMemoryPool;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CLibDlg : public CToolDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 44;
    static constexpr const char* kSection = "CreateSpectrumFileDialog";

    // pool: where the tool's transforms draw their buffers from (none: pools of their own);
    // timeZone: the zone choice the files are dated in (none: the saved choice).
    explicit CLibDlg(QWidget* parent = nullptr, const CProgressDisplay* progress = nullptr, CMemoryPool* pool = nullptr,
                     const CSelectedTimeZone* timeZone = nullptr);

    // What the choosers' OK does.
    void ChooseBackground(const std::string& path);
    void ChooseSignalFiles(const std::vector<std::string>& paths);
    void ChooseOutput(const std::string& path);

    // The reference points into the dialog, so copy the request if it must outlive the dialog.
    const SSpectrumFileRequest& Request() const { return m_request; }
    QComboBox* TypeList() const { return m_type; }
    QCheckBox* CoAddBox() const { return m_coAdd; }
    QCheckBox* SeparateBox() const { return m_separate; }
    QCheckBox* TruncateBox() const { return m_truncate; }
    QRadioButton* MethodButton(EPhaseMethod method) const;
    QLineEdit* Box(EToolFocus which) const;
    QPushButton* OutputButton() const { return m_outputButton; }
    QLineEdit* TruncateStartBox() const { return m_truncateStart; }

protected:
    // Reached from the base's Create button only while no run is busy, so it need not guard
    // against a second run.
    void OnCreate() override;

private:
    void TypeChanged(int type);
    void UpdateBackground();
    void UpdateSignal(bool newSelection);
    bool ReadBoxes();
    void WriteProfile();

    // Declared before m_tool, so it is constructed first and destroyed last.
    SSpectrumFileRequest m_request;
    CSpectrumFileTool m_tool;
    int m_backgroundCount = 0;
    int m_signalCount = 0;
    QComboBox* m_type = nullptr;
    QLineEdit* m_backgroundPath = nullptr;
    QLabel* m_backgroundCountLabel = nullptr;
    QLineEdit* m_firstBackground = nullptr;
    QLineEdit* m_lastBackground = nullptr;
    QWidget* m_backgroundGroup = nullptr;
    QLineEdit* m_signalPath = nullptr;
    QLabel* m_signalCountLabel = nullptr;
    QLineEdit* m_firstSignal = nullptr;
    QLineEdit* m_lastSignal = nullptr;
    QWidget* m_signalRange = nullptr;
    QCheckBox* m_coAdd = nullptr;
    QCheckBox* m_separate = nullptr;
    QPushButton* m_outputButton = nullptr;
    QLineEdit* m_outputPath = nullptr;
    // The empty braces make all three pointers null.
    QRadioButton* m_methods[3] = {};
    QCheckBox* m_align = nullptr;
    QCheckBox* m_truncate = nullptr;
    QLineEdit* m_truncateStart = nullptr;
    QLineEdit* m_truncateEnd = nullptr;
};
