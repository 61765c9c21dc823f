#pragma once
// "Round Trip Path Length": asks for the path length of results that do not carry one. Opens
// centred on the screen with the last value entered ("PathLength" of "PathLengthDialog"),
// which it stores once OK has closed it.

#include <QDialog>

class QLineEdit;

class CPathLengthDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaximum = 10000;

    explicit CPathLengthDialog(QWidget* parent = nullptr);

    int GetPathLength() const { return m_pathLength; }
    QLineEdit* PathLengthBox() const { return m_box; }

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_pathLength = 0;
    bool m_centred = false;
    QLineEdit* m_box = nullptr;
};
