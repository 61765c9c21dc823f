/*
 * Declares a tool dialog that holds its choices in one SInterferogramFileRequest, readable through
 * Request(), and takes paths through ChooseInput and ChooseOutput without a chooser having to be
 * open.
 */
#pragma once
// "Create Interferogram File": interferogram files of lower resolution from one file.

#include "processing/file-tools/interferogram_file_tool.h"
#include "setup/file-tools/ui/tool_dialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

class CCreateInterferogramFileDialog : public CToolDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 45;
    static constexpr const char* kSection = "CreateInterferogramDialog";

    explicit CCreateInterferogramFileDialog(QWidget* parent = nullptr, const CProgressDisplay* progress = nullptr);

    // What a chooser's OK does with the chosen path.
    void ChooseInput(const std::string& path);
    void ChooseOutput(const std::string& path);

    const SInterferogramFileRequest& Request() const { return m_request; }
    // i must be 0 to 6: the index is not checked, and the cast turns a negative one into a huge
    // size_t far outside the array.
    QCheckBox* ResolutionBox(int i) const { return m_boxes[static_cast<size_t>(i)]; }
    QLineEdit* FirstBox() const { return m_first; }
    QLineEdit* LastBox() const { return m_last; }
    QLabel* ResolutionLabel() const { return m_resolution; }
    QLabel* CountLabel() const { return m_count; }

protected:
    void OnCreate() override;

private:
    void UpdateInput();
    SInterferogramFileRequest m_request;
    // The empty braces set all seven pointers to null, so ResolutionBox returns null for a box
    // that has not been made yet.
    std::array<QCheckBox*, 7> m_boxes {};
    QLineEdit* m_inputPath = nullptr;
    QLineEdit* m_outputPath = nullptr;
    QLabel* m_resolution = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
};
