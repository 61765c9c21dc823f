#pragma once
// The modal dialog "Frame" that asks for a frame number to view (1 to 1000000).

#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;

class CFrameSelectDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinimumFrame = 1;
    static constexpr int kMaximumFrame = 1000000;
    static constexpr unsigned kHelpTopic = 209;

    explicit CFrameSelectDialog(int frameNumber = 0, QWidget* parent = nullptr);

    // IDOK or IDCANCEL; the frame number is read afterwards.
    int DoModal();
    int GetFrameNumber() const { return m_frameNumber; }
    void SetFrameNumber(int frameNumber);

    // The number in the text when it is an integer within 1..1000000.
    static std::optional<int> ParseFrameNumber(const QString& text);
    static std::string RangeMessage();

    QLineEdit* FrameEdit() const { return m_edit; }

public slots:
    // OK: takes the field when valid; otherwise shows the range message and stays open.
    void accept() override;

private:
    QLineEdit* m_edit;
    int m_frameNumber;
};
