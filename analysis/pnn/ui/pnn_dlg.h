#pragma once
// "Create PNN Weight File": the weight file to create, a FIR filter file, the training
// interferograms (SPC), the sampling window and the processing region; TRAIN trains one PNN
// over the training files and writes the weight file (AddPnnTrainingFile and TrainPnn). The
// values are kept in the per-user profile section "PNNTrainingDialog" after each training.

#include "analysis/pnn/pnn_training.h"
#include "plotting/widgets/dialog_controls.h"

#include <QDialog>

#include <functional>
#include <string>

class CMemoryPool;
class QLabel;
class QLineEdit;
class QListWidget;

class CPNNDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        kSetWeightFile = 332,
        kWeightsPath = 333,
        kSelectFirFile = 334,
        kFirPath = 336,
        kTrainingList = 337,
        kAddFile = 338,
        kDeleteFile = 339,
        kSamplingEnd = 341,
        kSamplingStart = 342,
        kRegionStart = 343,
        kRegionEnd = 344,
        kTrain = 345,
        kHelp = 135,
    };
    static constexpr unsigned kHelpTopic = 46;
    static constexpr int kTemplate = 151;
    static constexpr const char* kSection = "PNNTrainingDialog";
    // The save dialog of the weight file: a new file can be named (no "file must exist").
    static constexpr unsigned kWeightFileDialogFlags = 0x800 /*path must exist*/ | 0x2 /*confirm overwrite*/ |
                                                       0x4 /*hide read-only*/;

    // How this dialog's three file dialogs are run (the persistent file dialogs unless a test
    // sets another): given the dialog's title, the chosen path, empty on Cancel.
    using FileChooser = std::function<std::string(const std::string& title)>;
    void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    // The initial values, then those of the profile. TRAIN's transform draws from pool (none: a
    // pool of its own).
    explicit CPNNDlg(QWidget* parent = nullptr, CMemoryPool* pool = nullptr);

    const CPnnTrainingValues& GetValues() const { return m_values; }
    const CDialogControls& Controls() const { return m_controls; }

    // Values to the controls (false) or from them (true, with the region range check).
    bool UpdateData(bool save);

    void OnSetWeightFile();
    void OnSelectFirFile();
    void OnAddFile();
    void OnDeleteFile();
    // True when the weight file was written.
    bool OnTrain();
    void OnHelp();

    // Region value <-> the profile's whole part and hundredths.
    static void SplitRegionValue(float value, int& whole, int& hundredths);
    static float JoinRegionValue(int whole, int hundredths);

private:
    void ReadProfile();
    void WriteProfile() const;
    void RefreshTrainingList();

    CPnnTrainingValues m_values;
    CDialogControls m_controls;
    FileChooser m_fileChooser;
    CMemoryPool* m_pool;
};
