#pragma once
// Pieces the setup dialogs share: the OK, Cancel and Help buttons (controls 1, 2 and 9, Help
// opening the dialog's help context) and the wait cursor of a long step.

#include "plotting/widgets/dialog_controls.h"

#include <QApplication>

class QDialog;
class QDialogButtonBox;

QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, CDialogControls& controls, unsigned helpTopic);

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
