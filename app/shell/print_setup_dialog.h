#pragma once
// File > Print Setup...: the printer, the paper, its orientation and the margins that later
// prints use. It prints nothing and writes no file; OK hands the choices to the printer that
// File > Print... opens on.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPrinter;

class CPrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    // The entry that prints into a PDF file (its name is asked when printing).
    static constexpr const char* kPdfEntry = "PDF file";

    CPrintSetupDialog(QPrinter& printer, QWidget* parent = nullptr);
    void accept() override;

private:
    QPrinter& m_printer;
    QComboBox* m_printerName;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_margins[4]; // left, top, right, bottom, in millimetres
};
