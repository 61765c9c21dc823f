/*
 * Prints a file for the shell without a dialog: SelectCommandLinePrinter prepares the printer,
 * then PrintDocumentFile opens the document through the document windows, prints one view and
 * restores what was open before.
 */
#include "app/windows/document_printing.h"

#include "app/document/kav_doc.h"
#include "app/windows/document_windows.h"
#include "platform/user_interaction.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/frame/kav_view.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

bool SelectCommandLinePrinter(QPrinter& printer, const std::string& printerName, std::string& reason)
{
    QPrinterInfo info = printerName.empty() ? QPrinterInfo::defaultPrinter()
                                            : QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (info.isNull()) {
        reason = printerName.empty() ? std::string("There is no default printer.")
                                     : "The printer " + printerName + " is not available.";
        return false;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    return true;
}

bool PrintDocumentFile(CDocumentWindows& windows, const std::string& path, QPrinter& printer)
{
    const std::string absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    // Asked before the opening: afterwards the document would be found in any case, and one that
    // was already open would be closed below.
    const bool wasOpen = windows.FindOpenDocument(absolute) != nullptr;
    CKavApplicationDocument* document = windows.OpenDocumentFile(absolute);
    if (!document)
        return false;
    CKavFrame* frame = windows.GetFirstShownFrame(document);
    CKavView* view = frame ? frame->GetKavView() : nullptr;
    // A document without a shown frame, a frame without a view and a failed print all end in the
    // same box.
    const bool printed = view && view->Print(printer);
    if (!printed)
        ShowMessage("Cannot print " + absolute + ".");
    if (!wasOpen) {
        if (auto* data = DataDocumentOf(document)) {
            // The output files are told of the closing while the document still exists.
            data->OutputFiles().OnCloseDocument();
            windows.CloseDocument(data->Reads());
        } else {
            windows.CloseChemicalSetup(*document);
        }
    }
    return printed;
}
