#pragma once
// The diagnostics switches: save discarded FTIR raw scans to files, and write status messages
// to the status message log. Kept in the per-user profile, section "Diagnostics".

#include <QDialog>

class QCheckBox;

class CDiagnostics {
public:
    // Loads both switches and puts "LogStatusMessages" into effect.
    CDiagnostics();
    // Runs the Diagnostics dialog; on OK takes both switches, writes them and puts them into
    // effect. True on OK.
    bool Edit(QWidget* parent = nullptr);
    // Stores and writes both switches (what OK does).
    void Set(bool saveDiscardedScans, bool logStatusMessages);
    // The developers' switch "LogMemoryPool" (no dialog; 0 by default): the memory pool's
    // statistics go to the status log at close.
    static bool LogsMemoryPool();

    bool m_bSaveDiscardedScans = false;
    bool m_bLogStatusMessages = true;
};

class CDiagnosticsDialog : public QDialog {
    Q_OBJECT
public:
    CDiagnosticsDialog(bool saveDiscardedScans, bool logStatusMessages, QWidget* parent = nullptr);
    bool SaveDiscardedScans() const;
    bool LogStatusMessages() const;

private:
    QCheckBox* m_saveDiscarded;
    QCheckBox* m_logMessages;
};
