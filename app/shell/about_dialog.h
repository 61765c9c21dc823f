#pragma once
// The About box: the program's version, the FTIR server's version and the chemical database's
// version; "n/a" for what cannot be asked.

#include <QDialog>

class CFtirDeviceDispatch;
class IChemicalDatabase;
class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(CFtirDeviceDispatch* ftirServer, IChemicalDatabase* chemicalDatabase, QWidget* parent = nullptr);

    QString ProgramVersion() const;
    QString FtirDriverVersion() const;
    QString DatabaseVersion() const;

private:
    QLabel* m_programVersion;
    QLabel* m_ftirVersion;
    QLabel* m_databaseVersion;
};
