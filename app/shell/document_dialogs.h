#pragma once
// The dialogs a data document asks for, as the program shows them: the averaging sheet, the
// export choice, the FTIR and site setups and the frame to view, and the path length a results
// conversion asks for. Installed once at start-up;
// tests install their own through InstallDocumentDialogs.

class QWidget;

void InstallApplicationDocumentDialogs(QWidget* parent);
