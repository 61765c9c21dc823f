#pragma once
// "Convert Sorvane to Grams": a range of frames of a data file into one SPC file, in the old
// format, the little-endian or the big-endian variant.

#include "setup/file-tools/ui/tool_dialog.h"

#include <string>

class QLabel;
class QLineEdit;
class QRadioButton;
class CSelectedTimeZone;

class CIdaConversion : public CToolDialog {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 157;
    static constexpr const char* kSection = "ConvertIDAtoSPCDialog";

    // timeZone: the zone choice the frames are dated in (none: the saved choice).
    explicit CIdaConversion(QWidget* parent = nullptr, const CProgressDisplay* progress = nullptr,
                            const CSelectedTimeZone* timeZone = nullptr);

    void ChooseInput(const std::string& path);
    void ChooseOutput(const std::string& path);

    int GetOutputType() const { return m_outputType; }
    int GetStartFrame() const { return m_startFrame; }
    int GetEndingFrame() const { return m_endingFrame; }
    QLineEdit* FirstBox() const { return m_first; }
    QLineEdit* LastBox() const { return m_last; }
    QRadioButton* TypeButton(int type) const;
    QLabel* CountLabel() const { return m_count; }

protected:
    void OnCreate() override;

private:
    void UpdateInput();
    bool Refuse(const char* text, QWidget* focus);

    int m_outputType = 2;
    std::string m_inputPath;
    std::string m_outputPath;
    int m_startFrame = 0;
    int m_endingFrame = 0;
    QLineEdit* m_inputBox = nullptr;
    QLineEdit* m_outputBox = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QRadioButton* m_labCalc = nullptr;
    QRadioButton* m_grams = nullptr;
    QRadioButton* m_macintosh = nullptr;
    QWidget* m_chooseInput = nullptr;
    QWidget* m_chooseOutput = nullptr;
    const CSelectedTimeZone* m_timeZone;
};
