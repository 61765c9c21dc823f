#pragma once
// "Future Scan Time Warning": shown once per file header whose scan time lies more than a day in
// the future. Its check box asks never to show the warning again; the caller passes that choice
// to the main frame's option when the dialog ends with OK.

#include <QDialog>

class QCheckBox;

class CFutureScanTimeWarningDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 547;
    static constexpr int kNeverShowAgainId = 1099;
    static constexpr unsigned kHelpTopic = 216;
    static const char* const kWarningText;
    static const char* const kThisDocumentText;
    static const char* const kEnableAgainText;
    static const char* const kNeverShowAgainText;

    CFutureScanTimeWarningDialog();

    // IDOK (the check box state is then in m_neverShowAgain) or IDCANCEL.
    int DoModal();
    bool GetNeverShowAgain() const { return m_neverShowAgain; }

    QCheckBox* NeverShowAgainBox() const { return m_check; }

    bool m_neverShowAgain = false;

public slots:
    void accept() override;

private:
    QCheckBox* m_check;
};
