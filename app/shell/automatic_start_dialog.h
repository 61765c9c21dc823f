#pragma once
// The Automatic Start dialog: whether Sorvane starts by itself, the macro it then runs and its
// working directory. Before login is a service without a window (automatic_start_service.h),
// after login the desktop's autostart entry.

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;

class CAutomaticStartDialog : public QDialog {
    Q_OBJECT
public:
    // A working directory ending in '/' loses it (the root stays "/").
    CAutomaticStartDialog(bool beforeLogin, bool afterLogin, const std::string& macroFile,
                          const std::string& workingDirectory, QWidget* parent = nullptr);

    // Read after OK.
    bool m_bBeforeLogin;
    bool m_bAfterLogin;
    std::string m_strMacroFile;
    std::string m_strWorkingDirectory;

    void accept() override;

private:
    void UpdateEnabling();
    void BrowseMacro();
    void BrowseDirectory();

    QRadioButton* m_dontStart;
    QRadioButton* m_beforeLogin;
    QRadioButton* m_afterLogin;
    QLineEdit* m_macroEdit;
    QLineEdit* m_directoryEdit;
    QWidget* m_startControls[6];
};
