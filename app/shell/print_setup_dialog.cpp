/*
 * Lets the user change the printer, paper, orientation and margins of a QPrinter supplied by the
 * caller. The constructor copies the printer's present state into the controls, and accept()
 * writes the controls back, so a cancelled dialog leaves the printer untouched. The combo boxes
 * carry the real values as item data beside the visible texts, and an empty printer name there
 * stands for PDF output. The printer is used in place and must outlive the dialog.
 */
#include "app/shell/print_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The first entry doubles as the fallback selection when the printer's own size is not in the
// list.
const QPageSize::PageSizeId kPapers[] = {QPageSize::A4,     QPageSize::Letter, QPageSize::Legal,
                                          QPageSize::A3,     QPageSize::A5,     QPageSize::B5,
                                          QPageSize::Executive, QPageSize::Tabloid};
// Names, labels and the values array in the constructor share the order left, top, right, bottom,
// which is also the argument order of QMarginsF in accept().
const char* const kMarginNames[4] = {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"};
const char* const kMarginTexts[4] = {"&Left (mm):", "&Top (mm):", "&Right (mm):", "&Bottom (mm):"};
} // namespace

CPrintSetupDialog::CPrintSetupDialog(QPrinter& printer, QWidget* parent) : QDialog(parent), m_printer(printer)
{
    setWindowTitle(tr("Print Setup"));
    setObjectName("PrintSetupDialog");

    m_printerName = new QComboBox(this);
    m_printerName->setObjectName("Printer");
    for (const QString& name : QPrinterInfo::availablePrinterNames()) m_printerName->addItem(name, name);
    // The PDF entry has to stay last, because the selection below finds it by count() - 1.
    m_printerName->addItem(tr(kPdfEntry), QString());
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const int current = pdf ? m_printerName->count() - 1 : m_printerName->findData(printer.printerName());
    // A printer that is no longer available gives -1 and falls back to PDF. With two printers
    // listed, PDF is at index 2, and that index is chosen.
    m_printerName->setCurrentIndex(current >= 0 ? current : m_printerName->count() - 1);

    const QPageLayout layout = printer.pageLayout();
    m_paper = new QComboBox(this);
    m_paper->setObjectName("Paper");
    for (QPageSize::PageSizeId id : kPapers) m_paper->addItem(QPageSize::name(id), int(id));
    const QPageSize::PageSizeId paper = layout.pageSize().id();
    // A standard size missing from the list is appended so that it can be selected. A custom size
    // gets no entry: findData returns -1, and max(0, -1) selects A4.
    if (m_paper->findData(int(paper)) < 0 && paper != QPageSize::Custom) m_paper->addItem(QPageSize::name(paper), int(paper));
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(int(paper))));

    m_orientation = new QComboBox(this);
    m_orientation->setObjectName("Orientation");
    m_orientation->addItem(tr("Portrait"), int(QPageLayout::Portrait));
    m_orientation->addItem(tr("Landscape"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);

    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const qreal values[4] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    auto* marginBox = new QGroupBox(tr("Margins"), this);
    auto* marginForm = new QFormLayout(marginBox);
    for (int k = 0; k < 4; ++k) {
        m_margins[k] = new QDoubleSpinBox(marginBox);
        m_margins[k]->setObjectName(kMarginNames[k]);
        // Range and decimals are set before the value, since setValue limits and rounds by those
        // in force: 12.34 mm becomes 12.3, and accept() would write 12.3 back.
        m_margins[k]->setRange(0, 100);
        m_margins[k]->setDecimals(1);
        m_margins[k]->setValue(values[k]);
        marginForm->addRow(tr(kMarginTexts[k]), m_margins[k]);
    }

    auto* form = new QFormLayout;
    form->addRow(tr("&Printer:"), m_printerName);
    form->addRow(tr("P&aper:"), m_paper);
    form->addRow(tr("&Orientation:"), m_orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(marginBox);
    top->addWidget(buttons);
}

void CPrintSetupDialog::accept()
{
    // The printer first: choosing one may reset the page to that printer's default.
    const QString name = m_printerName->currentData().toString();
    if (name.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Switches back from PDF output, which the printer may have been set to before.
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(name);
    }
    m_printer.setPageSize(QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt())));
    m_printer.setPageOrientation(QPageLayout::Orientation(m_orientation->currentData().toInt()));
    // Margins go last because the page size and orientation determine which margins fit. They are
    // given in millimetres, the unit they were read in.
    m_printer.setPageMargins(QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(),
                                       m_margins[3]->value()),
                             QPageLayout::Millimeter);
    // Closing comes after all the writes, so the caller finds the printer already set up when
    // exec() returns.
    QDialog::accept();
}
